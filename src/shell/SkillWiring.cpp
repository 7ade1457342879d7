/*
 * Fills the hook tables through which skills, object use and tool buttons reach the hero, the
 * agents, the inventories and the message manager, and registers the save handlers of the skills
 * block. The hooks look up the hero and the managers at each call, so they follow a changed party
 * or a new game, and they answer with null, -1, 0 or false, or do nothing, when something is
 * missing. LoadSkills makes the skill set itself, apart from the wiring.
 */
#include "shell/SkillWiring.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentMagic.h"
#include "agents/AgentSight.h"
#include "agents/HeroVoice.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/MessageManager.h"
#include "core/SaveStream.h"
#include "gui/BMFloatFormControl.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectUseServices.h"
#include "rules/OwnSkills.h"
#include "rules/PartyManager.h"
#include "rules/SkillBar.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "rules/ThiefSkills.h"
#include "shell/Player.h"
#include "shell/SaveManager.h"
#include "spells/MagicSemantic.h"

#include <cstdio>

namespace {

// The feigning mark of the hero's extra flags.
constexpr uint32_t kFeigningFlag = 0x40000000;
constexpr int32_t kLearnEffect = 34;
constexpr int32_t kLearnVoice = 26;

// The hero is the agent of party member 0. A negative index means there is no such member, so it
// never reaches GetAgent.
CAgent* SkillHero()
{
    const int32_t index = g_PartyManager ? g_PartyManager->GetMemberAgent(0) : -1;
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

// The cast gives null both for a missing hero and for an agent that is not a CPartyMember, so
// callers need one test only.
CPartyMember* SkillHeroMember()
{
    return dynamic_cast<CPartyMember*>(SkillHero());
}

CVisualizer* HeroVisualizer()
{
    auto* npc = dynamic_cast<CNpc*>(SkillHero());
    return npc ? npc->m_visualizer.get() : nullptr;
}

// An armed skill and a selected spell exclude each other: this clears the spell, and ArmHeroSpell
// clears the skill. A code of -1 therefore leaves neither.
void SetHeroArmedSkill(int32_t code)
{
    CPartyMember* member = SkillHeroMember();
    if (!member)
        return;
    member->ArmedSkill = code;
    if (member->m_magic)
        member->m_magic->selectedSpell = -1;
}

void ArmHeroSpell(int32_t type, int32_t code)
{
    CPartyMember* member = SkillHeroMember();
    if (!member || type < 0 || type >= kSpellCount)
        return;
    // The spell bits lie in 32-bit words: type 37 is bit 5 of word 1. The range test above keeps
    // the word index inside the arrays.
    const uint32_t bit = 1u << (type % 32);
    // Arming a spell also marks it as known and learned, and nothing here takes the marks back.
    member->ClassValues.SpellKnowledge[type / 32] |= bit;
    member->ClassValues.SpellLearned[type / 32] |= bit;
    member->ArmedSkill = -1;
    // A hero without m_magic still gets the marks and loses the armed skill, but no spell is
    // selected.
    if (member->m_magic) {
        member->m_magic->selectedSpell = type;
        member->ArmedSpellSkill = code;
    }
}

// The hero names its inventory by a manager number and an id within that manager; both are tested
// before g_InventoryManagers is indexed.
TInventory* HeroInventory()
{
    const CAgent* hero = SkillHero();
    if (!hero || hero->Inventory < 0 || hero->InventoryList < 0 || hero->InventoryList >= kInventoryListCount ||
        !g_InventoryManagers[hero->InventoryList])
        return nullptr;
    return g_InventoryManagers[hero->InventoryList]->GetInventory(hero->Inventory);
}

// Returns false with the facts untouched when the agent or its statistics are missing. The
// statistics pointer it hands out still belongs to the agent, so it must not outlive it.
bool IdentifiedAgent(int32_t index, TIdentifiedAgent* facts)
{
    CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent || !agent->m_statistics)
        return false;
    // Static because displayName points into it after the return; the next call overwrites the
    // text, so a caller must use or copy it before then.
    static std::string name;
    name = agent->GetDisplayName();
    facts->displayName = name.c_str();
    facts->statistics = agent->m_statistics.get();
    // Armor is a field of the two derived classes, not reached through the base; for other
    // statistics the caller's value stays.
    if (const auto* monster = dynamic_cast<const CMonsterStatistics*>(facts->statistics))
        facts->armor = monster->Armor;
    else if (const auto* character = dynamic_cast<const CCharacterStatistics*>(facts->statistics))
        facts->armor = character->Armor;
    facts->lowestDamage = agent->ClassValues.DamageFirst;
    facts->damageRange = agent->ClassValues.DamageSpread;
    facts->inGroup = agent->Group != -1;
    facts->hasSight = agent->m_sight != nullptr;
    const int32_t current = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    facts->seesCurrentMember = agent->m_sight && current >= 0 && agent->m_sight->CanSeeEnemy(current);
    return true;
}

// Null when there is no set or when the skill is of another class than T, so a caller can use it
// to ask what kind of skill an id is.
template <class T>
T* SetSkill(int32_t id)
{
    return g_SkillSet ? dynamic_cast<T*>(g_SkillSet->GetSkill(id)) : nullptr;
}

// Without a set a newly made one is written, so the block still holds what a later load reads.
void SaveSkillsBlock(TSaveStream& stream)
{
    if (g_SkillSet)
        g_SkillSet->Save(stream);
    else
        CSkillSet().Save(stream);
}

// Reads the block into a set of its own that no bar shows.
void CheckSkillsBlock(TSaveStream& stream)
{
    // The bar is unhooked while the scratch set loads, so that the load cannot change what the
    // running game shows, and hooked up again afterwards.
    CSkillBarControl* bar = g_SkillBar;
    g_SkillBar = nullptr;
    CSkillSet scratch;
    scratch.Load(stream);
    g_SkillBar = bar;
}

// The game's set comes from the loading step; without one the block is
// read past.
void LoadSkillsBlock(TSaveStream& stream)
{
    if (g_SkillSet)
        g_SkillSet->Load(stream);
    else
        CheckSkillsBlock(stream);
}

// Handed to the skill bar as a function instead of a form pointer, so the bar can ask for the form
// that exists at that moment.
CBMFloatFormControl* QuickBarForm()
{
    return g_QuickBarForm;
}

void InstallSkillHeroHooks()
{
    TSkillHooks& h = g_SkillHooks;
    h.heroStatistics = []() -> CStatistics* {
        CAgent* hero = SkillHero();
        return hero ? hero->m_statistics.get() : nullptr;
    };
    // The level is kept in one byte, so it must lie between 0 and 255.
    h.setSpellLevel = [](int32_t type, int32_t level) {
        if (CAgent* hero = SkillHero(); hero && type >= 0 && type < kSpellCount)
            hero->ClassValues.SpellLevels[type] = uint8_t(level);
    };
    h.setHeroManaCost = [](int32_t type, int32_t cost) {
        if (g_MagicSemantic && type >= 0 && type < kSpellManaCostCount)
            g_MagicSemantic->heroManaCost[type] = cost;
    };
    h.armSpell = ArmHeroSpell;
    h.setArmedSkill = SetHeroArmedSkill;
    h.armedSkill = [] {
        const CPartyMember* member = SkillHeroMember();
        return member ? member->ArmedSkill : -1;
    };
    h.pendingSpell = [] {
        const CPartyMember* member = SkillHeroMember();
        return member && member->m_magic ? member->m_magic->selectedSpell : -1;
    };
    // The text goes in as an argument of "%s", so a percent sign in it is not taken for a format.
    h.floatText = [](const char* text) {
        if (CVisualizer* visualizer = HeroVisualizer())
            visualizer->FloatText("%s", text);
    };
    // Without a visualizer the voice is left out together with the sound and the text.
    h.skillLearnt = [](const char* text) {
        CVisualizer* visualizer = HeroVisualizer();
        if (!visualizer)
            return;
        visualizer->PlaySound(kLearnEffect);
        visualizer->FloatText("%s", text);
        g_HeroVoice.Say(kLearnVoice);
    };
    h.heroInventory = HeroInventory;
    // On false the three outputs are not written, so the caller must test the result before using
    // them.
    h.heroPosition = [](int32_t* x, int32_t* y, int32_t* z) {
        const CAgent* hero = SkillHero();
        if (!hero)
            return false;
        *x = hero->TrueX();
        *y = hero->TrueY();
        *z = hero->Height;
        return true;
    };
}

void InstallSkillAgentHooks()
{
    TSkillAgentHooks& h = g_SkillAgentHooks;
    h.identifiedAgent = IdentifiedAgent;
    h.currentMemberStatistics = []() -> const CStatistics* {
        const int32_t current = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
        const CAgent* member = g_AgentManager && current >= 0 ? g_AgentManager->GetAgent(current) : nullptr;
        return member ? member->m_statistics.get() : nullptr;
    };
    // Dying is tested first, so a hero with both flags set counts as 2; 1 means dead only, and 0
    // means neither, or no hero.
    h.heroFeignState = [] {
        const CAgent* hero = SkillHero();
        if (!hero)
            return 0;
        if (hero->StateFlags & SF_Dying)
            return 2;
        return (hero->StateFlags & SF_Dead) ? 1 : 0;
    };
    // Feigning goes through the same AgentDie as a death and is told apart by the extra flag.
    // Getting up revives the hero only with hit points left: at 5 he rises, at 0 he stays down.
    // The flag is cleared in both cases.
    h.feignDeath = [](bool down) {
        CAgent* hero = SkillHero();
        if (!hero)
            return;
        if (down) {
            AgentDie(*hero, 1);
            hero->ExtraFlags |= kFeigningFlag;
            return;
        }
        if (hero->m_statistics && hero->m_statistics->Hp > 0)
            AgentRevive(*hero);
        hero->ExtraFlags &= ~kFeigningFlag;
    };
    // The level goes into PendingArrowCost.
    h.setSpecialArrow = [](int32_t kind, int32_t level) {
        if (CPartyMember* member = SkillHeroMember()) {
            member->PendingArrowKind = kind;
            member->PendingArrowCost = level;
        }
    };
}

// The hooks of the objects, the player and the agents that the skills serve.
void InstallSkillServices()
{
    TObjectUseHooks& use = g_ObjectUseHooks;
    // FindLearntSkill is used here instead of GetSkill, so an object arms only a skill it finds as
    // learnt.
    use.armSkill = [](int32_t id) {
        if (CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(id) : nullptr)
            skill->Arm();
    };
    use.useBoobyTrap = [](int32_t kind, int32_t objectType) {
        if (auto* skill = SetSkill<CBoobyTrapSkill>(kSkillBoobytrap))
            skill->Use(kind, objectType);
    };
    // The class of the skill decides: a weapon skill takes the object as its poison, a body skill
    // as its salve, and any other id does nothing.
    use.takePoison = [](int32_t skillId, int32_t objectType) {
        if (auto* weapon = SetSkill<CPoisonWeaponSkill>(skillId))
            weapon->SelectPoison(objectType);
        else if (auto* body = SetSkill<CPoisonousBodySkill>(skillId))
            body->SelectSalve(objectType);
    };
    // Both outputs are zeroed first, so without the skill the caller reads level 0 and 0 hits.
    use.weaponPoison = [](int32_t weaponClass, int32_t* level, int32_t* hits) {
        *level = 0;
        *hits = 0;
        if (auto* skill = SetSkill<CPoisonWeaponSkill>(kSkillPoisonweapon))
            skill->GetWeaponPoison(level, hits, weaponClass);
    };
    use.playSkillSound = [](int32_t id, int32_t x, int32_t y, int32_t z, int32_t variant) {
        if (CSkill* skill = g_SkillSet ? g_SkillSet->GetSkill(id) : nullptr)
            skill->PlaySound(x, y, z, variant);
    };
}

// The tool buttons' region block and their requests for the hero.
void InstallSkillToolHooks()
{
    TSkillToolHooks& h = g_SkillToolHooks;
    h.regionBlocked = [] { return g_Player && g_Player->m_noMagic != 0; };
    h.useItem = [](TInventory& inventory, int32_t entry, int32_t hero) {
        const int32_t id = inventory.InventoryId();
        // The top two bits of the id go along as a number from 0 to 3. The shift must be unsigned:
        // 0x80000005 gives 2, where a signed shift would give -2.
        if (g_MessageManager)
            g_MessageManager->UseInventoryItem(int32_t(uint32_t(id) >> 30), id, entry, hero, 0, 0);
    };
    h.removeItem = [](TInventory& inventory, int32_t entry) {
        if (g_MessageManager)
            g_MessageManager->SendRemoveFromInventory(&inventory, entry, 0);
    };
    h.useObject = [](int32_t hero, int32_t x, int32_t y, int32_t key) {
        if (g_MessageManager)
            g_MessageManager->RequestUseObject(hero, x, y, key, 0);
    };
}

} // namespace

// Language 0 has its texts directly under "localizations", 1 to 3 in a folder of their own; any
// other number gives null, and LoadSkills then reads no texts.
const char* SkillTextsPath(int language)
{
    static const char* const kPaths[] = {"localizations\\skills.txt", "localizations\\english\\skills.txt",
                                         "localizations\\german\\skills.txt", "localizations\\french\\skills.txt"};
    return language >= 0 && language < 4 ? kPaths[language] : nullptr;
}

void LoadSkills()
{
    // The set lives until the program ends; a second game start keeps it.
    if (!g_SkillSet)
        g_SkillSet = new CSkillSet("dat\\skills.dat");
    // Read at every call, even when the set is kept, so a language changed between two game starts
    // takes effect. Without a configuration language 0 is used.
    if (const char* texts = SkillTextsPath(g_Config ? g_Config->language : 0))
        g_SkillSet->ReadSkillTexts(texts);
    // Party members equipped before the set was made give their items'
    // skill bonuses now.
    GivePartyWornSkillBonuses();
}

void InstallSkillWiring()
{
    // Static because g_SkillBar keeps its address after the return; a second call uses the same
    // bar again.
    static CFormSkillBar bar(QuickBarForm);
    g_SkillBar = &bar;
    InstallSkillHeroHooks();
    InstallSkillAgentHooks();
    InstallSkillServices();
    InstallSkillToolHooks();
    // The block needs a check of its own, since LoadSkillsBlock would read into the running
    // g_SkillSet.
    SetSaveBlockHandlers(kBlockSkills, {SaveSkillsBlock, LoadSkillsBlock, CheckSkillsBlock});
}

/*
 * Answers the questions and orders that object use has for agents, skills, inventories and the
 * quick bar. InstallAgentUseServices fills g_ObjectUseHooks with small functions that forward to
 * one shared CAgentUseServices, so it has to run before those hooks are relied on. Agents are
 * passed as numbers and looked up again on each call, and a missing agent or manager gives a
 * neutral answer such as false, 0 or -1. Inventory changes mostly go on to the message manager.
 * The service's own state here is the record of what each agent has eaten.
 */
#include "shell/AgentUseServices.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Attractor.h"
#include "agents/HeroVoice.h"
#include "agents/MessageCodes.h"
#include "agents/MessageExecutors.h"
#include "agents/Visualizer.h"
#include "core/MessageManager.h"
#include "core/TimeOfDay.h"
#include "gui/BMFloatFormControl.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ItemStatisticTable.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "shell/QuickSlotPlate.h"
#include "shell/RestSequence.h"
#include "world/PropertyLists.h"

#include <algorithm>

namespace {

constexpr int32_t kStomachSlots = 10;
constexpr int32_t kStomachLimit = 10;
constexpr int32_t kStaminaUnit = 300;

// The common lookup behind the services: a negative number or an absent manager gives null, so
// callers need only one test.
CAgent* AgentOf(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

CPartyMember* MemberOf(int32_t index)
{
    // A dynamic_cast of null is null, so this covers both a missing agent and an agent that is no
    // party member.
    return dynamic_cast<CPartyMember*>(AgentOf(index));
}

// Null when the agent is missing, has no statistics, or has statistics of another type than a
// character's.
CCharacterStatistics* CharacterOf(int32_t index)
{
    CAgent* agent = AgentOf(index);
    return agent && agent->m_statistics ? dynamic_cast<CCharacterStatistics*>(agent->m_statistics.get()) : nullptr;
}

int32_t Now()
{
    return g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0;
}

// Falls back to 1 when there is no clock or its rate is not positive, so a meal with positive
// hours still gets an end after the present.
int32_t StomachTicksPerHour()
{
    return g_TimeOfDay && g_TimeOfDay->m_ticksPerHour > 0 ? g_TimeOfDay->m_ticksPerHour : 1;
}

// The weapon skills by the item kind they serve, with their tables.
struct TWeaponSkill {
    int32_t kind;
    const char* skill;
    const char* recuperation;
    const char* chance;
};
// Each kind appears once, so at most one row can apply to a weapon. A null chance table means that
// the skill adds nothing to the chance to hit.
constexpr TWeaponSkill kWeaponSkills[] = {
    {72, "Sword", "SwordRecuperationTime", "SwordChanceToHit"},
    {73, "Mace", "MaceRecuperationTime", "MaceChanceToHit"},
    {74, "Axe", "AxeRecuperationTime", nullptr},
    {75, "Hammer", "HammerRecuperationTime", nullptr},
    {76, "Spear", "SpearRecuperationTime", nullptr},
    {77, "Bow", "BowRecuperationTime", nullptr},
    {78, "Crossbow", "CrossbowRecuperationTime", nullptr},
};

// The value of a property list at a skill level (level / 20), 0 outside it.
int32_t LevelValue(const char* list, int32_t level)
{
    // Levels are held to 0..99, so the index runs from 0 to 4: level 45 reads entry 2, and level
    // 120 reads entry 4 like level 99. A null list gives 0.
    return list ? g_PropertyLists.ValueAt(list, std::clamp(level, 0, 99) / 20) : 0;
}

} // namespace

bool CAgentUseServices::AgentExists(int32_t agent)
{
    return AgentOf(agent) != nullptr;
}

int32_t CAgentUseServices::AgentFlags(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    return a ? int32_t(a->StateFlags) : 0;
}

bool CAgentUseServices::IsPromoted(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    return a && a->IsPromoted();
}

bool CAgentUseServices::HasVisualizer(int32_t agent)
{
    auto* npc = dynamic_cast<CNpc*>(AgentOf(agent));
    return npc && npc->m_visualizer;
}

bool CAgentUseServices::HasAgentMagic(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    return a && a->m_magic;
}

// The cube belongs to the visualizer, so an agent that is no CNpc or has no visualizer gives -1.
int32_t CAgentUseServices::AgentCube(int32_t agent)
{
    auto* npc = dynamic_cast<CNpc*>(AgentOf(agent));
    return npc && npc->m_visualizer ? npc->m_visualizer->cube : -1;
}

// The outputs are left untouched when false is returned.
bool CAgentUseServices::AgentPosition(int32_t agent, int32_t* x, int32_t* y, int32_t* z)
{
    CAgent* a = AgentOf(agent);
    if (!a)
        return false;
    *x = a->TrueX();
    *y = a->TrueY();
    *z = a->Height;
    return true;
}

int32_t CAgentUseServices::AgentInventory(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    // The number is handed out only for inventory type 0; an agent with another type is answered
    // as if it had none.
    return a && a->InventoryType == 0 ? a->Inventory : -1;
}

int32_t CAgentUseServices::FindPartyMember(int32_t agent)
{
    // AgentFlags gives 0 for a missing agent, so that case ends here with -1 as well.
    if (!(AgentFlags(agent) & kAgentFlagPartyMember))
        return -1;
    // A member the party does not list yet stands in slot 0.
    const int32_t slot = g_PartyManager ? g_PartyManager->FindMember(agent) : -1;
    return slot >= 0 ? slot : 0;
}

// Copies the kind and its three values without clearing them; the request stays until
// ClearPendingUse is called.
bool CAgentUseServices::GetPendingUse(int32_t agent, TPendingUse* pending)
{
    CAgent* a = AgentOf(agent);
    if (!a)
        return false;
    pending->mode = a->PendingUseKind;
    for (int n = 0; n < 3; ++n)
        pending->values[n] = a->PendingUse[n];
    return true;
}

void CAgentUseServices::ClearPendingUse(int32_t agent)
{
    // Only the kind is reset. The three values stay behind, so a reader has to look at the kind
    // first.
    if (CAgent* a = AgentOf(agent))
        a->PendingUseKind = 0;
}

// The position is ignored: one level holds for all places, and it is 1 when there is no agent
// manager.
int32_t CAgentUseServices::ThreatLevel(int32_t, int32_t)
{
    return g_AgentManager ? g_AgentManager->GetThreatLevel() : 1;
}

int32_t CAgentUseServices::FindAgentClass(const char* name)
{
    return g_AgentManager ? g_AgentManager->FindClass(name) : -1;
}

void CAgentUseServices::HeroVoice(int32_t, int32_t event)
{
    g_HeroVoice.Say(event);
}

void CAgentUseServices::FloatText(int32_t agent, const char* text)
{
    auto* npc = dynamic_cast<CNpc*>(AgentOf(agent));
    // The text is passed as an argument to "%s", so a percent sign in it is shown and not taken as
    // a format.
    if (npc && npc->m_visualizer && text)
        npc->m_visualizer->FloatText("%s", text);
}

void CAgentUseServices::StartRest(int32_t hours)
{
    CRestSequence::Start(hours);
}

bool CAgentUseServices::GetVitals(int32_t agent, TVitals* vitals)
{
    CCharacterStatistics* s = CharacterOf(agent);
    if (!s)
        return false;
    *vitals = TVitals{s->Hp, s->MaxHitpoints, s->Mana,
                      s->MaxMana,   s->Stamina,             s->MaxStamina};
    return true;
}

// Writes back only the current hit points, mana and stamina; the maxima in the structure are
// ignored.
void CAgentUseServices::SetVitals(int32_t agent, const TVitals& vitals)
{
    if (CCharacterStatistics* s = CharacterOf(agent)) {
        s->Hp = vitals.hitPoints;
        s->Mana = vitals.mana;
        s->Stamina = vitals.stamina;
    }
}

void CAgentUseServices::AddStaminaCounter(int32_t agent, int32_t delta)
{
    // Goes through SetStaminaCounter so that the limits and the derived stamina are kept in one
    // place.
    if (CPartyMember* member = MemberOf(agent))
        SetStaminaCounter(agent, member->StaminaCounter + delta);
}

void CAgentUseServices::SetStaminaCounter(int32_t agent, int32_t value)
{
    CPartyMember* member = MemberOf(agent);
    CCharacterStatistics* s = CharacterOf(agent);
    if (!member || !s)
        return;
    // The counter is the finer measure and the stamina follows from it, 300 counts to a point.
    // With a maximum of 20 the counter stays in 0..6000, and a counter of 1000 gives a stamina of
    // 3 because the division drops the rest.
    member->StaminaCounter = std::clamp(value, 0, kStaminaUnit * s->MaxStamina);
    s->Stamina = member->StaminaCounter / kStaminaUnit;
}

// Records a meal if the agent has room for it. Each of the ten slots holds a fullness and the
// pulse at which it wears off, and the fullness still in effect may not exceed 10 in total. With 7
// in effect a meal of 3 is accepted, but one of 4 is refused and nothing is recorded.
bool CAgentUseServices::Eat(int32_t agent, int32_t fullness, int32_t hours)
{
    auto& stomach = m_stomachs[agent];
    // Gives a new stomach its ten empty slots; for one that already has them this changes nothing.
    stomach.resize(kStomachSlots, {0, 0});
    const int32_t now = Now();
    int32_t sum = 0;
    int free = -1;
    for (int n = 0; n < kStomachSlots; ++n) {
        // A slot counts only while its end lies after the present, so a meal ending at pulse 1300
        // is gone at 1300 exactly. Worn-off slots need no clearing: they are skipped in the sum,
        // and the first one found is reused.
        if (stomach[size_t(n)].second > now)
            sum += stomach[size_t(n)].first;
        else if (free < 0)
            free = n;
    }
    if (fullness + sum > kStomachLimit || free < 0)
        return false;
    // The end is worked out once, at the time of eating: at pulse 1000, with 100 ticks per hour, a
    // meal of 3 hours ends at 1300.
    stomach[size_t(free)] = {fullness, now + hours * StomachTicksPerHour()};
    return true;
}

bool CAgentUseServices::ViewerAttributes(int32_t agent, TViewerAttributes* attributes)
{
    CCharacterStatistics* s = CharacterOf(agent);
    if (!s || !(AgentFlags(agent) & kAgentFlagPartyMember))
        return false;
    // Brings the statistics up to date before they are copied out.
    s->Recompute();
    *attributes = TViewerAttributes{s->Strength, s->Dexterity, s->Intelligence, s->Stamina};
    return true;
}

// Works out the extra recuperation time and hit chance for a weapon. The time starts from the item
// kind's value and loses the skill's table value and the weapon's speed: 50 with a table value of
// 10 and a speed of 25 leaves 15. It never goes below 0. The agent is ignored, as the skills come
// from the one skill set.
void CAgentUseServices::WeaponSkillModifiers(int32_t, int32_t statistic, int32_t* recuperation, int32_t* chance)
{
    *recuperation = 0;
    *chance = 0;
    // A negative number stands for no weapon and leaves both outputs at 0.
    const CItemStatistic* weapon = statistic >= 0 ? GetItemStatisticTable().StatisticAt(statistic) : nullptr;
    if (!weapon)
        return;
    const int32_t kind = GetItemKind(weapon);
    int32_t time = ItemKindToValue(weapon);
    for (const TWeaponSkill& w : kWeaponSkills) {
        const CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByName(w.skill) : nullptr;
        // A kind without a row, or a skill not learnt, changes neither value, so the time is then
        // reduced only by the weapon's speed.
        if (w.kind != kind || !skill || !skill->learnt)
            continue;
        time -= LevelValue(w.recuperation, skill->level);
        *chance = LevelValue(w.chance, skill->level);
    }
    *recuperation = std::max(time - weapon->speed, 0);
}

int32_t CAgentUseServices::LearntSkillLevel(int32_t id)
{
    // An unlearnt skill gives -1, which keeps it apart from a learnt skill at level 0.
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(id) : nullptr;
    return skill ? skill->level : -1;
}

// The name points into the skill's own string, so it may be used only while that skill and its
// name stay as they are. Nothing is written when no skill has the code.
bool CAgentUseServices::SkillByCode(int32_t code, int32_t* id, const char** name)
{
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByCode(code) : nullptr;
    if (!skill)
        return false;
    *id = skill->id;
    *name = skill->name.c_str();
    return true;
}

void CAgentUseServices::ImproveSkill(int32_t id)
{
    // A skill book brings the point it spends.
    if (g_SkillSet) {
        g_SkillSet->AddSkillPoints(1);
        g_SkillSet->ImproveSkillById(id);
    }
}

bool CAgentUseServices::IsSkillArmed(int32_t id)
{
    const CSkill* skill = g_SkillSet ? g_SkillSet->GetSkill(id) : nullptr;
    // Asks about the party's current agent. Without a party manager the number is -1, which finds
    // no member and makes the answer false.
    const CPartyMember* member = MemberOf(g_PartyManager ? g_PartyManager->CurrentAgent() : -1);
    // The skill is looked up by id, but members store the armed skill by its code, so the codes
    // are compared.
    return skill && member && member->ArmedSkill == skill->code;
}

int32_t CAgentUseServices::ArmedSkillCode(int32_t agent)
{
    const CPartyMember* member = MemberOf(agent);
    return member ? member->ArmedSkill : -1;
}

void CAgentUseServices::AddAttractor(int32_t x, int32_t y, int32_t height, int32_t lifetime)
{
    // The attractor list owns it; it goes when its time is up.
    new CAttractor(x, y, height, lifetime);
}

void CAgentUseServices::MoveToInventory(int32_t inventory, int32_t objectType, const ObjectSemantics& semantics,
                                        int32_t x, int32_t y, int32_t state, int32_t agent, int32_t list)
{
    if (g_MessageManager)
        g_MessageManager->MoveToInventory(inventory, objectType, semantics.mask, semantics.values, x, y, state, agent,
                                          list, -1, false);
}

void CAgentUseServices::RemoveFromInventory(int32_t inventory, int32_t entry, int32_t owner, int32_t list,
                                            int32_t amount)
{
    TItemReference reference{inventory, entry, owner, list, -1, amount, {}};
    TInventory* held = GetMessageInventory(list, inventory);
    if (!held)
        return;
    // The identity is read while the inventory is held, and goes along in the reference to say
    // which item is meant. The inventory is released before the removal starts, and as unchanged,
    // since it was only read here.
    reference.identity = EntryIdentity(*held, entry);
    ReleaseInventory(held, false);
    ::RemoveFromInventory(reference, false);
}

void CAgentUseServices::SendRemoveFromInventory(int32_t inventoryId, int32_t entry)
{
    // The list number sits in the top two bits of the inventory id. The unsigned cast makes the
    // shift bring in zeros, so the result is 0..3: 0x80000005 gives list 2, where a signed shift
    // could give a negative number.
    const int32_t list = int32_t(uint32_t(inventoryId) >> 30);
    TInventory* inventory = GetMessageInventory(list, inventoryId);
    if (!inventory)
        return;
    // The inventory itself is passed on, so it must stay held until the call returns.
    if (g_MessageManager)
        g_MessageManager->SendRemoveFromInventory(inventory, entry, -1);
    ReleaseInventory(inventory, false);
}

void CAgentUseServices::RequestUseObject(int32_t agent, int32_t x, int32_t y, int32_t slot)
{
    if (g_MessageManager)
        g_MessageManager->RequestUseObject(agent, x, y, slot, 0);
}

void CAgentUseServices::UseInventoryItem(int32_t list, int32_t inventory, int32_t entry, int32_t agent)
{
    if (g_MessageManager)
        g_MessageManager->UseInventoryItem(list, inventory, entry, agent, 0, 0);
}

void CAgentUseServices::SetQuickBarCount(int32_t key, int32_t count)
{
    // Without a quick bar plate the count is dropped.
    if (CQuickBarPlate* plate = FindQuickSlotPlate())
        plate->Form()->SetIconCount(key, count);
}

CAgentUseServices* InstallAgentUseServices()
{
    // Static, so the object lives as long as the hooks may call it, and a repeated install keeps
    // the stomachs already recorded.
    static CAgentUseServices services;
    // A static pointer can be used in the functions below without being captured, so none of them
    // carries state of its own.
    static CAgentUseServices* const s = &services;
    TObjectUseHooks& h = g_ObjectUseHooks;
    h.agentExists = [](int32_t agent) { return s->AgentExists(agent); };
    h.agentFlags = [](int32_t agent) { return s->AgentFlags(agent); };
    h.isPromoted = [](int32_t agent) { return s->IsPromoted(agent); };
    h.hasVisualizer = [](int32_t agent) { return s->HasVisualizer(agent); };
    h.hasAgentMagic = [](int32_t agent) { return s->HasAgentMagic(agent); };
    h.agentPosition = [](int32_t agent, int32_t* x, int32_t* y, int32_t* z) { return s->AgentPosition(agent, x, y, z); };
    h.agentCube = [](int32_t agent) { return s->AgentCube(agent); };
    h.agentInventory = [](int32_t agent) { return s->AgentInventory(agent); };
    h.findPartyMember = [](int32_t agent) { return s->FindPartyMember(agent); };
    h.getPendingUse = [](int32_t agent, TPendingUse* pending) { return s->GetPendingUse(agent, pending); };
    h.clearPendingUse = [](int32_t agent) { s->ClearPendingUse(agent); };
    h.threatLevel = [](int32_t x, int32_t y) { return s->ThreatLevel(x, y); };
    h.findAgentClass = [](const char* name) { return s->FindAgentClass(name); };
    h.heroVoice = [](int32_t agent, int32_t event) { s->HeroVoice(agent, event); };
    h.floatText = [](int32_t agent, const char* text) { s->FloatText(agent, text); };
    h.getVitals = [](int32_t agent, TVitals* vitals) { return s->GetVitals(agent, vitals); };
    h.setVitals = [](int32_t agent, const TVitals& vitals) { s->SetVitals(agent, vitals); };
    h.addStaminaCounter = [](int32_t agent, int32_t delta) { s->AddStaminaCounter(agent, delta); };
    h.setStaminaCounter = [](int32_t agent, int32_t value) { s->SetStaminaCounter(agent, value); };
    h.eat = [](int32_t agent, int32_t fullness, int32_t hours) { return s->Eat(agent, fullness, hours); };
    h.viewerAttributes = [](int32_t agent, TViewerAttributes* attributes) {
        return s->ViewerAttributes(agent, attributes);
    };
    h.weaponSkillModifiers = [](int32_t agent, int32_t statistic, int32_t* recuperation, int32_t* chance) {
        s->WeaponSkillModifiers(agent, statistic, recuperation, chance);
    };
    h.learntSkillLevel = [](int32_t id) { return s->LearntSkillLevel(id); };
    h.skillByCode = [](int32_t code, int32_t* id, const char** name) { return s->SkillByCode(code, id, name); };
    h.isSkillArmed = [](int32_t id) { return s->IsSkillArmed(id); };
    h.armedSkillCode = [](int32_t agent) { return s->ArmedSkillCode(agent); };
    h.improveSkill = [](int32_t id) { s->ImproveSkill(id); };
    h.startRest = [](int32_t hours) { s->StartRest(hours); };
    h.addAttractor = [](int32_t x, int32_t y, int32_t height, int32_t lifetime) {
        s->AddAttractor(x, y, height, lifetime);
    };
    h.moveToInventory = [](int32_t inventory, int32_t objectType, const ObjectSemantics& semantics, int32_t x,
                           int32_t y, int32_t state, int32_t agent, int32_t list) {
        s->MoveToInventory(inventory, objectType, semantics, x, y, state, agent, list);
    };
    h.removeFromInventory = [](int32_t inventory, int32_t entry, int32_t owner, int32_t list, int32_t amount) {
        s->RemoveFromInventory(inventory, entry, owner, list, amount);
    };
    h.sendRemoveFromInventory = [](int32_t inventoryId, int32_t entry) {
        s->SendRemoveFromInventory(inventoryId, entry);
    };
    h.requestUseObject = [](int32_t agent, int32_t x, int32_t y, int32_t slot) {
        s->RequestUseObject(agent, x, y, slot);
    };
    h.useInventoryItem = [](int32_t list, int32_t inventory, int32_t entry, int32_t agent) {
        s->UseInventoryItem(list, inventory, entry, agent);
    };
    h.setQuickBarCount = [](int32_t key, int32_t count) { s->SetQuickBarCount(key, count); };
    return s;
}

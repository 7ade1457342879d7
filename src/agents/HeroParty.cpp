// Hero creation, party membership and the hero's experience.
#include "agents/HeroParty.h"

#include "agents/AgentActions.h"
#include "agents/AgentInventory.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"
#include "agents/AgentShellHooks.h"
#include "agents/HeroClassPower.h"
#include "agents/HeroVoice.h"
#include "core/RandomTable.h"
#include "core/Translator.h"
#include "rules/OwnSkills.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"
#include "world/CellManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The row number is the hero type, and it equals class + 3 * sex: the female wizard is 1 + 3 = row
// 4. The voice sets repeat what HeroVoiceSet gives for the same class and sex, so a change to one
// table has to be made in the other too.
const THeroType kHeroTypes[kHeroTypeCount] = {
    {"static\\heroes\\warm", 0, 0, 2, {15, 10, 10, 10}, {"IncreasedDamage", "Sword"}},
    {"static\\heroes\\wizm", 1, 0, 3, {10, 10, 15, 10}, {"Summonrats", "Meteorstrike"}},
    {"static\\heroes\\surm", 2, 0, 1, {10, 15, 10, 10}, {"Backstabbing", "Merchant"}},
    {"static\\heroes\\warf", 0, 1, 5, {15, 10, 10, 10}, {"IncreasedRange", "Repair"}},
    {"static\\heroes\\wizf", 1, 1, 6, {10, 10, 15, 10}, {"Meteorstrike", "Bless"}},
    {"static\\heroes\\surf", 2, 1, 4, {10, 15, 10, 10}, {"Identify", "Lockpick"}},
};

// Joining sets both bits; leaving the party clears only SF_PartyMember.
constexpr int32_t kHeroStateFlags = SF_PartyMember | SF_Hero;
constexpr int32_t kSecondStill = 7;
constexpr uint32_t kPingPong = 0x10;
// The voice event of a level gained.
constexpr int32_t kLevelUpVoice = 26;
constexpr int32_t kExperienceTexts = 10000;
// StaminaCounter units in one stamina point, so 10 points fill the counter to 3000.
constexpr int32_t kStaminaPerPoint = 300;

// The special a hero shows, or the one a transformation keeps.
std::unique_ptr<CHeroSpecial>& SpecialOf(CPartyMember& hero)
{
    // Returned by reference so that callers can reset or replace the right pointer in place. While
    // the hero is transformed, m_special belongs to the borrowed shape and must stay untouched.
    return hero.Transformation.Transformed ? hero.m_savedSpecial : hero.m_special;
}

// Indexes the table unchecked, so the type must be 0 to 5.
std::unique_ptr<CHeroSpecial> MakeSpecial(int32_t agent, int32_t type)
{
    std::unique_ptr<CHeroSpecial> special = MakeHeroSpecial(agent, kHeroTypes[type].heroClass, type);
    // A plain special stands in, because a hero without one would look uncreated to CreateHero and
    // be rebuilt on each call.
    if (!special)
        special = std::make_unique<CHeroSpecial>();
    // This number is how CreateHero and RaiseHeroTypeEvent later learn which hero agent 0 is.
    special->type = type;
    return special;
}

void FloatAmount(CAgent& hero, int32_t textId, int32_t amount, int32_t colour)
{
    // A missing entry or text falls back to the bare number.
    const TTextEntry* entry = g_Translator.FindEntry(kExperienceTexts, textId);
    char text[256];
    FormatNumbers(text, sizeof text, entry && entry->text ? entry->text : "%d", &amount, 1);
    AgentAct::FloatText(hero, text, colour);
}

} // namespace

const THeroType* HeroType(int32_t type)
{
    return type >= 0 && type < kHeroTypeCount ? &kHeroTypes[type] : nullptr;
}

// The type must be 0 to 5, as the table is read without a check.
void HeroAnimationCounts(int32_t type, int32_t counts[19])
{
    static const int32_t kCounts[19] = {20, 20, 20, 20, 5, 20, 20, 0, 20, 20, 0, 20, 20, 20, 0, 0, 20, 20, 20};
    for (int i = 0; i < 19; ++i)
        counts[i] = kCounts[i];
    // The shared table holds 0 for this slot, so only the survivors give it a count.
    if (kHeroTypes[type].heroClass == kCharacterSurvivor)
        counts[kSecondStill] = 20;
}

// Output that does not fit is cut, and the result is always terminated when size is above 0. A
// "%d" with no value left is copied as text: "%d of %d" with the single value 5 gives "5 of %d".
void FormatNumbers(char* out, int size, const char* format, const int32_t* values, int count)
{
    if (size <= 0)
        return;
    int used = 0, next = 0;
    // Stops one byte short of the size, which keeps room for the terminator written at the end.
    const auto put = [&](const char* text, int length) {
        for (int i = 0; i < length && used < size - 1; ++i)
            out[used++] = text[i];
    };
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd' && next < count) {
            // The longest int32, -2147483648, takes 11 characters and the terminator.
            char number[16];
            put(number, std::snprintf(number, sizeof number, "%d", values[next++]));
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            put("%", 1);
            ++p;
        } else {
            put(p, 1);
        }
    }
    out[used] = 0;
}

// ---- hero creation

int32_t CAgentManager::CreateHero(int32_t type, bool withStats)
{
    // A bad type or a missing agent 0 changes nothing, yet returns 1 just as success does.
    const THeroType* heroType = HeroType(type);
    CAgent* agent = GetAgent(0);
    if (!heroType || !agent)
        return 1;
    auto* hero = dynamic_cast<CPartyMember*>(agent);
    // A transformed hero's own visualizer and special wait in the saved members. Creation then
    // works on those and leaves the shape on screen alone.
    const bool transformed = hero && hero->Transformation.Transformed;
    const CHeroSpecial* existing = hero ? SpecialOf(*hero).get() : nullptr;
    // The look is rebuilt only for a new type; asking for the same type again goes straight to the
    // statistics. An agent that is no party member has no special, so it is always rebuilt.
    if (!existing || existing->type != type) {
        // Taken before the visualizer is dropped, so that the new body can be put back on the same
        // spot.
        const int32_t x = agent->TrueX(), y = agent->TrueY();
        if (hero) {
            (transformed ? hero->m_savedVisualizer : hero->m_visualizer).reset();
            SpecialOf(*hero).reset();
        } else if (auto* npc = dynamic_cast<CNpc*>(agent)) {
            npc->m_visualizer.reset();
        }
        DropAgentKeyImage(*agent, transformed);
        // The counts go to the class named "Hero", which is shared, and not to the agent. The
        // array has 19 entries, so kActionSlotCount must not exceed that.
        if (CAgentClass* heroClass = GetClass(FindClass("Hero"))) {
            int32_t counts[19];
            HeroAnimationCounts(type, counts);
            for (int32_t slot = 0; slot < kActionSlotCount; ++slot)
                if (counts[slot])
                    heroClass->SetDirectionCount(slot, counts[slot]);
            if (heroType->heroClass == kCharacterSurvivor)
                heroClass->actions[kSecondStill].actionParameter |= kPingPong;
        }
        g_LoadingScreenHooks.showText("Creating character...");
        SetAgentKeyImage(*agent, heroType->keyImage, transformed);
        // Only type 0 raises the event here; RaiseHeroTypeEvent raises it with the class and sex
        // of whichever hero exists.
        if (type == 0)
            RaiseHeroCreatedEvent(0, 0);
        g_HeroVoice.SetVoiceSet(heroType->voiceSet);
        if (hero)
            SpecialOf(*hero) = MakeSpecial(0, type);
        g_LoadingScreenHooks.showText("Creating visuals...");
        // During a transformation the shown body stays as it is, so nothing is created or placed.
        if (!transformed) {
            agent->CreateVisualizer();
            agent->SetPosition(CellU(x, y), CellV(y), agent->CurrentMap);
        }
    }
    // Separate from the rebuild, so an unchanged hero can be given fresh statistics too. Monster
    // statistics fail the cast and are left alone.
    if (withStats) {
        if (auto* stats = dynamic_cast<CCharacterStatistics*>(agent->m_statistics.get())) {
            stats->BaseStrength = heroType->startValues[0];
            stats->BaseDexterity = heroType->startValues[1];
            stats->BaseIntelligence = heroType->startValues[2];
            stats->BaseStamina = heroType->startValues[3];
            stats->CharacterClass = heroType->heroClass;
            if (g_SkillSet)
                for (const char* name : heroType->startSkills)
                    g_SkillSet->GrantSkill(g_SkillSet->GetSkillByName(name));
            // These come last, once the base values, the class and the starting skills are in
            // place.
            stats->Reset();
            stats->Recompute();
        }
        g_LoadingScreenHooks.showText("Launching world...");
    }
    return 1;
}

void CAgentManager::RaiseHeroTypeEvent(bool raise)
{
    // The type is read from the hero's own special, even while transformed. Without a special or
    // with a type outside the table nothing happens; with `raise` false only the voice set is
    // renewed.
    auto* hero = dynamic_cast<CPartyMember*>(GetAgent(0));
    const CHeroSpecial* special = hero ? SpecialOf(*hero).get() : nullptr;
    const THeroType* heroType = special ? HeroType(special->type) : nullptr;
    if (!heroType)
        return;
    if (raise)
        RaiseHeroCreatedEvent(heroType->heroClass, heroType->sex);
    g_HeroVoice.SetVoiceSet(heroType->voiceSet);
}

// ---- party membership

void CAgentManager::AddToParty(int32_t index)
{
    CAgent* agent = GetAgent(index);
    if (!agent)
        return;
    // An index of -1 means the agent has no inventory yet.
    if (agent->Inventory == -1)
        CAgentInventory().Attach(index);
    if (!(agent->StateFlags & SF_PartyMember)) {
        // Joining may not wait for a path or an action to end.
        if (agent->IsPromoted())
            Replace(index, DemoteAgent(*agent));
        // Goes through the slot because Replace may have put another object there, which leaves
        // `agent` stale. The flags must be set before the promotion, so that the agent is promoted
        // as a member.
        m_agents[size_t(index)]->StateFlags |= kHeroStateFlags;
        PromoteAgentAt(index);
        // Promotion can exchange the object as well, so the pointer is fetched again before
        // further use.
        agent = GetAgent(index);
    }
    // isMonster tells which kind of statistics the agent carries. The conversion therefore runs
    // once, and RemoveFromParty turns it back.
    if (agent->ClassValues.isMonster && agent->m_statistics) {
        auto character = agent->m_statistics->ToCharacterStatistics();
        character->Backreference = index;
        if (auto* member = dynamic_cast<CPartyMember*>(agent)) {
            member->StaminaDirection = 0;
            // The counter has to match the converted points: 12 stamina gives 3600.
            member->StaminaCounter = kStaminaPerPoint * character->Stamina;
        }
        // `character` is empty after this move, so everything read from it must come earlier.
        agent->m_statistics = std::move(character);
        agent->SyncStatisticsEquipment();
        agent->ClassValues.isMonster = 0;
    }
    agent->ExtraFlags |= XF_SeesAll;
    if (g_PartyManager)
        g_PartyManager->AddMember(index);
    // Items worn before joining (the agent list equips the hero first).
    agent->GiveWornSkillBonuses();
}

void CAgentManager::RemoveFromParty(int32_t index)
{
    CAgent* agent = GetAgent(index);
    if (!agent)
        return;
    // The same demote, change flags, promote order as in AddToParty, with the pointer fetched
    // again at the end.
    if (agent->StateFlags & SF_PartyMember) {
        if (agent->IsPromoted())
            Replace(index, DemoteAgent(*agent));
        m_agents[size_t(index)]->StateFlags &= ~uint32_t(SF_PartyMember);
        PromoteAgentAt(index);
        agent = GetAgent(index);
    }
    if (!agent->ClassValues.isMonster && agent->m_statistics) {
        agent->m_statistics = agent->m_statistics->ToMonsterStatistics();
        // The converted statistics are a new object and must be told their agent again.
        agent->m_statistics->Backreference = index;
        agent->ClassValues.isMonster = 1;
    }
    agent->ExtraFlags &= ~uint32_t(XF_SeesAll);
    if (g_PartyManager)
        g_PartyManager->RemoveMember(index);
}

// ---- experience

namespace {

// The clamp comes before the cast because converting a double outside the int32 range is
// undefined.
int32_t SaturatedExperience(double value)
{
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// Agents that are not party members gain nothing.
void CAgent::AddExperience(int32_t, int32_t) {}

// Only agent 0 collects experience. The value is adjusted by the level difference, perhaps
// multiplied by the rare bonus, then raised by wisdom; the statistics turn the sum into levels,
// and each level gained brings points and a refill.
void CPartyMember::AddExperience(int32_t value, int32_t source)
{
    if (!g_AgentManager)
        return;
    // Another member passes half to the hero, rounded down for positive values: 101 gives 50. The
    // call ends there because the hero's index is 0.
    if (Index != 0) {
        if (CAgent* hero = g_AgentManager->GetAgent(0))
            hero->AddExperience(value / 2, source);
        return;
    }
    auto* stats = dynamic_cast<CCharacterStatistics*>(m_statistics.get());
    if (!stats)
        return;
    // A worth below 0 gives nothing; no kill takes experience.
    value = std::max(value, 0);
    const int32_t heroLevel = stats->Level;
    CAgent* from = g_AgentManager->GetAgent(source);
    CAgentClass* fromClass = from ? from->GetClass() : nullptr;
    if (from && from->m_statistics) {
        if (fromClass)
            ++fromClass->killCount;
        const int32_t sourceLevel = from->m_statistics->Level;
        // Wide, then held at the int32 ends: far above the hero the bonus
        // leaves int32.
        const double diff = double(sourceLevel) - double(heroLevel);
        // Half the value times the squared level difference over 144. For a value of 100, a source
        // 12 levels above the hero adds 50 and gives 150.
        double bonus = std::trunc(diff * diff * (1.0 / 144.0) * double(value) * 0.5);
        // Squaring lost the sign: a source 12 levels below turns 100 into 50, and one 24 levels
        // below would give -100.
        if (sourceLevel < heroLevel)
            bonus = -bonus;
        value = SaturatedExperience(double(value) + bonus);
        // The kill has already been counted for the class, though it gives no experience.
        if (value < 0)
            return;
    }
    bool rare = false;
    // Once per class, from its 71st kill on, with a chance of one in a hundred. Rand comes last,
    // so a number is drawn only when the other conditions hold.
    if (fromClass && !fromClass->bonusGiven && fromClass->killCount > 70 && Rand() % 100 == 0) {
        fromClass->bonusGiven = 1;
        value = SaturatedExperience(double(value) * 10);
        rare = true;
    }
    const TAgentManagerHooks& hooks = g_AgentManagerHooks;
    const CSkill* wisdom = g_SkillSet ? g_SkillSet->FindLearntSkill(kSkillWisdom) : nullptr;
    int32_t amount = value;
    // With wisdom two texts float up, the boosted total and the part that the skill added: 100
    // boosted to 120 shows 120 and 20.
    if (wisdom) {
        if (const auto* boost = dynamic_cast<const CWisdomSkill*>(wisdom))
            amount = boost->BoostExperience(value);
        FloatAmount(*this, rare ? 115 : 117, amount, 24);
        FloatAmount(*this, rare ? 115 : 117, amount - value, 4);
    } else {
        FloatAmount(*this, rare ? 116 : 82, amount, 39);
    }
    // Read before the call below, so that the difference counts the levels gained, which may be
    // several at once.
    const int32_t oldLevel = stats->Level;
    const int32_t newLevel = stats->AddExperience(amount);
    const int32_t gained = newLevel - oldLevel;
    if (gained <= 0)
        return;
    if (g_SkillSet) {
        for (int32_t level = newLevel; level <= newLevel + gained; ++level)
            if (level % 5 == 0)
                g_SkillSet->AddSkillPoints(1);
        g_SkillSet->AddSkillPoints(gained);
    }
    // Five points per level for each of the four attributes: two levels give 10 each.
    const int32_t upgrade[4] = {5 * gained, 5 * gained, 5 * gained, 5 * gained};
    if (hooks.addStatSetPoints)
        hooks.addStatSetPoints(Index, upgrade, 5 * gained);
    CCharacterStatistics& v = *stats;
    // The refill uses the maxima as they stand before the recomputation below.
    v.BaseHp = v.BaseMaxHitpoints;
    v.Hp = v.MaxHitpoints;
    v.BaseMana = v.BaseMaxMana;
    v.Mana = v.MaxMana;
    stats->Stamina = stats->MaxStamina;
    // A member's stamina is its counter: without it the next stamina update
    // would take the refill back.
    StaminaCounter = kStaminaPerPoint * stats->MaxStamina;
    // Both levels are stored before the recomputation, so that it works with the new one.
    v.Level = v.BaseLevel = newLevel;
    RecomputeStatistics();
    static const int32_t kLevelUpFrames[3] = {303, 304, 305};
    if (hooks.setSlotIcon)
        hooks.setSlotIcon(2, kLevelUpFrames, 3, 8);
    AgentAct::PlaySound(*this, 34);
    g_HeroVoice.Say(kLevelUpVoice);
}

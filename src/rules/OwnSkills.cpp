/*
 * Implements the effects of a set of hero skills, from describing a monster and coating with
 * poison to healing over time, lending statistics and feigning death. Strengths come from tables
 * looked up for the skill, and the hero, inventory and interface are reached through g_SkillHooks
 * and g_SkillAgentHooks. Skills with state of their own save it after the CSkill part and must
 * load it in the same order. Lending skills remember the step they have already lent, so a level
 * change applies the difference alone.
 */
#include "rules/OwnSkills.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/GameClock.h"
#include "core/SaveStream.h"
#include "objects/Inventory.h"
#include "rules/SkillBar.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "rules/ThiefSkills.h"
#include "world/PropertyLists.h"

#include <algorithm>

TSkillAgentHooks g_SkillAgentHooks;

namespace {

constexpr int32_t kIdentifyColour = 9;

// Four little-endian bytes, the layout GetOwnInt reads back; changing one without the other breaks
// saved games.
void PutOwnInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t GetOwnInt(TSaveStream& stream, const char* what)
{
    uint8_t bytes[4];
    stream.RequireBytes(sizeof bytes, what);
    stream.Read(bytes, sizeof bytes);
    return GetLE32(bytes);
}

uint32_t SurvivalClockNow()
{
    // Without a game clock time stands at 0.
    return g_GameClock ? g_GameClock->Record().gameTicks : 0;
}

// The hero's inventory for a look or a use, released when it goes.
struct TOwnInventory {
    // Holds the inventory for one scope. The destructor releases it on each way out, early returns
    // included, and passes on `changed`, which the user must set after altering it. Copying is
    // barred because two copies would release it twice.
    TOwnInventory() : inventory(g_SkillHooks.heroInventory()) {}
    ~TOwnInventory()
    {
        if (inventory)
            ReleaseInventory(inventory, changed);
    }
    TOwnInventory(const TOwnInventory&) = delete;
    TOwnInventory& operator=(const TOwnInventory&) = delete;
    TInventory* inventory;
    bool changed = false;
};

} // namespace

// ---- Monster identification

int CMonsterIdentificationSkill::DescribeAgent(int32_t agent, std::string* text)
{
    // On both failure returns *text is left untouched.
    TIdentifiedAgent facts;
    if (!g_SkillAgentHooks.identifiedAgent(agent, &facts) || !facts.statistics)
        return 0;
    const CStatistics& s = *facts.statistics;
    // The table value for this skill is the highest monster level it can describe.
    if (SkillTableValue("MonsterIdentificationLevel", *this) < s.Level)
        return 0;
    std::string out = FormatSkillText("%s\n", {facts.displayName});
    const auto line = [&](int32_t id, std::initializer_list<TTextArg> args) { out += FormatSkillText(SkillText(id), args); };
    const int32_t c = kIdentifyColour;
    line(170, {c, s.Level});
    // The thresholds add facts, but the lines follow display order, not threshold order. At skill
    // level 45 the reader gets texts 170, 175, 176, 177, perhaps 178, and 180.
    if (level >= 80) {
        const std::pair<int32_t, int32_t> resistances[] = {{171, s.ResistanceToFire},
                                                           {172, s.ResistanceToLightning},
                                                           {173, s.ResistanceToPoison},
                                                           {174, s.ResistanceToSpirit}};
        for (const auto& [id, value] : resistances)
            if (value != 0)
                line(id, {c, value});
    }
    if (level >= 40)
        line(175, {c, s.Offense, s.Defense});
    if (level >= 20) {
        // The range is added to the lowest damage to get the highest: 5 with a range of 10 shows 5
        // and 15.
        line(176, {c, facts.lowestDamage, facts.lowestDamage + facts.damageRange});
        line(177, {c, facts.armor});
        if (facts.inGroup)
            line(178, {c});
    }
    if (level >= 60) {
        if (const CStatistics* member = g_SkillAgentHooks.currentMemberStatistics()) {
            // Offense 60 against defense 40, with member level 5 and no bonus, gives 60 + 50 - 40
            // + 5 = 75. The result is held between 5 and 95, so a hit is never shown as certain or
            // impossible.
            const double chance = std::clamp(
                double(member->Offense) + 50 - s.Defense + member->Level + member->ChanceToHitBonus, 5.0, 95.0);
            line(179, {c, int32_t(chance)});
        }
    }
    line(180, {c, s.Hp});
    if (level >= 60)
        line(facts.hasSight && facts.seesCurrentMember ? 181 : 182, {c, s.Sight});
    *text = out;
    return 1;
}

// ---- Poisonous body

int CPoisonousBodySkill::CanArm()
{
    // Forgets the earlier choice first, so a failed search leaves no salve selected and Use does
    // nothing.
    salveItem = -1;
    int32_t found = -1;
    {
        // The inner scope releases the inventory before the messages and interface calls below.
        TOwnInventory hero;
        if (hero.inventory)
            found = LastPoisonClass(*hero.inventory);
    }
    if (found == -1) {
        SaySkillText(458);
        g_SkillHooks.setArmedSkill(-1);
        return 0;
    }
    if (g_SkillSet)
        g_SkillSet->HideSkillPages();
    SelectSalve(found);
    return 1;
}

// Selecting arms the skill and sets the icon but consumes nothing; Use takes the salve.
void CPoisonousBodySkill::SelectSalve(int32_t itemClass)
{
    salveItem = itemClass;
    g_SkillHooks.setSlotItemIcon(kArmedSlot, itemClass);
    if (g_SkillBar)
        g_SkillBar->SetPageValue(kPoisonPage, 0);
    g_SkillHooks.setArmedSkill(code);
}

void CPoisonousBodySkill::Use()
{
    if (salveItem == -1)
        return;
    int32_t left = 0;
    {
        TOwnInventory hero;
        // The salve may have left the inventory since it was selected, so it is counted again.
        if (!hero.inventory || hero.inventory->CountItemsOfType(salveItem) == 0) {
            salveItem = -1;
            return;
        }
        if (hero.inventory->ConsumeItemOfType(salveItem)) {
            hero.changed = true;
            // Charges are set, not added: with 3 left and a table value of 10 the hero has 10.
            charges = SkillTableValue("LorePoisonPerSalve", *this);
            strength = ClassSemantic(salveItem, 0);
            FloatSkillText(457);
        } else {
            salveItem = -1;
            SaySkillText(456);
            return;
        }
        // Counted while the inventory is still held; the interface is updated after its release.
        left = hero.inventory->CountItemsOfType(salveItem);
    }
    if (left == 0) {
        if (g_SkillSet)
            g_SkillSet->ResetQuickBar();
        else
            g_SkillHooks.setArmedSkill(-1);
        salveItem = -1;
    } else {
        g_SkillHooks.setSlotItemIcon(kArmedSlot, salveItem);
    }
}

// Without charges it returns 0 and leaves *outStrength unwritten.
int CPoisonousBodySkill::TakeCharge(int32_t* outStrength)
{
    if (charges == 0)
        return 0;
    *outStrength = strength;
    --charges;
    return 1;
}

void CPoisonousBodySkill::Save(TSaveStream& stream) const
{
    CSkill::Save(stream);
    PutOwnInt(stream, charges);
    PutOwnInt(stream, salveItem);
}

void CPoisonousBodySkill::Load(TSaveStream& stream)
{
    CSkill::Load(stream);
    charges = GetOwnInt(stream, "the salve charges");
    salveItem = GetOwnInt(stream, "the salve item");
}

// ---- Survival

void CSurvivalSkill::ApplyLevel()
{
    amount = SkillTableValue("SurvivalHitpointDelta", *this);
    // Turns the table value into clock ticks: 10 at the fallback rate of 24 gives 240.
    period = SkillTableValue("SurvivalHitpointRate", *this) * (g_Config ? g_Config->gameRate : 24);
    // Restarts the wait, so a level change brings no immediate healing unless the period is 0.
    lastTick = SurvivalClockNow();
}

void CSurvivalSkill::Regenerate()
{
    const uint32_t now = SurvivalClockNow();
    // The unsigned difference stays right when the tick counter wraps.
    if (now - lastTick < uint32_t(period))
        return;
    // Adding in 64 bits avoids overflow before the cap: 98 plus 5 with a maximum of 100 gives 100.
    if (CStatistics* hero = g_SkillHooks.heroStatistics())
        hero->Hp = int32_t(std::min<int64_t>(int64_t(hero->Hp) + amount, hero->MaxHitpoints));
    // Set to now rather than moved on by one period, so a long gap heals once, not once for each
    // period missed.
    lastTick = now;
}

void CSurvivalSkill::Save(TSaveStream& stream) const
{
    CSkill::Save(stream);
    PutOwnInt(stream, amount);
    PutOwnInt(stream, period);
    PutOwnInt(stream, int32_t(lastTick));
}

void CSurvivalSkill::Load(TSaveStream& stream)
{
    CSkill::Load(stream);
    amount = GetOwnInt(stream, "the survival amount");
    period = GetOwnInt(stream, "the survival period");
    lastTick = uint32_t(GetOwnInt(stream, "the survival tick"));
}

// ---- Skills that lend statistics

int32_t CLendingSkill::Lent(int32_t step) const
{
    // Adds the table entries from 0 to step: entries 5, 3, 2 give 8 at step 1. Step -1 gives 0,
    // the state of a skill that lends nothing.
    int32_t sum = 0;
    for (int32_t s = 0; s <= step; ++s)
        sum = AddToStatistic(sum, g_PropertyLists.ValueAt(m_table, s));
    return sum;
}

void CLendingSkill::MoveTo(int32_t step)
{
    CStatistics* hero = g_SkillHooks.heroStatistics();
    // Leaves m_lentStep alone without a hero, so a later call still applies the whole difference.
    if (!hero)
        return;
    // With entries 5, 3, 2, going from step 0 to step 2 lends 10 - 5 = 5, and going on to -1 takes
    // back 10. A repeated call for the same step lends nothing.
    const int64_t difference = int64_t(Lent(step)) - Lent(m_lentStep);
    m_lentStep = step;
    if (difference != 0)
        Lend(*hero, difference);
}

void CLendingSkill::ApplyLevel()
{
    MoveTo(Step());
}

void CLendingSkill::Forgotten()
{
    MoveTo(-1);
}

// Sets the step without calling Lend; going through MoveTo would add the same amount a second
// time.
void CLendingSkill::Load(TSaveStream& stream)
{
    CSkill::Load(stream);
    // The hero's saved statistics hold what the saved level lent.
    m_lentStep = learnt ? Step() : -1;
}

void CAntimagicSkill::Lend(CStatistics& hero, int64_t amount)
{
    for (int32_t* resistance : {&hero.BaseResistanceToLightning, &hero.BaseResistanceToFire,
                                &hero.BaseResistanceToPoison, &hero.BaseResistanceToSpirit})
        *resistance = AddToStatistic(*resistance, amount);
}

void CRangersightSkill::Lend(CStatistics& hero, int64_t amount)
{
    hero.BaseSight = AddToStatistic(hero.BaseSight, amount);
}

void CIncreasedRangeSkill::Lend(CStatistics& hero, int64_t amount)
{
    hero.BaseSight = AddToStatistic(hero.BaseSight, amount);
    hero.Recompute();
}

// ---- Special arrows, wisdom, feign death, shapes and leadership

void CSpecialArrowSkill::Use()
{
    // Passes the mana cost along with the kind; no mana is taken here.
    g_SkillAgentHooks.setSpecialArrow(m_kind, ManaCost(level));
}

int32_t CWisdomSkill::BoostExperience(int32_t amount) const
{
    // An amount of 200 with a table value of 15 becomes 230. The product is formed in 64 bits, and
    // the division cuts downwards, so 5 at 15 percent gains nothing.
    return AddToStatistic(amount, int64_t(amount) * SkillTableValue("WisdomExperienceBoostList", *this) / 100);
}

void CFeignDeathSkill::ApplyLevel()
{
    MakeSound(400);
    active = 0;
}

void CFeignDeathSkill::Use()
{
    const int32_t state = g_SkillAgentHooks.heroFeignState();
    // A second use ends the feigning, before the mana test and free of charge.
    if (state == 1) {
        active = 0;
        g_SkillAgentHooks.feignDeath(false);
        return;
    }
    CStatistics* hero = g_SkillHooks.heroStatistics();
    // ManaCost is a threshold to pass, not the price; the price is worked out below.
    if (state == 2 || !hero || hero->Mana < ManaCost(level))
        return;
    active = 1;
    g_SkillAgentHooks.feignDeath(true);
    int32_t x = 0, y = 0, z = 0;
    if (g_SkillHooks.heroPosition(&x, &y, &z))
        PlaySound(x, y, z, 0);
    // A percentage of the mana held: 80 with a table value of 50 loses 40.
    const int64_t lost = int64_t(hero->Mana) * SkillTableValue("FeignDeathManaLost", *this) / 100;
    hero->Mana = AddToStatistic(hero->Mana, -lost);
}

// Opens the shape page instead of arming, and so returns 0 in every case.
int CShapeshiftSkill::CanArm()
{
    if (g_SkillSet)
        g_SkillSet->HideSkillPages();
    if (g_SkillBar)
        g_SkillBar->SetPageValue(kShapePage, 1);
    return 0;
}

void CLeadershipSkill::Save(TSaveStream& stream) const
{
    CSkill::Save(stream);
    PutOwnInt(stream, leadership);
}

void CLeadershipSkill::Load(TSaveStream& stream)
{
    CSkill::Load(stream);
    leadership = GetOwnInt(stream, "the leadership value");
}

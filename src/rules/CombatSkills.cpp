/*
 * Turns the party's learnt skills into changes of a damage or armour number passed by reference,
 * and into spell procs raised through g_RulesHooks. The amounts come from named tables, read at a
 * row made from a skill level and cached from first use until ForgetCombatTables. Where it matters
 * who fights, a step first finds out whether the member is the hero, then uses the skill level as
 * it is or scales by the mimic percentage. Chances and random additions draw from the shared Rand,
 * so the order of the steps affects the results.
 */
#include "rules/CombatSkills.h"

#include "core/RandomTable.h"
#include "effects/AnimEffects.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemStatistic.h"
#include "rules/OwnSkills.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "rules/ThiefSkills.h"
#include "world/PropertyLists.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

TCombatSkillHooks g_CombatSkillHooks;

namespace {

constexpr int32_t kCombatRow = 20;
constexpr int32_t kCombatPercent = 100;
constexpr int32_t kBlockAnimation = 176;
constexpr int32_t kBlockAnimationList = 2;
constexpr int32_t kBlockAnimationFlags = 3;

// Orders table names without regard to case, so two spellings of one name share a single cached
// table.
struct TCombatNameLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // The casts are needed because tolower is undefined for negative char values.
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

// Copies: a property lists file read again leaves them as they were.
std::map<std::string, std::vector<int32_t>, TCombatNameLess>& CombatTables()
{
    static std::map<std::string, std::vector<int32_t>, TCombatNameLess> tables;
    return tables;
}

// The empty entry is made before the lookup, so a missing table stays cached as empty and is
// neither searched for nor warned about again. The reference stays valid while other tables are
// added, as map nodes don't move, but not past ForgetCombatTables.
const std::vector<int32_t>& CombatTable(const char* name)
{
    auto [slot, added] = CombatTables().try_emplace(name);
    if (!added)
        return slot->second;
    if (const CPropertyList* list = g_PropertyLists.FindList(name))
        slot->second = list->values;
    else
        g_PropertyLists.GetPropertyList(name); // the store's one warning
    return slot->second;
}

// The skill set is shared by the party, so this finds the same skill whichever member is fighting.
// Steps that differ by member must therefore test the member themselves.
CSkill* CombatLearnt(int32_t id)
{
    return g_SkillSet ? g_SkillSet->FindLearntSkill(id) : nullptr;
}

// value x percent / 100, held within the int32 range: the tables and the
// damage come from files.
int32_t CombatPercentOf(int64_t value, int64_t percent)
{
    // The product is formed in 64 bits before AddToStatistic narrows it. The division drops the
    // fraction: 50 percent of 7 is 3.
    return AddToStatistic(0, value * percent / kCombatPercent);
}

// Five rows of 20 levels: 0 to 19 read row 0, level 47 reads row 2, and 80 or more reads row 4.
// Levels outside 0 to 99 use the nearest row.
int32_t CombatRow(int32_t level)
{
    return std::clamp(level, 0, 99) / kCombatRow;
}

// The hero is the member at index 0; without a party manager nobody is.
bool CombatIsHero(int32_t agent)
{
    return g_PartyManager && g_PartyManager->FindMember(agent) == 0;
}

bool CombatFights(int32_t agent)
{
    return g_PartyManager && g_PartyManager->MemberFights(agent);
}

// The `MimicCost` percentage of another member, -1 when it has no
// `Summonmimic` to borrow the hero's skills with.
int32_t CombatMimicPercent()
{
    const CSkill* mimic = CombatLearnt(kSkillSummonmimic);
    return mimic ? CombatTableValue("MimicCost", CombatRow(mimic->level)) : -1;
}

void CombatCastProc(int32_t caster, int32_t target, int32_t type, int32_t level, int32_t extra)
{
    g_RulesHooks.castOnHitProcs(caster, target, type, level, extra);
}

// The proc skills in the order they are tried.
struct TProcSkill {
    int32_t skill;
    int32_t type;
};
constexpr TProcSkill kProcSkills[] = {
    {kSkillStun, kProcStun},
    {kSkillFireDamage, kProcFireDamage},
    {kSkillLightningDamage, kProcLightningDamage},
    {kSkillPoisonDamage, kProcPoisonDamage},
    {kSkillWarriorTactics, kProcWarriorTactics},
    {kSkillSpiritualDamage, kProcSpiritualDamage},
};

// A weapon skill's bonus: a percentage of the blow, then a random and a
// fixed addition.
struct TWeaponSkillTables {
    int32_t kind;
    int32_t skill;
    const char* percent;
    const char* fixed;
    const char* random;
};
// A null name leaves that part of the bonus out. A weapon kind without an entry here, such as a
// bow or a dagger, gets no bonus at all.
constexpr TWeaponSkillTables kWeaponSkills[] = {
    {kWeaponSword, kSkillSword, "SwordDamageModifier", nullptr, nullptr},
    {kWeaponMace, kSkillMace, "MaceDamageModifier", nullptr, "MaceExtraRandomDamage"},
    {kWeaponAxe, kSkillAxe, nullptr, "AxeExtraDamage", "AxeExtraRandomDamage"},
    {kWeaponHammer, kSkillHammer, nullptr, "HammerExtraDamage", "HammerExtraRandomDamage"},
    {kWeaponSpear, kSkillSpear, nullptr, "SpearExtraDamage", "SpearExtraRandomDamage"},
};

// The kinds are not contiguous: 72 to 78 are a run, while 83 and 84 stand apart, so 79 to 82 must
// not match.
bool CombatIsWeaponKind(int32_t n)
{
    return (n >= kWeaponSword && n <= kWeaponCrossbow) || n == kWeaponStaff || n == kWeaponDagger;
}

int32_t CombatLastWeaponKind(const std::vector<CharmRef>& charms)
{
    int32_t kind = -1;
    for (const CharmRef& ref : charms) {
        if (!ref.charm)
            continue;
        for (int32_t i = 0; i < ref.charm->spellNames.Count(); ++i)
            if (const int32_t n = SpellNameToIndex(ref.charm->spellNames.GetEntry(i)); CombatIsWeaponKind(n))
                kind = n;
    }
    return kind;
}

} // namespace

int32_t CombatTableValue(const char* name, int32_t row)
{
    const std::vector<int32_t>& table = CombatTable(name);
    return row >= 0 && size_t(row) < table.size() ? table[size_t(row)] : 0;
}

int32_t CombatRandomValue(const char* name, int32_t row)
{
    const int32_t range = CombatTableValue(name, row);
    // Drawn even when the entry is 0 or the table is missing, so the tables don't shift later
    // draws. An entry of 6 gives 0 to 5, never 6 itself.
    const int32_t draw = Rand();
    return range > 0 ? draw % range : 0;
}

void FetchCombatStartupTables()
{
    CombatTable("MimicCost");
}

void ForgetCombatTables()
{
    CombatTables().clear();
}

int32_t WeaponKindOf(const CItemStatistic& item)
{
    const int32_t kind = CombatLastWeaponKind(item.permanentCharms);
    return kind != -1 ? kind : CombatLastWeaponKind(item.removableCharms);
}

// Only a hero who fights with a weapon in hand gets this bonus. The percentage comes first and so
// doesn't count the additions below: a blow of 40 with an entry of 25 becomes 50, then a random
// entry of 6 adds 0 to 5, and a fixed entry is added whole.
void CCharacterStatistics::ApplyWeaponSkillDamage(int32_t& damage)
{
    if (!OwnerIsHero() || !OwnerFights() || !Equipment[kStatisticsWeaponSlot])
        return;
    const int32_t kind = WeaponKindOf(*Equipment[kStatisticsWeaponSlot]);
    const auto* rules = std::find_if(std::begin(kWeaponSkills), std::end(kWeaponSkills),
                                     [kind](const TWeaponSkillTables& t) { return t.kind == kind; });
    if (rules == std::end(kWeaponSkills))
        return;
    const CSkill* skill = CombatLearnt(rules->skill);
    if (!skill)
        return;
    const int32_t row = CombatRow(skill->level);
    if (rules->percent)
        damage = AddToStatistic(damage, CombatPercentOf(damage, CombatTableValue(rules->percent, row)));
    if (rules->random)
        damage = AddToStatistic(damage, CombatRandomValue(rules->random, row));
    if (rules->fixed)
        damage = AddToStatistic(damage, CombatTableValue(rules->fixed, row));
}

int32_t CombatSkills::AccuracyBonus(const CCharacterStatistics& member)
{
    const CSkill* accuracy = CombatLearnt(kSkillAccuracy);
    if (!accuracy || !CombatFights(member.Backreference))
        return 0;
    // Read at level / 400: below level 100 always the first row.
    const int32_t boost = CombatTableValue("AccuracyDamageBoost", CombatRow(accuracy->level) / kCombatRow);
    if (CombatIsHero(member.Backreference))
        return boost;
    // Another member gets a share of the hero's bonus: at 50 percent a boost of 9 gives 4. Without
    // Summonmimic it gets none.
    const int32_t mimic = CombatMimicPercent();
    return mimic < 0 ? 0 : CombatPercentOf(mimic, boost);
}

// The poisoned weapon and the procs only raise spells through the hook; shield bash and increased
// damage are what change the damage.
void CombatSkills::MeleeBlow(CCharacterStatistics& member, int32_t target, int32_t& damage)
{
    const int32_t self = member.Backreference;
    const bool hero = CombatIsHero(self);
    // The 0 for the hero is only a filler, as the hero's branches don't use it. For another member
    // -1 means no Summonmimic, which shuts out both the procs and the increased damage.
    const int32_t mimic = hero ? 0 : CombatMimicPercent();
    if (hero) {
        auto* poison = dynamic_cast<CPoisonWeaponSkill*>(CombatLearnt(kSkillPoisonweapon));
        int32_t strength = 0;
        if (poison && poison->UsePoisonCharge(&strength))
            CombatCastProc(self, target, kProcPoisonDamage, strength, 0);
    }
    if (hero || mimic >= 0) {
        // Can be null only for the hero, who doesn't use it: a mimic percentage of 0 or more
        // proves that the skill was found.
        const CSkill* mimicSkill = CombatLearnt(kSkillSummonmimic);
        for (const TProcSkill& proc : kProcSkills) {
            const CSkill* skill = CombatLearnt(proc.skill);
            if (!skill)
                continue;
            // Another member's level comes from Summonmimic, not from the proc skill, which only
            // has to be learnt. Summonmimic at 40 with a cost of 50 casts at level 20.
            const int32_t level = hero ? skill->level : CombatPercentOf(mimicSkill->level, mimic);
            CombatCastProc(self, target, proc.type, level, 0);
        }
    }
    if (hero && member.Equipment[kStatisticsShieldSlot]) {
        if (const CSkill* shield = CombatLearnt(kSkillShield)) {
            const int32_t row = CombatRow(shield->level);
            // The draw is 0 to 99, so an entry of 15 succeeds on 0 to 14, and an entry of 0 can't
            // succeed.
            if (Rand() % kCombatPercent < CombatTableValue("ShieldBashChance", row))
                damage = AddToStatistic(damage, CombatTableValue("ShieldBashDamage", row));
        }
    }
    if (const CSkill* increased = CombatLearnt(kSkillIncreasedDamage)) {
        if (hero) {
            const int32_t row = CombatRow(increased->level);
            damage = AddToStatistic(damage, CombatRandomValue("IncreasedDamageRandomDamage", row));
            damage = AddToStatistic(damage, CombatTableValue("IncreasedDamageDamage", row));
        } else if (mimic >= 0) {
            const int32_t row = CombatRow(CombatLearnt(kSkillSummonmimic)->level);
            // Summed in 64 bits, since two table values can pass the int32 range. The share is
            // taken of the whole sum: a random 3 and a fixed 5 make 8, which at 50 percent adds 4.
            const int64_t extra = int64_t(CombatRandomValue("IncreasedDamageRandomDamage", row)) +
                                  CombatTableValue("IncreasedDamageDamage", row);
            damage = AddToStatistic(damage, CombatPercentOf(extra, mimic));
        }
    }
}

// Adds a percentage of the armour passed in: 30 with an entry of 10 becomes 33. No member is
// tested, so the caller decides whose armour this is.
void CombatSkills::IncreasedDefense(int32_t& armour)
{
    if (const CSkill* defense = CombatLearnt(kSkillIncreasedDefense))
        armour = AddToStatistic(
            armour, CombatPercentOf(armour, CombatTableValue("IncreasedDefenseArmor", CombatRow(defense->level))));
}

// Answers the blow with procs against the attacker and leaves the damage as it is. The poisonous
// body is for the hero alone; rush also works for other members who fight and have Summonmimic to
// scale it.
void CombatSkills::AfterMonsterBlow(const CCharacterStatistics& member, int32_t attacker, int32_t damage)
{
    const int32_t self = member.Backreference;
    const bool hero = CombatIsHero(self);
    if (hero) {
        auto* body = dynamic_cast<CPoisonousBodySkill*>(CombatLearnt(kSkillPoisonousbody));
        int32_t strength = 0;
        if (body && body->TakeCharge(&strength))
            CombatCastProc(self, attacker, kProcPoisoned, strength, 0);
    }
    const CSkill* rush = CombatLearnt(kSkillRush);
    if (!rush || !CombatFights(self))
        return;
    int32_t level = rush->level;
    int32_t row = CombatRow(level);
    if (!hero) {
        const int32_t mimic = CombatMimicPercent();
        if (mimic < 0)
            return;
        level = CombatPercentOf(rush->level, mimic);
        // The row of the scaled level, worked out in 64 bits and kept to the five rows: rush level
        // 90 at 50 percent gives 4500 / 2000 = 2.
        row = int32_t(std::clamp(int64_t(rush->level) * mimic / (kCombatPercent * kCombatRow), int64_t(0),
                                 int64_t(4)));
    }
    if (Rand() % kCombatPercent < CombatTableValue("RushChance", row))
        CombatCastProc(self, attacker, kProcSpiritualHit, level,
                       AddToStatistic(CombatPercentOf(CombatTableValue("RushReverseDamage", row), damage), 1));
}

// Lowers the damage by a random percentage below the table entry: with an entry of 50 the cut is 0
// to 49, and a cut of 35 takes 7 off a damage of 20. The sound and animation need the agent's
// position, but the cut applies without them.
void CombatSkills::BlockArrows(const CCharacterStatistics& member, int32_t& damage)
{
    const CSkill* block = CombatLearnt(kSkillBlockArrows);
    if (!block)
        return;
    const int32_t self = member.Backreference;
    const bool hero = CombatIsHero(self);
    int32_t level = block->level;
    const int32_t mimic = hero ? -1 : CombatMimicPercent();
    if (mimic >= 0)
        level = CombatPercentOf(block->level, mimic);
    const int32_t cut = CombatRandomValue("BlockArrowsDamageReduction", CombatRow(level));
    int32_t x = 0, y = 0, z = 0;
    if (g_CombatSkillHooks.agentPoint && g_CombatSkillHooks.agentPoint(self, &x, &y, &z)) {
        // Another member plays the mimic's sound, which has none.
        if (CSkill* sounding = hero ? CombatLearnt(kSkillBlockArrows) : CombatLearnt(kSkillSummonmimic))
            sounding->PlaySound(x, y, z, 0);
        new CNpcAnimEffect(self, kBlockAnimation, kBlockAnimationList, 0, 0, kBlockAnimationFlags);
    }
    // Widened before the minus sign, because the lowest int32 has no positive counterpart.
    damage = AddToStatistic(damage, -int64_t(CombatPercentOf(damage, cut)));
}

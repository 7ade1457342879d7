// The party's combat skills inside the hit rules: weapon skills, procs,
// shield bash, increased damage and defense, rush, block arrows, poisonous
// body and the poisoned weapon. The hero uses its own levels; another
// member borrows them through `Summonmimic` at the `MimicCost` percentage.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CCharacterStatistics;

constexpr int32_t kSkillSummonmimic = 32;
constexpr int32_t kSkillSword = 65;
constexpr int32_t kSkillMace = 66;
constexpr int32_t kSkillAxe = 67;
constexpr int32_t kSkillHammer = 68;
constexpr int32_t kSkillSpear = 69;
constexpr int32_t kSkillShield = 72;
constexpr int32_t kSkillAccuracy = 74;
constexpr int32_t kSkillBlockArrows = 80;
constexpr int32_t kSkillStun = 81;
constexpr int32_t kSkillIncreasedDamage = 82;
constexpr int32_t kSkillIncreasedDefense = 83;
constexpr int32_t kSkillPoisonDamage = 84;
constexpr int32_t kSkillFireDamage = 85;
constexpr int32_t kSkillLightningDamage = 86;
constexpr int32_t kSkillRush = 87;
constexpr int32_t kSkillWarriorTactics = 95;
constexpr int32_t kSkillSpiritualDamage = 96;

// Spell types the combat skills raise.
constexpr int32_t kProcFireDamage = 25;
constexpr int32_t kProcLightningDamage = 26;
constexpr int32_t kProcPoisonDamage = 27;
constexpr int32_t kProcSpiritualDamage = 28;
constexpr int32_t kProcPoisoned = 43;
constexpr int32_t kProcStun = 59;
constexpr int32_t kProcSpiritualHit = 65;
constexpr int32_t kProcWarriorTactics = 71;

// The weapon kinds of the spell-and-skill names of a weapon's charms.
enum : int32_t {
    kWeaponSword = 72,
    kWeaponMace = 73,
    kWeaponAxe = 74,
    kWeaponHammer = 75,
    kWeaponSpear = 76,
    kWeaponBow = 77,
    kWeaponCrossbow = 78,
    kWeaponStaff = 83,
    kWeaponDagger = 84,
};

// The entry of a combat table at a row; 0 past its end. A table is fetched
// by name on its first use and kept; a missing one reads as zeros and is
// warned about once.
int32_t CombatTableValue(const char* name, int32_t row);
// rand() mod the entry, drawn always; an entry below 1 adds nothing.
int32_t CombatRandomValue(const char* name, int32_t row);
// Fetches `MimicCost` (program start).
void FetchCombatStartupTables();
// Forgets every fetched table (a new property lists file).
void ForgetCombatTables();

// The weapon kind of an item's charms: the last weapon-kind name of its
// second list, else of its first; -1 none.
class CItemStatistic;
int32_t WeaponKindOf(const CItemStatistic& item);

// The steps of the hit rules, on the member's statistics.
namespace CombatSkills {
// `ComputeMeleeDamage`: the accuracy bonus of a fighting member.
int32_t AccuracyBonus(const CCharacterStatistics& member);
// A member's blow at a monster, before `ApplyWeaponSkillDamage`: the poisoned
// weapon, the procs, shield bash and increased damage.
void MeleeBlow(CCharacterStatistics& member, int32_t target, int32_t& damage);
// `ComputeArmorAbsorption`: increased defense on the armour found.
void IncreasedDefense(int32_t& armour);
// A fighting member took `damage` from a monster's blow.
void AfterMonsterBlow(const CCharacterStatistics& member, int32_t attacker, int32_t damage);
// A fighting member is hit by a monster's projectile.
void BlockArrows(const CCharacterStatistics& member, int32_t& damage);
} // namespace CombatSkills

// What the combat skills reach above their floor.
struct TCombatSkillHooks {
    static constexpr char kHookTable[] = "combat skills";
    // The agent's map position; false when there is no such agent.
    KEL_HOOK(agentPoint, bool(int32_t agent, int32_t* x, int32_t* y, int32_t* z));
};
extern TCombatSkillHooks g_CombatSkillHooks;

// The special on-hit functions that launchers give arrows of the archery
// skills and the boomerang, and the hero's skill tables they read. The hero
// is the party member in the first party slot; its learnt skill's level
// picks entry level / 20 of each table.
#pragma once

#include <cstdint>

class CProjectile;

void PoisonArrowHit(CProjectile& projectile);
void ExplosiveArrowHit(CProjectile& projectile);
void PiercingArrowHit(CProjectile& projectile);
void BoomerangHit(CProjectile& projectile);
void BoomerangCatch(CProjectile& projectile);

// The skills the arrows read.
enum : int32_t {
    kSkillPoisonedArrows = 75,
    kSkillFrostArrows = 76,
    kSkillExplosiveArrows = 77,
    kSkillSplittingArrows = 78,
    kSkillPiercingArrows = 79,
};

// Whether the shooter is the agent of the first party slot.
bool ShooterIsHero(int32_t shooter);
// The level of the hero's learnt skill; -1 when the shooter is not the hero
// or the skill is not learnt.
int32_t HeroSkillLevel(int32_t shooter, int32_t skillId);
// rand() mod the random table's entry + the base table's entry, both at the
// level; a random entry of 0 draws nothing and adds 0.
int32_t RollTableDamage(const char* randomTable, const char* baseTable, int32_t level);

// The spells that move creatures or change who stands where: TeleportJump
// (51) jumps the caster to the target point, Berserk (67) flashes it next to
// its target into a fight, Leadership (48) makes a creature the caster
// commands follow the party, and HardenedWall (60) raises five "Hardened
// Corpse" creatures that draw the attacks aimed at the caster.
#pragma once

#include "spells/SpellTypes.h"

#include <cstdint>

constexpr int32_t kLeadershipType = 48;
constexpr int32_t kTeleportJumpType = 51;
constexpr int32_t kHardenedWallType = 60;
constexpr int32_t kBerserkType = 67;
// Party member record flag of a follower brought by Leadership.
constexpr int32_t kMemberFollower = 0x40;
// HardenedWall: the world point of the wall's centre.
constexpr int32_t kWallCentreByte = 68;
constexpr int32_t kWallCorpses = 5;
// Leadership: a target the caster does not command.
constexpr int32_t kLeadershipRefusedByte = 56;

KEL_SPELL_TYPE(SpellTeleportJump)
KEL_SPELL_TYPE(SpellBerserk)
KEL_SPELL_TYPE(SpellLeadership)
KEL_SPELL_TYPE(SpellHardenedWall)
namespace SpellHardenedWall {
// The deferred call: the wall stands before Begin.
void BuildWall(CSpellInstance& instance);
// The world points (x, z) of the five corpses of a wall centred on
// (cx, cz) cast from (sx, sz).
void CorpsePoints(int32_t sx, int32_t sz, int32_t cx, int32_t cz, int32_t x[kWallCorpses], int32_t z[kWallCorpses]);
} // namespace SpellHardenedWall

// The attack spells that throw projectiles or chain other spells: discs of
// death (29), sparks (61) and spears (76), the warrior's prayer (68, a
// boomerang with the caster's weapon damage), the warrior's sidekick (70, an
// image of the caster's fighting pose that hurts what it passes) and the
// dragon's breath (81, lightning jumping from creature to creature).
#pragma once

#include "spells/SpellTypes.h"

#include <cstdint>

class CAgent;

constexpr int32_t kDiscsType = 29;
constexpr int32_t kSparksType = 61;
constexpr int32_t kPrayerType = 68;
constexpr int32_t kSidekickType = 70;
constexpr int32_t kSpearType = 76;
constexpr int32_t kChainLightningType = 81;

// The dragon's breath's request bytes: the creatures it jumps to, the next
// one, their count and the pulses until the next bolt.
constexpr int32_t kChainTargetsByte = 68;
constexpr int32_t kChainMaxTargets = 10;
constexpr int32_t kChainNextByte = 108;
constexpr int32_t kChainCountByte = 112;
constexpr int32_t kChainCountdownByte = 116;
// Creatures closer than this (octagonal distance of map points) are struck.
constexpr int32_t kChainRange = 640;

KEL_SPELL_TYPE(SpellDiscs)
// Sparks and Spear share their rules; the type picks the shot.
KEL_SPELL_TYPE(SpellSparks)
KEL_SPELL_TYPE(SpellPrayer)
KEL_SPELL_TYPE(SpellSidekick)
KEL_SPELL_TYPE(SpellChainLightning)

// The damage a caster's prayer boomerang carries: a party member's weapon
// dice (0 without a weapon), another agent's offense.
int32_t PrayerWeaponDamage(const CAgent& caster);

// The magic a blow, a charm or a skill adds to a hit: the spell of the
// type from the attacker to the struck agent, cast at once, after a chance
// by level for fire, lightning, poison and the deathblow.
#pragma once

#include <cstdint>

// 1 when the type was handled (cast, or a deathblow that was stopped); 0
// when its chance failed or the type raises nothing.
int32_t CastOnHitProcs(int32_t attacker, int32_t target, int32_t type, int32_t level, int32_t extra);

// Pulses of a poison raised by a blow: its ticks times the interval.
constexpr int32_t kOnHitPoisonTicks = 5;
constexpr int32_t kOnHitPoisonInterval = 8;

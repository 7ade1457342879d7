// The sample tree's traps: a lever trap that locks and unlocks door key 1, a
// poison trap, and a pit west of the hero's start whose region trigger hits
// whoever walks in with melee damage; written to dat\traps.dat by the traps'
// own writer, the pit's region to the trap region file.
#pragma once

#include <cstdint>

constexpr int kSampleTrapCount = 3;
// The pit: its trap, its region's name, the damage it deals and the square
// it covers (centre and half the side), on free ground two tiles west of the
// hero's start, away from the sentry at the gate and the wanderer at the well.
constexpr int32_t kSamplePitTrap = 2;
constexpr const char kSamplePitRegion[] = "Pit";
constexpr int32_t kSamplePitDamage = 5;
constexpr int32_t kSamplePitX = 20 * 64 + 16;
constexpr int32_t kSamplePitY = 22 * 64 + 16;
constexpr int32_t kSamplePitHalf = 32;

// False when a file cannot be written.
bool WriteSampleTraps(const char* folder);

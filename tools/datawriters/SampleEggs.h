// The sample tree's monster generation: "dat\monstergen.dat" with a group
// of ghouls for the monster region "Meadow". "generate all eggs" turns it
// into "dat\eggs.000".
#pragma once

#include <cstdint>

// Writes the file under `folder`; false when it cannot be written.
bool WriteSampleMonsterGeneration(const char* folder);

// The eggs of a small patrol: villagers of one "Patrol" group, an egg at
// each corner of their round east of the village floor, near enough to the
// start view to hatch at once. Written as "dat\eggs.000" under `folder`.
constexpr int32_t kSampleGroupNumber = 1;
constexpr int32_t kSampleGroupMembers = 3;
extern const int32_t kSampleGroupEggs[kSampleGroupMembers][2];
bool WriteSampleEggs(const char* folder);

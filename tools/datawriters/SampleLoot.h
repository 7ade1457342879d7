// The sample tree's loot: a weak rat that appears by the hero, carries a
// chest and holds the barrels' treasure table, so that killing it leaves
// both by its body. Its class and agent stand in "dat\loot.dat", which the
// agent list includes.
#pragma once

#include <cstdint>

constexpr char kSampleLootFile[] = "dat\\loot.dat";
constexpr char kSampleRatName[] = "Rat";
// Where the rat appears from the hero, in degrees; what it carries.
constexpr int32_t kSampleRatAngle = 90;
constexpr int32_t kSampleRatCarriedType = 2;

// Writes "dat\loot.dat" and adds its include line to the agent list, which
// must be written already; false when a file cannot be written.
bool WriteSampleLoot(const char* folder);

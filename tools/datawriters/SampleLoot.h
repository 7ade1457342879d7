// The sample tree's loot: a weak rat that stands by the hero, carries a
// chest and holds the barrels' treasure table, so that killing it leaves
// both by its body. Its class and agent stand in "dat\loot.dat", which the
// agent list includes.
#pragma once

#include <cstdint>

constexpr char kSampleLootFile[] = "dat\\loot.dat";
constexpr char kSampleRatName[] = "Rat";
// Where the rat stands (world pixels: a cell east of the hero's start);
// what it carries.
constexpr int32_t kSampleRatX = 1472;
constexpr int32_t kSampleRatY = 1408;
constexpr int32_t kSampleRatCarriedType = 2;

// Writes "dat\loot.dat" and adds its include line to the agent list, which
// must be written already; false when a file cannot be written.
bool WriteSampleLoot(const char* folder);

// A flyer by the hero: a bat of the villagers' side that stands a cell west
// of the hero's start and hovers as soon as it is near the view. Its class
// and agent stand in "dat\flyer.dat", which the agent list includes.
constexpr char kSampleFlyerFile[] = "dat\\flyer.dat";
constexpr char kSampleFlyerName[] = "Bat";
// Where the bat stands (world pixels).
constexpr int32_t kSampleFlyerX = 1344;
constexpr int32_t kSampleFlyerY = 1408;

// Writes "dat\flyer.dat" and adds its include line to the agent list, which
// must be written already; false when a file cannot be written.
bool WriteSampleFlyer(const char* folder);

// A training dummy in the rat's place: a ghoul with hit points enough for a
// fight of many blows, that bleeds when hit. Its class and agent stand in
// "dat\dummy.dat", which the agent list includes.
constexpr char kSampleDummyFile[] = "dat\\dummy.dat";
constexpr char kSampleDummyName[] = "Dummy";

// Writes "dat\dummy.dat" and adds its include line to the agent list, which
// must be written already; false when a file cannot be written.
bool WriteSampleDummy(const char* folder);

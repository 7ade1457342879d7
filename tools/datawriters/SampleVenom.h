// The sample tree's venom: the hero holds the venomous short sword (its
// inventory's weapon slot) and a sturdy toad of the ghouls stands where the
// loot's rat would, so that the hero's blows poison it. Its class and agent
// stand in "dat\toad.dat", which the agent list includes.
#pragma once

#include <cstdint>

constexpr char kSampleToadFile[] = "dat\\toad.dat";
constexpr char kSampleToadName[] = "Toad";
constexpr int32_t kSampleToadHitPoints = 400;

// Writes the venomous items over the sample's, the hero's inventory with the
// sword in its weapon slot and the toad; the sample tree must be written
// already. False when something cannot be written.
bool WriteSampleVenom(const char* folder);

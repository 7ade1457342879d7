// The eggs in the game pulse, before the agents run: demoted egg agents go
// back to their eggs, the eggs near the view hatch while the party has a
// member, and a party member entering another monster region has the
// monster generator fill it (unless monster generation is set to 5).
#pragma once

#include <cstdint>

// Demoted egg agents go back to their eggs.
void RespawnAgentsFromEggs();
// While the party has a member: the eggs around the centre hatch, and the
// member's arrival in another monster region generates it.
void HatchEggsAround(int32_t centreX, int32_t centreY);
// Both, around the centre.
void RunEggPulse(int32_t centreX, int32_t centreY);
// The monster region at a point (-1 none); unset: the monster region set.
using TMonsterRegionAt = int32_t (*)(int32_t x, int32_t y, int32_t map);
TMonsterRegionAt SetMonsterRegionLookup(TMonsterRegionAt lookup);
// The monster region the current member stood in last (-1 none).
int32_t LastEnteredMonsterRegion();
void ResetEggPulse();

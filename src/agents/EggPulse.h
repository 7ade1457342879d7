// The eggs in the game pulse, before the agents run: demoted egg agents go
// back to their eggs, the eggs near the view hatch while the party has a
// member, and a party member entering another monster region has the
// monster generator fill it (unless monster generation is set to 5).
#pragma once

#include <cstdint>

constexpr int32_t kBuryEggsRadius = 1024;

// Puts the egg step in front of the "Game flow" pulse step.
void InstallEggPulseSteps();
// One pulse of it, around the view centre.
void RunEggPulse(int32_t centreX, int32_t centreY);
// The monster region the current member stood in last (-1 none).
int32_t LastEnteredMonsterRegion();
void ResetEggPulse();

// A second map for the sample tree: the merged game file
// "local\Anybody\game.two" holds the sample world as map 0 and a copy as
// map 1, with its trap region "Pit" moved near the hero's start, a roof of
// its own on map 1, and the monster regions on map 0. The sample's pit trap
// gets a teleport to map 1's landing, which only a game of several maps
// takes (the single-map game knows no such location and skips the line),
// so in this game the pit hurts and drops whoever walks in to map 1 while
// the first game is left as it is. The sample tree holds it, and the
// configuration "two.kel" picks it ("game two") with egg editing on.
#pragma once

#include "tools/datawriters/SampleTraps.h"

#include <cstdint>

constexpr char kSampleMapSwitchGame[] = "two";
constexpr char kSampleMapSwitchConfiguration[] = "two.kel";
// The trap region of the pit, in this game near the hero's start.
constexpr const char* kSampleMapSwitchRegion = kSamplePitRegion;
constexpr char kSampleMapSwitchLanding[] = "Second map landing";
// The trap region: a square of world pixels around (x, y).
constexpr int32_t kSampleMapSwitchRegionX = 1280, kSampleMapSwitchRegionY = 1520;
constexpr int32_t kSampleMapSwitchRegionHalf = 40;
// The landing on map 1, clear of the house.
constexpr int32_t kSampleMapSwitchLandingX = 1472, kSampleMapSwitchLandingY = 1536;
// The roof of map 1, beside the landing.
constexpr int32_t kSampleMapSwitchRoofX = 1536, kSampleMapSwitchRoofY = 1344;

// Writes the game file, appends the teleport to the pit trap, the last of
// dat\traps.dat, and the roof to dat\roofs.txt of the folder, which holds
// the sample tree already; false when something cannot be written or the
// pit is not the file's last trap.
bool WriteSampleMapSwitch(const char* folder);

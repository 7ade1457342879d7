// A second map for the sample tree: the merged game file
// "local\Anybody\game.two" holds the sample world as map 0 and a copy as
// map 1, with a trap region near the hero's start whose teleport trap lands
// on map 1, a roof of its own on map 1, and the monster regions on map 0.
// The sample tree holds it, and the configuration "two.kel" picks it
// ("game two") with egg editing on.
#pragma once

#include <cstdint>

constexpr char kSampleMapSwitchGame[] = "two";
constexpr char kSampleMapSwitchConfiguration[] = "two.kel";
constexpr char kSampleMapSwitchRegion[] = "Portal";
constexpr char kSampleMapSwitchLanding[] = "Second map landing";
constexpr int32_t kSampleMapSwitchTrap = 5;
// The trap region: a square of world pixels around (x, y).
constexpr int32_t kSampleMapSwitchRegionX = 1280, kSampleMapSwitchRegionY = 1520;
constexpr int32_t kSampleMapSwitchRegionHalf = 40;
// The landing on map 1, clear of the house.
constexpr int32_t kSampleMapSwitchLandingX = 1472, kSampleMapSwitchLandingY = 1536;
// The roof of map 1, beside the landing.
constexpr int32_t kSampleMapSwitchRoofX = 1536, kSampleMapSwitchRoofY = 1344;

// Writes the game file, appends the trap to dat\traps.dat and the roof to
// dat\roofs.txt of the folder, which holds the sample tree already; false
// when something cannot be written.
bool WriteSampleMapSwitch(const char* folder);

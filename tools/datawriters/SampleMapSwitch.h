// A second map for the sample tree: the merged game file
// "local\Anybody\game.two" holds the sample world as map 0 and a copy as
// map 1, with a roof of its own on map 1, and the monster regions on map 0.
// Its trap region "Pit" is the sample's pit, on map 0; the sample's pit trap
// gets a teleport to map 1's landing, which only a game of several maps
// takes (the single-map game knows no such location and skips the line), so
// in this game the pit hurts and drops whoever walks in to map 1. On map 1
// the pit's place, the region "Way up", leads back to map 0 beside the pit
// (a trap of its own; the single-map game's region set names the region on
// map 1 too, which it does not have, so that its traps read without a
// warning and the region never fires there). The sample tree holds it, and
// the configuration "two.kel" picks it ("game two") with egg editing on.
#pragma once

#include "tools/datawriters/SampleTraps.h"

#include <cstdint>

constexpr char kSampleMapSwitchGame[] = "two";
constexpr char kSampleMapSwitchConfiguration[] = "two.kel";
constexpr char kSampleMapSwitchLanding[] = "Second map landing";
// The landing on map 1, clear of the house.
constexpr int32_t kSampleMapSwitchLandingX = 1472, kSampleMapSwitchLandingY = 1536;
// The way back: the pit's square on map 1, its trap, and the landing on
// map 0, on free ground just west of the pit on the hero's row.
constexpr char kSampleMapSwitchWayUp[] = "Way up";
constexpr int32_t kSampleMapSwitchWayUpTrap = kSampleTrapCount;
constexpr char kSampleMapSwitchReturn[] = "First map landing";
constexpr int32_t kSampleMapSwitchReturnX = kSamplePitX - kSamplePitHalf - 24, kSampleMapSwitchReturnY = 22 * 64 + 16;
// The roof of map 1, beside the landing.
constexpr int32_t kSampleMapSwitchRoofX = 1536, kSampleMapSwitchRoofY = 1344;

// Writes the game file, appends the teleport to the pit trap, the last of
// dat\traps.dat, the way up's trap to it, the way up's region to
// dat\region.006 and the roof to dat\roofs.txt of the folder, which holds
// the sample tree already; false when something cannot be written or the
// pit is not the file's last trap.
bool WriteSampleMapSwitch(const char* folder);

// A pack of imps by the hero, for the chained spells: three creatures of the
// ghouls' side standing east of the hero, blind so that they never start a
// fight, with the hit points of their level (enough to outlast a strike).
// Their class and agents stand in "dat\imps.dat", which the agent list
// includes.
#pragma once

#include <cstdint>

constexpr char kSampleImpsFile[] = "dat\\imps.dat";
constexpr int32_t kSampleImpCount = 3;
extern const char* const kSampleImpNames[kSampleImpCount];
// Where they stand (world pixels): the first where the rat of the loot would
// stand, a cell east of the hero's start, the others further east.
extern const int32_t kSampleImpX[kSampleImpCount];
extern const int32_t kSampleImpY[kSampleImpCount];

// Writes "dat\imps.dat" and adds its include line to the agent list, which
// must be written already; false when a file cannot be written.
bool WriteSampleImps(const char* folder);

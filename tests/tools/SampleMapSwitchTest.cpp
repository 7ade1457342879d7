#include "support/TestSupport.h"

#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "tools/datawriters/SampleTraps.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Where a trap's teleport lands: the trap location's point and map; the
// map is -2 for a trap without a teleport.
TLocation SwitchLanding(const CTrapManager& traps, int32_t trap)
{
    TLocation landing{};
    landing.map = -2;
    for (const auto& effect : traps.Trap(trap)->effects)
        if (effect->kind == kTrapTeleportEffect)
            landing = g_LocationLists[kLocationTraps]->At(static_cast<const CTrapTeleportEffect&>(*effect).location);
    return landing;
}

// The trap regions holding the point on the map.
int32_t SwitchRegionsAt(const CRegionSet& regions, int32_t x, int32_t y, int32_t map)
{
    int32_t count = 0;
    for (int32_t n = 0; n < regions.Count(); ++n)
        count += regions.Contains(n, x, y, map);
    return count;
}

} // namespace

// The game of two maps as the loader reads it: its pit is the sample's pit,
// two tiles west of the hero's start as in the one-map game, and drops to a
// landing on map 1; on map 1 the pit's place leads back up to map 0, beside
// the pit. Neither game's traps file warns.
TEST(SampleMapSwitchTest, TheSecondGamesPitIsTheSamplesPitAndItsPlaceOnMapOneLeadsBack)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));

    // The one-map game: only its pit can fire there.
    g_MapManager = CMapManager();
    ASSERT_EQ(g_MapManager.LoadMap("game.sav"), 1);
    // The sample has no inventories yet.
    Boxes().shown.clear();
    LoadRegionSet(kRegionTraps);
    LoadLocationList(kLocationTraps);
    {
        CTrapManager traps;
        traps.Load();
        EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{});
        const CRegionSet& regions = *g_RegionSets[kRegionTraps];
        const int32_t pit = regions.FindByName(kSamplePitRegion);
        ASSERT_GE(pit, 0);
        EXPECT_TRUE(regions.Contains(pit, kSamplePitX, kSamplePitY, -1));
        for (const TTrapTrigger& trigger : traps.Triggers()) {
            if (trigger.region != pit) {
                EXPECT_NE(regions.At(trigger.region).map, -1) << regions.At(trigger.region).name;
            }
        }
    }
    FreeLocationLists();
    FreeRegionSets();

    g_MapManager = CMapManager();
    ASSERT_EQ(g_MapManager.LoadMap((std::string("game.") + kSampleMapSwitchGame).c_str()), 1);
    ASSERT_TRUE(g_MapManager.IsMultiMap());
    Boxes().shown.clear();
    LoadRegionSet(kRegionTraps);
    LoadLocationList(kLocationTraps);
    CTrapManager traps;
    traps.Load();
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{});
    const CRegionSet& regions = *g_RegionSets[kRegionTraps];

    const int32_t pit = regions.FindByName(kSamplePitRegion);
    ASSERT_GE(pit, 0);
    EXPECT_EQ(regions.At(pit).map, 0);
    for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}})
        EXPECT_TRUE(regions.Contains(pit, kSamplePitX + dx * (kSamplePitHalf - 1), kSamplePitY + dy * (kSamplePitHalf - 1), 0))
            << dx << "," << dy;
    EXPECT_FALSE(regions.Contains(pit, kSamplePitX + kSamplePitHalf + 8, kSamplePitY, 0));

    bool down = false, up = false;
    for (const TTrapTrigger& trigger : traps.Triggers()) {
        const int32_t map = regions.At(trigger.region).map;
        const TLocation landing = SwitchLanding(traps, trigger.trap);
        if (trigger.region == pit) {
            down = landing.map == 1;
            EXPECT_EQ(SwitchRegionsAt(regions, landing.x, landing.y, 1), 0) << "the landing is a way back";
        } else if (map == 1 && regions.Contains(trigger.region, kSamplePitX, kSamplePitY, 1)) {
            up = landing.map == 0;
            EXPECT_EQ(SwitchRegionsAt(regions, landing.x, landing.y, 0), 0) << "the way back lands in a pit";
            EXPECT_LT(std::abs(landing.x - kSamplePitX), 4 * kSamplePitHalf);
            EXPECT_LT(std::abs(landing.y - kSamplePitY), 4 * kSamplePitHalf);
        }
    }
    EXPECT_TRUE(down) << "the pit drops to map 1";
    EXPECT_TRUE(up) << "the pit's place on map 1 leads back";
    FreeLocationLists();
    FreeRegionSets();
    g_MapManager = CMapManager();
}

#include "support/TestSupport.h"

#include "agents/EggManager.h"
#include "behaviour/GroupBehaviour.h"
#include "shell/WorldLoading.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleEggs.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/MapManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TSampleHatch {
    int32_t classIndex, x, y, group, kind;
};

std::vector<TSampleHatch>& SampleHatches()
{
    static std::vector<TSampleHatch> hatches;
    return hatches;
}

} // namespace

TEST(SampleEggsTest, ThePatrolHatchesIntoOneGroupAtTheStartView)
{
    TempDir folder;
    g_MapManager = CMapManager();
    ASSERT_TRUE(WriteSampleDataTree("."));
    // Read as the game reads it.
    CEggManager eggs;
    ASSERT_TRUE(eggs.Load(kEggsFile, true, true));
    ASSERT_EQ(eggs.Count(), kSampleGroupMembers);
    const int32_t centreX = kStartViewX + 800 / 2, centreY = kStartViewY + 600 / 2;
    const int32_t floorEast = (kSampleFloorColumn + kSampleFloorSize) * 64;
    for (int32_t i = 0; i < eggs.Count(); ++i) {
        const TEgg& egg = eggs.Egg(i);
        EXPECT_EQ(egg.x, kSampleGroupEggs[i][0]);
        EXPECT_EQ(egg.y, kSampleGroupEggs[i][1]);
        // Villagers, the first class of the agent list.
        EXPECT_EQ(egg.classIndex, 0);
        EXPECT_STREQ(kSampleClassNames[egg.classIndex], "Villager");
        EXPECT_EQ(egg.group, kSampleGroupNumber);
        EXPECT_EQ(egg.behaviour, kGroupPatrol);
        EXPECT_EQ(egg.flags, uint32_t(kEggActive));
        EXPECT_EQ(egg.map, -1);
        // On the start view's screen, east of the floor, near enough to hatch.
        EXPECT_GT(egg.x, floorEast);
        EXPECT_LT(egg.x, kStartViewX + 800);
        EXPECT_GT(egg.y, kStartViewY);
        EXPECT_LT(egg.y, kStartViewY + 600);
        EXPECT_LE(std::abs(egg.x - centreX) + std::abs(egg.y - centreY), kBuryRadius);
    }

    // The first egg near the view hatches, and its group with it.
    SampleHatches().clear();
    TEggSeams seams;
    seams.spawnAgent = [](int32_t classIndex, int32_t x, int32_t y, int32_t group, int32_t kind, int32_t,
                          int32_t) {
        SampleHatches().push_back({classIndex, x, y, group, kind});
        return int32_t(SampleHatches().size());
    };
    seams.findFreeCell = [](int32_t*, int32_t*, uint32_t) { return true; };
    seams.currentMap = [] { return -1; };
    seams.monsterGeneration = [] { return 1; };
    const TEggSeams previous = g_EggSeams;
    g_EggSeams = seams;
    eggs.BuryEggs(centreX, centreY, kBuryRadius);
    g_EggSeams = previous;
    ASSERT_EQ(SampleHatches().size(), size_t(kSampleGroupMembers));
    for (const TSampleHatch& hatch : SampleHatches()) {
        EXPECT_EQ(hatch.classIndex, 0);
        EXPECT_EQ(hatch.group, kSampleGroupNumber);
        EXPECT_EQ(hatch.kind, kGroupPatrol);
    }
    for (int32_t i = 0; i < eggs.Count(); ++i)
        EXPECT_FALSE(eggs.Egg(i).flags & kEggActive);
}

/*
 * Writes the sample data tree into a temporary folder, loads its egg file and checks the eggs'
 * places, class, group, behaviour and flags against the sample's constants. The loaded eggs are
 * then hatched through an agent manager local to the test, which the eggs reach through the global
 * g_AgentManager. The order matters: the eggs are loaded first, the agent class is added next, and
 * only then is the global set for the hatching.
 */
#include "support/TestSupport.h"

#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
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
#include <memory>
#include <string>
#include <vector>

namespace {

} // namespace

TEST(SampleEggsTest, ThePatrolHatchesIntoOneGroupAtTheStartView)
{
    TempDir folder;
    g_MapManager = CMapManager();
    ASSERT_TRUE(WriteSampleDataTree("."));
    // Read as the game reads it.
    CEggManager eggs;
    ASSERT_TRUE(eggs.Load(kEggsFile, true, true));
    // The loop below uses the egg's index in kSampleGroupEggs too, so a longer list must stop the
    // test here.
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
        // The distance is the sum of both axes, not the straight line: an egg 30 east and 40 south
        // of the centre counts as 70.
        EXPECT_LE(std::abs(egg.x - centreX) + std::abs(egg.y - centreY), kBuryRadius);
    }

    // The first egg near the view hatches, and its group with it, into the
    // agents of the first class.
    CAgentManager agents;
    auto villager = std::make_unique<CAgentClass>();
    villager->name = kSampleClassNames[0];
    // Eggs name their class by index, and theirs is 0, so the villagers must be the first class
    // added.
    ASSERT_EQ(agents.AddClass(std::move(villager)), 0);
    g_AgentManager = &agents;
    eggs.BuryEggs(centreX, centreY, kBuryRadius);
    g_AgentManager = nullptr;
    ASSERT_EQ(agents.Count(), kSampleGroupMembers);
    for (int32_t i = 0; i < agents.Count(); ++i) {
        const CAgent& hatched = *agents.GetAgent(i);
        EXPECT_EQ(hatched.GetClass(), agents.GetClass(0));
        EXPECT_EQ(hatched.Group, kSampleGroupNumber);
        EXPECT_EQ(hatched.BehaviorId, kGroupPatrol);
    }
    // The whole group must be spent, not only the egg that was found near the view.
    for (int32_t i = 0; i < eggs.Count(); ++i)
        EXPECT_FALSE(eggs.Egg(i).flags & kEggActive);
}

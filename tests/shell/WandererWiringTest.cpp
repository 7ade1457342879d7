// The sample's wanderer, the one storyteller of the sample world, with the
// behaviour the sample's agent list gives it: left to itself for a long
// while by its well it keeps to the well's surroundings, and they lie beyond
// the sight of the archer west of the village, who would shoot it.
#include "../agents/MovementFixture.h"

#include "agents/AgentSight.h"
#include "agents/Visualizer.h"
#include "behaviour/BehaviourFactory.h"
#include "core/RandomTable.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleMap.h"
#include "world/CellManager.h"
#include "world/LocationList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

class WandererWiringTest : public MovementFixture {};

int32_t CellsApart(int32_t u0, int32_t v0, int32_t u1, int32_t v1)
{
    return std::max(std::abs(u1 - u0), std::abs(v1 - v0));
}

} // namespace

TEST_F(WandererWiringTest, TheSampleWandererKeepsToItsWellOutOfTheArchersSight)
{
    InitRandomTable();
    constexpr int32_t kHomeU = 600, kHomeV = 500;
    CNpc& wanderer = AddNpc(kHomeU, kHomeV);
    wanderer.PriorityRing = 1;
    wanderer.m_sight = std::make_unique<CAgentSight>();
    wanderer.m_sight->SetOwner(&wanderer);
    std::unique_ptr<CAgentBehaviour> behaviour(MakeBehaviour(kSampleBehaviourIds[1], -1));
    ASSERT_NE(behaviour, nullptr);
    behaviour->Attach(wanderer);
    // Thousands of its decisions, each walked to its end: minutes of play.
    int32_t farthest = 0;
    for (int decision = 0; decision < 3000; ++decision) {
        behaviour->Think();
        WalkOut(wanderer);
        farthest = std::max(farthest, CellsApart(kHomeU, kHomeV, wanderer.CellX(), wanderer.CellY()));
    }
    // A walk of three cells may start at the edge of its ground.
    constexpr int32_t kReach = 6 + 3;
    EXPECT_LE(farthest, kReach) << "the wanderer wandered off";

    // Its ground, round the well where the list places it, lies beyond the
    // archer's sight.
    TempDir folder;
    ASSERT_TRUE(PlaceSampleTree("."));
    const CLocationList places(kLocationStory, "dat\\location.000");
    const int32_t well = places.Find(kSampleWellLocation), post = places.Find(kSampleArcherLocation);
    ASSERT_GE(well, 0);
    ASSERT_GE(post, 0);
    const TLocation& w = places.At(well);
    const TLocation& p = places.At(post);
    EXPECT_GT(CellsApart(CellU(w.x, w.y), CellV(w.y), CellU(p.x, p.y), CellV(p.y)), kReach + kSampleArcherSight);
}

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
#include <climits>
#include <cstdint>
#include <memory>

namespace {

class WandererWiringTest : public MovementFixture {};

} // namespace

TEST_F(WandererWiringTest, TheSampleWandererKeepsToItsWellOutOfTheArchersSight)
{
    // The well where the list places the wanderer, and the archer's post.
    ASSERT_TRUE(PlaceSampleTree("."));
    const CLocationList places(kLocationStory, "dat\\location.000");
    const int32_t well = places.Find(kSampleWellLocation), post = places.Find(kSampleArcherLocation);
    ASSERT_GE(well, 0);
    ASSERT_GE(post, 0);
    const TLocation& w = places.At(well);
    const TLocation& p = places.At(post);

    InitRandomTable();
    CNpc& wanderer = AddNpc(CellU(w.x, w.y), CellV(w.y));
    wanderer.PriorityRing = 1;
    wanderer.m_sight = std::make_unique<CAgentSight>();
    wanderer.m_sight->SetOwner(&wanderer);
    std::unique_ptr<CAgentBehaviour> behaviour(MakeBehaviour(kSampleBehaviourIds[1], -1));
    ASSERT_NE(behaviour, nullptr);
    behaviour->Attach(wanderer);
    // Thousands of its decisions, each walked to its end: minutes of play,
    // on open ground (the village's walls only keep it closer).
    uint32_t nearest = UINT32_MAX;
    for (int decision = 0; decision < 3000; ++decision) {
        behaviour->Think();
        WalkOut(wanderer);
        nearest = std::min(nearest, OctagonalDistance(wanderer.TrueX() - p.x, wanderer.TrueY() - p.y));
    }
    // The archer never sees it, so never shoots it; its scarecrow it sees.
    EXPECT_GT(nearest, uint32_t(kSampleArcherSight * 32)) << "the wanderer came into the archer's sight";
    const int32_t butts = places.Find(kSampleButtsLocation);
    ASSERT_GE(butts, 0);
    EXPECT_LE(OctagonalDistance(places.At(butts).x - p.x, places.At(butts).y - p.y), uint32_t(kSampleArcherSight * 32));
}

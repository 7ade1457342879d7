// The sample's wanderer, the one storyteller of the sample world, with the
// behaviour the sample's agent list gives it: left to itself for minutes by
// its well, with the hero standing at its start in its sight, it keeps to the
// well's surroundings, beyond the sight of the archer west of the village,
// who would shoot it.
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
#include <span>

namespace {

class WandererWiringTest : public MovementFixture {};

} // namespace

// Off while the sample gives the wanderer the citizen: it wanders off (a
// market buyer keeps to the well, but moves every recorded run out of step).
TEST_F(WandererWiringTest, DISABLED_TheSampleWandererKeepsToItsWellOutOfTheArchersSight)
{
    // The well where the list places the wanderer, the hero's start and the
    // archer's post.
    ASSERT_TRUE(PlaceSampleTree("."));
    const CLocationList places(kLocationStory, "dat\\location.000");
    const int32_t well = places.Find(kSampleWellLocation), post = places.Find(kSampleArcherLocation);
    const int32_t start = places.Find(kSampleHeroStartLocation), butts = places.Find(kSampleButtsLocation);
    ASSERT_GE(well, 0);
    ASSERT_GE(post, 0);
    ASSERT_GE(start, 0);
    ASSERT_GE(butts, 0);
    const TLocation& w = places.At(well);
    const TLocation& p = places.At(post);
    const TLocation& h = places.At(start);

    InitRandomTable();
    CNpc& hero = AddNpc(CellU(h.x, h.y), CellV(h.y));
    hero.StateFlags |= SF_PartyMember;
    CNpc& wanderer = AddNpc(CellU(w.x, w.y), CellV(w.y));
    wanderer.PriorityRing = hero.PriorityRing = 1;
    wanderer.m_sight = std::make_unique<CAgentSight>();
    wanderer.m_sight->SetOwner(&wanderer);
    std::unique_ptr<CAgentBehaviour> behaviour(MakeBehaviour(kSampleBehaviourIds[1], -1));
    ASSERT_NE(behaviour, nullptr);
    behaviour->Attach(wanderer);
    // A villager sees ten steps of 32 pixels: the hero by the house, while
    // the wanderer is near. Hundreds of its decisions, each walked to its
    // end: minutes of play, on open ground (the village's walls only keep
    // it closer).
    constexpr uint32_t kVillagerSight = 10 * 32;
    const int32_t heroIndex = hero.Index;
    uint32_t nearest = UINT32_MAX, farthest = 0;
    for (int decision = 0; decision < 600; ++decision) {
        const bool seen = OctagonalDistance(wanderer.TrueX() - hero.TrueX(), wanderer.TrueY() - hero.TrueY()) <= kVillagerSight;
        wanderer.m_sight->SetSeen(seen ? std::span<const int32_t>(&heroIndex, 1) : std::span<const int32_t>());
        behaviour->Think();
        WalkOut(wanderer);
        nearest = std::min(nearest, OctagonalDistance(wanderer.TrueX() - p.x, wanderer.TrueY() - p.y));
        farthest = std::max(farthest, OctagonalDistance(wanderer.CellX() - CellU(w.x, w.y), wanderer.CellY() - CellV(w.y)));
    }
    // Six cells from the well it turns home; a wander (three steps of up to
    // three cells) and an approach (three cells) may take it beyond first.
    EXPECT_LE(farthest, 6u + 9u + 3u) << "the wanderer left the well";
    // The archer never sees it, so never shoots it; its scarecrow it sees.
    EXPECT_GT(nearest, uint32_t(kSampleArcherSight * 32)) << "the wanderer came into the archer's sight";
    EXPECT_LE(OctagonalDistance(places.At(butts).x - p.x, places.At(butts).y - p.y), uint32_t(kSampleArcherSight * 32));
}

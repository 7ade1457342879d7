/*
 * Checks how one of sixteen facings becomes an entry in an action's animation list, mirrored or
 * not, and how an agent turns to a new facing. DirectionEntry maps a direction count and a facing;
 * DirectionIndex and DirectionIndexFor bring in the agent's visualizer, class and action record.
 * SetDirection stores a target, which repeated TurnStep calls then approach.
 */
#include "AgentFixture.h"

#include "agents/Directions.h"

#include <vector>

TEST(DirectionsTest, EntriesOfTheThreeLayouts)
{
    struct Row {
        int32_t count;
        int32_t entries[16];
        bool mirrored[16];
    };
    // With nine entries, facings 9 to 15 reuse entry 16 - facing, so 13 gives 3; with five that is
    // halved, so 13 gives 1. Twenty entries skip 4, 6, 14 and 16 and mirror nothing. The counts 1
    // and 8 have no layout and give entry 0.
    const Row rows[] = {
        {9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        {5, {0, 0, 1, 1, 2, 2, 3, 3, 4, 3, 3, 2, 2, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        {20, {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19}, {}},
        {1, {}, {}},
        {8, {}, {}},
    };
    for (const Row& row : rows)
        for (int32_t facing = 0; facing < 16; ++facing) {
            SCOPED_TRACE(testing::Message() << row.count << " directions, facing " << facing);
            // Starts as true so that an unmirrored facing has to clear it.
            bool mirror = true;
            EXPECT_EQ(DirectionEntry(row.count, facing, &mirror), row.entries[facing]);
            EXPECT_EQ(mirror, row.mirrored[facing]);
        }
}

TEST(DirectionsTest, TheAgentsDrawnFacing)
{
    CAgentClass agentClass;
    agentClass.SetDirectionCount(kActionWalk, 9);
    agentClass.SetDirectionCount(kActionStill, 5);
    CNpc npc;
    npc.SetClass(&agentClass);
    npc.CurrentAction = kActionWalk;
    bool mirror = false;
    // Without visualizer: entry 0, the mirror flag untouched.
    EXPECT_EQ(DirectionIndex(npc, &mirror), 0);
    npc.m_visualizer = std::make_unique<CVisualizer>();
    npc.m_visualizer->facing = 15;
    mirror = true;
    EXPECT_EQ(DirectionIndex(npc, &mirror), 1);
    EXPECT_TRUE(mirror);
    // The record passed in decides the layout, not the current action: facing 3 would be entry 3
    // of the walk's nine, but is entry 1 of five.
    EXPECT_EQ(DirectionIndexFor(npc, 3, &mirror, &agentClass.actions[kActionStill]), 1);
    EXPECT_FALSE(mirror);
    EXPECT_EQ(DirectionIndexFor(npc, 8, &mirror, &agentClass.actions[kActionStill]), 4);
    EXPECT_TRUE(mirror);
    // A list shorter than its layout draws entry 0.
    TActionRecord shortList;
    shortList.directionCount = 20;
    // Facing 8 is entry 10 of the twenty-entry layout, past these five animations.
    shortList.animations.assign(5, 1);
    EXPECT_EQ(DirectionIndexFor(npc, 8, &mirror, &shortList), 0);
    CAgent base;
    EXPECT_EQ(DirectionIndexFor(base, 8, nullptr), 0);
}

TEST(DirectionsTest, TurningTwoSixteenthsPerUpdate)
{
    CNpc npc;
    // Without a visualizer there is no facing to turn, and the call must cope with that.
    npc.TurnStep();
    npc.m_visualizer = std::make_unique<CVisualizer>();
    struct Case {
        int32_t from, to;
        std::vector<int32_t> updates;
    } cases[] = {
        {0, 8, {14, 12, 10, 8}},
        {0, 3, {2, 3}},
        {14, 1, {0, 1}},
        {5, 5, {5}},
        {4, 3, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        npc.m_visualizer->facing = c.from;
        npc.SetDirection(c.to);
        EXPECT_EQ(npc.m_visualizer->targetFacing, c.to);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.updates.size(); ++i) {
            // A step is cut short at the target, so 0 to 3 gives 2, then 3. From 14 to 1 the
            // facing wraps from 15 to 0.
            npc.TurnStep();
            seen.push_back(npc.m_visualizer->facing);
        }
        EXPECT_EQ(seen, c.updates);
    }
    // The first update from 0 to 8 passes 15 (a tie turns backwards).
    npc.m_visualizer->facing = 0;
    npc.SetDirection(8);
    EXPECT_EQ(CAgent::TurnDistance(8, 0), 8);
    // The plain difference is 13; the shorter way, through 0, is 16 - 13 = 3.
    EXPECT_EQ(CAgent::TurnDistance(1, 14), 3);
    EXPECT_EQ(CAgent::TurnDistance(3, 0), 3);
    EXPECT_EQ(CAgent::TurnDistance(6, 6), 0);
}

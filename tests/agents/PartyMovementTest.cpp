#include "MovementFixture.h"

#include "agents/PartyMovement.h"
#include "agents/Visualizer.h"
#include "rules/Statistics.h"

#include <set>
#include <utility>

namespace {

class PartyMovementTest : public MovementFixture {
protected:
    // A promoted party member with a visual on the centre of the cell.
    CPartyMember& AddMember(int32_t column, int32_t row)
    {
        auto owned = std::make_unique<CPartyMember>();
        CPartyMember& member = *owned;
        m_manager.AddAgent(std::move(owned));
        member.m_name = "Hero";
        member.Walkspeed = 4;
        member.CurrentMap = 0;
        member.StateFlags |= SF_PartyMember;
        member.m_visualizer = std::make_unique<CVisualizer>();
        member.m_visualizer->facing = member.m_visualizer->targetFacing = 12;
        member.SetPosition(column, row, 0);
        return member;
    }

    static std::vector<std::pair<int32_t, int32_t>> Nodes(const CNpc& npc)
    {
        std::vector<std::pair<int32_t, int32_t>> nodes;
        for (int32_t i = 0; i < npc.PathLength; ++i)
            nodes.emplace_back(npc.m_path[size_t(i) * 2], npc.m_path[size_t(i) * 2 + 1]);
        return nodes;
    }

};

} // namespace

// ---- the click walk

TEST_F(PartyMovementTest, ClickWalkGoesTowardsTheClickByTheLookAhead)
{
    struct Case {
        int32_t dx, dy;           // the click from the member's position
        int32_t goalDColumn, goalDRow; // the planned goal's cell from the member's
        int32_t nodes;
    };
    const Case cases[] = {
        {300, 0, 4, 0, 2},  // far: 128 pixels towards it
        {0, 300, 4, 4, 2},  // straight down the screen
        {64, 0, 2, 0, 2},   // nearer than the look-ahead: the click itself
        {32, 0, 1, 0, 2},   // the next cell
    };
    int32_t row = kRow;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // Each walk on fresh rows: a walk leaves its cell marks behind.
        row += 10;
        CPartyMember& member = AddMember(kColumn, row);
        ASSERT_EQ(member.WalkToPoint(member.TrueX() + c.dx, member.TrueY() + c.dy), 1);
        EXPECT_EQ(member.CellDestinationX, kColumn + c.goalDColumn);
        EXPECT_EQ(member.CellDestinationY, row + c.goalDRow);
        // A short path is walked one step at a time.
        EXPECT_EQ(member.PathLength, c.nodes);
        EXPECT_EQ(member.PathNext, 1);
        EXPECT_TRUE(member.StateFlags & SF_Walking);
        // The walk gets to the first step and stops there.
        WalkOut(member);
        EXPECT_EQ(member.PathLength, 0);
        EXPECT_NE(std::make_pair(member.CellX(), member.CellY()), std::make_pair(kColumn, row));
        m_manager.RemoveAgent(member.Index);
    }
}

TEST_F(PartyMovementTest, ClickInOwnCellOnlyTurnsAndRefusalsKeepStill)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    EXPECT_EQ(member.WalkToPoint(member.TrueX() - 10, member.TrueY()), 1);
    EXPECT_EQ(member.PathLength, 0);
    EXPECT_EQ(member.m_visualizer->targetFacing, 4);

    struct Refusal {
        const char* what;
        void (*set)(CPartyMember&);
    };
    const Refusal refusals[] = {
        {"straight walk", [](CPartyMember& m) { m.DontInterruptWalking = 3; }},
        {"frozen", [](CPartyMember& m) { m.ExtraFlags |= XF_Frozen; }},
        {"script frame", [](CPartyMember& m) { m.ExtraFlags |= XF_ScriptFrame; }},
        {"locked", [](CPartyMember& m) { m.Locked = 2; }},
        {"no visual", [](CPartyMember& m) { m.m_visualizer.reset(); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        CPartyMember& other = AddMember(kColumn + 10, kRow);
        r.set(other);
        EXPECT_EQ(other.WalkToPoint(other.TrueX() + 200, other.TrueY()), 0);
        EXPECT_EQ(other.PathLength, 0);
        m_manager.RemoveAgent(other.Index);
    }
}

TEST_F(PartyMovementTest, ClickWalkRefusesStepsThatWouldLeadBack)
{
    // The member (M) stands in a pocket open to the west; the click lies
    // east, behind the pocket's wall. Four, three and two cells ahead: the
    // first step either leads west, and from there the way towards the click
    // runs back through the member's cell, or east, and from there the way
    // to the click runs back out of the pocket. Every try is refused.
    Paint(kColumn - 8, kRow - 3,
          {"....................",
           "...##########.......",
           "...##########.......",
           "........##..........",
           "...##########.......",
           "...##########.......",
           "...................."});
    CPartyMember& member = AddMember(kColumn, kRow);
    ASSERT_FALSE(Flags(kColumn, kRow) & kCellBlocked);
    EXPECT_EQ(member.WalkToPoint(member.TrueX() + 300, member.TrueY()), 0);
    EXPECT_EQ(member.PathLength, 0);
    EXPECT_EQ(member.CellX(), kColumn);

    // Outside the pocket the same click walks.
    CPartyMember& outside = AddMember(kColumn - 2, kRow - 3);
    EXPECT_EQ(outside.WalkToPoint(outside.TrueX() + 300, outside.TrueY()), 1);
    EXPECT_EQ(outside.CellDestinationX, kColumn + 2);
}

TEST_F(PartyMovementTest, ClickWalkFallsBackToShorterLookAheads)
{
    // Walls around a member (M, the text's row 1, character 6) and a click
    // 300 pixels east. The step towards the four-cell goal (and in the
    // second case the three-cell one) would be undone by the way on towards
    // the click; the next shorter look-ahead is taken. The goals of the
    // three tries lie on different cells, so the destination tells which
    // try walked.
    struct Case {
        int32_t lookAhead;
        std::vector<std::string> walls;
        int32_t goalDColumn, goalDRow; // the destination from the member's cell
        int32_t stepDColumn, stepDRow; // the first step
    };
    const Case cases[] = {
        {3, {".......#.##...", // the four-cell goal's cell is walled: it moves to (4, -1)
             ".......#..#...",
             "....#........."},
         3, 0, 0, 1},
        {2, {"............#.", // the three- and two-cell goals move to row -1
             "........##.#.."},
         2, -1, 1, -1},
    };
    int32_t row = kRow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookAhead);
        row += 20;
        Paint(kColumn - 7, row - 1, c.walls);
        CPartyMember& member = AddMember(kColumn, row);
        ASSERT_FALSE(Flags(kColumn, row) & kCellBlocked);
        ASSERT_EQ(member.WalkToPoint(member.TrueX() + 300, member.TrueY()), 1);
        EXPECT_EQ(member.CellDestinationX, kColumn + c.goalDColumn);
        EXPECT_EQ(member.CellDestinationY, row + c.goalDRow);
        EXPECT_EQ(Nodes(member), (std::vector<std::pair<int32_t, int32_t>>{
                                     {kColumn, row}, {kColumn + c.stepDColumn, row + c.stepDRow}}));
        WalkOut(member);
        EXPECT_EQ(member.CellX(), kColumn + c.stepDColumn);
        EXPECT_EQ(member.CellY(), row + c.stepDRow);
        m_manager.RemoveAgent(member.Index);
    }
}

TEST_F(PartyMovementTest, ClickWalkUnsticksAMemberOnABlockedCell)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    Flags(kColumn, kRow) |= kCellBlocked;
    EXPECT_EQ(member.WalkToPoint(member.TrueX() + 300, member.TrueY()), 1);
    EXPECT_NE(std::make_pair(member.CellX(), member.CellY()), std::make_pair(kColumn, kRow));
    EXPECT_EQ(member.PathLength, 0);
}

// ---- the walk

TEST_F(PartyMovementTest, WalkReplansAtEveryNodeAroundAnObstaclePlacedMidWalk)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    const int32_t goalColumn = kColumn + 10;
    ASSERT_EQ(member.MoveTo(goalColumn, kRow), 1);
    ASSERT_TRUE(member.StateFlags & SF_Walking);
    // Walk until the second cell has been reached.
    int32_t frames = 0;
    while (!(member.CellX() == kColumn + 2 && member.Walkcount == 0) && frames++ < 100)
        Frame(member);
    ASSERT_LT(frames, 100);
    ASSERT_TRUE(member.HasPath());
    // A wall across the straight way, three cells ahead of the walker.
    const int32_t wallColumn = member.CellX() + 4;
    Paint(wallColumn - 2, kRow - 2, {"..##", "..##", "##", "##", "##"});
    ASSERT_TRUE(Flags(wallColumn, kRow) & kCellBlocked);
    // The very next step already follows a new path that avoids the wall.
    Frame(member);
    ASSERT_GT(member.Walkcount, 0);
    for (const auto& node : Nodes(member))
        EXPECT_FALSE(Flags(node.first, node.second) & kCellBlocked) << node.first << "," << node.second;
    std::set<std::pair<int32_t, int32_t>> visited;
    // The cells stood on between the moves.
    for (frames = 0; frames < 600 && Frame(member); ++frames)
        if (member.Walkcount == 0)
            visited.emplace(member.CellX(), member.CellY());
    EXPECT_LT(frames, 600);
    // The goal was reached around the wall.
    EXPECT_EQ(member.CellX(), goalColumn);
    EXPECT_EQ(member.CellY(), kRow);
    for (const auto& [column, row] : visited)
        EXPECT_FALSE(Flags(column, row) & kCellBlocked) << column << "," << row;
}

TEST_F(PartyMovementTest, CornerIsCutByOneStraightMove)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    const int16_t path[] = {int16_t(kColumn), int16_t(kRow), int16_t(kColumn + 1), int16_t(kRow),
                            int16_t(kColumn + 2), int16_t(kRow + 1)};
    member.m_path.assign(std::begin(path), std::end(path));
    member.PathLength = 3;
    member.PathNext = 1;
    member.ChooseStep();
    EXPECT_EQ(member.PathNext, 2);
    EXPECT_EQ(member.m_visualizer->targetFacing, 10);
    EXPECT_EQ(member.Walkcount, 8);
    EXPECT_FLOAT_EQ(member.CellDx, 4.0f);
    EXPECT_FLOAT_EQ(member.CellDy, 4.0f);
    const int32_t x = member.X, y = member.Y;
    while (member.Walkcount > 0)
        AdvanceStraightMove(member);
    EXPECT_EQ(member.X - x, CellCornerX(kColumn + 2, kRow + 1) - CellCornerX(kColumn, kRow));
    EXPECT_EQ(member.Y - y, 32);
}

TEST_F(PartyMovementTest, RunningStopsAtArrivalWithAnEmptyStaminaPool)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    member.StaminaCounter = 100;
    member.TryRun(1);
    EXPECT_TRUE(member.StateFlags & SF_Running);
    EXPECT_EQ(member.Walkspeed, 8);
    member.StaminaCounter = 0;
    member.Arrive();
    EXPECT_FALSE(member.StateFlags & SF_Running);
    EXPECT_EQ(member.Walkspeed, 4);
    // Not wanted, or no stamina: no running.
    member.TryRun(1);
    EXPECT_FALSE(member.StateFlags & SF_Running);
}

TEST_F(PartyMovementTest, PanicPositionsFillSixteenThenAreReplacedRarely)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    member.PanicPositionsCounter = 0;
    for (int i = 0; i < 16; ++i)
        member.Arrive();
    EXPECT_EQ(member.PanicPositionsCounter, 16);
    EXPECT_EQ(member.PanicPositions[15], member.TrueY() * 32768 + member.TrueX());
    member.Arrive();
    EXPECT_EQ(member.PanicPositionsCounter, 16);
    // Placing empties the ring.
    member.SetPosition(kColumn + 3, kRow, 0);
    EXPECT_EQ(member.PanicPositionsCounter, 1);
}

TEST_F(PartyMovementTest, NearAgentsRaiseEventsWhenTheyComeAndGo)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    CNpc& nearby = AddNpc(kColumn + 2, kRow);
    CNpc& far = AddNpc(kColumn + 20, kRow);
    member.m_statistics = std::make_unique<CCharacterStatistics>();
    member.m_statistics->Sight = 10;
    member.m_sight = std::make_unique<CAgentSight>();
    member.m_sight->SetOwner(&member);
    member.ExtraFlags |= XF_SeesAll;
    const int32_t seen[] = {nearby.Index, far.Index};
    member.m_sight->SetSeen(seen);
    g_ZandreEvents.Clear();
    member.UpdateNearAgents();
    ASSERT_EQ(member.DialogDistanceCandidateCount, 1);
    EXPECT_EQ(member.DialogDistanceCandidates[0], nearby.Index);
    member.UpdateNearAgents();
    member.m_sight->SetSeen({});
    member.UpdateNearAgents();
    EXPECT_EQ(g_ZandreEvents.Events(),
              (std::vector<TStoryEvent>{{EStoryEvent::kNpcEvent27, member.Index, nearby.Index},
                                        {EStoryEvent::kNpcEvent30, member.Index, nearby.Index}}));
}

TEST_F(PartyMovementTest, PlainWalkFunctionReachesOnlyPartyMembers)
{
    CPartyMember& member = AddMember(kColumn, kRow);
    CNpc& npc = AddNpc(kColumn + 5, kRow + 5);
    EXPECT_EQ(WalkToPoint(member.Index, member.TrueX() + 300, member.TrueY()), 1);
    EXPECT_EQ(member.CellDestinationX, kColumn + 4);
    EXPECT_EQ(WalkToPoint(npc.Index, npc.TrueX() + 300, npc.TrueY()), 0);
    EXPECT_EQ(WalkToPoint(999, 0, 0), 0);
}

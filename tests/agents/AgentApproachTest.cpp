#include "MovementFixture.h"
#include "behaviour/WalkToBehaviour.h"

#include <set>

using AgentApproachTest = MovementFixture;

namespace {

// Puts the agent `dx` pixels right of (x, y) with its mark moved along.
void PlaceAt(CAgent& agent, int32_t x, int32_t y)
{
    agent.X = x;
    agent.Y = y;
    agent.Fx = float(x);
    agent.Fy = float(y);
    agent.UpdateReservedCell();
}

} // namespace

TEST_F(AgentApproachTest, ApproachStandsNearWalksFartherAndRunsFar)
{
    struct Case {
        int32_t dx;
        uint32_t otherState;
        int32_t distance;
        bool walks, runs;
    };
    const Case cases[] = {
        {124, 0, 127, false, false},
        {125, 0, 128, true, false},
        {248, 0, 256, true, false},
        {249, 0, 257, true, true},
        {125, SF_Running, 128, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx);
        CNpc& npc = AddNpc(kColumn, kRow);
        CNpc& other = AddNpc(kColumn + 20, kRow);
        PlaceAt(other, npc.X + c.dx, npc.Y);
        other.StateFlags |= c.otherState;
        ASSERT_EQ(OctagonalDistance(other.X - npc.X, 0), uint32_t(c.distance));
        npc.CurrentAction = kMoveWalk;
        EXPECT_EQ(npc.Approach(other.Index), 1);
        EXPECT_EQ(npc.HasPath(), c.walks);
        EXPECT_EQ(bool(npc.StateFlags & SF_Running), c.runs);
        if (!c.walks) {
            EXPECT_EQ(npc.CurrentAction, kMoveStill);
        }
        // Once on its way it is not planned again.
        EXPECT_EQ(npc.Approach(other.Index), 1);
        // The goal is a free cell next to the other agent.
        if (c.walks) {
            const int32_t goalColumn = npc.CellDestinationX;
            const int32_t goalRow = npc.CellDestinationY;
            EXPECT_LE(std::abs(goalColumn - other.CellX()), 1);
            EXPECT_LE(std::abs(goalRow - other.CellY()), 1);
            EXPECT_FALSE(goalColumn == other.CellX() && goalRow == other.CellY());
        }
        m_manager.RemoveAgent(npc.Index);
        m_manager.RemoveAgent(other.Index);
    }
}

TEST_F(AgentApproachTest, ApproachWithoutPathPlacesTheAgentNextToItsTarget)
{
    PaintCorridor(kColumn + 10, kColumn + 11, kRow);
    CNpc& npc = AddNpc(kColumn, kRow);
    CNpc& other = AddNpc(kColumn + 10, kRow);
    EXPECT_EQ(npc.Approach(other.Index), 0);
    EXPECT_EQ(npc.CellX(), kColumn + 11);
    EXPECT_EQ(npc.CellY(), kRow);

    // No free cell next to the target: the agent stays.
    CNpc& walled = AddNpc(kColumn + 11, kRow - 20);
    for (int32_t dv = -5; dv <= 5; ++dv)
        for (int32_t du = -5; du <= 5; ++du)
            if (du || dv)
                Flags(kColumn + 11 + du, kRow - 20 + dv) |= kCellBlocked;
    CNpc& far = AddNpc(kColumn, kRow - 20);
    EXPECT_EQ(far.Approach(walled.Index), 0);
    EXPECT_EQ(far.CellX(), kColumn);
}

TEST_F(AgentApproachTest, ApproachToAFighterJoinsTheFight)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    CNpc& other = AddNpc(kColumn + 20, kRow);
    other.StateFlags |= SF_FightMode;
    npc.m_fight = std::make_unique<BusyFight>();
    EXPECT_EQ(npc.Approach(other.Index), 1);
    EXPECT_TRUE(npc.StateFlags & SF_FightMode);
    EXPECT_FALSE(npc.HasPath());

    // Without a fight the enemy search runs; with nobody in sight it starts
    // none and the agent walks (the fight tests show a fight it starts
    // ending the call).
    npc.m_fight.reset();
    EXPECT_EQ(npc.Approach(other.Index), 1);
    EXPECT_TRUE(npc.HasPath());
    EXPECT_EQ(npc.m_fight, nullptr);
    npc.ClearPath();
    EXPECT_EQ(npc.Approach(-1), 0);
}

TEST_F(AgentApproachTest, StepAsideRunsToAFreeCellOrStands)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    // Sight 0: the candidates lie two steps away in each direction.
    for (const TWalkDirection& d : kWalkDirections)
        Flags(kColumn + 2 * d.dColumn, kRow + 2 * d.dRow) |= kCellBlocked;
    npc.CurrentAction = kMoveWalk;
    npc.StepAside();
    EXPECT_FALSE(npc.HasPath());
    EXPECT_EQ(npc.CurrentAction, kMoveStill);
    EXPECT_FALSE(npc.StateFlags & SF_Running);

    // The second blocking kind counts too.
    const TWalkDirection& open = kWalkDirections[12];
    uint16_t& flags = Flags(kColumn + 2 * open.dColumn, kRow + 2 * open.dRow);
    flags = kCellBlocksPlayer;
    npc.StepAside();
    EXPECT_FALSE(npc.HasPath());
    flags = 0;
    npc.StepAside();
    EXPECT_TRUE(npc.HasPath());
    EXPECT_EQ(npc.CellDestinationX, kColumn + 2);
    EXPECT_EQ(npc.CellDestinationY, kRow);
    EXPECT_TRUE(npc.StateFlags & SF_Running);
    EXPECT_TRUE(npc.ExtraFlags & XF_WasRunning);
}

TEST_F(AgentApproachTest, FleeRunsToAReachablePointOrGivesUp)
{
    CNpc& npc = AddNpc(kColumn + 20, kRow + 20);
    EXPECT_EQ(npc.Flee(3), 1);
    EXPECT_TRUE(npc.HasPath());
    EXPECT_FALSE(npc.StateFlags & SF_Walking);
    EXPECT_TRUE(npc.StateFlags & SF_Running);
    const int32_t goalX = CellCornerX(npc.CellDestinationX, npc.CellDestinationY);
    const int32_t goalY = CellCentreY(npc.CellDestinationY);
    EXPECT_LE(OctagonalDistance(goalX - npc.X, goalY - npc.Y), uint32_t(3 * 32 + 48));

    // Shut in: no candidate can be reached.
    PaintCorridor(kColumn, kColumn, kRow);
    CNpc& trapped = AddNpc(kColumn, kRow);
    EXPECT_EQ(trapped.Flee(0), 0);
    EXPECT_FALSE(trapped.HasPath());
    EXPECT_FALSE(trapped.StateFlags & SF_Running);
}

TEST_F(AgentApproachTest, FlyersSinkWhenDyingAndHoverInTheirBand)
{
    CAgent dying;
    dying.ExtraFlags = XF_Flying;
    dying.StateFlags = SF_Dying;
    dying.Height = 20;
    std::vector<int32_t> heights;
    for (int i = 0; i < 4; ++i) {
        dying.UpdateHeight();
        heights.push_back(dying.Height);
    }
    EXPECT_EQ(heights, (std::vector<int32_t>{12, 4, 0, 0}));

    CAgent flyer;
    flyer.ExtraFlags = XF_Flying;
    flyer.Height = 10;
    flyer.m_fight = std::make_unique<BusyFight>();
    for (int i = 0; i < 22; ++i)
        flyer.UpdateHeight();
    EXPECT_EQ(flyer.Height, 32);
    std::set<int32_t> seen;
    for (int i = 0; i < 300; ++i) {
        flyer.UpdateHeight();
        seen.insert(flyer.Height);
    }
    EXPECT_GE(*seen.begin(), 31);
    EXPECT_LE(*seen.rbegin(), 65);
    EXPECT_GT(seen.size(), 3u);
    // The fight over, it climbs on to the higher band.
    flyer.m_fight.reset();
    for (int i = 0; i < 70; ++i)
        flyer.UpdateHeight();
    EXPECT_GE(flyer.Height, 95);
    for (int i = 0; i < 300; ++i) {
        flyer.UpdateHeight();
        EXPECT_GE(flyer.Height, 95);
        EXPECT_LE(flyer.Height, 129);
    }
}

TEST_F(AgentApproachTest, WalkersTakeTheHeightOfARaisedSurface)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    CellRecord& cell = m_cells->CellAt(kColumn, kRow);
    cell.floorHeight = 1;
    cell.surfaceHeight = 3;
    npc.Height = 5;
    npc.UpdateHeight();
    EXPECT_EQ(npc.Height, 5);
    cell.flags |= kCellWalkOn;
    npc.Walkcount = 2;
    npc.UpdateHeight();
    EXPECT_EQ(npc.Height, 5);
    npc.Walkcount = 0;
    npc.UpdateHeight();
    EXPECT_EQ(npc.Height, 16);
}

// The height rule runs at the start of every update of a promoted agent,
// even a locked one, and when its visualizer is made.
TEST_F(AgentApproachTest, PromotedUpdatesAndNewVisualsTakeTheHeight)
{
    CNpc& flyer = AddNpc(kColumn, kRow);
    flyer.ExtraFlags |= XF_Flying;
    flyer.Height = 10;
    flyer.Update();
    EXPECT_EQ(flyer.Height, 11) << "a flyer rises";
    flyer.Lock(2);
    flyer.Update();
    EXPECT_EQ(flyer.Height, 12) << "locked, it still rises";

    CNpc& walker = AddNpc(kColumn + 4, kRow);
    CellRecord& cell = m_cells->CellAt(kColumn + 4, kRow);
    cell.floorHeight = 1;
    cell.surfaceHeight = 3;
    cell.flags |= kCellWalkOn;
    walker.Update();
    EXPECT_EQ(walker.Height, 16) << "a walker stands on the raised surface";

    CNpc& fresh = AddNpc(kColumn + 4, kRow, 12, false);
    fresh.Height = 40;
    fresh.CreateVisualizer();
    ASSERT_NE(fresh.m_visualizer, nullptr);
    EXPECT_EQ(fresh.Height, 16) << "a new visual stands on the surface, not on the floor";
}

// The special now and then played and a fight that ends the dialog are in
// the fight tests, whose classes have animations.
TEST_F(AgentApproachTest, DialogUpdateFacesThePartner)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    CNpc& partner = AddNpc(kColumn + 2, kRow);
    partner.Height = 10;
    npc.TalkingTo = partner.Index;

    // A running move only advances: the walk's facing stays.
    ASSERT_EQ(npc.WalkStraightTo(kColumn + 1, kRow), 1);
    const int32_t walking = npc.m_visualizer->targetFacing;
    const int32_t x = npc.X;
    npc.UpdateDirectMove();
    EXPECT_EQ(npc.X, x + 4);
    EXPECT_EQ(npc.Walkcount, 7);
    EXPECT_EQ(npc.m_visualizer->targetFacing, walking);
    npc.CompleteDirectMove();

    // Standing, it turns to the partner's point above its height, as
    // facing the partner does.
    npc.FaceAgent(partner);
    const int32_t facing = npc.m_visualizer->targetFacing;
    npc.m_visualizer->targetFacing = uint8_t((facing + 8) % 16);
    npc.CurrentAction = kMoveWalk;
    npc.UpdateDirectMove();
    EXPECT_EQ(npc.m_visualizer->targetFacing, facing);
    EXPECT_EQ(npc.CurrentAction, kMoveStill);
    EXPECT_EQ(npc.TalkingTo, partner.Index);
}

namespace {

// A walk-to behaviour that gives the old one back on its first tick.
class GivingBack : public CAgentBehaviour {
public:
    explicit GivingBack(std::unique_ptr<CAgentBehaviour> previous) : m_previous(std::move(previous)) {}
    void Tick() override
    {
        CAgent* owner = agent;
        owner->m_behaviour = std::move(m_previous);
    }

    std::unique_ptr<CAgentBehaviour> m_previous;
};

} // namespace

TEST_F(AgentApproachTest, PushedWalkToBehaviourResumesTheScriptWhenItEnds)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    auto old = std::make_unique<CAgentBehaviour>();
    CAgentBehaviour* oldBehaviour = old.get();
    npc.m_behaviour = std::move(old);
    npc.PushWalkToBehaviour(kColumn + 3, kRow, 0);
    auto* walkTo = dynamic_cast<CWalkToBehaviour*>(npc.m_behaviour.get());
    ASSERT_NE(walkTo, nullptr);
    EXPECT_EQ(walkTo->GoalColumn, kColumn + 3);
    EXPECT_EQ(walkTo->Previous.get(), oldBehaviour);
    EXPECT_TRUE(npc.StateFlags & SF_WalkToPending);
    EXPECT_EQ(npc.m_behaviour->agent, &npc);

    // A walk-to that gives the old behaviour back on its first tick.
    npc.m_behaviour = std::make_unique<GivingBack>(std::move(walkTo->Previous));
    npc.m_behaviour->agent = &npc;
    // Never drawn, the agent is out of view.

    // Out of view the waiting walk hands over to the behaviour, which ends.
    npc.ProgramCounter = 10;
    ASSERT_EQ(npc.MoveTo(kColumn + 3, kRow), 1);
    EXPECT_EQ(npc.Walk(), 0);
    EXPECT_FALSE(npc.HasPath());
    EXPECT_EQ(npc.m_behaviour.get(), oldBehaviour);
    EXPECT_EQ(npc.ProgramCounter, 12);
    EXPECT_FALSE(npc.StateFlags & SF_WalkToPending);
}

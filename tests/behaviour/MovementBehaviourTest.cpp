#include "BehaviourFixture.h"

#include "agents/AgentMovement.h"
#include "agents/FightSeams.h"
#include "behaviour/BehaviourSteps.h"
#include "behaviour/CrawlBehaviour.h"
#include "behaviour/GuardBehaviour.h"
#include "behaviour/WalkToBehaviour.h"
#include "core/Config.h"
#include "effects/ExplosionManager.h"
#include "support/ShownAgents.h"

namespace {

class MovementBehaviourTest : public BehaviourFixture {
protected:
    void TearDown() override
    {
        SetGridWalkerFactory(nullptr);
        BehaviourFixture::TearDown();
    }
    // Whether the agent started a step (its first frame taken).
    static bool Stepped(const CAgent& agent) { return agent.Walkcount > 0; }
};

} // namespace

TEST_F(MovementBehaviourTest, StepTowardKeepsOrShortensTheDistance)
{
    CNpc& npc = Npc(600, 500);
    // Among the steps that shorten the distance most the highest
    // direction wins: (+3, +1) before (+3, +2).
    EXPECT_TRUE(StepToward(npc, 605, 500));
    EXPECT_EQ(StepEnd(npc), std::make_pair(603, 501));
    Place(npc, 600, 500);
    for (int32_t d = 0; d < 16; ++d) {
        const StepDirection& step = kStepDirections[d];
        s_cells->CellAt(600 + step.du, 500 + step.dv).flags |= kCellBlocked;
    }
    ForgetDestinations();
    Walking(npc);
    EXPECT_FALSE(StepToward(npc, 605, 500));
    EXPECT_TRUE(Destinations().empty());
    EXPECT_TRUE(Stood(npc));
    // Not promoted: nothing, and "done".
    npc.PriorityRing = 0;
    EXPECT_TRUE(StepToward(npc, 605, 500));
}

TEST_F(MovementBehaviourTest, SectorTowardPointsAtTheTarget)
{
    CNpc& npc = Npc(600, 500);
    npc.m_visualizer->targetFacing = 9;
    struct Case {
        int32_t dx, dy;
        int32_t sector;
    };
    // Near the directions of the steps (+32, 0), (-32, 0), (0, +32),
    // (0, -32): the octagonal distance is a little long, which turns the
    // first case one sector on. No distance keeps the facing.
    const Case cases[] = {{100, 0, 13}, {-100, 0, 4}, {0, 100, 8}, {0, -100, 0}, {0, 0, 9}};
    for (const Case& c : cases) {
        const int32_t distance = int32_t(OctagonalDistance(c.dx, c.dy));
        EXPECT_EQ(SectorToward(npc, npc.TrueX() + c.dx, npc.TrueY() + c.dy, distance), c.sector) << c.dx << "," << c.dy;
    }
}

TEST_F(MovementBehaviourTest, StrictGuardStandsWithinTwoCellsOfHome)
{
    CNpc& npc = Npc(600, 500);
    CStrictGuardBehaviour guard;
    guard.Attach(npc);
    EXPECT_EQ(guard.HomeColumn, 600);
    Place(npc, 602, 500);
    guard.Think();
    EXPECT_FALSE(Stepped(npc));
    Place(npc, 603, 500);
    guard.Think();
    EXPECT_TRUE(Stepped(npc));
    EXPECT_LT(CellDistance(StepEnd(npc).first, StepEnd(npc).second, 600, 500), 3);
}

TEST_F(MovementBehaviourTest, GuardFarFromHomeTakesANewHome)
{
    CNpc& npc = Npc(600, 500);
    CGuardBehaviour guard;
    guard.Attach(npc);
    Place(npc, 600 + 129, 500);
    guard.Think();
    EXPECT_EQ(guard.HomeColumn, 729);
    EXPECT_FALSE(Stepped(npc));
    Place(npc, 740, 500);
    guard.Think();
    EXPECT_TRUE(Stepped(npc));
    EXPECT_LT(CellDistance(StepEnd(npc).first, StepEnd(npc).second, 729, 500), 11);
}

TEST_F(MovementBehaviourTest, CrawlerRunsStraightThenTurns)
{
    CNpc& npc = Npc(600, 500);
    CCrawlerBehaviour crawler;
    crawler.Attach(npc);
    crawler.CrawlDirection = 12; // (+1, 0)
    crawler.Tick();
    EXPECT_EQ(StepEnd(npc), std::make_pair(601, 500));
    // Blocked ahead and no walker to follow the wall: the next free
    // direction.
    Place(npc, 600, 500);
    s_cells->CellAt(601, 500).flags |= kCellBlocked;
    crawler.Tick();
    EXPECT_TRUE(Stepped(npc));
    EXPECT_NE(crawler.CrawlDirection, 12);
    EXPECT_EQ(crawler.Walker, nullptr);
}

TEST_F(MovementBehaviourTest, CrawlerFollowsItsWalkerUntilBackAtTheStart)
{
    struct TWalker : IGridWalker {
        int32_t Step() override
        {
            ++CursorRow;
            return 1;
        }
    };
    SetGridWalkerFactory([](int32_t column, int32_t row, int32_t, int32_t, uint32_t) -> std::unique_ptr<IGridWalker> {
        auto walker = std::make_unique<TWalker>();
        walker->CursorColumn = column;
        walker->CursorRow = row;
        return walker;
    });
    CNpc& npc = Npc(600, 500);
    CCrawlerBehaviour crawler;
    crawler.Attach(npc);
    crawler.CrawlDirection = 12;
    s_cells->CellAt(601, 500).flags |= kCellBlocked;
    crawler.Tick();
    ASSERT_NE(crawler.Walker, nullptr);
    EXPECT_EQ(crawler.WalkerStartColumn, 600);
    EXPECT_EQ(StepEnd(npc).second, 501);
    // The cursor back on the start cell drops the walker.
    crawler.Walker->CursorRow = 499;
    Place(npc, 600, 500);
    crawler.Tick();
    EXPECT_EQ(crawler.Walker, nullptr);
}

TEST_F(MovementBehaviourTest, MineDropperLaysTwentyMinesThenOnlyCrawls)
{
    CExplosionManager explosions;
    g_ExplosionManager = &explosions;
    const auto mines = [&] { return int(explosions.Explosions().size()); };
    CNpc& npc = Npc(600, 500);
    npc.m_alignment = 7;
    CMineDropperBehaviour dropper;
    dropper.Attach(npc);
    const int32_t firstTimer = dropper.MineTimer;
    EXPECT_GE(firstTimer, 20);
    EXPECT_LT(firstTimer, 40);
    // A door cell beside the last mine's row and column gets a mine; one
    // in the same row does not.
    s_cells->CellAt(610, 510).flags |= kCellClosedDoor;
    s_cells->CellAt(611, 510).flags |= kCellClosedDoor;
    Place(npc, 610, 510);
    Walking(npc);
    dropper.Think();
    EXPECT_TRUE(Destinations().empty());
    EXPECT_TRUE(Stood(npc)) << "a mine is laid standing";
    ASSERT_EQ(mines(), 1);
    // A spider mine of value 10 at the dropper's point, of its alignment,
    // the dropper its owner.
    const TExplosion mine = explosions.Explosions()[0];
    EXPECT_EQ(mine.kind, kSpiderMineExplosion);
    EXPECT_EQ(mine.damage, 10);
    EXPECT_EQ(mine.owner, 7);
    EXPECT_EQ(mine.source, int32_t(npc.Index));
    EXPECT_EQ(mine.x, npc.TrueX());
    EXPECT_EQ(mine.y, npc.TrueY());
    EXPECT_EQ(dropper.MinesLeft, 19);
    EXPECT_GE(dropper.MineTimer, 500);
    Place(npc, 611, 510);
    ForgetDestinations();
    dropper.Think();
    EXPECT_TRUE(Destinations().empty());
    EXPECT_EQ(mines(), 1);
    // Timed mines until none is left.
    for (int i = 0; i < 20 * 560 && dropper.MinesLeft > 0; ++i) {
        Place(npc, 600, 500);
        dropper.Think();
    }
    EXPECT_EQ(mines(), 20);
    EXPECT_EQ(dropper.MinesLeft, 0);
    dropper.MineTimer = 0;
    ForgetDestinations();
    dropper.Think();
    EXPECT_TRUE(Destinations().empty());
    EXPECT_EQ(mines(), 20);
    g_ExplosionManager = nullptr;
}

TEST_F(MovementBehaviourTest, WalkToPlacesItsAgentOnTheGoalAndGivesBackTheBehaviour)
{
    struct Case {
        const char* name;
        bool inView;
        int32_t visibility; // of the drawn figure, in percent
        int32_t ticks;      // ticks until the agent is on the goal
    };
    const int32_t rate = g_Config ? g_Config->gameRate : 24;
    TShownAgents shown;
    const Case cases[] = {
        {"off screen", false, 100, 1},
        {"stuck in view", true, 100, 2 * rate + 1},
        // An invisible figure is drawn fully transparent: placed at once.
        {"in view but fully transparent", true, 0, 1},
        {"in view and faint", true, 1, 2 * rate + 1},
    };
    for (const Case& c : cases) {
        CNpc& npc = Npc(600, 500, c.name);
        if (c.inView) {
            shown.Dress(npc);
            npc.m_visualizer->visibility = c.visibility;
            npc.m_visualizer->Render(npc.X - g_ScreenWidth / 2, npc.Y - g_ScreenHeight / 2);
        }
        // Walled in: the walk makes no headway.
        for (int32_t d = 0; d < 16; ++d)
            s_cells->CellAt(600 + kStepDirections[d].du, 500 + kStepDirections[d].dv).flags |= kCellBlocked;
        npc.SetBehaviour(kBehaviourMonster, -1, -1);
        CAgentBehaviour* monster = npc.m_behaviour.get();
        const int32_t live = CAgentBehaviour::LiveBehaviours;
        npc.PushWalkToBehaviour(700, 520, 3);
        EXPECT_EQ(CAgentBehaviour::LiveBehaviours, live + 1) << c.name;
        int32_t ticks = 0;
        while (npc.m_behaviour.get() != monster && ticks < 1000) {
            npc.m_behaviour->Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.name;
        EXPECT_EQ(npc.CellX(), 700) << c.name;
        EXPECT_EQ(npc.CellY(), 520) << c.name;
        EXPECT_EQ(npc.CurrentMap, 3) << c.name;
        EXPECT_EQ(CAgentBehaviour::LiveBehaviours, live) << c.name;
        s_cells->Clear();
        s_cells->WriteBorder();
    }
}

TEST_F(MovementBehaviourTest, WalkToHeadsForItsGoal)
{
    EXPECT_EQ(CellSector(600, 500, 610, 500), 13);
    EXPECT_EQ(CellSector(600, 500, 590, 500), 5);
    EXPECT_EQ(CellSector(600, 500, 600, 500), 13);
    // In view, the walk-to crawls on; out of view it would place the agent.
    TShownAgents shown;
    CNpc& npc = Npc(600, 500);
    shown.Show(npc);
    npc.PushWalkToBehaviour(604, 500, 0);
    auto& walkTo = static_cast<CWalkToBehaviour&>(*npc.m_behaviour);
    EXPECT_EQ(walkTo.CrawlDirection, 13);
    // Four ticks of delay, then steps while not walking.
    for (int i = 0; i < 4; ++i)
        walkTo.Tick();
    EXPECT_FALSE(Stepped(npc));
    walkTo.Tick();
    EXPECT_TRUE(Stepped(npc));
}

/*
 * Checks the searches CCellManager runs over its cell grid: rings of cells around a point, lines
 * between two points and rays from one. One manager serves the whole suite; SetUp clears it and
 * writes the border, and loops over cases call SetUp again to drop the flags of the case before. A
 * ring search moves the world point it is given to the cell it found and returns 1, or returns 0,
 * so the tests compare both the answer and the cell. The later fixture adds fake agent functions
 * to g_WorldSeams, through which the manager sees the one agent kept in g_agents.
 */
#include "support/HookSupport.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A world point 8 units into cell (u, v).
struct WorldPoint {
    int32_t x, y;
};
WorldPoint PointOf(int32_t u, int32_t v)
{
    // The grid is sheared: one step in v raises y and lowers x by kCellUnits. Hence x + y is
    // kCellUnits * u + 8 and depends on u alone, while y gives v.
    return {kCellUnits * (u - v) + 4, kCellUnits * v + 4};
}

class CellSearchesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_cells = new CCellManager(nullptr, nullptr); }
    static void TearDownTestSuite()
    {
        delete s_cells;
        s_cells = nullptr;
    }
    void SetUp() override
    {
        m_cells = s_cells;
        m_cells->Clear();
        m_cells->WriteBorder();
    }

    // Flags are only added, so a flags value of 0 leaves the cell as it was; taking one away needs
    // a direct write to CellAt.
    void Flag(int32_t u, int32_t v, uint16_t flags = kCellBlocked) { m_cells->CellAt(u, v).flags |= flags; }
    // Every cell within ring `rings` of (u, v).
    void FlagSquare(int32_t u, int32_t v, int32_t rings, uint16_t flags = kCellBlocked)
    {
        for (int32_t cv = v - rings; cv <= v + rings; ++cv)
            for (int32_t cu = u - rings; cu <= u + rings; ++cu)
                Flag(cu, cv, flags);
    }
    // The cell a world point moved to.
    static std::pair<int32_t, int32_t> CellOf(WorldPoint p) { return {CellU(p.x, p.y), CellV(p.y)}; }

    static CCellManager* s_cells;
    CCellManager* m_cells = nullptr;
};

CCellManager* CellSearchesTest::s_cells = nullptr;

using Cell = std::pair<int32_t, int32_t>;

TEST_F(CellSearchesTest, FindFreeCellTakesTheNearestOfTheFirstRing)
{
    struct Case {
        const char* name;
        int32_t blockedRings; // -1: none
        // Four rings are tried from this one on. With 0 that is rings 0 to 3, so a square of three
        // blocked rings leaves nothing; with 1 it is rings 1 to 4, and ring 4 is free.
        int32_t firstRing;
        Cell target;
        int answer;
        Cell found;
    };
    const Case cases[] = {
        {"free cell stays", -1, 0, {600, 500}, 1, {600, 500}},
        {"ties keep the top middle", 0, 0, {600, 500}, 1, {600, 499}},
        {"nearest to the target", 0, 0, {610, 505}, 1, {601, 501}},
        {"first ring 2 leaves a free cell", -1, 2, {600, 500}, 1, {600, 498}},
        {"four rings blocked", 3, 0, {600, 500}, 0, {600, 500}},
        {"first ring 1 reaches ring 4", 3, 1, {600, 500}, 1, {600, 496}},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.blockedRings >= 0)
            FlagSquare(600, 500, c.blockedRings);
        WorldPoint p = PointOf(600, 500);
        const WorldPoint target = PointOf(c.target.first, c.target.second);
        EXPECT_EQ(m_cells->FindFreeCell(&p.x, &p.y, kCellBlocked, target.x, target.y, c.firstRing), c.answer)
            << c.name;
        EXPECT_EQ(CellOf(p), c.found) << c.name;
        // The point keeps its place inside the cell.
        EXPECT_EQ((p.y % kCellUnits), 4) << c.name;
    }
}

TEST_F(CellSearchesTest, NearbyFreeCellTakesTheFirstInRingOrder)
{
    WorldPoint p = PointOf(600, 500);
    Flag(600, 500);
    EXPECT_EQ(m_cells->FindNearbyFreeCell(&p.x, &p.y, kCellBlocked), 1);
    EXPECT_EQ(CellOf(p), Cell(599, 499));

    SetUp();
    FlagSquare(600, 500, 1);
    // This busy cell is on ring 2 too, but in column 601, which comes after column 598, so it does
    // not change the answer.
    Flag(601, 498, kCellBusy);
    p = PointOf(600, 500);
    EXPECT_EQ(m_cells->FindNearbyFreeCell(&p.x, &p.y, kCellBlocked | kCellBusy), 1);
    // Ring 2 in order: column 598 (top, bottom), column 599, ...
    EXPECT_EQ(CellOf(p), Cell(598, 498));

    SetUp();
    // Rings 0 to 3 are blocked and ring 4 is free, so an answer of 0 shows that the search gives
    // up before ring 4.
    FlagSquare(600, 500, 3);
    p = PointOf(600, 500);
    EXPECT_EQ(m_cells->FindNearbyFreeCell(&p.x, &p.y, kCellBlocked), 0);
    EXPECT_EQ(CellOf(p), Cell(600, 500));
}

TEST_F(CellSearchesTest, NearestFlaggedCell)
{
    Flag(603, 500, kCellLever);
    Flag(597, 503, kCellLever);
    WorldPoint p = PointOf(600, 500);
    const WorldPoint target = PointOf(610, 500);
    // Both flagged cells lie on ring 3 of the start. The last argument is the last ring looked at,
    // so 2 misses them and 3 finds the one nearer to the target.
    EXPECT_EQ(m_cells->FindNearestFlaggedCell(&p.x, &p.y, kCellLever, target.x, target.y, 2), 0);
    EXPECT_EQ(m_cells->FindNearestFlaggedCell(&p.x, &p.y, kCellLever, target.x, target.y, 3), 1);
    EXPECT_EQ(CellOf(p), Cell(603, 500));
}

TEST_F(CellSearchesTest, FreeCellWithinLooksOnlyDownAndRight)
{
    Flag(600, 500);
    Flag(601, 500);
    Flag(600, 501);
    Flag(601, 501);
    WorldPoint p = PointOf(600, 500);
    const WorldPoint target = PointOf(600, 500);
    // Above and to the left everything is free, but never looked at.
    EXPECT_EQ(m_cells->FindFreeCellWithin(&p.x, &p.y, kCellBlocked, target.x, target.y, 2), 0);
    EXPECT_EQ(CellOf(p), Cell(600, 500));
    // Ring 2: the bottom row from the point's column on, then the right
    // column above it.
    EXPECT_EQ(m_cells->FindFreeCellWithin(&p.x, &p.y, kCellBlocked, target.x, target.y, 3), 1);
    EXPECT_EQ(CellOf(p), Cell(600, 502));
}

TEST_F(CellSearchesTest, RingsAreClippedToTheGrid)
{
    // Cells near the grid's edges: the rings are cut, never read outside.
    const Cell corners[] = {{0, 0}, {1024, 0}, {2047, 2047}, {1023, 2047}, {2047, 2046}};
    for (const Cell& c : corners) {
        // x can be negative inside the grid: cell (1023, 2047) gives kCellUnits * -1024 + 1.
        int32_t x = kCellUnits * (c.first - c.second) + 1, y = kCellUnits * c.second + 1;
        // Either answer will do here, as the call must only stay inside the grid. It may move x
        // and y, and the calls below go on from there. They find nothing, because the border cells
        // in reach are blocked and no cell has kCellLight.
        EXPECT_GE(m_cells->FindFreeCell(&x, &y, kCellBusy, x, y, 2), 0);
        EXPECT_EQ(m_cells->FindNearbyFreeCell(&x, &y, kCellBlocked), 0);
        EXPECT_EQ(m_cells->FindNearestFlaggedCell(&x, &y, kCellLight, x, y, 5), 0);
        EXPECT_EQ(m_cells->FindFreeCellWithin(&x, &y, kCellBlocked, x, y, 5), 0);
    }
}

TEST_F(CellSearchesTest, LineTestsAcrossADoor)
{
    const WorldPoint a = PointOf(600, 500);
    const WorldPoint b = PointOf(610, 503);
    struct Case {
        const char* name;
        uint16_t door;
        int sight, shot, blocked;
    };
    const Case cases[] = {
        {"open", 0, 1, 1, 0},
        {"closed door", kCellClosedDoor, 0, 0, 0},
        {"closed door that blocks", kCellClosedDoor | kCellBlocked, 0, 0, 1},
        {"sight blocker", kCellBlocksSight, 0, 0, 0},
        {"shoot-through blocker", kCellBlocksSight | kCellShootThrough, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Counted in cells, the middle of the line is (605, 501.5), between two cells. The sight
        // line has to meet (605, 502) from either end, so the rounding must not depend on the
        // direction.
        Flag(605, 502, c.door);
        EXPECT_EQ(m_cells->IsSightLineClear(a.x, a.y, b.x, b.y), c.sight) << c.name;
        EXPECT_EQ(m_cells->IsSightLineClear(b.x, b.y, a.x, a.y), c.sight) << c.name;
        EXPECT_EQ(m_cells->IsShotLineClear(a.x, a.y, b.x, b.y), c.shot) << c.name;
        // Only the flags passed in count here: a closed door without kCellBlocked stops sight and
        // shot but does not block the line.
        EXPECT_EQ(m_cells->IsLineBlocked(a.x, a.y, b.x, b.y, kCellBlocked), c.blocked) << c.name;
    }
    // Both ends are line cells.
    SetUp();
    Flag(610, 503, kCellBlocked);
    EXPECT_EQ(m_cells->IsLineBlocked(a.x, a.y, b.x, b.y, kCellBlocked), 1);
}

TEST_F(CellSearchesTest, TraceRayFindsAPointTowardsTheAngle)
{
    const WorldPoint from = PointOf(600, 500);
    int32_t x = 0, y = 0;
    // 90 degrees: towards growing x.
    ASSERT_EQ(m_cells->TraceRay(from.x, from.y, 200, 90.0f, &x, &y, kCellBlocked), 1);
    EXPECT_NEAR(x, from.x + 200, 40);
    EXPECT_NEAR(y, from.y, 40);
    // 0 degrees: towards growing y.
    ASSERT_EQ(m_cells->TraceRay(from.x, from.y, 200, 0.0f, &x, &y, kCellBlocked), 1);
    EXPECT_NEAR(x, from.x, 40);
    EXPECT_NEAR(y, from.y + 200, 40);

    // Shut in: only the start is free.
    FlagSquare(600, 500, 12);
    // The square covers the start as well, so its flags are cleared again; the ray needs a free
    // cell to begin in.
    m_cells->CellAt(600, 500).flags = 0;
    EXPECT_EQ(m_cells->TraceRay(from.x, from.y, 200, 0.0f, &x, &y, kCellBlocked), 0);
    // A free neighbour beyond a short distance makes the start a boundary.
    m_cells->CellAt(601, 500).flags = 0;
    EXPECT_EQ(m_cells->TraceRay(from.x, from.y, 20, 0.0f, &x, &y, kCellBlocked), 1);
    EXPECT_EQ(CellOf({x + 1, y + 1}), Cell(600, 500));
    // Only the distance differs from the call above: with 20 the start is the answer, with 200
    // there is none.
    EXPECT_EQ(m_cells->TraceRay(from.x, from.y, 200, 0.0f, &x, &y, kCellBlocked), 0);
}

} // namespace

#include "world/WorldSeams.h"

namespace {

// One agent whose position the seams read and write, hostile in the cells
// listed.
struct FakeAgents {
    int32_t x = 0, y = 0, offsetX = 0, offsetY = 0;
    std::vector<std::pair<Cell, int32_t>> hostiles;
    // Cells from which the object can be reached.
    std::vector<Cell> reach;
    int reachCalls = 0;
};
// The seams are plain functions with no state of their own, so what they answer from has to be
// global. SetUp resets it for each test.
FakeAgents g_agents;

bool AgentPosition(int32_t, int32_t* x, int32_t* y, int32_t* ox, int32_t* oy)
{
    *x = g_agents.x, *y = g_agents.y, *ox = g_agents.offsetX, *oy = g_agents.offsetY;
    return true;
}
void SetAgentPosition(int32_t, int32_t x, int32_t y, int32_t ox, int32_t oy)
{
    g_agents.x = x, g_agents.y = y, g_agents.offsetX = ox, g_agents.offsetY = oy;
}
// Answers for the cell the agent stands in at the time of the call and ignores the arguments. The
// search therefore has to move the agent onto a candidate cell before it asks, and put it back
// afterwards.
int CanReach(int32_t, int32_t, int32_t, int32_t, const int32_t*)
{
    ++g_agents.reachCalls;
    const Cell here{CellU(g_agents.x, g_agents.y), CellV(g_agents.y)};
    return std::find(g_agents.reach.begin(), g_agents.reach.end(), here) != g_agents.reach.end();
}
int32_t HostileIn(int32_t u, int32_t v, int32_t)
{
    for (const auto& h : g_agents.hostiles)
        if (h.first == Cell(u, v))
            return h.second;
    return -1;
}

class CellAgentSearchesTest : public CellSearchesTest {
protected:
    // Must run once per test. A second call, as the case loops above make, would store the fakes
    // in m_previous, and TearDown would then put the fakes back instead of the real hooks.
    void SetUp() override
    {
        CellSearchesTest::SetUp();
        g_agents = {};
        TWorldSeams seams;
        seams.agentPosition = AgentPosition;
        seams.setAgentPosition = SetAgentPosition;
        seams.canReachObject = CanReach;
        seams.hostileAgentInCell = HostileIn;
        m_previous = ReplaceHooks(g_WorldSeams, seams);
    }
    void TearDown() override { ReplaceHooks(g_WorldSeams, m_previous); }
    TWorldSeams m_previous;
};

TEST_F(CellAgentSearchesTest, PathToClickFindsAReachableCellAndRestoresTheAgent)
{
    const WorldPoint hero = PointOf(590, 500);
    g_agents.x = hero.x;
    g_agents.y = hero.y;
    // Not zero, so that a search which restores the position but forgets the offset is noticed.
    g_agents.offsetX = 3;
    const int32_t values[4] = {};
    // The clicked point's cell is free and reached: it stays.
    g_agents.reach = {{600, 500}};
    WorldPoint p = PointOf(600, 500);
    EXPECT_EQ(m_cells->FindPathToClick(&p.x, &p.y, kCellBlocked, hero.x, hero.y, 3, 0, 0, 1, 2, values), 1);
    EXPECT_EQ(CellOf(p), Cell(600, 500));
    EXPECT_EQ(g_agents.x, hero.x);
    EXPECT_EQ(g_agents.offsetX, 3);

    // Blocked: of the reachable cells below and beside it, the nearest to
    // the hero.
    Flag(600, 500);
    // The hero stands in column 590: (599, 501) is 9 columns away and (601, 501) is 11. (600, 499)
    // lies above the click, so the first sweep passes it by.
    g_agents.reach = {{601, 501}, {599, 501}, {600, 499}};
    p = PointOf(600, 500);
    EXPECT_EQ(m_cells->FindPathToClick(&p.x, &p.y, kCellBlocked, hero.x, hero.y, 3, 0, 0, 1, 2, values), 1);
    EXPECT_EQ(CellOf(p), Cell(599, 501));
    EXPECT_EQ(g_agents.x, hero.x);

    // Only a cell above is reachable: the second sweep finds it.
    g_agents.reach = {{600, 499}};
    p = PointOf(600, 500);
    EXPECT_EQ(m_cells->FindPathToClick(&p.x, &p.y, kCellBlocked, hero.x, hero.y, 3, 0, 0, 1, 2, values), 1);
    EXPECT_EQ(CellOf(p), Cell(600, 499));

    // Nothing reachable.
    g_agents.reach = {};
    p = PointOf(600, 500);
    EXPECT_EQ(m_cells->FindPathToClick(&p.x, &p.y, kCellBlocked, hero.x, hero.y, 3, 0, 0, 1, 2, values), 0);
    EXPECT_EQ(g_agents.offsetX, 3);
}

TEST_F(CellAgentSearchesTest, HostilesNextToALine)
{
    Flag(611, 499, kCellBusy);
    g_agents.hostiles = {{{611, 499}, 7}};
    EXPECT_EQ(m_cells->FindHostileNextTo(610, 500, 1), 7);
    EXPECT_EQ(m_cells->FindHostileNextTo(600, 500, 1), -1);
    // Not busy: not asked.
    m_cells->CellAt(611, 499).flags = 0;
    EXPECT_EQ(m_cells->FindHostileNextTo(610, 500, 1), -1);
    Flag(611, 499, kCellBusy);

    int32_t agent = -1;
    // These calls take cells, not world points. The line along row 500 passes beside (611, 499);
    // the one that ends at column 605 looks no further than column 606 and finds no one.
    EXPECT_EQ(m_cells->FindHostileAlongLine(600, 500, 620, 500, 1, &agent), 1);
    EXPECT_EQ(agent, 7);
    EXPECT_EQ(m_cells->FindHostileAlongLine(600, 500, 605, 500, 1, &agent), 0);
    // A sight blocker before the hostile ends the sight line without one.
    Flag(605, 500, kCellBlocksSight);
    // Reset, because the calls above left 7 in it. The sight line also returns 1 when a blocker
    // ends it, so a caller has to look at the agent to know whether a hostile was found.
    agent = -1;
    EXPECT_EQ(m_cells->FindHostileAlongSightLine(600, 500, 620, 500, 1, &agent), 1);
    EXPECT_EQ(agent, -1);
    EXPECT_EQ(m_cells->FindHostileAlongLine(600, 500, 620, 500, 1, &agent), 1);
    EXPECT_EQ(agent, 7);
}

} // namespace

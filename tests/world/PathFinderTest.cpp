/*
 * Checks how ways are found over a cell grid: the step table, straight walks, the search around
 * blocked cells, climbing, detours and a search kept between calls. The cases share one grid,
 * which SetUp empties before each of them, so a case lays only its own blocks and heights. A path
 * comes back as a block with its length; Take copies the points and frees the block, and
 * ExpectSteps can then judge the copy. Several cases expect exact points, so a change in tie order
 * or line rounding shows up here.
 */
#include "core/Memory.h"
#include "world/CellManager.h"
#include "world/PathFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

using PathPoints = std::vector<std::pair<int, int>>;

class PathFinderTest : public ::testing::Test {
protected:
    // One grid for the suite, cleared for each case.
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

    void Block(int32_t u, int32_t v, uint16_t flags = kCellBlocked) { m_cells->CellAt(u, v).flags |= flags; }

    // The blocked square ring r around (u, v), but for the gaps.
    void BlockRing(int32_t u, int32_t v, int32_t r, const PathPoints& gaps = {})
    {
        // The larger of the two offsets equals r only on the outline, which has 8 * r cells: r = 1
        // gives the 8 neighbours of (u, v), r = 5 gives 40, less the gaps.
        for (int32_t cv = v - r; cv <= v + r; ++cv)
            for (int32_t cu = u - r; cu <= u + r; ++cu)
                if (std::max(std::abs(cu - u), std::abs(cv - v)) == r &&
                    std::find(gaps.begin(), gaps.end(), std::make_pair(cu, cv)) == gaps.end())
                    Block(cu, cv);
    }

    // The path's points; the block is freed.
    static PathPoints Take(CellPoint* path, int32_t length)
    {
        // The copy must be complete before MemFree, as the path pointer is dead afterwards.
        // Callers rule out null first.
        PathPoints points;
        for (int32_t i = 0; i < length; ++i)
            points.emplace_back(path[i].u, path[i].v);
        MemFree(path);
        return points;
    }

    // Every step of the path is one of the 16 directions.
    static void ExpectSteps(const PathPoints& points)
    {
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_GE(DirectionOfStep(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second),
                      0)
                << i;
    }

    static CCellManager* s_cells;
    CCellManager* m_cells = nullptr;
};

CCellManager* PathFinderTest::s_cells = nullptr;

TEST(StepDirectionTest, TableLookupAndEstimate)
{
    // An entry's index is its direction number, so both ways back from an offset must return k
    // itself. One cell in u moves 32 in world x alone; one in v moves -32 in x and 32 in y.
    for (int k = 0; k < kStepDirectionCount; ++k) {
        const StepDirection& d = kStepDirections[k];
        EXPECT_EQ(d.worldX, 32 * (d.du - d.dv)) << k;
        EXPECT_EQ(d.worldY, 32 * d.dv) << k;
        EXPECT_EQ(DirectionOfStep(10, 10, 10 + d.du, 10 + d.dv), k);
        EXPECT_EQ(LookupDirection(d.du, d.dv), k);
    }
    EXPECT_EQ(kStepDirections[3].cost, 32);
    EXPECT_EQ(kStepDirections[11].cost, 31);
    EXPECT_EQ(DirectionOfStep(0, 0, 2, 0), -1);
    // Differences beyond 3 never alias another entry of the lookup.
    EXPECT_EQ(LookupDirection(13, -1), -1);
    // Slots lie at (du + 3) + 16 * (dv + 3), so without a range check -4 would fall into the row
    // before, and the 13 above would reach column 16, which is the slot of (-3, 0).
    EXPECT_EQ(LookupDirection(-4, 0), -1);
    uint8_t lookup[256];
    BuildDirectionLookup(lookup);
    EXPECT_EQ(lookup[0], 0xFF);
    EXPECT_EQ(lookup[(3 + 3) + 16 * (2 + 3)], 9);

    const struct {
        int32_t du, dv, estimate;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {10, 0, 10}, {0, -10, 10}, {32, 0, 33}, {128, 128, 128 + 4 + 1 + 32 + 16 + 2 + 1}};
    for (const auto& c : cases)
        EXPECT_EQ(DistanceEstimate(c.du, c.dv), c.estimate) << c.du << "," << c.dv;
}

TEST_F(PathFinderTest, StraightPaths)
{
    struct Case {
        int32_t su, sv, gu, gv;
        PathPoints points;
        int32_t iterations;
    };
    // In the third case the line's 11 cells are thinned to 5 points: (600, 500) to (603, 501) is
    // one step of the table, and the goal is kept though it is a single cell past (609, 503). A
    // start equal to the goal gives one point.
    const Case cases[] = {
        {600, 500, 600, 500, {{600, 500}}, 2},
        {600, 500, 601, 500, {{600, 500}, {601, 500}}, 2},
        {600, 500, 610, 503, {{600, 500}, {603, 501}, {606, 502}, {609, 503}, {610, 503}}, 5},
        // Walked from the goal's end and given back from the start.
        {610, 503, 600, 500, {{610, 503}, {607, 502}, {604, 501}, {601, 500}, {600, 500}}, 5},
    };
    for (const Case& c : cases) {
        int32_t length = -1, iterations = -1;
        CellPoint* path = m_cells->FindPath(c.su, c.sv, c.gu, c.gv, &length, kCellBlocked, 0, &iterations);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(Take(path, length), c.points) << c.su << "," << c.sv;
        EXPECT_EQ(iterations, c.iterations);
    }
}

TEST_F(PathFinderTest, StraightLineListsEveryCell)
{
    int32_t length = 0;
    CellPoint* path = m_cells->TryStraightPath(600, 500, 610, 503, kCellBlocked, &length);
    ASSERT_NE(path, nullptr);
    // v is rounded to the nearest cell, halves upwards: at u = 605 the rise is 5 * 3 / 10 = 1.5,
    // so v is 502, while at 604 it is 1.2 and v stays 501.
    EXPECT_EQ(Take(path, length), (PathPoints{{600, 500}, {601, 500}, {602, 501}, {603, 501}, {604, 501}, {605, 502},
                                          {606, 502}, {607, 502}, {608, 502}, {609, 503}, {610, 503}}));
    Block(605, 502);
    EXPECT_EQ(m_cells->TryStraightPath(600, 500, 610, 503, kCellBlocked, &length), nullptr);
    // Too far for the line buffer.
    EXPECT_EQ(m_cells->TryStraightPath(100, 100, 100, 2100, 0, &length), nullptr);
}

TEST_F(PathFinderTest, SearchGoesAroundAWall)
{
    for (int32_t v = 490; v <= 510; ++v)
        Block(605, v);
    int32_t length = 0, iterations = 0;
    CellPoint* path = m_cells->FindPath(600, 500, 610, 500, &length, kCellBlocked, 0, &iterations);
    ASSERT_NE(path, nullptr);
    const PathPoints points = Take(path, length);
    EXPECT_EQ(points.front(), std::make_pair(600, 500));
    EXPECT_EQ(points.back(), std::make_pair(610, 500));
    ExpectSteps(points);
    for (const auto& p : points)
        EXPECT_FALSE(m_cells->CellAt(p.first, p.second).flags & kCellBlocked);
    EXPECT_GT(iterations, 2);
    // Too few iterations for the way round.
    EXPECT_EQ(m_cells->FindPath(600, 500, 610, 500, &length, kCellBlocked, 5, nullptr), nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(PathFinderTest, EqualValuesExpandTheLaterNodeFirst)
{
    // A symmetric block: which side the path takes is decided by the order
    // of nodes of equal cost + estimate.
    Block(605, 500);
    int32_t length = 0;
    CellPoint* path = m_cells->FindPath(600, 500, 610, 500, &length, kCellBlocked, 0, nullptr);
    ASSERT_NE(path, nullptr);
    const PathPoints points = Take(path, length);
    ExpectSteps(points);
    // The way past the block is two steps, (1, -1) to (604, 499) and (3, 1) to (607, 500). A
    // change to the order of ties may find another path of the same cost and fail here.
    EXPECT_EQ(points, (PathPoints{{600, 500}, {601, 500}, {602, 500}, {603, 500}, {604, 499}, {607, 500}, {608, 500},
                              {609, 500}, {610, 500}}));
}

TEST_F(PathFinderTest, EnclosedGoalFailsAtOnce)
{
    // With no gap in the ring no path exists. The node bound below is 34: the two ends and up to
    // 16 neighbours for each of two expansions.
    BlockRing(620, 500, 1);
    int32_t length = -1;
    EXPECT_EQ(m_cells->FindPath(600, 500, 620, 500, &length, kCellBlocked, 0, nullptr), nullptr);
    EXPECT_EQ(length, 0);
    // The goal's search ran dry in the second iteration.
    EXPECT_LE(m_cells->NodesUsed(), 2 + 2 * kStepDirectionCount);
}

TEST_F(PathFinderTest, RefusedEnds)
{
    struct Case {
        int32_t su, sv, gu, gv;
    };
    // World x follows u - v, so an end can lie outside sideways although its v is fine: 1523 - 500
    // = 1023 and 502 - 500 = 2 are both refused.
    const Case outside[] = {{600, 2, 600, 500}, {600, 500, 1023 + 500, 500}, {600, 500, 502, 500},
                            {600, 2046, 600, 500}};
    for (const Case& c : outside) {
        // An end outside the margin leaves the length untouched but resets the iterations; a
        // blocked goal inside it, tested further down, sets the length to 0.
        int32_t length = 77, iterations = 5;
        EXPECT_EQ(m_cells->FindPath(c.su, c.sv, c.gu, c.gv, &length, 0, 0, &iterations), nullptr);
        EXPECT_EQ(length, 77);
        EXPECT_EQ(iterations, 0);
    }
    Block(610, 500, kCellBusy);
    int32_t length = 77;
    EXPECT_EQ(m_cells->FindPath(600, 500, 610, 500, &length, kCellBusy, 0, nullptr), nullptr);
    EXPECT_EQ(length, 0);
    // A mask without the blocked bit walks the border but never leaves the
    // margin.
    for (int32_t v = 3; v <= 40; ++v)
        Block(15 + v, v, kCellBusy);
    // The wall lies on u - v = 15, between the start at 6 and the goal at 26. Slipping round its
    // end at v = 3 would lead through v = 2, a row outside the margin.
    CellPoint* path = m_cells->FindPath(10, 4, 30, 4, &length, kCellBusy, 0, nullptr);
    ASSERT_NE(path, nullptr);
    for (const auto& p : Take(path, length))
        EXPECT_TRUE(InsidePathMargin(p.first, p.second)) << p.first << "," << p.second;
}

TEST_F(PathFinderTest, ClimbLimit)
{
    for (const int32_t climb : {80, 81}) {
        SetUp();
        // The start is boxed in but for one gap towards a plateau.
        BlockRing(600, 500, 5, {{605, 500}});
        // Everything past the gap is plateau, at height 320 or 324, and the goal stands on it, so
        // the climb is the only way out: 80 is still allowed, 81 is not.
        for (int32_t v = 440; v <= 560; ++v)
            for (int32_t u = 606; u <= 660; ++u)
                m_cells->SetCellHeight(u, v, climb * 4);
        int32_t length = 0;
        CellPoint* path = m_cells->FindPath(600, 500, 612, 510, &length, kCellBlocked, 0, nullptr);
        EXPECT_EQ(path != nullptr, climb == 80) << climb;
        if (path)
            ExpectSteps(Take(path, length));

        EXPECT_EQ(m_cells->CanStep(604, 500, 12, kCellBlocked), 1);
        EXPECT_EQ(m_cells->CanStep(605, 500, 12, kCellBlocked), climb == 80 ? 1 : 0) << climb;
        // Both pairs pass at 81 too, where CanStep from (605, 500) refuses direction 12: the
        // second pair ends on the plateau, and a last point's height is not tested.
        const CellPoint diagonal[] = {{603, 499}, {605, 500}, {606, 500}};
        EXPECT_EQ(m_cells->CheckCompressedPath(diagonal, 2, kCellBlocked), 1);
        EXPECT_EQ(m_cells->CheckCompressedPath(diagonal + 1, 2, kCellBlocked), 1) << "the target is not climbed";
    }
}

TEST_F(PathFinderTest, SingleStepTestsItsCells)
{
    // du and dv place the blocked cell relative to (600, 500); they are not the step's target.
    // Direction 9 leads to (3, 2) and is refused for (2, 2), a cell it only passes, while 13
    // ignores the same (0, -1) that stops 15.
    struct Case {
        int direction;
        int32_t du, dv;
        int allowed;
    };
    // A blocked cell beside the step, by direction.
    const Case cases[] = {
        {0, -1, 0, 0}, {0, 0, -1, 1}, {13, 0, -1, 1}, {15, 0, -1, 0}, {11, 3, 0, 0}, {11, 3, 2, 1},
        {1, -2, -2, 0}, {9, 2, 2, 0},  {4, 0, 1, 1},   {8, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Block(600 + c.du, 500 + c.dv);
        EXPECT_EQ(m_cells->CanStep(600, 500, c.direction, kCellBlocked), c.allowed) << c.direction;
    }
    EXPECT_EQ(m_cells->CanStep(600, 500, 16, 0), 0);
    EXPECT_EQ(m_cells->CanStep(503, 500, 4, 0), 0);
}

TEST_F(PathFinderTest, CompressedPathCheck)
{
    // The leg from (603, 501) to (610, 505) is longer than any table step and still accepted. A
    // single point has no leg and passes.
    const CellPoint points[] = {{600, 500}, {603, 501}, {610, 505}, {611, 505}};
    EXPECT_EQ(m_cells->CheckCompressedPath(points, 1, kCellBlocked), 1);
    EXPECT_EQ(m_cells->CheckCompressedPath(points, 4, kCellBlocked), 1);
    Block(601, 500);
    EXPECT_EQ(m_cells->CheckCompressedPath(points, 4, kCellBlocked), 0);
    SetUp();
    Block(611, 505);
    EXPECT_EQ(m_cells->CheckCompressedPath(points, 4, kCellBlocked), 0);

    CellPoint out[8];
    int32_t count = 0;
    // From each point the farthest of the next three that is one step away.
    const CellPoint line[] = {{600, 500}, {601, 500}, {602, 501}, {603, 501}, {604, 501}, {605, 501}, {606, 501}};
    // From (600, 500) the third cell on, (603, 501), is one step. After it v stays 501, and
    // neither 3 nor 2 cells straight along u are a step, so 604, 605 and 606 are all kept.
    EXPECT_EQ(CompressPath(line, 7, out, &count), 5);
    EXPECT_EQ(count, 5);
    const int16_t kept[] = {600, 603, 604, 605, 606};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i].u, kept[i]) << i;
}

TEST_F(PathFinderTest, DetoursRoundBlockedStretches)
{
    for (int32_t v = 495; v <= 505; ++v)
        Block(610, v);
    int32_t length = 0;
    CellPoint* path = m_cells->FindPathWithDetours(600, 500, 620, 500, &length, kCellBlocked);
    ASSERT_NE(path, nullptr);
    const PathPoints points = Take(path, length);
    EXPECT_EQ(points.front(), std::make_pair(600, 500));
    EXPECT_EQ(points.back(), std::make_pair(620, 500));
    for (const auto& p : points)
        EXPECT_FALSE(m_cells->CellAt(p.first, p.second).flags & kCellBlocked);

    // A blocked goal separates the two forms: the full one gives null and length 0, the partial
    // one still returns a block that the caller must free.
    Block(620, 500);
    EXPECT_EQ(m_cells->FindPathWithDetours(600, 500, 620, 500, &length, kCellBlocked), nullptr);
    EXPECT_EQ(length, 0);
    // The partial form gives the way up to the blocked goal.
    path = m_cells->FindPartialPathWithDetours(600, 500, 620, 500, &length, kCellBlocked);
    ASSERT_NE(path, nullptr);
    MemFree(path);
}

TEST_F(PathFinderTest, ResumableSearchBelongsToItsCaller)
{
    int32_t count = 0;
    CellPoint* path = m_cells->GetPath(600, 500, 620, 500, &count, kCellBlocked, 1);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(Take(path, count).back(), std::make_pair(620, 500));

    // A goal shut in a wide box: its search runs longer than one call.
    for (int32_t r = 40; r < 44; ++r)
        BlockRing(620, 500, r);
    // The rings leave 79 * 79 = 6241 free cells round the goal, so its side does not run dry early
    // as in EnclosedGoalFailsAtOnce. Null here means unfinished, which HasStoredSearch tells apart
    // from no path.
    path = m_cells->GetPath(540, 500, 620, 500, &count, kCellBlocked, 7);
    EXPECT_EQ(path, nullptr);
    ASSERT_TRUE(m_cells->HasStoredSearch());
    // Another caller does not take over the kept search.
    EXPECT_EQ(m_cells->GetPath(600, 300, 620, 300, &count, kCellBlocked, 8), nullptr);
    // Caller 8 got null although its way is clear, as the straight walk by FindPath below shows:
    // the search kept for caller 7 holds it off.
    EXPECT_TRUE(m_cells->HasStoredSearch());
    // The owner continues it; after 4096 iterations in all it is given up.
    EXPECT_EQ(m_cells->GetPath(540, 500, 620, 500, &count, kCellBlocked, 7), nullptr);
    EXPECT_FALSE(m_cells->HasStoredSearch());
    EXPECT_EQ(m_cells->GetPath(540, 500, 620, 500, &count, kCellBlocked, 7), nullptr);
    ASSERT_TRUE(m_cells->HasStoredSearch());
    // A straight walk leaves it; a search of FindPath reuses the nodes and
    // drops it.
    path = m_cells->FindPath(600, 300, 620, 300, &count, kCellBlocked, 0, nullptr);
    ASSERT_NE(path, nullptr);
    MemFree(path);
    EXPECT_TRUE(m_cells->HasStoredSearch());
    // This cell is on the direct line, so the same request now needs a real search.
    Block(610, 300);
    path = m_cells->FindPath(600, 300, 620, 300, &count, kCellBlocked, 0, nullptr);
    ASSERT_NE(path, nullptr);
    MemFree(path);
    EXPECT_FALSE(m_cells->HasStoredSearch());
}

} // namespace

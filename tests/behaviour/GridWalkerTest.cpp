#include "BehaviourFixture.h"

#include "behaviour/CrawlBehaviour.h"
#include "behaviour/GridWalker.h"
#include "shell/AgentWiring.h"

#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int32_t, int32_t>;

class GridWalkerTest : public BehaviourFixture {
protected:
    void TearDown() override
    {
        SetGridWalkerFactory(nullptr);
        BehaviourFixture::TearDown();
    }
    static void Block(int32_t column, int32_t row) { s_cells->CellAt(column, row).flags |= kCellBlocked; }
    // The cursor cells of `Step` until the goal (included), a stop or
    // `limit` steps; the last result in `result`.
    static std::vector<Cell> Walk(CGridWalker& walker, int32_t limit, int32_t* result)
    {
        std::vector<Cell> cells;
        *result = 1;
        while (*result == 1 && int32_t(cells.size()) < limit) {
            *result = walker.Step();
            if (*result != 0)
                cells.emplace_back(walker.CursorColumn, walker.CursorRow);
        }
        return cells;
    }
};

} // namespace

TEST_F(GridWalkerTest, StartOnTheGoalIsReachedAtOnce)
{
    CGridWalker walker(s_cells);
    walker.Init(700, 500, 700, 500, kCellBlocked);
    EXPECT_EQ(walker.Step(), 2);
    EXPECT_EQ(Cell(walker.CursorColumn, walker.CursorRow), Cell(700, 500));
}

TEST_F(GridWalkerTest, FreeLinesReachTheGoalCellByCell)
{
    struct Case {
        int32_t goalColumn, goalRow;
    };
    // Column-major and row-major, both signs.
    const Case cases[] = {{706, 503}, {694, 498}, {702, 508}, {699, 493}};
    for (const Case& c : cases) {
        CGridWalker walker(s_cells);
        walker.Init(700, 500, c.goalColumn, c.goalRow, kCellBlocked);
        int32_t result = 0;
        const std::vector<Cell> cells = Walk(walker, 50, &result);
        EXPECT_EQ(result, 2);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.back(), Cell(c.goalColumn, c.goalRow));
        EXPECT_EQ(int32_t(cells.size()), std::max(std::abs(c.goalColumn - 700), std::abs(c.goalRow - 500)));
        Cell previous(700, 500);
        for (const Cell& cell : cells) {
            EXPECT_LE(std::abs(cell.first - previous.first), 1);
            EXPECT_LE(std::abs(cell.second - previous.second), 1);
            previous = cell;
        }
    }
}

TEST_F(GridWalkerTest, SingleBlockedCellOnASlantedLineIsPassedInTwoMoves)
{
    // The line from (700, 500) to (710, 505) runs (701, 501), (702, 501),
    // (703, 502), ...
    Block(702, 501);
    CGridWalker walker(s_cells);
    walker.Init(700, 500, 710, 505, kCellBlocked);
    EXPECT_EQ(walker.Step(), 1);
    EXPECT_EQ(Cell(walker.CursorColumn, walker.CursorRow), Cell(701, 501));
    // Round the blocked cell through the free neighbour nearest to the
    // next line cell, then onto it: no edge following.
    EXPECT_EQ(walker.Step(), 1);
    EXPECT_EQ(Cell(walker.CursorColumn, walker.CursorRow), Cell(702, 502));
    EXPECT_EQ(Cell(walker.PendingColumn, walker.PendingRow), Cell(703, 502));
    EXPECT_EQ(walker.Step(), 1);
    EXPECT_EQ(Cell(walker.CursorColumn, walker.CursorRow), Cell(703, 502));
    EXPECT_EQ(walker.Mode, 0);
    int32_t result = 0;
    EXPECT_EQ(Walk(walker, 10, &result).back(), Cell(710, 505));
    EXPECT_EQ(result, 2);
}

TEST_F(GridWalkerTest, FollowsAWallAcrossTheLineAndLeavesIt)
{
    // A wall of column 705 from row 497 to 503 across the line from
    // (700, 500) to (710, 500).
    for (int32_t row = 497; row <= 503; ++row)
        Block(705, row);
    CGridWalker walker(s_cells);
    walker.Init(700, 500, 710, 500, kCellBlocked);
    int32_t result = 0;
    const std::vector<Cell> cells = Walk(walker, 40, &result);
    EXPECT_EQ(result, 2);
    const std::vector<Cell> expected = {
        {701, 500}, {702, 500}, {703, 500}, {704, 500},
        // Heading 5 first: down the near side of the wall,
        {704, 501}, {704, 502}, {704, 503}, {704, 504},
        // round its end (a failed round turns the heading),
        {705, 504}, {706, 504},
        // up the far side until it crosses the line from the hit cell to
        // the goal no farther from the goal than the hit cell,
        {706, 503}, {706, 502}, {706, 501}, {706, 500},
        // and on along a fresh line.
        {707, 500}, {708, 500}, {709, 500}, {710, 500}};
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(walker.HitColumn, 705);
    EXPECT_EQ(walker.HitRow, 500);
    EXPECT_EQ(walker.Mode, 0);
}

TEST_F(GridWalkerTest, EnclosedCursorIsStuck)
{
    for (const auto& n : CGridWalker::kNeighbours)
        Block(700 + n[0], 500 + n[1]);
    CGridWalker walker(s_cells);
    walker.Init(700, 500, 710, 500, kCellBlocked);
    EXPECT_EQ(walker.Step(), 0);
    EXPECT_EQ(Cell(walker.CursorColumn, walker.CursorRow), Cell(700, 500));
}

TEST_F(GridWalkerTest, CellsOutsideTheGridAreBlocked)
{
    CGridWalker walker(s_cells);
    walker.Init(600, 0, 600, 0, kCellBlocked);
    // Rows below 0 or past the last, and cells left of the row or beyond its
    // 1024 cells.
    EXPECT_TRUE(walker.IsBlocked(600, -1));
    EXPECT_TRUE(walker.IsBlocked(99, 100));
    EXPECT_TRUE(walker.IsBlocked(100 + 1025, 100));
    EXPECT_TRUE(walker.IsBlocked(600, kCellRows));
    EXPECT_FALSE(walker.IsBlocked(600, 500));
    EXPECT_EQ(walker.IsNextToWall(600, 0), 1);
    // A goal beyond the top edge: the walker keeps inside, along the edge.
    walker.Init(620, 20, 620, -40, 0);
    int32_t result = 0;
    for (const Cell& cell : Walk(walker, 200, &result))
        EXPECT_TRUE(ValidCell(cell.first, cell.second)) << cell.first << "," << cell.second;
    // Without a cell grid every cell is blocked.
    CGridWalker none(nullptr);
    none.Init(700, 500, 710, 500, kCellBlocked);
    EXPECT_EQ(none.Step(), 0);
}

TEST_F(GridWalkerTest, CrawlerFollowsTheWallWithAGridWalker)
{
    InstallGridWalker();
    for (int32_t row = 490; row <= 510; ++row)
        Block(601, row);
    CNpc& npc = Npc(600, 500);
    CCrawlerBehaviour crawler;
    crawler.Attach(npc);
    crawler.CrawlDirection = 12; // (+1, 0), into the wall
    crawler.Tick();
    ASSERT_NE(crawler.Walker, nullptr);
    EXPECT_NE(dynamic_cast<CGridWalker*>(crawler.Walker.get()), nullptr);
    EXPECT_GT(npc.Walkcount, 0);
    EXPECT_FALSE(s_cells->CellAt(npc.CellDestinationX, npc.CellDestinationY).flags & kCellBlocked);
}

// The grid walker: leads a crawling behaviour from a cell towards a goal
// cell without a path search. It follows the straight line to the goal;
// where the line runs into blocked cells it walks along their edge until it
// may leave it again no farther from the goal than where it met them. Each
// `Step` moves its cursor by one cell.
#pragma once

#include "behaviour/CrawlBehaviour.h"

#include <cstdint>

class CCellManager;
struct CellRecord;

class CGridWalker : public IGridWalker {
public:
    // Takes the cell data of the cell grid (null: every cell is blocked).
    explicit CGridWalker(CCellManager* cells = nullptr);

    void Init(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow, int32_t mask);
    // 0 stuck, 1 the cursor moved to the next cell to go to, 2 the cursor is
    // on the goal.
    int32_t Step() override;
    // One of the eight neighbours is blocked.
    int32_t IsNextToWall(int32_t column, int32_t row) const;
    // Cells outside the grid count as blocked.
    bool IsBlocked(int32_t column, int32_t row) const;

    // Neighbour table of the edge following.
    static constexpr int32_t kNeighbours[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {-1, 0},
                                                  {-1, 1}, {0, 1},  {1, 1},   {1, 0}};

    int32_t Column = 0, Row = 0;
    int32_t GoalColumn = 0, GoalRow = 0;
    int32_t Mask = 0;
    // 0 on the line, 1 just met an obstacle, 2 and more the edge steps.
    int32_t Mode = 0;
    int32_t HitColumn = 0, HitRow = 0;
    int32_t Heading = 0;
    int32_t PivotColumn = 0, PivotRow = 0;
    int32_t PendingColumn = -1, PendingRow = -1;

private:
    void SetUpLine();
    void LineStep();
    bool AtGoal() const { return Column == GoalColumn && Row == GoalRow; }
    // Round the single blocked cell at the hit: true when a free neighbour
    // of P next to Q was taken (Q pending).
    bool PassSingleCell(int32_t pColumn, int32_t pRow);
    // The edge following of modes 1 and above; false when boxed in.
    bool FollowEdge();
    bool MayLeaveEdge(int32_t fromColumn, int32_t fromRow) const;
    void Publish();

    // The line stepper.
    int32_t m_deltaColumn = 0, m_deltaRow = 0;
    int32_t m_error = 0;
    int32_t m_twoMinor = 0, m_twoMinorMinusMajor = 0;
    int32_t m_minorSign = 1;
    int32_t m_majorStep = 1;
    bool m_columnMajor = true;

    const CellRecord* m_cells = nullptr;
};

// A grid walker over g_CellManager, the crawling behaviours' walker.
std::unique_ptr<IGridWalker> MakeGridWalker(int32_t column, int32_t row, int32_t targetColumn, int32_t targetRow,
                                            uint32_t mask);

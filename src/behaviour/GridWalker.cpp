/*
 * Traces a cursor with a line stepper and an edge follower that share Column and Row, Mode telling
 * which one is in charge. Init must come first, as it sets up the line and publishes the start
 * cell. Step then tries the line, slips past a single blocked cell if it can, and otherwise hands
 * over to FollowEdge, which returns to Mode 0 with a fresh line once MayLeaveEdge agrees. Moves
 * become visible to the crawl through Publish alone.
 */
#include "behaviour/GridWalker.h"

#include "world/CellManager.h"

#include <cstdlib>

namespace {

// The squared distance serves for comparisons, so no root is taken; the products are formed in 64
// bits to keep them from overflowing.
int64_t GridWalkerDistance2(int32_t c1, int32_t r1, int32_t c2, int32_t r2)
{
    const int64_t dc = c2 - c1, dr = r2 - r1;
    return dc * dc + dr * dr;
}


} // namespace

// Without a cell manager a walker is still returned, but with all cells blocked its Step answers 0
// unless it starts on the goal.
std::unique_ptr<IGridWalker> MakeGridWalker(int32_t column, int32_t row, int32_t targetColumn, int32_t targetRow,
                                            uint32_t mask)
{
    auto walker = std::make_unique<CGridWalker>(g_CellManager);
    walker->Init(column, row, targetColumn, targetRow, int32_t(mask));
    return walker;
}

CGridWalker::CGridWalker(CCellManager* cells) : m_cells(cells ? cells->Cells() : nullptr) {}

void CGridWalker::Init(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow, int32_t mask)
{
    Column = startColumn;
    Row = startRow;
    GoalColumn = goalColumn;
    GoalRow = goalRow;
    Mask = mask;
    Mode = 0;
    PendingColumn = PendingRow = -1;
    Heading = 0;
    SetUpLine();
    Publish();
}

bool CGridWalker::IsBlocked(int32_t column, int32_t row) const
{
    if (!m_cells || !ValidCell(column, row))
        return true;
    return (m_cells[CellIndex(column, row)].flags & uint32_t(Mask)) != 0;
}

int32_t CGridWalker::IsNextToWall(int32_t column, int32_t row) const
{
    for (const auto& n : kNeighbours)
        if (IsBlocked(column + n[0], row + n[1]))
            return 1;
    return 0;
}

// Prepares an integer Bresenham line from the current cell, along the axis with the larger
// distance. From (0,0) to (5,2) the error starts at -1 and changes by +4 on a straight step or -6
// on a diagonal one, so the rows at columns 1 to 5 are 0, 1, 1, 2, 2.
void CGridWalker::SetUpLine()
{
    m_deltaColumn = std::abs(GoalColumn - Column);
    m_deltaRow = std::abs(GoalRow - Row);
    m_columnMajor = m_deltaRow <= m_deltaColumn;
    int32_t major = 0, minor = 0;
    if (m_columnMajor) {
        major = m_deltaColumn;
        minor = m_deltaRow;
        m_majorStep = GoalColumn < Column ? -1 : 1;
        m_minorSign = GoalRow > Row ? 1 : -1;
    } else {
        major = m_deltaRow;
        minor = m_deltaColumn;
        m_majorStep = GoalRow < Row ? -1 : 1;
        m_minorSign = GoalColumn > Column ? 1 : -1;
    }
    m_twoMinor = 2 * minor;
    m_twoMinorMinusMajor = 2 * (minor - major);
    m_error = 2 * minor - major;
}

void CGridWalker::LineStep()
{
    int32_t& majorCoordinate = m_columnMajor ? Column : Row;
    int32_t& minorCoordinate = m_columnMajor ? Row : Column;
    majorCoordinate += m_majorStep;
    if (m_error < 0) {
        m_error += m_twoMinor;
    } else {
        m_error += m_twoMinorMinusMajor;
        minorCoordinate += m_minorSign;
    }
}

// P is the last free cell and Q, the current Column and Row, the free cell behind the hit. With P
// (10,5), hit (11,5) and Q (12,5), the free neighbour (11,4) has squared distance 2 to Q, so it is
// taken now and Q waits for the next Step. The line error already belongs to Q, so the line can go
// on from there.
bool CGridWalker::PassSingleCell(int32_t pColumn, int32_t pRow)
{
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t c = pColumn + kNeighbours[i][0], r = pRow + kNeighbours[i][1];
        if (IsBlocked(c, r))
            continue;
        const int64_t d = GridWalkerDistance2(c, r, Column, Row);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // A squared distance above 2 means the neighbour does not touch Q, and the detour would need
    // more than one cell.
    if (best < 0 || bestDistance > 2)
        return false;
    PendingColumn = Column;
    PendingRow = Row;
    Column = pColumn + kNeighbours[best][0];
    Row = pRow + kNeighbours[best][1];
    return true;
}

bool CGridWalker::MayLeaveEdge(int32_t fromColumn, int32_t fromRow) const
{
    const int64_t gc = GoalColumn - HitColumn, gr = GoalRow - HitRow;
    // The sign tells on which side of the line from hit to goal a cell lies. With the hit at (4,4)
    // and the goal at (10,4), moving from (6,5) to (7,4) changes it from 6 to 0, which counts as
    // crossing; the squared goal distance 9 is within the hit's 36, so the edge is left.
    const auto side = [&](int32_t c, int32_t r) { return int64_t(r - HitRow) * gc - int64_t(c - HitColumn) * gr; };
    const int64_t before = side(fromColumn, fromRow), after = side(Column, Row);
    // Compared by sign: the product of two sides overflows 32 bits.
    const bool crossed = before == 0 || after == 0 || (before < 0) != (after < 0);
    const bool onVerticalLine = GoalColumn == HitColumn && Column == HitColumn;
    return (crossed || onVerticalLine) &&
           GridWalkerDistance2(Column, Row, GoalColumn, GoalRow) <=
               GridWalkerDistance2(HitColumn, HitRow, GoalColumn, GoalRow);
}

bool CGridWalker::FollowEdge()
{
    if (Mode == 1) {
        Heading = 5;
        PivotColumn = Column;
        PivotRow = Row;
    }
    for (int32_t round = 0; round < 3; ++round) {
        const int32_t h = Heading;
        // Tries the directions just before, at and just after the heading, then turns the heading
        // by two for the next round. From 5 the rounds try 4, 5, 6, then 6, 7, 0, then 0, 1, 2.
        const int32_t tries[3] = {(h + 7) % 8, h, (h + 1) % 8};
        for (int32_t t = 0; t < 3; ++t) {
            const int32_t* n = kNeighbours[tries[t]];
            const int32_t c = PivotColumn + n[0], r = PivotRow + n[1];
            // A free cell away from any wall is refused, or the walker would lose the edge it
            // follows.
            if (IsBlocked(c, r) || !IsNextToWall(c, r))
                continue;
            PivotColumn = c;
            PivotRow = r;
            if (t == 0)
                Heading = (h + 6) % 8;
            const int32_t fromColumn = Column, fromRow = Row;
            Column += n[0];
            Row += n[1];
            // Mode passes 1 here, so the next call keeps Heading instead of starting again at 5.
            ++Mode;
            if (MayLeaveEdge(fromColumn, fromRow)) {
                SetUpLine();
                Mode = 0;
            }
            return true;
        }
        Heading = (h + 2) % 8;
    }
    return false;
}

int32_t CGridWalker::Step()
{
    if (AtGoal())
        return 2;
    // Q was found free when it was stored, so it is taken without a new test.
    if (PendingColumn != -1) {
        Column = PendingColumn;
        Row = PendingRow;
        PendingColumn = PendingRow = -1;
        Publish();
        return AtGoal() ? 2 : 1;
    }
    bool done = false;
    if (Mode == 0) {
        const int32_t pColumn = Column, pRow = Row;
        LineStep();
        if (!IsBlocked(Column, Row)) {
            done = true;
        } else {
            HitColumn = Column;
            HitRow = Row;
            LineStep();
            if (!IsBlocked(Column, Row) && PassSingleCell(pColumn, pRow)) {
                done = true;
            } else {
                // Both line steps are undone. The line error is not, which is harmless because
                // SetUpLine rebuilds it before Mode returns to 0.
                Column = pColumn;
                Row = pRow;
                Mode = 1;
            }
        }
    }
    if (!done && !FollowEdge()) {
        Publish();
        return 0;
    }
    Publish();
    return AtGoal() ? 2 : 1;
}

void CGridWalker::Publish()
{
    CursorColumn = Column;
    CursorRow = Row;
}

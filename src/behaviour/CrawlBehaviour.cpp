/*
 * Moves a crawling agent by one decision per call, using either CrawlDirection or a Walker. While
 * no walker exists the agent goes straight; at an obstacle Crawl makes one, and later calls follow
 * its cursor until it fails or returns to its start, when DropWalkerAndTurn picks a new straight
 * direction. The mine dropper wraps the same Crawl with a timer and a mine count.
 */
#include "behaviour/CrawlBehaviour.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "behaviour/BehaviourSteps.h"
#include "core/RandomTable.h"
#include "world/CellManager.h"

#include <algorithm>

namespace {

GridWalkerFactory g_walkerFactory = nullptr;

// A point on the border of the grid, by a random pick of eight; kept
// inside the grid's columns.
void BorderTarget(int32_t u, int32_t v, int32_t* tu, int32_t* tv)
{
    // A -1 keeps the agent's own coordinate on that axis, and oversized values are cut to the last
    // row or column. The column range shifts with the row, so the row must be settled first.
    static const int32_t kPicks[8][2] = {{-1, 0},   {0, 0},       {0, -1},    {0, 2048},
                                         {-1, 2048}, {1025, 2048}, {1025, -1}, {1025, 0}};
    const int32_t* pick = kPicks[Rand() % 8];
    const int32_t row = std::clamp(pick[1] < 0 ? v : pick[1], 0, kCellRows - 1);
    const int32_t column = pick[0] < 0 ? u : pick[0];
    *tv = row;
    *tu = std::clamp(column, row, row + kCellColumns - 1);
}

} // namespace

void SetGridWalkerFactory(GridWalkerFactory factory)
{
    g_walkerFactory = factory;
}

GridWalkerFactory GetGridWalkerFactory()
{
    return g_walkerFactory;
}

CCrawlBehaviour::CCrawlBehaviour(int32_t mask) : CrawlDirection(Rand() % 16), CrawlMask(mask) {}

void CCrawlBehaviour::Think()
{
    Crawl(false, 0, 0);
}

// CrawlDirection is passed by reference, so the direction found here is also the one the next
// straight run starts with.
void CCrawlBehaviour::DropWalkerAndTurn()
{
    Walker.reset();
    if (!TryDirections(*agent, CrawlDirection))
        AgentAct::StandStill(*agent);
}

void CCrawlBehaviour::Crawl(bool toGoal, int32_t goalColumn, int32_t goalRow)
{
    CAgent& a = *agent;
    if (!IsBehaviourPromoted(a))
        return;
    const int32_t c = a.CellX(), r = a.CellY();
    if (Walker) {
        const int32_t result = Walker->Step();
        if ((result == 1 || result == 2) &&
            (Walker->CursorColumn != WalkerStartColumn || Walker->CursorRow != WalkerStartRow) &&
            StepToward(a, Walker->CursorColumn, Walker->CursorRow))
            return;
        DropWalkerAndTurn();
        return;
    }
    // The straight run also stops at the 0x10 flag, which the masks 3 and 7 given to the walker
    // leave out.
    if (g_CellManager && g_CellManager->CanStep(c, r, CrawlDirection, uint32_t(CrawlMask) | 0x10)) {
        StepInDirection(a, CrawlDirection);
        return;
    }
    int32_t tu = goalColumn, tv = goalRow;
    if (!toGoal)
        BorderTarget(c, r, &tu, &tv);
    if (g_walkerFactory)
        Walker = g_walkerFactory(c, r, tu, tv, uint32_t(CrawlMask));
    // Recorded so that later calls can tell when the cursor has gone full circle.
    WalkerStartColumn = c;
    WalkerStartRow = r;
    if (Walker) {
        const int32_t result = Walker->Step();
        if ((result == 1 || result == 2) && StepToward(a, Walker->CursorColumn, Walker->CursorRow))
            return;
    }
    DropWalkerAndTurn();
}

// The first mine is due after 20 to 39 promoted calls; the timer stands still while the agent is
// not promoted.
CMineDropperBehaviour::CMineDropperBehaviour() : CCrawlBehaviour(3), MineTimer(Rand() % 20 + 20) {}

void CMineDropperBehaviour::Think()
{
    CAgent& a = *agent;
    if (!IsBehaviourPromoted(a))
        return;
    if (MinesLeft == 0) {
        Crawl(false, 0, 0);
        return;
    }
    const int32_t c = a.CellX(), r = a.CellY();
    if (MineTimer > 0)
        --MineTimer;
    const bool door = g_CellManager && ValidCell(c, r) && (g_CellManager->CellAt(c, r).flags & kCellClosedDoor);
    // A mine is laid when the timer has run out, or early on a closed door whose column and row
    // both differ from those of the last mine.
    if (MineTimer != 0 && !(c != LastMineColumn && r != LastMineRow && door)) {
        Crawl(false, 0, 0);
        return;
    }
    if (HasSpecialAction(a))
        AgentAct::PlayAction(a, kActionSpecial, 1);
    else
        AgentAct::StandStill(a);
    LastMineColumn = c;
    LastMineRow = r;
    --MinesLeft;
    AgentAct::LayMine(a);
    MineTimer = Rand() % 50 + 500;
}

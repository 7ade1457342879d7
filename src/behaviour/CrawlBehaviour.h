// Crawling behaviours: the agent runs straight until something blocks it,
// then follows the obstacle with a grid walker towards a far point, and
// drops the walker when it comes back to where the walker started. The mine
// dropper crawls and now and then lays a mine.
#pragma once

#include "agents/AgentComponents.h"

#include <cstdint>
#include <memory>

// What the crawl needs of the grid walker: a cursor cell that follows the
// obstacle one step per `Step`, which answers 0 (stuck or nowhere to go),
// 1 or 2 (the cursor moved).
class IGridWalker {
public:
    virtual ~IGridWalker() = default;
    virtual int32_t Step() = 0;

    int32_t CursorColumn = -1;
    int32_t CursorRow = -1;
};

// Makes a walker from the start cell towards the target cell over cells
// free of `mask`; null when none is made (the crawl then turns instead).
using GridWalkerFactory = std::unique_ptr<IGridWalker> (*)(int32_t column, int32_t row, int32_t targetColumn,
                                                           int32_t targetRow, uint32_t mask);
void SetGridWalkerFactory(GridWalkerFactory factory);
GridWalkerFactory GetGridWalkerFactory();

class CCrawlBehaviour : public CAgentBehaviour {
public:
    explicit CCrawlBehaviour(int32_t mask = 3);

    // Crawlers react every frame.
    void Tick() override { Think(); }
    void Think() override;

    int32_t CrawlDirection;
    std::unique_ptr<IGridWalker> Walker;
    int32_t CrawlMask;
    int32_t WalkerStartColumn = -1, WalkerStartRow = -1;

protected:
    // One crawl step; a new walker heads for the goal when one is given,
    // else for a random point on the border.
    void Crawl(bool toGoal, int32_t goalColumn, int32_t goalRow);

private:
    void DropWalkerAndTurn();
};

struct CCrawlerBehaviour : CCrawlBehaviour {
    CCrawlerBehaviour() : CCrawlBehaviour(3) {}
};
struct CRoomCrawlerBehaviour : CCrawlBehaviour {
    CRoomCrawlerBehaviour() : CCrawlBehaviour(7) {}
};

class CMineDropperBehaviour : public CCrawlBehaviour {
public:
    CMineDropperBehaviour();
    void Think() override;

    int32_t MinesLeft = 20;
    int32_t LastMineColumn = -1, LastMineRow = -1;
    int32_t MineTimer;
};

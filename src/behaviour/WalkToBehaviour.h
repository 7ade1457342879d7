// The walk-to behaviour that script orders push: it takes its agent to a
// goal cell (placing it there when the walk takes too long or the agent is
// out of view) and then gives the agent back the behaviour it had.
#pragma once

#include "behaviour/CrawlBehaviour.h"

class CWalkToBehaviour : public CCrawlBehaviour {
public:
    // The start cell sets the first crawl direction (column -1: random).
    CWalkToBehaviour(int32_t goalColumn, int32_t goalRow, int32_t goalMap, std::unique_ptr<CAgentBehaviour> previous,
                     int32_t startColumn, int32_t startRow);

    void Think() override;
    // Puts the previous behaviour back into the agent's slot; the walk-to
    // behaviour is destroyed by it and must not be touched afterwards.
    void RestorePrevious();

    int32_t GoalColumn, GoalRow, GoalMap;
    std::unique_ptr<CAgentBehaviour> Previous;
    int32_t StartDelay = 4;
    int32_t TicksRun = 0;

private:
    // Places the agent on the goal and restores the previous behaviour.
    void Finish();
};

// When a walk-to behaviour is in charge of the agent, the behaviour it
// parked takes over again.
void RestoreParkedBehaviour(CAgent& agent);

// The direction sector from one cell to another, as the walk-to starts.
int32_t CellSector(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow);

/*
 * Takes an agent to a goal cell within a time limit and then hands its behaviour slot back. Think
 * counts ticks, waits out a start delay and calls Crawl whenever Walkcount is down to 0; Finish
 * sets the goal position and restores the parked behaviour. Restoring destroys the running object,
 * so Think returns right after Finish.
 */
#include "behaviour/WalkToBehaviour.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentMovement.h"
#include "behaviour/BehaviourSteps.h"
#include "core/Config.h"
#include "core/RandomTable.h"

#include <cmath>

int32_t CellSector(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow)
{
    const double dc = goalColumn - startColumn;
    const double dr = goalRow - startRow;
    double a = 0;
    if (dc != 0 || dr != 0)
        a = std::acos(dc / std::sqrt(dc * dc + dr * dr)) * 180.0 / M_PI;
    // acos covers only 0 to 180 degrees, so goals on a higher row are mirrored. Along rising
    // columns a is 0 and 292.5 / 22.5 gives 13; along rising rows a is 270 and 562.5 / 22.5 = 25
    // wraps to 9.
    if (startRow < goalRow)
        a = 360.0 - a;
    return int32_t((a + 292.5) * 16.0 / 360.0) % 16;
}

CWalkToBehaviour::CWalkToBehaviour(int32_t goalColumn, int32_t goalRow, int32_t goalMap,
                                   std::unique_ptr<CAgentBehaviour> previous, int32_t startColumn, int32_t startRow)
    : CCrawlBehaviour(3), GoalColumn(goalColumn), GoalRow(goalRow), GoalMap(goalMap), Previous(std::move(previous))
{
    if (startColumn != -1)
        CrawlDirection = CellSector(startColumn, startRow, goalColumn, goalRow);
}

void CWalkToBehaviour::RestorePrevious()
{
    CAgent* owner = agent;
    if (!owner || owner->m_behaviour.get() != this)
        return;
    // Previous has to leave this object before the swap, or it would be destroyed with it. A null
    // one leaves the slot empty.
    std::unique_ptr<CAgentBehaviour> self = std::move(Previous);
    if (self)
        self->agent = owner;
    // `self` takes this object from the slot and frees it on leaving.
    owner->m_behaviour.swap(self);
}

void RestoreParkedBehaviour(CAgent& agent)
{
    if (auto* walkTo = dynamic_cast<CWalkToBehaviour*>(agent.m_behaviour.get()))
        walkTo->RestorePrevious();
}

void CWalkToBehaviour::Finish()
{
    AgentAct::SetPosition(*agent, GoalColumn, GoalRow, GoalMap);
    RestorePrevious();
}

void CWalkToBehaviour::Think()
{
    CAgent& a = *agent;
    ++TicksRun;
    const int32_t rate = g_Config ? g_Config->gameRate : 24;
    const bool visual = HasVisual(a);
    // TicksRun also counts the start delay and the waits on Walkcount: at a rate of 24 the 49th
    // call ends the walk.
    if (!IsBehaviourPromoted(a) || TicksRun > 2 * rate ||
        (visual && (VisualFullyTransparent(static_cast<const CNpc&>(a)) || !VisualInView(static_cast<const CNpc&>(a))))) {
        Finish();
        return;
    }
    if (StartDelay > 0) {
        --StartDelay;
        return;
    }
    if (a.Walkcount > 0)
        return;
    if (!HasVisual(a) || !VisualInView(static_cast<const CNpc&>(a)) || (a.CellX() == GoalColumn && a.CellY() == GoalRow)) {
        Finish();
        return;
    }
    Crawl(true, GoalColumn, GoalRow);
}

/*
 * Ties guards to a home cell, recorded when they attach or, while HomeColumn is still -1, on a
 * later Think inside the guard bounds. A guard near home hands the step to the table behaviour,
 * which picks its action; farther off it walks back. A strict guard just walks back, and leaving
 * the bounds wipes its home, so its next position inside them becomes the new one.
 */
#include "behaviour/GuardBehaviour.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "behaviour/BehaviourSteps.h"

namespace {

void RecordHome(const CAgent& agent, int32_t* column, int32_t* row)
{
    const bool inside = InGuardBounds(agent.TrueX(), agent.TrueY());
    *column = inside ? agent.CellX() : -1;
    *row = inside ? agent.CellY() : -1;
}

} // namespace

bool InGuardBounds(int32_t x, int32_t y)
{
    return x >= 0 && x <= 32127 && y >= 0 && y <= 64895;
}

void CGuardBehaviour::Attach(CAgent& owner)
{
    CTableBehaviour::Attach(owner);
    RecordHome(owner, &HomeColumn, &HomeRow);
}

void CGuardBehaviour::Think()
{
    CAgent& a = *agent;
    if (!InGuardBounds(a.TrueX(), a.TrueY()))
        return;
    if (HomeColumn < 0)
        RecordHome(a, &HomeColumn, &HomeRow);
    // Far from the view a guard stays where it is.
    if (!IsBehaviourPromoted(a))
        return;
    // Sight is tested first, so a guard re-homes to its present cell only when beyond both its
    // sight and 128 cells.
    const int32_t d = CellDistance(a.CellX(), a.CellY(), HomeColumn, HomeRow);
    if (d <= AgentAct::Sight(a))
        CTableBehaviour::Think();
    else if (d > 128)
        RecordHome(a, &HomeColumn, &HomeRow);
    else
        StepToward(a, HomeColumn, HomeRow);
}

void CStrictGuardBehaviour::Attach(CAgent& owner)
{
    CAgentBehaviour::Attach(owner);
    RecordHome(owner, &HomeColumn, &HomeRow);
}

void CStrictGuardBehaviour::Think()
{
    CAgent& a = *agent;
    if (!InGuardBounds(a.TrueX(), a.TrueY())) {
        HomeColumn = HomeRow = -1;
        return;
    }
    if (HomeColumn < 0)
        RecordHome(a, &HomeColumn, &HomeRow);
    if (!IsBehaviourPromoted(a))
        return;
    if (CellDistance(a.CellX(), a.CellY(), HomeColumn, HomeRow) > 2)
        StepToward(a, HomeColumn, HomeRow);
}

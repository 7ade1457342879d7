/*
 * Turns a wish to move into one legal cell step. TryDirections and StepToward ask the cell manager
 * which directions are open and hand the chosen one to StepInDirection, the one place here that
 * changes the agent's position. Both leave an agent that is not promoted untouched, but they
 * report it differently: the first answers false, the second true.
 */
#include "behaviour/BehaviourSteps.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "world/CellManager.h"

#include <algorithm>
#include <cmath>

bool IsBehaviourPromoted(const CAgent& agent)
{
    return agent.PriorityRing == 1;
}

bool HasVisual(const CAgent& agent)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    return npc && npc->m_visualizer;
}

bool HasSpecialAction(const CAgent& agent)
{
    return agent.GetClass() && agent.GetClass()->HasAction(kActionSpecial);
}

int32_t CellDistance(int32_t u1, int32_t v1, int32_t u2, int32_t v2)
{
    return int32_t(OctagonalDistance(u2 - u1, v2 - v1));
}

// The first frame is applied by hand: Fx and Fy advance by one delta, X and Y follow truncated,
// and Walkcount drops by one to account for it.
void StepInDirection(CAgent& agent, int32_t d)
{
    agent.SetDirection(d);
    agent.CurrentAction = 1;
    AgentAct::StartStep(agent, d);
    agent.Fx += agent.CellDx;
    agent.Fy += agent.CellDy;
    agent.X = int32_t(agent.Fx);
    agent.Y = int32_t(agent.Fy);
    --agent.Walkcount;
}

bool TryDirections(CAgent& agent, int32_t& d)
{
    if (!IsBehaviourPromoted(agent) || !g_CellManager)
        return false;
    for (int32_t i = 0; i < 16; ++i) {
        // The double modulo also brings a negative start into range: -1 becomes 15, and 14 tries
        // 14, 15, 0 and so on.
        const int32_t k = ((d + i) % 16 + 16) % 16;
        if (g_CellManager->CanStep(agent.CellX(), agent.CellY(), k, kBehaviourStepMask)) {
            StepInDirection(agent, k);
            d = k;
            return true;
        }
    }
    return false;
}

bool StepToward(CAgent& agent, int32_t u, int32_t v)
{
    if (!IsBehaviourPromoted(agent))
        return true;
    const int32_t cu = agent.CellX();
    const int32_t cv = agent.CellY();
    int32_t best = CellDistance(cu, cv, u, v);
    int32_t chosen = -1;
    for (int32_t d = 0; d < kStepDirectionCount && g_CellManager; ++d) {
        const int32_t e = CellDistance(cu + kStepDirections[d].du, cv + kStepDirections[d].dv, u, v);
        // Equal distance is accepted, so the agent can slide sideways along an obstacle; among
        // equals the last direction wins.
        if (e <= best && g_CellManager->CanStep(cu, cv, d, kBehaviourStepMask)) {
            best = e;
            chosen = d;
        }
    }
    if (chosen < 0) {
        AgentAct::StandStill(agent);
        return false;
    }
    StepInDirection(agent, chosen);
    return true;
}

int32_t SectorToward(const CAgent& agent, int32_t x, int32_t y, int32_t distance)
{
    if (distance <= 0) {
        const auto* npc = dynamic_cast<const CNpc*>(&agent);
        return npc && npc->m_visualizer ? npc->m_visualizer->targetFacing & 15 : 0;
    }
    // The clamp keeps acos defined if the distance comes out shorter than the x offset.
    const double cosine = std::clamp(double(x - agent.TrueX()) / distance, -1.0, 1.0);
    double a = std::acos(cosine) * 180.0 / M_PI;
    if (agent.TrueY() < y)
        a = 360.0 - a;
    // The offset turns the angle so that sector 0 lies towards smaller y. A point straight to the
    // right has a = 0, t = 292 and sector 12; one straight to the left has a = 180, t = 472,
    // reduced to 112, and sector 4.
    const int32_t t = int32_t(a + 292.5);
    return ((t % 360) * 16) / 360;
}

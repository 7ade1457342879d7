#include "agents/AgentActions.h"

#include "agents/Agent.h"
#include "rules/Statistics.h"
#include "world/PathFinder.h"

#include <algorithm>

namespace {

TAgentActions g_actions;

constexpr int32_t kDefaultStepFrames = 8;

void PlaceOnCell(CAgent& agent, int32_t u, int32_t v, int32_t map)
{
    // The middle of the cell: x + y = 32 u + 16, y = 32 v + 16.
    const int32_t y = v * 32 + 16;
    const int32_t x = u * 32 + 16 - y;
    const int32_t mx = agent.MidpointValid ? agent.Mx : 0;
    const int32_t my = agent.MidpointValid ? agent.My : 0;
    agent.X = x - mx;
    agent.Y = y - my;
    agent.Fx = float(agent.X);
    agent.Fy = float(agent.Y);
    agent.Walkcount = 0;
    agent.CellDestinationX = u;
    agent.CellDestinationY = v;
    if (map >= 0)
        agent.CurrentMap = map;
}

void StepOnce(CAgent& agent, int32_t direction)
{
    const StepDirection& d = kStepDirections[direction & 15];
    agent.CellDx = float(d.worldX) / kDefaultStepFrames;
    agent.CellDy = float(d.worldY) / kDefaultStepFrames;
    agent.Walkcount = kDefaultStepFrames;
    agent.CellDestinationX = agent.CellX() + d.du;
    agent.CellDestinationY = agent.CellY() + d.dv;
}

} // namespace

const TAgentActions& AgentActions()
{
    return g_actions;
}

void SetAgentActions(const TAgentActions& actions)
{
    g_actions = actions;
}

namespace AgentAct {

bool MoveTo(CAgent& agent, int32_t u, int32_t v)
{
    return g_actions.moveTo && g_actions.moveTo(agent, u, v);
}

void SetPosition(CAgent& agent, int32_t u, int32_t v, int32_t map)
{
    if (g_actions.setPosition)
        g_actions.setPosition(agent, u, v, map);
    else
        PlaceOnCell(agent, u, v, map);
}

void Approach(CAgent& agent, int32_t target)
{
    if (g_actions.approach)
        g_actions.approach(agent, target);
}

void Flee(CAgent& agent, int32_t distance)
{
    if (g_actions.flee)
        g_actions.flee(agent, distance);
}

void SetRunning(CAgent& agent, int32_t on, int32_t keep)
{
    if (g_actions.setRunning)
        g_actions.setRunning(agent, on, keep);
    else if (on)
        agent.StateFlags |= SF_Running;
    else
        agent.StateFlags &= ~uint32_t(SF_Running);
}

void StandStill(CAgent& agent)
{
    if (g_actions.standStill)
        g_actions.standStill(agent);
    else
        agent.CurrentAction = 0;
}

void PlayAction(CAgent& agent, int32_t action, int32_t standStill)
{
    if (g_actions.playAction)
        g_actions.playAction(agent, action, standStill);
    else
        agent.CurrentAction = uint8_t(action);
}

void FaceAgent(CAgent& agent, int32_t target)
{
    if (g_actions.faceAgent)
        g_actions.faceAgent(agent, target);
}

void StartStep(CAgent& agent, int32_t direction)
{
    if (g_actions.startStep)
        g_actions.startStep(agent, direction);
    else
        StepOnce(agent, direction);
}

void CutPath(CAgent& agent, int32_t cells)
{
    if (g_actions.cutPath) {
        g_actions.cutPath(agent, cells);
        return;
    }
    auto* npc = dynamic_cast<CNpc*>(&agent);
    if (npc && int32_t(npc->m_path.size()) > 2 * cells) {
        npc->m_path.resize(size_t(2 * cells));
        npc->PathLength = cells;
    }
}

void SetPath(CAgent& agent, const int16_t* cells, int32_t count)
{
    if (g_actions.setPath) {
        g_actions.setPath(agent, cells, count);
        return;
    }
    if (auto* npc = dynamic_cast<CNpc*>(&agent)) {
        npc->m_path.assign(cells, cells + 2 * count);
        npc->PathLength = count;
        npc->PathNext = 0;
    }
}

void StartFight(CAgent& agent, int32_t target, int32_t mode)
{
    if (g_actions.startFight)
        g_actions.startFight(agent, target, mode);
}

void StopFight(CAgent& agent)
{
    if (g_actions.stopFight)
        g_actions.stopFight(agent);
    else
        agent.m_fight.reset();
}

bool CastSpell(CAgent& agent, int32_t spell, int32_t target)
{
    return g_actions.castSpell && g_actions.castSpell(agent, spell, target);
}

void DebugText(CAgent& agent, const char* text)
{
    if (g_actions.debugText)
        g_actions.debugText(agent, text);
}

void PlaySound(CAgent& agent, int32_t variant)
{
    if (g_actions.playSound)
        g_actions.playSound(agent, variant);
}

bool InView(const CAgent& agent)
{
    return g_actions.inView ? g_actions.inView(agent) : agent.IsPromoted();
}

void ClearInventory(CAgent& agent)
{
    if (g_actions.clearInventory)
        g_actions.clearInventory(agent);
}

void RegenerateInventory(CAgent& agent, int32_t mode)
{
    if (g_actions.regenerateInventory)
        g_actions.regenerateInventory(agent, mode);
}

void ReplaceInventory(CAgent& agent, int32_t level, int32_t type)
{
    if (g_actions.replaceInventory)
        g_actions.replaceInventory(agent, level, type);
}

void AddInstances(CAgent& agent, int32_t count, int32_t objectClass)
{
    if (g_actions.addInstances)
        g_actions.addInstances(agent, count, objectClass);
}

void EmptyInventory(CAgent& agent)
{
    if (g_actions.emptyInventory)
        g_actions.emptyInventory(agent);
}

void SetObjectVisibility(int32_t object, int32_t visible)
{
    if (g_actions.setObjectVisibility)
        g_actions.setObjectVisibility(object, visible);
}

void RefreshSight()
{
    if (g_actions.refreshSight)
        g_actions.refreshSight();
}

void NextMonologueLine()
{
    if (g_actions.nextMonologueLine)
        g_actions.nextMonologueLine();
}

void LayMine(CAgent& agent)
{
    if (g_actions.layMine)
        g_actions.layMine(agent);
}

int32_t Hearing(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->values.hearing : 0;
}

int32_t Sight(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->values.sight : 0;
}

} // namespace AgentAct

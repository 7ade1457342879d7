#include "agents/AgentActions.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/FightSeams.h"
#include "agents/Visualizer.h"
#include "effects/ExplosionManager.h"
#include "objects/ObjectManager.h"
#include "rules/Statistics.h"
#include "world/PathFinder.h"

#include <algorithm>

TAgentActions g_AgentActions;

namespace {


constexpr int32_t kDefaultStepFrames = 8;
constexpr int32_t kMineDropperDamage = 10;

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



namespace AgentAct {

bool MoveTo(CAgent& agent, int32_t u, int32_t v)
{
    return g_AgentActions.moveTo && g_AgentActions.moveTo(agent, u, v);
}

void SetPosition(CAgent& agent, int32_t u, int32_t v, int32_t map)
{
    if (g_AgentActions.setPosition)
        g_AgentActions.setPosition(agent, u, v, map);
    else
        PlaceOnCell(agent, u, v, map);
}

void Approach(CAgent& agent, int32_t target)
{
    if (g_AgentActions.approach)
        g_AgentActions.approach(agent, target);
}

void Flee(CAgent& agent, int32_t distance)
{
    if (g_AgentActions.flee)
        g_AgentActions.flee(agent, distance);
}

void SetRunning(CAgent& agent, int32_t on, int32_t keep)
{
    if (g_AgentActions.setRunning)
        g_AgentActions.setRunning(agent, on, keep);
    else if (on)
        agent.StateFlags |= SF_Running;
    else
        agent.StateFlags &= ~uint32_t(SF_Running);
}

void StandStill(CAgent& agent)
{
    if (g_AgentActions.standStill)
        g_AgentActions.standStill(agent);
    else
        agent.CurrentAction = 0;
}

void PlayAction(CAgent& agent, int32_t action, int32_t standStill)
{
    if (g_AgentActions.playAction)
        g_AgentActions.playAction(agent, action, standStill);
    else
        agent.CurrentAction = uint8_t(action);
}

void FaceAgent(CAgent& agent, int32_t target)
{
    if (g_AgentActions.faceAgent)
        g_AgentActions.faceAgent(agent, target);
}

void StartStep(CAgent& agent, int32_t direction)
{
    if (g_AgentActions.startStep)
        g_AgentActions.startStep(agent, direction);
    else
        StepOnce(agent, direction);
}

void CutPath(CAgent& agent, int32_t cells)
{
    auto* npc = dynamic_cast<CNpc*>(&agent);
    if (npc && int32_t(npc->m_path.size()) > 2 * cells) {
        npc->m_path.resize(size_t(2 * cells));
        npc->PathLength = cells;
    }
}

void SetPath(CAgent& agent, const int16_t* cells, int32_t count)
{
    if (auto* npc = dynamic_cast<CNpc*>(&agent)) {
        npc->m_path.assign(cells, cells + 2 * count);
        npc->PathLength = count;
        npc->PathNext = 0;
    }
}

void StartFight(CAgent& agent, int32_t target, int32_t mode)
{
    if (g_AgentActions.startFight)
        g_AgentActions.startFight(agent, target, mode);
}

void StopFight(CAgent& agent)
{
    if (g_AgentActions.stopFight)
        g_AgentActions.stopFight(agent);
    else
        agent.m_fight.reset();
}

bool CastSpell(CAgent& agent, int32_t spell, int32_t target)
{
    return g_AgentActions.castSpell && g_AgentActions.castSpell(agent, spell, target);
}

void DebugText(CAgent& agent, const char* text)
{
    if (g_AgentActions.debugText)
        g_AgentActions.debugText(agent, text);
}

void PlaySound(CAgent& agent, int32_t variant)
{
    if (auto* npc = dynamic_cast<CNpc*>(&agent); npc && npc->m_visualizer)
        npc->m_visualizer->PlaySound(variant);
}

void FloatText(CAgent& agent, const char* text, int32_t colour)
{
    if (auto* npc = dynamic_cast<CNpc*>(&agent); npc && npc->m_visualizer)
        npc->m_visualizer->FloatTextColoured(char(colour), "%s", text);
}

void ClearInventory(CAgent& agent)
{
    if (g_AgentActions.clearInventory)
        g_AgentActions.clearInventory(agent);
}

void RegenerateInventory(CAgent& agent, int32_t mode)
{
    if (g_AgentActions.regenerateInventory)
        g_AgentActions.regenerateInventory(agent, mode);
}

void ReplaceInventory(CAgent& agent, int32_t level, int32_t type)
{
    if (g_AgentActions.replaceInventory)
        g_AgentActions.replaceInventory(agent, level, type);
}

void AddInstances(CAgent& agent, int32_t count, int32_t objectClass)
{
    if (g_AgentActions.addInstances)
        g_AgentActions.addInstances(agent, count, objectClass);
}

void EmptyInventory(CAgent& agent)
{
    if (g_AgentActions.emptyInventory)
        g_AgentActions.emptyInventory(agent);
}

void SetObjectVisibility(int32_t object, int32_t visible)
{
    SetZandreObjectVisibility(object, visible);
}

void RefreshSight()
{
    if (g_AgentManager)
        g_AgentManager->RefreshSight();
}

void NextMonologueLine()
{
    if (g_AgentActions.nextMonologueLine)
        g_AgentActions.nextMonologueLine();
}

void LayMine(CAgent& agent)
{
    if (g_ExplosionManager)
        g_ExplosionManager->CreateExplosion(agent.m_alignment, agent.TrueX(), agent.TrueY(), agent.Height,
                                            kSpiderMineExplosion, kMineDropperDamage, 0, 0, agent.Index);
}

int32_t Hearing(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->Hearing : 0;
}

int32_t Sight(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->Sight : 0;
}

} // namespace AgentAct

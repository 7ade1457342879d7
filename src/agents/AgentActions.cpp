/*
 * Passes orders from scripts and behaviours on to the agent, its visualizer, its magic or a global
 * manager. Orders that need path data or a visualizer look for a CNpc with dynamic_cast and do
 * nothing for other kinds of agent. Where a manager, a component or a hook may be absent it is
 * tested first, so the order is dropped or answers false or zero. Path orders write the CNpc
 * fields directly, so they have to keep the cell list and its counters in step.
 */
#include "agents/AgentActions.h"

#include "agents/Agent.h"
#include "agents/AgentInventoryActions.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/FightSeams.h"
#include "agents/Visualizer.h"
#include "effects/ExplosionManager.h"
#include "objects/ObjectManager.h"
#include "rules/Statistics.h"

#include <algorithm>

TAgentActions g_AgentActions;

namespace {

constexpr int32_t kMineDropperDamage = 10;

} // namespace

namespace AgentAct {

bool MoveTo(CAgent& agent, int32_t u, int32_t v)
{
    return agent.MoveTo(u, v) != 0;
}

void SetPosition(CAgent& agent, int32_t u, int32_t v, int32_t map)
{
    agent.SetPosition(u, v, map);
}

void Approach(CAgent& agent, int32_t target)
{
    agent.Approach(target);
}

void Flee(CAgent& agent, int32_t distance)
{
    agent.Flee(distance);
}

void SetRunning(CAgent& agent, int32_t on, int32_t keep)
{
    agent.SetRunning(on, keep);
}

void StandStill(CAgent& agent)
{
    agent.StandStill();
}

void PlayAction(CAgent& agent, int32_t action, int32_t standStill)
{
    agent.PlayAction(action, standStill);
}

void FaceAgent(CAgent& agent, int32_t target)
{
    // An index without an agent leaves the facing as it was, as does a missing manager.
    if (const CAgent* other = g_AgentManager ? g_AgentManager->GetAgent(target) : nullptr)
        agent.FaceAgent(*other);
}

// The step a behaviour starts is the movement's straight step in the
// direction the visual was just turned to.
void StartStep(CAgent& agent, int32_t)
{
    // Without a visualizer there is no facing to step along, so nothing starts.
    if (auto* npc = dynamic_cast<CNpc*>(&agent); npc && npc->m_visualizer)
        npc->StartStep();
}

void CutPath(CAgent& agent, int32_t cells)
{
    auto* npc = dynamic_cast<CNpc*>(&agent);
    // Two numbers are stored per cell, so a path of 7 cells has 14 entries and a cut to 3 leaves
    // 6. A path that is already short enough is not touched, so resize does not lengthen it.
    if (npc && int32_t(npc->m_path.size()) > 2 * cells) {
        npc->m_path.resize(size_t(2 * cells));
        npc->PathLength = cells;
    }
}

void SetPath(CAgent& agent, const int16_t* cells, int32_t count)
{
    if (auto* npc = dynamic_cast<CNpc*>(&agent)) {
        // Copies count pairs, so the caller's array must hold 2 * count numbers and may go away
        // afterwards. PathNext starts again at 0 because the old position belonged to the old
        // path.
        npc->m_path.assign(cells, cells + 2 * count);
        npc->PathLength = count;
        npc->PathNext = 0;
    }
}

void StartFight(CAgent& agent, int32_t target, int32_t mode)
{
    agent.StartFight(target, mode);
}

void StopFight(CAgent& agent)
{
    agent.StopFight();
}

bool CastSpell(CAgent& agent, int32_t spell, int32_t target)
{
    // The script's cast is forced: the caster need not know the spell.
    if (!agent.m_magic)
        return false;
    // The magic component is told its caster before every cast ordered here.
    agent.m_magic->SetOwner(&agent);
    CCastTarget descriptor;
    descriptor.flags = kCastTargetAgent;
    descriptor.agent = target;
    return agent.m_magic->CastSpell(spell, &descriptor, -1, 1) != 0;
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
    ClearAgentInventory(agent);
}

void RegenerateInventory(CAgent& agent, int32_t mode)
{
    RegenerateAgentInventory(agent, mode);
}

void ReplaceInventory(CAgent& agent, int32_t level, int32_t type)
{
    ReplaceAgentInventory(agent, level, type);
}

void AddInstances(CAgent& agent, int32_t count, int32_t objectClass)
{
    AddAgentInstances(agent, count, objectClass);
}

void EmptyInventory(CAgent& agent)
{
    EmptyAgentInventory(agent);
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
    // Missing statistics count as hearing 0, so callers need no check of their own.
    return agent.m_statistics ? agent.m_statistics->Hearing : 0;
}

int32_t Sight(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->Sight : 0;
}

} // namespace AgentAct

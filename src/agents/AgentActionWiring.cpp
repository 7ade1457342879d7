/*
 * Connects scripts, behaviours and walking to the agent's own methods through tables of function
 * pointers, so those callers need not call the methods directly. Each table is copied, changed and
 * set again, which keeps the entries that are not assigned here. The start scripts are registered
 * as a named step and run later.
 */
#include "agents/AgentActionWiring.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "shell/LoadingOrder.h"
#include "shell/NamedSteps.h"

namespace {

// Looked up at each call, because an agent object can be replaced while its index stays valid.
// Null without a manager.
CAgent* Target(int32_t index)
{
    return g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
}

// The manager is tested when the step runs, so installation does not depend on it existing.
void RunStartScripts()
{
    if (g_AgentManager)
        g_AgentManager->RunStartScripts();
}

} // namespace

void InstallAgentActionWiring()
{
    TAgentActions actions = AgentActions();
    actions.moveTo = [](CAgent& agent, int32_t u, int32_t v) { return agent.MoveTo(u, v) != 0; };
    actions.setPosition = [](CAgent& agent, int32_t u, int32_t v, int32_t map) { agent.SetPosition(u, v, map); };
    actions.approach = [](CAgent& agent, int32_t target) { agent.Approach(target); };
    actions.flee = [](CAgent& agent, int32_t distance) { agent.Flee(distance); };
    actions.setRunning = [](CAgent& agent, int32_t on, int32_t keep) { agent.SetRunning(on, keep); };
    actions.standStill = [](CAgent& agent) { agent.StandStill(); };
    actions.playAction = [](CAgent& agent, int32_t action, int32_t standStill) {
        agent.PlayAction(action, standStill);
    };
    // Does nothing when the index yields no agent.
    actions.faceAgent = [](CAgent& agent, int32_t target) {
        if (const CAgent* other = Target(target))
            agent.FaceAgent(*other);
    };
    // Fights: started and stopped by scripts and behaviours, the enemy
    // search of every update, and the reach the walk stops at.
    actions.startFight = [](CAgent& agent, int32_t target, int32_t mode) { agent.StartFight(target, mode); };
    actions.stopFight = [](CAgent& agent) { agent.StopFight(); };
    SetAgentActions(actions);
    TAgentSeams seams = AgentSeams();
    seams.lookForEnemy = [](CAgent& agent) { return agent.LookForEnemy(); };
    SetAgentSeams(seams);

    TMovementSeams movement = MovementSeams();
    movement.playAction = [](CAgent& agent, int32_t action) { agent.PlayAction(action, 0); };
    movement.facePoint = [](CAgent& agent, int32_t x, int32_t y) { agent.FacePoint(x, y); };
    // Answers false without a fight, and also while the fight's back pointer names another object,
    // as it can between a replacement of the agent and the next RunFight. The second argument is
    // ignored.
    movement.targetInReach = [](const CAgent& agent, int32_t) {
        return agent.m_fight && agent.m_fight->agent == &agent && agent.m_fight->IsTargetInReach(0) != 0;
    };
    SetMovementSeams(movement);

    SetNamedStep(StartGameSteps(), "Agent start scripts", RunStartScripts);
}

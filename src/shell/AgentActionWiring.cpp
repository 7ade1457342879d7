/*
 * Points the agents' move order at CAgent::MoveTo, keeping the other actions as already set.
 */
#include "shell/AgentActionWiring.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"

void InstallAgentActionWiring()
{
    TAgentActions actions = g_AgentActions;
    actions.moveTo = [](CAgent& agent, int32_t u, int32_t v) { return agent.MoveTo(u, v) != 0; };
    g_AgentActions = actions;
}

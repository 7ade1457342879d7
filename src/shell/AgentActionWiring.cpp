#include "shell/AgentActionWiring.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentFight.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/FightSeams.h"

void InstallAgentActionWiring()
{
    TAgentActions actions = g_AgentActions;
    actions.moveTo = [](CAgent& agent, int32_t u, int32_t v) { return agent.MoveTo(u, v) != 0; };
    g_AgentActions = actions;

    // Fights land their hits through harm; harm answers an attack with the
    // victim's fight.
    TFightSeams fight = g_FightSeams;
    fight.hitByAgent = [](CAgent& victim, int32_t attacker, int32_t damage, int32_t flag) {
        AgentHitByAgent(victim, AgentAt(attacker), damage, flag);
    };
    fight.hitByEffect = [](CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag,
                           int32_t extra) { AgentHitByEffect(victim, AgentAt(attacker), damage, effect, effectFlag, extra); };
    g_FightSeams = fight;
}

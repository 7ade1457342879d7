#include "shell/AgentActionWiring.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentFight.h"
#include "agents/AgentHarm.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/FightSeams.h"
#include "core/SpellRequest.h"

void InstallAgentActionWiring()
{
    TAgentActions actions = g_AgentActions;
    actions.moveTo = [](CAgent& agent, int32_t u, int32_t v) { return agent.MoveTo(u, v) != 0; };
    // Fights started by scripts and behaviours.
    actions.startFight = [](CAgent& agent, int32_t target, int32_t mode) { agent.StartFight(target, mode); };
    g_AgentActions = actions;

    // Fights land their hits through harm and cast through the magic
    // component; harm answers an attack with the victim's fight.
    TFightSeams fight = g_FightSeams;
    fight.hitByAgent = [](CAgent& victim, int32_t attacker, int32_t damage, int32_t flag) {
        AgentHitByAgent(victim, AgentAt(attacker), damage, flag);
    };
    fight.hitByEffect = [](CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag,
                           int32_t extra) { AgentHitByEffect(victim, AgentAt(attacker), damage, effect, effectFlag, extra); };
    fight.castSpell = [](CAgent& caster, int32_t spell, const TFightCastTarget& target) {
        if (!caster.m_magic)
            return false;
        caster.m_magic->SetOwner(&caster);
        CCastTarget descriptor;
        descriptor.flags = target.kind == 2 ? kCastTargetPoint : kCastTargetAgent;
        descriptor.x = target.x;
        descriptor.y = target.y;
        descriptor.value = target.map;
        descriptor.agent = target.agent;
        descriptor.extra = target.variant;
        return caster.m_magic->CastSpell(spell, &descriptor, -1, 0) != 0;
    };
    g_FightSeams = fight;
}

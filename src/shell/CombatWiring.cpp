/*
 * Connects the combat rules to the spell code, the agent manager and the player through three sets
 * of hooks. The lambdas look up their globals when called, so those may be created later.
 */
#include "shell/CombatWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "rules/CombatSkills.h"
#include "rules/RulesHooks.h"
#include "shell/Player.h"
#include "spells/OnHitProcs.h"
#include "spells/WeaponProcSpells.h"

void InstallCombatWiring()
{
    g_RulesHooks.castOnHitProcs = [](int32_t caster, int32_t target, int32_t type, int32_t level, int32_t extra) {
        CastOnHitProcs(caster, target, type, level, extra);
    };
    g_CombatSkillHooks.agentPoint = [](int32_t agent, int32_t* x, int32_t* y, int32_t* z) {
        const CAgent* a = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
        // On false the caller's coordinates stay unwritten.
        if (!a)
            return false;
        *x = a->TrueX();
        *y = a->TrueY();
        *z = a->Height;
        return true;
    };
    g_WeaponProcHooks.shakeView = [](int32_t amplitude) {
        // Replaces the current shake value, without adding to it.
        if (g_Player)
            g_Player->m_shake = amplitude;
    };
}

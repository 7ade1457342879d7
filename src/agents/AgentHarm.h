// Harm and death of agents: taking damage, being hit by another agent or by
// an effect, knock-back and step-back, dying, the death callback and
// revival. A base agent is not harmed (it only fights back); promoted
// agents and party members take the full rules. These are the entry points
// of the fights, the projectiles, the spells and the specials.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CAgent;

// 0 when the statistics absorbed it; else what the hit reaction gave.
int32_t AgentTakeDamage(CAgent& agent, int32_t amount, int32_t kinds);
// `attacker` may be null (harm of the world); `alternative` chooses the
// alternative hit rule (shots).
void AgentHitByAgent(CAgent& victim, CAgent* attacker, int32_t damage, int32_t alternative);
void AgentHitByEffect(CAgent& victim, CAgent* attacker, int32_t amount, int32_t kinds, int32_t showEffects,
                      int32_t ignoreInvisibility);
// 1 when knocked back (away from the point (x, y)), stunned for `stun`
// frames after the slide.
int32_t AgentKnockBack(CAgent& agent, int32_t x, int32_t y, int32_t stun);
// 1 when the agent stepped back from a power hit of the attacker.
int32_t AgentStepBack(CAgent& agent, CAgent& attacker);
void AgentDie(CAgent& agent, int32_t quiet);
void AgentRevive(CAgent& agent);
// Run by the death animation (or at once without one).
void AgentDeathCallback(CAgent& agent);

// What harm reaches of the game around the agents. Absent functions do
// nothing (or answer as noted).
struct TAgentHarmSeams {
    static constexpr char kHookTable[] = "agent harm";
    // The player controller's hero-dead mark.
    KEL_HOOK(setHeroDead, void(bool dead));
};

extern TAgentHarmSeams g_AgentHarmSeams;

// The story location an agent is carried to instead of dying, -1 none.
int32_t DeathLocation(const CAgent& agent);

// The agent operations the NPC script and the behaviours order: moving,
// placing, facing, acting, fighting, casting, inventory and story calls.
// Placing, approaching, fleeing, running, standing still, playing actions,
// facing, steps, fights, casting and the inventory calls are the agents' own;
// the hooks do nothing when empty, so scripts and behaviours run in tests on
// their own.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CAgent;

struct TAgentActions {
    static constexpr char kHookTable[] = "agent actions";
    // The debug text plate over the agent (`CVisualizer::DebugText`).
    KEL_HOOK(debugText, void(CAgent& agent, const char* text));
    // The monologues' next line (`CMonologues::NextLine`).
    KEL_HOOK(nextMonologueLine, void());
};

extern TAgentActions g_AgentActions;

// The calls; those behind a hook go to its default when it is empty.
namespace AgentAct {
// A path to the cell (u, v); false when none was found.
bool MoveTo(CAgent& agent, int32_t u, int32_t v);
void SetPosition(CAgent& agent, int32_t u, int32_t v, int32_t map);
void Approach(CAgent& agent, int32_t target);
void Flee(CAgent& agent, int32_t distance);
void SetRunning(CAgent& agent, int32_t on, int32_t keep);
void StandStill(CAgent& agent);
// Plays an action; `standStill` returns to the idle action afterwards.
void PlayAction(CAgent& agent, int32_t action, int32_t standStill);
void FaceAgent(CAgent& agent, int32_t target);
void StartStep(CAgent& agent, int32_t direction);
void CutPath(CAgent& agent, int32_t cells);
void SetPath(CAgent& agent, const int16_t* cells, int32_t count);
void StartFight(CAgent& agent, int32_t target, int32_t mode);
void StopFight(CAgent& agent);
// A cast at the target agent through the magic component; false when it
// could not start.
bool CastSpell(CAgent& agent, int32_t spell, int32_t target);
void DebugText(CAgent& agent, const char* text);
void PlaySound(CAgent& agent, int32_t variant);
// A text floating over the agent in a colour.
void FloatText(CAgent& agent, const char* text, int32_t colour);
void ClearInventory(CAgent& agent);
void RegenerateInventory(CAgent& agent, int32_t mode);
void ReplaceInventory(CAgent& agent, int32_t level, int32_t type);
void AddInstances(CAgent& agent, int32_t count, int32_t objectClass);
void EmptyInventory(CAgent& agent);
void SetObjectVisibility(int32_t object, int32_t visible);
void RefreshSight();
void NextMonologueLine();
// A spider mine of the explosion manager at the agent's true position and
// height, with its alignment and the agent as owner.
void LayMine(CAgent& agent);
int32_t Hearing(const CAgent& agent);
int32_t Sight(const CAgent& agent);
} // namespace AgentAct

// The agent operations the NPC script and the behaviours order: moving,
// placing, facing, acting, fighting, casting, inventory and story calls.
// Each is a replaceable function with a small default (placing sets the
// position, a path search finds none, the rest do nothing), so scripts and
// behaviours run in tests and tools before the movement, the visualizer and
// the fight code are wired in.
#pragma once

#include <cstdint>

class CAgent;

struct TAgentActions {
    // A path to the cell (u, v); false when none was found.
    bool (*moveTo)(CAgent& agent, int32_t u, int32_t v) = nullptr;
    // Places the agent on the cell (u, v) of the map.
    void (*setPosition)(CAgent& agent, int32_t u, int32_t v, int32_t map) = nullptr;
    void (*approach)(CAgent& agent, int32_t target) = nullptr;
    void (*flee)(CAgent& agent, int32_t distance) = nullptr;
    void (*setRunning)(CAgent& agent, int32_t on, int32_t keep) = nullptr;
    void (*standStill)(CAgent& agent) = nullptr;
    // Plays an action; `standStill` returns to the idle action afterwards.
    void (*playAction)(CAgent& agent, int32_t action, int32_t standStill) = nullptr;
    void (*faceAgent)(CAgent& agent, int32_t target) = nullptr;
    // Starts one step to the neighbour cell of the direction and reserves
    // the cell (`StartStep`, `UpdateReservedCell`).
    void (*startStep)(CAgent& agent, int32_t direction) = nullptr;
    // Cuts the path to at most `cells` cells.
    void (*cutPath)(CAgent& agent, int32_t cells) = nullptr;
    // Replaces the path by the given cells (pairs of u, v).
    void (*setPath)(CAgent& agent, const int16_t* cells, int32_t count) = nullptr;
    void (*startFight)(CAgent& agent, int32_t target, int32_t mode) = nullptr;
    void (*stopFight)(CAgent& agent) = nullptr;
    // A cast at the target agent; false when it could not start.
    bool (*castSpell)(CAgent& agent, int32_t spell, int32_t target) = nullptr;
    // Visualizer: a text over the agent, a variant of its class sound, and
    // whether it is drawn this frame and not fully transparent.
    void (*debugText)(CAgent& agent, const char* text) = nullptr;
    void (*playSound)(CAgent& agent, int32_t variant) = nullptr;
    bool (*inView)(const CAgent& agent) = nullptr;
    // Inventory.
    void (*clearInventory)(CAgent& agent) = nullptr;
    void (*regenerateInventory)(CAgent& agent, int32_t mode) = nullptr;
    void (*replaceInventory)(CAgent& agent, int32_t level, int32_t type) = nullptr;
    void (*addInstances)(CAgent& agent, int32_t count, int32_t objectClass) = nullptr;
    void (*emptyInventory)(CAgent& agent) = nullptr;
    // Story and world.
    void (*setObjectVisibility)(int32_t object, int32_t visible) = nullptr;
    void (*refreshSight)() = nullptr;
    void (*nextMonologueLine)() = nullptr;
    // A mine of the explosion manager at the agent's position.
    void (*layMine)(CAgent& agent) = nullptr;
};

const TAgentActions& AgentActions();
void SetAgentActions(const TAgentActions& actions);

// The calls, each going to its default when the function is absent.
namespace AgentAct {
bool MoveTo(CAgent& agent, int32_t u, int32_t v);
void SetPosition(CAgent& agent, int32_t u, int32_t v, int32_t map);
void Approach(CAgent& agent, int32_t target);
void Flee(CAgent& agent, int32_t distance);
void SetRunning(CAgent& agent, int32_t on, int32_t keep);
void StandStill(CAgent& agent);
void PlayAction(CAgent& agent, int32_t action, int32_t standStill);
void FaceAgent(CAgent& agent, int32_t target);
void StartStep(CAgent& agent, int32_t direction);
void CutPath(CAgent& agent, int32_t cells);
void SetPath(CAgent& agent, const int16_t* cells, int32_t count);
void StartFight(CAgent& agent, int32_t target, int32_t mode);
void StopFight(CAgent& agent);
bool CastSpell(CAgent& agent, int32_t spell, int32_t target);
void DebugText(CAgent& agent, const char* text);
void PlaySound(CAgent& agent, int32_t variant);
bool InView(const CAgent& agent);
void ClearInventory(CAgent& agent);
void RegenerateInventory(CAgent& agent, int32_t mode);
void ReplaceInventory(CAgent& agent, int32_t level, int32_t type);
void AddInstances(CAgent& agent, int32_t count, int32_t objectClass);
void EmptyInventory(CAgent& agent);
void SetObjectVisibility(int32_t object, int32_t visible);
void RefreshSight();
void NextMonologueLine();
void LayMine(CAgent& agent);
int32_t Hearing(const CAgent& agent);
int32_t Sight(const CAgent& agent);
} // namespace AgentAct

// The party members' walk: the click-ordered walk towards a point, running,
// and what a member's walk and arrival reach of the game around it (the
// player controller, footsteps, portals, shadows, spells, the shroud). Each
// of those is a replaceable function; an absent one does nothing, so party
// members walk on their own in tests and tools.
#pragma once

#include <cstdint>

class CPartyMember;

// Look-ahead distances of the click walk, in cells, tried in this order.
constexpr int32_t kWalkLookAheads[3] = {4, 3, 2};
// Seen agents nearer than this (octagonal, pixels) are the near agents.
constexpr int32_t kNearAgentDistance = 192;

struct TPartyMovementHooks {
    // The player controller: the world object at (x, y, z) becomes its
    // current object and the player acts on it (walk ended next to it), or
    // uses it as with a right click (walk ended on the goal).
    void (*actOnObject)(int32_t x, int32_t y, int32_t z) = nullptr;
    void (*rightClickObject)(int32_t x, int32_t y, int32_t z) = nullptr;
    // Whether the world object at (x, y, z) exists and is not deleted;
    // absent: it does.
    bool (*objectPresent)(int32_t x, int32_t y, int32_t z) = nullptr;
    // Closes the player's own plates; cancels its targeting as well.
    void (*closeOwnPlates)() = nullptr;
    void (*cancelTargeting)() = nullptr;
    // Whether the rest sequence or a story camera holds the view.
    bool (*viewHeld)() = nullptr;
    // The member's anchored position and sight go to the renderer's view
    // object.
    void (*setViewObject)(int32_t x, int32_t y, int32_t sight) = nullptr;
    // A footstep on the window tile `tile` (walk or run sound).
    void (*footstep)(CPartyMember& member, int32_t tile, bool running) = nullptr;
    // The portal of the spell engine at the point: jumps the member through
    // it (spell 11 to the linked portal).
    void (*portal)(CPartyMember& member) = nullptr;
    // Ends the member's hiding in shadows; absent: the flag is cleared.
    void (*cancelShadows)(CPartyMember& member) = nullptr;
    // A floating text (text group 10000) at a world point.
    void (*floatTextAt)(int32_t x, int32_t y, int32_t textId) = nullptr;
    // Ends every spell on the agent.
    void (*endSpellsOnTarget)(int32_t agent) = nullptr;
    // The shroud preview marks a dungeon region, or clears its marks (-1).
    void (*shroudPreview)(int32_t dungeonRegion) = nullptr;
};

const TPartyMovementHooks& PartyMovementHooks();
void SetPartyMovementHooks(const TPartyMovementHooks& hooks);

// The player's marked-region flag: set while the current party member
// stands in a marked story region.
bool PartyInMarkedRegion();
void SetPartyInMarkedRegion(bool on);

// The walk a click orders, for the player controller: the party member
// `agent` walks towards the world pixel point (x, y). 1 walking or done, 0
// refused or failed (also for an agent that is no promoted party member).
int32_t WalkToPoint(int32_t agent, int32_t x, int32_t y);
// Running on (wanted 1) or off for the party member `agent`.
void TryRun(int32_t agent, int32_t wanted);

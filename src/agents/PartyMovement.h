// The party members' walk: the click-ordered walk towards a point, running,
// and what a member's walk and arrival reach of the game around it (the
// player controller, footsteps, portals, shadows, spells, the shroud).
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CPartyMember;

// Look-ahead distances of the click walk, in cells, tried in this order.
constexpr int32_t kWalkLookAheads[3] = {4, 3, 2};
// Seen agents nearer than this (octagonal, pixels) are the near agents.
constexpr int32_t kNearAgentDistance = 192;

// What a member's walk and arrival reach of the player controller and the
// spell engine.
struct TPartyMovementHooks {
    static constexpr char kHookTable[] = "party movement";
    // The player controller: the world object at (x, y, z) becomes its
    // current object and the player acts on it (walk ended next to it), or
    // uses it as with a right click (walk ended on the goal).
    KEL_HOOK(actOnObject, void(int32_t x, int32_t y, int32_t z));
    KEL_HOOK(rightClickObject, void(int32_t x, int32_t y, int32_t z));
    // Closes the player's own plates; cancels its targeting as well.
    KEL_HOOK(closeOwnPlates, void());
    KEL_HOOK(cancelTargeting, void());
    // The portal of the spell engine at the point: jumps the member through
    // it (spell 11 to the linked portal).
    KEL_HOOK(portal, void(CPartyMember& member));
    // Ends every spell on the agent.
    KEL_HOOK(endSpellsOnTarget, void(int32_t agent));
};
extern TPartyMovementHooks g_PartyMovementHooks;

// A footstep of the member on the window tile `tile`: the tile's run sound
// (running) as a variant of the member's sound, else its walk sound.
void PlayFootstep(CPartyMember& member, int32_t tile, bool running);
// A floating text (text group 10000) at a world point.
void FloatTextAt(int32_t x, int32_t y, int32_t textId);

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

// What object placement and thrown objects ask of the agents, the party and
// the message layer above. An empty hook leaves the code to do without (no
// agent collides, nobody is hit).
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct TObjectAgentSeams {
    static constexpr char kHookTable[] = "object agents";
    // The first agent whose box meets the live cube placed at (x, y, z), -1
    // none (keep the check: empty answers 0).
    KEL_HOOK(findCollidingAgent, int32_t(int32_t cube, int32_t x, int32_t y, int32_t z));
    // The first agent hit along the segment at height z that is not
    // `ignored`, -1 none (keep the check).
    KEL_HOOK(findHostileHit, int32_t(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t ignored));
    KEL_HOOK(isHostile, bool(int32_t agent, int32_t other));
    // The agent of party member n, -1 none (keep the check).
    KEL_HOOK(partyMember, int32_t(int32_t n));
    KEL_HOOK(hitByAgent, void(int32_t agent, int32_t attacker, int32_t value, int32_t kind));
    // The message layer's drop of an item into the world.
    KEL_HOOK(dropObject,
             void(int32_t x, int32_t y, int32_t height, int32_t type, int32_t mask, const uint8_t* values));
    // An attractor at the point for that many ticks.
    KEL_HOOK(placeAttractor, void(int32_t x, int32_t y, int32_t lifetime));
};

extern TObjectAgentSeams g_ObjectAgentSeams;

// What object placement and thrown objects ask of the agents, the party and
// the message layer, which are built elsewhere. Each seam may be unset; the
// code then does without (no agent collides, nobody is hit, nothing drops).
#pragma once

#include <cstdint>

struct TObjectAgentSeams {
    // The first agent whose box meets the live cube placed at (x, y, z), -1
    // none.
    int32_t (*findCollidingAgent)(int32_t cube, int32_t x, int32_t y, int32_t z) = nullptr;
    // The first agent hit along the segment at height z that is not
    // `ignored`, -1 none.
    int32_t (*findHostileHit)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t ignored) = nullptr;
    bool (*isHostile)(int32_t agent, int32_t other) = nullptr;
    // The agent of party member n, -1 none.
    int32_t (*partyMember)(int32_t n) = nullptr;
    void (*hitByAgent)(int32_t agent, int32_t attacker, int32_t value, int32_t kind) = nullptr;
    // The message layer's drop of an item into the world.
    void (*dropObject)(int32_t x, int32_t y, int32_t height, int32_t type, int32_t mask, const uint8_t* values) =
        nullptr;
    // An attractor at the point for that many ticks.
    void (*placeAttractor)(int32_t x, int32_t y, int32_t lifetime) = nullptr;
    // Ticks per second of the game clock.
    int32_t (*gameRate)() = nullptr;
};

// Installs the seams; returns the previous ones.
TObjectAgentSeams SetObjectAgentSeams(const TObjectAgentSeams& seams);
const TObjectAgentSeams& ObjectAgentSeams();

// The payloads of the game's own message codes (selecting, orders, the
// start of the game, clocks, synchronisation, spawning and attributes).
#pragma once

#include "agents/MessageCodes.h"

#include <cstdint>

// Code 46: a creature left behind, spawned on every client.
struct TSpawnRecord {
    int32_t unused;
    int32_t classIndex;
    int32_t packed; // x + y * 32768
    int32_t agentArgument;
    int32_t behaviourId;
    int32_t behaviourParam;
    int32_t behaviourAlt;
    int32_t value;
};
static_assert(sizeof(TSpawnRecord) == 32);

// Code 26: the clock's tick period, its game ticks, the server's period.
struct TStartGameRecord {
    int32_t tickPeriod, gameTicks, serverPeriod;
};
static_assert(sizeof(TStartGameRecord) == 12);

// Code 45.
struct TMemberWalkRecord {
    int32_t agent, from, to;
};
static_assert(sizeof(TMemberWalkRecord) == 12);

constexpr int32_t PackPosition(int32_t x, int32_t y)
{
    return x + y * 32768;
}
constexpr int32_t UnpackX(int32_t packed)
{
    return packed % 32768;
}
constexpr int32_t UnpackY(int32_t packed)
{
    return packed / 32768;
}

// Scripting the program's random stream: a seed whose first draws pass a
// probe, so a test can ask for "a hit, then an armour miss".
#pragma once

#include "core/RandomTable.h"

#include <cstdint>
#include <functional>

// The first seed from 1 at which `probe`, drawing through Rand(), answers
// true; the stream is then seeded with it again. 0 when none up to the cap.
inline uint32_t SeedWhere(const std::function<bool()>& probe)
{
    for (uint32_t seed = 1; seed < 1000000; ++seed) {
        SeedRand(seed);
        if (probe()) {
            SeedRand(seed);
            return seed;
        }
    }
    return 0;
}

// One percentage roll of the hit rules: a draw mod 10000 in steps of 0.0001.
inline float HitRollValue()
{
    return float(Rand() % 10000) * 0.0001f;
}

// The program's own random generator (the sequence of the Windows C run-time
// `rand`), and a fixed table of its first 1,024 values handed out in a ring.
#pragma once

#include <cstdint>

constexpr int kRandMax = 32767;

// state = state × 214013 + 2531011; value = (state >> 16) & 32767.
int Rand();
void SeedRand(uint32_t seed);

void InitRandomTable();
int32_t NextTableRandom();

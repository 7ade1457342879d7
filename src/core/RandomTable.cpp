/*
 * Rand and the table share one state: InitRandomTable reseeds it, so Rand then continues with
 * value 1,025.
 */
#include "core/RandomTable.h"

namespace {

uint32_t g_randState = 1;
int32_t g_table[1024];
int g_position = 0;

} // namespace

int Rand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return int((g_randState >> 16) & 32767u);
}

void SeedRand(uint32_t seed)
{
    g_randState = seed;
}

void InitRandomTable()
{
    SeedRand(1);
    g_position = 0;
    for (int32_t& value : g_table)
        value = Rand();
}

int32_t NextTableRandom()
{
    // Steps first, so the first call after a fill gives entry 1 and entry 0 comes last.
    g_position = (g_position + 1) % 1024;
    return g_table[g_position];
}

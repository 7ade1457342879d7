// One tick of 100 idle explosions, each scanning the active agents for one
// that sets it off: gasoline blasts, spider mines and trail bombs among 200
// agents of which none comes near.
#include "core/Hook.h"
#include "effects/ExplosionManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct TBenchAgent {
    int32_t x, y;
};
// Global because the hook functions below get no context argument through which to reach the
// agents.
std::vector<TBenchAgent> g_explosionBenchAgents;

// Fails for an index outside the list and then leaves `out` untouched; this is also what ends a
// scan through `nextAgent`.
bool ExplosionBenchAgent(int32_t index, TExplosionAgent* out)
{
    if (index < 0 || size_t(index) >= g_explosionBenchAgents.size())
        return false;
    out->index = index;
    out->x = g_explosionBenchAgents[size_t(index)].x;
    out->y = g_explosionBenchAgents[size_t(index)].y;
    out->height = 0;
    out->dead = false;
    return true;
}

void BM_ExplosionTriggerScans(benchmark::State& state)
{
    CHookSnapshot hooks;
    // The cursor is the next index to read and moves on even when the read fails: from 0 it yields
    // agents 0 to 199, then false.
    g_ExplosionHooks.nextAgent = [](int32_t* cursor, TExplosionAgent* out) {
        return ExplosionBenchAgent((*cursor)++, out);
    };
    g_ExplosionHooks.findAgent = ExplosionBenchAgent;
    // Alignment 0 is hostile to the odd agents and alignment 1 to the even ones, half of the 200
    // in either case.
    g_ExplosionHooks.isHostile = [](int32_t alignment, int32_t agent) { return (agent & 1) != alignment; };
    g_explosionBenchAgents.clear();
    // The agents fill x 4000 to 5900 and y 4000 to 4900, while the explosions' grid ends at 2700,
    // leaving 1300 on each axis.
    for (int32_t i = 0; i < 200; ++i)
        g_explosionBenchAgents.push_back({4000 + (i % 20) * 100, 4000 + (i / 20) * 100});
    CExplosionManager manager;
    g_ExplosionManager = &manager;
    const int32_t kinds[3] = {kExplosionKindGasoline, kExplosionKindSpiderMine, kExplosionKindTrailBomb};
    for (int32_t i = 0; i < 100; ++i)
        manager.CreateExplosion(i & 1, (i % 10) * 300, (i / 10) * 300, 0, kinds[i % 3], 10, 0, 1, -1);
    for (auto _ : state) {
        manager.Update();
        benchmark::DoNotOptimize(manager.Count());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    g_ExplosionManager = nullptr;
}
BENCHMARK(BM_ExplosionTriggerScans);

} // namespace

BENCHMARK_MAIN();

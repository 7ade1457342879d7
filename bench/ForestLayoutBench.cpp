// One frame of the forest editor's layout (50 attempts) on targets that
// already hold 16 to 1024 placed templates: every attempt and every
// compaction step tests the candidate against all placed outlines, so the
// frame grows with the instances.
#include "editor/ForestEditor.h"
#include "editor/TemplateStore.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

CEditorPolygon ForestBenchBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return CEditorPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

void BM_ForestLayoutFrame(benchmark::State& state)
{
    const int64_t wanted = state.range(0);
    CTemplateStore store;
    store.AddType("bench");
    store.AddTemplate(ForestBenchBox(0, 0, 64, 64), -1);
    store.AddTemplate(CEditorPolygon({{0, 0}, {96, 0}, {48, 80}}), -1);
    // About four times the templates' area per wanted instance.
    const int32_t side = int32_t(std::sqrt(double(wanted) * 4.0 * 64.0 * 64.0));
    CForestGenerator generator(store);
    generator.SetSeed(11);
    generator.SetTarget(ForestBenchBox(1000, 1000, 1000 + side, 1000 + side));
    generator.Start(0);
    for (int frame = 0; frame < 100000 && generator.GetInstanceCount() < wanted; ++frame)
        generator.Step(kForestStepAttempts);
    for (auto _ : state) {
        generator.Step(kForestStepAttempts);
        benchmark::DoNotOptimize(generator.GetRatio());
    }
    state.counters["instances"] = double(generator.GetInstanceCount());
    state.counters["ratio"] = double(generator.GetRatio());
}
BENCHMARK(BM_ForestLayoutFrame)->RangeMultiplier(4)->Range(16, 1024)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

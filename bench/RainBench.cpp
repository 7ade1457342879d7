// The rain of a storm at its height, per frame: three layers of 200 drops
// moved, each tested against the world tile 180 pixels below it for a roof
// and drawn.
#include "core/Hook.h"
#include "effects/Weather.h"
#include "effects/WorldEffectsHooks.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"
#include "support/NullRenderer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Counts the drops handed over and does nothing else.
class CountingRenderer final : public NullRenderer {
public:
    void DrawSprite(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        ++drawn;
    }
    int64_t drawn = 0;
};

// A window of 64-pixel tiles, a quarter of them roofed, as the world's
// tile lookup would find them.
std::vector<uint8_t> g_rainBenchTiles;
constexpr int32_t kRainBenchColumns = 64;

bool RainBenchCovered(int32_t x, int32_t y)
{
    const int32_t column = (x / 64) % kRainBenchColumns, row = (y / 64) % kRainBenchColumns;
    return g_rainBenchTiles[size_t(row * kRainBenchColumns + column)] & 4;
}

void BM_RainFrame(benchmark::State& state)
{
    CHookSnapshot hooks;
    CountingRenderer renderer;
    VorskedRenderer* previous = g_VorskedRenderer;
    g_VorskedRenderer = &renderer;
    g_ScreenWidth = 800;
    g_ScreenHeight = 600;
    g_rainBenchTiles.assign(size_t(kRainBenchColumns * kRainBenchColumns), 0);
    for (size_t i = 0; i < g_rainBenchTiles.size(); i += 4)
        g_rainBenchTiles[i] = 4;
    g_WorldEffectsHooks.tileCovered = RainBenchCovered;
    StartRain();
    SetRainDropCount(400);
    for (auto _ : state) {
        UpdateRain();
        DrawRainDrops(nullptr, 1000, 2000);
    }
    benchmark::DoNotOptimize(renderer.drawn);
    state.SetItemsProcessed(int64_t(state.iterations()) * 3 * kRainDropsPerLayer);
    SetRainDropCount(0);
    g_VorskedRenderer = previous;
}
BENCHMARK(BM_RainFrame);

} // namespace

BENCHMARK_MAIN();

// The automap at zoom 4 on a 1024 x 768 screen over a 2048 x 2048 pixel
// background (32 x 32 tiles of the 4096 level) with the shroud half covered:
// the first frame after opening (about 17 x 13 tiles read, decompressed and
// masked), a steady scroll of 4 pixels a frame, and a minimap refresh of
// 192 x 192 pixels from the 2048 level (copies restored and masked again).
// Drawn through a renderer that takes the submissions and does nothing.
//
// Goals: the first frame under 20 ms, a scroll frame under 2 ms.
//
// Release build, one core of 8 shared ones under load, us per frame:
//   first frame       1490 (the bar's form read, 17 x 13 tiles decoded)
//   scroll frame         8 (a column of 13 tiles every 16 frames)
//   minimap refresh    150
#include "graphics/ShroudMap.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "menus/AutomapView.h"
#include "menus/Minimap.h"
#include "menus/TiledBitmap.h"
#include "tools/datawriters/SampleAutomap.h"

#include "support/NullRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

class BenchShroudRenderer : public NullRenderer {
public:
    BenchShroudRenderer()
    {
        // Every other band of 16 cell rows covered.
        for (int32_t row = 0; row < kShroudRows; ++row)
            if ((row / 16) % 2)
                std::fill(grid.begin() + row * kShroudColumns, grid.begin() + (row + 1) * kShroudColumns, 8);
    }
    uint8_t* ShroudGrid() override { return grid.data(); }
    std::vector<uint8_t> grid = std::vector<uint8_t>(size_t(kShroudGridSize), 0);
};

// A working folder with the background files and the automap's forms.
struct BenchAutomapFolder {
    BenchAutomapFolder()
    {
        char name[] = "/tmp/automap_benchXXXXXX";
        folder = mkdtemp(name);
        std::filesystem::current_path(folder);
        std::filesystem::create_directories("dat");
        std::filesystem::create_directories("bmg");
        std::ofstream("bmg/automap.bmg") << SampleAutomapLayout();
        for (int32_t tag : {2048, 4096}) {
            const int32_t side = 2048;
            std::vector<uint16_t> pixels(size_t(side) * side);
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x)
                    pixels[size_t(y) * side + size_t(x)] =
                        SampleAutomapColour(x * 32768 / tag + (y % 7) * 3, y * 32768 / tag + (x % 5) * 5);
            WriteAutomapTiles("", 0, tag, pixels.data(), side, side);
        }
        g_VorskedRenderer = &renderer;
        g_VorskedDisplay565 = 1;
        g_BMGui = &gui;
    }
    ~BenchAutomapFolder()
    {
        g_BMGui = nullptr;
        g_VorskedRenderer = nullptr;
        std::filesystem::current_path("/tmp");
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::string folder;
    BenchShroudRenderer renderer;
    CBMGui gui{0};
};

int32_t g_benchViewX = 4000;

BenchAutomapFolder& Folder()
{
    static BenchAutomapFolder folder;
    return folder;
}

void BM_AutomapFirstFrame(benchmark::State& state)
{
    Folder();
    CAutomapView view(513, 513, 1024, 768);
    view.SetFocus(8000, 16000);
    for (auto _ : state) {
        view.Open();
        view.Draw(nullptr);
        benchmark::DoNotOptimize(view.Background().LoadCount());
        state.PauseTiming();
        view.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutomapFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_AutomapScrollFrame(benchmark::State& state)
{
    Folder();
    CAutomapView view(513, 513, 1024, 768);
    view.SetFocus(8000, 16000);
    view.Open();
    view.Draw(nullptr);
    int32_t step = 4;
    int32_t travelled = 0;
    for (auto _ : state) {
        view.SetScroll(view.ScrollX() + step, view.ScrollY());
        view.Draw(nullptr);
        travelled += step;
        if (travelled >= 512 || travelled <= 0)
            step = -step;
    }
    view.Close();
}
BENCHMARK(BM_AutomapScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_MinimapRefresh(benchmark::State& state)
{
    Folder();
    CMinimapView view;
    view.SetSize(192, 192);
    g_AutomapHooks.viewPosition = [](int32_t* x, int32_t* y) {
        *x = g_benchViewX;
        *y = 12000;
    };
    for (auto _ : state) {
        // The view walking: the corner moves every frame.
        g_benchViewX = g_benchViewX >= 20000 ? 4000 : g_benchViewX + 16;
        int depth = 0;
        view.Draw(&Folder().renderer, 0, 0, &depth);
        benchmark::DoNotOptimize(view.Picture().data());
    }
    g_AutomapHooks.viewPosition = nullptr;
}
BENCHMARK(BM_MinimapRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

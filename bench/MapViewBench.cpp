// One frame of the world editor's map view over the full-size sample world
// (512 × 1024 tiles) with every layer on, on the headless render library
// (vorsk2) at 800 × 600. The program starts in-process as main() does, with
// "-editor": the sample tree written into a scratch folder, the game's
// wiring, StartProgram; the view's property entry "bench" gets every layer
// but the overview, and the view stands over the sample's floor with its
// objects and plateau. A frame: start frame, the view's Draw (floor, plates,
// cursor, objects and the layers: tile grid, cell grid, object and ground
// cubes, used cells, tile scheme, tile heights, illegal heights, roofs),
// sprite sorting, the renderer's end scene and render, the queued lines
// drawn, show and end frame. Counters: "frame_us" the average frame,
// "draw_us" the view's Draw alone, "lines" the line commands of a frame.
//
// Goal: the frame under 10 ms (optimised build).
//
// Release build, pinned to one core of 8 shared ones (load 12 to 18), 500
// frames, four runs: frame_us 387 to 462, draw_us 74 to 105, 2,430 lines a
// frame (the cell grid's 2,000 of them); the render library's end scene and
// render take most of the rest.
#include "core/GameClock.h"
#include "editor/EditorMapView.h"
#include "graphics/DrawCommands.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "shell/FrameCommon.h"
#include "shell/GameWiring.h"
#include "shell/ProgramEntry.h"
#include "shell/Startup.h"
#include "spells/MagicSemantic.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/PropertyLists.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMapViewWarmUpFrames = 20;
constexpr int kMapViewMeasuredFrames = 500;

void WriteMapViewFile(const char* name, const void* data, size_t size)
{
    FILE* file = std::fopen(name, "wb");
    if (!file || std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

class CMapViewProgram {
public:
    CMapViewProgram()
    {
        char pattern[] = "/tmp/kel_mapview_bench_XXXXXX";
        m_folder = mkdtemp(pattern);
        if (chdir(m_folder.c_str()) != 0 || !WriteSampleDataTree("."))
            std::abort();
        const int32_t library = kHeadlessLibrary;
        WriteMapViewFile("vorsked.cfg", &library, sizeof library);
        const char config[] = "width 800\nheight 600\n";
        WriteMapViewFile("bench.cfg", config, std::strlen(config));
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        setenv("KEL_MESSAGE_BOXES", "stderr", 1);
        unsetenv("KEL_HEADLESS_FRAMES");

        InstallGameWiring();
        g_MagicSemantic = &m_magicSemantic;
        g_PropertyLists.Load(kPropertyListsFile);
        int exitCode = 0;
        if (!StartProgram(GetModuleHandleA(nullptr), "-editor bench.cfg", exitCode) || !g_EditorMapView) {
            std::fprintf(stderr, "the editor did not start (%d)\n", exitCode);
            std::abort();
        }
        CEditorMapView& view = *g_EditorMapView;
        view.SelectProperties("bench");
        for (int32_t id = kViewTileGrid; id <= kViewRoofs; ++id)
            if (id != kViewSave && id != kViewOverviewMenu && id != kViewOverview && id != kViewCellHeight)
                view.OnCommand(id);
        view.GetProperties()->show_objects = true;
        view.GetProperties()->show_illegal_heights = true;
        view.SetOrigin(kSampleFloorColumn * 64 - 200, kSampleFloorRow * 64 - 100);
        for (int i = 0; i < kMapViewWarmUpFrames; ++i)
            Frame();
    }
    ~CMapViewProgram()
    {
        ShutdownProgram();
        g_MagicSemantic = nullptr;
        std::filesystem::remove_all(m_folder);
    }

    // The frame's seconds and those of the view's Draw.
    std::pair<double, double> Frame()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        StartFrame();
        g_VorskedRenderer->SetViewPosition(g_EditorMapView->GetOriginX(), g_EditorMapView->GetOriginY());
        if (g_SpriteSorter) {
            g_SpriteSorter->m_scrollX = g_EditorMapView->GetOriginX();
            g_SpriteSorter->m_scrollY = g_EditorMapView->GetOriginY();
        }
        const Clock::time_point drawStart = Clock::now();
        g_EditorMapView->Draw();
        const Clock::time_point drawEnd = Clock::now();
        m_lines = g_DrawCommandList.Count();
        if (g_SpriteSorter)
            g_SpriteSorter->sortspr();
        g_VorskedRenderer->EndScene();
        g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
        DrawCommandsLocked();
        g_VorskedRenderer->ShowSurface(g_VorskedSurface);
        EndFrame();
        const Clock::time_point end = Clock::now();
        return {std::chrono::duration<double>(end - start).count(),
                std::chrono::duration<double>(drawEnd - drawStart).count()};
    }
    int32_t Lines() const { return m_lines; }

private:
    std::string m_folder;
    CMagicSemantic m_magicSemantic;
    int32_t m_lines = 0;
};

CMapViewProgram* g_mapViewProgram = nullptr;

void BM_MapViewFrame(benchmark::State& state)
{
    if (!g_mapViewProgram)
        g_mapViewProgram = new CMapViewProgram;
    double total = 0.0;
    double draw = 0.0;
    for (auto _ : state) {
        const auto [frame, drawn] = g_mapViewProgram->Frame();
        total += frame;
        draw += drawn;
    }
    const double frames = double(state.iterations());
    state.counters["frame_us"] = 1e6 * total / frames;
    state.counters["draw_us"] = 1e6 * draw / frames;
    state.counters["lines"] = g_mapViewProgram->Lines();
}
BENCHMARK(BM_MapViewFrame)->Iterations(kMapViewMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_mapViewProgram;
    return 0;
}

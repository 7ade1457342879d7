// One frame of the world editor's map view over the full-size sample world
// (512 × 1024 tiles) with every layer on, on the headless render library
// (vorsk2) at 800 × 600. The program starts in-process as main() does, with
// "-editor": the sample tree written into a scratch folder, the game's
// wiring, StartProgram; the view's property entry "bench" gets every layer
// but the overview and the cell heights (the cell grid takes their place;
// the tile scheme has no terrain table to draw from yet), and the view
// stands over the sample's floor with its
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
// frames, six runs: frame_us 336 to 468, draw_us 70 to 105, 2,430 lines a
// frame (the cell grid's 2,000 of them); the render library's end scene and
// render take most of the rest.
//
// The capture bench runs the whole-world shot at scale 8 through the same
// frame (with its layers): two runs, 5,248 frames in 5.0 and 5.1 s; a step
// took 27 us to copy the screen, 384 to 392 us to filter it and write the
// band's PNG rows, and 547 to 559 us for the frame; the band held is 64
// rows of 4096 pixels (786 KB).
#include "core/GameClock.h"
#include "editor/EditorMapView.h"
#include "editor/WorldCapture.h"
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
#include <vector>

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

    // One frame of a running capture: the frame drawn as above, the screen
    // copied, then the copy filtered into the band (and a finished band
    // written as PNG rows); the seconds of the copy and of the rest.
    std::pair<double, double> CaptureFrame(CWorldCapture& capture, std::vector<uint16_t>& screen)
    {
        using Clock = std::chrono::steady_clock;
        capture.NextStrip();
        Frame();
        const Clock::time_point start = Clock::now();
        g_VorskedSurface->Lock();
        g_VorskedSurface->CopyPixels(screen.data(), 0, 0, -1, -1);
        g_VorskedSurface->Unlock();
        const Clock::time_point copied = Clock::now();
        capture.TakeFrame(screen.data(), g_VorskedSurface->Width(), g_VorskedSurface->Height(),
                          g_EditorMapView->GetOriginX(), g_EditorMapView->GetOriginY(), g_VorskedDisplay565 != 0);
        const Clock::time_point taken = Clock::now();
        return {std::chrono::duration<double>(copied - start).count(),
                std::chrono::duration<double>(taken - copied).count()};
    }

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

// The "complete shot": the whole world at scale 8 (4096 x 8192 pixels), 41
// strips by 128 bands, one frame each, into a PNG file. "copy_us" is the
// screen's copy per frame, "filter_png_us" the box filter with the band's
// PNG rows, "frame_us" the view's frame drawn for the strip; "shot_s" the
// whole shot.
void BM_CaptureCompleteShot(benchmark::State& state)
{
    if (!g_mapViewProgram)
        g_mapViewProgram = new CMapViewProgram;
    std::vector<uint16_t> screen(size_t(g_VorskedSurface->Width()) * size_t(g_VorskedSurface->Height()));
    double copy = 0.0, take = 0.0, whole = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CWorldCapture capture;
        if (!capture.Start(g_EditorMapView, 0, 0, 0x8000, 0x10000, "capture\\complete_shot.png", 8))
            std::abort();
        while (!capture.IsDone()) {
            const auto [copied, taken] = g_mapViewProgram->CaptureFrame(capture, screen);
            copy += copied;
            take += taken;
            ++frames;
        }
        whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double iterations = double(state.iterations());
    state.counters["frames"] = double(frames) / iterations;
    state.counters["copy_us"] = 1e6 * copy / double(frames);
    state.counters["filter_png_us"] = 1e6 * take / double(frames);
    state.counters["frame_us"] = 1e6 * (whole - copy - take) / double(frames);
    state.counters["shot_s"] = whole / iterations;
}
BENCHMARK(BM_CaptureCompleteShot)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// A frame of plates at 1024 x 768 through the headless render library
// (vorsk1): two inventory-sized control plates (300 x 420) and a trade-sized
// one (640 x 440), each rendering its form of 40 panels into its own buffer
// every frame, updated and drawn by the plate manager, beside the same frame
// without plates. "plates_us" is the frame's time with plates less the time
// without, per frame.
//
// Goal: the plates under 3 ms a frame.
//
// Release build, one core of 8 shared ones under load (a sanitizer build and
// a test run beside it), us per frame, wall clock (CPU):
//   without plates     558 (121)
//   with three plates 1645 (335)   plates_us 1087
// The plates' share is the three forms drawn into their buffers and the
// three 16-bit sprites blitted, about 0.2 ms of CPU a frame.
#include "support/RenderTestSupport.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMFormControl.h"
#include "gui/BMSurface.h"
#include "plates/ControlPlate.h"
#include "plates/PlateManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// A filled, framed box, as item slots and labels are.
class BenchPanel final : public CBMControl {
public:
    BenchPanel(int width, int height, uint16_t colour) : m_colour(colour)
    {
        m_width = width;
        m_height = height;
    }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int) override
    {
        surface->FillRect(x, y, x + m_width, y + m_height, m_colour);
        surface->DrawRect(x, y, x + m_width, y + m_height, 0xFFFF);
    }
    int Refresh() override { return 0; }
    int HitTest(int x, int y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

private:
    uint16_t m_colour;
};

// A background the plate's size and a grid of 40 slots.
CBMControl* MakeForm(int width, int height)
{
    auto* form = new CBMFormControl;
    form->AddChild(new BenchPanel(width, height, 0x2104), 0, 0);
    const int slot = 40;
    for (int i = 0; i < 40; ++i)
        form->AddChild(new BenchPanel(slot, slot, uint16_t(0x4208 + i * 0x0101)), 10 + (i % 6) * (slot + 4),
                       30 + (i / 6) * (slot + 4));
    return form;
}

bool StartScreen()
{
    static bool started = false;
    if (!started)
        started = StartRenderLibrary(1) == 1 && ApplyScreen(1024, 768, false) == 1;
    return started;
}

void Frame()
{
    DllVorskedStartFrame(0);
    g_VorskedRenderer->SetViewPosition(0, 0);
    g_VorskedRenderer->FillBox(0, 0, 1000000, 1024, 768, 16, 48, 16);
    g_PlateManager->Update(0);
    int depth = -1000;
    g_PlateManager->Draw(g_VorskedRenderer, &depth);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
}

double MeasureFrames(bool withPlates, benchmark::State& state)
{
    g_PlateManager = new CPlateManager;
    if (withPlates) {
        g_PlateManager->AddPlate(1, new CControlPlate(MakeForm(300, 420), 300, 420), 40, 60, 0);
        g_PlateManager->AddPlate(1, new CControlPlate(MakeForm(300, 420), 300, 420), 680, 60, 0);
        g_PlateManager->AddPlate(5, new CControlPlate(MakeForm(640, 440), 640, 440), 192, 160, 0);
    }
    for (int i = 0; i < 20; ++i)
        Frame();
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        Frame();
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    delete g_PlateManager;
    g_PlateManager = nullptr;
    return frames ? us / double(frames) : 0.0;
}

double g_framesWithout = 0.0;

void BM_FrameWithoutPlates(benchmark::State& state)
{
    if (!StartScreen()) {
        state.SkipWithError("the render library did not start");
        return;
    }
    g_framesWithout = MeasureFrames(false, state);
    state.counters["frame_us"] = g_framesWithout;
}
BENCHMARK(BM_FrameWithoutPlates)->Unit(benchmark::kMicrosecond);

void BM_FrameWithThreePlates(benchmark::State& state)
{
    if (!StartScreen()) {
        state.SkipWithError("the render library did not start");
        return;
    }
    const double with = MeasureFrames(true, state);
    state.counters["frame_us"] = with;
    state.counters["plates_us"] = with - g_framesWithout;
}
BENCHMARK(BM_FrameWithThreePlates)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

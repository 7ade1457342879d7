// One game frame of the sample world as the main loop runs it, on the
// headless render library (vorsk2). The program starts in-process as main()
// does: the sample tree written by the data writer into a scratch folder,
// the game's wiring, StartProgram with "startthrough 0" (straight into the
// game, the hero at "Hero start"), then passes of the main loop, each a game
// frame. Game time is the bench's own: each frame moves the clock by one
// tick period, so every frame carries a game tick, as a playback or a
// walking hero does. 200 frames warm up (the first ones promote the
// villagers), then a fixed 2,000 are measured.
//
// Every step of the frame's, the pulse's and the game flow's tables runs
// through a timer and counts, with what it calls, towards one part:
//   world     start frame, view centring, the world view (floor, objects,
//             roofs, plates drawn), sprite sorting, rendering (the render
//             library's clear, sprites, lights and shroud), time of day,
//             image effects
//   agents    the game flow's eggs and agents, attractors, agents drawn
//   objects   moving and thrown objects, traps, the object highlight
//   gui       plates, GUI update and draw, text boxes, floating texts,
//             tooltips, cursor, graphic items
//   present   the end of the frame: the headless library's show
//   other     input, clock, messages, story events, saving
// "World effects" mixes three parts: the bench runs the step's three calls
// itself, each timed. Counters: "frame_us" the average frame, "worst_us"
// the slowest measured frame, the parts in us per frame. At the end the
// steps' shares go to stderr.
//
// Goal: the whole frame under 2 ms on one core (optimised build).
//
// Release build, 9 runs each on one core of 8 shared ones (load 9 to 17);
// median (lowest) of the runs, us per frame:
//             before
// frame       2612 (2295)
// worst      10353 (3649)
// world       2586 (2274)
// agents        11 (9)
// objects        1 (1)
// gui            5 (4)
// present        1 (1)
// other          6 (5)
// Before, the render step took ~1.6 to 2.1 ms, almost all of it the shroud
// pass over each of the 480,000 pixels (the sample's shroud is clear), and
// the world view ~0.6 to 1.6 ms, making a sprite of every raw floor tile on
// screen, every frame.
#include "agents/AgentManager.h"
#include "agents/Attractor.h"
#include "core/GameClock.h"
#include "core/GlobalVars.h"
#include "core/Scanner.h"
#include "core/ShellState.h"
#include "graphics/TextBoxes.h"
#include "platform/win32/WinUser.h"
#include "shell/FrameFunctions.h"
#include "shell/GameFlow.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/MainLoop.h"
#include "shell/ObjectFrameSteps.h"
#include "shell/PlayerView.h"
#include "shell/ProgramEntry.h"
#include "shell/Startup.h"
#include "spells/MagicSemantic.h"
#include "tools/datawriters/SampleData.h"
#include "world/PropertyLists.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kWarmUpFrames = 200;
constexpr int kMeasuredFrames = 2000;

// ---- Where the time of a frame goes

enum EFramePart { kWorld, kAgents, kObjects, kGui, kPresent, kOther, kPartCount };
constexpr const char* kPartNames[kPartCount] = {"world_us", "agents_us", "objects_us", "gui_us", "present_us",
                                                "other_us"};

using BenchClock = std::chrono::steady_clock;

// The time since the last switch goes to the part that ran; nested steps
// take their time from the step around them.
struct TPartTimer {
    BenchClock::time_point last;
    EFramePart current = kOther;
    double seconds[kPartCount] = {};

    EFramePart Switch(EFramePart next)
    {
        const BenchClock::time_point now = BenchClock::now();
        seconds[current] += std::chrono::duration<double>(now - last).count();
        last = now;
        const EFramePart previous = current;
        current = next;
        return previous;
    }
};
TPartTimer g_parts;

// Each step of the tables runs through a trampoline that charges its time
// to its part.
struct TWrappedStep {
    const char* name = nullptr;
    void (*run)() = nullptr;
    EFramePart part = kOther;
    double seconds = 0.0; // with the steps within
};
constexpr int kMaxWrapped = 128;
TWrappedStep g_wrapped[kMaxWrapped];
int g_wrappedCount = 0;

template <int N>
void Trampoline()
{
    const EFramePart outer = g_parts.Switch(g_wrapped[N].part);
    const BenchClock::time_point start = g_parts.last;
    g_wrapped[N].run();
    g_parts.Switch(outer);
    g_wrapped[N].seconds += std::chrono::duration<double>(g_parts.last - start).count();
}

template <int... N>
constexpr auto MakeTrampolines(std::integer_sequence<int, N...>)
{
    return std::array<void (*)(), sizeof...(N)>{Trampoline<N>...};
}
constexpr auto kTrampolines = MakeTrampolines(std::make_integer_sequence<int, kMaxWrapped>{});

struct TPartOfStep {
    const char* name;
    EFramePart part;
};

// The frame's, the pulse's and the game flow's steps by part; a step not
// named here counts as other (input, clock, messages, story events, saving).
constexpr TPartOfStep kFrameStepParts[] = {
    {"Start frame", kWorld},        {"Blank text", kGui},          {"Centre view", kWorld},
    {"Plates", kGui},               {"Highlight objects", kObjects}, {"Player view", kWorld},
    {"Sort sprites", kWorld},       {"Pause caption", kGui},       {"Extended tooltip", kGui},
    {"GUI and cursor", kGui},       {"Render", kWorld},            {"Graphic items", kGui},
    {"End frame", kPresent},
};
constexpr TPartOfStep kPulseStepParts[] = {
    {"Traps", kObjects},   {"Attractors", kAgents}, {"Time of day", kWorld},
    {"Image effects", kWorld}, {"GUI surface", kGui}, {"Floating texts", kGui},
};
constexpr TPartOfStep kFlowStepParts[] = {
    {"Moving objects", kObjects}, {"Agents back from eggs", kAgents}, {"Centre", kAgents},
    {"Eggs", kAgents},            {"Agents", kAgents},                {"Follow light", kAgents},
};

template <typename Step>
void WrapSteps(std::span<Step> steps, std::span<const TPartOfStep> parts)
{
    for (Step& step : steps) {
        if (!step.run)
            continue;
        EFramePart part = kOther;
        for (const TPartOfStep& named : parts)
            if (std::strcmp(named.name, step.name) == 0)
                part = named.part;
        if (g_wrappedCount == kMaxWrapped)
            std::abort();
        g_wrapped[g_wrappedCount] = {step.name, step.run, part, 0.0};
        step.run = kTrampolines[size_t(g_wrappedCount++)];
    }
}

// "World effects" draws the thrown objects and traps, the agents and the
// floating texts: the same calls in the same order, each timed.
void TimedWorldEffects()
{
    g_parts.Switch(kObjects);
    DrawThrownObjectsAndTraps();
    g_parts.Switch(kAgents);
    if (g_AgentManager && g_PlayerView && g_World)
        g_AgentManager->DrawAgents(g_PlayerView->ViewX(), g_PlayerView->ViewY());
    g_parts.Switch(kGui);
    g_FloatText.DrawAll(0, 0);
}

// ---- The program

// Game time: one tick period per frame, as during a playback.
DWORD g_benchNow = 1000;
DWORD BenchNow()
{
    return g_benchNow;
}
void BenchWait(DWORD milliseconds)
{
    g_benchNow += milliseconds;
}

void WriteFile(const char* name, const void* data, size_t size)
{
    FILE* file = std::fopen(name, "wb");
    if (!file || std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

class CBenchProgram {
public:
    CBenchProgram()
    {
        s_self = this;
        char pattern[] = "/tmp/kel_frame_bench_XXXXXX";
        m_folder = mkdtemp(pattern);
        if (chdir(m_folder.c_str()) != 0 || !WriteSampleDataTree("."))
            std::abort();
        const int32_t library = kHeadlessLibrary;
        WriteFile("vorsked.cfg", &library, sizeof library);
        const char config[] = "width 800\nheight 600\nstartthrough 0\n";
        WriteFile("bench.cfg", config, std::strlen(config));
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        setenv("KEL_MESSAGE_BOXES", "stderr", 1);
        unsetenv("KEL_HEADLESS_FRAMES");

        // As main() does.
        InstallGameWiring();
        g_MagicSemantic = &m_magicSemantic;
        g_PropertyLists.Load(kPropertyListsFile);
        SetClockTimeSource(BenchNow, BenchWait);
        int exitCode = 0;
        if (!StartProgram(GetModuleHandleA(nullptr), "bench.cfg", exitCode)) {
            std::fprintf(stderr, "the program did not start (%d)\n", exitCode);
            std::abort();
        }

        WrapSteps(GameFrameSteps(), kFrameStepParts);
        WrapSteps(PulseTickSteps(), kPulseStepParts);
        WrapSteps(PulseMessageSteps(), {});
        WrapSteps(GameFlowSteps(), kFlowStepParts);
        FindGameFrameStep("World effects")->run = TimedWorldEffects;
        SetFrameStepObserver(CheckGameFrame);
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
        for (TWrappedStep& step : std::span(g_wrapped, size_t(g_wrappedCount)))
            step.seconds = 0.0;
        m_frames = 0;
    }
    ~CBenchProgram()
    {
        ShutdownProgram();
        CAttractor::FreeAll();
        g_MagicSemantic = nullptr;
        ScannerCloseFlatPack();
        CloseGlobalPack();
        std::filesystem::remove_all(m_folder);
    }

    // One pass of the main loop with one tick period of game time; the
    // seconds it took.
    double Frame()
    {
        g_benchNow += DWORD(g_TickPeriod);
        ++m_frames;
        m_gameFrame = false;
        const BenchClock::time_point start = BenchClock::now();
        g_parts.last = start;
        g_parts.current = kOther;
        const bool running = RunMainLoopPass();
        g_parts.Switch(kOther);
        const double seconds = std::chrono::duration<double>(g_parts.last - start).count();
        if (!running || !m_gameFrame) {
            std::fprintf(stderr, "the main loop ran no game frame\n");
            std::abort();
        }
        return seconds;
    }

    int Frames() const { return m_frames; }

private:
    static void CheckGameFrame(const char*) { s_self->m_gameFrame = true; }

    std::string m_folder;
    CMagicSemantic m_magicSemantic;
    bool m_gameFrame = false;
    int m_frames = 0;

public:
    static CBenchProgram* s_self;
};
CBenchProgram* CBenchProgram::s_self = nullptr;

// Started once: the frames of every run go on from the frames before.
CBenchProgram* g_program = nullptr;

CBenchProgram& Program()
{
    if (!g_program)
        g_program = new CBenchProgram;
    return *g_program;
}

void BM_GameFrame(benchmark::State& state)
{
    CBenchProgram& program = Program();
    const TPartTimer before = g_parts;
    double worst = 0.0, total = 0.0;
    for (auto _ : state) {
        const double seconds = program.Frame();
        worst = std::max(worst, seconds);
        total += seconds;
    }
    const double frames = double(state.iterations());
    state.counters["frame_us"] = 1e6 * total / frames;
    state.counters["worst_us"] = 1e6 * worst;
    for (int part = 0; part < kPartCount; ++part)
        state.counters[kPartNames[part]] = 1e6 * (g_parts.seconds[part] - before.seconds[part]) / frames;
}
BENCHMARK(BM_GameFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_program && g_program->Frames() > 0) {
        // Each step's share of a measured frame.
        std::fprintf(stderr, "Steps over %d frames, us per frame (with the steps within):\n", g_program->Frames());
        for (const TWrappedStep& step : std::span(g_wrapped, size_t(g_wrappedCount)))
            if (step.seconds * 1e6 / g_program->Frames() >= 0.5)
                std::fprintf(stderr, "  %-24s %-8s %9.1f\n", step.name, kPartNames[step.part],
                             step.seconds * 1e6 / g_program->Frames());
    }
    delete g_program;
    return 0;
}

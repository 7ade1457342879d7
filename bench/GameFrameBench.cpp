// One game frame of the sample world as the main loop runs it, on the
// headless render library (vorsk2). The program starts in-process as main()
// does: the sample tree written by the data writer into a scratch folder,
// the game's wiring, StartProgram with "startthrough 0" (straight into the
// game, the hero at "Hero start"), then passes of the main loop, each a game
// frame. Game time is the bench's own: each frame moves the clock by one
// tick period, so every frame carries a game tick, as a playback or a
// walking hero does. 200 frames warm up (the first ones promote the
// villagers), then each run measures a fixed 2,000, going on from the frames
// before:
//   GameFrame         the hero stands at its start, the villagers go about
//   GameFrameWalking  the hero walks to and fro (every 64 frames a click 160
//                     pixels away from the view's centre), the view follows;
//                     "walked_px" is how far the leader went
//   SaveGame          the running game saved into a slot as the game does
//   LoadGame          that save loaded over the running game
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
// the slowest measured frame by the wall clock, "worst_cpu_us" the most
// thread CPU time of one frame (other programs on the core do not count),
// the parts in us per frame; "startup_ms" (GameFrame) the start of the
// program on the written tree to the end of its first game frame. After each run the steps' shares go to stderr.
// The worst single tick of `ProcessAgents` is AgentBench's (~0.4 ms).
//
// Goal: the whole frame under 2 ms on one core (optimised build).
//
// Release build, 9 runs each pinned to one core of 8 shared ones (load 2 to
// 8), before and after built side by side and run one after the other;
// median (lowest) of the runs, us per frame:
//             before        after         after, walking
// frame       2240 (2182)     93 (86)       95 (91)
// worst       4360 (2367)    517 (143)     581 (213)
// worst cpu      -           168 (145)     531 (215)
// world       2213 (2159)     82 (76)       84 (81)
// agents        10 (9)         5 (5)         5 (4)
// objects        1 (1)         0 (0)         0 (0)
// gui            5 (5)         3 (2)         3 (2)
// present        1 (1)         0 (0)         0 (0)
// other          6 (5)         3 (3)         3 (3)
// (Measured first at load 9 to 17, before: frame 2612 (2295), worst 10353
// (3649), world 2586 (2274).)
// Before, the render step took ~1.6 to 2.1 ms, almost all of it the shroud
// pass over each of the 480,000 pixels (the sample's shroud is clear), and
// the world view ~0.6 to 1.6 ms, making a sprite of every raw floor tile on
// screen, every frame. After, the shroud pass leaves a run of clear cells
// between two cell centres alone and blacks a run of black ones (a partly
// dark shroud still blends pixel by pixel where the four levels differ), and
// a raw tile is made a sprite once and kept until its pixels are released;
// what is left of the world is mostly the render library's clear and
// sprites (~80 us). The other parts halved too, as the frame no longer
// sweeps the caches. The worst frames are single render steps of 0.5 to
// 1 ms now and then, with no game event behind them; a run's worst by the
// wall clock is mostly other programs'.
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Attractor.h"
#include "core/GameClock.h"
#include "core/GlobalVars.h"
#include "core/InputRecorder.h"
#include "core/Scanner.h"
#include "core/ShellState.h"
#include "graphics/TextBoxes.h"
#include "platform/win32/WinUser.h"
#include "shell/FrameFunctions.h"
#include "shell/GameFlow.h"
#include "shell/GameSaving.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/MainLoop.h"
#include "shell/Mouse.h"
#include "shell/ObjectFrameSteps.h"
#include "shell/PlayerView.h"
#include "shell/ProgramEntry.h"
#include "shell/SaveManager.h"
#include "shell/Startup.h"
#include "spells/MagicSemantic.h"
#include "tools/datawriters/SampleData.h"
#include "world/PropertyLists.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kWarmUpFrames = 200;
constexpr int kMeasuredFrames = 2000;

// ---- Where the time of a frame goes

enum EFramePart { kWorld, kAgents, kObjects, kGui, kPresent, kOther, kPartCount };
constexpr const char* kPartLabels[kPartCount] = {"world", "agents", "objects", "gui", "present", "other"};
constexpr const char* kPartNames[kPartCount] = {"world_us", "agents_us", "objects_us", "gui_us", "present_us",
                                                "other_us"};

using BenchClock = std::chrono::steady_clock;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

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
        const BenchClock::time_point started = BenchClock::now();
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
        Frame();
        m_startupSeconds = std::chrono::duration<double>(BenchClock::now() - started).count();
        for (int i = 1; i < kWarmUpFrames; ++i)
            Frame();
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

    struct TFrameTime {
        double seconds;
        double cpuSeconds;
    };

    // One pass of the main loop with one tick period of game time.
    TFrameTime Frame()
    {
        g_benchNow += DWORD(g_TickPeriod);
        ++m_frames;
        m_gameFrame = false;
        const double cpuStart = ThreadCpuSeconds();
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
        return {seconds, ThreadCpuSeconds() - cpuStart};
    }

    // The mouse as a playback hands it to a frame: resting on a point, or
    // clicking there.
    static void PlaceMouse(int32_t x, int32_t y, bool click)
    {
        TMouseState mouse;
        mouse.x = x;
        mouse.y = y;
        if (click) {
            mouse.leftClick = 1;
            mouse.leftDownX = x;
            mouse.leftDownY = y;
        }
        if (g_Mouse)
            g_Mouse->ApplyState(mouse);
    }

    // Where the leader stands.
    static std::pair<int32_t, int32_t> LeaderPoint()
    {
        CAgent* leader = g_Player ? g_Player->Leader() : nullptr;
        return leader ? std::pair{leader->TrueX(), leader->TrueY()} : std::pair{-1, -1};
    }

    int Frames() const { return m_frames; }
    // From the start of StartProgram to the end of the first game frame.
    double StartupSeconds() const { return m_startupSeconds; }
    void ResetSteps()
    {
        for (TWrappedStep& step : std::span(g_wrapped, size_t(g_wrappedCount)))
            step.seconds = 0.0;
        m_frames = 0;
    }
    // Each step's share of a frame since ResetSteps.
    void PrintSteps(const char* title) const
    {
        if (m_frames == 0)
            return;
        std::fprintf(stderr, "%s: steps over %d frames, us per frame (with the steps within):\n", title, m_frames);
        for (const TWrappedStep& step : std::span(g_wrapped, size_t(g_wrappedCount)))
            if (step.seconds * 1e6 / m_frames >= 0.5)
                std::fprintf(stderr, "  %-24s %-8s %9.1f\n", step.name, kPartLabels[step.part],
                             step.seconds * 1e6 / m_frames);
    }

private:
    static void CheckGameFrame(const char*) { s_self->m_gameFrame = true; }

    std::string m_folder;
    CMagicSemantic m_magicSemantic;
    bool m_gameFrame = false;
    int m_frames = 0;
    double m_startupSeconds = 0.0;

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

// The counters of the frames a run measured.
struct TRunFigures {
    TPartTimer partsBefore = g_parts;
    double total = 0.0, worst = 0.0, worstCpu = 0.0;

    void Add(const CBenchProgram::TFrameTime& frame)
    {
        total += frame.seconds;
        worst = std::max(worst, frame.seconds);
        worstCpu = std::max(worstCpu, frame.cpuSeconds);
    }
    void Report(benchmark::State& state) const
    {
        const double frames = double(state.iterations());
        state.counters["frame_us"] = 1e6 * total / frames;
        state.counters["worst_us"] = 1e6 * worst;
        state.counters["worst_cpu_us"] = 1e6 * worstCpu;
        for (int part = 0; part < kPartCount; ++part)
            state.counters[kPartNames[part]] = 1e6 * (g_parts.seconds[part] - partsBefore.seconds[part]) / frames;
    }
};

// The hero stands at its start; the villagers go about.
void BM_GameFrame(benchmark::State& state)
{
    CBenchProgram& program = Program();
    program.ResetSteps();
    TRunFigures figures;
    for (auto _ : state)
        figures.Add(program.Frame());
    figures.Report(state);
    state.counters["startup_ms"] = 1e3 * program.StartupSeconds();
    program.PrintSteps("GameFrame");
}
BENCHMARK(BM_GameFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hero walks to and fro: every 64 frames the cursor rests on a point
// 160 pixels away from it for three frames and clicks; the view follows.
// "walked_px" is how far the leader went, summed over the frames.
void BM_GameFrameWalking(benchmark::State& state)
{
    constexpr int kWalkPeriod = 64;
    constexpr int kAimFrames = 3;
    constexpr int32_t kCentreX = 400, kCentreY = 300, kStepX = 128, kStepY = 96;
    CBenchProgram& program = Program();
    program.ResetSteps();
    TRunFigures figures;
    int frame = 0;
    double walked = 0.0;
    std::pair<int32_t, int32_t> point = CBenchProgram::LeaderPoint();
    for (auto _ : state) {
        const int phase = frame % kWalkPeriod;
        const int32_t sign = (frame / kWalkPeriod) % 2 ? -1 : 1;
        if (phase <= kAimFrames)
            CBenchProgram::PlaceMouse(kCentreX - sign * kStepX, kCentreY + sign * kStepY, phase == kAimFrames);
        ++frame;
        figures.Add(program.Frame());
        const std::pair<int32_t, int32_t> now = CBenchProgram::LeaderPoint();
        walked += std::hypot(double(now.first - point.first), double(now.second - point.second));
        point = now;
    }
    figures.Report(state);
    state.counters["walked_px"] = walked;
    program.PrintSteps("GameFrameWalking");
}
BENCHMARK(BM_GameFrameWalking)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The running sample game saved into a slot, as the game's save does, and
// that save loaded over it; "bytes" is the size of its data.000.
void BM_SaveGame(benchmark::State& state)
{
    Program();
    for (auto _ : state)
        if (!SaveGameToSlot("bench"))
            state.SkipWithError("save failed");
    struct stat info {};
    stat("savegames/bench/data.000", &info);
    state.counters["bytes"] = double(info.st_size);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadGame(benchmark::State& state)
{
    Program();
    if (!SaveGameToSlot("bench"))
        state.SkipWithError("save failed");
    for (auto _ : state)
        if (!CSaveManager::Load("savegames\\bench", "dynamic"))
            state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_program;
    return 0;
}

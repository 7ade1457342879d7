// One game tick of the agent manager: `ProcessAgents` over 1,000, 3,000 and
// 6,000 agents of which 50, 150 and 300 stand near the view and stay
// promoted, the others far away running the base update. "jump" moves the
// view between two crowds of 200 agents every tick, so 200 agents promote
// and 200 demote in each (as on a teleport or a load). As in the game, the
// visual update gives a promoted agent its visualizer (no animations are
// loaded). Every measured tick counts, the first jump to the second crowd
// too; the tick before the loop only promotes the first crowd.
//
// Counters: "worst_us" the slowest tick, "worst_cpu_us" the most CPU time
// of one tick, "p999_us" the tick at the 99.9th percentile, "allocs" and
// "faults" the heap blocks taken and the page faults per tick.
//
// Goal: the worst tick under 2 ms at 1,000 agents in both cases. On a
// shared machine the worst tick of a run is mostly set by other programs
// (a 50 us tick now and then takes 10 ms): the lowest worst tick of
// repeated runs shows what the tick itself costs.
//
// Release build, 12 runs of 0.3 s on 8 shared cores (load 15-18); average
// and worst as the median of the runs, the lowest worst in brackets:
//                       before                          after
// ProcessAgents/1000      69 us, worst  2.3 (0.54) ms    33 us, worst 1.5 (0.07) ms, 0 allocs
// ProcessAgents/3000     259 us, worst  1.9 (0.42) ms   107 us, worst 4.7 (0.26) ms, 0 allocs
// ProcessAgents/6000     652 us, worst  1.8 (0.60) ms   301 us, worst 4.7 (0.64) ms, 0 allocs
// ViewJump/1000         2518 us, worst 14.2 (3.9) ms    299 us, worst 1.9 (0.41) ms, 200 allocs
// ViewJump/3000         2926 us, worst 17.9 (12.0) ms   330 us, worst 1.9 (0.46) ms, 200 allocs
// ViewJump/6000         3493 us, worst 16.6 (10.7) ms   385 us, worst 1.5 (0.62) ms, 200 allocs
// The medians of the worst ticks without jumps are those of other programs
// in both columns (the most CPU time of one tick is about 1 ms there too).
// Before, a jump tick took 5,600 heap blocks (the agent objects, the
// visualizers and their direction lists) and made 85 page faults as the
// heap grew and was trimmed again; after, the blocks of the agents and
// visualizers gone serve the new ones, 200 blocks remain (the visualizers'
// sort sprites) and no page faults. Without the visual update (as this
// bench was first written) a jump tick went from 1.1-1.5 ms to 0.12-0.21 ms
// on average, and the ticks without jumps from 39/227/634 us to 27/99/268 us.
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "core/Memory.h"
#include "world/MapManager.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t kCentre = 20000;

struct TBenchWorld {
    TBenchWorld()
    {
        // A game of several maps on its first: the agents stand on map 0.
        g_MapManager.SetMultiMap(1);
        g_AgentSeams = TAgentSeams{};
        g_AgentManager = &manager;
        auto agentClass = std::make_unique<CAgentClass>();
        agentClass->name = "Bench";
        // A monster's actions, each in 9 directions (no animations loaded).
        for (int32_t action : {kActionStill, kActionWalk, kActionFight, kActionHit, kActionDie, kActionMagic})
            agentClass->SetDirectionCount(action, 9);
        classIndex = manager.AddClass(std::move(agentClass));
    }
    ~TBenchWorld()
    {
        g_AgentManager = nullptr;
        g_AgentSeams = TAgentSeams{};
        g_MapManager = CMapManager();
    }

    // An agent on map 0 within `radius` of (x, y).
    void Add(std::mt19937& random, int32_t x, int32_t y, int32_t radius)
    {
        std::uniform_int_distribution<int32_t> offset(-radius, radius);
        CAgent* agent = manager.GetAgent(manager.AddAgent("Bench", classIndex));
        agent->X = x + offset(random);
        agent->Y = y + offset(random);
        agent->CurrentMap = 0;
    }

    CAgentManager manager;
    int32_t classIndex = -1;
};

double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The slowest tick by the clock and by the thread's CPU time (which leaves
// out the time other programs on the machine take the core away), the tick
// at the 99.9th percentile, the blocks allocated and the page faults per
// tick.
template <typename Tick>
void Measure(benchmark::State& state, Tick tick)
{
    // Filled in advance, so that its pages are no faults of the ticks.
    std::vector<double> times(size_t(state.max_iterations));
    size_t count = 0;
    double worstCpu = 0;
    const int64_t allocations = MemAllocCount();
    const long faults = MinorFaults();
    for (auto _ : state) {
        const double startCpu = ThreadCpuMicroseconds();
        const auto start = std::chrono::steady_clock::now();
        tick();
        const auto end = std::chrono::steady_clock::now();
        worstCpu = std::max(worstCpu, ThreadCpuMicroseconds() - startCpu);
        times[count++] = std::chrono::duration<double, std::micro>(end - start).count();
    }
    const double ticks = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["allocs"] = double(MemAllocCount() - allocations) / ticks;
    state.counters["faults"] = double(MinorFaults() - faults) / ticks;
    times.resize(count);
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["worst_us"] = times.back();
    state.counters["p999_us"] = times[times.size() * 999 / 1000];
    state.counters["worst_cpu_us"] = worstCpu;
}

void BM_ProcessAgents(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int near = count / 20;
    std::mt19937 random(42);
    TBenchWorld world;
    for (int i = 0; i < near; ++i)
        world.Add(random, kCentre, kCentre, 600);
    // The rest well outside the demotion radius, spread over the map.
    for (int i = near; i < count; ++i)
        world.Add(random, kCentre + 12000, kCentre + 12000, 9000);
    world.manager.ProcessAgents(kCentre, kCentre, 0, 0);
    Measure(state, [&] { world.manager.ProcessAgents(kCentre, kCentre, 0, 0); });
    state.counters["promoted"] = double(world.manager.SlotList().size());
}

void BM_ProcessAgentsViewJump(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::mt19937 random(7);
    TBenchWorld world;
    const int32_t other = kCentre + 8000;
    for (int i = 0; i < 200; ++i)
        world.Add(random, kCentre, kCentre, 600);
    for (int i = 0; i < 200; ++i)
        world.Add(random, other, other, 600);
    for (int i = 400; i < count; ++i)
        world.Add(random, kCentre + 30000, kCentre, 9000);
    bool atOther = false;
    world.manager.ProcessAgents(kCentre, kCentre, 0, 0);
    Measure(state, [&] {
        atOther = !atOther;
        const int32_t centre = atOther ? other : kCentre;
        world.manager.ProcessAgents(centre, centre, 0, 0);
    });
    state.counters["promoted"] = double(world.manager.SlotList().size());
}

} // namespace

BENCHMARK(BM_ProcessAgents)->Arg(1000)->Arg(3000)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessAgentsViewJump)->Arg(1000)->Arg(3000)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

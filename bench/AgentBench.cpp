// One game tick of the agent manager: `ProcessAgents` over 1,000, 3,000 and
// 6,000 agents of which 50, 150 and 300 stand near the view and stay
// promoted, the others far away running the base update. "jump" moves the
// view between two crowds of 200 agents every tick, so 200 agents promote
// and 200 demote in each; "worst_us" is the slowest tick seen.
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "core/Memory.h"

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
        TAgentSeams seams;
        seams.currentMap = [] { return 0; };
        // The game's visual update: a promoted agent gets its visualizer.
        seams.visualUpdate = [](CAgent& agent, int32_t originX, int32_t originY) {
            if (auto* npc = dynamic_cast<CNpc*>(&agent))
                npc->UpdateVisual(originX, originY);
        };
        SetAgentSeams(seams);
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
        SetAgentSeams(TAgentSeams{});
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

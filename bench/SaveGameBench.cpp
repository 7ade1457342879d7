// A whole saved game written and read back: 5,000 agents (every tenth one
// promoted with a path, regions and labels) and 1,000 eggs through the save
// manager, into a scratch folder. "bytes" is the size of "data.000".
#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "shell/SaveManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t kAgents = 5000;
constexpr int32_t kEggs = 1000;

// One fixture serves both benchmarks. It makes a fresh scratch folder the working directory, so
// the relative "savegames/bench" paths land there, and fills its own managers, which the globals
// point at while it lives.
struct TBenchGame {
    TBenchGame()
    {
        char pattern[] = "/tmp/kel_save_bench_XXXXXX";
        // mkdtemp writes the unique suffix into its argument, so the pattern has to be a writable
        // array and not a pointer to a literal.
        folder = mkdtemp(pattern);
        if (chdir(folder.c_str()) != 0)
            std::abort();
        mkdir("savegames", 0755);
        g_AgentManager = &manager;
        g_EggManager = &eggs;
        // Refusals go to stderr for the length of the run; the destructor puts SaveRefusalWarning
        // back.
        g_SaveFolderHooks.report = [](const char* text) { std::fprintf(stderr, "%s\n", text); };
        auto agentClass = std::make_unique<CAgentClass>();
        agentClass->name = "Bench";
        agentClass->SetDirectionCount(kActionStill, 9);
        const int32_t classIndex = manager.AddClass(std::move(agentClass));
        for (int32_t i = 0; i < kAgents; ++i) {
            const int32_t index = manager.AddAgent("Bench agent", classIndex);
            CAgent* agent = manager.GetAgent(index);
            agent->X = 1000 + i;
            agent->Y = 2000 + i;
            // True for i = 0, 10, ... 4990, which makes 500 promoted agents out of 5,000.
            if (i % 10 == 0) {
                manager.PromoteAgentAt(index);
                // The agent is looked up again by index because the pointer above was taken before
                // the promotion, and the members set below belong to CNpc.
                auto* npc = dynamic_cast<CNpc*>(manager.GetAgent(index));
                npc->m_regions = {1, 2, 3, 4};
                npc->AddLabel("start", 0);
                npc->AddLabel("loop", 12);
                npc->m_path.assign(64, int16_t(i & 0x7FFF));
            }
        }
        manager.ListAgentCount = kAgents;
        for (int32_t i = 0; i < kEggs; ++i)
            eggs.AddEgg(100 + i * 7, 200 + i * 11, classIndex, i % 50, -1, -1, -1, i % 2 == 0);
    }
    // Runs at program exit, as the fixture is a function static. The globals are cleared in the
    // body, before the managers they point at are destroyed as members.
    ~TBenchGame()
    {
        g_AgentManager = nullptr;
        g_EggManager = nullptr;
        g_SaveFolderHooks.report = SaveRefusalWarning;
        CSaveManager::Shutdown();
    }

    std::string folder;
    CAgentManager manager;
    CEggManager eggs;
};

TBenchGame& Game()
{
    // Built on the first call and kept, so the second benchmark to run finds the agents and eggs
    // already there.
    static TBenchGame game;
    return game;
}

void BM_SaveGame(benchmark::State& state)
{
    // Called for its side effect: the set-up happens here, outside the timed loop.
    Game();
    for (auto _ : state)
        if (!CSaveManager::Save("savegames/bench", "dynamic", nullptr))
            state.SkipWithError("save failed");
    struct stat info {};
    stat("savegames/bench/data.000", &info);
    state.counters["bytes"] = double(info.st_size);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state)
{
    Game();
    // Writes the save untimed, so this benchmark can also run alone under a filter.
    CSaveManager::Save("savegames/bench", "dynamic", nullptr);
    for (auto _ : state)
        if (!CSaveManager::Load("savegames/bench", "dynamic"))
            state.SkipWithError("load failed");
    state.counters["agents"] = double(Game().manager.CountAgents());
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The spell pool at its fullest: 128 running instances with 1, 8 or 64 NPC
// targets among 500 agents. Per pulse (`Update`: every record refreshed and
// every instance stepped), per refresh of one target record, and per
// `FindSpellOnTarget` over the whole pool. The goal: the whole pool under
// 1 ms a pulse.
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "spells/MagicSemantic.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t kBenchAgents = 500;
constexpr int32_t kBenchType = 22;

struct TSpellBenchWorld {
    explicit TSpellBenchWorld(int32_t targets)
    {
        for (int32_t i = 0; i < kBenchAgents; ++i) {
            auto agent = std::make_unique<CAgent>();
            agent->X = 1000 + i;
            agent->Y = 2000 + 3 * i;
            manager.AddAgent(std::move(agent));
        }
        g_AgentManager = &manager;
        for (int32_t i = 0; i < kSpellPoolSize; ++i) {
            CSpellRequest request(68);
            request.Type() = kBenchType;
            request.SourceId() = i;
            request.TargetId() = (i * 7) % kBenchAgents;
            request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
            CSpellInstance* instance = engine.CastSpell(request);
            // Running for good: Begin is far away and the life never ends.
            instance->startDelay = 1 << 30;
            for (int32_t t = 1; t < targets; ++t) {
                CSpellTarget record = instance->targets[0];
                record.id = (i * 13 + t * 17) % kBenchAgents;
                instance->targets.push_back(record);
            }
        }
    }
    ~TSpellBenchWorld() { g_AgentManager = nullptr; }

    CAgentManager manager;
    CMagicSemantic engine;
};

void BM_PoolUpdate(benchmark::State& state)
{
    TSpellBenchWorld world(int32_t(state.range(0)));
    for (auto _ : state)
        world.engine.Update();
    state.counters["records"] = double(kSpellPoolSize * (state.range(0) + 1));
}
BENCHMARK(BM_PoolUpdate)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_TargetRefresh(benchmark::State& state)
{
    TSpellBenchWorld world(int32_t(state.range(0)));
    CSpellInstance& instance = world.engine.Instance(0);
    size_t t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CMagicSemantic::RefreshTarget(instance.targets[t]));
        t = (t + 1) % instance.targets.size();
    }
}
BENCHMARK(BM_TargetRefresh)->Arg(1)->Arg(8)->Arg(64);

void BM_FindSpellOnTarget(benchmark::State& state)
{
    TSpellBenchWorld world(int32_t(state.range(0)));
    int32_t npc = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.engine.FindSpellOnTarget(npc, kBenchType, 0));
        npc = (npc + 1) % kBenchAgents;
    }
}
BENCHMARK(BM_FindSpellOnTarget)->Arg(1)->Arg(8)->Arg(64);

} // namespace

BENCHMARK_MAIN();

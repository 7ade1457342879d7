// The sight pass of one tick: every one of 100 and 300 promoted agents looks
// at all the others, clustered within 300 pixels so most are in range; two
// alignments hostile to each other, an empty cell grid for the line of
// sight. Goal: under 2 ms a tick at 300. Also `BuildHostilityMatrix` over
// 500, 2,000 and 5,000 entries (ten alignments, the rest instance entities
// of their entities, as the agent list makes them). Goal: under 0.5 s at
// 5,000.
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "rules/Statistics.h"
#include "world/CellManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

void SightPass(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    g_AgentSeams = TAgentSeams{};
    CAlignmentManager alignments;
    alignments.NewAlignment("Good");
    const int32_t good = alignments.NewEntity("People")->Id;
    alignments.NewAlignment("Evil");
    const int32_t evil = alignments.NewEntity("Monsters")->Id;
    alignments.SetRelationByName("Good", "Evil", 10);
    alignments.SetRelationByName("Evil", "Good", 10);
    alignments.BuildHostilityMatrix();
    g_AlignmentManager = &alignments;
    auto cells = std::make_unique<CCellManager>(nullptr, nullptr);
    g_CellManager = cells.get();

    CAgentManager manager;
    g_AgentManager = &manager;
    auto agentClass = std::make_unique<CAgentClass>();
    agentClass->name = "Bench";
    const int32_t classIndex = manager.AddClass(std::move(agentClass));
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> offset(-150, 150);
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = manager.AddAgent("Bench", classIndex);
        manager.PromoteAgentAt(index);
        CAgent& agent = *manager.GetAgent(index);
        agent.X = 16000 + offset(random);
        agent.Y = 16000 + offset(random);
        agent.CurrentMap = 0;
        agent.m_alignment = i % 2 ? good : evil;
        agent.m_statistics->Sight = 8;
        agent.ExtraFlags |= XF_SeeingTriggersEvent;
        slots.push_back(index);
    }
    manager.SetSlotList(slots);
    manager.ListAgentCount = count;
    int64_t seen = 0;
    for (auto _ : state) {
        for (int32_t index : slots) {
            CAgent& agent = *manager.GetAgent(index);
            agent.m_sight->Update();
            seen += agent.m_sight->SeenCount;
        }
    }
    state.counters["seen_per_agent"] = double(seen) / double(state.iterations()) / double(count);
    g_AgentManager = nullptr;
    g_CellManager = nullptr;
    g_AlignmentManager = nullptr;
}

void HostilityMatrix(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    CAlignmentManager alignments;
    std::vector<const CAlignment*> entities;
    for (int a = 0; a < 10; ++a) {
        const std::string name = "Alignment" + std::to_string(a);
        alignments.NewAlignment(name.c_str());
        alignments.ReadLine(("default " + std::to_string(a % 3 ? 50 : 10)).c_str());
        entities.push_back(alignments.NewEntity(("Entity" + std::to_string(a)).c_str()));
    }
    for (int a = 0; a < 10; ++a)
        alignments.SetRelation(alignments.FindAlignment(("Alignment" + std::to_string(a)).c_str()),
                               alignments.FindAlignment(("Alignment" + std::to_string((a + 3) % 10)).c_str()), 5);
    for (int32_t i = alignments.EntryCount(); i < count; ++i)
        alignments.AddInstanceEntity(("Npc" + std::to_string(i)).c_str(), entities[size_t(i % 10)]);
    for (auto _ : state)
        alignments.BuildHostilityMatrix();
    state.counters["entries"] = alignments.EntryCount();
}

} // namespace

BENCHMARK(SightPass)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(HostilityMatrix)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

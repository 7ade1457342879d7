// 200 arrows in flight among 300 agents on the cell grid: µs per
// `UpdateAll` (collisions with the ground, the cells' agents on the first
// pulse, the hostile agents along each step, path steps, end rules; spent
// arrows replaced) and per `DrawAll` (frame choice and projection of every
// sprite; no image list is loaded, so nothing reaches the sorter). The
// goal: under 1 ms each.
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "graphics/DrawCommands.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"
#include "world/CellManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kBenchAgents = 300;
constexpr int32_t kBenchShots = 200;

struct TProjectileBenchWorld {
    TProjectileBenchWorld() : cells(nullptr, nullptr)
    {
        g_CellManager = &cells;
        g_AgentManager = &agents;
        g_AlignmentManager = &alignments;
        archers = alignments.NewAlignment("Archers")->Id;
        orcs = alignments.NewAlignment("Orcs")->Id;
        alignments.SetRelation(alignments.FindAlignmentById(archers), alignments.FindAlignmentById(orcs), 0);
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < kBenchAgents; ++i) {
            auto agent = std::make_unique<CAgent>();
            agent->m_alignment = orcs;
            const int32_t u = 120 + (i % 30) * 3, v = 60 + (i / 30) * 3;
            agent->Y = v * 32 + 16;
            agent->X = u * 32 + 16 - agent->Y;
            cells.CellAt(u, v).flags |= 0x10;
            slots.push_back(agents.AddAgent(std::move(agent)));
        }
        agents.SetSlotList(slots);
        for (int32_t i = 0; i < kBenchShots; ++i)
            Launch(i);
    }
    ~TProjectileBenchWorld()
    {
        Projectiles().Clear();
        g_AlignmentManager = nullptr;
        g_AgentManager = nullptr;
        g_CellManager = nullptr;
    }

    // An arrow across the crowd, started at a different place each time.
    void Launch(int32_t n)
    {
        int32_t from[3] = {100 * 32 + (n * 37) % 2000, 50 * 32 + (n * 53) % 800, 64};
        int32_t to[3] = {from[0] + 1500, from[1] + 400, 64};
        MapToWorld(from[0], from[1], from[2]);
        MapToWorld(to[0], to[1], to[2]);
        CProjectile* arrow = CreateProjectile(n % 2 ? "Autoalign Basic Arrow" : "Basic Arrow", from[0], from[1],
                                              from[2], to[0], to[1], to[2], 0);
        arrow->alignment = archers;
        arrow->damage = 5;
        Projectiles().Add(arrow);
    }

    void Refill()
    {
        for (int32_t n = Projectiles().LiveCount(); n < kBenchShots; ++n)
            Launch(n + launched++);
    }

    CCellManager cells;
    CAgentManager agents;
    CAlignmentManager alignments;
    int32_t archers = -1, orcs = -1;
    int32_t launched = 0;
};

void BM_ProjectileUpdateAll(benchmark::State& state)
{
    TProjectileBenchWorld world;
    for (auto _ : state) {
        Projectiles().UpdateAll();
        state.PauseTiming();
        world.Refill();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectileUpdateAll)->Unit(benchmark::kMicrosecond);

void BM_ProjectileDrawAll(benchmark::State& state)
{
    TProjectileBenchWorld world;
    for (auto _ : state) {
        Projectiles().DrawAll();
        state.PauseTiming();
        Projectiles().UpdateAll();
        world.Refill();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectileDrawAll)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

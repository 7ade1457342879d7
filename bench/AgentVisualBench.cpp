// One game frame of promoted agents: each agent's visual update and render
// through its visualizer into the sprite sorter, then the sort, over a
// field of 200 tile nodes. Arg 0 is the same frame without agents; the
// difference to Arg 100 is what 100 drawn agents cost.
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "support/ManagerTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTiles = 200;

// Only the frame loop at the end is timed; the managers, the figure, the agents and the tile nodes
// are built before it. The globals point at locals of this function, so they are cleared again
// before it returns.
void BM_AgentFrame(benchmark::State& state)
{
    g_ScreenWidth = 1024;
    g_ScreenHeight = 768;
    CConfig config;
    g_Config = &config;
    auto images = ImagesWithCounts({});
    auto animations = std::make_unique<CAnimationManager>("", "", images.get(), kTestAnimationLists, 0x3FFu);
    g_AnimationManager = animations.get();
    g_ImageManager = images.get();
    // A figure of 8 frames of 40 x 80 in 9 directions.
    std::vector<uint16_t> pixels(40 * 80, 0x4321);
    std::vector<TSprite*> sprites;
    for (int i = 0; i < 8; ++i)
        sprites.push_back(CreateSprite16(pixels.data(), 40, 80));
    // The figure is centred on its 40 pixel width, and 76 of its 80 rows are offset upwards.
    std::vector<int32_t> offsetsX(8, -20), offsetsY(8, -76);
    const int32_t walk = animations->AddGeneratedAnimation(sprites.data(), 8, offsetsX.data(), offsetsY.data(), 0, 1,
                                                           nullptr, nullptr, nullptr);
    for (TSprite*& s : sprites)
        FreeSprite(&s);
    CAgentClass agentClass;
    agentClass.SetDirectionCount(kActionStill, 9);
    // Each direction gets the same animation, so the way an agent faces does not change which
    // figure is drawn.
    std::fill(agentClass.actions[kActionStill].animations.begin(), agentClass.actions[kActionStill].animations.end(),
              walk);
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<CNpc>> agents;
    for (int i = 0; i < count; ++i) {
        auto npc = std::make_unique<CNpc>();
        npc->SetClass(&agentClass);
        npc->Index = uint16_t(i);
        npc->CurrentMap = 0;
        npc->ExtraFlags |= XF_Appeared;
        // Ten agents to a row: agent 99 stands at x = 100 + 810 + 63 = 973 and y = 120 + 540 =
        // 660, still within the 1024 x 768 screen.
        npc->X = 100 + (i % 10) * 90 + (i / 10) * 7;
        npc->Y = 120 + (i / 10) * 60;
        npc->CreateVisualizer();
        agents.push_back(std::move(npc));
    }
    // The sorter is given the addresses of these nodes, so the vector must keep its size while
    // frames run.
    std::vector<CSortSprite> tiles(kTiles);
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    auto frame = [&] {
        for (int i = 0; i < kTiles; ++i) {
            CSortSprite& node = tiles[size_t(i)];
            // Sixteen tiles to a row, odd rows shifted by half a tile: tile 17 lies at x = 64 + 32
            // = 96, y = 24.
            const int x = (i % 16) * 64 + ((i / 16) % 2) * 32, y = (i / 16) * 24;
            // The nodes are used again in every frame, so each is reset before its fields are
            // filled.
            node.Init();
            node.m_x = node.m_x0 = x;
            node.m_y = node.m_y0 = y;
            node.m_x1 = x + 64;
            node.m_y1 = y + 48;
            node.m_sortFlags = kSortOwnBox;
            node.m_ownA0 = x + 2 * y;
            node.m_ownA1 = x + 2 * y + 64;
            node.m_ownY0 = y;
            node.m_ownY1 = y + 24;
            node.m_ownH = 16;
            sorter.Add(&node);
        }
        for (auto& npc : agents) {
            npc->UpdateVisual(0, 0);
            npc->m_visualizer->Render(0, 0);
        }
        sorter.sortspr();
    };
    // One frame runs untimed, so that work done only on first use stays out of the measurement.
    frame();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    // The agents go while the globals still point at live managers; left to the end of the scope,
    // they would be destroyed after the globals are null.
    agents.clear();
    g_SpriteSorter = nullptr;
    g_AnimationManager = nullptr;
    g_ImageManager = nullptr;
    g_Config = nullptr;
}
BENCHMARK(BM_AgentFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

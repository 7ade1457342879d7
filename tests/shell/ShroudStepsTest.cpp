// The shell's two shroud steps: a new game covers every cell and hands the
// configured fog speed to the render library; each game frame hands it the
// points the living party members on the current map explore from.
#include "PlayerControllerFixture.h"

#include "core/Config.h"
#include "graphics/ShroudMap.h"
#include "rules/Statistics.h"
#include "shell/FrameFunctions.h"
#include "shell/PlayerView.h"
#include "shell/ProgramEntry.h"
#include "world/MapManager.h"
#include "support/NullRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace {

class ShroudStepRenderer final : public NullRenderer {
public:
    ShroudStepRenderer() : m_previous(g_VorskedRenderer) { g_VorskedRenderer = this; }
    ~ShroudStepRenderer() { g_VorskedRenderer = m_previous; }
    ShroudStepRenderer(const ShroudStepRenderer&) = delete;
    ShroudStepRenderer& operator=(const ShroudStepRenderer&) = delete;

    void SetFogSpeed(int32_t speed) override { fogSpeeds.push_back(speed); }
    uint8_t* ShroudGrid() override { return grid.data(); }
    void RevealShroud(int32_t x, int32_t y, int32_t radius) override { reveals.emplace_back(x, y, radius); }

    std::vector<int32_t> fogSpeeds;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> reveals;
    std::vector<uint8_t> grid = std::vector<uint8_t>(size_t(kShroudGridSize), 0);

private:
    VorskedRenderer* m_previous;
};

} // namespace

// Cells keep their held bit and the dungeon mask's marks: only the level
// and its copy are set, as on any whole-grid shroud.
TEST_F(ShellTest, ANewGameShroudsEveryCellAndSetsTheFogSpeed)
{
    ShroudStepRenderer renderer;
    renderer.grid[0] = 0x00;
    renderer.grid[1] = 0x90;
    renderer.grid[size_t(kShroudGridSize) - 1] = 0x03;
    delete g_Config;
    g_Config = new CConfig;
    g_Config->fogSpeed = 3;
    ShroudNewGame();
    EXPECT_EQ(renderer.grid[0], 0x2F);
    EXPECT_EQ(renderer.grid[1], 0xBF);
    EXPECT_EQ(renderer.grid[size_t(kShroudGridSize) - 1], 0x2F);
    EXPECT_EQ(std::count(renderer.grid.begin(), renderer.grid.end(), uint8_t(0x2F)), kShroudGridSize - 1);
    EXPECT_EQ(renderer.fogSpeeds, std::vector<int32_t>{3});
}

TEST_F(PlayerControllerTest, EachLivingMemberOnTheMapExploresAsFarAsItSees)
{
    ShroudStepRenderer renderer;
    const TFrameStep* step = FindGameFrameStep("Reveal shroud");
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->run, PlayerRevealShroudStep);

    struct Member {
        int32_t column, row, sight;
        uint32_t flags;
        int32_t otherMap;
        bool seen;
    } members[] = {
        {kColumn + 4, kRow, 6, 0, 0, true},
        {kColumn, kRow + 4, 8, SF_Dead, 0, false},
        {kColumn + 2, kRow + 2, 8, 0, 1, false},
        {kColumn - 2, kRow, 0, 0, 0, false},
    };
    // Agents placed in single-map mode carry the map manager's number.
    const int32_t map = g_MapManager.GetCurrentMap();
    Hero().CurrentMap = map;
    Hero().m_statistics = std::make_unique<CCharacterStatistics>();
    Hero().m_statistics->Sight = 10;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {{Hero().TrueX(), Hero().TrueY(), 320}};
    for (const Member& member : members) {
        CNpc& npc = AddNpc(member.column, member.row);
        npc.StateFlags |= SF_PartyMember | member.flags;
        npc.CurrentMap = map + member.otherMap;
        npc.m_statistics = std::make_unique<CCharacterStatistics>();
        npc.m_statistics->Sight = member.sight;
        m_party.AddMember(npc.Index);
        if (member.seen)
            expected.emplace_back(npc.TrueX(), npc.TrueY(), member.sight * 32);
    }
    // An agent outside the party explores nothing.
    CNpc& stranger = AddOther(kColumn + 1, kRow + 1);
    stranger.m_statistics = std::make_unique<CCharacterStatistics>();
    stranger.m_statistics->Sight = 10;

    step->run();
    EXPECT_EQ(renderer.reveals, expected);

    // Without a party nothing is handed over.
    renderer.reveals.clear();
    g_PartyManager = nullptr;
    step->run();
    EXPECT_TRUE(renderer.reveals.empty());
}

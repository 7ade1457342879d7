// The quick-slot action over a real party: the leader, its inventory, the
// player's magic ban, the game texts and the clock.
#include "../agents/ItemMessageFixture.h"

#include "agents/Visualizer.h"
#include "core/GameClock.h"
#include "rules/PartyManager.h"
#include "shell/Player.h"
#include "shell/QuickSlotAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kQuickPotion = 2;

class QuickSlotActionTest : public ItemMessageTest {
protected:
    void SetUp() override
    {
        ItemMessageTest::SetUp();
        StartWorld(4);
        // Four others before the leader: it is agent 4, owning inventory 0.
        for (int32_t n = 0; n < 4; ++n)
            AddPlainAgent(-1);
        m_leader = AddMember(0);
        auto& leader = static_cast<CNpc&>(AgentAt(m_leader));
        leader.m_visualizer = std::make_unique<CVisualizer>();
        leader.m_visualizer->agent = &leader;
        // Away from the others, whose texts would float at the same point.
        leader.X = 2000;
        leader.Y = 2000;
        g_PartyManager = &m_party;
        m_party.AddMember(m_leader);
        m_party.SelectMember(m_leader, 1);
        g_Player = &m_player;
        g_GameClock = &m_clock;
    }
    void TearDown() override
    {
        // The texts float out: the list is global.
        for (int32_t n = 0; n <= kFloatTextLife; ++n)
            g_FloatText.Tick();
        g_GameClock = nullptr;
        g_Player = nullptr;
        g_PartyManager = nullptr;
        ItemMessageTest::TearDown();
    }

    // The requests posted: code and the first three values.
    std::vector<std::vector<int32_t>> Posted() const
    {
        std::vector<std::vector<int32_t>> posted;
        for (int32_t n = 0; n < m_outgoing->Count(); ++n) {
            const TMessageEntry& entry = m_outgoing->Entry(n);
            int32_t values[3] = {};
            std::memcpy(values, entry.data.get(), std::min<size_t>(sizeof values, entry.length));
            posted.push_back({entry.code, values[0], values[1], values[2]});
        }
        return posted;
    }

    CPartyManager m_party;
    CPlayer m_player;
    CGameClock m_clock;
    int32_t m_leader = -1;
};

TEST_F(QuickSlotActionTest, QuickSpellsPostCode18UnlessMagicIsBarred)
{
    ASSERT_EQ(m_leader, 4);
    m_player.m_noMagic = 1;
    QuickSlotAction(kQuickSlotCallback, 8305);
    EXPECT_EQ(m_outgoing->Count(), 0);
    EXPECT_EQ(FloatedTexts(), (std::vector<int32_t>{4091}));
    m_player.m_noMagic = 0;
    QuickSlotAction(kQuickSlotCallback, 8305);
    ASSERT_EQ(m_outgoing->Count(), 1);
    EXPECT_EQ(m_outgoing->Entry(0).length, 24);
    EXPECT_EQ(Posted()[0], (std::vector<int32_t>{MSG_CAST_QUICK_SPELL, 4, -1, 3}));
    // A dead leader does nothing at all.
    AgentAt(m_leader).StateFlags |= SF_Dead;
    QuickSlotAction(kQuickSlotCallback, 8305);
    EXPECT_EQ(m_outgoing->Count(), 1);
}

TEST_F(QuickSlotActionTest, AnItemOfTheTypeIsUsedFromTheLeadersInventoryAndTheClockGoesOn)
{
    Put(0, 1, ObjectSemantics{});
    const int32_t potion = Put(0, kQuickPotion, ObjectSemantics{});
    m_clock.Pause();
    QuickSlotAction(kQuickSlotCallback, 110 + kQuickPotion);
    EXPECT_FALSE(m_clock.IsPaused());
    ASSERT_EQ(m_outgoing->Count(), 1);
    EXPECT_EQ(Posted()[0], (std::vector<int32_t>{MSG_USE_INVENTORY_ITEM, 0, 4, potion}));
    // No item of the type: nothing used, the clock still goes on.
    m_clock.Pause();
    QuickSlotAction(kQuickSlotCallback, 110 + 3);
    EXPECT_FALSE(m_clock.IsPaused());
    EXPECT_EQ(m_outgoing->Count(), 1);
    // A leader without an inventory uses nothing and leaves the clock.
    AgentAt(m_leader).Inventory = -1;
    m_clock.Pause();
    QuickSlotAction(kQuickSlotCallback, 110 + kQuickPotion);
    EXPECT_TRUE(m_clock.IsPaused());
    EXPECT_EQ(m_outgoing->Count(), 1);
}

} // namespace

// Loot of a dying agent: every item of its inventory dropped at a random
// point within 50 pixels, the inventory emptied; party members and
// summoned agents leave none.
#include "objects/InventoryTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "core/RandomTable.h"
#include "objects/UseServicesDouble.h"
#include "rules/Statistics.h"

#include <vector>

namespace {

struct TDrop {
    int32_t x, y, type;
};

class RecordingDrops : public CUseServicesDouble {
public:
    bool FindPlaceForObject(int32_t*, int32_t*, int32_t*, int32_t) override { return true; }
    void DropObject(int32_t x, int32_t y, int32_t, int32_t objectType, const ObjectSemantics&, bool, bool) override
    {
        drops.push_back({x, y, objectType});
    }
    std::vector<TDrop> drops;
};

class AgentLootTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        g_AgentManager = &m_agents;
        m_drops.Install();
        Start(4);
        SeedRand(3);
    }
    void TearDown() override
    {
        g_AgentManager = nullptr;
        InventoryTest::TearDown();
    }
    // A monster at (1000, 2000) owning list-0 inventory `inventory` with
    // items of types 1 and 2.
    CNpc& AddCarrier(int32_t inventory)
    {
        auto owned = std::make_unique<CNpc>();
        CNpc& npc = *owned;
        m_agents.AddAgent(std::move(owned));
        npc.X = 1000;
        npc.Y = 2000;
        npc.Inventory = inventory;
        npc.InventoryList = 0;
        // As a class leaves them: not summoned, no treasure, no death location.
        npc.ClassValues.SummonedBy = npc.ClassValues.TreasureType = npc.ClassValues.runtime392 = -1;
        npc.m_statistics = std::make_unique<CMonsterStatistics>();
        for (int32_t type : {1, 2}) {
            TInventory* held = List(0).GetInventory(inventory);
            held->AddItem(16, 16 + 40 * type, type, ObjectSemantics{}, -1, 0, true);
            ReleaseInventory(held, true);
        }
        return npc;
    }
    int32_t EntryCount(int32_t inventory)
    {
        HeldInventory held(List(0), inventory);
        return held->EntryCount();
    }

    CAgentManager m_agents;
    RecordingDrops m_drops;
};

TEST_F(AgentLootTest, ItemsAreDroppedWithin50PixelsAndTheInventoryEmptied)
{
    CNpc& npc = AddCarrier(0);
    ASSERT_EQ(EntryCount(0), 2);
    AgentDie(npc, 0);
    EXPECT_TRUE(npc.StateFlags & SF_Dead);
    ASSERT_EQ(m_drops.drops.size(), 2u);
    for (const TDrop& drop : m_drops.drops) {
        EXPECT_GE(drop.x, 1000 - 49);
        EXPECT_LE(drop.x, 1000 + 50);
        EXPECT_GE(drop.y, 2000 - 49);
        EXPECT_LE(drop.y, 2000 + 50);
    }
    // The offsets are 50 less a roll of 0..99 on each axis.
    SeedRand(3);
    const int32_t dx = 50 - Rand() % 100;
    const int32_t dy = 50 - Rand() % 100;
    EXPECT_EQ(m_drops.drops[0].x, 1000 + dx);
    EXPECT_EQ(m_drops.drops[0].y, 2000 + dy);
    EXPECT_EQ(m_drops.drops[0].type, 1);
    EXPECT_EQ(m_drops.drops[1].type, 2);
    EXPECT_EQ(EntryCount(0), 0);
}

TEST_F(AgentLootTest, PartyMembersAndSummonedAgentsLeaveNoLoot)
{
    CNpc& summoned = AddCarrier(0);
    summoned.ClassValues.SummonedBy = 5;
    AgentDie(summoned, 0);
    CNpc& member = AddCarrier(1);
    member.StateFlags |= SF_PartyMember;
    AgentDie(member, 0);
    EXPECT_TRUE(summoned.StateFlags & SF_Dead);
    EXPECT_TRUE(member.StateFlags & SF_Dead);
    EXPECT_TRUE(m_drops.drops.empty());
    EXPECT_EQ(EntryCount(0), 2);
}

} // namespace

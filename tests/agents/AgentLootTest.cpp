// Loot of a dying agent: every item of its inventory dropped into the world
// at a random point within 50 pixels, the inventory emptied; party members
// and summoned agents leave none.
#include "objects/InventoryTestSupport.h"
#include "world/WorldTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "core/RandomTable.h"
#include "core/Hook.h"
#include "rules/Statistics.h"

#include <vector>

namespace {

struct TDrop {
    int32_t x, y, type;
};

class AgentLootTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_AgentManager = &m_agents;
        // Small items: the place search keeps each where it falls.
        std::vector<TCubeRecord> boxes = DefaultBoxes();
        boxes[1] = boxes[2] = MakeCubeRecord(0, 0, 4, 4, 4);
        StartManagers(DefaultTypes(), boxes);
        g_World = &OpenWorld();
        m_world->CenterOn(0, 0);
        g_ObjectManager = m_objects.get();
        CreateInventoryManagers(m_objects.get());
        m_before = m_objects->InstanceCount();
        SeedRand(3);
    }
    void TearDown() override
    {
        DestroyInventoryManagers();
        g_ObjectManager = nullptr;
        g_World = nullptr;
        g_AgentManager = nullptr;
        WorldTest::TearDown();
    }
    TInventoryManager& List(int32_t list) { return *g_InventoryManagers[list]; }
    // The objects dropped into the world since the start: position and type.
    std::vector<TDrop> Drops() const
    {
        std::vector<TDrop> drops;
        for (int32_t n = m_before; n < m_objects->InstanceCount(); ++n) {
            const CObjectInstance* instance = m_objects->Instance(n);
            drops.push_back({m_world->ViewOriginX() + instance->x, m_world->ViewOriginY() + instance->y,
                             instance->parent});
        }
        return drops;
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

    CHookSnapshot m_hooks;
    CAgentManager m_agents;
    int32_t m_before = 0;
};

TEST_F(AgentLootTest, ItemsAreDroppedWithin50PixelsAndTheInventoryEmptied)
{
    CNpc& npc = AddCarrier(0);
    ASSERT_EQ(EntryCount(0), 2);
    AgentDie(npc, 0);
    EXPECT_TRUE(npc.StateFlags & SF_Dead);
    const std::vector<TDrop> drops = Drops();
    ASSERT_EQ(drops.size(), 2u);
    for (const TDrop& drop : drops) {
        EXPECT_GE(drop.x, 1000 - 49);
        EXPECT_LE(drop.x, 1000 + 50);
        EXPECT_GE(drop.y, 2000 - 49);
        EXPECT_LE(drop.y, 2000 + 50);
    }
    // The offsets are 50 less a roll of 0..99 on each axis.
    SeedRand(3);
    const int32_t dx = 50 - Rand() % 100;
    const int32_t dy = 50 - Rand() % 100;
    EXPECT_EQ(drops[0].x, 1000 + dx);
    EXPECT_EQ(drops[0].y, 2000 + dy);
    EXPECT_EQ(drops[0].type, 1);
    EXPECT_EQ(drops[1].type, 2);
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
    EXPECT_TRUE(Drops().empty());
    EXPECT_EQ(EntryCount(0), 2);
}

} // namespace

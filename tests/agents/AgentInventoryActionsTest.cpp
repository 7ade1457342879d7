/*
 * Checks how an agent's inventory is cleared, emptied, refilled and given new instances, by direct
 * calls and through the operations scripts use. Each test starts from one agent owning inventory
 * 1, which holds entries of types 0, 1 and 3, where types 0 and 3 carry the generated mark.
 * Types() lists the object types left in that inventory, so each expectation shows which entries
 * outlived a call.
 */
#include "ItemMessageFixture.h"

#include "agents/AgentActions.h"
#include "agents/AgentInventoryActions.h"

namespace {

class AgentInventoryActionsTest : public ItemMessageTest {
protected:
    void SetUp() override
    {
        ItemMessageTest::SetUp();
        // Copied before the world starts and put back in TearDown, so that changes to the global
        // actions don't reach later tests.
        m_actions = g_AgentActions;
        // Type 2 comes in fives.
        StartWorld(5, {{2, TypeSetup{.defaults = Semantics({{kSemCount, 5}})}}});
        m_agent = AddPlainAgent(1);
        Put(1, 0, Semantics({{kSemGenerated, 1}}));
        Put(1, 1, ObjectSemantics{});
        Put(1, 3, Semantics({{kSemGenerated, 1}}));
    }
    void TearDown() override
    {
        g_AgentActions = m_actions;
        ItemMessageTest::TearDown();
    }
    std::vector<int32_t> Types()
    {
        std::vector<int32_t> types;
        for (const TInventoryItem& item : Items(1))
            types.push_back(item.objectType);
        return types;
    }

    TAgentActions m_actions;
    int32_t m_agent = -1;
};

} // namespace

TEST_F(AgentInventoryActionsTest, ClearingKeepsWhatWasNotGenerated)
{
    ClearAgentInventory(AgentAt(m_agent));
    EXPECT_EQ(Types(), std::vector<int32_t>{1});
}

TEST_F(AgentInventoryActionsTest, RegeneratingWithoutTreasureTableOnlyClears)
{
    // With treasure type -1 there is nothing to roll from: the call returns -1, yet the generated
    // entries of types 0 and 3 are gone.
    AgentAt(m_agent).ClassValues.TreasureType = -1;
    EXPECT_EQ(RegenerateAgentInventory(AgentAt(m_agent), 0), -1);
    EXPECT_EQ(Types(), std::vector<int32_t>{1});
}

TEST_F(AgentInventoryActionsTest, EmptyingAndReplacingRemoveEverything)
{
    EmptyAgentInventory(AgentAt(m_agent));
    EXPECT_TRUE(Types().empty());
    Put(1, 1, ObjectSemantics{});
    // An unknown kit adds nothing.
    ReplaceAgentInventory(AgentAt(m_agent), 1, -1);
    EXPECT_TRUE(Types().empty());
}

TEST_F(AgentInventoryActionsTest, InstancesComeInTheTypesAmount)
{
    AddAgentInstances(AgentAt(m_agent), 3, 2);
    AddAgentInstances(AgentAt(m_agent), 4, 4);
    // Unknown types add nothing.
    AddAgentInstances(AgentAt(m_agent), 4, 9);
    AddAgentInstances(AgentAt(m_agent), 4, -1);
    const std::vector<TInventoryItem> items = Items(1);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3].objectType, 2);
    // Three instances of type 2 make one entry of 3 * 5 = 15, added behind the three from SetUp.
    EXPECT_EQ(GetObjectSemantic(items[3].semantics, kSemCount), 15);
    EXPECT_EQ(items[4].objectType, 4);
    EXPECT_EQ(GetObjectSemantic(items[4].semantics, kSemCount), 4);
}

TEST_F(AgentInventoryActionsTest, AgentWithoutInventoryIsLeftAlone)
{
    CAgent& agent = AgentAt(AddPlainAgent(-1));
    ClearAgentInventory(agent);
    EmptyAgentInventory(agent);
    AddAgentInstances(agent, 1, 1);
    ReplaceAgentInventory(agent, 0, 0);
    agent.InventoryList = 7;
    ClearAgentInventory(agent);
    // Inventory 1 belongs to the other agent and must still hold its three entries, so none of the
    // calls above fell back on it.
    EXPECT_EQ(Types().size(), 3u);
}

TEST_F(AgentInventoryActionsTest, ScriptOperationsReachTheInventory)
{
    AgentAct::AddInstances(AgentAt(m_agent), 1, 4);
    EXPECT_EQ(Types().size(), 4u);
    AgentAct::ClearInventory(AgentAt(m_agent));
    // The added type 4 survives the clearing, because instances added this way don't carry the
    // generated mark.
    EXPECT_EQ(Types(), (std::vector<int32_t>{1, 4}));
    AgentAct::EmptyInventory(AgentAt(m_agent));
    EXPECT_TRUE(Types().empty());
}

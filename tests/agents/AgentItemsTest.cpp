/*
 * Checks the links between agents and item statistics: the equipment pointers of party members and
 * the values handed out through the agentItemValues seam. The fixture writes a small link file and
 * a statistics file that describe one item, loads them into the global link manager and installs
 * the seams over a fresh agent manager. The loaded tables and seams are global, so TearDown clears
 * or restores them.
 */
#include "support/HookSupport.h"
#include "agents/AgentManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatisticTable.h"
#include "world/ObjectSeams.h"
#include "rules/Statistics.h"
#include "shell/AgentWiring.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class AgentItemsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the installation overwrites the seams; TearDown puts this copy back.
        m_seams = g_ObjectSeams;
        InstallAgentItemSeams();
        g_AgentManager = &m_agents;
        GetItemStatisticTable().Clear();
        g_ItemLinkManager.Clear();
        std::filesystem::create_directories("itemstat");
        // The link and the statistics entry meet by the name "Sword", so both files must spell it
        // alike.
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Sword\" handle 0\n");
        WriteTextFile("itemstat/itemstat.txt",
                      "begin enemies end enemies begin spells end spells begin skills end skills "
                      "begin visuals end visuals begin item name \"Sword\" numdice 2 dicetype 6 end item\n");
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
    }
    void TearDown() override
    {
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        // The manager is a member of the fixture and dies with it, so the global pointer must not
        // outlast the test.
        g_AgentManager = nullptr;
        ReplaceHooks(g_ObjectSeams, m_seams);
    }

    // An item of the link's class with its statistic made.
    static ObjectSemantics NewSword()
    {
        ObjectSemantics item{};
        // Class 0 is the handle that the link file gives to the sword.
        SetObjectSemantic(item, kSemItemClass, 0);
        // Passing true makes the statistic when there is none yet. The test later looks it up with
        // false, which expects it to exist.
        EXPECT_NE(g_ItemLinkManager.GetStatistic(item, true), nullptr);
        return item;
    }

    TempDir m_dir;
    CAgentManager m_agents;
    TObjectSeams m_seams;
};

} // namespace

TEST_F(AgentItemsTest, PartyEquipmentFollowsTheStatisticsRebuiltBySaving)
{
    CAgent* hero = m_agents.GetAgent(m_agents.AddAgent(std::make_unique<CAgent>()));
    hero->StateFlags = SF_PartyMember;
    CAgent* stranger = m_agents.GetAgent(m_agents.AddAgent(std::make_unique<CAgent>()));
    hero->m_worn[3] = NewSword();
    stranger->m_worn[3] = NewSword();
    // Fills the equipment pointers from the worn items, for party members: the hero gets the
    // sword's statistic, while the stranger wears the same item and keeps null.
    m_agents.RecomputePartyEquipment();
    ASSERT_NE(hero->m_equipment[3], nullptr);
    EXPECT_EQ(hero->m_equipment[3]->numDice, 2);
    EXPECT_EQ(stranger->m_equipment[3], nullptr);
    EXPECT_EQ(hero->m_equipment[0], nullptr);

    ASSERT_TRUE(g_ItemLinkManager.SaveStatistics("items.000"));
    CItemStatistic* rebuilt = g_ItemLinkManager.GetStatistic(hero->m_worn[3], false);
    ASSERT_NE(rebuilt, nullptr);
    // Saving rebuilds the statistics, so a pointer taken before may no longer be the current one.
    // The hero's must equal a new lookup without a second recompute by the test.
    EXPECT_EQ(hero->m_equipment[3], rebuilt);
    EXPECT_EQ(rebuilt->diceType, 6);
    EXPECT_EQ(stranger->m_equipment[3], nullptr);
}

TEST_F(AgentItemsTest, AgentValuesForGeneratedItems)
{
    CAgent* agent = m_agents.GetAgent(m_agents.AddAgent(std::make_unique<CAgent>()));
    auto stats = std::make_unique<CCharacterStatistics>();
    stats->Level = 7;
    stats->Strength = 30;
    stats->Dexterity = 20;
    stats->Intelligence = 10;
    stats->Stamina = 5;
    stats->MaxStamina = 50;
    agent->m_statistics = std::move(stats);
    int32_t values[6] = {};
    ASSERT_TRUE(g_ObjectSeams.agentItemValues.IsSet());
    EXPECT_TRUE(g_ObjectSeams.agentItemValues(0, values));
    // The seam's order is strength, dexterity, intelligence, stamina, maximum stamina, level; the
    // level comes last although it is set first above.
    EXPECT_EQ(std::vector<int32_t>(values, values + 6), (std::vector<int32_t>{30, 20, 10, 5, 50, 7}));
    // Agent 0 is the one agent added, so 1 and -1 name nobody and the seam returns false.
    EXPECT_FALSE(g_ObjectSeams.agentItemValues(1, values));
    EXPECT_FALSE(g_ObjectSeams.agentItemValues(-1, values));
}

// The character rules as the game's wiring installs them: the "Party" block
// of a save, the story's no-wear mark, a potion's boost and the player's
// client.
#include "shell/ShellTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "core/SaveStream.h"
#include "core/TimeOfDay.h"
#include "objects/ObjectUseServices.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "shell/Player.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// The four global pointers are copied by the member initialisers, which run before the constructor
// body, so they hold what stood there before the wiring was installed. A test may then point a
// global at an object on its own stack: the destructor puts the old pointers back once that object
// is gone, and no later test finds a dangling one.
class RulesWiringTest : public ShellTest {
protected:
    RulesWiringTest() { InstallGameWiring(); }
    ~RulesWiringTest() override
    {
        g_Player = m_player;
        g_PartyManager = m_party;
        g_AgentManager = m_agents;
        g_TimeOfDay = m_time;
    }

    // The statistics are attached before the agent moves into the manager, because the local
    // pointer is empty after the move. The returned number is the one to use with GetAgent.
    int32_t AddAgent()
    {
        auto agent = std::make_unique<CAgent>();
        agent->m_statistics = std::make_unique<CMonsterStatistics>();
        return m_manager.AddAgent(std::move(agent));
    }

    CPlayer* m_player = g_Player;
    CPartyManager* m_party = g_PartyManager;
    CAgentManager* m_agents = g_AgentManager;
    CTimeOfDay* m_time = g_TimeOfDay;
    CAgentManager m_manager;
};

TEST_F(RulesWiringTest, ThePartyBlockRoundTripsThroughTheSave)
{
    CPartyManager party;
    g_PartyManager = &party;
    party.AddMember(0);
    party.AddMember(6);
    party.SelectMember(6, 1);
    const TSaveBlockHandlers& handlers = SaveBlockHandlers(kBlockParty);
    ASSERT_NE(handlers.save, nullptr);
    ASSERT_NE(handlers.check, nullptr);
    EXPECT_EQ(SaveBlockTag(kBlockParty), std::string("PartyV0.935 25-02-2002"));

    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    handlers.save(stream);
    // The position after writing is the size of the block: the header and two member records, with
    // nothing behind them.
    EXPECT_EQ(std::ftell(file), long(kPartyHeaderBytes + 2 * kPartyMemberRecordBytes));
    std::rewind(file);
    handlers.check(stream);
    EXPECT_EQ(party.MemberCount(), 2) << "the check reads into nothing";
    std::rewind(file);
    // The load goes into a fresh manager, so the members checked below can only come from the
    // stream.
    CPartyManager loaded;
    g_PartyManager = &loaded;
    handlers.load(stream);
    std::fclose(file);
    EXPECT_EQ(loaded.MemberCount(), 2);
    EXPECT_EQ(loaded.GetMemberAgent(1), 6);
    EXPECT_EQ(loaded.CurrentAgent(), 6);
    EXPECT_EQ(loaded.Member(1)->flags, kMemberPicked | kMemberSelected);
}

TEST_F(RulesWiringTest, TheStoryMarkSparesEquipmentAndPotionsBoost)
{
    g_AgentManager = &m_manager;
    CTimeOfDay time;
    g_TimeOfDay = &time;
    const int32_t spared = AddAgent();
    const int32_t plain = AddAgent();
    m_manager.GetAgent(spared)->ExtraFlags |= XF_StatsMark;
    EXPECT_EQ(g_RulesHooks.noWear(spared), 1);
    EXPECT_EQ(g_RulesHooks.noWear(plain), 0);
    // Only two agents exist, so 99 names none of them; the hook answers 0 for it as for an
    // unmarked agent.
    EXPECT_EQ(g_RulesHooks.noWear(99), 0);

    // The boost is listed at once, but Defense is looked at only after Recompute has added the
    // listed 7.
    ObjectUseServices().AddBoost(plain, kBoostDefense, 7, 100);
    CStatistics& stats = *m_manager.GetAgent(plain)->m_statistics;
    EXPECT_EQ(stats.BoostlistSize, 1);
    stats.Recompute();
    EXPECT_EQ(stats.Defense, 7);
}

TEST_F(RulesWiringTest, APartyOfTheLocalClientIsTheOneThePanelsShow)
{
    CPlayer player;
    player.m_clientNumber = 3;
    // The player is set after the wiring was installed, so the hook has to look at g_Player when
    // it is called.
    g_Player = &player;
    EXPECT_EQ(g_PartyHooks.localClientId(), 3);
}

TEST_F(RulesWiringTest, ThePartyTurnsPeacefulAndVisibleForAConversation)
{
    g_AgentManager = &m_manager;
    CPartyManager party;
    const int32_t members[] = {AddAgent(), AddAgent()};
    const int32_t outsider = AddAgent();
    for (int32_t agent : members)
        party.AddMember(agent);
    CAgent& hero = *m_manager.GetAgent(members[0]);
    CAgent& other = *m_manager.GetAgent(members[1]);
    // Each member hides by a different flag, so the call must clear both kinds. The outsider
    // shares the manager but not the party and shows that other agents stay as they are.
    hero.ExtraFlags |= XF_Invisible;
    other.ExtraFlags |= XF_InShadows;

    party.SetAllPeaceful(1);
    for (int32_t agent : members)
        EXPECT_TRUE(m_manager.GetAgent(agent)->StateFlags & SF_Peaceful) << agent;
    EXPECT_FALSE(m_manager.GetAgent(outsider)->StateFlags & SF_Peaceful);
    EXPECT_FALSE(hero.ExtraFlags & XF_Invisible);
    EXPECT_FALSE(other.ExtraFlags & XF_InShadows);

    party.SetAllPeaceful(0);
    for (int32_t agent : members)
        EXPECT_FALSE(m_manager.GetAgent(agent)->StateFlags & SF_Peaceful) << agent;
}

} // namespace

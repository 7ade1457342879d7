#include "agents/AgentManager.h"
#include "rules/Statistics.h"
#include "shell/RestSequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int32_t g_hostiles = 0;
std::vector<int32_t> g_texts;
int32_t g_fades = 0;

class RestSequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_hostiles = 0;
        g_texts.clear();
        g_fades = 0;
        TRestSeams seams;
        seams.countHostilesNearHero = [] { return g_hostiles; };
        seams.floatText = [](CAgent&, int32_t group, int32_t text) { g_texts.push_back(group * 1000 + text); };
        seams.startFade = [](int32_t) { ++g_fades; };
        m_old = SetRestSeams(seams);
        CRestSequence::fadeOut = CRestSequence::fadeIn = -1;
        auto hero = std::make_unique<CPartyMember>();
        auto statistics = std::make_unique<CCharacterStatistics>();
        statistics->values.hitPoints = 3;
        statistics->values.maxHitPoints = 40;
        statistics->values.mana = 1;
        statistics->values.maxMana = 12;
        statistics->stamina = 2;
        statistics->maxStamina = 9;
        hero->m_statistics = std::move(statistics);
        hero->m_visualizer = std::make_unique<CVisualizer>();
        m_manager.AddAgent(std::move(hero));
        g_AgentManager = &m_manager;
    }
    void TearDown() override
    {
        SetRestSeams(m_old);
        g_AgentManager = nullptr;
        CRestSequence::fadeOut = CRestSequence::fadeIn = -1;
    }
    CCharacterStatistics& Stats()
    {
        return dynamic_cast<CCharacterStatistics&>(*m_manager.GetAgent(0)->m_statistics);
    }

    CAgentManager m_manager;
    TRestSeams m_old;
};

TEST_F(RestSequenceTest, FortyTwoFramesThenTheHeroIsRefreshed)
{
    ASSERT_TRUE(CRestSequence::Start(8));
    EXPECT_EQ(g_fades, 1);
    // A second start while resting is ignored.
    EXPECT_FALSE(CRestSequence::Start(8));
    for (int frame = 1; frame < 42; ++frame) {
        CRestSequence::Update();
        ASSERT_EQ(Stats().values.hitPoints, 3) << frame;
    }
    CRestSequence::Update();
    EXPECT_EQ(Stats().values.hitPoints, 40);
    EXPECT_EQ(Stats().values.mana, 12);
    EXPECT_EQ(Stats().stamina, 9);
    EXPECT_EQ(dynamic_cast<CPartyMember*>(m_manager.GetAgent(0))->StaminaCounter, 9 * 300);
    EXPECT_FALSE(CRestSequence::Running());
    EXPECT_EQ(g_fades, 1);
}

TEST_F(RestSequenceTest, HostilesNearRefuseWithText92)
{
    g_hostiles = 1;
    EXPECT_FALSE(CRestSequence::Start(8));
    EXPECT_EQ(g_texts, (std::vector<int32_t>{10000 * 1000 + 92}));
    EXPECT_FALSE(CRestSequence::Running());
    EXPECT_EQ(g_fades, 0);
    for (int frame = 0; frame < 50; ++frame)
        CRestSequence::Update();
    EXPECT_EQ(Stats().values.hitPoints, 3);
}

TEST_F(RestSequenceTest, AHeroWhoIsNoPartyMemberGetsNoRefresh)
{
    ASSERT_TRUE(CRestSequence::Start(8));
    m_manager.RemoveAgent(0);
    m_manager.AddAgent(std::make_unique<CAgent>());
    for (int frame = 0; frame < 42; ++frame)
        CRestSequence::Update();
    EXPECT_FALSE(CRestSequence::Running());
}

} // namespace

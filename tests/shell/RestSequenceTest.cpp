// The rest sequence over the agent manager: the hostiles near the current
// party member come from the manager (alignments answered by the test), the
// refusal floats over the hero, the fade is the game's fade to black.
#include "agents/AgentManager.h"
#include "agents/TestAlignments.h"
#include "agents/TestParty.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Hook.h"
#include "core/Translator.h"
#include "graphics/ScreenFade.h"
#include "graphics/TextBoxes.h"
#include "rules/Statistics.h"
#include "shell/RestSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids of the fixture's two alignments, enemies of each other.
constexpr int32_t kRestFriends = 0;
constexpr int32_t kRestFoes = 2;

// The texts floating in the world, each with the x it floats at.
std::vector<std::string> RestFloating()
{
    std::vector<std::string> texts;
    for (int32_t n = 0; n < g_FloatText.Count(); ++n)
        if (const CFloatTextEntry* entry = g_FloatText.Entry(n); entry && entry->m_active && entry->m_text)
            texts.push_back(std::to_string(entry->m_x) + " " + entry->m_text);
    return texts;
}

void StopRestFade()
{
    g_FadeBlack.m_outCounter = g_FadeBlack.m_inCounter = -1;
    g_FadeBlack.m_hold = 0;
}

class RestSequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The floating texts are global: earlier tests of the program may
        // have left some.
        for (int frame = 0; frame <= kFloatTextLife; ++frame)
            g_FloatText.Tick();
        CRestSequence::fadeOut = CRestSequence::fadeIn = -1;
        StopRestFade();
        m_party.SetCurrent(0);
        ASSERT_EQ(m_alignments.Add("Friends"), kRestFriends);
        ASSERT_EQ(m_alignments.Add("Foes"), kRestFoes);
        m_alignments.AllHostile({kRestFriends, kRestFoes});
        auto hero = std::make_unique<CPartyMember>();
        auto statistics = std::make_unique<CCharacterStatistics>();
        statistics->Hp = 3;
        statistics->MaxHitpoints = 40;
        statistics->Mana = 1;
        statistics->MaxMana = 12;
        statistics->Stamina = 2;
        statistics->MaxStamina = 9;
        hero->m_statistics = std::move(statistics);
        hero->m_alignment = kRestFriends;
        hero->X = 1000;
        hero->Y = 1000;
        hero->m_visualizer = std::make_unique<CVisualizer>();
        hero->m_visualizer->agent = hero.get();
        m_manager.AddAgent(std::move(hero));
        m_manager.ListAgentCount = 1;
        g_AgentManager = &m_manager;
        m_config.explain = 1;
        g_Config = &m_config;
    }
    void TearDown() override
    {
        g_Config = nullptr;
        g_AgentManager = nullptr;
        CRestSequence::fadeOut = CRestSequence::fadeIn = -1;
        StopRestFade();
        for (int frame = 0; frame <= kFloatTextLife; ++frame)
            g_FloatText.Tick();
    }
    CCharacterStatistics& Stats()
    {
        return dynamic_cast<CCharacterStatistics&>(*m_manager.GetAgent(0)->m_statistics);
    }
    // A creature of the alignment that far from the hero.
    void AddCreature(int32_t alignment, int32_t dx)
    {
        auto creature = std::make_unique<CNpc>();
        creature->m_alignment = alignment;
        creature->X = 1000 + dx;
        creature->Y = 1000;
        m_manager.AddAgent(std::move(creature));
    }

    CHookSnapshot m_hooks;
    TTestAlignments m_alignments;
    TTestParty m_party;
    CConfig m_config;
    CAgentManager m_manager;
};

TEST_F(RestSequenceTest, FortyTwoFramesThenTheHeroIsRefreshed)
{
    AddCreature(kRestFriends, 10);
    AddCreature(kRestFoes, 900); // beyond 800
    ASSERT_TRUE(CRestSequence::Start(8));
    EXPECT_TRUE(g_FadeBlack.Running()) << "the view fades to black";
    EXPECT_EQ(g_FadeBlack.m_hold, 8);
    // A second start while resting is ignored.
    EXPECT_FALSE(CRestSequence::Start(8));
    for (int frame = 1; frame < 42; ++frame) {
        CRestSequence::Update();
        ASSERT_EQ(Stats().Hp, 3) << frame;
    }
    CRestSequence::Update();
    EXPECT_EQ(Stats().Hp, 40);
    EXPECT_EQ(Stats().Mana, 12);
    EXPECT_EQ(Stats().Stamina, 9);
    EXPECT_EQ(dynamic_cast<CPartyMember*>(m_manager.GetAgent(0))->StaminaCounter, 9 * 300);
    EXPECT_FALSE(CRestSequence::Running());
    EXPECT_TRUE(RestFloating().empty());
}

TEST_F(RestSequenceTest, HostilesNearRefuseWithText92)
{
    AddCreature(kRestFoes, 300);
    EXPECT_FALSE(CRestSequence::Start(8));
    const char* text = g_Translator.GetText(kRestRefusedTextGroup, kRestRefusedText);
    EXPECT_EQ(RestFloating(), std::vector<std::string>{std::string("1000 ") + (text ? text : "")})
        << "the hero says why";
    EXPECT_FALSE(CRestSequence::Running());
    EXPECT_FALSE(g_FadeBlack.Running());
    for (int frame = 0; frame < 50; ++frame)
        CRestSequence::Update();
    EXPECT_EQ(Stats().Hp, 3);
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

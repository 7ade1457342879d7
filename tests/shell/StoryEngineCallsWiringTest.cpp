// The story's calls on the game through the program's own wiring: the end of
// the game opens the main menu without RESUME, quests and the close button
// of the next conversation take what the story gives them, and the hero's
// level comes with its derived values.
#include "ShellTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "core/ShellState.h"
#include "menus/MainMenu.h"
#include "menus/QuestLogMan.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "story/ZandreRouter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kStoryCallsResume = 1;

bool EngineCall(int32_t number, const std::vector<TZanArgument>& nodes)
{
    CZanArgumentDesc list;
    list.Add(TZanArgument::Handle(kZanGame, 0));
    for (const TZanArgument& node : nodes)
        list.Add(node);
    return ZandreCallCallback(MakeZandreFunctionId(12, 0, number), list);
}

TEST_F(ShellTest, TheStorysEngineCallsReachTheMenuTheQuestLogTheConversationAndTheHero)
{
    InstallGameWiring();
    CreateZandreRouter();
    g_MainMenu = new CMainMenu;
    auto* menu = static_cast<CMainMenu*>(g_MainMenu);
    g_GameRunning = true;
    EXPECT_TRUE(EngineCall(94, {}));
    EXPECT_TRUE(g_GameEnded);
    ASSERT_TRUE(menu->IsActive());
    EXPECT_FALSE(menu->IsEntryEnabled(kStoryCallsResume));

    g_QuestLogMan.Clear();
    g_QuestLogMan.AddEntry(31, -1, "The lost bell");
    EXPECT_TRUE(EngineCall(82, {TZanArgument::Int(31), TZanArgument::Int(2)}));
    EXPECT_TRUE(EngineCall(83, {TZanArgument::Int(31), TZanArgument::Int(0x105)}));
    ASSERT_NE(g_QuestLogMan.FindEntry(31), nullptr);
    EXPECT_EQ(g_QuestLogMan.FindEntry(31)->state, 2);
    EXPECT_EQ(g_QuestLogMan.FindEntry(31)->flag, 5) << "the low byte";
    EXPECT_TRUE(EngineCall(83, {TZanArgument::Int(32), TZanArgument::Int(1)})) << "a quest not in the log";
    g_QuestLogMan.Clear();

    // No conversation runs: the next one starts with the close button.
    const bool closeDefault = g_DialogPlateCloseButton;
    g_DialogPlateCloseButton = false;
    EXPECT_TRUE(EngineCall(88, {TZanArgument::Int(1)}));
    EXPECT_TRUE(g_DialogPlateCloseButton);
    g_DialogPlateCloseButton = closeDefault;

    CAgentManager agents;
    CAgentManager* old = g_AgentManager;
    g_AgentManager = &agents;
    auto hero = std::make_unique<CAgent>();
    hero->m_statistics = std::make_unique<CCharacterStatistics>();
    agents.AddAgent(std::move(hero));
    const int savedLevel = g_HeroLevel;
    EXPECT_TRUE(EngineCall(27, {TZanArgument::Int(4)}));
    EXPECT_EQ(agents.GetAgent(0)->m_statistics->BaseLevel, 4);
    EXPECT_EQ(static_cast<CCharacterStatistics&>(*agents.GetAgent(0)->m_statistics).BaseStrength, 2 * 4 + 10);
    g_HeroLevel = savedLevel;
    g_AgentManager = old;
}

} // namespace

// The story's end of the game through the whole wiring: the game is marked
// ended and the main menu opens with RESUME disabled; with the menu already
// open nothing changes. The agents' portraits reach the picture buttons.
#include "ShellTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "gui/AgentIconTable.h"
#include "menus/MainMenu.h"
#include "shell/GameWiring.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kGameEndResume = 1;

TEST_F(ShellTest, TheEndOfTheGameOpensTheMenuWithoutResume)
{
    InstallGameWiring();
    g_MainMenu = new CMainMenu;
    auto* menu = static_cast<CMainMenu*>(g_MainMenu);
    g_GameRunning = true;
    g_GameEndHooks.endToMainMenu();
    EXPECT_TRUE(g_GameEnded);
    ASSERT_TRUE(menu->IsActive());
    EXPECT_FALSE(menu->IsEntryEnabled(kGameEndResume));

    // Open already: the call leaves the flag as it finds it.
    g_GameEnded = false;
    g_GameEndHooks.endToMainMenu();
    EXPECT_FALSE(g_GameEnded);
    EXPECT_TRUE(menu->IsEntryEnabled(kGameEndResume));
}

TEST_F(ShellTest, AnAgentsPortraitIsItsHeadPicture)
{
    InstallGameWiring();
    CAgentManager manager;
    CAgentManager* old = g_AgentManager;
    g_AgentManager = &manager;
    auto hero = std::make_unique<CAgent>();
    hero->ClassValues.ImageIndices[0] = 1052;
    const int32_t index = manager.AddAgent(std::move(hero));
    TAgentIcon scratch;
    const TAgentIcon* icon = FindAgentIcon(index, scratch);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->image, 1052);
    EXPECT_EQ(FindAgentIcon(index + 1, scratch), nullptr) << "no agent, no picture";
    manager.GetAgent(index)->ClassValues.ImageIndices[0] = -1;
    EXPECT_EQ(FindAgentIcon(index, scratch), nullptr) << "an agent without a head picture";
    g_AgentManager = old;
}

} // namespace

/*
 * Fills the hook tables of the menus, the options screen, the game's end and the agent icons with
 * small adapters, through which they reach the player, the agents, the render library and the
 * window. InstallMenuWiring only stores pointers; the adapters look up g_Player, g_Config and the
 * other globals when they are called, so those may be created later. Two adapters share
 * g_GameEnded: MenuEndGame sets it and MenuStartPlaying clears it.
 */
#include "shell/MenuWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Config.h"
#include "core/ShellState.h"
#include "graphics/VorskedBinding.h"
#include "gui/AgentIconTable.h"
#include "menus/CharacterSelection.h"
#include "menus/FullScreen.h"
#include "menus/MenuHooks.h"
#include "plates/OptionsScreen.h"
#include "shell/CompiledStart.h"
#include "shell/GameSaving.h"
#include "shell/LoadingScreen.h"
#include "shell/Player.h"
#include "shell/SaveLoadSteps.h"
#include "shell/VideoPlayer.h"
#include "shell/WindowProc.h"

namespace {

bool MenuSaveBlocked()
{
    return HeroRefusesSave();
}

int32_t MenuDifficulty()
{
    // Without a player the level reads as 0, and MenuSetDifficulty drops a new one.
    return g_Player ? g_Player->m_difficulty : 0;
}

void MenuSetDifficulty(int32_t level)
{
    if (g_Player)
        g_Player->m_difficulty = level;
}

// Serves the hooks of both the menu and the options screen. Without a configuration both debug
// arguments are 0.
bool MenuApplyRender(VorskedConfiguration* configuration)
{
    return VorskedApplyConfiguration(configuration, g_Instance, MainWndProc, g_Config ? g_Config->debug : 0,
                                     g_Config ? g_Config->renderDebug : 0) != 0;
}

bool MenuStartSetAfterEnd()
{
    return NewGameStartWritten();
}

bool MenuNewGameFromStart()
{
    // An empty quickStart string counts as unset and picks the new-game folder.
    const bool quickStart = g_Config && g_Config->quickStart && *g_Config->quickStart;
    if (!StartFromCompiledStart(quickStart ? kCompiledStartFolder : kNewGameStartFolder))
        return false;
    // Reached only after a successful start; on failure the selection screen stays as it was.
    if (g_CharacterSelection)
        g_CharacterSelection->Build();
    return true;
}

void MenuStartPlaying()
{
    g_GameRunning = true;
    g_GameEnded = false;
    // The level comes from the player, so it has to be set before play starts: 2 stored by
    // MenuSetDifficulty arrives here as 2.
    if (g_AgentManager)
        g_AgentManager->SetDifficulty(MenuDifficulty());
}

// The head picture among the agent's class values: the new-hero screen
// stores the chosen portrait there, and the save keeps it.
int32_t MenuAgentPortrait(int32_t index)
{
    // A missing manager or agent gives -1, which is no valid picture index.
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    return agent ? agent->ClassValues.ImageIndices[0] : -1;
}

void MenuEndGame()
{
    // With the main menu already active a repeated call changes nothing and captures no new
    // pictures.
    if (g_MainMenu && g_MainMenu->IsActive())
        return;
    g_GameEnded = true;
    CaptureSavePictures();
    if (g_MainMenu)
        g_MainMenu->Open();
}

void MenuQuit()
{
    // Languages 1 and 2 have their own video and first two slides and share the third; any other
    // value goes straight to the close message.
    const int language = g_Config ? g_Config->language : 0;
    if (language == 1)
        ShowSplash("static\\exitenglish.bik", "static\\slide1e.tga", "static\\slide2e.tga", "static\\slide3.tga");
    else if (language == 2)
        ShowSplash("static\\exitgerman.bik", "static\\slide1g.tga", "static\\slide2g.tga", "static\\slide3.tga");
    // Posted rather than sent: the call returns at once, and WM_CLOSE is handled when the queue is
    // next drained.
    PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
}

} // namespace

void InstallMenuWiring()
{
    g_MenuHooks.saveBlocked = MenuSaveBlocked;
    g_MenuHooks.requestSave = RequestGameSave;
    g_MenuHooks.difficulty = MenuDifficulty;
    g_MenuHooks.setDifficulty = MenuSetDifficulty;
    g_MenuHooks.applyRender = MenuApplyRender;
    g_OptionsScreenHooks.applyRender = MenuApplyRender;
    g_MenuHooks.newGameFromStart = MenuNewGameFromStart;
    g_MenuHooks.startSetAfterEnd = MenuStartSetAfterEnd;
    g_MenuHooks.startPlaying = MenuStartPlaying;
    g_MenuHooks.showLoadingScreen = ShowLoadingScreen;
    g_MenuHooks.freeLoadingScreen = FreeLoadingScreen;
    g_MenuHooks.quit = MenuQuit;
    g_GameEndHooks.endToMainMenu = MenuEndGame;
    g_AgentIconHooks.agentPortrait = MenuAgentPortrait;
}

/*
 * Fills the bug reporter's hooks with functions that read the running game: the current save slot,
 * the world point at the middle of the view with the map of agent 0, and the name of a stored
 * picture. Each function looks at the globals when it is called, not when it is installed.
 */
#include "shell/ReportWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/ShellState.h"
#include "graphics/VorskedBinding.h"
#include "menus/FullScreen.h"
#include "plates/BugReportMan.h"
#include "shell/GameSaving.h"
#include "shell/Player.h"

namespace {

bool ReportPlace(int32_t* x, int32_t* y, int32_t* map)
{
    if (!g_GameRunning || !g_Player)
        return false;
    *x = g_Player->ViewX() + g_ScreenWidth / 2;
    *y = g_Player->ViewY() + g_ScreenHeight / 2;
    // A missing hero gives map -1, and the place still counts as known.
    const CAgent* hero = g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr;
    *map = hero ? hero->CurrentMap : -1;
    return true;
}

std::string ReportSaveFolder()
{
    return CurrentSaveSlot();
}

// The main menu over a running game was opened with the game's picture
// taken.
std::string ReportGameShot()
{
    return g_GameRunning && g_MainMenu && g_MainMenu->IsActive() ? kGameSavingShot : "";
}

} // namespace

void InstallReportWiring()
{
    g_BugReportHooks.currentSaveFolder = ReportSaveFolder;
    g_BugReportHooks.reportPlace = ReportPlace;
    g_BugReportHooks.gameShot = ReportGameShot;
}

/*
 * Turns save and load requests into work done at fixed points of the game frame. Choosing a slot
 * to load only stores its folder, and RunPendingLoad does the loading when its step comes round.
 * RequestGameSave likewise only sets a flag, which RunSaveRequest consumes before it opens the
 * save window. The file's globals carry this state from one call to the next, and
 * InstallGameSaving has to run first to connect the window's actions and the two steps.
 */
#include "shell/GameSaving.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "graphics/VorskedBinding.h"
#include "menus/FullScreen.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "plates/LoadSavePlate.h"
#include "plates/PlateManager.h"
#include "shell/CompiledStart.h"
#include "shell/FrameFunctions.h"
#include "core/GameClock.h"
#include "shell/SaveGamePicture.h"
#include "shell/SaveLoadSteps.h"
#include "shell/SaveManager.h"
#include "shell/WindowProc.h"
#include "core/ShellState.h"

#include <sys/stat.h>

namespace {

constexpr int kGameSavingPlateLayer = 1;

bool g_saveRequested = false;
// The save window paused the clock; it runs again when the window closes.
bool g_savePausedClock = false;
// The save window is up: the pause screen must not freeze the frame over it.
bool g_saveWindowOpen = false;
std::string g_pendingLoad;
// The slot the game being played was last saved to or loaded from.
std::string g_currentSlot;

bool GameSavingSlotExists(const char* slot, int mode)
{
    std::string folder;
    if (!SaveSlotFolder(slot, folder))
        return false;
    // Loading needs quickinfo.000 inside the folder. In other modes an existing path is enough, so
    // a folder without that file exists for saving but not for loading.
    if (mode == kLoadSaveLoad)
        return GameFileExists((folder + "\\quickinfo.000").c_str());
    struct stat info {};
    return stat(MapGamePath(folder.c_str()).c_str(), &info) == 0;
}

void GameSavingLoadSlot(const char* slot)
{
    QueueSlotLoad(slot);
    if (g_MainMenu && g_MainMenu->IsActive())
        g_MainMenu->RequestClose();
}

bool GameSavingRunning()
{
    return g_GameRunning;
}

void GameSavingClosed(int mode, bool)
{
    // Only OpenSaveWindow sets the flag and pauses the clock, so closing a load window has nothing
    // to undo.
    if (mode != kLoadSaveSave)
        return;
    g_saveWindowOpen = false;
    ResumeClockPausedBySave();
}

void OpenSaveWindow()
{
    // The flag is set only when this call stops the clock. A clock that already stood stays paused
    // after the window closes.
    if (g_GameClock && !g_GameClock->IsPaused()) {
        g_GameClock->Pause();
        g_savePausedClock = true;
    }
    g_saveWindowOpen = true;
    // Taken before the plate is added, so the save window cannot be in its own picture.
    CaptureSavePictures();
    const int y = g_ScreenHeight <= 480 ? 0 : (g_ScreenHeight - kLoadSavePlateHeight) / 2;
    AddLoadSavePlate(kLoadSaveSave, kGameSavingPlateLayer, (g_ScreenWidth - kLoadSavePlateWidth) / 2, y);
}

} // namespace

void AddLoadSavePlate(int mode, int layer, int x, int y)
{
    if (g_PlateManager)
        g_PlateManager->AddPlate(layer, new CLoadSavePlate(mode), x, y, 0);
}

bool SaveWindowOpen()
{
    return g_saveWindowOpen;
}

void RequestGameSave()
{
    g_saveRequested = true;
}

bool GameSaveRequested()
{
    return g_saveRequested;
}

void SetPendingLoad(const char* folder)
{
    // Null clears the pending load, because an empty string means that none is waiting.
    g_pendingLoad = folder ? folder : "";
}

const std::string& PendingLoad()
{
    return g_pendingLoad;
}

void ResumeClockPausedBySave()
{
    if (g_savePausedClock && g_GameClock)
        g_GameClock->Resume();
    // Cleared even when there is no clock, so a later call cannot end a pause that the save window
    // did not cause.
    g_savePausedClock = false;
}

void ResetGameSaving()
{
    g_saveRequested = false;
    g_savePausedClock = false;
    g_saveWindowOpen = false;
    g_pendingLoad.clear();
    g_currentSlot.clear();
}

bool SaveGameToSlot(const char* slot)
{
    std::string folder;
    if (!SaveSlotFolder(slot, folder)) {
        Warning("Can't save: \"%s\" is no savegame name", slot ? slot : "");
        return false;
    }
    // The result is ignored because the call also fails when the folder already exists.
    CreateDirectoryA("savegames", nullptr);
    if (!CSaveManager::Save(folder.c_str(), "dynamic", kGameSavingShot))
        return false;
    // Set only after a successful save, so a failed one leaves the previous slot current.
    g_currentSlot = slot;
    return true;
}

const std::string& CurrentSaveSlot()
{
    return g_currentSlot;
}

bool QueueSlotLoad(const char* slot)
{
    std::string folder;
    if (!SaveSlotFolder(slot, folder))
        return false;
    SetPendingLoad(folder.c_str());
    return true;
}

void CaptureSavePictures()
{
    if (!g_VorskedSurface)
        return;
    g_VorskedSurface->Lock();
    SaveScreenshot(kGameSavingShot);
    const uint8_t* info = CSaveManager::QuickInfo();
    CaptureScreenThumbnail(GetLE32(info + 68), GetLE32(info + 72), CSaveManager::Picture());
    g_VorskedSurface->Unlock();
}

void RunPendingLoad()
{
    if (g_pendingLoad.empty())
        return;
    // Copied and cleared before loading, so a refused load is not tried again every frame.
    const std::string folder = g_pendingLoad;
    g_pendingLoad.clear();
    if (CSaveManager::Load(folder.c_str(), "dynamic")) {
        // The slot is the last path component: "savegames\first" gives "first".
        const size_t slash = folder.find_last_of('\\');
        g_currentSlot = slash == std::string::npos ? folder : folder.substr(slash + 1);
        g_GameRunning = true;
        g_GameEnded = false;
    } else if (!g_GameRunning && g_MainMenu && !g_MainMenu->IsActive()) {
        // Refused with no game to go back to: the menu it came from again.
        g_MainMenu->Open();
    }
    // Runs after a refused load too, so the clock does not stay paused.
    if (g_GameClock)
        g_GameClock->Resume();
}

void RunSaveRequest()
{
    // In this mode ordinary save requests are not reached. While player input is locked the step
    // does nothing and tries again on its next run.
    if (g_Config && g_Config->compileStart) {
        if (!PlayerInputLocked()) {
            WriteCompiledStart(kCompiledStartFolder);
            g_QuitFlag = 1;
        }
        return;
    }
    if (!g_saveRequested)
        return;
    // Cleared before the hero is asked, so a refused request is dropped instead of repeated each
    // frame.
    g_saveRequested = false;
    if (HeroRefusesSave())
        return;
    OpenSaveWindow();
}

void InstallGameSaving()
{
    TLoadSaveActions actions;
    actions.save = SaveGameToSlot;
    actions.load = GameSavingLoadSlot;
    actions.exists = GameSavingSlotExists;
    actions.gameRunning = GameSavingRunning;
    actions.closed = GameSavingClosed;
    SetLoadSaveActions(actions);
    if (TFrameStep* step = FindGameFrameStep("Pending load"))
        step->run = RunPendingLoad;
    if (TFrameStep* step = FindGameFrameStep("Save request"))
        step->run = RunSaveRequest;
}

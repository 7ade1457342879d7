// A clean shell for every test: no configuration, managers, clock or links
// left from another test; a fake millisecond timer the test moves.
#pragma once

#include "core/Config.h"
#include "shell/EditMode.h"
#include "editor/EditorShell.h"
#include "editor/WorldCapture.h"
#include "effects/CameraList.h"
#include "effects/Twilight.h"
#include "effects/Weather.h"
#include "menus/AutomapView.h"
#include "menus/ClueBook.h"
#include "menus/Credits.h"
#include "menus/ShooterGame.h"
#include "menus/Diary.h"
#include "menus/Scrying.h"
#include "plates/ExtendedTooltip.h"
#include "plates/OptionsScreen.h"
#include "plates/SaveSlotPlate.h"
#include "plates/StatSets.h"
#include "shell/EditorFrames.h"
#include "shell/ScreenFrames.h"
#include "core/EventKeyTable.h"
#include "core/InputRecorder.h"
#include "graphics/ScreenFade.h"
#include "graphics/VorskedBinding.h"
#include "menus/CharacterSelection.h"
#include "menus/FullScreen.h"
#include "menus/MainMenu.h"
#include "core/GameClock.h"
#include "shell/LoadingScreen.h"
#include "shell/PlateSystem.h"
#include "core/MessageManager.h"
#include "shell/Mouse.h"
#include "shell/DeusEx.h"
#include "shell/StartScreen.h"
#include "shell/FrameFunctions.h"
#include "shell/ProgramEntry.h"
#include "core/Server.h"
#include "core/ShellState.h"
#include "shell/Startup.h"
#include "story/Monologues.h"
#include "graphics/MouseDevice.h"
#include "core/TimeOfDay.h"
#include "shell/VideoPlayer.h"
#include "shell/WindowProc.h"
#include "sound/SoundManager.h"
#include "core/StoryEvents.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The time the clock reads, and the waits it asked for.
struct FakeTimer {
    static DWORD& Now()
    {
        static DWORD now = 0;
        return now;
    }
    static DWORD& Waited()
    {
        static DWORD waited = 0;
        return waited;
    }
    static DWORD Read() { return Now(); }
    static void Wait(DWORD milliseconds)
    {
        Waited() += milliseconds;
        Now() += milliseconds;
    }
};

// The full-screen screens and the editor, with their frames' state.
inline void ResetScreens()
{
    delete g_AutomapView;
    g_AutomapView = nullptr;
    delete g_Credits;
    g_Credits = nullptr;
    delete g_ShooterGame;
    g_ShooterGame = nullptr;
    delete g_Scrying;
    g_Scrying = nullptr;
    delete g_ClueBook;
    g_ClueBook = nullptr;
    delete g_SaveSlotPlate;
    g_SaveSlotPlate = nullptr;
    delete g_OptionsScreen;
    g_OptionsScreen = nullptr;
    delete g_EditMode;
    g_EditMode = nullptr;
    delete g_EditorShell;
    g_EditorShell = nullptr;
    delete g_WorldCapture;
    g_WorldCapture = nullptr;
    SetExtendedTooltip(nullptr);
    ResetScreenFrameState();
    RestartEditorShellFrames();
    g_EditorFlag = 0;
    g_EditorSubMode = 2;
}

inline void ResetShellState()
{
    FreeLoadingScreen();
    delete g_Config;
    g_Config = nullptr;
    delete g_GameClock;
    g_GameClock = nullptr;
    delete g_Server;
    g_Server = nullptr;
    delete g_MessageManager;
    g_MessageManager = nullptr;
    delete g_MessageInbox;
    g_MessageInbox = nullptr;
    g_MessageHandlers = TMessageHandlers{};
    delete g_Mouse;
    g_Mouse = nullptr;
    delete g_Diary;
    g_Diary = nullptr;
    // A party's stat sets, points gained included.
    ClearStatSets();
    // A monologue left playing would keep a later one from starting.
    delete g_Monologues;
    g_Monologues = nullptr;
    SetFrameStepObserver(nullptr);
    ResetGameFrameState();
    delete g_StartScreen;
    g_StartScreen = nullptr;
    delete g_DeusEx;
    g_DeusEx = nullptr;
    g_ServerAgentLinks = TServerAgentLinks{};
    delete g_TimeOfDay;
    g_TimeOfDay = nullptr;
    // The weather, the colouring and the cameras.
    delete g_Weather;
    g_Weather = nullptr;
    g_RainLevel = 0;
    g_RainDropCount = 0;
    delete g_Twilight;
    g_Twilight = nullptr;
    delete g_CameraList;
    g_CameraList = nullptr;
    delete g_MainMenu;
    g_MainMenu = nullptr;
    delete g_CharacterSelection;
    g_CharacterSelection = nullptr;
    g_GameRunning = false;
    g_GameEnded = false;
    delete g_SoundManager;
    g_SoundManager = nullptr;
    delete g_EventKeyTable;
    g_EventKeyTable = nullptr;
    delete g_IconKeyList;
    g_IconKeyList = nullptr;
    delete g_InputRecorder;
    g_InputRecorder = nullptr;
    for (GameEventHandler& handler : g_GameEventHandlers)
        handler = nullptr;
    g_WindowProcLinks = TWindowProcLinks{};
    delete g_MouseDevice;
    g_MouseDevice = nullptr;
    g_TimeOfDayLinks = TTimeOfDayLinks{};
    g_ZandreEvents.Clear();
    SetClockTimeSource(nullptr, nullptr);
    SetClockMotionCheck(nullptr);
    ResetVideoDisplaySize();
    g_QuitFlag = 0;
    g_InactiveFlag = 0;
    g_PendingCutScene = -1;
    for (int& entered : g_ModeEntered)
        entered = 0;
    g_ClockWasPaused = 0;
    g_KeyReleaseLatch = 1;
    g_PendingKey = 0;
    g_PendingKeyModifiers = 0;
    g_PlayedKeyModifiers = 0;
    g_ScreenshotRequest = 0;
    g_CapsLock = 0;
    g_ScreenWidth = 800;
    g_ScreenHeight = 600;
    g_TickPeriod = 41;
    g_MainWindow = nullptr;
    ResetWindowSystem();
    ResetScreens();
    DestroyPlateSystem();
    delete g_PauseScreen;
    g_PauseScreen = nullptr;
    g_FrameGrabber.Free();
}

class ShellTest : public testing::Test {
protected:
    ShellTest()
    {
        ResetShellState();
        FakeTimer::Now() = 1000;
        FakeTimer::Waited() = 0;
        SetClockTimeSource(FakeTimer::Read, FakeTimer::Wait);
    }
    ~ShellTest() override { ResetShellState(); }

    // Every hook back as it was when the test began.
    CHookSnapshot m_hooks;
    TempDir m_dir;
};

inline void WriteImplementation(int32_t number)
{
    FILE* file = std::fopen("vorsked.cfg", "wb");
    std::fwrite(&number, sizeof number, 1, file);
    std::fclose(file);
}

// The start screen's layout file without objects: a start screen with no
// buttons.
inline void WriteStartLayoutWithoutButtons()
{
    std::filesystem::create_directories("bmg");
    WriteTextFile("bmg/startup.bmg", "");
}

// Holds a key down or lets it go in the platform's key state.
inline void HoldKey(int key, bool down)
{
    GetModuleHandleA(nullptr)->windowSystem->setKeyDown(key, down);
}

// The render library named by "vorsked.cfg" started as start-up does (without
// the image lists); the configuration must be read.
inline bool StartRenderLibraryOfConfiguration()
{
    g_Instance = GetModuleHandleA(nullptr);
    // The render start reads the light library: an empty one will do.
    std::filesystem::create_directories("static");
    for (const char* lights : {"static/light.lib", "static/light.str"})
        if (!std::filesystem::exists(lights))
            WriteTextFile(lights, "");
    if (!InitVorsked(g_Config ? g_Config->debug : 0))
        return false;
    g_MainWindow = reinterpret_cast<HWND>(DllVorskedGetInfo(kVorskedInfoWindow));
    return g_MainWindow != nullptr;
}

// Process-wide state of the game shell.
#pragma once

#include "core/Hook.h"
#include "platform/win32/WinUser.h"

#include <cstdint>

extern int g_QuitFlag;          // the main loop ends when set
extern uint8_t g_InactiveFlag;  // set while the window is inactive
extern int g_ExitCode;          // returned after the main loop
extern int g_TickPeriod;        // milliseconds per game tick
// g_ScreenWidth and g_ScreenHeight are defined by the render binding.
extern int g_ScreenWidth;
extern int g_ScreenHeight;
extern int g_MmxFlag;
extern int g_LineOfSight;       // "line of sight on" at start
extern int g_HeroLevel;         // the level the story's hero-level call gives
// A hero was made or a game loaded; the story's end of the game sets the
// second, a load clears it.
extern bool g_GameRunning;
extern bool g_GameEnded;

// The story's end of the game: unless the main menu is open, the game is
// marked ended, the save pictures are taken and the main menu opens.
struct TGameEndHooks {
    static constexpr char kHookTable[] = "game end";
    KEL_HOOK(endToMainMenu, void());
};
extern TGameEndHooks g_GameEndHooks;
extern HINSTANCE g_Instance;
extern HWND g_MainWindow;

// The screen modes whose first frame flushes the texture cache.
enum ETrackedMode : int {
    kModeMainMenu,
    kModeDiary,
    kModeNewHero,
    kModeCredits,
    kModeAutomap,
    kModeOptions,
    kModeMonologue,
    kModeGame,
    kTrackedModeCount,
};

extern int g_PendingCutScene;  // -1 none; 0, 1 or 2 plays before the next frame
extern int g_ModeEntered[kTrackedModeCount];
extern uint8_t g_ClockWasPaused;
extern int g_KeyReleaseLatch;  // 1 when the last key went up the normal way
extern int g_PendingKey;       // the last accepted key-down
extern int g_ScreenshotRequest;
extern int g_CapsLock;
extern int g_EditorFlag;       // never set in play
extern int g_EditorSubMode;

// Input recording: the modifiers held with the pending key (1 Ctrl, 2 Alt,
// 4 Shift), and those a playback holds while its key goes down and up.
extern int g_PendingKeyModifiers;
extern int g_PlayedKeyModifiers;
// The key a playback holds down for the frame it goes down in (0 none):
// posted key messages leave the asynchronous key state alone.
extern int g_PlayedKeyHeld;

// The 1-second tick period rule: 1000 / rate, 2000 for a rate of 0.
int TickPeriodForRate(int rate);

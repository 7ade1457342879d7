/*
 * Defines the shell's shared variables with their start values, and the rule that turns a tick
 * rate into a period.
 */
#include "core/ShellState.h"

int g_QuitFlag = 0;
uint8_t g_InactiveFlag = 0;
int g_ExitCode = 0;
int g_TickPeriod = 1000 / 24;
int g_MmxFlag = 0;
int g_LineOfSight = 1;
int g_HeroLevel = 1;
HINSTANCE g_Instance = nullptr;
HWND g_MainWindow = nullptr;

int g_PendingCutScene = -1;
bool g_GameRunning = false;
bool g_GameEnded = false;
TGameEndHooks g_GameEndHooks;
int g_ModeEntered[kTrackedModeCount] = {};
uint8_t g_ClockWasPaused = 0;
int g_KeyReleaseLatch = 1;
int g_PendingKey = 0;
int g_ScreenshotRequest = 0;
// Input recording.
int g_PendingKeyModifiers = 0;
int g_PlayedKeyModifiers = 0;
int g_PlayedKeyHeld = 0;
int g_CapsLock = 0;
int g_EditorFlag = 0;
int g_EditorSubMode = 2;

int TickPeriodForRate(int rate)
{
    // The division drops the fraction: a rate of 24 gives 41 ms, and a rate above 1000 gives 0.
    return rate ? 1000 / rate : 2000;
}

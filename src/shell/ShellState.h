// Process-wide state of the game shell.
#pragma once

#include "platform/win32/WinUser.h"

#include <cstdint>

extern int g_QuitFlag;          // the main loop ends when set
extern uint8_t g_InactiveFlag;  // set while the window is inactive
extern int g_TickPeriod;        // milliseconds per game tick
extern int g_ScreenWidth;
extern int g_ScreenHeight;
extern HINSTANCE g_Instance;
extern HWND g_MainWindow;

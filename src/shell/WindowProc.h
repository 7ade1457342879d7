// The window procedure the render library installs on the game window.
#pragma once

#include "platform/win32/WinUser.h"

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

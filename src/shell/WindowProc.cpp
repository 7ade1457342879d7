#include "shell/WindowProc.h"

#include "core/InputRecorder.h"
#include "shell/ShellState.h"

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        ShutdownRecorderAndPersist();
        PostQuitMessage(0);
        g_QuitFlag = 1;
        return 0;
    case WM_ACTIVATE:
        if (g_QuitFlag)
            return 0;
        g_InactiveFlag = LOWORD(wParam) == WA_INACTIVE ? 1 : 0;
        return 0;
    case WM_PAINT:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

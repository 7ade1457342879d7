#include "shell/MainLoop.h"

#include "shell/PictureListsFrame.h"
#include "shell/ShellState.h"

#include "platform/win32/WinUser.h"

bool RunMainLoopPass()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!GetMessageA(&message, nullptr, 0, 0))
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (g_QuitFlag)
        return false;
    // Nothing is drawn while the window is inactive.
    if (g_InactiveFlag)
        return true;
    RenderPictureListsFrame();
    return !g_QuitFlag;
}

void RunMainLoop()
{
    while (RunMainLoopPass()) {
    }
}

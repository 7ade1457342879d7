/*
 * Steps that frame functions put around their own drawing: they open and close the render
 * library's frame, draw queued commands, save a requested screenshot and turn the mouse's state
 * into button events. All work on global objects. The mouse, the clock and the library's frame
 * functions are skipped when null, but the renderer and surface are used unchecked and must exist.
 */
#include "shell/FrameCommon.h"

#include "graphics/DrawCommands.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "core/GameClock.h"
#include "shell/Mouse.h"
#include "shell/Screenshot.h"
#include "core/ShellState.h"

void StartFrame()
{
    // The tick count is read before TickAnimation runs, so the library gets the value from before
    // this frame's tick.
    if (DllVorskedStartFrame)
        DllVorskedStartFrame(g_GameClock ? int32_t(g_GameClock->Record().animationTicks) : 0);
    if (g_GameClock)
        g_GameClock->TickAnimation();
}

void EndFrame()
{
    if (DllVorskedEndFrame)
        DllVorskedEndFrame();
}

void ClearClicks()
{
    if (g_Mouse)
        g_Mouse->ClearClicks();
}

void TakeScreenshot()
{
    if (!g_ScreenshotRequest)
        return;
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    g_VorskedSurface->Lock();
    WriteJpegScreenshot();
    g_VorskedSurface->Unlock();
    g_ScreenshotRequest = 0;
}

void BlankText()
{
    g_TextBoxList.Printf(-10, -10, 1, 1, 1, 0, " ");
}

void DrawCommandsLocked()
{
    g_VorskedSurface->Lock();
    g_DrawCommandList.DrawAll();
    g_VorskedSurface->Unlock();
}

// The button indexes wasDown, so it must be 0 or 1. A press held for three calls gives 1, 0, 0,
// and the release then gives -1.
int ButtonChange(TButtonLatch& latch, int button)
{
    if (!g_Mouse)
        return 0;
    const int32_t down = button == 0 ? g_Mouse->m_leftDown : g_Mouse->m_rightDown;
    const int32_t isDown = down ? 1 : 0;
    if (isDown == latch.wasDown[button])
        return 0;
    latch.wasDown[button] = isDown;
    return isDown ? 1 : -1;
}

void PassMouse(TButtonLatch& latch, const TScreenMouse& screen)
{
    if (!g_Mouse)
        return;
    for (int button = 0; button < 2; ++button) {
        const int change = ButtonChange(latch, button);
        if (change > 0)
            screen.down(button, g_Mouse->m_x, g_Mouse->m_y);
        else if (change < 0)
            screen.up(button, g_Mouse->m_x, g_Mouse->m_y);
    }
    screen.move(g_Mouse->m_x, g_Mouse->m_y);
}

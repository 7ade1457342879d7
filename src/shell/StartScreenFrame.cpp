/*
 * Draws one whole frame of the start screen by running named steps of the game frame around its
 * own. The surface is cleared and drawn first, then the mouse state is turned into events and the
 * screen is updated, so input shows in the following frame.
 */
#include "shell/StartScreenFrame.h"

#include "graphics/VorskedBinding.h"
#include "plates/PlateManager.h"
#include "shell/FrameFunctions.h"
#include "shell/Mouse.h"
#include "shell/StartScreen.h"
#include "sound/SoundManager.h"

#include <cstring>

namespace {

void ClearSurface(VorskedSurface* surface)
{
    // A failed lock skips the clearing, and the frame goes on.
    if (!surface->Lock())
        return;
    for (int32_t y = 0; y < surface->Height(); ++y) {
        if (uint16_t* row = surface->PixelAddress(0, y))
            std::memset(row, 0, size_t(surface->Width()) * 2);
    }
    surface->Unlock();
}

// Button changes go to the start screen once each; the position every frame.
void PassMouse()
{
    static int32_t wasDown[2] = {0, 0};
    if (!g_Mouse)
        return;
    const int32_t down[2] = {g_Mouse->m_leftDown, g_Mouse->m_rightDown};
    for (int button = 0; button < 2; ++button) {
        if (down[button] == wasDown[button])
            continue;
        // The state is recorded even without a start screen, so a button already held when one
        // appears is not reported as a new press.
        wasDown[button] = down[button];
        if (!g_StartScreen)
            continue;
        if (down[button])
            g_StartScreen->MouseDown(button, g_Mouse->m_x, g_Mouse->m_y);
        else
            g_StartScreen->MouseUp(button, g_Mouse->m_x, g_Mouse->m_y);
    }
    if (g_StartScreen)
        g_StartScreen->MouseMove(g_Mouse->m_x, g_Mouse->m_y);
}

} // namespace

void RenderStartScreenFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface)
        return;
    RunGameFrameStep("Pending load");
    ClearSurface(g_VorskedSurface);
    RunGameFrameStep("Start frame");
    RunGameFrameStep("Mouse device");
    if (g_Mouse)
        g_Mouse->OnMessage(0, 0, 0);
    if (g_PlateManager)
        g_PlateManager->Update(0);
    if (g_StartScreen)
        g_StartScreen->Draw(g_VorskedSurface);
    // Input goes before the update so that a close asked for by a click can be carried out in this
    // same frame.
    PassMouse();
    if (g_StartScreen)
        g_StartScreen->Update();
    // Clicks last one frame; they are cleared once the screen has had its turn.
    if (g_Mouse) {
        g_Mouse->m_leftClick = 0;
        g_Mouse->m_rightClick = 0;
    }
    if (g_SoundManager)
        g_SoundManager->Update();
    RunGameFrameStep("Voices");
    RunGameFrameStep("Screenshot");
    RunGameFrameStep("End frame");
}

#include "shell/FrameFunctions.h"

#include "core/InputRecorder.h"
#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "menus/FullScreen.h"
#include "shell/GameClock.h"
#include "shell/GamePulse.h"
#include "shell/Server.h"
#include "shell/ShellState.h"
#include "sound/SoundManager.h"

namespace {

bool StartFrame()
{
    if (!DllVorskedStartFrame || !g_VorskedRenderer)
        return false;
    DllVorskedStartFrame(g_GameClock ? int32_t(g_GameClock->Record().animationTicks) : 0);
    if (g_GameClock)
        g_GameClock->TickAnimation();
    return true;
}

// The frame's submissions are drawn into the surface; the game's lines and
// texts and the GUI then land on top of them when the frame is shown.
void Present(bool show, bool gameTexts)
{
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    if (gameTexts) {
        g_DrawCommandList.DrawAll();
        ReleaseFrameImages();
        g_TextBoxList.DrawAll();
        // The player's view position comes with the player.
        g_FloatText.DrawAll(0, 0);
    }
    if (g_BMGui)
        g_BMGui->Draw(g_VorskedRenderer);
    if (show)
        g_VorskedRenderer->ShowSurface(g_VorskedSurface);
}

} // namespace

void RenderGameFrame()
{
    if (!StartFrame())
        return;
    if (g_InputRecorder) {
        if (g_InputRecorder->GetMode() == CInputRecorder::kRecording)
            g_InputRecorder->RecordKey(g_PendingKey);
        else if (g_InputRecorder->IsPlaying())
            g_InputRecorder->PlayKey(&g_PendingKey);
    }
    if (g_Server)
        g_Server->Update();
    else if (g_GameClock)
        g_GameClock->Advance();
    GamePulse(g_GameClock);
    Present(true, true);
    DllVorskedEndFrame();
    g_PendingKey = 0;
    if (EndInputRecorderFrame())
        PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
}

void RenderMenuFrame()
{
    if (g_SoundManager)
        g_SoundManager->Update();
    if (!StartFrame())
        return;
    if (g_MainMenu && g_MainMenu->IsActive())
        g_MainMenu->Draw();
    Present(true, false);
    DllVorskedEndFrame();
    if (g_MainMenu && g_MainMenu->IsActive())
        g_MainMenu->Update(1);
}

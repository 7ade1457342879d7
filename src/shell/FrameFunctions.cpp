#include "shell/FrameFunctions.h"

#include "core/InputRecorder.h"
#include "graphics/VorskedBinding.h"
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

void Present(bool show)
{
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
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
    Present(true);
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
    Present(true);
    DllVorskedEndFrame();
    if (g_MainMenu && g_MainMenu->IsActive())
        g_MainMenu->Update(1);
}

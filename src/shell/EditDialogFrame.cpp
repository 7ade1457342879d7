#include "shell/EditDialogFrame.h"

#include "core/GameClock.h"
#include "core/InputRecorder.h"
#include "core/ShellState.h"
#include "editor/EditDialogPlate.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "plates/PlateManager.h"
#include "shell/EditMode.h"
#include "shell/FrameCommon.h"
#include "shell/FrameFunctions.h"
#include "shell/Mouse.h"
#include "world/RoofManager.h"

#include "platform/win32/WinUser.h"

namespace {

// A frame's time when nothing else paces the loop.
constexpr DWORD kEditDialogFrameMs = 16;
// The plates' drawing depth, as over the game's view.
constexpr int kEditDialogPlateDepth = -1000;

void PassDialogMouseDown(int button, int x, int y)
{
    g_PlateManager->MouseDown(button, x, y);
}

void PassDialogMouseUp(int button, int x, int y)
{
    g_PlateManager->MouseUp(button, 0, x, y);
}

void PassDialogMouseMove(int x, int y)
{
    g_PlateManager->MouseMove(x, y);
}

// False once the program is to quit.
bool DrainEditDialogMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!GetMessageA(&message, nullptr, 0, 0)) {
            g_QuitFlag = 1;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !g_QuitFlag;
}

// The edit mode's world and overlays as its frame draws them, finished
// into the surface with its outlines; then the plates, the GUI, the text
// boxes and the pointer, drawn over that picture as it is shown, so nothing
// of the edit mode covers a dialog.
void DrawEditDialogFrame(TButtonLatch& latch, int& tick)
{
    // A playback's frames run on the played clock, the caret's blinking too.
    const bool playing = g_InputRecorder && g_InputRecorder->IsPlaying();
    if (g_InputRecorder)
        StepPlaybackClock(playing);
    const TBMClock controlClock = UsePlayedControlClock();
    StartFrame();
    RecordFrameInput();
    if (g_PlateManager) {
        PassMouse(latch, TScreenMouse{PassDialogMouseDown, PassDialogMouseUp, PassDialogMouseMove});
        g_PlateManager->Update(tick);
    }
    tick ^= 1;
    // The world stands still: the edit mode draws, but takes no input and
    // moves no object.
    if (g_EditMode) {
        if (g_SpriteSorter) {
            g_SpriteSorter->m_scrollX = g_EditMode->ViewX();
            g_SpriteSorter->m_scrollY = g_EditMode->ViewY();
        }
        g_EditMode->DrawStatus();
        if (g_RoofManager)
            g_RoofManager->Update(g_EditMode->ViewX(), g_EditMode->ViewY());
    }
    if (g_SpriteSorter)
        g_SpriteSorter->sortspr();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    if (g_EditMode)
        g_EditMode->DrawSelection();
    DrawCommandsLocked();
    if (g_PlateManager) {
        int depth = kEditDialogPlateDepth;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
    }
    if (g_BMGui)
        g_BMGui->Draw(g_VorskedRenderer);
    g_TextBoxList.DrawAll();
    if (g_Mouse)
        g_Mouse->Draw();
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    if (playing)
        SetControlClock(controlClock);
    EndRecordedFrame();
    g_PendingKey = 0;
    ClearClicks();
}

} // namespace

void RunEditDialogFrames(bool (*finished)(void* data), void* data)
{
    if (!finished || !g_VorskedRenderer || !g_VorskedSurface)
        return;
    // The press that opened the dialog is not a press on it.
    TButtonLatch latch;
    if (g_Mouse) {
        latch.wasDown[0] = g_Mouse->m_leftDown ? 1 : 0;
        latch.wasDown[1] = g_Mouse->m_rightDown ? 1 : 0;
    }
    // The plates' update flag alternates from 0 with each dialog's frames.
    int tick = 0;
    while (!finished(data)) {
        if (g_Mouse)
            g_Mouse->SavePrevious();
        if (!DrainEditDialogMessages())
            return;
        if (g_InactiveFlag) {
            WaitMessage();
            continue;
        }
        DrawEditDialogFrame(latch, tick);
        // A playback runs at its own pace; otherwise the loop sleeps until
        // the next frame is due or input arrives.
        if (!g_InputRecorder || !g_InputRecorder->IsPlaying())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kEditDialogFrameMs, QS_ALLINPUT);
    }
}

void InstallEditDialogWiring()
{
    g_EditDialogHooks.runModalFrames = RunEditDialogFrames;
}

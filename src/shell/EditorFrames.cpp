#include "shell/EditorFrames.h"

#include "editor/EditMode.h"
#include "editor/EditorMouse.h"
#include "editor/EditorShell.h"
#include "core/InputRecorder.h"
#include "editor/WorldCapture.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "plates/PlateManager.h"
#include "shell/FrameCommon.h"
#include "shell/FrameFunctions.h"
#include "shell/SpellWiring.h"
#include "core/ShellState.h"
#include "world/RoofManager.h"

namespace {

void SortSprites()
{
    if (g_SpriteSorter)
        g_SpriteSorter->sortspr();
}

void DrawGui()
{
    if (g_BMGui)
        g_BMGui->Draw(g_VorskedRenderer);
}

// The plates' update flag alternates from frame to frame.
int g_plateTickFlag = 0;

// A recording keeps the editor's mouse with the right button in its
// right-held field; a playback gives it back the same way.
void RecordEditorInput()
{
    if (!g_InputRecorder)
        return;
    if (CEditorMouse* mouse = g_EditorShell->Mouse()) {
        if (g_InputRecorder->GetMode() == CInputRecorder::kRecording) {
            g_InputRecorder->RecordMouse(mouse->EditorState());
        } else if (g_InputRecorder->IsPlaying()) {
            TMouseState state = mouse->EditorState();
            if (g_InputRecorder->PlayMouse(&state))
                mouse->ApplyEditorState(state);
        }
    }
    RecordFrameKeys();
}

// A playback shows the controls on a clock of the played editor frames, so
// that a blinking caret looks the same in every run.
uint32_t g_editorPlayedClock = 0;

uint32_t EditorPlayedControlClock()
{
    return g_editorPlayedClock;
}

} // namespace

void RenderEditorFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface || !g_EditMode)
        return;
    StartFrame();
    g_EditMode->Update();
    if (g_RoofManager && g_SpriteSorter)
        g_RoofManager->Update(g_SpriteSorter->m_scrollX, g_SpriteSorter->m_scrollY);
    g_EditMode->UpdateObjects();
    SortSprites();
    g_EditMode->DrawSelection();
    g_EditMode->DrawStatus();
    DrawGui();
    g_TextBoxList.DrawAll();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    // The edit mode's key handling reads the pending key.
    g_EditMode->HandleInput(g_PendingKey);
    ClearClicks();
}

void RenderEditorShellFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface || !g_EditorShell)
        return;
    const bool played = g_InputRecorder && g_InputRecorder->IsPlaying();
    const TBMClock controlClock = played ? SetControlClock(EditorPlayedControlClock) : nullptr;
    StartFrame();
    RecordEditorInput();
    g_EditorShell->UpdateInput();
    if (g_PlateManager)
        g_PlateManager->Update(g_plateTickFlag);
    g_plateTickFlag ^= 1;
    const int32_t viewX = g_EditorShell->GetViewX();
    const int32_t viewY = g_EditorShell->GetViewY();
    g_VorskedRenderer->SetViewPosition(viewX, viewY);
    if (g_SpriteSorter) {
        g_SpriteSorter->m_scrollX = viewX;
        g_SpriteSorter->m_scrollY = viewY;
    }
    g_EditorShell->OnFrame();
    SortSprites();
    if (!g_WorldCapture)
        DrawGui();
    g_TextBoxList.DrawAll();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    DrawCommandsLocked();
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    if (g_WorldCapture)
        g_WorldCapture->Step();
    ResetScriptFrame();
    g_EditorShell->UpdateCapture();
    g_PendingKey = 0;
    g_EditorShell->ClearMouseEvents();
    ClearClicks();
    if (played) {
        g_editorPlayedClock += uint32_t(g_TickPeriod > 0 ? g_TickPeriod : 1);
        SetControlClock(controlClock);
    }
    EndRecordedFrame();
}

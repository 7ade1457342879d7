#include "shell/EditorFrames.h"

#include "editor/EditorMouse.h"
#include "editor/EditorShell.h"
#include "core/GameClock.h"
#include "core/InputRecorder.h"
#include "editor/WorldCapture.h"
#include "graphics/DrawCommands.h"
#include "graphics/ShroudMap.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "plates/PlateManager.h"
#include "shell/FrameCommon.h"
#include "shell/FrameFunctions.h"
#include "shell/ProgramEntry.h"
#include "shell/EditMode.h"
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

// The view's markers and outlines lie just in front of the world layer
// (depth 0 and further back): under the view's labels, the windows and the
// cursor.
constexpr int32_t kMapViewMarkerDepth = -1;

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

} // namespace

namespace {

// When a step of the edit mode's frame runs.
enum EEditStepPhase : int {
    kEditBoth,
    kEditWorld,
    kEditOverview,
};

struct TEditModeStep {
    const char* name;
    void (*run)();
    int phase;
};

void EditOverviewStep()
{
    g_EditMode->Update();
}

void EditInputStep()
{
    g_EditMode->HandleInput();
}

void EditSorterViewStep()
{
    if (g_SpriteSorter) {
        g_SpriteSorter->m_scrollX = g_EditMode->ViewX();
        g_SpriteSorter->m_scrollY = g_EditMode->ViewY();
    }
}

void EditStatusStep()
{
    g_EditMode->DrawStatus();
}

void EditRoofsStep()
{
    if (g_RoofManager)
        g_RoofManager->Update(g_EditMode->ViewX(), g_EditMode->ViewY());
}

void EditTextBoxesStep()
{
    g_TextBoxList.DrawAll();
}

void EditRenderStep()
{
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
}

void EditSelectionStep()
{
    g_EditMode->DrawSelection();
}

void EditShowStep()
{
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
}

void EditObjectsStep()
{
    g_EditMode->UpdateObjects();
}

// The frame's key and the mouse's clicks end with it.
void EditClearInputStep()
{
    g_PendingKey = 0;
    ClearClicks();
}

const TEditModeStep kEditModeSteps[] = {
    {"Frame start", StartFrame, kEditBoth},
    {"Recorder", RecordFrameInput, kEditBoth},
    {"Overview", EditOverviewStep, kEditOverview},
    {"Input", EditInputStep, kEditWorld},
    {"Sorter view", EditSorterViewStep, kEditWorld},
    {"Status", EditStatusStep, kEditWorld},
    {"Roofs", EditRoofsStep, kEditWorld},
    {"Sort sprites", SortSprites, kEditWorld},
    {"GUI", DrawGui, kEditBoth},
    {"Text boxes", EditTextBoxesStep, kEditBoth},
    {"Render", EditRenderStep, kEditBoth},
    {"Selection", EditSelectionStep, kEditWorld},
    {"Draw commands", DrawCommandsLocked, kEditBoth},
    {"Show", EditShowStep, kEditBoth},
    {"Frame end", EndFrame, kEditBoth},
    {"Script frame", ResetScriptFrame, kEditWorld},
    {"Objects", EditObjectsStep, kEditWorld},
    {"Recorder end frame", EndRecordedFrame, kEditBoth},
    {"Clear input", EditClearInputStep, kEditBoth},
};

} // namespace

void RenderEditorFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface)
        return;
    // Made on its first frame, its view on the party's current member; the
    // world builder sees the whole world.
    if (!g_EditMode) {
        g_ShroudMap.SetAll(0);
        g_EditMode = new CEditMode;
        int32_t x = 0, y = 0;
        if (LeaderViewCorner(&x, &y))
            g_EditMode->SetView(x, y);
    }
    // The overview, when it is on as the frame starts, replaces the world.
    const int phase = g_EditMode->OverviewOn() ? kEditOverview : kEditWorld;
    const FrameStepObserver observer = GetFrameStepObserver();
    for (const TEditModeStep& step : kEditModeSteps) {
        if (step.phase != kEditBoth && step.phase != phase)
            continue;
        if (observer)
            observer(step.name);
        step.run();
    }
}

void RestartEditorShellFrames()
{
    g_plateTickFlag = 0;
}

void RenderEditorShellFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface || !g_EditorShell)
        return;
    // A playback's windows (a field's caret) run on the played clock.
    const bool played = g_InputRecorder && g_InputRecorder->IsPlaying();
    if (g_InputRecorder)
        StepPlaybackClock(played);
    const TBMClock controlClock = UsePlayedControlClock();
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
    g_DrawCommandList.SubmitAsSprite(g_VorskedRenderer, kMapViewMarkerDepth);
    if (!g_WorldCapture)
        DrawGui();
    g_TextBoxList.DrawAll();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    if (g_WorldCapture)
        g_WorldCapture->Step();
    ResetScriptFrame();
    g_EditorShell->UpdateCapture();
    g_PendingKey = 0;
    g_EditorShell->ClearMouseEvents();
    ClearClicks();
    if (played)
        SetControlClock(controlClock);
    EndRecordedFrame();
}

/*
 * Runs one frame of each full-screen screen. Each frame function returns at once when the
 * renderer, the surface or the screen object it needs is missing; otherwise it draws between
 * StartFrame and EndFrame. The automap, options and clue book frames also run on a playback's
 * clock: they remember the control clock before drawing and put it back at the end. Screens that
 * take the mouse get it through PassMouse, with a button latch and a handler table of their own.
 */
#include "shell/ScreenFrames.h"

#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "menus/AutomapView.h"
#include "menus/ClueBook.h"
#include "menus/Credits.h"
#include "menus/Scrying.h"
#include "plates/ExtendedTooltip.h"
#include "plates/OptionsScreen.h"
#include "plates/PlateManager.h"
#include "plates/SaveSlotPlate.h"
#include "shell/FrameCommon.h"
#include "shell/FrameFunctions.h"
#include "shell/GamePulse.h"
#include "core/GameClock.h"
#include "core/InputRecorder.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "core/ShellState.h"
#include "core/TimeOfDay.h"
#include "sound/SoundManager.h"

namespace {

constexpr int32_t kNoonHour = 12;
constexpr int kMonologuePlateDepth = -1000;

// One latch for each screen that takes the mouse, kept between frames, so the button state of one
// screen does not mix with another's.
TButtonLatch g_automapButtons;
TButtonLatch g_discPlateButtons;
TButtonLatch g_optionsButtons;
TButtonLatch g_clueBookButtons;
// The ClockNow reading at the automap's last Update.
DWORD g_automapLastUpdate = 0;

// The frame functions use the renderer and the surface without further tests, so both must exist
// before anything else is done.
bool CanDraw()
{
    return g_VorskedRenderer && g_VorskedSurface;
}

void UpdatePlates()
{
    if (g_PlateManager)
        g_PlateManager->Update(0);
}

// The order matters: the scene is closed, then rendered into the surface, and only then is the
// surface shown. The automap and monologue frames make the same calls one by one because they have
// work to do in between.
void Present()
{
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
}

void DrawGui()
{
    if (g_BMGui)
        g_BMGui->Draw(g_VorskedRenderer);
}

void MoveGuiMouse()
{
    if (g_BMGui && g_Mouse)
        g_BMGui->MouseMove(g_Mouse->m_x, g_Mouse->m_y);
}

void ClearInput()
{
    g_PendingKey = 0;
    ClearClicks();
}

// The handlers read the global at each call and do not test it, so this table may be passed on
// only after the frame function has found the screen present. The same holds for the tables below.
const TScreenMouse kAutomapMouse = {
    [](int button, int x, int y) { g_AutomapView->MouseDown(button, x, y); },
    [](int button, int x, int y) { g_AutomapView->MouseUp(button, x, y); },
    [](int x, int y) { g_AutomapView->MouseMove(x, y); },
};

const TScreenMouse kDiscPlateMouse = {
    [](int button, int x, int y) { g_SaveSlotPlate->MouseDown(button, x, y); },
    [](int button, int x, int y) { g_SaveSlotPlate->MouseUp(button, x, y); },
    [](int x, int y) { g_SaveSlotPlate->MouseMove(x, y); },
};

const TScreenMouse kOptionsMouse = {
    [](int button, int x, int y) { g_OptionsScreen->MouseDown(button, x, y); },
    [](int button, int x, int y) { g_OptionsScreen->MouseUp(button, x, y); },
    [](int x, int y) { g_OptionsScreen->MouseMove(x, y); },
};

const TScreenMouse kClueBookMouse = {
    [](int button, int x, int y) { g_ClueBook->MouseDown(button, x, y); },
    [](int button, int x, int y) { g_ClueBook->MouseUp(button, x, y); },
    [](int x, int y) { g_ClueBook->MouseMove(x, y); },
};

} // namespace

void ResetScreenFrameState()
{
    g_automapButtons = {};
    g_discPlateButtons = {};
    g_optionsButtons = {};
    g_clueBookButtons = {};
    g_automapLastUpdate = 0;
}

void RenderAutomapFrame()
{
    if (!CanDraw() || !g_AutomapView)
        return;
    // Noon is counted in ticks from hour 0: with 100 ticks an hour it would be 12 * 100 = 1200.
    if (g_TimeOfDayLinks.setTwilightTime && g_TimeOfDay)
        g_TimeOfDayLinks.setTwilightTime(kNoonHour * g_TimeOfDay->m_ticksPerHour, 1);
    // A playback drives the automap too, on the played clock.
    if (g_InputRecorder)
        StepPlaybackClock(g_InputRecorder->IsPlaying());
    // Kept for the whole frame, so that the decision to put the control clock back at the end
    // matches the one made here, even if the playback stops in between.
    const bool played = g_InputRecorder && g_InputRecorder->IsPlaying();
    const TBMClock controlClock = UsePlayedControlClock();
    StartFrame();
    RecordFrameInput();
    BlankText();
    g_AutomapView->Draw(g_VorskedSurface);
    if (g_Mouse)
        g_Mouse->Draw();
    DrawGui();
    ExtendedTooltip()->Draw();
    // Read before the picture is shown, so the time the rest of the frame takes already counts
    // towards the next automap update.
    const DWORD now = ClockNow();
    g_TextBoxList.DrawAll();
    // The floating texts age, but the automap shows no world to stand on.
    g_FloatText.Tick();
    ClearClicks();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    ReleaseFrameImages();
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DrawCommandsLocked();
    EndFrame();
    g_PendingKey = 0;
    PassMouse(g_automapButtons, kAutomapMouse);
    MoveGuiMouse();
    // Unsigned: a timer that wrapped still counts the time that passed.
    if (DWORD(now - g_automapLastUpdate) > DWORD(g_TickPeriod)) {
        g_AutomapView->Update();
        g_automapLastUpdate = now;
    }
    if (played)
        SetControlClock(controlClock);
    EndRecordedFrame();
}

// The mouse is passed on after the drawing, so a click shows its effect in the next frame.
// ResetInput and ClearClicks must come after PassMouse.
void RenderDiscPlateFrame()
{
    if (!CanDraw() || !g_SaveSlotPlate)
        return;
    StartFrame();
    UpdatePlates();
    g_SaveSlotPlate->Draw(g_VorskedSurface);
    PassMouse(g_discPlateButtons, kDiscPlateMouse);
    g_SaveSlotPlate->ResetInput();
    ClearClicks();
    EndFrame();
}

void RenderOptionsFrame()
{
    if (!CanDraw() || !g_OptionsScreen)
        return;
    // A playback drives the screen too, on the played clock.
    if (g_InputRecorder)
        StepPlaybackClock(g_InputRecorder->IsPlaying());
    const bool played = g_InputRecorder && g_InputRecorder->IsPlaying();
    const TBMClock controlClock = UsePlayedControlClock();
    StartFrame();
    RecordFrameInput();
    UpdatePlates();
    g_OptionsScreen->Draw(g_VorskedSurface);
    g_TextBoxList.DrawAll();
    // The cursor and the texts go over the page as it is shown.
    if (g_Mouse)
        g_Mouse->Draw();
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    PassMouse(g_optionsButtons, kOptionsMouse);
    g_OptionsScreen->ResetControls();
    ClearClicks();
    // Destroyed only here, because PassMouse and ResetControls above still use the object.
    // Clearing the pointer makes the next call return at its first test.
    if (g_OptionsScreen->IsClosed()) {
        delete g_OptionsScreen;
        g_OptionsScreen = nullptr;
    }
    if (played)
        SetControlClock(controlClock);
    EndRecordedFrame();
}

void RenderMonologueFrame()
{
    if (!CanDraw())
        return;
    StartFrame();
    g_VorskedRenderer->SetViewPosition(0, 0);
    if (g_SoundManager)
        g_SoundManager->Update();
    RunGameFrameStep("Voices");
    UpdatePlates();
    RunPulseTickStep("Monologues");
    ExtendedTooltip()->Draw();
    if (g_PlateManager) {
        // Draw takes the depth by address, so each frame hands it a fresh local set to the start
        // value.
        int depth = kMonologuePlateDepth;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
    }
    DrawGui();
    g_TextBoxList.DrawAll();
    // The cursor is hidden while the player's input is locked; without a player it is drawn.
    if (g_Mouse && !(g_Player && g_Player->m_inputLock != kPlayerInputFree))
        g_Mouse->Draw();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    DrawCommandsLocked();
    ReleaseFrameImages();
    // Drawn after RenderToSurface and before ShowSurface, so the picture comes after the rendered
    // scene and still belongs to this frame.
    if (g_Scrying)
        g_Scrying->Draw();
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    if (g_Mouse)
        g_Mouse->UpdateHeld();
    // The player's input, then the pending key and the clicks cleared.
    RunGameFrameStep("World input");
}

// No mouse is passed to the credits, and the control clock is left alone; a playback only steps
// the played clock.
void RenderCreditsFrame()
{
    if (!CanDraw() || !g_Credits)
        return;
    // A playback drives the credits too, on the played clock.
    if (g_InputRecorder)
        StepPlaybackClock(g_InputRecorder->IsPlaying());
    StartFrame();
    RecordFrameInput();
    UpdatePlates();
    g_Credits->Draw(g_VorskedSurface);
    g_Credits->Advance();
    // The credits draw into the surface itself, which only this shows.
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    ClearInput();
    EndFrame();
    EndRecordedFrame();
}

void RenderClueBookFrame()
{
    if (!CanDraw() || !g_ClueBook)
        return;
    // A playback drives the book too, on the played clock.
    if (g_InputRecorder)
        StepPlaybackClock(g_InputRecorder->IsPlaying());
    const bool played = g_InputRecorder && g_InputRecorder->IsPlaying();
    const TBMClock controlClock = UsePlayedControlClock();
    StartFrame();
    RecordFrameInput();
    UpdatePlates();
    // Passed on before Update and Draw, unlike in the automap and options frames, so a click can
    // already show in this frame's page.
    PassMouse(g_clueBookButtons, kClueBookMouse);
    g_ClueBook->Update();
    g_ClueBook->Draw(g_VorskedRenderer);
    if (g_Mouse)
        g_Mouse->Draw();
    Present();
    ReleaseFrameImages();
    // Taken after Present, when the finished page has been rendered into the surface.
    TakeScreenshot();
    EndFrame();
    g_PendingKey = 0;
    ClearClicks();
    if (played)
        SetControlClock(controlClock);
    EndRecordedFrame();
}

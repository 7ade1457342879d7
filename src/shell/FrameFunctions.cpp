#include "shell/FrameFunctions.h"
#include "shell/NamedSteps.h"
#include "shell/BirdWiring.h"
#include "shell/EffectWiring.h"
#include "shell/ExplosionWiring.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/InputRecorder.h"
#include "core/Profiler.h"
#include "core/Translator.h"
#include "agents/AgentManager.h"
#include "core/TimeOfDay.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/FloorRenderer.h"
#include "graphics/MouseDevice.h"
#include "graphics/ImageManager.h"
#include "graphics/PreparedString.h"
#include "graphics/ScreenFade.h"
#include "graphics/ScreenText.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "menus/AutomapView.h"
#include "menus/CharacterSelection.h"
#include "menus/Diary.h"
#include "menus/FullScreen.h"
#include "plates/ExtendedTooltip.h"
#include "plates/LoadSavePlate.h"
#include "plates/PlateManager.h"
#include "platform/win32/WinUser.h"
#include "shell/FrameCommon.h"
#include "core/GameClock.h"
#include "shell/GamePulse.h"
#include "shell/GameSaving.h"
#include "shell/HiddenScreens.h"
#include "shell/LoadingScreen.h"
#include "shell/WindowProc.h"
#include "shell/ObjectFrameSteps.h"
#include "shell/RestSequence.h"
#include "shell/Mouse.h"
#include "shell/PlateSystem.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "core/Server.h"
#include "core/ShellState.h"
#include "shell/ProjectileWiring.h"
#include "shell/SoundWiring.h"
#include "shell/SpellWiring.h"
#include "sound/SoundManager.h"
#include "world/World.h"
#include "shell/WorldEffectsWiring.h"

#include <cstring>

CPauser* g_PauseScreen = nullptr;

namespace {

constexpr int kProfileRender = 6;
constexpr int kFloorCell = 64;
constexpr int kPauseCaptionGroup = 10000;
constexpr int kPauseCaptionText = 483;
constexpr int kAnimationListFlushed = 7;
constexpr int kImageListFlushed = 13;

FrameStepObserver g_observer = nullptr;
// The loading screen's frame count when the game frame last rendered; any
// other count means the surface holds the loading picture.
int32_t g_loadingFramesAtRender = 0;

// ---- The game frame's steps

// A recorded key goes down through the window, with the character a letter
// or digit types, and comes up at the next frame, as typed keys do.
int32_t g_playedKeyUp = 0;
constexpr int32_t kPlayedCtrl = 1;
constexpr int32_t kPlayedAlt = 2;
constexpr int32_t kPlayedShift = 4;

void PlayRecordedKey()
{
    g_PlayedKeyHeld = 0;
    if (g_playedKeyUp) {
        PostMessageA(g_MainWindow, WM_KEYUP, WPARAM(g_playedKeyUp), 0);
        g_playedKeyUp = 0;
    } else {
        // The last played key came up in the frame before.
        g_PlayedKeyModifiers = 0;
    }
    int32_t modifiers = 0;
    if (!g_InputRecorder->PlayKey(&g_PendingKey, &modifiers) || g_PendingKey <= 0)
        return;
    g_PlayedKeyModifiers = modifiers;
    const int32_t key = g_PendingKey;
    g_PlayedKeyHeld = key;
    PostMessageA(g_MainWindow, WM_KEYDOWN, WPARAM(key), 0);
    // With Ctrl or Alt held a key types nothing; Shift types capitals.
    const bool typing = (modifiers & (kPlayedCtrl | kPlayedAlt)) == 0;
    if (typing && key >= 'A' && key <= 'Z')
        PostMessageA(g_MainWindow, WM_CHAR, WPARAM(modifiers & kPlayedShift ? key : key - 'A' + 'a'), 0);
    else if (typing && key >= '0' && key <= '9')
        PostMessageA(g_MainWindow, WM_CHAR, WPARAM(key), 0);
    g_playedKeyUp = key;
}

// Recorded wheel steps reach the window as the wheel's own messages.
void PlayRecordedWheel()
{
    int32_t step = 0;
    while (g_InputRecorder->PlayValueA(&step))
        PostMessageA(g_MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, step > 0 ? WHEEL_DELTA : -WHEEL_DELTA), 0);
}

void Recorder()
{
    if (!g_InputRecorder)
        return;
    if (g_Mouse) {
        if (g_InputRecorder->GetMode() == CInputRecorder::kRecording) {
            g_InputRecorder->RecordMouse(g_Mouse->State());
        } else if (g_InputRecorder->IsPlaying()) {
            g_Mouse->OnMessage(0, 0, 0);
            TMouseState state = g_Mouse->State();
            if (g_InputRecorder->PlayMouse(&state))
                g_Mouse->ApplyState(state);
        }
    }
    RecordFrameKeys();
}

void AdvanceClock()
{
    if (g_Server)
        g_Server->Update();
    else if (g_GameClock)
        g_GameClock->Advance();
}

void Pulse()
{
    GamePulse(g_GameClock);
}

void UpdatePlates()
{
    // The plates' mouse; in a game the player controller's input step
    // passes it.
    if (!g_Player)
        PassMouseToPlates();
    if (g_PlateManager)
        g_PlateManager->Update(0);
}

// The world's effects of the frame: blood spots, explosions, thrown objects and revealed
// traps, the lower animated effects, the agents, the pain points, the
// floating texts.
void DrawWorldEffects()
{
    DrawSpriteAnims();
    DrawBloodSpots();
    DrawExplosions();
    DrawThrownObjectsAndTraps();
    DrawAnimEffectsBelow();
    if (g_AgentManager && g_PlayerView && g_World)
        g_AgentManager->DrawAgents(g_PlayerView->ViewX(), g_PlayerView->ViewY());
    DrawBirds();
    PlayerObjectLabelsStep();
    DrawPainPoints();
    // The texts float at world points: drawn relative to the view.
    if (g_PlayerView)
        g_FloatText.DrawAll(g_PlayerView->ViewX(), g_PlayerView->ViewY());
}

// The visual spells, then the storms' flashes, the camera caption and the rain.
void MagicAndWeatherEffects()
{
    PrerenderSpellVisuals();
    DrawWeatherEffects();
}

void PauseCaption()
{
    if (!g_GameClock || !g_GameClock->IsPaused())
        return;
    static CPreparedString* caption = nullptr;
    if (!caption) {
        const char* text = g_Translator.GetText(kPauseCaptionGroup, kPauseCaptionText);
        if (!text)
            return;
        caption = new CPreparedString;
        caption->PrepareBitmapText(text, g_ScreenWidth, g_BMGui ? g_BMGui->GetFont(1) : nullptr);
    }
    caption->Draw(g_ScreenWidth - caption->Width(), 0, -16000, 512, 0);
}

void GuiAndCursor()
{
    if (g_BMGui)
        g_BMGui->Draw(g_VorskedRenderer);
    g_TextBoxList.DrawAll();
    // The grab takes the picture last shown. After a loading screen (a map
    // switch) that is the loading picture, not the world: nothing to fade
    // from, the new map shows as it is.
    if (LoadingScreenFramesDrawn() != g_loadingFramesAtRender && !g_FrameGrabber.m_sprite)
        g_FrameGrabber.Free();
    g_FrameGrabber.Grab(FrameGrabberTick());
    if (g_Mouse && !PlayerInputLocked())
        g_Mouse->Draw();
}

void DrawExtendedTooltip()
{
    ExtendedTooltip()->Draw();
}

void Render()
{
    g_VorskedRenderer->EndScene();
    if (StrongDebugOn())
        DebugPrint("Strong debug:%s", "Rendering");
    if (g_Profiler)
        g_Profiler->BeginSample(kProfileRender);
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_loadingFramesAtRender = LoadingScreenFramesDrawn();
    if (g_Profiler)
        g_Profiler->EndSample(kProfileRender);
}

// While the clock stands the frame just drawn freezes into the pause
// screen, which dims it a step further every frame. Not while the save or
// the load window is open, even over a game the player paused: the player
// must see the name typed into it.
void PauseScreen()
{
    const bool windowOpen =
        SaveWindowOpen() || (g_PlateManager && g_PlateManager->FindPlate(kLoadSavePlateName, nullptr));
    const bool paused = g_GameClock && g_GameClock->IsPaused() && !windowOpen;
    if (!paused) {
        delete g_PauseScreen;
        g_PauseScreen = nullptr;
        return;
    }
    VorskedSurface* surface = g_VorskedSurface;
    surface->Lock();
    if (uint16_t* pixels = surface->Pixels()) {
        if (!g_PauseScreen)
            g_PauseScreen = new CPauser(pixels, surface->Width(), surface->Height(),
                                        surface->Pitch() / 2 - surface->Width());
        g_PauseScreen->Tick(pixels);
    }
    surface->Unlock();
}

void GraphicItems()
{
    g_DrawCommandList.DrawAll();
    if (g_FadeBlack.Running())
        g_FadeBlack.Step(g_Player ? g_Player->ViewX() : 0, g_Player ? g_Player->ViewY() : 0);
    ReleaseFrameImages();
}

void CleanMemoryLists()
{
    if (g_AnimationManager && kAnimationListFlushed < g_AnimationManager->ListCount())
        g_AnimationManager->FlushList(kAnimationListFlushed);
    if (g_ImageManager && kImageListFlushed < g_ImageManager->ListCount())
        g_ImageManager->FlushList(kImageListFlushed);
    g_FrameGrabber.Tick(FrameGrabberTick());
}

// The pause screen is shown too: its dimmed picture lies in the surface,
// which reaches the display only through ShowSurface.
void EndGameFrame()
{
    DrawAnimEffectsAbove();
    const bool automapOpen = g_AutomapView && g_AutomapView->IsOpen();
    if (!DiaryOpen() && !automapOpen)
        g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
}

// The effect scripts' frame lists are emptied once the frame is drawn.
void EndMagicScripts()
{
    ResetScriptFrame();
    if (g_Mouse)
        g_Mouse->UpdateHeld();
}

// The visual spells drawn over the rendered frame, then the pause screen.
void PostRenderEffects()
{
    PostrenderSpellVisuals();
    PauseScreen();
}

// A speaker the monologues asked to centre on.
void CentreView()
{
    if (g_Player)
        g_Player->CentreOnRequestedAgent();
}

// An active mouse device is read through the player's mouse.
void PollMouseDevice()
{
    if (g_MouseDevice && g_MouseDevice->m_active && g_Mouse)
        g_Mouse->OnMessage(0, 0, 0);
}

void RecorderEndFrame()
{
    if (EndInputRecorderFrame())
        CloseMainWindowUnasked();
}

TFrameStep g_gameSteps[] = {
    {"Pending load", nullptr, RunPendingLoad, nullptr},
    {"Start frame", "Start Rendering", StartFrame, nullptr},
    {"Blank text", nullptr, BlankText, nullptr},
    {"Mouse device", nullptr, PollMouseDevice, nullptr},
    {"Centre view", "Entering centering", CentreView, nullptr},
    {"Recorder", "Entering recorder", Recorder, nullptr},
    {"Voices", nullptr, UpdateVoices, nullptr},
    {"Rest sequence", "Entering game clock", CRestSequence::Update, nullptr},
    {"Advance clock", nullptr, AdvanceClock, nullptr},
    {"Pulse", "Next pulse", Pulse, nullptr},
    {"Plates", "Updating rootplate", UpdatePlates, nullptr},
    {"Highlight objects", "Entering highlight objects", PlayerHighlightStep, nullptr},
    {"Player view", "Entering showplayerview", PlayerViewStep, nullptr},
    {"Reveal shroud", nullptr, PlayerRevealShroudStep, nullptr},
    {"Magic debug overlay", nullptr, DrawSpellDebugOverlay, nullptr},
    {"World centre", nullptr, FindWorldCentre, nullptr},
    {"World effects", "Entering spranim", DrawWorldEffects, nullptr},
    {"Projectiles", "Drawing projectiles", DrawProjectiles, nullptr},
    {"Sort sprites", "Entering sortsprites", PlayerSortSpritesStep, nullptr},
    {"Spell targets", "Updating spells", RefreshSpellTargets, nullptr},
    {"Shooter game", nullptr, StepShooterGame, nullptr},
    {"Pause caption", nullptr, PauseCaption, nullptr},
    {"Object tooltip", "Updating party manager", PlayerObjectTooltipStep, nullptr},
    {"Extended tooltip", nullptr, DrawExtendedTooltip, nullptr},
    {"Magic effects", "Prerendering magic effects", MagicAndWeatherEffects, nullptr},
    {"GUI and cursor", "Displaying bmgui", GuiAndCursor, nullptr},
    {"Render", nullptr, Render, nullptr},
    {"Post-render effects", "Postrender particles", PostRenderEffects, nullptr},
    {"Graphic items", "Drawing graphic items", GraphicItems, nullptr},
    {"Memory lists", "Cleaning memory lists", CleanMemoryLists, nullptr},
    {"Screenshot", "Taking screenshot", TakeScreenshot, nullptr},
    {"End frame", "Ending vorsked frame", EndGameFrame, nullptr},
    {"Held mouse", "Ending magic scripts", EndMagicScripts, nullptr},
    {"World input", "Executing user interface", PlayerWorldInputStep, nullptr},
    {"Recorder end frame", "Entering recorder end frame", RecorderEndFrame, nullptr},
    {"Save request", nullptr, RunSaveRequest, nullptr},
};
static_assert(std::size(g_gameSteps) == 36);

// ---- The menu frame

bool MainMenuOpen()
{
    return g_MainMenu && g_MainMenu->IsActive();
}

// The played time since the first played menu frame: a blinking caret
// shows the same in every playback.
uint32_t g_playedMenuStart = 0;
bool g_playedMenuStarted = false;

uint32_t PlayedControlClock()
{
    return uint32_t(ClockNow()) - g_playedMenuStart;
}

bool NewHeroScreenOpen()
{
    return g_CharacterSelection && g_CharacterSelection->IsActive();
}

// Button changes go to the open screens only when the button's state changes.
void PassMenuButtons()
{
    static int leftWasDown = 0;
    static int rightWasDown = 0;
    if (!g_Mouse)
        return;
    const int buttons[2] = {g_Mouse->m_leftDown, g_Mouse->m_rightDown};
    int* was[2] = {&leftWasDown, &rightWasDown};
    for (int button = 0; button < 2; ++button) {
        if (buttons[button] == *was[button])
            continue;
        *was[button] = buttons[button];
        if (NewHeroScreenOpen()) {
            if (buttons[button])
                g_CharacterSelection->MouseDown(button, g_Mouse->m_x, g_Mouse->m_y);
            else
                g_CharacterSelection->MouseUp(button, g_Mouse->m_x, g_Mouse->m_y);
        }
        if (DiaryOpen()) {
            if (buttons[button])
                g_Diary->MouseDown(button, g_Mouse->m_x, g_Mouse->m_y);
            else
                g_Diary->MouseUp(button, g_Mouse->m_x, g_Mouse->m_y);
        }
        if (!MainMenuOpen())
            continue;
        if (buttons[button])
            g_MainMenu->MouseDown(button, g_Mouse->m_x, g_Mouse->m_y);
        else
            g_MainMenu->MouseUp(button, g_Mouse->m_x, g_Mouse->m_y);
    }
    if (NewHeroScreenOpen())
        g_CharacterSelection->MouseMove(g_Mouse->m_x, g_Mouse->m_y);
    if (DiaryOpen())
        g_Diary->MouseMove(g_Mouse->m_x, g_Mouse->m_y);
    if (MainMenuOpen())
        g_MainMenu->MouseMove(g_Mouse->m_x, g_Mouse->m_y);
    if (g_BMGui)
        g_BMGui->MouseMove(g_Mouse->m_x, g_Mouse->m_y);
}

} // namespace

std::span<TFrameStep> GameFrameSteps()
{
    return g_gameSteps;
}

TFrameStep* FindGameFrameStep(const char* name)
{
    return FindNamedStep(std::span<TFrameStep>(g_gameSteps), name);
}

void RunGameFrameStep(const char* name)
{
    if (const TFrameStep* step = FindGameFrameStep(name); step->run)
        step->run();
}

void ClearFrameInput()
{
    g_PendingKey = 0;
    ClearClicks();
}

void ResetGameFrameState()
{
    g_playedKeyUp = 0;
    g_PlayedKeyHeld = 0;
    g_loadingFramesAtRender = LoadingScreenFramesDrawn();
}

void SetFrameStepObserver(FrameStepObserver observer)
{
    g_observer = observer;
}

FrameStepObserver GetFrameStepObserver()
{
    return g_observer;
}

void RenderGameFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface)
        return;
    // A played frame's time moves on before any of its steps, so a game
    // loaded at its start sees no time pass until its clock advances.
    if (g_InputRecorder)
        StepPlaybackClock(g_InputRecorder->IsPlaying());
    for (const TFrameStep& step : g_gameSteps) {
        if (step.trace && StrongDebugOn())
            DebugPrint("Strong debug:%s", step.trace);
        if (g_observer)
            g_observer(step.name);
        if (step.run)
            step.run();
    }
}

int32_t FrameGrabberTick()
{
    return g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0;
}

void ClearFloorLayer()
{
    g_VorskedRenderer->SetViewPosition(0, 0);
    CFloorRenderer* floor = g_Player ? g_Player->Floor() : nullptr;
    if (!floor)
        return;
    floor->BeginFloor(0, 0);
    for (int y = 0; y < g_ScreenHeight; y += kFloorCell)
        for (int x = 0; x < g_ScreenWidth; x += kFloorCell)
            floor->DrawTile(x, y, nullptr, nullptr, nullptr, 1, 0, 0, 0, kEmptyFloorTile);
}

void RecordFrameKeys()
{
    if (!g_InputRecorder)
        return;
    if (g_InputRecorder->GetMode() == CInputRecorder::kRecording) {
        g_InputRecorder->RecordKey(g_PendingKey, g_PendingKey ? g_PendingKeyModifiers : 0);
        // Ctrl+F11 is no pending key: the request travels as a value of its own.
        if (g_ScreenshotRequest)
            g_InputRecorder->RecordValueB(g_ScreenshotRequest);
    } else if (g_InputRecorder->IsPlaying()) {
        PlayRecordedKey();
        PlayRecordedWheel();
        int32_t screenshot = 0;
        if (g_InputRecorder->PlayValueB(&screenshot) && screenshot)
            g_ScreenshotRequest = 1;
    }
}

void RecordFrameInput()
{
    Recorder();
}

void EndRecordedFrame()
{
    if (g_InputRecorder)
        RecorderEndFrame();
}

TBMClock UsePlayedControlClock()
{
    if (!g_InputRecorder || !g_InputRecorder->IsPlaying())
        return nullptr;
    if (!g_playedMenuStarted) {
        g_playedMenuStarted = true;
        g_playedMenuStart = uint32_t(ClockNow());
    }
    return SetControlClock(PlayedControlClock);
}

void RenderMenuFrame()
{
    if (g_SoundManager)
        g_SoundManager->Update();
    UpdateVoices();
    if (!g_VorskedRenderer || !g_VorskedSurface)
        return;
    // A playback drives the menus too, on the played clock.
    const bool playing = g_InputRecorder && g_InputRecorder->IsPlaying();
    if (g_InputRecorder)
        StepPlaybackClock(playing);
    if (playing && !g_playedMenuStarted) {
        g_playedMenuStarted = true;
        g_playedMenuStart = uint32_t(ClockNow());
    }
    const TBMClock controlClock = playing ? SetControlClock(PlayedControlClock) : nullptr;
    StartFrame();
    Recorder();
    ClearFloorLayer();
    if (NewHeroScreenOpen())
        g_CharacterSelection->Draw();
    if (DiaryOpen())
        g_Diary->Draw(g_VorskedSurface);
    if (MainMenuOpen())
        g_MainMenu->Draw();
    if (g_Mouse)
        g_Mouse->Draw();
    g_TextBoxList.DrawAll();
    if (g_BMGui)
        g_BMGui->Draw(g_VorskedRenderer);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    g_VorskedSurface->Lock();
    g_DrawCommandList.DrawAll();
    g_VorskedSurface->Unlock();
    TakeScreenshot();
    EndFrame();
    PassMenuButtons();
    if (NewHeroScreenOpen())
        g_CharacterSelection->Tick(1);
    if (DiaryOpen())
        g_Diary->Update(1);
    if (MainMenuOpen())
        g_MainMenu->Tick(1);
    if (g_PlateManager)
        g_PlateManager->Update(0);
    ClearClicks();
    if (playing)
        SetControlClock(controlClock);
    if (g_InputRecorder)
        RecorderEndFrame();
}

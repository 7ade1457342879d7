/*
 * Gives each pass of the program one screen to draw. RunMainLoopPass dispatches the waiting window
 * messages before it chooses, so flags changed by their handlers count in the same pass, then
 * walks g_choices from the top. The small condition functions read the screens' globals at that
 * moment, so an opened or closed screen takes effect at the next choice without any call here.
 * EnterMode ties the chosen row to the shared g_ModeEntered flags, and g_QuitFlag ends the loop.
 */
#include "shell/MainLoop.h"

#include "graphics/VorskedBinding.h"
#include "menus/AutomapView.h"
#include "menus/CharacterSelection.h"
#include "menus/ClueBook.h"
#include "menus/Credits.h"
#include "menus/Diary.h"
#include "menus/FullScreen.h"
#include "menus/Scrying.h"
#include "plates/OptionsScreen.h"
#include "plates/SaveSlotPlate.h"
#include "shell/EditorFrames.h"
#include "shell/FrameFunctions.h"
#include "core/GameClock.h"
#include "shell/Mouse.h"
#include "shell/ScreenFrames.h"
#include "core/ShellState.h"
#include "shell/VideoPlayer.h"
#include "core/StoryEvents.h"

#include "platform/win32/WinUser.h"

#include <algorithm>

namespace {

// The options screen opened from the menu shows over it.
bool MainMenuActive()
{
    return g_MainMenu && g_MainMenu->IsActive() && !g_OptionsScreen;
}

bool NewHeroScreenActive()
{
    return g_CharacterSelection && g_CharacterSelection->IsActive();
}

bool CreditsExist()
{
    return g_Credits != nullptr;
}

bool AutomapOpen()
{
    return g_AutomapView && g_AutomapView->IsOpen();
}

bool SaveSlotScreenExists()
{
    return g_SaveSlotPlate != nullptr;
}

bool OptionsScreenExists()
{
    return g_OptionsScreen != nullptr;
}

bool EditorOn()
{
    return g_EditorFlag == 1;
}

// Sub-mode 2 is the editor shell.
void RenderEditorModeFrame()
{
    if (g_EditorSubMode == 2)
        RenderEditorShellFrame();
    else
        RenderEditorFrame();
}

bool MonologuePictureOpen()
{
    return g_Scrying && g_Scrying->IsOpen();
}

bool Always()
{
    return true;
}

// Order decides between screens that are open together: with the diary and the automap both open,
// the diary's row wins. The Game row has to stay last, because its condition is true and hides
// whatever follows it.
TFrameChoice g_choices[] = {
    {"Diary", DiaryOpen, RenderMenuFrame, kModeDiary},
    {"New-hero screen", NewHeroScreenActive, RenderMenuFrame, kModeNewHero},
    {"Main menu", MainMenuActive, RenderMenuFrame, kModeMainMenu},
    {"Credits", CreditsExist, RenderCreditsFrame, kModeCredits},
    {"Automap", AutomapOpen, RenderAutomapFrame, kModeAutomap},
    {"Save-slot screen", SaveSlotScreenExists, RenderDiscPlateFrame, -1},
    {"Options", OptionsScreenExists, RenderOptionsFrame, kModeOptions},
    {"Editor", EditorOn, RenderEditorModeFrame, -1},
    {"Full-screen monologue", MonologuePictureOpen, RenderMonologueFrame, kModeMonologue},
    // Not a screen of the game's own frame table: the automap's bar opens it.
    {"Clue book", ClueBookOpen, RenderClueBookFrame, -1},
    {"Game", Always, RenderGameFrame, kModeGame},
};

void PlayPendingCutScene()
{
    const int scene = g_PendingCutScene;
    if (scene < 0)
        return;
    // Scene 0 raises no event afterwards, scenes 1 and 2 do. A larger number plays nothing and is
    // cleared like the others.
    if (scene == 0) {
        PlayVideo("static\\qo.bik", 1, 1, 0);
    } else if (scene == 1 || scene == 2) {
        PlayVideo(scene == 1 ? "static\\scene1.bik" : "static\\scene2.bik", 1, 1, 1);
        RaiseSceneVideoPlayedEvent();
    }
    g_PendingCutScene = -1;
}

// The first frame of a tracked mode starts with an empty texture cache.
void EnterMode(int mode)
{
    if (mode < 0)
        return;
    // Going from the automap to the save-slot screen (-1) and back finds the automap's flag still
    // set and keeps the cache; coming from the diary finds it false and empties the cache.
    if (!g_ModeEntered[mode] && g_VorskedTextureCache)
        g_VorskedTextureCache->ReleaseAll();
    for (int other = 0; other < kTrackedModeCount; ++other)
        g_ModeEntered[other] = other == mode;
}

} // namespace

std::span<TFrameChoice> FrameChoices()
{
    return g_choices;
}

bool RunMainLoopPass()
{
    // Done before the messages are dispatched, so that the saved state is the one from before this
    // pass's input.
    if (g_Mouse)
        g_Mouse->SavePrevious();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        // GetMessageA returns 0 for WM_QUIT, which only ends the draining; the loop itself ends by
        // g_QuitFlag.
        if (!GetMessageA(&message, nullptr, 0, 0))
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (g_QuitFlag)
        return false;
    if (g_InactiveFlag) {
        // Nothing is drawn and no game time passes: sleep until a message.
        WaitMessage();
        // True keeps the loop going, and the next pass dispatches the message that ended the wait.
        return true;
    }
    PlayPendingCutScene();
    for (const TFrameChoice& choice : g_choices) {
        if (!choice.condition || !choice.condition())
            continue;
        EnterMode(choice.trackedMode);
        // A row without a frame function still ends the search, so that pass draws nothing.
        if (choice.frame)
            choice.frame();
        break;
    }
    // A paused game needs no more than one frame per tick period.
    if (g_GameClock && g_GameClock->IsPaused() && !g_QuitFlag)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::max(g_TickPeriod, 1)), QS_ALLINPUT);
    return !g_QuitFlag;
}

void RunMainLoop()
{
    while (RunMainLoopPass()) {
    }
}

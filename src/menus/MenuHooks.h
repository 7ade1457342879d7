// What the full-screen menus ask of the program around them; the shell
// installs them.
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct VorskedConfiguration;

struct TMenuHooks {
    static constexpr char kHookTable[] = "menus";
    // The player controller's save block and save request.
    KEL_HOOK(saveBlocked, bool());
    KEL_HOOK(requestSave, void());
    KEL_HOOK(difficulty, int32_t());
    KEL_HOOK(setDifficulty, void(int32_t level));
    // Applies a render configuration with the program's window; false when
    // the render library refused it.
    KEL_HOOK(applyRender, bool(VorskedConfiguration* configuration));
    // A new game from the compiled start folder (it opens the new-hero
    // screen); false when the running game was kept.
    KEL_HOOK(newGameFromStart, bool());
    // After the story has ended the game, a start set of the program's own
    // serves NEW when "quickstart" names none.
    KEL_HOOK(startSetAfterEnd, bool());
    // The hero was made: the game runs from now on.
    KEL_HOOK(startPlaying, void());
    // The short loading screen shown while the hero is made, and its end.
    KEL_HOOK(showLoadingScreen, void());
    KEL_HOOK(freeLoadingScreen, void());
    // The quit was confirmed: the exit splash, then the program ends.
    KEL_HOOK(quit, void());
};
extern TMenuHooks g_MenuHooks;

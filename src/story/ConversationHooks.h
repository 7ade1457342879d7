// What conversations and monologues reach of the floors above the story:
// the player's input lock and view, the monologue plate, the dialogue log
// and the scrying picture. An empty hook does nothing.
#pragma once

#include "core/Hook.h"

#include <cstdint>

// Input lock modes as conversations use them: 1 locked by the game, 2 held
// while a conversation or monologue plate is open.
constexpr int32_t kStoryInputLocked = 1;
constexpr int32_t kStoryInputPlatesServed = 2;

struct TStoryPlayerHooks {
    static constexpr char kHookTable[] = "story player";
    KEL_HOOK(inputLock, int32_t());
    KEL_HOOK(setInputLock, void(int32_t mode));
    // The agent becomes the selected leader and the next frame centres the
    // view on it.
    KEL_HOOK(selectLeader, void(int32_t agent));
    KEL_HOOK(centreOn, void(int32_t agent));
};
extern TStoryPlayerHooks g_StoryPlayerHooks;

// The monologue plate (one at most, named "MonologuePlate").
struct TMonologuePlateHooks {
    static constexpr char kHookTable[] = "monologue plate";
    // Opens it for the speaker unless it is open.
    KEL_HOOK(open, void(int32_t speaker));
    KEL_HOOK(isOpen, bool());
    KEL_HOOK(setSpeaker, void(int32_t speaker));
    // Null shows nothing.
    KEL_HOOK(setText, void(const char* text));
    KEL_HOOK(showNextButton, void());
    KEL_HOOK(close, void());
};
extern TMonologuePlateHooks g_MonologuePlateHooks;

// The dialogue log of the conversations held.
struct TDialogLogHooks {
    static constexpr char kHookTable[] = "dialog log";
    // A new conversation that later lines join.
    KEL_HOOK(beginConversation, void());
    // A spoken line; speaker 0 is the hero, -1 none.
    KEL_HOOK(addLine, void(const char16_t* text, int32_t speaker));
};
extern TDialogLogHooks g_DialogLogHooks;

// The scrying picture of monologues.
struct TScryingHooks {
    static constexpr char kHookTable[] = "scrying";
    // Opens (or switches to) the picture of that file; nonzero when opened.
    KEL_HOOK(open, int32_t(const char* file));
    KEL_HOOK(close, void());
};
extern TScryingHooks g_ScryingHooks;

// What the story's calls reach of the floors above the story. An empty hook
// does nothing.
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct TZandreGameHooks {
    static constexpr char kHookTable[] = "story calls";
    // A conversation plate without a character, showing the portrait of the
    // character class, named "Internal dialogplate", with its close button,
    // at (0, 0) of plate layer 4.
    KEL_HOOK(openClassConversation, void(int32_t classNumber));
};
extern TZandreGameHooks g_ZandreGameHooks;

// Messages about story calls the game cannot honour.
void ZandreStoryLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

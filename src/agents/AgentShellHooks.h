// What the agents ask of the program around them: the player's view, the
// mouse that carries items, and the loading screen. The shell installs them.
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct ObjectSemantics;

// The player controller's view into the world.
struct TPlayerViewHooks {
    static constexpr char kHookTable[] = "player view";
    // The top-left corner of the view (0 without a controller).
    KEL_HOOK(viewX, int32_t());
    KEL_HOOK(viewY, int32_t());
    // `CPlayer::SetView`.
    KEL_HOOK(setView, void(int32_t x, int32_t y));
};
extern TPlayerViewHooks g_PlayerViewHooks;

// The player's mouse as the carrier of an item.
struct TAgentMouseHooks {
    static constexpr char kHookTable[] = "agent mouse";
    // The item is now carried by the mouse; false when there is no mouse.
    KEL_HOOK(takeIntoMouse, bool(int32_t parent, const ObjectSemantics& semantics, int32_t sourceList,
                                 int32_t sourceInventory, int32_t amount, int32_t sourceX, int32_t sourceY,
                                 int32_t sourceExtra));
    // The mouse carries nothing any more.
    KEL_HOOK(clearMouseObject, void());
};
extern TAgentMouseHooks g_AgentMouseHooks;

// The loading screen, while it is open.
struct TLoadingScreenHooks {
    static constexpr char kHookTable[] = "loading screen";
    // Shows the text as a loading step when the loading screen is open.
    KEL_HOOK(showText, void(const char* text));
};
extern TLoadingScreenHooks g_LoadingScreenHooks;

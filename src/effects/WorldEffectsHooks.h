// What the weather and the scripted cameras ask of the floors above: the
// player's view, the world's tiles and locations, the agents. Empty hooks
// answer "nothing there".
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct TWorldEffectsHooks {
    static constexpr char kHookTable[] = "world effects";
    // The view origin (top left of the screen) in the map plane; false
    // without a player view.
    KEL_HOOK(viewOrigin, bool(int32_t* x, int32_t* y));
    KEL_HOOK(setView, void(int32_t x, int32_t y));
    KEL_HOOK(stopFollowingLeader, void());
    // -1: the view follows no agent.
    KEL_HOOK(selectLeader, void(int32_t agent));
    // Whether the world tile under the map point has its cover bit.
    KEL_HOOK(tileCovered, bool(int32_t x, int32_t y));
    // A story location's map point; false when the name is unknown.
    KEL_HOOK(findLocation, bool(const char* name, int32_t* x, int32_t* y));
    // An agent's map point with its walking offset; false without the agent.
    KEL_HOOK(agentMapPoint, bool(int32_t agent, int32_t* x, int32_t* y));
};
extern TWorldEffectsHooks g_WorldEffectsHooks;

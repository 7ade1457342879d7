// What the weather, the day and night colouring, the scripted cameras and
// the birds ask of the floors above: the player's view, the world's tiles,
// cells and locations, the agents. Empty hooks answer "nothing there".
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
    // Whether the agent the view follows stands at a covered point.
    KEL_HOOK(followedCovered, bool());
    // 4 × the two height values of the cell under the world point (x, z).
    KEL_HOOK(groundHeight, int32_t(float x, float z));
    // The map the world shows, -1 none.
    KEL_HOOK(currentMap, int32_t());
};
extern TWorldEffectsHooks g_WorldEffectsHooks;

// What the world asks of the libraries above it: the loading screen, the
// object use and break engines, the player's targeting highlight, the
// story-object table and the agents that the cell searches move. An empty
// hook leaves the world to do without.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CObjectInstance;

struct TWorldSeams {
    static constexpr char kHookTable[] = "world";
    // Advances the loading screen with the text.
    KEL_HOOK(loadingStep, void(const char* text));
    // Brings the animation frame of every live instance up to date after
    // the view moved.
    KEL_HOOK(refreshInstances, void());
    // The use engine: uses the instance (at world x, y) by the actor; the
    // instance that results (possibly moved, transformed or another one),
    // or null when nothing came of it.
    KEL_HOOK(useAndTransform, CObjectInstance*(int32_t x, int32_t y, CObjectInstance* instance, int32_t actor,
                                               int32_t place, void* record));
    // Breaks the instance open; the result as for the use engine.
    KEL_HOOK(breakObject, CObjectInstance*(CObjectInstance* instance));
    // Ends the player's targeting highlight.
    KEL_HOOK(cancelTargeting, void());
    // Adds (add 1) or removes the story-object id of an external record.
    KEL_HOOK(setStoryObject, void(int32_t externalIndex, int32_t add, int32_t storyId));

    // The agents as the cell searches see them: the position (x, y) and its
    // two offsets; false for no such agent.
    KEL_HOOK(agentPosition, bool(int32_t agent, int32_t* x, int32_t* y, int32_t* offsetX, int32_t* offsetY));
    KEL_HOOK(setAgentPosition, void(int32_t agent, int32_t x, int32_t y, int32_t offsetX, int32_t offsetY));
    // The reach test of the object manager, with the agent where it stands.
    KEL_HOOK(canReachObject, int(int32_t viewX, int32_t viewY, int32_t agent, int32_t object, const int32_t* values));
    // The first agent, in the agent list's order, hostile to the alignment,
    // not dead, whose reserved or current cell is (u, v); -1 none (keep the
    // check: empty answers 0).
    KEL_HOOK(hostileAgentInCell, int32_t(int32_t u, int32_t v, int32_t alignment));
};
extern TWorldSeams g_WorldSeams;

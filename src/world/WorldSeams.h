// What the world asks of subsystems built later: the editor's edit flag,
// the loading screen, the object use and break engines, the player's
// targeting highlight, the story-object table and the object events. Each
// seam may be unset; the world then does without.
#pragma once

#include <cstdint>

class CObjectInstance;

struct TWorldSeams {
    // Whether the world editor's edit flag is set.
    bool (*editorMode)() = nullptr;
    // Advances the loading screen with the text.
    void (*loadingStep)(const char* text) = nullptr;
    // Brings the animation frame of every live instance up to date after
    // the view moved.
    void (*refreshInstances)() = nullptr;
    // The use engine: uses the instance (at world x, y) by the actor; the
    // instance that results (possibly moved, transformed or another one),
    // or null when nothing came of it.
    CObjectInstance* (*useAndTransform)(int32_t x, int32_t y, CObjectInstance* instance, int32_t actor,
                                        int32_t place, void* record) = nullptr;
    // Breaks the instance open; the result as for the use engine.
    CObjectInstance* (*breakObject)(CObjectInstance* instance) = nullptr;
    // Ends the player's targeting highlight.
    void (*cancelTargeting)() = nullptr;
    // Adds (add 1) or removes the story-object id of an external record.
    void (*setStoryObject)(int32_t externalIndex, int32_t add, int32_t storyId) = nullptr;
    // Story event 8 of the object module (a locked story object opened) and
    // event 7 (dropped), with the story-object id.
    void (*raiseObjectEvent8)(int32_t storyId) = nullptr;
    void (*raiseObjectDroppedEvent)(int32_t storyId) = nullptr;

    // The agents as the cell searches see them: the position (x, y) and its
    // two offsets; false for no such agent.
    bool (*agentPosition)(int32_t agent, int32_t* x, int32_t* y, int32_t* offsetX, int32_t* offsetY) = nullptr;
    void (*setAgentPosition)(int32_t agent, int32_t x, int32_t y, int32_t offsetX, int32_t offsetY) = nullptr;
    // The reach test of the object manager, with the agent where it stands.
    int (*canReachObject)(int32_t viewX, int32_t viewY, int32_t agent, int32_t object, const int32_t* values) =
        nullptr;
    // The first agent, in the agent list's order, hostile to the alignment,
    // not dead, whose reserved or current cell is (u, v); -1 none.
    int32_t (*hostileAgentInCell)(int32_t u, int32_t v, int32_t alignment) = nullptr;
};

// Installs the seams; returns the previous ones.
TWorldSeams SetWorldSeams(const TWorldSeams& seams);
const TWorldSeams& WorldSeams();

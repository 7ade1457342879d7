// The frame functions the main loop chooses from. Each brackets its frame
// between the render library's start-frame and end-frame calls. The game
// frame is a table of named steps in a fixed order, each naming what it runs.
#pragma once

#include <span>

// One step of a frame; `trace` is its "Strong debug:%s" name, if any. A step
// whose subsystem is not built yet runs nothing and names the subsystem it
// waits for.
struct TFrameStep {
    const char* name;
    const char* trace;
    void (*run)();
    const char* waitsFor;
};

// The game frame's 33 steps, in order.
std::span<TFrameStep> GameFrameSteps();
// By name; a name no step has is a fatal error.
TFrameStep* FindGameFrameStep(const char* name);

// What the frames ask of screens and controllers not built here, which their
// subsystems install. Null: the answer is no (nothing open, nothing locked).
struct TFrameLinks {
    bool (*playerInputLocked)() = nullptr;
    bool (*pauseScreenExists)() = nullptr;
    bool (*diaryOpen)() = nullptr;
    bool (*automapOpen)() = nullptr;
    // The renderer's floor layer, which comes with the world view.
    void (*beginFloorRow)(int row) = nullptr;
    void (*drawFloorTile)(int x, int y, int depth) = nullptr;
};
extern TFrameLinks g_FrameLinks;

// Called with every step's name before it runs (tests; tracing).
using FrameStepObserver = void (*)(const char* name);
void SetFrameStepObserver(FrameStepObserver observer);

// The game: advances the clock through the server, runs the pulse, draws
// the world and the cursor; ends a finished playback by closing the window.
void RenderGameFrame();
// The main menu, the diary and the new-hero screen.
void RenderMenuFrame();

// The end of the frame's input: the pending key and the mouse's clicks.
void ClearFrameInput();

// The floor layer of the menu frames cleared row by row of 64-pixel cells.
void ClearFloorLayer();

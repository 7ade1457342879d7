// The frame functions the main loop chooses from. Each brackets its frame
// between the render library's start-frame and end-frame calls. The game
// frame is a table of named steps in a fixed order, each naming what it runs.
#pragma once

#include "gui/BMLookPictures.h"

#include <cstdint>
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

// The game frame's 34 steps, in order.
std::span<TFrameStep> GameFrameSteps();
// By name; a name no step has is a fatal error.
TFrameStep* FindGameFrameStep(const char* name);
// Runs the one step of that name (untraced); one that waits runs nothing.
// The other frames share the game frame's steps this way.
void RunGameFrameStep(const char* name);

class CPauser;
// The pause screen: made from the drawn frame while the game clock is
// paused, freed when it runs again.
extern CPauser* g_PauseScreen;
// The time-of-day tick that times the frame grabber's periods.
int32_t FrameGrabberTick();

// Called with every step's name before it runs (tests; tracing).
using FrameStepObserver = void (*)(const char* name);
void SetFrameStepObserver(FrameStepObserver observer);
FrameStepObserver GetFrameStepObserver();

// The game: advances the clock through the server, runs the pulse, draws
// the world and the cursor; ends a finished playback by closing the window.
void RenderGameFrame();
// The main menu, the diary and the new-hero screen.
void RenderMenuFrame();
// The input recorder's work at a screen frame's start and end (records or
// plays this frame's input; a finished playback ends the program).
void RecordFrameInput();
// The keys, wheel steps and screenshot request of the recorder's frame,
// without the mouse (the editor records its own mouse).
void RecordFrameKeys();
void EndRecordedFrame();
// While a playback runs, the controls' clock (a blinking caret) is the played
// time; the clock it replaced, for the frame's end.
TBMClock UsePlayedControlClock();

// The end of the frame's input: the pending key and the mouse's clicks.
void ClearFrameInput();
// Forgets what the game frame keeps from one frame to the next: the played
// key to let go, and any loading screen drawn since the last render.
void ResetGameFrameState();

// The floor layer of the menu frames: the player view's floor renderer drops
// the last world floor and gets an empty tile for every 64-pixel cell.
void ClearFloorLayer();

// The main loop: drain the message queue, play a pending cut-scene, then run
// one frame function chosen by the screen modes' priority.
#pragma once

#include <span>

// One row of the frame choice: the first row whose condition holds runs.
// `trackedMode` is an ETrackedMode, or -1 for rows that keep the flags.
struct TFrameChoice {
    const char* name;
    bool (*condition)();
    void (*frame)();
    int trackedMode;
};

// In order: diary, new-hero screen, main menu, credits, automap, save-slot
// screen, options, editor, full-screen monologue, game. Rows of screens not
// built yet have no condition.
std::span<TFrameChoice> FrameChoices();

// Runs until the quit flag is set.
void RunMainLoop();

// One pass: false once the quit flag is set.
bool RunMainLoopPass();

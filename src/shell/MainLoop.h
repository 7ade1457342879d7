// The main loop: drain the message queue, then run one frame function.
#pragma once

// Runs until the quit flag is set.
void RunMainLoop();

// One pass: false once the quit flag is set.
bool RunMainLoopPass();

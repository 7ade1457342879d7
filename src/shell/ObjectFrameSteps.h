// The per-pulse and per-frame steps of world objects and traps: the trap
// step and the hover reveal of traps, the moving objects of the game flow,
// and the thrown objects and revealed traps of the world effects.
#pragma once

// Sets the steps; a step that already runs something keeps running it
// after the objects' part. Installing again changes nothing.
void InstallObjectFrameSteps();

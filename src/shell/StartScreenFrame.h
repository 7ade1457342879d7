// The start screen's frame. The main loop never chooses it: nothing creates
// the start screen in play.
#pragma once

// Runs the game frame's pending-load, mouse-device, voice and screenshot
// steps around the start screen drawn straight onto the screen surface.
void RenderStartScreenFrame();

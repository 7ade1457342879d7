// The frame functions the main loop chooses from. Each brackets its frame
// between the render library's start-frame and end-frame calls. So far they
// carry the clock, the pulse and the input recorder; the world, the plates and
// the screens draw themselves here when they are built.
#pragma once

// The game: advances the clock through the server, runs the pulse; ends a
// finished playback by closing the window.
void RenderGameFrame();
// The main menu, the diary and the new-hero screen.
void RenderMenuFrame();

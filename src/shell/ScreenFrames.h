// The frame functions of the full-screen screens besides the game and the
// menus: the automap, the save-slot and options screens, the full-screen
// monologue, the credits and the clue book. None advances game time.
#pragma once

// The automap, at noon light; updates it once per tick period.
void RenderAutomapFrame();
// The save-slot screen.
void RenderDiscPlateFrame();
// The options screen; destroys it once it has closed itself.
void RenderOptionsFrame();
// A full-screen monologue while its scrying picture is open: the voices and
// the world input are the game frame's steps, the monologue the pulse's
// step, run once a frame here.
void RenderMonologueFrame();
// The credits (opened by a hidden key, see HiddenScreens.h).
void RenderCreditsFrame();
// The clue book while it is open (the automap's bar opens it).
void RenderClueBookFrame();

// Forgets the button states and the automap's last update (tests).
void ResetScreenFrameState();

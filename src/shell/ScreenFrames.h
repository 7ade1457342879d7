// The frame functions of the full-screen screens besides the game and the
// menus: the automap, the save-slot and options screens, the full-screen
// monologue, the credits and the clue book. None advances game time.
#pragma once

// What these frames call of subsystems not built here, installed by them.
// Null does nothing.
struct TScreenFrameLinks {
    void (*updateVoices)() = nullptr;
    // The running monologue one step on (once per frame in its own frame).
    void (*updateMonologues)() = nullptr;
    // The frame's clicks and keys become orders; the pixel layout flag.
    void (*processWorldInput)(int layout565) = nullptr;
};
extern TScreenFrameLinks g_ScreenFrameLinks;

// The automap, at noon light; updates it once per tick period.
void RenderAutomapFrame();
// The save-slot screen.
void RenderDiscPlateFrame();
// The options screen; destroys it once it has closed itself.
void RenderOptionsFrame();
// A full-screen monologue while its scrying picture is open.
void RenderMonologueFrame();
// The credits; nothing creates them in play.
void RenderCreditsFrame();
// The clue book; nothing chooses this frame.
void RenderClueBookFrame();

// Forgets the button states and the automap's last update (tests).
void ResetScreenFrameState();

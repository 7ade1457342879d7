// The screen size in pixels: 640 × 480 until start-up sets the configured
// resolution. The clippers, the screen text and the text boxes read it.
#pragma once

extern int g_ScreenWidth;
extern int g_ScreenHeight;

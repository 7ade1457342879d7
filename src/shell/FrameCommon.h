// Pieces every frame function shares: the start and end of the render
// library's frame, the presenting tail, the screenshot request and the
// mouse buttons passed to a screen only when they change.
#pragma once

#include <cstdint>

// The render library's start-frame with the animation tick count, then the
// clock's animation tick.
void StartFrame();
void EndFrame();
// The mouse's two per-frame click fields.
void ClearClicks();
// Ctrl+F11: the screen written as a numbered JPEG; the request cleared.
void TakeScreenshot();
// A one-blank text off the screen, so the text box list never starts empty.
void BlankText();
// The queued graphic commands drawn with the surface locked.
void DrawCommandsLocked();

// Per frame function, whether each button was down when it last looked.
struct TButtonLatch {
    int32_t wasDown[2] = {};
};
// +1 when the button (0 left, 1 right) went down since the latch last
// looked, -1 when it went up, 0 otherwise.
int ButtonChange(TButtonLatch& latch, int button);

// The receivers of a screen's mouse: button changes (left, then right) and
// then the move, at the cursor position.
struct TScreenMouse {
    void (*down)(int button, int x, int y);
    void (*up)(int button, int x, int y);
    void (*move)(int x, int y);
};
void PassMouse(TButtonLatch& latch, const TScreenMouse& screen);

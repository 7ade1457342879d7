// The pictures of button looks: a still image of the image manager or an
// animation of the animation manager, requested and released through the
// managers. A number or list the managers do not hold gives no picture
// (handle -1) rather than ending the program.
#pragma once

#include <cstdint>

struct TSprite;

enum : int32_t {
    kLookAnimation = 0,
    kLookImage = 1,
    kLookNone = -1,
};

// The looks of buttons, by state; the one-shot look is the animated button's.
enum : int32_t {
    kLookNormal = 0,
    kLookHighlight = 1,
    kLookPressed = 2,
    kLookDisabled = 3,
    kLookOneShot = 4,
    kLookCount = 5,
};

// The handle of the picture, -1 when there is none; *width and *height grow
// to every frame or image loaded.
int32_t RequestLookPicture(int32_t kind, int32_t number, int32_t list, int32_t* width, int32_t* height);
void ReleaseLookPicture(int32_t kind, int32_t handle, int32_t list);
// The sprite of the frame (animations) or the image, and the frame's
// offsets; null when there is none.
const TSprite* LookPictureSprite(int32_t kind, int32_t handle, int32_t frame, int32_t list, int32_t* offsetX,
                                 int32_t* offsetY);
// Frames of an animation, 0 for anything else.
int32_t LookFrameCount(int32_t kind, int32_t handle, int32_t list);

// Milliseconds for the frame steps of animated controls (`timeGetTime`
// unless a test sets its own); returns the previous clock.
using TBMClock = uint32_t (*)();
TBMClock SetControlClock(TBMClock clock);
uint32_t ControlClock();

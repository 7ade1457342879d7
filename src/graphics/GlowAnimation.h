// Outline-glow animations of world objects.
#pragma once

#include <cstdint>

class CImageManager;
class CAnimationManager;

// An animation of growing outline glows around an image: frame i (from 0)
// has radius i + 2 and offsets x = y = 2 - i; frames - 2 frames, a count
// below 3 counting as 3. The frames go to image list 13 and the animation to
// animation list 7. Returns the animation's number, or -1 when the image is
// not a 16-bit sprite.
int32_t MakeGlowAnimation(int32_t image, int32_t list, int32_t frames, uint16_t glowColour, CImageManager* images,
                          CAnimationManager* animations);

// The 16-byte collision box of an image, as the cube list files "collide.%d"
// hold it and as combiners register it with the cube manager.
#pragma once

#include <cstdint>

// A footprint whose left corner lies at (offsetX, offsetY) from the image's
// drawing position, `length` along x and reaching width / 2 along the
// diagonal, and `extent` high from `base`.
struct TCubeRecord {
    int16_t offsetX;
    int16_t offsetY;
    int16_t base;
    int16_t length;
    int16_t extent;
    int16_t width;
    // Not used by the cube tests: handed to the renderer with the image
    // (an object's wall kind).
    int16_t wallKind;
    // Reserved on disk; the flag word of a live cube.
    int16_t flags;
};
static_assert(sizeof(TCubeRecord) == 16);

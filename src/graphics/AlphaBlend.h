// Blending of byte-alpha and 32-bit pictures: flares and shines added into a
// 16-bit surface, RGBA pictures laid over a sprite, and the smoothing of an
// RGBA picture.
#pragma once

#include <cstdint>

struct TSprite;

// A 16-bit surface: `pitch` bytes from row to row.
struct TBlendSurface {
    uint16_t* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t is565;
};

// Adds the light of a byte-alpha bitmap (white, each byte 0..255) with its
// top left at (x, y), clipped to the surface, flipped left to right and/or
// top to bottom.
void BlendAlphaRect(const TBlendSurface& surface, const uint8_t* alpha, int32_t width, int32_t height, int32_t x,
                    int32_t y, int32_t flipX, int32_t flipY);
// Adds three byte planes of one size as red, green and blue, each scaled by
// its value (256 = the plane's full strength).
void BlendAlphaRect2(const TBlendSurface& surface, const uint8_t* const planes[3], int32_t width, int32_t height,
                     int32_t x, int32_t y, const int32_t values[3]);

// `result` (room for the source's size) becomes the source with the
// picture (4 bytes a pixel: blue, green, red, alpha) laid over it with its
// top left at (x, y) of the sprite, by the picture's alpha.
void BlendSpriteRgba(const TSprite* source, const uint32_t* rgba, int32_t width, int32_t height, int32_t x, int32_t y,
                     TSprite* result, int32_t is565);

// Every byte of every pixel becomes the mean of its 3 × 3 neighbourhood
// (the neighbours the picture has).
void SmoothImage(const uint32_t* source, uint32_t* destination, int32_t width, int32_t height);

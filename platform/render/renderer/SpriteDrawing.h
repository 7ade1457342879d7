// Drawing one submission into 16-bit pixels, clipped to them.
#pragma once

#include <cstdint>

struct TSprite;

struct PixelTarget {
    uint16_t* pixels;
    int32_t width;
    int32_t height;
    int32_t stride; // pixels from one row to the next
    bool is565;
};

// Zero sprite pixels are transparent.
void DrawSpriteOpaque(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y);
// Half the sprite's colour over half the background's.
void DrawSpriteHalf(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y);
// The sprite, mirrored left to right when asked, over the background with
// weight alpha / 256 (256 opaque).
void DrawSpriteBlended(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y, bool mirrored,
                       int32_t alpha);
void FillPixelBox(const PixelTarget& target, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour);

// (red, green, blue) bytes, clamped to 0 to 255, as one pixel.
uint16_t PackColour(int32_t red, int32_t green, int32_t blue, bool is565);

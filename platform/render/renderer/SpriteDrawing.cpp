/*
 * Draws sprites and plain boxes into the caller's 16-bit pixels, in 565 or 555 layout. Opaque and
 * half-weight sprites go to the blitters, which take the gap after each row instead of the stride;
 * weights in between go through a walk that mixes pixel by pixel. Nothing is kept between calls,
 * and a target without pixels is left alone.
 */
#include "platform/render/renderer/SpriteDrawing.h"

#include "graphics/SpriteBlit.h"
#include "graphics/SpriteWalk.h"

#include <algorithm>
#include <cstring>

void DrawSpriteOpaque(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y)
{
    if (target.pixels && sprite)
        BlitSprite16(target.pixels, sprite, target.width, target.height, x, y, target.stride - target.width);
}

void DrawSpriteHalf(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y)
{
    if (target.pixels && sprite)
        BlitSpriteHalf16(target.pixels, sprite, target.width, target.height, target.is565 ? 1 : 0, x, y,
                         target.stride - target.width);
}

namespace {

// Each channel is weighed on its own: with red and blue in one product the
// fraction bits of red land in blue (a 256 weight needs 8 free bits between
// fields, and the 16-bit layouts leave 5 or 6).
uint16_t BlendPixel(uint16_t over, uint16_t under, int32_t alpha, bool is565)
{
    const uint32_t masks[3] = {is565 ? 0xF800u : 0x7C00u, is565 ? 0x7E0u : 0x3E0u, 0x1Fu};
    const uint32_t a = uint32_t(alpha);
    uint32_t blended = 0;
    // For a full 565 red over black at alpha 128, 0xF800 * 128 >> 8 is 0x7C00, and the mask cuts
    // the fraction bits to 0x7800: red 15 of 31.
    for (const uint32_t mask : masks)
        blended |= (((over & mask) * a + (under & mask) * (256 - a)) >> 8) & mask;
    return uint16_t(blended);
}

template <bool Mirrored>
void BlendWalk(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y, int32_t alpha)
{
    // The lambda does no clipping of its own: it relies on the walker being given the target's
    // rectangle.
    sprite_walk::Walk<2, Mirrored, false>(
        sprite, x, y, {0, 0, target.width, target.height},
        [&](int row, int column, const uint8_t* source, int count, int) {
            uint16_t* line = target.pixels + size_t(row) * size_t(target.stride);
            for (int i = 0; i < count; ++i) {
                uint16_t pixel;
                std::memcpy(&pixel, source + 2 * i, 2);
                // A mirrored run is written from its right end: with column 10 and count 3, the
                // first source pixel lands in column 12.
                uint16_t& under = line[Mirrored ? column + count - 1 - i : column + i];
                under = BlendPixel(pixel, under, alpha, target.is565);
            }
        });
}

} // namespace

void DrawSpriteBlended(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y, bool mirrored,
                       int32_t alpha)
{
    if (!target.pixels || !sprite || alpha <= 0)
        return;
    // At full weight nothing of the background remains, so the plain blitters do the work.
    if (alpha >= 256) {
        if (mirrored)
            BlitSpriteMirrored16(target.pixels, sprite, target.width, target.height, x, y,
                                 target.stride - target.width);
        else
            DrawSpriteOpaque(target, sprite, x, y);
        return;
    }
    if (mirrored)
        BlendWalk<true>(target, sprite, x, y, alpha);
    else
        BlendWalk<false>(target, sprite, x, y, alpha);
}

void FillPixelBox(const PixelTarget& target, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour)
{
    if (!target.pixels || width <= 0 || height <= 0)
        return;
    // The sums are made in 64 bits, so a large x plus width cannot overflow before it is cut to
    // the target.
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, target.width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, target.height);
    for (int64_t row = top; row < bottom; ++row) {
        uint16_t* line = target.pixels + row * target.stride;
        // A box wholly left of the target has right below left; the max turns that into an empty
        // fill.
        std::fill(line + left, line + std::max(left, right), colour);
    }
}

uint16_t PackColour(int32_t red, int32_t green, int32_t blue, bool is565)
{
    uint32_t r = uint32_t(std::clamp(red, 0, 255));
    uint32_t g = uint32_t(std::clamp(green, 0, 255));
    uint32_t b = uint32_t(std::clamp(blue, 0, 255));
    // (255, 128, 8) packs to 0xFC01 here and to 0x7E01 in the 555 layout below.
    if (is565)
        return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

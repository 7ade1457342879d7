/*
 * Gives the pixels a sprite already has the look of round lenses lying over them. WarpSpriteStrips
 * first has SpriteToGrid copy the pixels into a flat grid, then walks the same rows and spans
 * again and writes back in place. Lens samples come from the copy, so a pixel already changed
 * can't feed a later one. Bubbles apply in array order to one running value, and BubbleRimPixel
 * mixes the edge colour in the current filter layout.
 */
#include "graphics/SpriteBubbles.h"

#include "graphics/ImageFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The sprite's pixels in a width × height grid, 0 where it has none.
std::vector<uint16_t> SpriteToGrid(const TSprite* sprite)
{
    std::vector<uint16_t> grid(size_t(std::max<int>(sprite->width, 0)) * size_t(std::max<int>(sprite->height, 0)), 0);
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* pixels = RowPixels(base, row);
        for (int span = 0; span < RowSpanCount(row); ++span) {
            const int start = RowSpanStart(row, span);
            // The pixel pointer advances even for a column outside the width, which keeps later
            // pixels of the row matched to their columns.
            for (int i = 0; i < RowSpanLength(row, span); ++i, pixels += 2)
                if (start + i >= 0 && start + i < sprite->width)
                    grid[size_t(y) * size_t(sprite->width) + size_t(start + i)] = uint16_t(SpriteRead16(pixels));
        }
    }
    return grid;
}

uint16_t BubbleRimPixel(uint16_t pixel, const TSpriteBubble& bubble)
{
    const int redShift = g_FilterLayout565 ? 11 : 10;
    const int greenMax = g_FilterGreenMax;
    // Each channel is the average of pixel and bubble, rounded down: red 10 under a bubble red of
    // 31 gives 20.
    const int red = ((pixel >> redShift & 31) + std::clamp(bubble.red, 0, 31)) / 2;
    const int green = ((pixel >> 5 & greenMax) + std::clamp(bubble.green, 0, greenMax)) / 2;
    const int blue = ((pixel & 31) + std::clamp(bubble.blue, 0, 31)) / 2;
    return uint16_t(red << redShift | green << 5 | blue);
}

} // namespace

void WarpSpriteStrips(TSprite* sprite, int left, int top, int right, int bottom, int count,
                      const TSpriteBubble* bubbles)
{
    if (!sprite || IsSpriteContainer(sprite) || count <= 0 || !bubbles)
        return;
    const std::vector<uint16_t> grid = SpriteToGrid(sprite);
    const int width = sprite->width;
    uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        uint8_t* pixels = base + RowPixelField(row);
        for (int span = 0; span < RowSpanCount(row); ++span) {
            const int start = RowSpanStart(row, span);
            for (int i = 0; i < RowSpanLength(row, span); ++i, pixels += 2) {
                const int x = start + i;
                if (x < left || x >= right || y < top || y >= bottom)
                    continue;
                uint16_t pixel = uint16_t(SpriteRead16(pixels));
                for (int b = 0; b < count; ++b) {
                    const TSpriteBubble& bubble = bubbles[b];
                    const int radius = bubble.size / 2;
                    const int dx = x - bubble.x, dy = y - bubble.y;
                    const int distance2 = dx * dx + dy * dy;
                    // Size 0 or 1 halves to radius 0 and draws nothing.
                    if (radius <= 0 || distance2 >= radius * radius)
                        continue;
                    // The rim is one pixel wide. With size 10 the radius is 5: squared distances
                    // 16 to 24 are rim, smaller ones are inside and 25 is already outside.
                    if (distance2 >= (radius - 1) * (radius - 1)) {
                        pixel = BubbleRimPixel(pixel, bubble);
                        continue;
                    }
                    // Inside, the pixel half way to the centre shows.
                    const int sx = bubble.x + dx / 2, sy = bubble.y + dy / 2;
                    // Halving the distance doubles the picture: for a bubble at x 20, column 26
                    // shows column 23.
                    if (sx >= 0 && sx < width && sy >= 0 && sy < sprite->height) {
                        const uint16_t seen = grid[size_t(sy) * size_t(width) + size_t(sx)];
                        // A 0 in the grid is a gap or a pixel of value 0; either way the running
                        // value stays.
                        if (seen)
                            pixel = seen;
                    }
                }
                SpriteWrite16(pixels, pixel);
            }
        }
    }
}

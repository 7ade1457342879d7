#include "platform/render/renderer/SpriteDrawing.h"

#include "graphics/SpriteBlit.h"

#include <algorithm>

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

void FillPixelBox(const PixelTarget& target, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour)
{
    if (!target.pixels || width <= 0 || height <= 0)
        return;
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, target.width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, target.height);
    for (int64_t row = top; row < bottom; ++row) {
        uint16_t* line = target.pixels + row * target.stride;
        std::fill(line + left, line + std::max(left, right), colour);
    }
}

uint16_t PackColour(int32_t red, int32_t green, int32_t blue, bool is565)
{
    uint32_t r = uint32_t(std::clamp(red, 0, 255));
    uint32_t g = uint32_t(std::clamp(green, 0, 255));
    uint32_t b = uint32_t(std::clamp(blue, 0, 255));
    if (is565)
        return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

/*
 * Blends light and pictures into 16-bit pixels laid out as 5-6-5 or 5-5-5. Each blend splits a
 * pixel into its channels, changes them as plain integers and joins them again with clamping. The
 * two additive blends share one walker that clips to the surface, while the sprite blend follows
 * the sprite's own rows and spans. The smoothing works on 32-bit pixels and uses none of these
 * helpers.
 */
#include "graphics/AlphaBlend.h"

#include "graphics/Sprite.h"

#include <algorithm>
#include <cstring>

namespace {

struct TBlendRgb {
    int32_t r, g, b;
};

// Green runs to 63 in the 5-6-5 layout and to 31 in the other, so callers must scale what they mix
// in to the same range.
TBlendRgb SplitBlendPixel(uint16_t p, bool is565)
{
    if (is565)
        return {p >> 11, (p >> 5) & 63, p & 31};
    return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
}

uint16_t JoinBlendPixel(TBlendRgb c, bool is565)
{
    // Clamping makes sums saturate: red 20 plus 31 stays at 31 instead of carrying into the bits
    // of a neighbouring channel.
    const int32_t r = std::clamp(c.r, 0, 31), b = std::clamp(c.b, 0, 31);
    if (is565)
        return uint16_t(r << 11 | std::clamp(c.g, 0, 63) << 5 | b);
    return uint16_t(r << 10 | std::clamp(c.g, 0, 31) << 5 | b);
}

// op(surface pixel, bitmap index) for every covered pixel.
template <class Op>
void EachCoveredPixel(const TBlendSurface& surface, int32_t width, int32_t height, int32_t x, int32_t y,
                      int32_t flipX, int32_t flipY, Op&& op)
{
    if (!surface.pixels)
        return;
    // Only the destination is clipped; the bitmap column follows from it. A bitmap 10 wide at x =
    // -3 covers columns 0 to 6, reading bitmap columns 3 to 9, or 6 down to 0 when flipped.
    const int32_t left = std::max(x, 0), right = std::min(x + width, surface.width);
    const int32_t top = std::max(y, 0), bottom = std::min(y + height, surface.height);
    for (int32_t sy = top; sy < bottom; ++sy) {
        // The pitch counts bytes, so the row is found on a byte pointer before the cast to pixels.
        uint8_t* rowBytes = reinterpret_cast<uint8_t*>(surface.pixels) + size_t(sy) * size_t(surface.pitch);
        auto* row = reinterpret_cast<uint16_t*>(rowBytes);
        const int32_t by = flipY ? height - 1 - (sy - y) : sy - y;
        for (int32_t sx = left; sx < right; ++sx) {
            const int32_t bx = flipX ? width - 1 - (sx - x) : sx - x;
            op(row[sx], size_t(by) * size_t(width) + size_t(bx));
        }
    }
}

} // namespace

void BlendAlphaRect(const TBlendSurface& surface, const uint8_t* alpha, int32_t width, int32_t height, int32_t x,
                    int32_t y, int32_t flipX, int32_t flipY)
{
    if (!alpha || width <= 0 || height <= 0)
        return;
    const bool is565 = surface.is565 != 0;
    const int32_t greenMax = is565 ? 63 : 31;
    EachCoveredPixel(surface, width, height, x, y, flipX, flipY, [&](uint16_t& pixel, size_t index) {
        const int32_t a = alpha[index];
        if (!a)
            return;
        TBlendRgb c = SplitBlendPixel(pixel, is565);
        // The division truncates: a byte of 128 adds 15 to red, and bytes up to 8 add nothing.
        c.r += a * 31 / 255;
        c.g += a * greenMax / 255;
        c.b += a * 31 / 255;
        pixel = JoinBlendPixel(c, is565);
    });
}

void BlendAlphaRect2(const TBlendSurface& surface, const uint8_t* const planes[3], int32_t width, int32_t height,
                     int32_t x, int32_t y, const int32_t values[3])
{
    if (!planes[0] || !planes[1] || !planes[2] || width <= 0 || height <= 0)
        return;
    const bool is565 = surface.is565 != 0;
    const int32_t greenMax = is565 ? 63 : 31;
    EachCoveredPixel(surface, width, height, x, y, 0, 0, [&](uint16_t& pixel, size_t index) {
        TBlendRgb c = SplitBlendPixel(pixel, is565);
        // The plane byte is scaled by its value first, then reduced to the channel range. A byte
        // of 200 with value 128 gives 100, which adds 12 to red.
        c.r += planes[0][index] * values[0] / 256 * 31 / 255;
        c.g += planes[1][index] * values[1] / 256 * greenMax / 255;
        c.b += planes[2][index] * values[2] / 256 * 31 / 255;
        pixel = JoinBlendPixel(c, is565);
    });
}

void BlendSpriteRgba(const TSprite* source, const uint32_t* rgba, int32_t width, int32_t height, int32_t x, int32_t y,
                     TSprite* result, int32_t is565)
{
    // A refused source leaves the result untouched.
    if (!source || !result || source->size <= 0 || IsSpriteContainer(source))
        return;
    // The whole sprite is copied first, so the result has its own rows and spans and only pixel
    // values change below. Without a picture the plain copy is the result.
    std::memcpy(result, source, size_t(source->size));
    if (!rgba || result->pixelOffset >= result->size)
        return;
    const bool layout565 = is565 != 0;
    const int32_t greenMax = layout565 ? 63 : 31;
    uint8_t* base = SpritePixelBase(result);
    const uint8_t* row = SpriteFirstRow(result);
    for (int32_t sy = 0; sy < result->height; ++sy, row = NextSpriteRow(row)) {
        uint8_t* pixels = base + RowPixelField(row);
        const int32_t py = sy - y;
        for (int span = 0; span < RowSpanCount(row); ++span) {
            const int32_t start = RowSpanStart(row, span), count = RowSpanLength(row, span);
            // The pixel pointer advances in the loop header, so pixels skipped with `continue`
            // still keep it in step with the span.
            for (int32_t i = 0; i < count; ++i, pixels += 2) {
                const int32_t px = start + i - x;
                if (py < 0 || py >= height || px < 0 || px >= width)
                    continue;
                const uint32_t over = rgba[size_t(py) * size_t(width) + size_t(px)];
                const int32_t a = int32_t(over >> 24);
                if (!a)
                    continue;
                uint16_t p;
                std::memcpy(&p, pixels, 2);
                TBlendRgb c = SplitBlendPixel(p, layout565);
                const int32_t r = int32_t(over >> 16 & 255) * 31 / 255;
                const int32_t g = int32_t(over >> 8 & 255) * greenMax / 255;
                const int32_t b = int32_t(over & 255) * 31 / 255;
                // A weighted mean: red 10 under red 31 with alpha 128 gives (10 * 127 + 31 * 128)
                // / 255 = 20. Alpha 255 replaces the pixel entirely.
                c.r = (c.r * (255 - a) + r * a) / 255;
                c.g = (c.g * (255 - a) + g * a) / 255;
                c.b = (c.b * (255 - a) + b * a) / 255;
                p = JoinBlendPixel(c, layout565);
                std::memcpy(pixels, &p, 2);
            }
        }
    }
}

void SmoothImage(const uint32_t* source, uint32_t* destination, int32_t width, int32_t height)
{
    // The two buffers must not overlap, because later pixels still read source neighbours that an
    // in-place write would already have smoothed.
    if (!source || !destination || width <= 0 || height <= 0)
        return;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t sums[4] = {0, 0, 0, 0};
            uint32_t n = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const uint32_t v = source[size_t(ny) * size_t(width) + size_t(nx)];
                    for (int k = 0; k < 4; ++k)
                        sums[k] += v >> (8 * k) & 255;
                    // The centre pixel always counts, so the divisor is never 0. In a picture of
                    // at least 2 × 2 a corner averages 4 pixels.
                    ++n;
                }
            uint32_t out = 0;
            for (int k = 0; k < 4; ++k)
                out |= (sums[k] / n) << (8 * k);
            destination[size_t(y) * size_t(width) + size_t(x)] = out;
        }
}

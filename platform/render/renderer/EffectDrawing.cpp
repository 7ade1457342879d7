/*
 * Draws blended sprites and glow shapes straight into a target's 16-bit pixels. Each touched pixel
 * is unpacked to channels of 0 to 255, mixed with a colour by a weight in which 256 is full
 * strength, and packed again in the target's layout. Sprites reach their pixels through the sprite
 * walk, which is given the target as its clip box, while the glow shapes go through a
 * bounds-checked single-pixel step. Nothing is kept between calls, so overlapping draws build on
 * whatever the target already holds, and their order matters wherever a blend replaces part of it.
 */
#include "platform/render/renderer/EffectDrawing.h"

#include "graphics/SpriteWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The longest glow line drawn, in steps; longer ones are cut.
constexpr int32_t kGlowLineSteps = 4096;
constexpr int32_t kGlowWidthLimit = 64;

// Channels are signed 32-bit, so sums above 255 and negative differences survive until PackColour.
struct TRgb {
    int32_t r, g, b;
};

TRgb Unpack(uint16_t pixel, bool is565)
{
    // The integer division maps 0 to 0 and the largest field value to exactly 255; a 5-bit 16
    // becomes 16 * 255 / 31 = 131.
    if (is565)
        return {(pixel >> 11 & 0x1F) * 255 / 31, (pixel >> 5 & 0x3F) * 255 / 63, (pixel & 0x1F) * 255 / 31};
    return {(pixel >> 10 & 0x1F) * 255 / 31, (pixel >> 5 & 0x1F) * 255 / 31, (pixel & 0x1F) * 255 / 31};
}

TRgb Unpack565(int32_t colour)
{
    return Unpack(uint16_t(colour), true);
}

TRgb FromWord(int32_t colour)
{
    return {colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};
}

// Adds the colour weighed by weight / 256.
void AddTo(uint16_t& under, const TRgb& colour, int32_t weight, bool is565)
{
    // The sums go to PackColour unclamped: a base of 200 plus 100 at weight 256 arrives there as
    // 300.
    const TRgb base = Unpack(under, is565);
    under = PackColour(base.r + colour.r * weight / 256, base.g + colour.g * weight / 256,
                       base.b + colour.b * weight / 256, is565);
}

// Moves each channel towards the colour by weight / 256: from 200 towards 100 at weight 128 gives
// 200 - 50 = 150. Weight 256 gives the colour itself.
void BlendTo(uint16_t& under, const TRgb& colour, int32_t weight, bool is565)
{
    const TRgb base = Unpack(under, is565);
    under = PackColour(base.r + (colour.r - base.r) * weight / 256, base.g + (colour.g - base.g) * weight / 256,
                       base.b + (colour.b - base.b) * weight / 256, is565);
}

uint16_t* PixelAt(const PixelTarget& target, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= target.width || y >= target.height)
        return nullptr;
    // The stride counts pixels, not bytes. The casts to size_t rely on the check above having
    // turned away negative coordinates.
    return target.pixels + size_t(y) * size_t(target.stride) + size_t(x);
}

template <int Bytes, bool Mirrored, bool Flipped, class Pixel>
void WalkEffect(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y, Pixel&& pixel)
{
    sprite_walk::Walk<Bytes, Mirrored, Flipped>(
        sprite, x, y, {0, 0, target.width, target.height},
        [&](int row, int column, const uint8_t* source, int count, int) {
            // No bounds check is made here; the clip box passed to the walk has to keep row and
            // column inside the target.
            uint16_t* line = target.pixels + size_t(row) * size_t(target.stride);
            // A mirrored run is written right to left: with column 10 and count 4, source pixel 0
            // lands in column 13 and pixel 3 in column 10.
            for (int i = 0; i < count; ++i)
                pixel(line[Mirrored ? column + count - 1 - i : column + i], source + Bytes * i);
        });
}

// Turns the run-time mirror flags into template arguments, so the orientation is chosen once per
// sprite and not per pixel.
template <int Bytes, class Pixel>
void WalkOriented(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y, int32_t flags, Pixel&& pixel)
{
    const bool mirrored = (flags & kEffectMirrorX) != 0, flipped = (flags & kEffectMirrorY) != 0;
    if (mirrored && flipped)
        WalkEffect<Bytes, true, true>(target, sprite, x, y, pixel);
    else if (mirrored)
        WalkEffect<Bytes, true, false>(target, sprite, x, y, pixel);
    else if (flipped)
        WalkEffect<Bytes, false, true>(target, sprite, x, y, pixel);
    else
        WalkEffect<Bytes, false, false>(target, sprite, x, y, pixel);
}

void Brighten(const PixelTarget& target, int32_t x, int32_t y, const TRgb& colour, int32_t weight)
{
    if (uint16_t* pixel = PixelAt(target, x, y))
        AddTo(*pixel, colour, weight, target.is565);
}

} // namespace

void DrawEffectSprite(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y, int32_t flags,
                      int32_t alpha, int32_t colour)
{
    if (!target.pixels || !sprite || alpha <= 0)
        return;
    const bool is565 = target.is565;
    // Alpha 255 is raised to 256 so that an opaque picture replaces what lies under it exactly;
    // 255 / 256 would leave a trace.
    const int32_t weight = alpha >= 255 ? 256 : alpha;
    // The 8-bit flags win over kEffectAdditive16, and kEffectTinted8 wins over kEffectAlpha8 when
    // both are set. The flags also fix the bytes read per pixel, so they must match the sprite's
    // data.
    if (flags & (kEffectTinted8 | kEffectAlpha8)) {
        const TRgb tint = FromWord(colour);
        const bool additive = (flags & kEffectTinted8) != 0;
        WalkOriented<1>(target, sprite, x, y, flags, [&](uint16_t& under, const uint8_t* source) {
            // Dividing by 255 brings the byte to the 256 scale: 255 at full weight gives 256, and
            // 255 at alpha 128 gives 128.
            const int32_t value = *source * weight / 255;
            if (additive)
                AddTo(under, tint, value, is565);
            else
                BlendTo(under, tint, value, is565);
        });
        return;
    }
    const bool additive = (flags & kEffectAdditive16) != 0;
    WalkOriented<2>(target, sprite, x, y, flags, [&](uint16_t& under, const uint8_t* source) {
        uint16_t over;
        // Copied bytewise because a byte pointer need not be aligned for a uint16_t.
        std::memcpy(&over, source, 2);
        if (additive)
            AddTo(under, Unpack(over, is565), weight, is565);
        else
            BlendTo(under, Unpack(over, is565), weight, is565);
    });
}

void DrawGlowLine(const PixelTarget& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour,
                  int32_t width0, int32_t width1)
{
    if (!target.pixels)
        return;
    const TRgb tint = Unpack565(colour);
    const int32_t from = std::clamp(width0, 1, kGlowWidthLimit), to = std::clamp(width1, 1, kGlowWidthLimit);
    // Widened to double before subtracting, as the difference of two int32 values can overflow.
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const int32_t steps = int32_t(std::min<double>(std::max(std::fabs(dx), std::fabs(dy)), kGlowLineSteps));
    for (int32_t step = 0; step <= steps; ++step) {
        // Coinciding end points give zero steps; the test avoids 0 / 0 and a single dot is drawn.
        const double t = steps ? double(step) / steps : 0.0;
        const int32_t cx = int32_t(std::lround(x0 + dx * t)), cy = int32_t(std::lround(y0 + dy * t));
        const int32_t radius = int32_t(std::lround(from + (to - from) * t)) / 2;
        // The core at full strength, its edge fading; a step lights only its
        // own column (or row) so overlapping steps do not pile up.
        for (int32_t across = -radius; across <= radius; ++across) {
            // Width 4 gives radius 2, so the weights from the centre outwards are 256, 192 and
            // 128. Width 1 gives radius 0, a single pixel at 256.
            const int32_t weight = 256 - std::abs(across) * 192 / (radius + 1);
            if (std::fabs(dx) >= std::fabs(dy))
                Brighten(target, cx, cy + across, tint, weight);
            else
                Brighten(target, cx + across, cy, tint, weight);
        }
    }
}

void DrawGlowSquare(const PixelTarget& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t colour)
{
    if (!target.pixels || right <= left || bottom <= top)
        return;
    const TRgb tint = Unpack565(colour);
    // Centre and radius come from the unclipped box, so a disc partly off the target keeps its
    // shape. With unequal sides the longer one sets the radius and the shorter ones cut the disc.
    const double cx = (double(left) + right) / 2, cy = (double(top) + bottom) / 2;
    const double radius = std::max(double(right) - left, double(bottom) - top) / 2;
    const int32_t x0 = std::max(left, 0), x1 = std::min(right, target.width);
    const int32_t y0 = std::max(top, 0), y1 = std::min(bottom, target.height);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // Measured from the pixel's centre. The fade is quadratic: at distance 0.5 the weight
            // is 0.25 * 256 = 64.
            const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (distance < 1.0)
                Brighten(target, x, y, tint, int32_t((1.0 - distance) * (1.0 - distance) * 256));
        }
}

void DrawGlowQuad(const PixelTarget& target, const int32_t corners[4][3])
{
    if (!target.pixels)
        return;
    int32_t left = corners[0][0], right = left, top = corners[0][1], bottom = top;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, corners[i][0]);
        right = std::max(right, corners[i][0]);
        top = std::min(top, corners[i][1]);
        bottom = std::max(bottom, corners[i][1]);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    // This box is inclusive, hence the - 1; a quad wholly outside leaves it empty and the loops do
    // not run.
    right = std::min(right, target.width - 1);
    bottom = std::min(bottom, target.height - 1);
    // Two triangles, 0-1-2 and 0-2-3, each pixel coloured by its weights.
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    // Bound by reference because the shared-edge test below compares the element's address.
    for (const auto& triangle : triangles) {
        const int32_t* a = corners[triangle[0]];
        const int32_t* b = corners[triangle[1]];
        const int32_t* c = corners[triangle[2]];
        const TRgb ca = Unpack565(a[2]), cb = Unpack565(b[2]), cc = Unpack565(c[2]);
        // Edge functions in integers, so a pixel on the shared edge is exact.
        auto edge = [](const int32_t* p, const int32_t* q, int64_t x, int64_t y) {
            return (int64_t(p[0]) - x) * (int64_t(q[1]) - y) - (int64_t(q[0]) - x) * (int64_t(p[1]) - y);
        };
        // Twice the signed area of the triangle. Zero means its corners lie on one line, and
        // skipping it avoids dividing by zero below.
        const int64_t area = edge(b, c, a[0], a[1]);
        if (area == 0)
            continue;
        // Multiplying by the sign makes inside values positive for either winding of the corners.
        const int64_t sign = area > 0 ? 1 : -1;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) {
                // Each value belongs to the corner opposite its edge, and the three add up to the
                // area. For corners (0,0), (4,0), (0,4) the area is 16, and the point (1,1) gives
                // 8, 4 and 4: weights 1/2, 1/4 and 1/4.
                const int64_t ea = edge(b, c, x, y) * sign, eb = edge(c, a, x, y) * sign, ec = edge(a, b, x, y) * sign;
                // Half-open on the shared edge 0-2 so no pixel is lit twice.
                if (ea < 0 || eb < 0 || ec < 0 || (&triangle == &triangles[1] && ec == 0))
                    continue;
                const double wa = double(ea) / double(area * sign), wb = double(eb) / double(area * sign),
                             wc = double(ec) / double(area * sign);
                const TRgb mixed{int32_t(ca.r * wa + cb.r * wb + cc.r * wc), int32_t(ca.g * wa + cb.g * wb + cc.g * wc),
                                 int32_t(ca.b * wa + cb.b * wb + cc.b * wc)};
                Brighten(target, x, y, mixed, 256);
            }
    }
}

/*
 * Changes 16-bit pictures by splitting pixels into red, green and blue, working on the channels
 * and composing them again. AddImages, GreyImage, ReliefImage, DripImage, MakeOutlineGlow and the
 * gamma table follow the 5-6-5 or 5-5-5 layout last set by SetFilterPixelLayout, while the cross
 * fades and BlendByMask are told the layout in each call. DripImage chains the grey, relief and
 * add steps and then draws on the result. The gamma table has to be built before it is applied,
 * and built again when the layout changes.
 */
#include "graphics/ImageFilter.h"

#include "core/Memory.h"
#include "core/Processor.h"
#include "core/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// This and g_FilterGreenMax describe one layout and must change together, which
// SetFilterPixelLayout does; a mismatch would let green spill into red or cut it to half its
// range.
int32_t g_FilterLayout565 = 1;
int32_t g_FilterGreenMax = 63;
int32_t g_FilterSIMD = HasMMX() ? 1 : 0;

namespace {

// One entry for each possible pixel value. All entries are 0 until BuildGammaTable runs, so
// applying it earlier turns pictures black.
uint16_t g_gammaTable[65536];

struct Rgb {
    int r, g, b;
};

// The 5-5-5 branch does not mask red, so it expects bit 15 to be clear; with the bit set red would
// come out as 32 or more. CrossFadePixel and BuildGammaTable mask red themselves for that reason.
inline Rgb Split(uint16_t p, bool is565)
{
    return is565 ? Rgb{p >> 11, (p >> 5) & 63, p & 31} : Rgb{p >> 10, (p >> 5) & 31, p & 31};
}

// Each channel must already be within its range, since an excess carries into the channel above.
// In 5-6-5, 31, 63, 31 gives (31 × 64 + 63) × 32 + 31 = 65535.
inline uint16_t Compose(int r, int g, int b, bool is565)
{
    return uint16_t(is565 ? (r * 64 + g) * 32 + b : (r * 32 + g) * 32 + b);
}

inline Rgb Split(uint16_t p)
{
    return Split(p, g_FilterLayout565 != 0);
}

inline uint16_t Compose(int r, int g, int b)
{
    return Compose(r, g, b, g_FilterLayout565 != 0);
}

// Conversion to an integer by truncation toward zero.
inline int Ftol(double v)
{
    return int(v);
}

// Allocates only when *out is null; otherwise the caller's buffer is used and must hold width ×
// height pixels. The 2 extra bytes keep the request above zero for an empty picture. A buffer made
// here is released with MemFree, as DripImage does.
uint16_t* OutImage(uint16_t** out, int width, int height)
{
    if (!*out)
        *out = static_cast<uint16_t*>(MEM_ALLOC(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 2 + 2));
    return *out;
}

// The number of 16-bit values stored after the pixel offset, not width × height. The comparison
// keeps the subtraction from wrapping to a huge count.
size_t PixelCountOf(const TSprite* sprite)
{
    return sprite->size > sprite->pixelOffset ? size_t(sprite->size - sprite->pixelOffset) / 2 : 0;
}

// Goes through memcpy because a byte pointer into a sprite need not be aligned for a 16-bit read.
inline uint16_t LoadPixel(const uint8_t* base, size_t i)
{
    uint16_t p;
    std::memcpy(&p, base + 2 * i, 2);
    return p;
}

inline void StorePixel(uint8_t* base, size_t i, uint16_t p)
{
    std::memcpy(base + 2 * i, &p, 2);
}

// Octagonal distance estimate.
inline int OctagonalDistance(int dx, int dy)
{
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int big = std::max(ax, ay);
    const int small = std::min(ax, ay);
    // Integer divisions only, so short distances lose the smaller side: (3, 3) gives 3. For (32,
    // 32) the sum is 32 + 1 + 0 + 8 + 4 + 0 + 0 = 45, against a true length of 45.25.
    return big + big / 32 + big / 128 + small / 4 + small / 8 + small / 64 + small / 128;
}

// Blends with f in 256ths. The added 16, or 32 for 6-bit green, is the vector path's 128 scaled
// down to the channel's width, so both paths give the same pixel; changing one alone would show as
// a seam at the end of rows. Fading 0 to 31 with f = 128 gives (3968 + 16) >> 8 = 15.
inline uint16_t CrossFadePixel(uint16_t a, uint16_t b, int f, bool is565)
{
    const Rgb ca = is565 ? Split(a, true) : Rgb{(a >> 10) & 31, (a >> 5) & 31, a & 31};
    const Rgb cb = is565 ? Split(b, true) : Rgb{(b >> 10) & 31, (b >> 5) & 31, b & 31};
    const int kGreen = is565 ? 32 : 16;
    const int r = (ca.r * (256 - f) + cb.r * f + 16) >> 8;
    const int g = (ca.g * (256 - f) + cb.g * f + kGreen) >> 8;
    const int bl = (ca.b * (256 - f) + cb.b * f + 16) >> 8;
    return Compose(r, g, bl, is565);
}

// Copies whole rows when the factor leaves one image as it is; false when a
// blend is needed.
bool CrossFadeCopy(const uint16_t* a, const uint16_t* b, uint16_t* out, int width, int height, int extra, int f)
{
    if (f > 0 && f < 255)
        return false;
    // 255 already counts as the whole of the second image, so the blending loops see factors from
    // 1 to 254 only.
    const uint16_t* from = f <= 0 ? a : b;
    // Only the output has `extra` pixels of padding per row; the sources are packed. Without
    // padding all rows are contiguous and go in one copy.
    if (extra == 0) {
        std::memcpy(out, from, size_t(width) * size_t(height) * 2);
        return true;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(out + ptrdiff_t(y) * (width + extra), from + ptrdiff_t(y) * width, size_t(width) * 2);
    return true;
}

} // namespace

// Any non-zero value selects 5-6-5. The gamma table is left as it was built.
void SetFilterPixelLayout(int is565)
{
    g_FilterLayout565 = is565 ? 1 : 0;
    g_FilterGreenMax = is565 ? 63 : 31;
}

// Masks each source, adds the channels, divides and then clamps, so the divisors must not be 0.
// Red 20 + 20 gives 31 with divisor 1 and 20 with divisor 2.
uint16_t* AddImages(const uint16_t* imageA, const uint16_t* imageB, uint16_t** out, int width, int height,
                    int divisorRed, int divisorGreen, int divisorBlue, uint16_t maskA, uint16_t maskB)
{
    uint16_t* result = OutImage(out, width, height);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        const Rgb a = Split(uint16_t(imageA[i] & maskA));
        const Rgb b = Split(uint16_t(imageB[i] & maskB));
        result[i] = Compose(std::clamp((a.r + b.r) / divisorRed, 0, 31),
                            std::clamp((a.g + b.g) / divisorGreen, 0, g_FilterGreenMax),
                            std::clamp((a.b + b.b) / divisorBlue, 0, 31));
    }
    return result;
}

uint16_t* GreyImage(const uint16_t* image, uint16_t** out, int width, int height)
{
    uint16_t* result = OutImage(out, width, height);
    const size_t count = size_t(width) * size_t(height);
    const bool is565 = g_FilterLayout565 != 0;
    for (size_t i = 0; i < count; ++i) {
        Rgb c = Split(image[i]);
        // Brings 6-bit green to the 0 to 31 range of the other two, so that the weights apply to
        // equal scales.
        if (is565)
            c.g /= 2;
        int level = Ftol(0.587 * c.g + 0.299 * c.r + 0.114 * c.b);
        // Keeps dark colours from turning into black, which DripImage treats as empty: blue 5
        // alone weighs 0.57, truncates to 0 and is raised to 1.
        if (level == 0 && (c.r || c.g || c.b))
            level = 1;
        // Writes the level into all three channels at once: 2113 is 2048 + 64 + 1, with green
        // counted double in 5-6-5, and 1057 is 1024 + 32 + 1.
        result[i] = uint16_t(level * (is565 ? 2113 : 1057));
    }
    return result;
}

// Lights the edges of a grey picture from the direction given by the two angles. Expects the
// output of GreyImage, where the low 5 bits of a pixel are its grey level. Flat areas and the
// one-pixel border stay 0.
uint16_t* ReliefImage(const uint16_t* grey, const uint16_t*, uint16_t** out, int width, int height, int,
                      double angle1, double angle2)
{
    uint16_t* result = OutImage(out, width, height);
    std::memset(result, 0, size_t(width) * size_t(height) * 2);
    // The light direction as a vector of length up to 31.9; staying below 32 keeps the brightness
    // n within 5 bits.
    const int hx = Ftol(31.9 * std::cos(angle1) * std::cos(angle2));
    const int hy = Ftol(31.9 * std::sin(angle1) * std::cos(angle2));
    const int hz = Ftol(31.9 * std::sin(angle2));
    const int unit = g_FilterLayout565 ? 2113 : 1057;
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
            auto at = [&](int dx, int dy) { return uint32_t(grey[ptrdiff_t(y + dy) * width + (x + dx)]); };
            const uint32_t al = at(-1, -1), a = at(0, -1), ar = at(1, -1);
            const uint32_t l = at(-1, 0), r = at(1, 0);
            const uint32_t bl = at(-1, 1), b = at(0, 1), br = at(1, 1);
            // Bitwise edge tests, not differences: a bit survives in kx only when the left column
            // has it and the right column lacks it, and in ky when the row below has it and the
            // row above lacks it. A neighbour of 0 minus 1 wraps to all ones and so passes its
            // test.
            const int kx = int(al & ~ar & (l - 1) & ~r & (bl - 1) & ~br & 31);
            const int ky = int(bl & ~al & (b - 1) & ~a & (br - 1) & ~ar & 31);
            int n = 0;
            if (kx || ky) {
                // Projects the light on the normal (kx, ky, 7); 49 is 7². With the angles of
                // DripImage the light is (−12, 27, 9): ky = 7 alone gives 252 / √98, so 25, while
                // kx = 7 alone gives −21 and stays dark.
                const int m = 7 * hz + ky * hy + kx * hx;
                n = m < 0 ? 0 : Ftol(m / std::sqrt(double(kx * kx + ky * ky + 49)));
            }
            result[ptrdiff_t(y) * width + x] = uint16_t(n * unit);
        }
    }
    return result;
}

// Makes a grey, embossed version of the picture, mixes it with the original and lets drips run
// down from its lower edges. The result is a new buffer that the caller frees; the source is not
// changed.
uint16_t* DripImage(const uint16_t* image, int width, int height)
{
    uint16_t* grey = nullptr;
    uint16_t* relief = nullptr;
    uint16_t* sum = nullptr;
    uint16_t* result = nullptr;
    GreyImage(image, &grey, width, height);
    ReliefImage(grey, nullptr, &relief, width, height, 0, 2.0, 0.3);
    AddImages(grey, relief, &sum, width, height, 1, 1, 1, 0xFFFF, 0xFFFF);
    // Red and green are averaged, but blue is added in full, which tints the result blue.
    AddImages(sum, image, &result, width, height, 2, 2, 1, 0xFFFF, 0xFFFF);
    MemFree(grey);
    MemFree(relief);
    MemFree(sum);
    const size_t count = size_t(width) * size_t(height);
    // Edges and free space are judged on this snapshot, so drips already drawn neither start new
    // drips nor block others.
    std::vector<uint16_t> copy(result, result + count);
    const int greenMax = g_FilterGreenMax;
    // The scan walks the image as one flat array and may run past a row's
    // end; every place it reads or writes is checked against the image.
    size_t at = 0;
    for (int i = 0; i + 21 <= height; ++i) {
        int column = 0;
        while (column < width) {
            // Skips 15 to 46 pixels, then examines 4 to 11. The order of the Rand calls fixes the
            // pattern, so moving or adding one changes every later drip.
            int skip = (Rand() & 31) + 15;
            if (column + skip >= width)
                skip = width - column - 1;
            at += size_t(skip);
            const int examine = (Rand() & 7) + 4;
            for (int k = 0; k < examine; ++k) {
                const size_t q = at + size_t(k);
                // A drip starts only at a filled pixel with an empty one directly below it.
                if (q + size_t(width) >= count || copy[q] == 0 || copy[q + size_t(width)] != 0)
                    continue;
                const int e = Rand() % 7;
                if (e + i + 4 >= height)
                    continue;
                const int length = e + 3;
                Rgb c = Split(copy[q]);
                // Runs 3 to 9 pixels down, a step lighter with each pixel drawn: red 10 becomes 13
                // after three. Filled pixels are passed over without lightening.
                for (int j = 1; j <= length; ++j) {
                    const size_t below = q + size_t(j) * size_t(width);
                    if (below >= count || copy[below] != 0)
                        continue;
                    c.r = std::min(c.r + 1, 31);
                    c.b = std::min(c.b + 1, 31);
                    c.g = std::clamp(c.g + 1, 0, greenMax);
                    result[below] = Compose(c.r, c.g, c.b);
                }
                // About one drip in 16 gets a bright spot at its end. The green step is a quarter
                // of the range, 15 of 63 or 7 of 31.
                if ((Rand() & 15) == 15) {
                    const size_t spot = q + size_t(length) * size_t(width);
                    if (spot < count) {
                        const Rgb h = Split(result[spot]);
                        result[spot] = Compose(h.r < 25 ? h.r + 7 : 31, std::min(h.g + greenMax / 4, greenMax),
                                               h.b > 16 ? 31 : h.b + 15);
                    }
                }
            }
            at += size_t(examine);
            column += skip + examine;
        }
    }
    return result;
}

void CrossFadeImagesPlain(const uint16_t* imageA, const uint16_t* imageB, uint16_t* out, int width, int height,
                          int extra, int factor, int is565)
{
    if (CrossFadeCopy(imageA, imageB, out, width, height, extra, factor))
        return;
    for (int y = 0; y < height; ++y) {
        const uint16_t* a = imageA + ptrdiff_t(y) * width;
        const uint16_t* b = imageB + ptrdiff_t(y) * width;
        uint16_t* o = out + ptrdiff_t(y) * (width + extra);
        for (int x = 0; x < width; ++x)
            o[x] = CrossFadePixel(a[x], b[x], factor, is565 != 0);
    }
}

void CrossFadeImagesMMX(const uint16_t* imageA, const uint16_t* imageB, uint16_t* out, int width, int height,
                        int extra, int factor, int is565)
{
    if (CrossFadeCopy(imageA, imageB, out, width, height, extra, factor))
        return;
#if defined(__SSE2__)
    // Channels widened to 8 bits; lane = c × 256 + 128 + (B − A) × f, which
    // stays within 16 bits, then >> 11 (>> 10 for 6-bit green).
    const __m128i f = _mm_set1_epi16(int16_t(factor));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i five = _mm_set1_epi16(31);
    const int greenBits = is565 ? 6 : 5;
    const __m128i greenMask = _mm_set1_epi16(int16_t((1 << greenBits) - 1));
    const __m128i redShift = _mm_cvtsi32_si128(is565 ? 11 : 10);
    const __m128i greenDown = _mm_cvtsi32_si128(16 - greenBits);
    // Wrap-around in the 16-bit multiplication is harmless, as the finished sum lies between 0 and
    // 65535; the final shift must therefore be the logical one. For 0 to 31 with f = 128 the lane
    // is 128 + 248 × 128 = 31872, and >> 11 gives 15, as in CrossFadePixel.
    auto mix = [&](__m128i ca, __m128i cb, int up, __m128i down) {
        const __m128i shiftUp = _mm_cvtsi32_si128(up);
        const __m128i a8 = _mm_sll_epi16(ca, shiftUp);
        const __m128i b8 = _mm_sll_epi16(cb, shiftUp);
        __m128i lane = _mm_add_epi16(_mm_slli_epi16(a8, 8), half);
        lane = _mm_add_epi16(lane, _mm_mullo_epi16(_mm_sub_epi16(b8, a8), f));
        return _mm_srl_epi16(lane, down);
    };
#endif
    for (int y = 0; y < height; ++y) {
        const uint16_t* a = imageA + ptrdiff_t(y) * width;
        const uint16_t* b = imageB + ptrdiff_t(y) * width;
        uint16_t* o = out + ptrdiff_t(y) * (width + extra);
        int x = 0;
#if defined(__SSE2__)
        // Eight pixels at a time with unaligned loads and stores, so rows may start at any pixel.
        // x carries on into the plain loop below.
        for (; x + 8 <= width; x += 8) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            const __m128i r = mix(_mm_and_si128(_mm_srl_epi16(pa, redShift), five),
                                  _mm_and_si128(_mm_srl_epi16(pb, redShift), five), 3, _mm_cvtsi32_si128(11));
            const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(pa, 5), greenMask),
                                  _mm_and_si128(_mm_srli_epi16(pb, 5), greenMask), 8 - greenBits, greenDown);
            const __m128i bl = mix(_mm_and_si128(pa, five), _mm_and_si128(pb, five), 3, _mm_cvtsi32_si128(11));
            const __m128i result = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(r, redShift), _mm_slli_epi16(g, 5)), bl);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), result);
        }
#endif
        // The last width mod 8 pixels of the row, so every pixel is written.
        for (; x < width; ++x)
            o[x] = CrossFadePixel(a[x], b[x], factor, is565 != 0);
    }
}

// Both paths give the same pixels, so g_FilterSIMD affects speed only.
void CrossFadeImages(const uint16_t* imageA, const uint16_t* imageB, uint16_t* out, int width, int height, int extra,
                     int factor, int is565)
{
    if (g_FilterSIMD)
        CrossFadeImagesMMX(imageA, imageB, out, width, height, extra, factor, is565);
    else
        CrossFadeImagesPlain(imageA, imageB, out, width, height, extra, factor, is565);
}

// Blends the stored pixels by index and leaves the rows and spans of `out` alone, so all three
// sprites need the same span layout and at least as many pixels as spriteB.
void CrossFadeSprites(const TSprite* spriteA, const TSprite* spriteB, TSprite* out, float factor, int is565)
{
    const size_t count = PixelCountOf(spriteB);
    const uint8_t* a = SpritePixelBase(spriteA);
    const uint8_t* b = SpritePixelBase(spriteB);
    uint8_t* o = SpritePixelBase(out);
    if (factor >= 1.0f) {
        // memmove rather than memcpy, as `out` may be one of the two sources.
        std::memmove(o, b, count * 2);
        return;
    }
    if (factor <= 0.0f) {
        std::memmove(o, a, count * 2);
        return;
    }
    const bool layout = is565 != 0;
    for (size_t i = 0; i < count; ++i) {
        const Rgb ca = Split(LoadPixel(a, i), layout);
        const Rgb cb = Split(LoadPixel(b, i), layout);
        // The 0.5 rounds to nearest before truncation: 10 and 21 at factor 0.5 give 15.5 + 0.5 =
        // 16.
        auto mix = [factor](int x, int y) { return Ftol((1.0f - factor) * x + factor * y + 0.5f); };
        StorePixel(o, i, Compose(mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b), layout));
    }
}

// The mask holds one byte per stored pixel of spriteB, not per screen position; larger values
// favour spriteB.
void BlendByMask(const TSprite* spriteA, const TSprite* spriteB, TSprite* out, const uint8_t* mask, int is565)
{
    const size_t count = PixelCountOf(spriteB);
    const uint8_t* a = SpritePixelBase(spriteA);
    const uint8_t* b = SpritePixelBase(spriteB);
    uint8_t* o = SpritePixelBase(out);
    const uint32_t masks[3] = {is565 ? 0xF800u : 0x7C00u, is565 ? 0x07E0u : 0x03E0u, 0x001Fu};
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pa = LoadPixel(a, i);
        const uint32_t pb = LoadPixel(b, i);
        const uint32_t c = mask[i];
        const uint32_t e = 255 - c;
        uint32_t result = 0;
        for (uint32_t m : masks)
            result |= (((pa & m) * e + (pb & m) * c) >> 8) & m;
        StorePixel(o, i, uint16_t(result));
    }
}

// Copies the sprite into a larger picture, records each cell's distance to the nearest outline
// point and blends the glow colour in by that distance. With a radius of 0 or less no distance is
// recorded, and the picture is only enlarged by its margin.
TSprite* MakeOutlineGlow(const TSprite* sprite, int radius, uint16_t glowColour)
{
    const int a = std::max(radius, 0);
    // A margin of radius + 2 on each side keeps the squares stamped by `around` inside the arrays,
    // which it does not check itself.
    const int width = sprite->width + 2 * a + 4;
    const int height = sprite->height + 2 * a + 4;
    std::vector<uint8_t> distance(size_t(width) * size_t(height), 255);
    std::vector<uint16_t> picture(size_t(width) * size_t(height), 0);
    auto around = [&](int cx, int cy) {
        for (int row = cy - a; row <= cy + a - 1; ++row) {
            for (int column = cx - a; column <= cx + a - 1; ++column) {
                uint8_t& cell = distance[size_t(row) * size_t(width) + size_t(column)];
                cell = uint8_t(std::min<int>(cell, std::min(OctagonalDistance(column - cx, row - cy), 255)));
            }
        }
    };
    std::vector<uint8_t> previousMask(size_t(sprite->width), 0);
    std::vector<uint8_t> mask(size_t(sprite->width), 0);
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        std::fill(mask.begin(), mask.end(), 0);
        const int n = RowSpanCount(row);
        const int py = a + 2 + y;
        // An empty row closes the shape above it, so each filled column of the previous row
        // becomes an outline point. The mask is empty after that, and further empty rows add
        // nothing.
        if (n == 0) {
            for (int column = 0; column < sprite->width; ++column)
                if (previousMask[size_t(column)])
                    around(a + 2 + column, py - 1);
        }
        const uint8_t* src = RowPixels(base, row);
        for (int i = 0; i < n; ++i) {
            const int start = RowSpanStart(row, i);
            const int length = RowSpanLength(row, i);
            around(a + 2 + start, py);
            around(a + 2 + start + length - 1, py);
            // Pixels of all spans in a row lie back to back, so src runs on from one span to the
            // next.
            for (int k = 0; k < length; ++k, src += 2) {
                std::memcpy(&picture[size_t(py) * size_t(width) + size_t(a + 2 + start + k)], src, 2);
                mask[size_t(start + k)] = 1;
            }
        }
        std::swap(mask, previousMask);
    }
    // Makes v run from 0.5 on the outline to just under 1 at the far corner of the square. With
    // radius 4, distance 4 gives v = 0.78, so a glow red of 31 over black leaves 6.
    const double s = 0.5 / std::sqrt(2.0 * (a + 1) * (a + 1));
    const Rgb glow = Split(glowColour);
    for (size_t i = 0; i < distance.size(); ++i) {
        if (distance[i] == 255)
            continue;
        const double v = s * distance[i] + 0.5;
        const Rgb cell = Split(picture[i]);
        const int r = std::clamp(Ftol(v * cell.r + (1 - v) * glow.r), 0, 31);
        const int g = std::clamp(Ftol(v * cell.g + (1 - v) * glow.g), 0, g_FilterGreenMax);
        const int b = std::clamp(Ftol(v * cell.b + (1 - v) * glow.b), 0, 31);
        picture[i] = Compose(r, g, b);
    }
    return CreateSprite16(picture.data(), width, height);
}

// Picks the exponent c so that half brightness maps to gamma: 0.5 changes nothing, larger values
// brighten and smaller ones darken. Gamma must lie between 0 and 1 for c to be positive. With
// 0.25, c is 2 and level 16 becomes 8.
void BuildGammaTable(double gamma)
{
    const double c = std::log(gamma) / std::log(0.5);
    int t5[32];
    int t6[64];
    for (int i = 0; i < 32; ++i)
        t5[i] = std::min(31, Ftol(std::pow(i * 0.032258064, c) * 31 + 0.5));
    for (int i = 0; i < 64; ++i)
        t6[i] = std::min(63, Ftol(std::pow(i * 0.015873017, c) * 63 + 0.5));
    const bool is565 = g_FilterLayout565 != 0;
    for (int v = 0; v < 65536; ++v) {
        // In 5-5-5 the unused top bit is not part of red.
        const Rgb ch = is565 ? Split(uint16_t(v), true) : Rgb{(v >> 10) & 31, (v >> 5) & 31, v & 31};
        g_gammaTable[v] = Compose(t5[ch.r], is565 ? t6[ch.g] : t5[ch.g], t5[ch.b], is565);
    }
}

const uint16_t* GetGammaTable()
{
    return g_gammaTable;
}

// Overwrites the pixels, so a second call corrects them twice. They must be in the layout the
// table was built for.
void ApplyGammaTableToImage(uint16_t* pixels, int count)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = g_gammaTable[pixels[i]];
}

void ApplyGammaTableToSprite(TSprite* sprite)
{
    // A container is handled through its members, to any depth, and has no pixels of its own
    // changed.
    if (IsSpriteContainer(sprite)) {
        for (int i = 0; i < SpriteContainerCount(sprite); ++i)
            ApplyGammaTableToSprite(SpriteContainerMember(sprite, i));
        return;
    }
    uint8_t* base = SpritePixelBase(sprite);
    const size_t count = PixelCountOf(sprite);
    for (size_t i = 0; i < count; ++i)
        StorePixel(base, i, g_gammaTable[LoadPixel(base, i)]);
}

void FilterNoOp(int, int, int, int, int, int, int, int, int) {}

// Blitters of intensity sprites (tints, greys, channels) and the layout
// conversions of 16-bit sprites and tiles.
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteWalk.h"

#include "core/Processor.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace sprite_walk;

namespace {

// Draws sprites of one-byte intensities as tints, greys or single channels, and converts 16-bit
// 5-6-5 sprites and 64 by 64 tiles to other pixel layouts. The sprite blitters hand Walk a
// callback that receives a row, a column, source bytes and a count, and turns that run into
// destination pixels. The tint blitters also read this shared record, which starts as white for
// 5-6-5. The tint must therefore be set before they are called, with the same is565 as the blitter
// uses. Nothing locks the record, so it must not change during a tint blit.
TTintColour g_tint = {255, 255, 255, 31, 63, 31, 0xFFFFFF, 0xFFFF};
const float g_tintFloats[3] = {1.0f, 1.0f, 1.0f};

// Calls f(destination pixel, sprite value) for every drawn pixel.
template <int SrcBytes, class Pixel, class F>
void EachPixel(Pixel* dst, const TSprite* sprite, int width, int height, int x, int y, int extra, F f)
{
    // The stride counts pixels, since `dst` is a typed pointer: width 100 and extra 4 put rows 104
    // pixels apart. `extra` widens the stride only; the clip rectangle still ends at `width`.
    const int stride = width + extra;
    Walk<SrcBytes, false, false>(sprite, x, y, Clip{0, 0, width, height},
                                 [=](int row, int column, const uint8_t* src, int count, int) {
                                     // Widening `row` before the multiplication keeps the offset
                                     // from overflowing an int on large surfaces.
                                     Pixel* d = dst + ptrdiff_t(row) * stride + column;
                                     for (int k = 0; k < count; ++k) {
                                         if constexpr (SrcBytes == 1) {
                                             f(d[k], src[k]);
                                         } else {
                                             // Sprite data is a byte stream, so a 16-bit value may
                                             // sit at an odd address; memcpy reads it without an
                                             // aligned access.
                                             uint16_t s;
                                             std::memcpy(&s, src + 2 * k, 2);
                                             f(d[k], s);
                                         }
                                     }
                                 });
}

// Channel layout of a 16-bit pixel: red shift, green maximum.
struct Layout {
    // Only these two values differ between the layouts: green starts at bit 5 and blue at bit 0 in
    // both, and red and blue have a maximum of 31.
    int redShift;
    int greenMax;
};
constexpr Layout k565{11, 63};
constexpr Layout k555{10, 31};

// Adds the tint, scaled by intensity g, to each channel and clamps the sum. The division is by
// 256, so g = 255 with a tint channel of 31 adds 7905 >> 8 = 30; a destination channel of 5 then
// gives 35, clamped to 31. Without the clamp the excess would carry into the neighbouring channel.
inline uint16_t TintAdd(uint16_t d, int g, Layout layout)
{
    const int r = std::min(((d >> layout.redShift) & 31) + ((g * g_tint.red5) >> 8), 31);
    const int gr = std::min(((d >> 5) & layout.greenMax) + ((g * g_tint.greenN) >> 8), layout.greenMax);
    const int b = std::min((d & 31) + ((g * g_tint.blue5) >> 8), 31);
    return uint16_t(r << layout.redShift | gr << 5 | b);
}

// Mixes destination and tint with weights 255 - g and g, then divides by 256. Results thus round
// down: at g = 0 a channel of 31 becomes 7905 >> 8 = 30. TintVector repeats this arithmetic, so a
// change to the rounding has to be made in both.
inline uint16_t TintBlend(uint16_t d, int g, Layout layout)
{
    const int e = 255 - g;
    const int r = std::min((((d >> layout.redShift) & 31) * e + g_tint.red5 * g) >> 8, 31);
    // The clamp matters when the tint was set for 5-6-5 but the layout is 5-5-5: greenN 63 at g =
    // 255 gives 62, which would spill into the red bits if not cut to 31.
    const int gr = std::min((((d >> 5) & layout.greenMax) * e + g_tint.greenN * g) >> 8, layout.greenMax);
    const int b = std::min(((d & 31) * e + g_tint.blue5 * g) >> 8, 31);
    return uint16_t(r << layout.redShift | gr << 5 | b);
}

// Eight pixels per step in 16-bit lanes; the lane sums stay below 32768, so
// the results are those of the plain forms bit for bit.
template <bool Blend>
void TintVector(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra, Layout layout)
{
    const int stride = width + extra;
    Walk<1, false, false>(sprite, x, y, Clip{0, 0, width, height}, [=](int row, int column, const uint8_t* src,
                                                                       int count, int) {
        uint16_t* d = dst + ptrdiff_t(row) * stride + column;
        int k = 0;
#if defined(__SSE2__)
        // The constants are built from g_tint inside the callback, so they are set up again for
        // each run. Tint channels are at most 63 and g at most 255, so a product is at most 16065
        // and its low 16 bits, which mullo keeps, are the whole product.
        const __m128i zero = _mm_setzero_si128();
        const __m128i five = _mm_set1_epi16(31);
        const __m128i greenMax = _mm_set1_epi16(int16_t(layout.greenMax));
        const __m128i tintR = _mm_set1_epi16(int16_t(g_tint.red5));
        const __m128i tintG = _mm_set1_epi16(int16_t(g_tint.greenN));
        const __m128i tintB = _mm_set1_epi16(int16_t(g_tint.blue5));
        const __m128i full = _mm_set1_epi16(255);
        // The red shift is 11 or 10 depending on the layout, so it goes in a register for the
        // shift forms that take a variable count.
        const __m128i redShift = _mm_cvtsi32_si128(layout.redShift);
        // A step runs only when eight whole pixels remain, so neither the 8 source bytes nor the
        // 16 destination bytes reach past the run.
        for (; k + 8 <= count; k += 8) {
            __m128i g8;
            int64_t bytes;
            std::memcpy(&bytes, src + k, 8);
            // Interleaving with zero widens the eight intensities to 16-bit lanes, one beside each
            // destination pixel.
            g8 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(bytes), zero);
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
            // The shift is logical, and the mask then removes whatever lies above the channel,
            // such as bit 15 in the 5-5-5 layout.
            __m128i r = _mm_and_si128(_mm_srl_epi16(pixels, redShift), five);
            __m128i g = _mm_and_si128(_mm_srli_epi16(pixels, 5), greenMax);
            __m128i b = _mm_and_si128(pixels, five);
            if (!Blend) {
                r = _mm_add_epi16(r, _mm_srli_epi16(_mm_mullo_epi16(g8, tintR), 8));
                g = _mm_add_epi16(g, _mm_srli_epi16(_mm_mullo_epi16(g8, tintG), 8));
                b = _mm_add_epi16(b, _mm_srli_epi16(_mm_mullo_epi16(g8, tintB), 8));
            } else {
                const __m128i e = _mm_sub_epi16(full, g8);
                // The weights sum to 255, so with channels of at most 63 the sum is at most 16065
                // and cannot wrap a lane.
                r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(r, e), _mm_mullo_epi16(tintR, g8)), 8);
                g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(g, e), _mm_mullo_epi16(tintG, g8)), 8);
                b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(b, e), _mm_mullo_epi16(tintB, g8)), 8);
            }
            // This minimum compares signed lanes, which is correct here because the values are
            // small and not negative.
            r = _mm_min_epi16(r, five);
            g = _mm_min_epi16(g, greenMax);
            b = _mm_min_epi16(b, five);
            const __m128i out = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(r, redShift), _mm_slli_epi16(g, 5)), b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), out);
        }
#endif
        // Finishes what is left after the steps of eight: a run of 19 takes two steps and then
        // three single pixels. Without SSE2, k is still 0 and this loop draws the whole run.
        for (; k < count; ++k)
            d[k] = Blend ? TintBlend(d[k], src[k], layout) : TintAdd(d[k], src[k], layout);
    });
}

// Fits a channel to its target width, then places it. A negative loss widens: 31 with loss -3
// becomes 248, and shift 16 puts it in bits 16 to 23. A negative shift moves right instead,
// because shifting by a negative count is undefined in C++.
inline uint32_t Move(uint32_t channel, int loss, int shift)
{
    channel = loss >= 0 ? channel >> loss : channel << -loss;
    return shift >= 0 ? channel << shift : channel >> -shift;
}

// Converts a 5-6-5 pixel using `moves`, which holds loss and shift pairs for red, green and blue
// in that order. The losses are relative to source widths of 5, 6 and 5 bits, so a 5-bit green
// target needs a green loss of 1.
inline uint32_t ToFormat(uint16_t s, const int* moves)
{
    const uint32_t v = Move(s >> 11, moves[0], moves[1]) | Move((s >> 5) & 63, moves[2], moves[3])
                       | Move(s & 31, moves[4], moves[5]);
    // A result of 0, as black gives, is replaced by 1.
    return v ? v : 1;
}

// Writes red, green, blue in byte order. The low bits are left at zero rather than filled from the
// high ones, so 0xFFFF gives 248, 252, 248.
inline void ToRGB(uint8_t* out, uint16_t s, int bytesPerPixel)
{
    out[0] = uint8_t((s >> 8) & 0xF8);
    out[1] = uint8_t((s >> 3) & 0xFC);
    out[2] = uint8_t(s << 3);
    if (bytesPerPixel == 4)
        out[3] = 255;
}

} // namespace

const TTintColour& GetTintRecord()
{
    return g_tint;
}

// Masks each component to 0..255, so 256 wraps to 0 instead of clamping, and derives the reduced
// forms used by the blitters. Green keeps 6 bits for 5-6-5 and 5 bits otherwise. For 255, 128, 0,
// colour16 is 0xFC00 with is565 set and 0x7E00 without.
void SetTintColourBytes(int is565, int red, int green, int blue)
{
    g_tint.red = red & 255;
    g_tint.green = green & 255;
    g_tint.blue = blue & 255;
    g_tint.red5 = g_tint.red >> 3;
    g_tint.greenN = is565 ? g_tint.green >> 2 : g_tint.green >> 3;
    g_tint.blue5 = g_tint.blue >> 3;
    g_tint.colour24 = uint32_t(g_tint.red) << 16 | uint32_t(g_tint.green) << 8 | uint32_t(g_tint.blue);
    g_tint.colour16 = uint16_t(is565 ? g_tint.red5 << 11 | g_tint.greenN << 5 | g_tint.blue5
                                     : g_tint.red5 << 10 | g_tint.greenN << 5 | g_tint.blue5);
}

void SetTintColour(int is565, float red, float green, float blue)
{
    SetTintColourBytes(is565, int(red * 255 + 0.49f), int(green * 255 + 0.49f), int(blue * 255 + 0.49f));
}

void GetTintColour(float* red, float* green, float* blue)
{
    *red = g_tintFloats[0];
    *green = g_tintFloats[1];
    *blue = g_tintFloats[2];
}

void BlitSpriteTintAdd565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    EachPixel<1>(dst, sprite, width, height, x, y, extra, [](uint16_t& d, uint8_t g) { d = TintAdd(d, g, k565); });
}

void BlitSpriteTintAdd555(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    EachPixel<1>(dst, sprite, width, height, x, y, extra, [](uint16_t& d, uint8_t g) { d = TintAdd(d, g, k555); });
}

// Despite the name, the vector work is done with SSE2 when the build has it, and by the plain loop
// in TintVector otherwise.
void BlitSpriteTintAdd565MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    TintVector<false>(dst, sprite, width, height, x, y, extra, k565);
}

void BlitSpriteTintAdd555MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    TintVector<false>(dst, sprite, width, height, x, y, extra, k555);
}

// The processor test picks the implementation and is565 the layout; both implementations give the
// same pixels.
void BlitSpriteTinted(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                      int extra)
{
    if (HasMMX())
        (is565 ? BlitSpriteTintAdd565MMX : BlitSpriteTintAdd555MMX)(dst, sprite, width, height, x, y, extra);
    else
        (is565 ? BlitSpriteTintAdd565 : BlitSpriteTintAdd555)(dst, sprite, width, height, x, y, extra);
}

void BlitSpriteTintBlend565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    EachPixel<1>(dst, sprite, width, height, x, y, extra, [](uint16_t& d, uint8_t g) { d = TintBlend(d, g, k565); });
}

void BlitSpriteTintBlend555(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    EachPixel<1>(dst, sprite, width, height, x, y, extra, [](uint16_t& d, uint8_t g) { d = TintBlend(d, g, k555); });
}

void BlitSpriteTintBlend565MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                               int extra)
{
    TintVector<true>(dst, sprite, width, height, x, y, extra, k565);
}

void BlitSpriteTintBlend555MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                               int extra)
{
    TintVector<true>(dst, sprite, width, height, x, y, extra, k555);
}

void BlitSpriteTintBlended(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                           int extra)
{
    if (HasMMX())
        (is565 ? BlitSpriteTintBlend565MMX : BlitSpriteTintBlend555MMX)(dst, sprite, width, height, x, y, extra);
    else
        (is565 ? BlitSpriteTintBlend565 : BlitSpriteTintBlend555)(dst, sprite, width, height, x, y, extra);
}

// Stores the intensities unchanged, replacing the destination.
void BlitSprite8(uint8_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    EachPixel<1>(dst, sprite, width, height, x, y, extra, [](uint8_t& d, uint8_t g) { d = g; });
}

// Reduces g to a 6-bit level for green and halves it for the 5-bit red and blue. For g = 200 the
// level is 50, giving 25, 50, 25, or 0xCE59.
void BlitSpriteGrey565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    EachPixel<1>(dst, sprite, width, height, x, y, extra, [](uint16_t& d, uint8_t g) {
        const int level = g / 4;
        d = uint16_t((level >> 1) << 11 | level << 5 | (level >> 1));
    });
}

// 2114 is 2048 + 64 + 2, so one multiplication copies the 5-bit level to bits 11, 6 and 1 upwards.
// Adding 1 sets bit 0, so g = 0 gives 1 and g = 255 gives 65535.
void BlitSpriteGreyAlt16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    EachPixel<1>(dst, sprite, width, height, x, y, extra,
                 [](uint16_t& d, uint8_t g) { d = uint16_t((g / 8) * 2114 + 1); });
}

void BlitSpriteGrey32(uint32_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    // 65793 is 0x010101, which repeats g in the three low bytes; the top byte is set to 255. For g
    // = 128 the pixel is 0xFF808080.
    EachPixel<1>(dst, sprite, width, height, x, y, extra,
                 [](uint32_t& d, uint8_t g) { d = uint32_t(g) * 65793u | 0xFF000000u; });
}

void BlitSpriteChannel16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                         int loss, int shift)
{
    // Holds ones everywhere outside the chosen channel, so the other bits are written as set and
    // the old destination is not read. With loss 3 and shift 11, g = 128 gives 0x8000 | 0x07FF =
    // 0x87FF.
    const uint32_t keep = ~(uint32_t(255) >> loss << shift);
    EachPixel<1>(dst, sprite, width, height, x, y, extra,
                 [=](uint16_t& d, uint8_t g) { d = uint16_t(keep | (uint32_t(g) >> loss << shift)); });
}

void BlitSpriteGreyToFormat(void* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                            int bits, int redLoss, int redShift, int greenLoss, int greenShift, int blueLoss,
                            int blueShift)
{
    // The level has 6 bits, while the red and blue losses are given for 5-bit channels, hence the
    // extra 1 in those two. The final OR keeps the value from being zero, so g = 0 yields 1.
    auto value = [=](uint8_t g) {
        const uint32_t level = g / 4;
        return (Move(level, redLoss + 1, redShift) + Move(level, greenLoss, greenShift)
                + Move(level, blueLoss + 1, blueShift))
               | 1;
    };
    if (bits == 32)
        EachPixel<1>(static_cast<uint32_t*>(dst), sprite, width, height, x, y, extra,
                     [=](uint32_t& d, uint8_t g) { d = value(g) & 0xFFFF; });
    else
        EachPixel<1>(static_cast<uint16_t*>(dst), sprite, width, height, x, y, extra,
                     [=](uint16_t& d, uint8_t g) { d = uint16_t(value(g)); });
}

void BlitSpriteToFormat(void* dst, const TSprite* sprite, int width, int height, int x, int y, int extra, int bits,
                        int redLoss, int redShift, int greenLoss, int greenShift, int blueLoss, int blueShift)
{
    // The order of the pairs must match the indices read in ToFormat.
    const int moves[6] = {redLoss, redShift, greenLoss, greenShift, blueLoss, blueShift};
    if (bits == 32)
        EachPixel<2>(static_cast<uint32_t*>(dst), sprite, width, height, x, y, extra,
                     [&](uint32_t& d, uint16_t s) { d = ToFormat(s, moves); });
    else
        EachPixel<2>(static_cast<uint16_t*>(dst), sprite, width, height, x, y, extra,
                     [&](uint16_t& d, uint16_t s) { d = uint16_t(ToFormat(s, moves)); });
}

void BlitSpriteToRGB(uint8_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                     int bytesPerPixel)
{
    const int size = bytesPerPixel == 4 ? 4 : 3;
    // Here the stride is in bytes, although `extra` is still in pixels: width 100, extra 4 and 3
    // bytes per pixel give 312. A 3-byte pixel has no integer type, so the walk is done directly
    // instead of through EachPixel.
    const int stride = (width + extra) * size;
    Walk<2, false, false>(sprite, x, y, Clip{0, 0, width, height},
                          [=](int row, int column, const uint8_t* src, int count, int) {
                              uint8_t* d = dst + ptrdiff_t(row) * stride + ptrdiff_t(column) * size;
                              for (int k = 0; k < count; ++k) {
                                  uint16_t s;
                                  std::memcpy(&s, src + 2 * k, 2);
                                  ToRGB(d + k * size, s, size);
                              }
                          });
}

// Converts all 4096 pixels, with no transparent ones skipped. `rowStep` is in bytes, unlike
// `extra` in the sprite blitters, so tightly packed rows need 256 at 32 bits and 128 at 16 bits.
void TileToFormat(void* dst, const uint16_t* tile, int rowStep, int bits, int redLoss, int redShift, int greenLoss,
                  int greenShift, int blueLoss, int blueShift)
{
    const int moves[6] = {redLoss, redShift, greenLoss, greenShift, blueLoss, blueShift};
    auto* rowStart = static_cast<uint8_t*>(dst);
    for (int y = 0; y < 64; ++y, rowStart += rowStep) {
        for (int x = 0; x < 64; ++x) {
            const uint32_t v = ToFormat(tile[y * 64 + x], moves);
            // memcpy is used because the row step may leave pixels unaligned for their size.
            if (bits == 32)
                std::memcpy(rowStart + 4 * x, &v, 4);
            else {
                const uint16_t v16 = uint16_t(v);
                std::memcpy(rowStart + 2 * x, &v16, 2);
            }
        }
    }
}

void TileToRGB(uint8_t* dst, const uint16_t* tile, int rowStep, int bytesPerPixel)
{
    // Any value other than 4 means 3 bytes, so a packed row takes 192 bytes, or 256 with the alpha
    // byte.
    const int size = bytesPerPixel == 4 ? 4 : 3;
    for (int y = 0; y < 64; ++y, dst += rowStep)
        for (int x = 0; x < 64; ++x)
            ToRGB(dst + x * size, tile[y * 64 + x], size);
}

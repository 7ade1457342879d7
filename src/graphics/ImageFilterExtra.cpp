// The image operations that the game does not call.
#include "graphics/ImageFilter.h"

#include "core/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct ExtraRgb {
    int r, g, b;
};

// In 5-6-5 red needs no mask, since p has 16 bits. In 5-5-5 the mask keeps bit 15 out of red, so a
// pixel that is split and composed again comes back with bit 15 clear.
inline ExtraRgb ExtraSplit(uint16_t p)
{
    return g_FilterLayout565 ? ExtraRgb{p >> 11, (p >> 5) & 63, p & 31} : ExtraRgb{(p >> 10) & 31, (p >> 5) & 31, p & 31};
}

// No channel is clamped here: a value over its maximum would carry into the channel above it, so
// callers cap or floor the channels first.
inline uint16_t ExtraCompose(int r, int g, int b)
{
    return uint16_t(g_FilterLayout565 ? (r * 64 + g) * 32 + b : (r * 32 + g) * 32 + b);
}

// i counts pixels, not bytes. Copying through memcpy lets the pixel data start at any address,
// even an odd one.
inline uint16_t Load(const uint8_t* base, size_t i)
{
    uint16_t p;
    std::memcpy(&p, base + 2 * i, 2);
    return p;
}

inline void Store(uint8_t* base, size_t i, uint16_t p)
{
    std::memcpy(base + 2 * i, &p, 2);
}

// The test comes before the subtraction so that a negative difference is never turned into a huge
// size_t.
size_t PixelCount(const TSprite* sprite)
{
    return sprite->size > sprite->pixelOffset ? size_t(sprite->size - sprite->pixelOffset) / 2 : 0;
}

// Calls f(pixel, x, y) for every pixel of a sprite, in place.
template <class F>
void EachSpritePixel(TSprite* sprite, F f)
{
    uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        // The row's field is a byte offset from the pixel base. From there src runs on through all
        // spans of the row without a jump, because only the pixels inside spans are stored; gaps
        // move x, not src.
        uint8_t* src = base + RowPixelField(row);
        for (int i = 0; i < RowSpanCount(row); ++i) {
            const int start = RowSpanStart(row, i);
            for (int k = 0; k < RowSpanLength(row, i); ++k, src += 2) {
                uint16_t p;
                std::memcpy(&p, src, 2);
                p = f(p, start + k, y);
                std::memcpy(src, &p, 2);
            }
        }
    }
}

uint16_t Toward(uint16_t p, uint16_t colour, double weight)
{
    const ExtraRgb a = ExtraSplit(p);
    const ExtraRgb c = ExtraSplit(colour);
    auto mix = [weight](int x, int y) { return int(x * (1 - weight) + y * weight + 0.5); };
    return ExtraCompose(mix(a.r, c.r), mix(a.g, c.g), mix(a.b, c.b));
}

// Runs weigh for each byte of each 4-byte pixel. The reader passed to it returns the same byte of
// the pixel dx places away and checks no bounds, so weigh must compare x with the width before
// asking for a neighbour.
template <class Weights>
void SmoothRows(uint8_t* pixels, int width, int height, Weights weigh)
{
    std::vector<uint8_t> row(size_t(std::max(width, 0)) * 4);
    for (int y = 0; y < height; ++y) {
        uint8_t* line = pixels + size_t(y) * row.size();
        // The weights read this copy, because line is overwritten from left to right and the left
        // neighbours would otherwise be smoothed already.
        std::copy(line, line + row.size(), row.begin());
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                line[x * 4 + c] = uint8_t(weigh([&](int dx) { return int(row[size_t((x + dx) * 4 + c)]); }, x, width));
    }
}

} // namespace

uint16_t* AllocFilterImage(uint16_t* given, int width, int height)
{
    // The 2 spare bytes keep the request above zero for an empty image; negative sides count as 0.
    // A 3 × 2 image asks for 14 bytes. The size of a given image is not checked.
    return given ? given : static_cast<uint16_t*>(MEM_ALLOC(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 2 + 2));
}

uint32_t* AllocFilterImage32(uint32_t* given, int width, int height)
{
    return given ? given : static_cast<uint32_t*>(MEM_ALLOC(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4 + 4));
}

// The bounds are in channel units of the current layout, so green runs to 63 in 5-6-5 but to 31 in
// 5-5-5.
void ReplaceColourRange(uint16_t* pixels, int count, const int low[3], const int high[3], uint16_t colour)
{
    for (int i = 0; i < count; ++i) {
        const ExtraRgb c = ExtraSplit(pixels[i]);
        if (c.r >= low[0] && c.r <= high[0] && c.g >= low[1] && c.g <= high[1] && c.b >= low[2] && c.b <= high[2])
            pixels[i] = colour;
    }
}

uint16_t* ShadeImageByBytes(const uint16_t* image, const uint8_t* entries, uint16_t** out, int width, int height)
{
    // *out is read before it is replaced. Working in place is possible because each result depends
    // on the pixel at the same index alone.
    uint16_t* result = *out = AllocFilterImage(*out, width, height);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        const ExtraRgb c = ExtraSplit(image[i]);
        const int f = entries[i * 3 + 2];
        // Factor 255 still darkens a little: 31 × 255 >> 8 is 30.
        result[i] = ExtraCompose((c.r * f) >> 8, (c.g * f) >> 8, (c.b * f) >> 8);
    }
    return result;
}

void BrightenImageByBytes(uint16_t* pixels, const uint8_t* factors, int count)
{
    for (int i = 0; i < count; ++i) {
        const ExtraRgb c = ExtraSplit(pixels[i]);
        const int f = factors[i];
        // Factor 128 turns 20 into 30; factor 255 would give 39, which is capped at 31 so that it
        // does not spill into the next channel.
        pixels[i] = ExtraCompose(std::min(c.r + c.r * f / 256, 31), std::min(c.g + c.g * f / 256, int(g_FilterGreenMax)),
                            std::min(c.b + c.b * f / 256, 31));
    }
}

void SmoothRows32(uint8_t* pixels, int width, int height)
{
    SmoothRows(pixels, width, height, [](auto at, int x, int w) {
        // Each term is rounded down on its own, so an even row of 255 becomes 127 + 63 + 63 = 253.
        // At a row end the missing neighbour's share is not made up, which leaves 190 there.
        int v = at(0) / 2;
        if (x > 0)
            v += at(-1) / 4;
        if (x < w - 1)
            v += at(1) / 4;
        return v;
    });
}

void SmoothRows32Quarter(uint8_t* pixels, int width, int height)
{
    SmoothRows(pixels, width, height, [](auto at, int x, int w) {
        // These weights add up to 3/4, so the bytes also get darker: an even row of 200 becomes
        // 150, and 100 at its ends.
        int v = at(0) / 4;
        if (x > 0)
            v += at(-1) / 4;
        if (x < w - 1)
            v += at(1) / 4;
        return v;
    });
}

void SmoothRows32Wide(uint8_t* pixels, int width, int height)
{
    SmoothRows(pixels, width, height, [](auto at, int x, int w) {
        // Inside the row the weights add up to 1 and an even 200 stays 200. The first pixel has no
        // left neighbours and gets 50 + 50 + 25 = 125.
        int v = at(0) / 4;
        if (x > 0)
            v += at(-1) / 4;
        if (x < w - 1)
            v += at(1) / 4;
        if (x > 1)
            v += at(-2) / 8;
        if (x < w - 2)
            v += at(2) / 8;
        return v;
    });
}

void GreySprite(TSprite* sprite)
{
    const size_t count = PixelCount(sprite);
    uint8_t* base = SpritePixelBase(sprite);
    std::vector<uint16_t> pixels(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = Load(base, i);
    // With out set to the vector's own storage, GreyImage writes over the pixels it reads. They go
    // in as one row, since grey needs no neighbours.
    uint16_t* out = pixels.data();
    GreyImage(pixels.data(), &out, int(count), 1);
    for (size_t i = 0; i < count; ++i)
        Store(base, i, pixels[i]);
}

void BoostSpriteBlue(TSprite* sprite)
{
    EachSpritePixel(sprite, [](uint16_t p, int, int) {
        const uint16_t blue = p & 31;
        // Doubling is exact up to 15, which gives 30; 16 would give 32 and run into the green
        // bits.
        const uint16_t boosted = blue >= 16 ? 31 : uint16_t(blue * 2);
        const uint16_t rest = g_FilterLayout565 ? uint16_t(p & 0xFFC0) : uint16_t(p & 0xFFE0);
        return uint16_t(rest | boosted);
    });
}

void TintSpriteBand(TSprite* sprite, int row, int bandHeight, uint16_t colour)
{
    const double half = bandHeight / 2.0;
    if (half <= 0)
        return;
    EachSpritePixel(sprite, [&](uint16_t p, int, int y) {
        // The weight falls evenly with the distance. For a band of 10 around row 20, row 20 gets
        // 1.0, row 22 gets 0.6 and row 25 is left alone.
        const double away = std::abs(y - row);
        return away < half ? Toward(p, colour, 1.0 - away / half) : p;
    });
}

void TintSpriteCircles(TSprite* sprite, const TintCircle* circles, int count, uint16_t colour)
{
    // Circles are applied one after another to the already tinted pixels, so overlapping ones add
    // up.
    for (int i = 0; i < count; ++i) {
        const TintCircle c = circles[i];
        const double f2 = double(c.radius) * c.radius;
        // A radius of 0 would divide by zero in the weight below.
        if (f2 <= 0)
            continue;
        EachSpritePixel(sprite, [&](uint16_t p, int x, int y) {
            const double v = double(x - c.x) * (x - c.x) + double(y - c.y) * (y - c.y);
            // The weight is at most one half, at the centre. With radius 10, a pixel 6 away has v
            // = 36 and gets 64 / 200 = 0.32.
            return v <= f2 ? Toward(p, colour, (f2 - v) / (2 * f2)) : p;
        });
    }
}

void DarkenSpriteRect(TSprite* sprite, int x1, int y1, int x2, int y2)
{
    // The shift quarters every channel but pushes its two low bits into the channel below; the
    // mask drops those. In 5-6-5 0xFFFF becomes 0x39E7: red 7, green 15, blue 7.
    const uint16_t mask = g_FilterLayout565 ? 0x39E7 : 0x1CE7;
    EachSpritePixel(sprite, [=](uint16_t p, int x, int y) {
        return x >= x1 && x < x2 && y >= y1 && y < y2 ? uint16_t((p >> 2) & mask) : p;
    });
}

void CrossFadeSpritesByValues(const TSprite* spriteA, const TSprite* spriteB, TSprite* out, const float* factors,
                              int is565)
{
    const int saved = g_FilterLayout565;
    // The split and compose helpers read the global layout, so it is switched for the loop and
    // must be put back at the end.
    SetFilterPixelLayout(is565);
    const size_t count = PixelCount(spriteB);
    const uint8_t* a = SpritePixelBase(spriteA);
    const uint8_t* b = SpritePixelBase(spriteB);
    uint8_t* o = SpritePixelBase(out);
    // factors follows the order of the stored pixels, not x and y. Only the pixels of out are
    // written, so its head and rows must already match.
    for (size_t i = 0; i < count; ++i) {
        const double f = std::clamp(double(factors[i]), 0.0, 1.0);
        const ExtraRgb ca = ExtraSplit(Load(a, i));
        const ExtraRgb cb = ExtraSplit(Load(b, i));
        auto mix = [f](int x, int y) { return int((1 - f) * x + f * y + 0.5); };
        Store(o, i, ExtraCompose(mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b)));
    }
    SetFilterPixelLayout(saved);
}

void BlurImage(const uint16_t* source, uint16_t* out, int width, int height)
{
    const int redShift = g_FilterLayout565 ? 11 : 10;
    const int greenMask = g_FilterLayout565 ? 63 : 31;
    const int last = width * (height - 2);
    // i is the pixel above the one being written, so the first and last rows of out stay as they
    // were, and a height of 2 or less writes nothing. source and out must be different images, as
    // later pixels still read earlier ones.
    for (int i = 0; i < last; ++i) {
        const uint16_t p[5] = {source[i], source[i + width - 1], source[i + width], source[i + width + 1],
                               source[i + 2 * width]};
        // The weights add up to 8, so dividing by 8 keeps an even area unchanged and no channel
        // can pass its maximum.
        const int weight[5] = {1, 1, 4, 1, 1};
        int r = 0, g = 0, b = 0;
        for (int j = 0; j < 5; ++j) {
            r += weight[j] * ((p[j] >> redShift) & 31);
            g += weight[j] * ((p[j] >> 5) & greenMask);
            b += weight[j] * (p[j] & 31);
        }
        out[i + width] = uint16_t((r / 8) << redShift | (g / 8) << 5 | (b / 8));
    }
}

void SubtractColour(uint16_t* pixels, int count, uint16_t colour)
{
    const ExtraRgb c = ExtraSplit(colour);
    for (int i = 0; i < count; ++i) {
        const ExtraRgb p = ExtraSplit(pixels[i]);
        // Stopping at 0 matters because a negative channel would borrow from its neighbours when
        // composed.
        pixels[i] = ExtraCompose(std::max(0, p.r - c.r), std::max(0, p.g - c.g), std::max(0, p.b - c.b));
    }
}

namespace {

// The factor the two tables were last built for; they are kept between calls, so repeated use of
// one factor skips the rebuild.
float g_contrastFactor = -1.0f;
int g_contrast5[32];
int g_contrast6[64];

void BuildContrastTables(float factor)
{
    if (factor == g_contrastFactor)
        return;
    g_contrastFactor = factor;
    for (int i = -16; i < 16; ++i)
        g_contrast5[i + 16] = std::max(1, std::clamp(int(factor * i + 16), 0, 31));
    for (int i = -32; i < 32; ++i)
        g_contrast6[i + 32] = std::max(1, std::clamp(int(factor * i + 32), 0, 63));
}

uint16_t Contrast(uint16_t p)
{
    const ExtraRgb c = ExtraSplit(p);
    // Green has only 5 bits in 5-5-5 and then shares the 32-entry table.
    return ExtraCompose(g_contrast5[c.r], g_FilterLayout565 ? g_contrast6[c.g] : g_contrast5[c.g], g_contrast5[c.b]);
}

} // namespace

void ContrastImage(uint16_t* pixels, int count, float factor)
{
    // The tables must be ready before the loop, as Contrast only looks values up.
    BuildContrastTables(factor);
    for (int i = 0; i < count; ++i)
        pixels[i] = Contrast(pixels[i]);
}

void ContrastSprite(TSprite* sprite, float factor)
{
    BuildContrastTables(factor);
    EachSpritePixel(sprite, [](uint16_t p, int, int) { return Contrast(p); });
}

void BuildFadeTable(int32_t table[100])
{
    for (int i = 0; i < 40; ++i)
        table[i] = 100;
    for (int n = 60; n >= 1; --n) {
        const double v = n * 0.016666668;
        // n = 60 lands in entry 40 with 100, n = 30 in entry 70 with 25, and n = 1 in entry 99
        // with 0.
        table[40 + 60 - n] = int32_t(v * v * 100 + 0.5);
    }
}

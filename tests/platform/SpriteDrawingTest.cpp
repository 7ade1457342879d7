// Translucent sprites of the software renderer: each channel of the result
// is the sprite's channel weighed by alpha / 256 plus the background's by the
// rest, in 5-6-5 and in 5-5-5 (figures fading in are drawn this way).
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "platform/render/renderer/SpriteDrawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Describes one packing of a 16-bit pixel, so the helpers below serve both layouts. Blue takes the
// low five bits and green starts at bit 5 in each.
struct BlendLayout {
    bool is565;
    int redShift;
    int greenBits;
};

// Channel values at the depth of the layout in use, so green reaches 63 in 5-6-5 but only 31 in
// 5-5-5.
struct Channels {
    uint32_t red, green, blue;
};

constexpr BlendLayout kBlend565{true, 11, 6};
constexpr BlendLayout kBlend555{false, 10, 5};

// Nothing is masked here, so each channel must already fit its bits; a larger value would spill
// into its neighbour.
uint16_t PackChannels(const BlendLayout& layout, Channels c)
{
    return uint16_t(c.red << layout.redShift | c.green << 5 | c.blue);
}

// The green mask comes from the bit count: six bits give 63, five give 31.
Channels UnpackChannels(const BlendLayout& layout, uint16_t p)
{
    return {uint32_t(p >> layout.redShift) & 31u, uint32_t(p >> 5) & ((1u << layout.greenBits) - 1), p & 31u};
}

// The two weights add up to 256 and the shift cuts the fraction off. Red 22 over 6 at alpha 76
// gives (1672 + 1080) >> 8 = 10. Alpha must lie between 0 and 256, or a weight would turn negative
// before the cast.
uint32_t WeighChannel(uint32_t over, uint32_t under, int32_t alpha)
{
    return (over * uint32_t(alpha) + under * uint32_t(256 - alpha)) >> 8;
}

// Draws a one-row sprite of `over` pixels onto a row of `under` pixels.
std::vector<uint16_t> DrawBlendedRow(const BlendLayout& layout, const std::vector<uint16_t>& over, uint16_t under,
                                     int32_t alpha, bool mirrored)
{
    // The sprite lives only within this helper: it is freed after the draw and the caller gets
    // just the row.
    TSprite* sprite = MakeRectSprite(over.data(), int(over.size()), 1, 0);
    std::vector<uint16_t> row(over.size(), under);
    // The target points into row, one pixel high and exactly as wide as the sprite, so every pixel
    // of the row is covered.
    const PixelTarget target{row.data(), int32_t(row.size()), 1, int32_t(row.size()), layout.is565};
    DrawSpriteBlended(target, sprite, 0, 0, mirrored, alpha);
    FreeSprite(&sprite);
    return row;
}

TEST(SpriteDrawing, TranslucentSpriteWeighsEachChannelOnItsOwn)
{
    struct Case {
        const char* name;
        Channels over, under;
    };
    // Full channels over empty ones and back, a red shirt over grass, skin
    // over water: colours whose red and blue products once ran into each other.
    const Case cases[] = {
        {"red over black", {31, 0, 0}, {0, 0, 0}},
        {"white over black", {31, 63, 31}, {0, 0, 0}},
        {"black over white", {0, 0, 0}, {31, 63, 31}},
        {"shirt over grass", {22, 2, 2}, {6, 40, 5}},
        {"skin over water", {28, 47, 18}, {3, 20, 27}},
    };
    // Both ends of the translucent range and the values around the middle, where a rounding slip
    // would show. Alpha 256 is left to the next test.
    const int32_t alphas[] = {1, 25, 76, 127, 128, 178, 229, 255};
    for (const BlendLayout& layout : {kBlend565, kBlend555}) {
        for (const Case& c : cases) {
            Channels over = c.over, under = c.under;
            // The colours are listed with six-bit green. Halving it fits five bits: 47 becomes 23.
            if (!layout.is565) {
                over.green >>= 1;
                under.green >>= 1;
            }
            const uint16_t overPixel = PackChannels(layout, over);
            const uint16_t underPixel = PackChannels(layout, under);
            for (const int32_t alpha : alphas) {
                for (const bool mirrored : {false, true}) {
                    // Both pixels of the sprite are alike, so mirroring must not change the row
                    // and one expected value serves for both directions.
                    const std::vector<uint16_t> row =
                        DrawBlendedRow(layout, {overPixel, overPixel}, underPixel, alpha, mirrored);
                    // Each channel is worked out apart from the others, so a carry from one
                    // channel into the next shows as a difference.
                    const Channels expected{WeighChannel(over.red, under.red, alpha),
                                            WeighChannel(over.green, under.green, alpha),
                                            WeighChannel(over.blue, under.blue, alpha)};
                    for (const uint16_t pixel : row) {
                        const Channels got = UnpackChannels(layout, pixel);
                        SCOPED_TRACE(testing::Message() << c.name << (layout.is565 ? " 565" : " 555") << " alpha "
                                                        << alpha << (mirrored ? " mirrored" : ""));
                        EXPECT_EQ(got.red, expected.red);
                        EXPECT_EQ(got.green, expected.green);
                        EXPECT_EQ(got.blue, expected.blue);
                    }
                }
            }
        }
    }
}

TEST(SpriteDrawing, TranslucentSpriteKeepsItsPlaceAndMirrorsAndLeavesOpaqueAsItIs)
{
    const uint16_t under = PackChannels(kBlend565, {0, 0, 0});
    const uint16_t left = PackChannels(kBlend565, {31, 0, 0});
    const uint16_t right = PackChannels(kBlend565, {0, 0, 31});
    // Two different pixels make the direction visible. At alpha 128 over black, 31 * 128 >> 8
    // leaves 15 in the one channel each pixel has.
    const std::vector<uint16_t> plain = DrawBlendedRow(kBlend565, {left, right}, under, 128, false);
    const std::vector<uint16_t> mirrored = DrawBlendedRow(kBlend565, {left, right}, under, 128, true);
    EXPECT_EQ(plain[0], PackChannels(kBlend565, {15, 0, 0}));
    EXPECT_EQ(plain[1], PackChannels(kBlend565, {0, 0, 15}));
    EXPECT_EQ(mirrored[0], plain[1]);
    EXPECT_EQ(mirrored[1], plain[0]);
    // At 256 the background's weight is 0, so the sprite's pixels must arrive exactly as they are.
    EXPECT_EQ(DrawBlendedRow(kBlend565, {left, right}, under, 256, false), (std::vector<uint16_t>{left, right}));
}

} // namespace

// The image effects pixel for pixel in both pixel layouts: a gradient
// figure with a hole, then the glow at three pulses, the green tint and the
// freeze half way in, side by side against golden pictures.
#include "core/RandomTable.h"
#include "effects/EffectGlow.h"
#include "effects/FreezeImageEffect.h"
#include "effects/GreenTintImageEffect.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/GoldenPng.h"
#include "graphics/Sprite.h"
#include "core/RandomTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kGoldenWidth = 24;
constexpr int kGoldenHeight = 32;
constexpr int kGoldenPanels = 6;

uint16_t Pixel(int red, int green, int blue, bool is565)
{
    return is565 ? uint16_t(red << 11 | green << 5 | blue) : uint16_t(red << 10 | green << 5 | blue);
}

// A figure of colour ramps with a round hole, in the layout.
TSprite* GoldenSource(bool is565)
{
    const int greenMax = is565 ? 63 : 31;
    std::vector<uint16_t> pixels(size_t(kGoldenWidth) * kGoldenHeight);
    for (int y = 0; y < kGoldenHeight; ++y)
        for (int x = 0; x < kGoldenWidth; ++x) {
            const int dx = x - 12, dy = y - 10;
            const bool hole = dx * dx + dy * dy < 16;
            pixels[size_t(y * kGoldenWidth + x)] =
                hole ? 0 : Pixel(x * 31 / (kGoldenWidth - 1), y * greenMax / (kGoldenHeight - 1), 31 - x, is565);
        }
    return CreateSprite16(pixels.data(), kGoldenWidth, kGoldenHeight);
}

// The sprite's pixels into panel `panel` of the picture, as 5-6-5.
void PutPanel(std::vector<uint16_t>& picture, const TSprite* sprite, int panel, bool is565)
{
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    const int stride = kGoldenWidth * kGoldenPanels;
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* pixels = RowPixels(base, row);
        for (int span = 0; span < RowSpanCount(row); ++span)
            for (int i = 0; i < RowSpanLength(row, span); ++i, pixels += 2) {
                const uint16_t p = uint16_t(SpriteRead16(pixels));
                // 5-5-5 green widened by one bit, so no value is lost.
                const uint16_t wide = is565 ? p : uint16_t((p >> 10 & 31) << 11 | (p >> 5 & 31) << 6 | (p & 31));
                picture[size_t(y * stride + panel * kGoldenWidth + RowSpanStart(row, span) + i)] = wide;
            }
    }
}

class ImageEffectGoldenTest : public testing::TestWithParam<int> {
protected:
    ~ImageEffectGoldenTest() override { SetEffectPixelFormat(1); }
};

TEST_P(ImageEffectGoldenTest, TheEffectKindsMatchTheirGoldenPictures)
{
    const bool is565 = GetParam() != 0;
    // Some effects draw from the game's generator: each layout starts
    // from the state its picture was made with, whatever ran before.
    SeedRand(is565 ? 1315468471u : 393051273u);
    SetEffectPixelFormat(is565 ? 1 : 0);
    TSprite* source = GoldenSource(is565);
    std::vector<uint16_t> picture(size_t(kGoldenWidth * kGoldenPanels * kGoldenHeight), 0);
    PutPanel(picture, source, 0, is565);

    const TGlowParameters hostile{100, 0, 0, 9.0f, 0.4f, 0.1f, 0.1f, 20.0f};
    CEffectGlow glow;
    glow.Init(source, 0, 0, -1, is565, &hostile);
    for (int panel = 1; panel <= 3; ++panel) {
        int32_t changed = 1;
        PutPanel(picture, glow.Apply(source, &changed), panel, is565);
        // Pulses 0, 2 and 4.
        glow.Update(is565);
        glow.Update(is565);
    }
    glow.Release();

    CGreenTintImageEffect tint;
    tint.Init(source, 0, 0, -1, is565, nullptr);
    int32_t changed = 1;
    PutPanel(picture, tint.Apply(source, &changed), 4, is565);
    tint.Release();

    // The drips draw from the generator: its own seed, whatever ran before.
    SeedRand(1);
    CFreezeImageEffect freeze;
    freeze.Init(source, 0, 0, 40, is565, kFreezeFadeTicks);
    for (int i = 0; i < 4; ++i)
        freeze.Update(is565);
    changed = 1;
    PutPanel(picture, freeze.Apply(source, &changed), 5, is565);
    freeze.Release();

    FreeSprite(&source);
    EXPECT_TRUE(MatchesGolden(is565 ? "image_effects_565.png" : "image_effects_555.png", picture,
                              kGoldenWidth * kGoldenPanels, kGoldenHeight));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImageEffectGoldenTest, testing::Values(1, 0));

} // namespace

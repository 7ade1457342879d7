// The glow of the mouse-over highlight: the pulse of its first computation,
// clamping, caching until the tick, and sources beyond its reserve.
#include "core/Memory.h"
#include "effects/EffectGlow.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/Sprite.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs the glow over small 16-bit pictures and compares the pixels that come back. Pixel565 packs
// the channels of a pixel, SpriteHolder turns a picture into a sprite and frees it, and PixelsOf
// flattens a sprite for comparison. Init comes first, Apply draws and Update moves the pulse on;
// Apply hands back one sprite and rewrites its pixels in place. The channels are not masked, so
// red and blue must stay within 31 and green within 63.
uint16_t Pixel565(int red, int green, int blue)
{
    return uint16_t(red << 11 | green << 5 | blue);
}

std::vector<uint16_t> PixelsOf(const TSprite* sprite)
{
    std::vector<uint16_t> pixels;
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* at = RowPixels(base, row);
        for (int i = 0; i < RowPixelCount(row); ++i) {
            uint16_t pixel;
            std::memcpy(&pixel, at + 2 * i, 2);
            pixels.push_back(pixel);
        }
    }
    return pixels;
}

// Both tests declare the holder before the glow, so the sprite outlives it. Copying a holder would
// free the sprite twice.
struct SpriteHolder {
    explicit SpriteHolder(const CPicture& picture) : sprite(picture.ToSprite()) {}
    ~SpriteHolder() { FreeSprite(&sprite); }
    TSprite* sprite;
};

TEST(EffectGlowTest, TheFirstPulseRaisesEachChannelByItsWeight)
{
    SetEffectPixelFormat(1);
    CPicture picture(2, 1);
    picture.Set(0, 0, Pixel565(10, 20, 5));
    picture.Set(1, 0, Pixel565(30, 63, 31));
    SpriteHolder source(picture);
    // The weights of a hostile agent.
    const TGlowParameters parameters{100, 0, 0, 9.0f, 0.4f, 0.1f, 0.1f, 20.0f};
    CEffectGlow glow;
    glow.Init(source.sprite, 0, 0, -1, 1, &parameters);
    int32_t changed = 1;
    TSprite* result = glow.Apply(source.sprite, &changed);
    ASSERT_NE(result, source.sprite);
    // Red goes from 10 to 13, green from 20 to 21 and blue from 5 to 6. The same 3 would take the
    // second pixel's red to 33, so it stops at 31; its green and blue are already full.
    EXPECT_EQ(PixelsOf(result), (std::vector<uint16_t>{Pixel565(13, 21, 6), Pixel565(31, 63, 31)}));
    EXPECT_EQ(PixelsOf(source.sprite)[0], Pixel565(10, 20, 5)) << "the source is not touched";

    // Until the tick the result is reused; the tick moves the pulse on.
    changed = 0;
    EXPECT_EQ(glow.Apply(source.sprite, &changed), result);
    EXPECT_EQ(glow.Update(1), 0);
    EXPECT_EQ(glow.Counter(), 1);
    glow.Apply(source.sprite, &changed);
    // sin(0.5): m = 0.3699; red 31 * 0.37 * 0.4 + 0.35 = 4.9.
    EXPECT_EQ(PixelsOf(result)[0] >> 11, 14);
}

TEST(EffectGlowTest, ASourceBeyondTheReserveKeepsThePreviousResult)
{
    CPicture small(1, 1);
    small.Set(0, 0, Pixel565(1, 1, 1));
    CPicture large(64, 64);
    large.FillRect(0, 0, 64, 64, Pixel565(2, 2, 2));
    SpriteHolder first(small), second(large);
    const TGlowParameters parameters{32, 0, 0, 2.0f, 0.5f, 0.5f, 0.1f, 30.0f};
    CEffectGlow glow;
    glow.Init(first.sprite, 0, 0, -1, 1, &parameters);
    int32_t changed = 1;
    TSprite* result = glow.Apply(first.sprite, &changed);
    // A copy, since the later Apply returns this same sprite and could overwrite it.
    const std::vector<uint16_t> before = PixelsOf(result);
    // After a tick the cached result no longer counts, so the equal pixels below must come from
    // turning down the 4096-pixel source.
    glow.Update(1);
    EXPECT_EQ(glow.Apply(second.sprite, &changed), result);
    EXPECT_EQ(PixelsOf(result), before);
    // Finished: the source comes back as it is.
    glow.m_finished = 1;
    EXPECT_EQ(glow.Apply(first.sprite, &changed), first.sprite);
}

} // namespace

// The frozen look: the ice climbs over the first eight ticks, stays, sinks
// back over the last eight, and the effect then hands the source back.
#include "effects/FreezeImageEffect.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageFilter.h"
#include "graphics/SpriteBlit.h"
#include "graphics/Sprite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kFrozenWidth = 6;
constexpr int kFrozenHeight = 20;

std::vector<uint8_t> BytesOf(const TSprite* sprite)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(sprite);
    return {bytes, bytes + SpriteBlockSize(sprite)};
}

// The unfrozen picture blended into the ice up to the line e, by the rows.
std::vector<uint8_t> IceUpTo(const CFreezeImageEffect& effect, float e)
{
    std::vector<uint8_t> out = BytesOf(effect.Ice());
    std::vector<uint8_t> mask;
    const uint8_t* row = SpriteFirstRow(effect.Ice());
    for (int y = 0; y < kFrozenHeight; ++y, row = NextSpriteRow(row))
        mask.insert(mask.end(), size_t(RowPixelCount(row)),
                    uint8_t(CFreezeImageEffect::RowIce(y, kFrozenHeight, e)));
    BlendByMask(effect.Unfrozen(), effect.Ice(), reinterpret_cast<TSprite*>(out.data()), mask.data(), 1);
    return out;
}

class FreezeImageEffectTest : public testing::Test {
protected:
    FreezeImageEffectTest()
    {
        std::vector<uint16_t> pixels(kFrozenWidth * kFrozenHeight, uint16_t(0x8410));
        source = CreateSprite16(pixels.data(), kFrozenWidth, kFrozenHeight);
    }
    ~FreezeImageEffectTest() override { FreeSprite(&source); }

    TSprite* source = nullptr;
};

// With the ice line half way up: the lower half all ice, the top 30 % none,
// a ramp between.
TEST_F(FreezeImageEffectTest, HalfWayTheLowerHalfIsIceAndTheTopUntouched)
{
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(CFreezeImageEffect::RowIce(y, kFrozenHeight, 0.5f), 0) << y;
    EXPECT_EQ(CFreezeImageEffect::RowIce(7, kFrozenHeight, 0.5f), 63);
    EXPECT_EQ(CFreezeImageEffect::RowIce(8, kFrozenHeight, 0.5f), 127);
    for (int y = 10; y < kFrozenHeight; ++y)
        EXPECT_EQ(CFreezeImageEffect::RowIce(y, kFrozenHeight, 0.5f), 255) << y;
}

TEST_F(FreezeImageEffectTest, TheIceClimbsStaysAndSinksBackOverItsLifetime)
{
    CFreezeImageEffect effect;
    effect.Init(source, 0, 0, 40, 1, kFreezeFadeTicks);
    ASSERT_NE(effect.Ice(), nullptr);
    ASSERT_EQ(effect.Ice()->width, kFrozenWidth);
    EXPECT_NE(BytesOf(effect.Ice()), BytesOf(source)) << "the ice looks different";
    struct Case {
        int32_t ticks;
        float line; // -1: the plain ice
        bool recomputed;
    };
    const Case cases[] = {
        {0, 0.0f, true},     {4, 0.5f, true},      {8, -1, true},  {20, -1, false},
        {36, 0.5f, true},    {39, 0.125f, true},
    };
    for (const Case& c : cases) {
        while (effect.Ticks() < c.ticks)
            ASSERT_EQ(effect.Update(1), 0) << c.ticks;
        int32_t changed = 0;
        TSprite* shown = effect.Apply(source, &changed);
        ASSERT_NE(shown, source) << c.ticks;
        EXPECT_EQ(changed, c.recomputed ? 1 : 0) << c.ticks;
        EXPECT_EQ(BytesOf(shown), c.line < 0 ? BytesOf(effect.Ice()) : IceUpTo(effect, c.line)) << c.ticks;
        changed = 0;
        EXPECT_EQ(effect.Apply(source, &changed), shown) << "once per tick";
        EXPECT_EQ(changed, 0);
    }
    EXPECT_EQ(effect.Update(1), 1) << "the lifetime ends";
    int32_t changed = 0;
    EXPECT_EQ(effect.Apply(source, &changed), source);
}

// Where the target has a pixel the unfrozen picture keeps it; the drips
// below it show as 1.
TEST_F(FreezeImageEffectTest, TheUnfrozenPictureKeepsTheTargetsPixelsInTheIcesShape)
{
    CFreezeImageEffect effect;
    effect.Init(source, 0, 0, -1, 1, nullptr);
    ASSERT_NE(effect.Unfrozen(), nullptr);
    EXPECT_EQ(CountSpriteSpans(effect.Unfrozen()), CountSpriteSpans(effect.Ice()));
    uint16_t first = 0;
    std::memcpy(&first, SpritePixelBase(effect.Unfrozen()) + RowPixelField(SpriteFirstRow(effect.Unfrozen())), 2);
    EXPECT_EQ(first, 0x8410);

}

// Set up without a picture there is no result to give: applying it ends the
// program, finished or not.
TEST_F(FreezeImageEffectTest, AFreezeSetUpWithoutAPictureIsFatalWhenApplied)
{
    for (bool finished : {false, true}) {
        CFreezeImageEffect none;
        none.Init(nullptr, 0, 0, 10, 1, nullptr);
        EXPECT_EQ(none.m_newImage, nullptr);
        none.m_finished = finished ? 1 : 0;
        int32_t changed = 0;
        const FatalResult result = CatchFatal([&] { none.Apply(source, &changed); });
        EXPECT_TRUE(result.raised) << finished;
        EXPECT_EQ(result.text, "CEffect:NewImage == NULL (10)");
    }
}

// The ice's texture, full intensity over the whole picture.
const TSprite* FullIceTexture()
{
    static TSprite* texture = [] {
        std::vector<uint8_t> bytes(kFrozenWidth * kFrozenHeight, uint8_t(255));
        return CreateSprite8(bytes.data(), kFrozenWidth, kFrozenHeight);
    }();
    return texture;
}

uint16_t FirstIcePixel(const CFreezeImageEffect& effect)
{
    uint16_t first = 0;
    std::memcpy(&first, SpritePixelBase(effect.Ice()) + RowPixelField(SpriteFirstRow(effect.Ice())), 2);
    return first;
}

TEST_F(FreezeImageEffectTest, TheIceTextureIsAddedInThePaleBlueTintWhichIsSetBack)
{
    const int32_t layout = g_EffectIs565;
    SetEffectPixelFormat(1);
    SetTintColourBytes(1, 10, 20, 30);
    CFreezeImageEffect bare;
    bare.Init(source, 0, 0, -1, 1, nullptr);
    SetFreezeTextureSource(FullIceTexture);
    CFreezeImageEffect textured;
    textured.Init(source, 0, 0, -1, 1, nullptr);
    SetFreezeTextureSource(nullptr);
    const uint16_t before = FirstIcePixel(bare), after = FirstIcePixel(textured);
    // The tint (0.07, 0.78, 1.0) is (2, 49, 31) in 5-6-5; 255 of it adds
    // 255 × tint / 256 to each channel, up to its maximum.
    EXPECT_EQ(after >> 11, std::min((before >> 11) + 1, 31));
    EXPECT_EQ((after >> 5) & 63, std::min(((before >> 5) & 63) + 48, 63));
    EXPECT_EQ(after & 31, std::min((before & 31) + 30, 31));
    EXPECT_EQ(GetTintRecord().red, 10);
    EXPECT_EQ(GetTintRecord().green, 20);
    EXPECT_EQ(GetTintRecord().blue, 30);
    SetTintColourBytes(1, 255, 255, 255);
    SetEffectPixelFormat(layout);
}

} // namespace

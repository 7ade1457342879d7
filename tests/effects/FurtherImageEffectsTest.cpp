// The further image effects: the wave's tables and pixel moves, the
// desaturation's steps, the water rings' reach, the scorch's fading radius
// and darkening, and golden pictures of the wave, both desaturations, the
// water circles and both scorches in both pixel layouts.
#include "core/RandomTable.h"
#include "effects/FurtherImageEffects.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/GoldenPng.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Checks image effects in two ways: small cases with hand-worked values for single pixels, steps
// and lifetimes, and one test per pixel layout that compares a strip of pictures with a golden
// file. Each case sets an effect up with Init, moves it on with Update, takes its picture with
// Apply and then reads pixels back. Some effects work on sprites made of row spans, others on raw
// pixel arrays passed through a sprite pointer, so there are two ways of reading a result. The
// pixel layout and the screen size are global state, set before the effects are used.
constexpr int kFurtherWidth = 24;
constexpr int kFurtherHeight = 32;
// Panels 0 to 7 hold the raw source, wave, sprite desaturation, raw desaturation, water circles,
// sprite scorch and the raw scorch on planes 0 and 1. Another panel needs this count raised and
// both golden files made anew.
constexpr int kFurtherPanels = 8;

// Nothing is masked, so a channel above its maximum spills into its neighbour: green may reach 63
// in 5-6-5 but only 31 in 5-5-5.
uint16_t FurtherPixel(int red, int green, int blue, bool is565)
{
    return is565 ? uint16_t(red << 11 | green << 5 | blue) : uint16_t(red << 10 | green << 5 | blue);
}

// Red grows with x, green with y, and blue falls from 31 to 8. As blue stays above 0, a pixel is 0
// only inside the hole, the disc of radius 4 around (12, 10). At x = 23 red is 23 * 31 / 23 = 31,
// its maximum.
std::vector<uint16_t> FurtherPixels(bool is565, bool hole)
{
    const int greenMax = is565 ? 63 : 31;
    std::vector<uint16_t> pixels(size_t(kFurtherWidth) * kFurtherHeight);
    for (int y = 0; y < kFurtherHeight; ++y)
        for (int x = 0; x < kFurtherWidth; ++x) {
            const int dx = x - 12, dy = y - 10;
            const bool inHole = hole && dx * dx + dy * dy < 16;
            pixels[size_t(y * kFurtherWidth + x)] =
                inHole ? 0
                       : FurtherPixel(x * 31 / (kFurtherWidth - 1), y * greenMax / (kFurtherHeight - 1),
                                      31 - x, is565);
        }
    return pixels;
}

// Brings both layouts to 5-6-5 so that one picture format serves both golden files. A 5-5-5 green
// of 31 becomes 62, with the added low bit left 0.
uint16_t Widened(uint16_t p, bool is565)
{
    return is565 ? p : uint16_t((p >> 10 & 31) << 11 | (p >> 5 & 31) << 6 | (p & 31));
}

// The pixel pointer moves only over stored pixels, while the target column comes from the span's
// start. Gaps between spans are therefore skipped in the picture and keep the 0 it was filled
// with. The panel must be below kFurtherPanels, or the columns run on into the next row.
void PutSpritePanel(std::vector<uint16_t>& picture, const TSprite* sprite, int panel, bool is565)
{
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    const int stride = kFurtherWidth * kFurtherPanels;
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* pixels = RowPixels(base, row);
        for (int span = 0; span < RowSpanCount(row); ++span)
            for (int i = 0; i < RowSpanLength(row, span); ++i, pixels += 2)
                picture[size_t(y * stride + panel * kFurtherWidth + RowSpanStart(row, span) + i)] =
                    Widened(uint16_t(SpriteRead16(pixels)), is565);
    }
}

// Pixel i of a raw image handed through a sprite pointer.
uint16_t RawAt(const TSprite* image, size_t index)
{
    uint16_t p;
    // The pointer leads to bare pixels and not to a sprite, so the two bytes are copied out
    // instead of being read through any sprite field.
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(image) + 2 * index, 2);
    return p;
}

// A raw image carries no size of its own, so this reads exactly 24 × 32 pixels; a smaller buffer
// would be read past its end.
void PutRawPanel(std::vector<uint16_t>& picture, const TSprite* image, int panel, bool is565)
{
    const int stride = kFurtherWidth * kFurtherPanels;
    for (int y = 0; y < kFurtherHeight; ++y)
        for (int x = 0; x < kFurtherWidth; ++x)
            picture[size_t(y * stride + panel * kFurtherWidth + x)] =
                Widened(RawAt(image, size_t(y * kFurtherWidth + x)), is565);
}

// The result points into the vector's own storage: the vector must outlive it and must not be
// resized meanwhile.
TSprite* AsRaw(std::vector<uint16_t>& pixels)
{
    return reinterpret_cast<TSprite*>(pixels.data());
}

// A scorch on plane 2 whose light stands in the middle of a 24 × 32 image
// drawn with its top left at the screen centre.
TFireballCrashParameters CentredScorch(int32_t frames, int32_t delay)
{
    TFireballCrashParameters p{};
    // (320, 240) is the centre of the 640 × 480 screen that the fixtures set, so the block fits
    // only while those globals hold these values.
    p.x = 320;
    p.y = 240;
    p.plane = 2;
    p.planeSize = 0;
    p.radius = 12.0f;
    p.frameCount = frames;
    p.frameDelay = delay;
    // (X, Z) of column 12, row 16: X = 12, Z = -16; the height Y = 0.
    p.light[0] = 12.0f;
    p.light[1] = -16.0f;
    p.light[2] = 0.0f;
    return p;
}

// The scorch blocks are placed against this screen size, so it has to be set before any test body
// runs. The layout goes back to 5-6-5 afterwards, whatever the test chose.
class FurtherImageEffectsTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    void TearDown() override { SetEffectPixelFormat(1); }
};

TEST_F(FurtherImageEffectsTest, TheWaveTablesOfAnEightByFourImage)
{
    std::vector<uint16_t> source(8 * 4);
    // Each pixel gets its own value, from 1 to 32, so a value found in the output names the one
    // place it came from.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t(i + 1);
    CEffectWave wave;
    wave.Init(nullptr, 8, 4, -1, 1, nullptr);
    // Both tables run through one full swing: the columns around 4, the image's height, by 3
    // either way, and the rows around 8, its width, by 5.
    EXPECT_EQ(wave.Columns(), (std::vector<int32_t>{4, 6, 7, 6, 4, 2, 1, 2}));
    EXPECT_EQ(wave.Rows(), (std::vector<int32_t>{8, 13, 8, 3}));
    int32_t changed = 0;
    const TSprite* out = wave.Apply(AsRaw(source), &changed);
    EXPECT_EQ(changed, 1);
    // Pixel (1, 0) shows the source's (1, 2), a move by rows alone. Pixel (2, 1) shows (5, 3), so
    // there both coordinates move.
    EXPECT_EQ(RawAt(out, 0 * 8 + 1), source[2 * 8 + 1]);
    EXPECT_EQ(RawAt(out, 1 * 8 + 2), source[3 * 8 + 5]);
}

TEST_F(FurtherImageEffectsTest, PingPongDesaturationIsGreyAtTenAndColouredAtTwenty)
{
    TDesaturation d;
    int32_t lifetime = -1;
    d.Setup({0, 10, 1}, lifetime);
    const uint16_t red = FurtherPixel(31, 0, 0, true);
    std::vector<uint16_t> seen;
    for (int step = 1; step <= 20; ++step) {
        ASSERT_TRUE(d.Tick());
        // The pixel is taken after the tick, so seen[9] belongs to step 10, the grey turning
        // point, and seen[19] to step 20, where the colour is back and the step counter is 0
        // again.
        seen.push_back(d.Pixel(red, d.Share(), true, true));
    }
    // Grey: 0.35 × 31 + 0.5 = 11; green twice the grey share.
    EXPECT_EQ(seen[9], FurtherPixel(11, 22, 11, true));
    EXPECT_EQ(seen[19], red);
    EXPECT_EQ(d.m_step, 0);
}

TEST_F(FurtherImageEffectsTest, TheDelayStretchesTheStepsAndTheLifetime)
{
    std::vector<uint16_t> pixels = FurtherPixels(true, true);
    TSprite* sprite = CreateSprite16(pixels.data(), kFurtherWidth, kFurtherHeight);
    const TDesaturateParameters block{3, 4, 0};
    CEffectDesaturate effect;
    effect.Init(sprite, 0, 0, 12, 1, &block);
    EXPECT_EQ(effect.m_lifetime, 4);
    int ticks = 0;
    // The cap of 100 keeps an effect that never ends from hanging the test. The call that ends the
    // effect is not counted: steps fall on calls 1, 5, 9 and 13, and the 13th ends the loop with
    // ticks at 12.
    while (!effect.Update(1) && ticks < 100)
        ++ticks;
    // One step at once, then one every fourth tick: four steps.
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(effect.Step(), 4);
    effect.Release();
    FreeSprite(&sprite);
}

TEST_F(FurtherImageEffectsTest, AFreshRingColoursTheThreeByThreePixelsAroundItsCentre)
{
    SetEffectPixelFormat(1);
    // With one colour everywhere, a pixel that differs afterwards can only have been changed by a
    // ring.
    std::vector<uint16_t> pixels(9 * 9, FurtherPixel(1, 1, 1, true));
    TSprite* sprite = CreateSprite16(pixels.data(), 9, 9);
    CEffectWaterCircles circles;
    circles.Init(sprite, 9, 9, -1, 1, nullptr);
    // Clearing the timers takes the rings that Init set up out of play, so the nine changed pixels
    // come from the one ring filled in below. The loop has to run before that ring is written.
    for (auto& ring : circles.m_rings)
        ring.timer = 0;
    CEffectWaterCircles::TRing& ring = circles.m_rings[0];
    ring = {5, 4, 4, 1.0f, -0.2f, 1, 0, 0.2f, 0.6f, 1.0f, 2};
    int32_t changed = 0;
    const TSprite* out = circles.Apply(sprite, &changed);
    const uint8_t* base = SpritePixelBase(out);
    int touched = 0;
    for (int y = 0; y < 9; ++y) {
        const uint8_t* row = SpriteRowAt(out, y);
        for (int x = 0; x < 9; ++x) {
            // Indexing by 2 * x works because no source pixel is 0: each row is a single span from
            // column 0.
            const uint16_t p = uint16_t(SpriteRead16(RowPixels(base, row) + 2 * x));
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            if (p != pixels[0])
                ++touched;
            EXPECT_EQ(p != pixels[0], near) << x << ", " << y;
        }
    }
    EXPECT_EQ(touched, 9);
    circles.Release();
    FreeSprite(&sprite);
}

// 1000 frames of 10 ticks make 10000 ticks. After 5000 of them half the radius of 12 is left, and
// the two loops share one counter to prove the full length.
TEST_F(FurtherImageEffectsTest, AScorchLosesHalfItsRadiusInHalfItsFramesAndEndsAtTheLast)
{
    std::vector<uint16_t> pixels = FurtherPixels(true, false);
    CEffectFireballCrashImage scorch;
    const TFireballCrashParameters block = CentredScorch(1000, 10);
    // The raw kinds get no sprite but the width and height; the sprite scorch further down gets
    // its sprite and zeros for the size.
    scorch.Init(nullptr, kFurtherWidth, kFurtherHeight, -1, 1, &block);
    int ticks = 0;
    for (; ticks < 5000; ++ticks)
        ASSERT_EQ(scorch.Update(1), 0);
    int32_t changed = 0;
    const TSprite* out = scorch.Apply(AsRaw(pixels), &changed);
    // Radius 6 now: the light point is black, a pixel 6 away unchanged, one
    // 5 away darkened.
    EXPECT_EQ(RawAt(out, 16 * kFurtherWidth + 12), 0);
    EXPECT_EQ(RawAt(out, 16 * kFurtherWidth + 18), pixels[16 * kFurtherWidth + 18]);
    EXPECT_NE(RawAt(out, 16 * kFurtherWidth + 17), pixels[16 * kFurtherWidth + 17]);
    while (!scorch.Update(1))
        ++ticks;
    // The update that ends the scorch leaves the loop before the counter is raised, hence the 1
    // added here.
    EXPECT_EQ(ticks + 1, 10000);
}

TEST_F(FurtherImageEffectsTest, TheSpriteScorchRefusesAnotherImage)
{
    std::vector<uint16_t> pixels = FurtherPixels(true, true);
    TSprite* sprite = CreateSprite16(pixels.data(), kFurtherWidth, kFurtherHeight);
    // Both sprites hold the same pixels, so the refusal below must rest on which sprite is passed,
    // not on what it shows.
    TSprite* other = CreateSprite16(pixels.data(), kFurtherWidth, kFurtherHeight);
    CEffectFireballCrash scorch;
    const TFireballCrashParameters block = CentredScorch(10, 1);
    scorch.Init(sprite, 0, 0, -1, 1, &block);
    int32_t changed = 0;
    EXPECT_NE(scorch.Apply(sprite, &changed), sprite);
    // CatchFatal turns the fatal error into a result, so the test goes on and can still release
    // the scorch and both sprites.
    const FatalResult result = CatchFatal([&] { scorch.Apply(other, &changed); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Fireballcrash : Suspicious pointer mismatch (31)");
    scorch.Release();
    FreeSprite(&sprite);
    FreeSprite(&other);
}

// The parameter is the layout: 1 for 5-6-5, 0 for 5-5-5.
class FurtherImageEffectGoldenTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    void TearDown() override { SetEffectPixelFormat(1); }
};

TEST_P(FurtherImageEffectGoldenTest, TheKindsMatchTheirGoldenPictures)
{
    const bool is565 = GetParam() != 0;
    // The seed has to come before the first effect is set up. Effects that draw random numbers
    // share this one sequence, so adding or moving such an effect alters the pictures after it.
    SeedRand(is565 ? 77u : 78u);
    SetEffectPixelFormat(is565 ? 1 : 0);
    std::vector<uint16_t> raw = FurtherPixels(is565, false);
    std::vector<uint16_t> holed = FurtherPixels(is565, true);
    TSprite* sprite = CreateSprite16(holed.data(), kFurtherWidth, kFurtherHeight);
    std::vector<uint16_t> picture(size_t(kFurtherWidth * kFurtherPanels * kFurtherHeight), 0);
    PutRawPanel(picture, AsRaw(raw), 0, is565);

    CEffectWave wave;
    // The parameter is the number 5 itself carried in the pointer, not an address; it must not be
    // dereferenced.
    wave.Init(nullptr, kFurtherWidth, kFurtherHeight, -1, is565, reinterpret_cast<const void*>(intptr_t(5)));
    int32_t changed = 0;
    PutRawPanel(picture, wave.Apply(AsRaw(raw), &changed), 1, is565);
    wave.Release();

    const TDesaturateParameters half{0, 10, 1};
    CEffectDesaturate desaturate;
    desaturate.Init(sprite, 0, 0, -1, is565, &half);
    // With a delay of 0 each update is one step, so this shows step 6 of the 10 that lead to grey.
    for (int i = 0; i < 6; ++i)
        desaturate.Update(is565);
    changed = 0;
    PutSpritePanel(picture, desaturate.Apply(sprite, &changed), 2, is565);
    desaturate.Release();

    CEffectDesaturateImage desaturateRaw;
    desaturateRaw.Init(nullptr, kFurtherWidth, kFurtherHeight, -1, is565, &half);
    for (int i = 0; i < 6; ++i)
        desaturateRaw.Update(is565);
    changed = 0;
    PutRawPanel(picture, desaturateRaw.Apply(AsRaw(raw), &changed), 3, is565);
    desaturateRaw.Release();

    CEffectWaterCircles circles;
    circles.Init(sprite, kFurtherWidth, kFurtherHeight, -1, is565, nullptr);
    for (int i = 0; i < 4; ++i)
        circles.Update(is565);
    changed = 0;
    PutSpritePanel(picture, circles.Apply(sprite, &changed), 4, is565);
    circles.Release();

    const TFireballCrashParameters block = CentredScorch(4, 2);
    CEffectFireballCrash scorch;
    scorch.Init(sprite, 0, 0, -1, is565, &block);
    // Two updates make up one frame delay, so one of the four frames has gone by and the scorch is
    // past its full radius.
    for (int i = 0; i < 2; ++i)
        scorch.Update(is565);
    changed = 0;
    PutSpritePanel(picture, scorch.Apply(sprite, &changed), 5, is565);
    scorch.Release();

    // The raw scorch on plane 0 and on plane 1, at full radius.
    for (int plane = 0; plane <= 1; ++plane) {
        TFireballCrashParameters onPlane = CentredScorch(4, 2);
        onPlane.plane = plane;
        onPlane.planeSize = 8;
        onPlane.radius = 16.0f;
        onPlane.light[0] = plane == 0 ? -4.0f : 10.0f;
        onPlane.light[1] = plane == 0 ? -20.0f : -4.0f;
        onPlane.light[2] = plane == 0 ? 16.0f : -20.0f;
        CEffectFireballCrashImage rawScorch;
        // No update follows, which keeps the radius at its full 16.
        rawScorch.Init(nullptr, kFurtherWidth, kFurtherHeight, -1, is565, &onPlane);
        changed = 0;
        PutRawPanel(picture, rawScorch.Apply(AsRaw(raw), &changed), 6 + plane, is565);
        rawScorch.Release();
    }

    // The sprite was handed to several effects at Init, so it is freed only after the last of them
    // has been released.
    FreeSprite(&sprite);
    // The picture is 5-6-5 in both runs, but the 5-5-5 run has coarser green, so each layout needs
    // its own file.
    EXPECT_TRUE(MatchesGolden(is565 ? "further_effects_565.png" : "further_effects_555.png", picture,
                              kFurtherWidth * kFurtherPanels, kFurtherHeight));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FurtherImageEffectGoldenTest, testing::Values(1, 0));

} // namespace

// The further image effects without golden pictures: the snapshot's frozen
// copy, the outline's span ends, the value bars' gradient, the moving
// bands, the hologram's reserve, the overlay's frame modes, the afterglow's
// fading, and the lens flares' bitmaps.
#include "core/RandomTable.h"
#include "effects/FurtherImageEffects.h"
#include "effects/LensFlares.h"
#include "graphics/AlphaBlend.h"
#include "graphics/AnimationManager.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageManager.h"
#include "support/ManagerTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Checks effects by the colours and states they should give at a few chosen pixels and ticks, with
// no golden files. Most tests make a one-colour sprite, set an effect up on it, and alternate
// Update and Apply, since a new picture is due only after a tick. The expected colours are worked
// out in 5-6-5, the layout set before each test. The last tests leave the sprite effects and check
// the lens flare bitmaps on disk and the alpha blending onto a bare pixel surface.
uint16_t KindPixel(int red, int green, int blue)
{
    return uint16_t(red << 11 | green << 5 | blue);
}

// Pixel (x, y) of a sprite whose rows are whole spans from column 0.
uint16_t KindPixelAt(const TSprite* sprite, int x, int y)
{
    const uint8_t* row = SpriteRowAt(sprite, y);
    // The offset counts stored pixels, so a gap in the row would make it read a later column.
    return uint16_t(SpriteRead16(RowPixels(SpritePixelBase(sprite), row) + 2 * x));
}

class ImageEffectKindsTest : public testing::Test {
protected:
    void SetUp() override { SetEffectPixelFormat(1); }
    void TearDown() override { FreeSprite(&m_sprite); }

    // The fixture owns the sprite, so tests must not free it. Each call frees the sprite of the
    // call before, so an effect still using that one has to be released first.
    TSprite* Plain(int width, int height, uint16_t pixel)
    {
        std::vector<uint16_t> pixels(size_t(width * height), pixel);
        FreeSprite(&m_sprite);
        m_sprite = CreateSprite16(pixels.data(), width, height);
        return m_sprite;
    }

    TSprite* m_sprite = nullptr;
};

TEST_F(ImageEffectKindsTest, TheSnapshotShowsItsCopyUntilItEnds)
{
    TSprite* sprite = Plain(4, 4, KindPixel(3, 3, 3));
    CEffectSnapshot snapshot;
    // The copy is made during Init: it counts as applied before any Apply. With a lifetime of 2
    // the second update ends it, and from then on Apply hands the source back.
    snapshot.Init(sprite, 0, 0, 2, 1, nullptr);
    EXPECT_EQ(snapshot.m_applied, 1);
    int32_t changed = 0;
    TSprite* shown = snapshot.Apply(sprite, &changed);
    EXPECT_NE(shown, sprite);
    EXPECT_EQ(KindPixelAt(shown, 1, 1), KindPixel(3, 3, 3));
    EXPECT_EQ(snapshot.Update(1), 0);
    EXPECT_EQ(snapshot.m_applied, 1) << "the update leaves the copy standing";
    EXPECT_EQ(snapshot.Update(1), 1);
    EXPECT_EQ(snapshot.Apply(sprite, &changed), sprite);
    EXPECT_EQ(snapshot.m_applied, 0);
    snapshot.Release();
}

TEST_F(ImageEffectKindsTest, TheOutlineLightensThreePixelsAtEachSpanEnd)
{
    const struct {
        int width;
        std::vector<bool> lit;
    } cases[] = {
        {10, {true, true, true, false, false, false, false, true, true, true}},
        {5, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        TSprite* sprite = Plain(c.width, 1, KindPixel(0, 0, 1));
        CEffectOutline outline;
        outline.Init(sprite, 0, 0, -1, 1, nullptr);
        int32_t changed = 0;
        const TSprite* out = outline.Apply(sprite, &changed);
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(KindPixelAt(out, x, 0), c.lit[size_t(x)] ? KindPixel(18, 37, 19) : KindPixel(0, 0, 1))
                << "width " << c.width << ", column " << x;
        outline.Release();
    }
}

TEST_F(ImageEffectKindsTest, ABarFillsItsShareWithAGradientFromRed)
{
    TSprite* sprite = Plain(12, 4, KindPixel(10, 20, 10));
    // One bar, followed by its six numbers: it spans 10 columns and stands at 50 of 100, which
    // fills 5 of them.
    int32_t block[1 + 6] = {1, 0, 1, 10, 3, 50, 100};
    CEffectBars bars;
    bars.Init(sprite, 0, 0, -1, 1, block);
    int32_t changed = 0;
    const TSprite* out = bars.Apply(sprite, &changed);
    EXPECT_EQ(changed, 1);
    // Five columns of rows 1 and 2: o = 0.1 at the first, 0.82 at the last.
    EXPECT_EQ(KindPixelAt(out, 0, 1), KindPixel(28, 2, 1));
    EXPECT_EQ(KindPixelAt(out, 4, 2), KindPixel(13, 16, 8));
    EXPECT_EQ(KindPixelAt(out, 5, 1), KindPixel(10, 20, 10));
    EXPECT_EQ(KindPixelAt(out, 0, 0), KindPixel(10, 20, 10));
    EXPECT_EQ(KindPixelAt(out, 0, 3), KindPixel(10, 20, 10));
    // A new value draws again after the tick.
    block[5] = 100;
    bars.Update(1);
    changed = 0;
    out = bars.Apply(sprite, &changed);
    EXPECT_EQ(KindPixelAt(out, 9, 1), KindPixel(11, 18, 9));
    bars.Release();
}

TEST_F(ImageEffectKindsTest, TheWhiteBandClimbsAndStopsAtItsLastStep)
{
    TSprite* sprite = Plain(2, 20, KindPixel(0, 0, 1));
    CEffectWhiteOnlyBar band;
    // Lifetime 5: bands of 4 rows; the flag starts at the top position.
    band.Init(sprite, 0, 0, 5, 1, reinterpret_cast<const void*>(intptr_t(1)));
    int32_t changed = 0;
    // Position 5: centre row 0, half band 2: rows 0 and 1 lit, row 0 fully.
    const TSprite* out = band.Apply(sprite, &changed);
    EXPECT_EQ(KindPixelAt(out, 0, 0), KindPixel(16, 32, 24));
    EXPECT_EQ(KindPixelAt(out, 0, 1), KindPixel(8, 16, 13));
    EXPECT_EQ(KindPixelAt(out, 0, 2), KindPixel(0, 0, 1));
    // Three updates take the position from 5 to 2. Each position is worth 4 rows, so the centre
    // lies at (5 - 2) * 4 = 12.
    for (int i = 0; i < 3; ++i)
        band.Update(1);
    changed = 0;
    out = band.Apply(sprite, &changed);
    // Position 2: centre row 12.
    EXPECT_EQ(KindPixelAt(out, 0, 12), KindPixel(16, 32, 24));
    // Row 0 has its own colour again: the picture is drawn from the source each time, not on top
    // of the last one.
    EXPECT_EQ(KindPixelAt(out, 0, 0), KindPixel(0, 0, 1));
    band.Release();

    CEffectHealthBar health;
    health.Init(sprite, 0, 0, -1, 1, nullptr);
    EXPECT_FLOAT_EQ(health.m_colours[0][0], 0.44f);
    EXPECT_NEAR(health.m_colours[149][2], 1.0f, 0.01f);
    health.Release();
}

TEST_F(ImageEffectKindsTest, AHologramSourceBeyondItsReserveIsPassedOverWithItsWarning)
{
    SeedRand(5);
    // The temporary vector lives until the end of this statement, which is long enough for the
    // sprite to be built from it.
    TSprite* small = CreateSprite16(std::vector<uint16_t>(4, 0x1111).data(), 2, 2);
    CEffectHologram hologram;
    hologram.Init(small, 0, 0, -1, 1, nullptr);
    TSprite* large = Plain(40, 40, KindPixel(1, 1, 1));
    // Boxes shown earlier are cleared so that the list compared below holds this warning alone.
    Boxes().shown.clear();
    int32_t changed = 0;
    // The reserve is sized from the small sprite given to Init. A source too large for it leaves
    // the current image in place and returns it, with a warning instead of a fatal error.
    TSprite* before = hologram.m_newImage;
    EXPECT_EQ(hologram.Apply(large, &changed), before);
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Warning : Hologram out of mem"});
    // The refusal must not harm the effect: the small sprite still works for twenty more ticks.
    for (int i = 0; i < 20; ++i) {
        hologram.Update(1);
        changed = 0;
        EXPECT_EQ(hologram.Apply(small, &changed)->width, 2);
    }
    hologram.Release();
    FreeSprite(&small);
}

TEST_F(ImageEffectKindsTest, TheAfterglowFadesByEightAStep)
{
    TSprite* sprite = Plain(4, 3, KindPixel(31, 63, 31));
    CEffectAfterglow glow;
    glow.Init(sprite, 0, 0, 3, 1, nullptr);
    glow.Update(1);
    int32_t changed = 0;
    TSprite* picture = glow.Apply(sprite, &changed);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 20);
    EXPECT_EQ(picture->height, 3);
    EXPECT_EQ(glow.Apply(sprite, &changed), picture) << "cached until the next tick";
    glow.Update(1);
    EXPECT_EQ(glow.Update(1), 1);
    // Once over, this effect returns null and not the source as the snapshot does, so a caller has
    // to allow for having no picture.
    EXPECT_EQ(glow.Apply(sprite, &changed), nullptr);
    EXPECT_EQ(glow.Counter(), 3);
    glow.Release();
}

TEST_F(ImageEffectKindsTest, TheOverlayStepsItsFramesByMode)
{
    auto images = ImagesWithCounts({});
    CAnimationManager animations("", "", images.get(), kTestAnimationLists, 0x3FFu);
    // The global points at a local object, so it has to be cleared before the test returns. Only
    // EXPECT checks are used in between, so no failed check can leave early and skip that.
    g_AnimationManager = &animations;
    std::vector<TSprite*> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(CreateSprite16(std::vector<uint16_t>(4, KindPixel(31, 0, 0)).data(), 2, 2));
    const int32_t animation =
        animations.AddGeneratedAnimation(frames.data(), 3, nullptr, nullptr, 2, 1, nullptr, nullptr, nullptr);
    // The frames can go at once because the animation keeps its own pixels; the overlays below
    // still draw from it.
    for (TSprite*& frame : frames)
        FreeSprite(&frame);
    TSprite* sprite = Plain(6, 6, KindPixel(0, 0, 31));
    // Each list holds the frame after every update, starting from frame 0 of 3. Mode 0 halts on
    // the last frame and finishes, mode 1 wraps from 2 to 0, and mode 2 runs back and forth
    // without showing an end frame twice.
    const struct {
        int32_t mode;
        std::vector<int32_t> frames;
        bool finishes;
    } cases[] = {
        {0, {1, 2, 2}, true},
        {1, {1, 2, 0, 1}, false},
        {2, {1, 2, 1, 0, 1, 2}, false},
    };
    for (const auto& c : cases) {
        const TAnimOverlayParameters block{animation, 2, 3, 3, c.mode};
        CEffectAnimOverlay overlay;
        overlay.Init(sprite, 0, 0, -1, 1, &block);
        int32_t changed = 0;
        const TSprite* out = overlay.Apply(sprite, &changed);
        // A 2 × 2 frame centred on (3, 3) covers columns and rows 2 and 3, so (2, 2) is its top
        // left pixel.
        EXPECT_EQ(KindPixelAt(out, 2, 2), KindPixel(31, 0, 0)) << "the frame lies centred on (3, 3)";
        EXPECT_EQ(KindPixelAt(out, 0, 0), KindPixel(0, 0, 31));
        std::vector<int32_t> seen;
        int finished = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            finished = overlay.Update(1);
            seen.push_back(overlay.Frame());
        }
        EXPECT_EQ(seen, c.frames) << "mode " << c.mode;
        EXPECT_EQ(finished != 0, c.finishes);
        overlay.Release();
    }
    g_AnimationManager = nullptr;
}

// A one-byte-a-pixel bitmap file as OpenBmpFile reads it.
void WriteLensBitmap(const std::string& path, int32_t width, int32_t height, uint8_t value)
{
    // Just the signature, the offset of the pixels (54, right after the header), the width at 18
    // and the height at 22 are filled in; the rest stays 0. Rows follow one another without
    // padding, so a 3 × 3 file has nine pixel bytes.
    std::vector<uint8_t> bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes[10] = 54;
    std::memcpy(&bytes[18], &width, 4);
    std::memcpy(&bytes[22], &height, 4);
    bytes.insert(bytes.end(), size_t(width * height), value);
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST_F(ImageEffectKindsTest, LensFlaresReadTheirBitmapsOrEndTheProgram)
{
    TempDir dir;
    std::filesystem::create_directories("static/lenz");
    CLensFlares flares;
    // This has to run before the files are written: the first flare is missing, and its name is
    // the one reported. The same object then loads normally once all fifteen files exist.
    const FatalResult missing = CatchFatal([&] { flares.Load(); });
    EXPECT_TRUE(missing.raised);
    EXPECT_EQ(missing.text, "Can't read static\\lenz\\flare0.bmp");
    for (int i = 0; i < 5; ++i)
        WriteLensBitmap("static/lenz/flare" + std::to_string(i) + ".bmp", 4, 2, uint8_t(50 * i));
    for (int i = 0; i < 10; ++i)
        WriteLensBitmap("static/lenz/shine" + std::to_string(i) + ".bmp", 3, 3, 255);
    flares.Load();
    EXPECT_EQ(flares.FlareCount(), 5);
    EXPECT_EQ(flares.ShineCount(), 10);
}

TEST_F(ImageEffectKindsTest, AFlareIsAddedFlippedAndClippedToTheSurface)
{
    std::vector<uint16_t> pixels(4 * 3, 0);
    const TBlendSurface surface{pixels.data(), 4, 3, 8, 1};
    const uint8_t alpha[3 * 2] = {255, 0, 0, 0, 0, 128};
    BlendAlphaRect(surface, alpha, 3, 2, 2, 1, 1, 1);
    // Flipped both ways the full byte lands on the bottom right; the
    // column beyond the surface is clipped.
    EXPECT_EQ(pixels[1 * 4 + 2], KindPixel(15, 31, 15));
    EXPECT_EQ(pixels[2 * 4 + 3], 0);
    const uint8_t* planes[3] = {alpha, alpha, alpha};
    // Each plane feeds one channel, weighted by its value: 256 lets the byte through in full,
    // while 0 keeps green out altogether.
    const int32_t values[3] = {256, 0, 256};
    std::vector<uint16_t> second(4 * 3, 0);
    BlendAlphaRect2({second.data(), 4, 3, 8, 1}, planes, 3, 2, 0, 0, values);
    EXPECT_EQ(second[0], KindPixel(31, 0, 31));
}

} // namespace

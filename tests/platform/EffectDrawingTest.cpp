// The renderer's effect draws: tinted 8-bit maps, additive and alpha
// pictures, and the glow lines, squares and quads that brighten the
// picture under them.
#include "graphics/Sprite.h"
#include "platform/render/renderer/EffectDrawing.h"
#include "platform/render/renderer/SoftRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kFxSize = 16;

// The pixels start black and are packed 5-6-5. Target() points into the vector, so the canvas must
// outlive the target and the vector must not be resized while one is in use.
struct TFxCanvas {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kFxSize) * kFxSize, 0);
    // The stride is counted in pixels and equals the width, so rows follow each other with no
    // padding.
    PixelTarget Target() { return {pixels.data(), kFxSize, kFxSize, kFxSize, true}; }
    uint16_t At(int x, int y) const { return pixels[size_t(y) * kFxSize + size_t(x)]; }
    // Red sits in the top five bits of a 16-bit value, so the shift alone isolates it; green and
    // blue need a mask.
    int Red(int x, int y) const { return At(x, y) >> 11; }
    int Green(int x, int y) const { return At(x, y) >> 5 & 0x3F; }
    int Blue(int x, int y) const { return At(x, y) & 0x1F; }
    // Counts pixels that are not 0, so the result only means "drawn" on a canvas that began black.
    int Lit() const
    {
        int lit = 0;
        for (uint16_t p : pixels)
            lit += p != 0;
        return lit;
    }
};

TEST(EffectDrawingTest, EightBitMapsAreTintedAddedOrBlendedAndMirrored)
{
    // A 3 x 1 map: full, half, none.
    const uint8_t map[3] = {255, 128, 0};
    TSprite* sprite = CreateSprite8(map, 3, 1);
    struct TCase {
        int32_t flags;
        int32_t alpha;
        uint16_t under;
        int fullX;
        int fullRed;
        int halfRed;
    };
    // The map is drawn at x 2, so it covers 2 to 4 and mirroring moves the full pixel from 2 to 4.
    // At alpha 255 the value 128 gives about half of 31, so 15; alpha 128 halves both results
    // again, to 15 and 7. Over a red of 16, adding the half pixel gives 16 + 15 = 31, while
    // blending goes about halfway from 16 to 31 and gives 24.
    const TCase cases[] = {
        {kEffectTinted8, 255, 0, 2, 31, 15},
        {kEffectTinted8 | kEffectMirrorX, 255, 0, 4, 31, 15},
        {kEffectTinted8, 128, 0, 2, 15, 7},
        // Over a half-red background: added saturates, blended reaches the colour.
        {kEffectTinted8, 255, 16 << 11, 2, 31, 31},
        {kEffectAlpha8, 255, 16 << 11, 2, 31, 24},
    };
    for (const TCase& c : cases) {
        TFxCanvas canvas;
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), c.under);
        DrawEffectSprite(canvas.Target(), sprite, 2, 5, c.flags, c.alpha, 0xFF0000);
        EXPECT_EQ(canvas.Red(c.fullX, 5), c.fullRed) << c.flags << " alpha " << c.alpha;
        // The middle of three pixels is its own mirror image, so x 3 holds the half value in
        // mirrored rows too.
        EXPECT_EQ(canvas.Red(3, 5), c.halfRed) << c.flags << " alpha " << c.alpha;
        EXPECT_EQ(canvas.Green(c.fullX, 5), 0);
        EXPECT_EQ(canvas.At(2, 4), c.under) << "nothing outside the map";
    }
    // The cases share one sprite, so it is freed only after the last of them.
    FreeSprite(&sprite);
}

TEST(EffectDrawingTest, SixteenBitPicturesAreAddedOrWeighedByAlpha)
{
    const uint16_t blue = 0x001F;
    TSprite* sprite = CreateSprite16(&blue, 1, 1);
    TFxCanvas added;
    std::fill(added.pixels.begin(), added.pixels.end(), uint16_t(0x0010));
    // The colour argument is 0 and blue is still expected: a 16-bit picture brings its own
    // colours, unlike the tinted maps.
    DrawEffectSprite(added.Target(), sprite, 1, 1, kEffectAdditive16, 128, 0);
    EXPECT_EQ(added.Blue(1, 1), 31) << "16 + 31 / 2, saturating";
    TFxCanvas weighed;
    // With no flag set the picture is weighed against the background. Over black, 31 * 128 / 256
    // is 15.5, cut to 15.
    DrawEffectSprite(weighed.Target(), sprite, 1, 1, 0, 128, 0);
    EXPECT_EQ(weighed.Blue(1, 1), 15);
    // This draws one pixel to the right of the dot above, where the canvas is still black, so any
    // colour written would show.
    DrawEffectSprite(weighed.Target(), sprite, 2, 1, 0, 0, 0);
    EXPECT_EQ(weighed.At(2, 1), 0) << "alpha 0 draws nothing";
    FreeSprite(&sprite);
}

TEST(EffectDrawingTest, GlowsBrightenOnlyWhatTheyCover)
{
    // Glow colours are 16-bit pixel values, while DrawEffectSprite takes its tint as 24-bit red,
    // green and blue.
    const int32_t white = 0xFFFF;
    TFxCanvas line;
    // Both ends belong to the line: x 13 must be fully lit and x 14 must stay dark.
    DrawGlowLine(line.Target(), 2, 8, 13, 8, white, 3, 3);
    for (int x = 2; x <= 13; ++x)
        EXPECT_EQ(line.Red(x, 8), 31) << x;
    EXPECT_GT(line.Red(5, 9), 0) << "the edge of a wide line";
    EXPECT_LT(line.Red(5, 9), 31);
    EXPECT_EQ(line.At(5, 11), 0);
    EXPECT_EQ(line.At(14, 8), 0);

    // A line growing from nothing: narrow at its start, wide at its end.
    TFxCanvas tapered;
    // The last two arguments are the widths at the start and at the end. Row 4 is four pixels off
    // the axis, within half of 9, so it is lit at x 14.
    DrawGlowLine(tapered.Target(), 1, 8, 14, 8, white, 0, 9);
    EXPECT_EQ(tapered.At(1, 7), 0);
    EXPECT_GT(tapered.Red(14, 4), 0);

    TFxCanvas square;
    DrawGlowSquare(square.Target(), 4, 4, 12, 12, 0x001F);
    EXPECT_GT(square.Blue(8, 8), square.Blue(5, 8)) << "brightest in the middle";
    EXPECT_EQ(square.At(3, 8), 0);
    EXPECT_EQ(square.Red(8, 8), 0);

    TFxCanvas quad;
    // Each corner is x, y and a 16-bit colour, going round the quad from the top left. The colours
    // mix between corners, so rows near the top stay redder than rows near the bottom.
    const int32_t corners[4][3] = {{2, 2, 0xF800}, {13, 2, 0xF800}, {13, 13, 0x001F}, {2, 13, 0x001F}};
    DrawGlowQuad(quad.Target(), corners);
    EXPECT_GT(quad.Red(7, 3), quad.Red(7, 12)) << "red at the top";
    EXPECT_GT(quad.Blue(7, 12), quad.Blue(7, 3)) << "blue at the bottom";
    // The corners at 2 and 13 are both inside the quad, which makes 12 pixels a side.
    EXPECT_EQ(quad.Lit(), 12 * 12) << "every pixel of the square once, none outside";
    EXPECT_EQ(quad.At(1, 1), 0);
}

TEST(EffectDrawingTest, TheRendererDrawsEffectsAndGlowsWithTheFrame)
{
    // A surface held in memory, so the finished frame can be read back from its vector. Lock
    // reports success and there is nothing to unlock.
    class CFxSurface : public VorskedSurface {
    public:
        std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kFxSize) * kFxSize, 0);
        int32_t Lock() override { return 1; }
        void Unlock() override {}
        uint16_t* PixelAddress(int32_t x, int32_t y) override { return pixels.data() + y * kFxSize + x; }
        uint16_t* Pixels() override { return pixels.data(); }
        int32_t CopyPixels(uint16_t*, int32_t, int32_t, int32_t, int32_t) override { return 0; }
        int32_t Width() override { return kFxSize; }
        int32_t Height() override { return kFxSize; }
        // The pitch is in bytes, two for each pixel, so 32 here; the stride of a PixelTarget
        // counts pixels.
        int32_t Pitch() override { return kFxSize * 2; }
    };
    CFxSurface surface;
    CSoftRenderer renderer;
    const uint8_t map[1] = {255};
    TSprite* dot = CreateSprite8(map, 1, 1);
    // The surface is not handed over until RenderToSurface, so the two draws have to be kept with
    // the frame until then, and the pixels are checked only afterwards.
    renderer.BeginFrame();
    renderer.DrawEffectSprite(dot, 3, 3, 5, 100, 4, kEffectTinted8, 255, 0x00FF00);
    renderer.GlowSquare(8, 8, 12, 12, 0xF800);
    renderer.RenderToSurface(&surface);
    // Full map strength with a pure green tint gives the highest six-bit green, 63.
    EXPECT_EQ(surface.pixels[3 * kFxSize + 3] >> 5 & 0x3F, 63);
    EXPECT_NE(surface.pixels[10 * kFxSize + 10], 0);
    FreeSprite(&dot);
}

} // namespace

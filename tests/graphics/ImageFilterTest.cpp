/*
 * Checks the image filters in the 5-6-5 and 5-5-5 layouts against values worked out by hand,
 * against a second implementation or against the filters' own lookup tables. Raw-image filters
 * that allocate their output run through Made, while sprite filters are checked by decoding the
 * sprite they wrote. The pixel layout, the gamma table, the polar tables and the random sequence
 * are shared by the whole process. Tests therefore choose the layout or reseed before a call, and
 * the fixture puts 5-6-5 back afterwards.
 */
#include "SpriteTestUtil.h"

#include "graphics/ImageFilter.h"

#include "core/Memory.h"
#include "core/RandomTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Image = std::vector<uint16_t>;

constexpr uint16_t FilterRgb565(int r, int g, int b)
{
    return uint16_t(r << 11 | g << 5 | b);
}

// The top bit stays clear, so valid pixels are below 0x8000.
constexpr uint16_t Rgb555(int r, int g, int b)
{
    return uint16_t(r << 10 | g << 5 | b);
}

// Runs a filter that makes its output image and hands it back as a vector.
template <class F>
Image Made(int count, F filter)
{
    // The null pointer asks the filter to allocate. The filter must make at least `count` pixels,
    // which are copied out before the buffer is freed.
    uint16_t* out = nullptr;
    filter(&out);
    Image image(out, out + count);
    MemFree(out);
    return image;
}

class ImageFilterTest : public testing::Test {
protected:
    // Runs even when an assertion ends the test early, so a switch to 5-5-5 can't leak into the
    // next test.
    void TearDown() override { SetFilterPixelLayout(1); }
};

} // namespace

TEST_F(ImageFilterTest, GreyKeepsVisiblePixelsVisible)
{
    struct Case {
        const char* name;
        int is565;
        uint16_t in, out;
    };
    // 2113 is grey level 1 in 5-6-5 (red 1, green 2, blue 1) and 1057 the same in 5-5-5, so a
    // multiple of either is a level. Green is halved to five bits first. Full red gives level 9,
    // in line with 31 × 0.299 = 9.27. A little blue would round to 0, the value of a transparent
    // pixel, and is raised to 1.
    const Case cases[] = {
        {"black", 1, 0, 0},
        {"a little blue", 1, FilterRgb565(0, 0, 1), 2113},
        {"white", 1, 0xFFFF, 31 * 2113},
        {"red", 1, FilterRgb565(31, 0, 0), 9 * 2113},
        {"green halved", 1, FilterRgb565(31, 30, 31), 21 * 2113},
        {"white 5-5-5", 0, 0x7FFF, 31 * 1057},
        {"a little blue 5-5-5", 0, Rgb555(0, 0, 1), 1057},
    };
    for (const Case& c : cases) {
        SetFilterPixelLayout(c.is565);
        const Image in = {c.in};
        EXPECT_EQ(Made(1, [&](uint16_t** out) { GreyImage(in.data(), out, 1, 1); }), Image{c.out}) << c.name;
    }
    // An output image that exists is written in place.
    SetFilterPixelLayout(1);
    Image in = {0xFFFF, 0};
    Image out(2, 7);
    uint16_t* target = out.data();
    EXPECT_EQ(GreyImage(in.data(), &target, 2, 1), out.data());
    EXPECT_EQ(out, (Image{31 * 2113, 0}));
}

TEST_F(ImageFilterTest, AddImagesClampsEachChannel)
{
    // The second pixel shows the clamp on one channel alone: 10 + 4 = 14, 20 + 40 = 60, and 5 + 30
    // stops at 31.
    const Image a = {0xFFFF, FilterRgb565(10, 20, 5), FilterRgb565(3, 3, 3)};
    const Image b = {0xFFFF, FilterRgb565(4, 40, 30), FilterRgb565(3, 3, 3)};
    EXPECT_EQ(Made(3, [&](uint16_t** out) { AddImages(a.data(), b.data(), out, 3, 1, 1, 1, 1, 0xFFFF, 0xFFFF); }),
              (Image{0xFFFF, FilterRgb565(14, 60, 31), FilterRgb565(6, 6, 6)}));
    // The three numbers after the size divide red, green and blue, and the two masks choose which
    // bits of each image take part. The second image gives only its blue here, so (3, 3, 3) twice
    // becomes 3/2 = 1, 3/2 = 1 and 3 + 3 = 6.
    EXPECT_EQ(Made(3, [&](uint16_t** out) { AddImages(a.data(), b.data(), out, 3, 1, 2, 2, 1, 0xFFFF, 0x001F); }),
              (Image{FilterRgb565(15, 31, 31), FilterRgb565(5, 10, 31), FilterRgb565(1, 1, 6)}));
    SetFilterPixelLayout(0);
    const Image c = {0x7FFF};
    EXPECT_EQ(Made(1, [&](uint16_t** out) { AddImages(c.data(), c.data(), out, 1, 1, 1, 1, 1, 0xFFFF, 0xFFFF); }),
              (Image{0x7FFF}));
}

TEST_F(ImageFilterTest, ReliefShadesEdges)
{
    // Bright bottom row under dark rows: lit from below and the side.
    const Image grey = {0, 0, 0, 0, 0, 0, 31, 31, 31};
    // Of the nine pixels only the centre has neighbours on all sides, and the border stays 0.
    const Image relief = Made(9, [&](uint16_t** out) { ReliefImage(grey.data(), nullptr, out, 3, 3, 0, 2.0, 0.3); });
    EXPECT_EQ(relief, (Image{0, 0, 0, 0, 28 * 2113, 0, 0, 0, 0}));
    // Lit from the opposite side the same edge is dark.
    const Image flipped = {31, 31, 31, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Made(9, [&](uint16_t** out) { ReliefImage(flipped.data(), nullptr, out, 3, 3, 0, 2.0, 0.3); }),
              Image(9, 0));
    // Without a slope there is no relief, whatever the brightness, so an even grey turns black.
    const Image flat(16, 9 * 2113);
    EXPECT_EQ(Made(16, [&](uint16_t** out) { ReliefImage(flat.data(), nullptr, out, 4, 4, 0, 2.0, 0.3); }),
              Image(16, 0));
}

TEST_F(ImageFilterTest, DripColoursTheFigureIcy)
{
    // Fewer than 21 rows: no drips, only the colouring.
    const Image block(6 * 4, FilterRgb565(10, 20, 5));
    // The filter allocates its result and the caller frees it. Red and green drop by one and blue
    // rises from 5 to 14.
    uint16_t* result = DripImage(block.data(), 6, 4);
    EXPECT_EQ(Image(result, result + 24), Image(24, FilterRgb565(9, 19, 14)));
    MemFree(result);
}

TEST_F(ImageFilterTest, DripsHangBelowTheFigure)
{
    // Only rows 0 to 11 are filled, so a pixel that isn't 0 from row 12 down must belong to a
    // drip.
    const int width = 40, height = 40;
    Image figure(size_t(width) * height, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < width; ++x)
            figure[size_t(y * width + x)] = FilterRgb565(10, 20, 5);
    // The drips come from the shared random sequence. It is seeded again before the second call,
    // since the first one has moved it on.
    SeedRand(5);
    uint16_t* first = DripImage(figure.data(), width, height);
    SeedRand(5);
    uint16_t* second = DripImage(figure.data(), width, height);
    const Image a(first, first + figure.size());
    EXPECT_EQ(a, Image(second, second + figure.size()));
    int drips = 0;
    for (int y = 12; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!a[size_t(y * width + x)])
                continue;
            ++drips;
            EXPECT_LE(y, 12 + 9) << x; // no drip is longer than 9
        }
    }
    EXPECT_GT(drips, 0);
    MemFree(first);
    MemFree(second);

    // Tall and narrow: the scan runs past row ends but never past the image.
    const Image tall(size_t(3) * 80, FilterRgb565(4, 4, 4));
    Image gappy = tall;
    for (int y = 0; y < 80; y += 2)
        gappy[size_t(y * 3 + 1)] = 0;
    // No pixels are compared here. The call only has to finish without leaving the image, and gaps
    // in every other row give it many edges to scan.
    uint16_t* narrow = DripImage(gappy.data(), 3, 80);
    MemFree(narrow);
}

TEST_F(ImageFilterTest, SpriteCrossFadesAndMaskBlends)
{
    const Image pa = {FilterRgb565(0, 0, 0) | 1, FilterRgb565(31, 63, 31), FilterRgb565(10, 10, 10)};
    const Image pb = {FilterRgb565(31, 63, 30), FilterRgb565(0, 0, 1), FilterRgb565(20, 30, 10)};
    SpritePtr a(CreateSprite16(pa.data(), 3, 1));
    SpritePtr b(CreateSprite16(pb.data(), 3, 1));
    SpritePtr out(CreateSprite16(pa.data(), 3, 1));
    struct Case {
        float factor;
        Image expected;
    };
    // Factors are clamped to 0 to 1, so -2 gives the first sprite and 1.5 the second. At 0.5
    // halves round up: (0 + 31)/2 = 15.5 becomes 16.
    const Case cases[] = {
        {1.5f, pb},
        {1.0f, pb},
        {0.0f, pa},
        {-2.0f, pa},
        {0.5f, {FilterRgb565(16, 32, 16), FilterRgb565(16, 32, 16), FilterRgb565(15, 20, 10)}},
    };
    for (const Case& c : cases) {
        CrossFadeSprites(a.get(), b.get(), out.get(), c.factor, 1);
        EXPECT_EQ(Decode<uint16_t>(out.get()), c.expected) << c.factor;
    }

    const Image white = {0xFFFF, 0xFFFF, 0xFFFF};
    const Image dark = {FilterRgb565(2, 2, 2), FilterRgb565(2, 2, 2), FilterRgb565(2, 2, 2)};
    SpritePtr w(CreateSprite16(white.data(), 3, 1));
    SpritePtr d(CreateSprite16(dark.data(), 3, 1));
    // A mask byte m weighs the second sprite by m and the first by 255 - m, and the sum is divided
    // by 256. For 128 that is (2 × 127 + 31 × 128) / 256 = 16.
    const uint8_t mask[] = {255, 0, 128};
    BlendByMask(d.get(), w.get(), out.get(), mask, 1);
    // Weights add up to 255: mask 255 gives B × 255 / 256, rounded down.
    EXPECT_EQ(Decode<uint16_t>(out.get()), (Image{FilterRgb565(30, 62, 30), FilterRgb565(1, 1, 1), FilterRgb565(16, 32, 16)}));
    const Image white555 = {0x7FFF, 0x7FFF, 0x7FFF};
    SpritePtr w5(CreateSprite16(white555.data(), 3, 1));
    // Even blending a sprite with itself loses a little: 31 × 255 / 256 = 30, whatever the mask.
    BlendByMask(w5.get(), w5.get(), out.get(), mask, 0);
    EXPECT_EQ(Decode<uint16_t>(out.get()), Image(3, Rgb555(30, 30, 30)));
}

TEST_F(ImageFilterTest, ImageCrossFadeFormsAgreeAndWriteEveryPixel)
{
    // A fixed seed keeps the pictures the same in each run, so a failure can be repeated from the
    // four traced values.
    std::mt19937 random(9);
    for (int is565 : {1, 0}) {
        // An MMX register holds four 16-bit pixels, so the widths lie on and around multiples of
        // four to exercise the leftover pixels of a row.
        for (int width : {1, 3, 4, 7, 8, 9, 17}) {
            for (int extra : {0, 2}) {
                // -5 and 300 lie outside the range and must act as plain copies of the first and
                // second image, like 0 and 255.
                for (int factor : {-5, 0, 1, 77, 128, 254, 255, 300}) {
                    SCOPED_TRACE(std::to_string(is565) + " " + std::to_string(width) + " " + std::to_string(extra) +
                                 " " + std::to_string(factor));
                    const int height = 3;
                    Image a(size_t(width) * height), b(size_t(width) * height);
                    for (uint16_t& p : a)
                        p = uint16_t(is565 ? random() : random() & 0x7FFF);
                    for (uint16_t& p : b)
                        p = uint16_t(is565 ? random() : random() & 0x7FFF);
                    // The sources are packed tightly, but an output row is `extra` pixels longer.
                    // The fill value shows whether anything is written into that gap.
                    Image plain(size_t(width + extra) * height, 0xDEAD), vector = plain;
                    CrossFadeImagesPlain(a.data(), b.data(), plain.data(), width, height, extra, factor, is565);
                    CrossFadeImagesMMX(a.data(), b.data(), vector.data(), width, height, extra, factor, is565);
                    EXPECT_EQ(vector, plain);
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width + extra; ++x) {
                            const uint16_t p = plain[size_t(y * (width + extra) + x)];
                            if (x >= width) {
                                EXPECT_EQ(p, 0xDEAD); // the gap between rows is left alone
                                continue;
                            }
                            const uint16_t pa = a[size_t(y * width + x)], pb = b[size_t(y * width + x)];
                            // Only the copies and equal pixels have a known result. For other
                            // pixels this compares p with itself, and the agreement of the two
                            // forms above is the real check.
                            const uint16_t same = factor <= 0 ? pa : factor >= 255 || pa == pb ? pb : p;
                            EXPECT_EQ(p, same); // copies, and equal pixels kept by the rounding
                        }
                    }
                    Image chosen(plain.size(), 0xDEAD);
                    // Must give the same pixels as the explicit forms, so callers need not care
                    // which one does the work.
                    CrossFadeImages(a.data(), b.data(), chosen.data(), width, height, extra, factor, is565);
                    EXPECT_EQ(chosen, plain);
                }
            }
        }
    }
}

TEST_F(ImageFilterTest, GammaTable)
{
    // A value of 0.5 maps each pixel to itself.
    BuildGammaTable(0.5);
    // The pointer is fetched once and read again after each rebuild, so BuildGammaTable has to
    // refill the same table in place.
    const uint16_t* table = GetGammaTable();
    for (int v = 0; v < 65536; ++v)
        ASSERT_EQ(table[v], v) << v;
    SetFilterPixelLayout(0);
    BuildGammaTable(0.5);
    // Pixels in 5-5-5 have 15 bits, so only the lower half of the table is checked.
    for (int v = 0; v < 0x8000; ++v)
        ASSERT_EQ(table[v], v) << v;

    SetFilterPixelLayout(1);
    BuildGammaTable(0.25); // exponent 2: the middle darkens, the ends stay
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[0xFFFF], 0xFFFF);
    // With exponent 2 a red of 16 falls to about (16/31)² × 31 = 8.
    EXPECT_LT(table[FilterRgb565(16, 32, 16)] >> 11, 16);
    const Image pixels = {FilterRgb565(16, 32, 16), 0xFFFF};
    SpritePtr sprite(CreateSprite16(pixels.data(), 2, 1));
    ApplyGammaTableToSprite(sprite.get());
    EXPECT_EQ(Decode<uint16_t>(sprite.get()), (Image{table[pixels[0]], 0xFFFF}));
    Image image = pixels;
    ApplyGammaTableToImage(image.data(), 2);
    EXPECT_EQ(image, (Image{table[pixels[0]], 0xFFFF}));
    // The table is shared and TearDown restores only the layout, so the neutral table is put back
    // by hand.
    BuildGammaTable(0.5);
}

TEST_F(ImageFilterTest, PolarTables)
{
    InitFilterTablesOnce();
    ASSERT_EQ(g_FilterTablesReady, 1);
    // The centre of the tables is row 63, column 63, and distances are rounded down: 89.1 becomes
    // 89.
    EXPECT_EQ(g_FilterDistance[63][63], 0);
    EXPECT_EQ(g_FilterDistance[63][127], 64);
    EXPECT_EQ(g_FilterDistance[0][0], 89); // √(2 × 63²) = 89.1
    // A full turn has 128 steps. The point to the right of the centre gets 64, and a quarter turn
    // adds 32, which truncation leaves at 95 instead of 96.
    EXPECT_EQ(g_FilterAngle[63][127], 64);
    EXPECT_EQ(g_FilterAngle[127][63], 95); // a quarter turn on
    // Distance and angle are both 64 at this point, which gives int(16 × 81.48733) = 1303.
    EXPECT_EQ(g_FilterSpiral[63][127], int((64 * 0.15 + 64 * 0.1) * 81.48733));
    EXPECT_EQ(g_FilterScaledDistance[63][127], int(64 * 16.297466));
    // These tables go the other way, from [distance][angle] to a column and a row. At distance 0
    // the angle makes no difference, and their centre is 64, not 63.
    EXPECT_EQ(g_FilterPolarX[0][5], 64);
    EXPECT_EQ(g_FilterPolarY[0][5], 64);
    // A full turn has 512 entries here, so 128 is the peak and 384 the trough.
    EXPECT_EQ(g_FilterSine[0], 120);
    EXPECT_EQ(g_FilterSine[128], 239); // (sin + 1) × 120 truncated just below 240
    EXPECT_EQ(g_FilterSine[384], 0);
}

TEST_F(ImageFilterTest, VortexAndBlur)
{
    Image source(128 * 128);
    // The values run from 1 to 16384, each of them different and none 0, so a black output pixel
    // can't be a copied one and a wrong source position shows up.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t(i + 1);
    Image out(128 * 128, 0xAAAA);
    // With step 0 the picture is just the source looked up through the polar tables, and whatever
    // is farther than 63 from the centre is black.
    RenderVortexImage(source.data(), out.data(), 128, 128, 0);
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 128; ++column) {
            const int d = g_FilterDistance[row][column];
            const int k = g_FilterAngle[row][column];
            const uint16_t expected =
                d > 63 ? 0 : source[size_t(g_FilterPolarY[d][k] * 128 + g_FilterPolarX[d][k])];
            ASSERT_EQ(out[size_t(row * 128 + column)], expected) << row << "," << column;
        }
    }
    // With a large step the middle turns black.
    RenderVortexImage(source.data(), out.data(), 128, 128, 40);
    EXPECT_EQ(out[63 * 128 + 63], 0);
    // The corner lies 89 from the centre, outside the disc, so it is black at either step.
    EXPECT_EQ(out[0], 0);

    Image flat(128 * 128, FilterRgb565(8, 16, 24));
    Image blurred(128 * 128, 0x1111);
    BlurImage128(flat.data(), blurred.data());
    // The first and last rows are not written. Callers that need them must fill them themselves.
    EXPECT_EQ(blurred[0], 0x1111);
    EXPECT_EQ(blurred[128 * 127 + 5], 0x1111);
    // The weights, 1/2 and four times 1/8, add up to 1, so an even colour stays as it is.
    EXPECT_EQ(blurred[128 * 5 + 7], FilterRgb565(8, 16, 24));
    Image dot(128 * 128, 0);
    dot[128 * 10 + 10] = FilterRgb565(16, 32, 16);
    BlurImage128(dot.data(), blurred.data());
    EXPECT_EQ(blurred[128 * 10 + 10], FilterRgb565(8, 16, 8));
    EXPECT_EQ(blurred[128 * 9 + 10], FilterRgb565(2, 4, 2));
    EXPECT_EQ(blurred[128 * 10 + 11], FilterRgb565(2, 4, 2));
    // Diagonal neighbours get nothing.
    EXPECT_EQ(blurred[128 * 9 + 9], 0);
    FilterNoOp(1, 2, 3, 4, 5, 6, 7, 8, 9);
}

TEST_F(ImageFilterTest, OutlineGlowSurroundsTheSprite)
{
    const uint16_t centre = FilterRgb565(31, 63, 31);
    SpritePtr dot(CreateSprite16(&centre, 1, 1));
    SpritePtr glow(MakeOutlineGlow(dot.get(), 2, FilterRgb565(0, 0, 0)));
    // A side grows by twice the radius plus 4: 1 + 4 + 4 = 9. The sprite starts at radius + 2, so
    // its only pixel lands on (4, 4).
    ASSERT_EQ(glow->width, 9);
    ASSERT_EQ(glow->height, 9);
    const Image picture = Decode<uint16_t>(glow.get());
    // The pixel itself is half the way to the glow colour (distance 0).
    EXPECT_EQ(picture[4 * 9 + 4], FilterRgb565(15, 31, 15));
    // Only the window of rows and columns 2 to 5 around it can be touched,
    // and the glow there is black: transparent.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(picture[size_t(y * 9 + x)], x == 4 && y == 4 ? picture[4 * 9 + 4] : 0) << x << "," << y;
    // A visible glow colour shows the window's limits: it begins at row and column 2 and stops
    // before 6, reaching two pixels back but only one forward.
    SpritePtr coloured(MakeOutlineGlow(dot.get(), 2, FilterRgb565(0, 63, 0)));
    const Image lit = Decode<uint16_t>(coloured.get());
    EXPECT_NE(lit[2 * 9 + 2], 0);
    EXPECT_EQ(lit[1 * 9 + 1], 0);
    EXPECT_EQ(lit[6 * 9 + 6], 0);
}

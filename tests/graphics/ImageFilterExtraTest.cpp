/*
 * Checks image filters on tiny pictures whose results can be worked out by hand. The first two
 * tests call filters on raw pixel arrays, the third calls their sprite forms, where Row builds a
 * sprite one pixel high and Decode turns it back into pixels, and the last compares two blurs. The
 * pixel layout is a global setting, so tests that work on 16-bit pixels select 5-6-5 first.
 */
#include "SpriteTestUtil.h"

#include "graphics/ImageFilter.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Image = std::vector<uint16_t>;

// Nothing is masked, so red and blue must be within 0 to 31 and green within 0 to 63, or they
// spill into the next channel.
constexpr uint16_t Rgb565(int r, int g, int b)
{
    return uint16_t(r << 11 | g << 5 | b);
}

SpritePtr Row(const Image& pixels)
{
    return SpritePtr(CreateSprite16(pixels.data(), int(pixels.size()), 1));
}

} // namespace

TEST(ImageFilterExtra, PixelOperations)
{
    SetFilterPixelLayout(1);
    // A pixel is replaced only if all three channels are in range: the second fails on red, 20
    // over 15, and the third on green, 40 over 30.
    Image image = {Rgb565(10, 20, 5), Rgb565(20, 20, 5), Rgb565(10, 40, 5)};
    const int low[3] = {5, 10, 0}, high[3] = {15, 30, 31};
    ReplaceColourRange(image.data(), 3, low, high, 0xFFFF);
    EXPECT_EQ(image, (Image{0xFFFF, Rgb565(20, 20, 5), Rgb565(10, 40, 5)}));

    const Image source = {Rgb565(31, 63, 31), Rgb565(8, 8, 8)};
    // Three bytes belong to each pixel and the third is the factor, in 256ths rounded down: 31 ×
    // 128 / 256 = 15 and 8 × 255 / 256 = 7. The null pointer makes the filter allocate the output,
    // which the caller frees.
    const uint8_t entries[] = {0, 0, 128, 9, 9, 255};
    uint16_t* shaded = nullptr;
    ShadeImageByBytes(source.data(), entries, &shaded, 2, 1);
    EXPECT_EQ(Image(shaded, shaded + 2), (Image{Rgb565(15, 31, 15), Rgb565(7, 7, 7)}));
    MemFree(shaded);

    Image bright = {Rgb565(20, 40, 10), Rgb565(20, 40, 10)};
    // Each channel gains its own value times factor / 256, then is clamped: at 255 blue goes from
    // 10 to 10 + 9 = 19, while red would be 39 and stops at 31.
    const uint8_t factors[] = {128, 255};
    BrightenImageByBytes(bright.data(), factors, 2);
    EXPECT_EQ(bright, (Image{Rgb565(30, 60, 15), Rgb565(31, 63, 19)}));

    Image fade = {Rgb565(20, 40, 10), Rgb565(2, 2, 2)};
    SubtractColour(fade.data(), 2, Rgb565(5, 10, 5));
    EXPECT_EQ(fade, (Image{Rgb565(15, 30, 5), 0}));

    // Channels move away from the middle, 16 or 32 for green: with factor 2, 20 becomes 16 + 2 × 4
    // = 24 and 12 becomes 8. The low end stops at 1, not 0.
    Image contrast = {Rgb565(16, 32, 16), Rgb565(20, 40, 12), Rgb565(0, 0, 31)};
    ContrastImage(contrast.data(), 3, 2.0f);
    EXPECT_EQ(contrast, (Image{Rgb565(16, 32, 16), Rgb565(24, 48, 8), Rgb565(1, 1, 31)}));

    // Entry i stands for n = 100 - i. The checked values fit 100 × (n / 60)², capped at 100: n =
    // 30 gives 25.
    int32_t table[100];
    BuildFadeTable(table);
    EXPECT_EQ(table[0], 100);
    EXPECT_EQ(table[39], 100);
    EXPECT_EQ(table[40], 100); // n = 60
    EXPECT_EQ(table[70], 25);  // n = 30
    EXPECT_EQ(table[99], 0);   // n = 1

    // A buffer that is passed in comes straight back, so only an image made from null is freed.
    uint16_t own[2];
    EXPECT_EQ(AllocFilterImage(own, 1, 2), own);
    uint16_t* made = AllocFilterImage(nullptr, 3, 3);
    EXPECT_NE(made, nullptr);
    MemFree(made);
}

TEST(ImageFilterExtra, SmoothingRows)
{
    // One channel byte of interest; the rest zero.
    std::vector<uint8_t> pixels = {100, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 40, 0, 0, 0, 80, 0, 0, 0};
    std::vector<uint8_t> half = pixels, quarter = pixels, wide = pixels;
    SmoothRows32(half.data(), 5, 1);
    SmoothRows32Quarter(quarter.data(), 5, 1);
    SmoothRows32Wide(wide.data(), 5, 1);
    auto first = [](const std::vector<uint8_t>& p) {
        return std::vector<int>{p[0], p[4], p[8], p[12], p[16]};
    };
    // Weights 1/4, 1/2, 1/4, with zero beyond the row ends: the middle is 200/2 + (0 + 40)/4 =
    // 110. The neighbours count with their old values, not the smoothed ones.
    EXPECT_EQ(first(half), (std::vector<int>{50, 75, 110, 90, 50}));
    // All three weights are 1/4, so the row darkens: the middle is (0 + 200 + 40)/4 = 60.
    EXPECT_EQ(first(quarter), (std::vector<int>{25, 75, 60, 80, 30}));
    // Weights 1/4 for the pixel and its neighbours and 1/8 two away: 50 + 10 + 180/8 = 82.5,
    // rounded down.
    EXPECT_EQ(first(wide), (std::vector<int>{50, 80, 82, 80, 55}));
}

TEST(ImageFilterExtra, SpriteOperations)
{
    SetFilterPixelLayout(1);
    SpritePtr grey = Row({Rgb565(0, 0, 1), 0xFFFF});
    GreySprite(grey.get());
    EXPECT_EQ(Decode<uint16_t>(grey.get()), (Image{2113, 31 * 2113}));

    SpritePtr blue = Row({Rgb565(1, 3, 5), Rgb565(1, 3, 20)});
    BoostSpriteBlue(blue.get());
    // Blue is doubled and clamped at 31, and green loses its lowest bit, so 3 becomes 2.
    EXPECT_EQ(Decode<uint16_t>(blue.get()), (Image{Rgb565(1, 2, 10), Rgb565(1, 2, 31)}));

    const Image column = {0xFFFF, 0xFFFF};
    SpritePtr dark(CreateSprite16(column.data(), 1, 2));
    // The rectangle's far edges are exclusive, so only row 1 is darkened, to a quarter: 31 gives 7
    // and 63 gives 15.
    DarkenSpriteRect(dark.get(), 0, 1, 1, 2);
    EXPECT_EQ(Decode<uint16_t>(dark.get()), (Image{0xFFFF, 0x39E7}));

    const Image tall(5, 0xFFFF);
    SpritePtr band(CreateSprite16(tall.data(), 1, 5));
    // The tint is full in row 2, half one row away and gone two rows away.
    TintSpriteBand(band.get(), 2, 4, 0);
    EXPECT_EQ(Decode<uint16_t>(band.get()), (Image{0xFFFF, Rgb565(16, 32, 16), Rgb565(0, 0, 0), Rgb565(16, 32, 16), 0xFFFF}));

    SpritePtr circle = Row(Image(5, 0xFFFF));
    const TintCircle circles[] = {{0, 0, 2}};
    TintSpriteCircles(circle.get(), circles, 1, 0);
    // Weight 1/2 at the centre, 3/8 one away, 0 on the rim.
    EXPECT_EQ(Decode<uint16_t>(circle.get()), (Image{Rgb565(16, 32, 16), Rgb565(19, 39, 19), 0xFFFF, 0xFFFF, 0xFFFF}));

    SpritePtr b = Row({0xFFFF, 0xFFFF, 0xFFFF});
    SpritePtr out = Row({1, 1, 1});
    SpritePtr darkA = Row({Rgb565(0, 0, 1), Rgb565(0, 0, 1), Rgb565(0, 0, 1)});
    // One factor per pixel, clamped to 0 to 1: -1 keeps the first sprite, 3 gives the second, and
    // 0.5 rounds halves up, 15.5 to 16.
    const float factors[] = {-1.0f, 0.5f, 3.0f};
    CrossFadeSpritesByValues(darkA.get(), b.get(), out.get(), factors, 1);
    EXPECT_EQ(Decode<uint16_t>(out.get()), (Image{Rgb565(0, 0, 1), Rgb565(16, 32, 16), 0xFFFF}));

    SpritePtr contrast = Row({Rgb565(20, 40, 12)});
    ContrastSprite(contrast.get(), 2.0f);
    EXPECT_EQ(Decode<uint16_t>(contrast.get()), (Image{Rgb565(24, 48, 8)}));
}

TEST(ImageFilterExtra, BlurAnyWidth)
{
    SetFilterPixelLayout(1);
    std::vector<uint16_t> dot(7 * 5, 0);
    dot[2 * 7 + 3] = Rgb565(16, 32, 16);
    std::vector<uint16_t> out(dot.size(), 0x1111);
    BlurImage(dot.data(), out.data(), 7, 5);
    // The centre keeps half and each direct neighbour gets an eighth. The corner pixels of the
    // output are never written and keep their old value.
    EXPECT_EQ(out[2 * 7 + 3], Rgb565(8, 16, 8));
    EXPECT_EQ(out[1 * 7 + 3], Rgb565(2, 4, 2));
    EXPECT_EQ(out[2 * 7 + 2], Rgb565(2, 4, 2));
    EXPECT_EQ(out[0], 0x1111);
    EXPECT_EQ(out[4 * 7 + 6], 0x1111);
    // BlurImage128 is the 128-wide case.
    std::vector<uint16_t> wide(128 * 128), a(wide.size(), 0), b(wide.size(), 0);
    // A fixed, well spread pattern. Both outputs start at 0, so border pixels that the blurs leave
    // alone compare equal too.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = uint16_t(i * 2654435761u >> 16);
    BlurImage128(wide.data(), a.data());
    BlurImage(wide.data(), b.data(), 128, 128);
    EXPECT_EQ(a, b);
}

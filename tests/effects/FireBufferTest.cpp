// The fire buffers: the flame step by linear index, the conversion into a
// sprite of the heat's runs, the seeding under a mirrored sprite, the burst
// table's centre and the diffusion's wrap.
#include "effects/FireBuffer.h"
#include "core/Memory.h"
#include "graphics/Sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FireBufferTest, TheFlameRisesByLinearIndexAndClearsTheLastTwoRows)
{
    constexpr int32_t w = 6, h = 5;
    CFlameBuffer flame(w, h);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(flame.Heat()) % 32, 0u);
    for (int32_t x = 0; x < w; ++x)
        flame.Heat()[(h - 1) * w + x] = 255;
    flame.Step();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t expected = 0;
            if (y == h - 3)
                expected = x == w - 1 ? 126 : 62; // the last cell reads the bottom row's first
            EXPECT_EQ(flame.Heat()[y * w + x], expected) << x << "," << y;
        }
}

TEST(FireBufferTest, ASpriteHoldsTheRunsOfHeatThroughThePalette)
{
    CFlameBuffer flame(5, 3);
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = uint16_t(0x100 + i);
    TSprite* empty = flame.ToSprite(palette);
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(RowSpanCount(SpriteRowAt(empty, y)), 0);
    MemFree(empty);

    flame.Heat()[0] = 1;
    flame.Heat()[1] = 2;
    flame.Heat()[3] = 4;
    flame.Heat()[2 * 5 + 4] = 9;
    TSprite* sprite = flame.ToSprite(palette);
    EXPECT_EQ(sprite->size, int32_t(SpriteBlockSize(sprite)));
    EXPECT_EQ(sprite->width, 5);
    EXPECT_EQ(sprite->height, 3);
    const uint8_t* row = SpriteRowAt(sprite, 0);
    ASSERT_EQ(RowSpanCount(row), 2);
    EXPECT_EQ(RowSpanStart(row, 0), 0);
    EXPECT_EQ(RowSpanLength(row, 0), 2);
    EXPECT_EQ(RowSpanStart(row, 1), 3);
    EXPECT_EQ(RowSpanLength(row, 1), 1);
    const uint8_t* base = SpritePixelBase(sprite);
    EXPECT_EQ(uint16_t(SpriteRead16(RowPixels(base, row))), 0x101);
    EXPECT_EQ(uint16_t(SpriteRead16(RowPixels(base, row) + 4)), 0x104);
    EXPECT_EQ(RowSpanCount(SpriteRowAt(sprite, 1)), 0);
    const uint8_t* last = SpriteRowAt(sprite, 2);
    ASSERT_EQ(RowSpanCount(last), 1);
    EXPECT_EQ(uint16_t(SpriteRead16(RowPixels(base, last))), 0x109);
    MemFree(sprite);

    std::vector<uint16_t> image(15);
    flame.ToImage(image.data(), palette);
    EXPECT_EQ(image[0], 0x101);
    EXPECT_EQ(image[2], 0x100);
    EXPECT_EQ(image[14], 0x109);
}

TEST(FireBufferTest, AMirroredSpriteSeedsItsSpanFromTheOtherSide)
{
    // An 8-pixel-wide sprite whose one row has a span at column 0 of length
    // 3, placed at x 10: mirrored, grid columns 15..17; clipping elsewhere
    // does not move it.
    std::vector<uint16_t> pixels = {1, 1, 1, 0, 0, 0, 0, 0};
    TSprite* sprite = CreateSprite16(pixels.data(), 8, 1);
    for (int32_t gridWidth : {32, 18}) {
        CFlameBuffer flame(gridWidth, 2);
        DrawFireOnSprite(&flame, sprite, 10, 1, 1, 0, 10, 200);
        for (int32_t x = 0; x < gridWidth; ++x) {
            const bool under = x >= 15 && x <= 17;
            EXPECT_EQ(flame.Heat()[x], 0) << "row 0 is above the sprite";
            if (under)
                EXPECT_GE(flame.Heat()[gridWidth + x], 200) << x;
            else
                EXPECT_EQ(flame.Heat()[gridWidth + x], 0) << x;
        }
    }
    FreeSprite(&sprite);
}

TEST(FireBufferTest, TheBurstKeepsItsCentreAndPushesHeatOutwards)
{
    CBurstFireBuffer burst(64, 64);
    EXPECT_EQ(burst.Table()[32 * 64 + 32], 32 * 64 + 32);
    // The cell 10 to the right of the centre takes from 2.5 cells nearer it.
    EXPECT_EQ(burst.Table()[32 * 64 + 42], 32 * 64 + 39);
    burst.Heat()[32 * 64 + 39] = 100;
    burst.Step();
    EXPECT_EQ(burst.Heat()[32 * 64 + 42], 100);
}

TEST(FireBufferTest, DiffusionWrapsAroundTheGridAndCoolingFades)
{
    CDiffuseFireBuffer diffuse(4, 4);
    diffuse.Heat()[0] = 200;
    diffuse.Step();
    // The hot corner's neighbours by index, the last row's first cell above it
    // and the cell before it the last cell of the grid.
    EXPECT_EQ(diffuse.Heat()[1], 50);
    EXPECT_EQ(diffuse.Heat()[4], 50);
    EXPECT_EQ(diffuse.Heat()[12], 50);
    EXPECT_EQ(diffuse.Heat()[15], 50);
    EXPECT_EQ(diffuse.Heat()[0], 0);

    CCoolingFireBuffer cooling(4, 4);
    cooling.m_decay = 10;
    cooling.Heat()[5] = 200;
    cooling.Step();
    EXPECT_EQ(cooling.Heat()[6], 40);
    EXPECT_EQ(cooling.Heat()[9], 40);
}

} // namespace

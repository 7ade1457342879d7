// The software renderer's shroud: each pixel darkened by the level blended
// from the four cell centres around it, compared pixel for pixel with the
// plain per-pixel blend over grids of clear, black and mixed cells.
#include "platform/render/renderer/SoftLighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace {

// One pixel at a time, from the four centres, as the shroud is defined.
void PlainShroud(const PixelTarget& target, const uint8_t* grid, int32_t viewX, int32_t viewY)
{
    // Cells beyond the grid repeat the nearest edge cell, so a view may start or end outside it.
    // Only the low four bits are the level, from 0 (clear) to 15 (black).
    auto level = [grid](int64_t column, int64_t row) -> uint32_t {
        column = std::clamp<int64_t>(column, 0, kShroudGridColumns - 1);
        row = std::clamp<int64_t>(row, 0, kShroudGridRows - 1);
        return grid[column + row * kShroudGridColumns] & 15u;
    };
    // In 5-5-5 red moves down one bit and green loses one; blue stays in the low five bits.
    const int redShift = target.is565 ? 11 : 10;
    const uint32_t greenMax = target.is565 ? 63 : 31;
    for (int32_t y = 0; y < target.height; ++y) {
        // Cells are 64 pixels wide with centres 32 pixels in. Taking 32 off measures from the
        // first centre, so row and row + 1 are the centres above and below the pixel.
        const int64_t my = int64_t(viewY) + y - 32;
        const int64_t row = my >= 0 ? my / 64 : (my - 63) / 64;
        const uint32_t fy = uint32_t(my - row * 64);
        uint16_t* line = target.pixels + size_t(y) * size_t(target.stride);
        for (int32_t x = 0; x < target.width; ++x) {
            const int64_t mx = int64_t(viewX) + x - 32;
            // Division in C++ cuts towards zero, so negative positions need the - 63 to round
            // down. For viewX -150 and x 0, mx is -182, the column is -245 / 64 = -3 and fx is
            // -182 + 192 = 10, which keeps fx between 0 and 63.
            const int64_t column = mx >= 0 ? mx / 64 : (mx - 63) / 64;
            const uint32_t fx = uint32_t(mx - column * 64);
            const uint32_t upper = level(column, row) * (64 - fx) + level(column + 1, row) * fx;
            const uint32_t lower = level(column, row + 1) * (64 - fx) + level(column + 1, row + 1) * fx;
            // The weights of the four centres add up to 64 * 64 = 4096, so dark runs from 0 to 15
            // * 4096 = 61440.
            const uint32_t dark = upper * (64 - fy) + lower * fy;
            // A clear pixel is left untouched rather than repacked: in 5-5-5 repacking would drop
            // the unused top bit, which the random test pixels often have set.
            if (dark == 0)
                continue;
            // The shift brings the full range down to 3840, the divisor below. With all four
            // levels at 5, dark is 20480 and keep is 40960 >> 4 = 2560, so a red of 31 becomes 31
            // * 2560 / 3840 = 20.
            const uint32_t keep = (15u * 4096u - dark) >> 4;
            const uint32_t pixel = line[x];
            const uint32_t red = (pixel >> redShift & 31) * keep / 3840;
            const uint32_t green = (pixel >> 5 & greenMax) * keep / 3840;
            const uint32_t blue = (pixel & 31) * keep / 3840;
            line[x] = uint16_t(red << redShift | green << 5 | blue);
        }
    }
}

struct TShroudCase {
    const char* name;
    int32_t viewX, viewY;
};

TEST(ShroudTest, RunsOfClearAndBlackCellsDarkenAsThePlainBlend)
{
    // The fixed seed gives the same grid and pixels on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Patches of clear (0) and black (15) cells with mixed ones between; the
    // high nibble carries other flags of the cell.
    std::vector<uint8_t> grid(size_t(kShroudGridColumns) * kShroudGridRows);
    for (int32_t row = 0; row < kShroudGridRows; ++row)
        for (int32_t column = 0; column < kShroudGridColumns; ++column) {
            // Patches are five columns by three rows. Column 7, row 4 gives (1 * 7 + 1 * 3) % 4 =
            // 2, a cell with a random level from 0 to 15; kind 3 picks among 0, 7 and 14.
            const uint32_t patch = uint32_t((column / 5) * 7 + (row / 3) * 3) % 4;
            uint32_t level = patch == 0 ? 0u : patch == 1 ? 15u : patch == 2 ? random() % 16 : (random() % 3) * 7;
            grid[size_t(row) * kShroudGridColumns + size_t(column)] = uint8_t(level | (random() % 16) << 4);
        }
    const TShroudCase cases[] = {
        {"origin", 0, 0},
        {"inside", 1000, 2000},
        {"off cell", 1013, 777},
        {"left and above", -150, -97},
        {"right and below", kShroudGridColumns * 64 - 300, kShroudGridRows * 64 - 200},
    };
    for (const bool is565 : {true, false}) {
        for (const TShroudCase& c : cases) {
            // The stride is eight pixels longer than the width. Whole buffers are compared below,
            // so a write into that padding fails the test.
            constexpr int32_t kWidth = 203, kHeight = 131, kStride = 211;
            std::vector<uint16_t> pixels(size_t(kStride) * kHeight);
            for (uint16_t& pixel : pixels)
                pixel = uint16_t(random());
            // Copied before either shroud runs, so both start from the same pixels.
            std::vector<uint16_t> expected = pixels;
            const PixelTarget target{pixels.data(), kWidth, kHeight, kStride, is565};
            const PixelTarget plain{expected.data(), kWidth, kHeight, kStride, is565};
            ApplyShroud(target, grid.data(), c.viewX, c.viewY);
            PlainShroud(plain, grid.data(), c.viewX, c.viewY);
            EXPECT_EQ(pixels, expected) << c.name << (is565 ? " 565" : " 555");
        }
    }
}

TEST(ShroudTest, AClearGridLeavesTheFrameAndABlackOneBlacksIt)
{
    // The low four bits of 0xA0 are 0: the cells count as clear although higher bits are set.
    std::vector<uint8_t> grid(size_t(kShroudGridColumns) * kShroudGridRows, 0xA0);
    constexpr int32_t kWidth = 160, kHeight = 90;
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint16_t(i * 2654435761u >> 7);
    const std::vector<uint16_t> before = pixels;
    const PixelTarget target{pixels.data(), kWidth, kHeight, kWidth, true};
    ApplyShroud(target, grid.data(), 333, 444);
    EXPECT_EQ(pixels, before);
    // The level is now 15 in every cell, so nothing of any pixel is kept. The first pass left the
    // frame as it was, so the same pixels can be used again.
    std::fill(grid.begin(), grid.end(), uint8_t(0x5F));
    ApplyShroud(target, grid.data(), 333, 444);
    EXPECT_EQ(pixels, std::vector<uint16_t>(pixels.size(), 0));
}

// Returns a reference into the grid, so tests can both set and read a cell. The grid is stored row
// by row.
uint8_t& ShroudCellOf(std::vector<uint8_t>& grid, int32_t column, int32_t row)
{
    return grid[size_t(column) + size_t(row) * kShroudGridColumns];
}

struct TFogCase {
    const char* name;
    std::vector<ShroudExplorer> explorers;
    int32_t step;
    uint8_t cellBefore;
    uint8_t cellAfter;
};

// The cell of column 10, row 20 has its centre at (672, 1312).
TEST(ShroudTest, TheFogPassLowersEachCellInSightOnceByTheStep)
{
    // The step is taken from the low four bits and stops at 0: 0x2F less 5 is 0x2A, while 0x23
    // less 5 is 0x20. Bit 0x10 holds a cell at its level; the bits in 0xC0 are kept but do not
    // hold it. An explorer 30 and 40 pixels off is exactly 50 away, since 900 + 1600 = 2500, so a
    // radius of 50 reaches the centre and 49 does not.
    const TFogCase cases[] = {
        {"one step", {{672, 1312, 64}}, 1, 0x2F, 0x2E},
        {"the step at speed 4", {{672, 1312, 64}}, 5, 0x2F, 0x2A},
        {"down to clear, no further", {{672, 1312, 64}}, 5, 0x23, 0x20},
        {"clear stays clear", {{672, 1312, 64}}, 1, 0x00, 0x00},
        {"held cells stay", {{672, 1312, 64}}, 5, 0x1F, 0x1F},
        {"the mask's bits stay", {{672, 1312, 64}}, 2, 0xCF, 0xCD},
        {"a centre exactly at the radius", {{672 + 30, 1312 + 40, 50}}, 1, 0x0F, 0x0E},
        {"a centre just past it", {{672 + 30, 1312 + 40, 49}}, 1, 0x0F, 0x0F},
        {"three explorers lower it once", {{672, 1312, 64}, {700, 1300, 64}, {640, 1340, 64}}, 1, 0x0F, 0x0E},
        {"no radius, no sight", {{672, 1312, 0}}, 1, 0x0F, 0x0F},
        {"no step", {{672, 1312, 64}}, 0, 0x0F, 0x0F},
    };
    for (const TFogCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> grid(size_t(kShroudGridColumns) * kShroudGridRows, 0x2F);
        ShroudCellOf(grid, 10, 20) = c.cellBefore;
        LowerShroud(grid.data(), c.explorers, c.step);
        EXPECT_EQ(ShroudCellOf(grid, 10, 20), c.cellAfter);
    }
}

TEST(ShroudTest, TheFogPassReachesACircleAndStaysInsideTheGrid)
{
    std::vector<uint8_t> grid(size_t(kShroudGridColumns) * kShroudGridRows, 0x0F);
    // The radius is a little over two cells: a centre 128 pixels straight off is reached, but one
    // at 128 and 64 is about 143 away and is not.
    const ShroudExplorer explorer{672, 1312, 130};
    // A step of 15 clears any level in a single pass, so each cell ends as either 0 or its old
    // value.
    LowerShroud(grid.data(), std::span(&explorer, 1), 15);
    int32_t cleared = 0;
    for (int32_t row = 0; row < kShroudGridRows; ++row)
        for (int32_t column = 0; column < kShroudGridColumns; ++column) {
            const int64_t dx = column * 64 + 32 - 672, dy = row * 64 + 32 - 1312;
            const bool inside = dx * dx + dy * dy <= 130 * 130;
            EXPECT_EQ(ShroudCellOf(grid, column, row), inside ? 0 : 0x0F) << column << "," << row;
            cleared += inside;
        }
    // The cell and its eight neighbours; the four at two cells straight off.
    EXPECT_EQ(cleared, 13);

    // Explorers past the grid's edges clear only the cells inside it.
    std::vector<uint8_t> edges(size_t(kShroudGridColumns) * kShroudGridRows, 0x0F);
    // The first explorer is 72 pixels from the corner cell's centre on both axes: 2 * 72 * 72 =
    // 10368 is within 110 * 110 = 12100, while the next cell, 136 pixels off on one axis, is not.
    // The second explorer likewise reaches only the last cell.
    const ShroudExplorer outside[] = {{-40, -40, 110}, {kShroudGridColumns * 64 + 10, kShroudGridRows * 64 + 10, 110}};
    LowerShroud(edges.data(), outside, 15);
    EXPECT_EQ(ShroudCellOf(edges, 0, 0), 0);
    EXPECT_EQ(ShroudCellOf(edges, kShroudGridColumns - 1, kShroudGridRows - 1), 0);
    // Counting the whole grid also catches a cell cleared in the wrong row.
    EXPECT_EQ(std::count(edges.begin(), edges.end(), uint8_t(0)), 2);
}

} // namespace

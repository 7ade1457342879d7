// The automap's tiled background on small fixture files: opening and its
// failures, the window of loaded tiles as the view scrolls, and the shroud
// that darkens covered cells.
#include "menus/TiledBitmap.h"

#include "graphics/ShroudMap.h"
#include "graphics/VorskedBinding.h"

#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Hands the bitmap a shroud grid that the test can write. It starts at 0, fully revealed, and a
// cell set to 8 is covered.
class ShroudRenderer : public NullRenderer {
public:
    uint8_t* ShroudGrid() override { return grid.data(); }
    std::vector<uint8_t> grid = std::vector<uint8_t>(size_t(kShroudGridSize), 0);
};

// A pixel that names its tile and place: never 0 and never all shroud bits.
uint16_t FixturePixel(int32_t x, int32_t y)
{
    // The tile column goes into the bits from 11 up, the tile row into bits 6 to 10, 0x10 keeps
    // the value from being 0, and the last bit alternates like a chessboard. Pixel (133, 67) lies
    // in tile (2, 1) and gives 4096 + 64 + 16 + 0 = 4176.
    return uint16_t(((x / 64) << 11) | ((y / 64) << 6) | 0x10 | (x + y) % 2);
}

class TiledBitmapTest : public testing::Test {
protected:
    TiledBitmapTest()
    {
        std::filesystem::create_directories("dat");
        m_savedRenderer = g_VorskedRenderer;
        m_saved565 = g_VorskedDisplay565;
        g_VorskedRenderer = &m_renderer;
        g_VorskedDisplay565 = 1;
    }
    // Both globals go back to their saved values, since m_renderer is about to be destroyed.
    ~TiledBitmapTest() override
    {
        g_VorskedRenderer = m_savedRenderer;
        g_VorskedDisplay565 = m_saved565;
    }

    // Map 0 at the tag, `columns` x `rows` tiles.
    static void WriteFixture(int32_t tag, int32_t columns, int32_t rows)
    {
        const int32_t width = columns * 64;
        const int32_t height = rows * 64;
        std::vector<uint16_t> pixels(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = FixturePixel(x, y);
        // A failed ASSERT leaves only this helper: the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(WriteAutomapTiles("", 0, tag, pixels.data(), width, height));
    }

    // The shroud cells of world (x, y) covered.
    void Cover(int32_t column, int32_t row) { m_renderer.grid[size_t(row) * kShroudColumns + size_t(column)] = 8; }

    TempDir m_dir;
    ShroudRenderer m_renderer;
    VorskedRenderer* m_savedRenderer;
    int32_t m_saved565;
};

} // namespace

TEST_F(TiledBitmapTest, OpenReadsTheHeaderAndRefusesMissingOrDamagedFiles)
{
    CTiledBitmap bitmap;
    EXPECT_FALSE(bitmap.Open(0, 4, false)) << "no files";
    WriteFixture(4096, 4, 3);
    // Map 7 reads map 0; levels 0 and 3 read the 4096 files.
    for (auto [map, level] : {std::pair{0, 4}, {7, 0}, {0, 3}}) {
        ASSERT_TRUE(bitmap.Open(map, level, false)) << map << " " << level;
        // The vertical scale is twice the tag, the horizontal one equals it. The size comes from
        // the tiles: 4 x 64 = 256 and 3 x 64 = 192.
        EXPECT_EQ(bitmap.ScaleX(), 4096);
        EXPECT_EQ(bitmap.ScaleY(), 8192);
        EXPECT_EQ(bitmap.Width(), 256);
        EXPECT_EQ(bitmap.Height(), 192);
    }
    // The bitmap was open from the loop above. A failed Open must leave it closed, not still
    // showing the previous map.
    EXPECT_FALSE(bitmap.Open(0, 1, false)) << "no 1024 files";
    EXPECT_FALSE(bitmap.IsOpen());
    // Ten bytes are not a whole number of 4 byte index entries, so Open refuses the file.
    WriteTextFile("dat/automap_0_4096.lzi", "0123456789");
    EXPECT_FALSE(bitmap.Open(0, 4, false)) << "an index of 10 bytes";
    EXPECT_FALSE(bitmap.IsOpen());
    // On a closed bitmap SetView and Update must be harmless, and Update reports no change.
    bitmap.SetView(128, 128, 0, 0);
    EXPECT_FALSE(bitmap.Update(0, 0));
}

TEST_F(TiledBitmapTest, TheViewsTilesLoadWithTheirPixelsOredWithTheShroudValue)
{
    WriteFixture(4096, 4, 3);
    CTiledBitmap bitmap;
    ASSERT_TRUE(bitmap.Open(0, 4, false));
    bitmap.SetView(128, 128, 0, 0);
    // A view of 128 pixels spans two tiles when aligned but touches three when scrolled part of a
    // tile, hence 128 / 64 + 1 = 3. Without a margin the first Update loads all 3 x 3 tiles at
    // once.
    EXPECT_EQ(bitmap.WindowColumns(), 3);
    EXPECT_EQ(bitmap.WindowRows(), 3);
    bitmap.Update(0, 0);
    EXPECT_EQ(bitmap.LoadCount(), 9);
    const uint16_t* tile = bitmap.TileAt(2, 1);
    ASSERT_NE(tile, nullptr);
    // TileAt takes the tile's place on the map, not in the window. Entry 3 * 64 + 5 is column 5 of
    // row 3 in tile (2, 1), which is map pixel (133, 67).
    EXPECT_EQ(tile[3 * 64 + 5], FixturePixel(128 + 5, 64 + 3) | kAutomapShrouded);
    EXPECT_NE(bitmap.TileSprite(2, 1), nullptr);
    EXPECT_EQ(bitmap.TileAt(3, 0), nullptr) << "outside the window";
}

TEST_F(TiledBitmapTest, ScrollingOneTileLeftKeepsTheOtherTilesAndFreesTheLeavingColumn)
{
    WriteFixture(4096, 6, 3);
    CTiledBitmap bitmap;
    ASSERT_TRUE(bitmap.Open(0, 4, false));
    bitmap.SetView(128, 128, 0, 0);
    // Starting at x 64 the window covers columns 1 to 3; moving back to 0 makes it 0 to 2. Columns
    // 1 and 2 are in both, so their six pointers must stay the same, and only the three tiles of
    // column 0 load.
    EXPECT_TRUE(bitmap.Update(64, 0));
    EXPECT_EQ(bitmap.OriginColumn(), 1);
    std::vector<const uint16_t*> kept;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 1; column <= 2; ++column)
            kept.push_back(bitmap.TileAt(column, row));
    const int32_t loads = bitmap.LoadCount();
    EXPECT_TRUE(bitmap.Update(0, 0));
    EXPECT_EQ(bitmap.OriginColumn(), 0);
    size_t n = 0;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 1; column <= 2; ++column)
            EXPECT_EQ(bitmap.TileAt(column, row), kept[n++]) << column << "," << row;
    EXPECT_EQ(bitmap.TileAt(3, 0), nullptr);
    EXPECT_EQ(bitmap.LoadCount(), loads + 3) << "only the entering column loads";
    // Standing still moves nothing.
    EXPECT_FALSE(bitmap.Update(0, 0));
}

TEST_F(TiledBitmapTest, TheMarginFillsAtMostTwoTilesPerUpdate)
{
    WriteFixture(4096, 8, 8);
    CTiledBitmap bitmap;
    ASSERT_TRUE(bitmap.Open(0, 4, false));
    bitmap.SetView(64, 64, 1, 1);
    // One tile for the view, one more for partial scrolling and a margin of one on both sides make
    // 4. Of the 16 tiles in the window, the four the view may touch load at once, whatever the
    // limit on the margin.
    EXPECT_EQ(bitmap.WindowColumns(), 4);
    bitmap.Update(128, 128);
    // The view touches 2 x 2 tiles; then the margin, two per call.
    EXPECT_EQ(bitmap.LoadCount(), 4);
    bitmap.Update(128, 128);
    EXPECT_EQ(bitmap.LoadCount(), 6);
    bitmap.Update(128, 128);
    EXPECT_EQ(bitmap.LoadCount(), 8);
}

TEST_F(TiledBitmapTest, ACoveredTileTurnsUniformAndPristineCopiesComeBackWhenRevealed)
{
    WriteFixture(4096, 4, 3);
    // At tag 4096 a shroud cell is 8 pixels and a tile 8 x 8 cells; tile
    // (1, 0) starts at cell column 8, row 0.
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t column = 8; column < 16; ++column)
            Cover(column, row);
    // Covers a single cell of tile (0, 0), its pixels 0 to 7 both ways, so that the edge between
    // covered and open pixels can be checked.
    Cover(0, 0);
    for (bool copies : {false, true}) {
        SCOPED_TRACE(copies ? "with copies" : "without copies");
        CTiledBitmap bitmap;
        ASSERT_TRUE(bitmap.Open(0, 4, copies));
        bitmap.SetView(128, 128, 0, 0);
        bitmap.Update(0, 0);
        const uint16_t* covered = bitmap.TileAt(1, 0);
        ASSERT_NE(covered, nullptr);
        for (int32_t i = 0; i < kAutomapTilePixels; ++i)
            ASSERT_EQ(covered[i], kAutomapShrouded) << i;
        const uint16_t* corner = bitmap.TileAt(0, 0);
        // Pixel (7, 7) is the last one inside the covered cell and (8, 7) the first one beside it,
        // which keeps its picture.
        EXPECT_EQ(corner[7 * 64 + 7], kAutomapShrouded);
        EXPECT_EQ(corner[7 * 64 + 8], FixturePixel(8, 7) | kAutomapShrouded);
        // Reveal one cell and refresh.
        m_renderer.grid[8] = 0;
        bitmap.RefreshShroud();
        // Covering overwrites a tile's pixels in place, so the picture can return only from a kept
        // copy. Pixel (2, 3) lies in the revealed cell and changes only in the round with copies;
        // pixel (9, 3) is in the next cell, still covered.
        EXPECT_EQ(covered[3 * 64 + 2] != kAutomapShrouded, copies);
        EXPECT_EQ(covered[3 * 64 + 9], kAutomapShrouded);
        // Covers the cell again, because the grid outlives the bitmap and the second round needs
        // the whole tile covered.
        m_renderer.grid[8] = 8;
    }
}

TEST_F(TiledBitmapTest, ADamagedTileStaysEmpty)
{
    WriteFixture(4096, 2, 1);
    // The second tile's data is cut to nothing.
    Bytes index;
    // The three entries bound the two tiles: 16 to 20 leaves the first only 4 bytes, and 20 to 20
    // leaves the second none.
    AppendInt32(index, 16);
    AppendInt32(index, 20);
    AppendInt32(index, 20);
    std::ofstream("dat/automap_0_4096.lzi", std::ios::binary)
        .write(reinterpret_cast<const char*>(index.data()), long(index.size()));
    CTiledBitmap bitmap;
    // The index has the right size for two tiles, so Open still succeeds. The damage shows only
    // when Update tries to load: both tiles stay null and neither is counted as loaded.
    ASSERT_TRUE(bitmap.Open(0, 4, false));
    bitmap.SetView(128, 64, 0, 0);
    bitmap.Update(0, 0);
    EXPECT_EQ(bitmap.TileAt(0, 0), nullptr);
    EXPECT_EQ(bitmap.TileAt(1, 0), nullptr);
    EXPECT_EQ(bitmap.LoadCount(), 0);
}

// The shroud grid: files, single cells, and the dungeon mask.
#include "graphics/ShroudMap.h"

#include "RecordingRenderer.h"
#include "support/TestSupport.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

class ShroudMapTest : public testing::Test {
protected:
    void SetUp() override { g_ShroudMap.m_maskFlag = 0; }
    void TearDown() override { g_ShroudMap.m_maskFlag = 0; }

    uint8_t& Cell(int32_t column, int32_t row) { return m_renderer.grid[size_t(column + row * kShroudColumns)]; }

    TempDir m_dir;
    RecordingRenderer m_renderer;
};

TEST_F(ShroudMapTest, SaveAndLoadGiveBackFlagAndGrid)
{
    for (size_t i = 0; i < m_renderer.grid.size(); ++i)
        m_renderer.grid[i] = uint8_t(i * 31 + i / 513);
    const std::vector<uint8_t> saved = m_renderer.grid;
    g_ShroudMap.m_maskFlag = 1;
    // The path goes through the mapping: a backslash, any letter case.
    std::filesystem::create_directory("dynamic");
    g_ShroudMap.Save("dynamic\\shroud.001");
    const Bytes file = ReadBinaryFile("dynamic/shroud.001");
    ASSERT_EQ(file.size(), 525826u);
    EXPECT_EQ(file[0], 1);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), file.begin() + 1));

    std::fill(m_renderer.grid.begin(), m_renderer.grid.end(), uint8_t(0));
    g_ShroudMap.m_maskFlag = 0;
    g_ShroudMap.Load("DYNAMIC\\Shroud.001");
    EXPECT_EQ(g_ShroudMap.m_maskFlag, 1);
    EXPECT_EQ(m_renderer.grid, saved);
}

TEST_F(ShroudMapTest, FilesOfOtherSizesFillTheGridFromTheirFirstByte)
{
    struct Case {
        size_t size;
        size_t filled;
    };
    const Case cases[] = {{525825, 525825}, {100, 100}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Bytes bytes(c.size);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i % 251 + 1);
        WriteBinaryFile("shroud.000", bytes);
        std::fill(m_renderer.grid.begin(), m_renderer.grid.end(), uint8_t(0xEE));
        g_ShroudMap.m_maskFlag = 1;
        g_ShroudMap.Load("shroud.000");
        EXPECT_EQ(g_ShroudMap.m_maskFlag, 1);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + long(c.filled), m_renderer.grid.begin()));
        if (c.filled < m_renderer.grid.size()) {
            EXPECT_EQ(m_renderer.grid[c.filled], 0xEE);
        }
    }
}

TEST_F(ShroudMapTest, MissingFileChangesNothing)
{
    m_renderer.grid[5] = 9;
    g_ShroudMap.m_maskFlag = 1;
    g_ShroudMap.Load("missing.000");
    EXPECT_EQ(m_renderer.grid[5], 9);
    EXPECT_EQ(g_ShroudMap.m_maskFlag, 1);
}

TEST_F(ShroudMapTest, SetCellAtChangesOnlyTheCellUnderThePoint)
{
    struct Case {
        int32_t x, y, reveal;
        uint8_t before, after;
    };
    const Case cases[] = {
        {127, 64, 0, 0xE0, 0xFF}, // shrouded and held; bits 5-7 stay
        {127, 64, 1, 0xFF, 0xE0}, // revealed and not held
        {64, 127, 1, 0x1F, 0x00},
    };
    for (const Case& c : cases) {
        std::fill(m_renderer.grid.begin(), m_renderer.grid.end(), uint8_t(0x42));
        Cell(1, 1) = c.before;
        g_ShroudMap.SetCellAt(c.x, c.y, c.reveal);
        EXPECT_EQ(Cell(1, 1), c.after);
        Cell(1, 1) = 0x42;
        EXPECT_EQ(std::count(m_renderer.grid.begin(), m_renderer.grid.end(), 0x42), 525825);
    }
    // Points outside the grid change nothing.
    for (auto [x, y] : {std::pair{-1, 5}, {5, -64}, {513 * 64, 0}, {0, 1025 * 64}})
        g_ShroudMap.SetCellAt(x, y, 0);
    EXPECT_EQ(std::count(m_renderer.grid.begin(), m_renderer.grid.end(), 0x42), 525825);
}

TEST_F(ShroudMapTest, SetAllShroudsOrRevealsEveryCell)
{
    std::fill(m_renderer.grid.begin(), m_renderer.grid.end(), uint8_t(0xD3));
    g_ShroudMap.SetAll(1);
    EXPECT_EQ(std::count(m_renderer.grid.begin(), m_renderer.grid.end(), 0xFF), 525825);
    g_ShroudMap.SetAll(0);
    EXPECT_EQ(std::count(m_renderer.grid.begin(), m_renderer.grid.end(), 0xD0), 525825);
}

// A dungeon region: a square of cells 10 to 19 in both directions, in rows
// of the mask.
class DungeonMaskTest : public ShroudMapTest {
protected:
    void SetUp() override
    {
        ShroudMapTest::SetUp();
        const double square[] = {640, 300 * 64, 1280, 300 * 64, 1280, 310 * 64, 640, 310 * 64};
        m_regions.AddRegion(square, 4, 0, 0, 2);
        const double other[] = {5000, 402 * 64, 6000, 402 * 64, 6000, 404 * 64};
        m_regions.AddRegion(other, 3, 0, 0, 2);
        // Level pattern: rows by 3, held cells every 7th column.
        for (int32_t row = 0; row < kShroudRows; ++row)
            for (int32_t column = 0; column < kShroudColumns; ++column)
                Cell(column, row) = uint8_t((row % 3 == 0 ? 15 : row % 3 == 1 ? 0 : 7) | (column % 7 ? 0 : 0x10));
        m_start = m_renderer.grid;
    }

    // A cell with the mask's copies of its level and held bit.
    static uint8_t Copies(uint8_t start)
    {
        return uint8_t((start & 0x1F) | (start & 0x10 ? 0x40 : 0) | (start & 0x0F ? 0x20 : 0));
    }
    // The mask's result for a cell whose corner is (or is not) in the region.
    static uint8_t Masked(uint8_t start, bool inside)
    {
        return inside ? uint8_t(Copies(start) & ~0x10) : uint8_t(Copies(start) | 0x9F);
    }
    // A cell restored from its copies: a partly revealed level comes back 15.
    static uint8_t Restored(uint8_t start) { return uint8_t((start & 0x0F ? 15 : 0) | (start & 0x10)); }

    CRegionSet m_regions;
    std::vector<uint8_t> m_start;
};

TEST_F(DungeonMaskTest, MarkingARegionAndClearingTheMarks)
{
    // A party member placed at a point of the first region.
    const int32_t found = m_regions.FindRegionAt(800, 300 * 64 + 100, 2, 0);
    ASSERT_EQ(found, 0);
    EXPECT_EQ(m_regions.FindRegionAt(100, 100, 2, 0), -1);
    g_ShroudMap.MarkRegion(m_regions.Region(found).polygon);
    EXPECT_EQ(g_ShroudMap.m_maskFlag, 1);
    for (int32_t row = 0; row < kShroudRows; ++row)
        for (int32_t column = 0; column < kShroudColumns; ++column) {
            const uint8_t start = m_start[size_t(column + row * kShroudColumns)];
            const uint8_t cell = Cell(column, row);
            if (row < 256 || row >= 1024)
                ASSERT_EQ(cell, start) << column << "," << row;
            else if (column == 512)
                ASSERT_EQ(cell, Copies(start)) << row; // copies only
            else {
                // Corners on the polygon's edges count as inside only where
                // the winding test says so: the left and top edges.
                const bool inside = column >= 10 && column < 20 && row >= 300 && row < 310;
                ASSERT_EQ(cell, Masked(start, inside)) << column << "," << row;
            }
        }

    // Out of every region: the marks go.
    g_ShroudMap.ClearMarks();
    EXPECT_EQ(g_ShroudMap.m_maskFlag, 0);
    for (int32_t row = 256; row < 1024; ++row)
        for (int32_t column = 0; column < 512; ++column) {
            const uint8_t start = m_start[size_t(column + row * kShroudColumns)];
            const bool inside = column >= 10 && column < 20 && row >= 300 && row < 310;
            ASSERT_EQ(Cell(column, row), inside ? Masked(start, true) : Restored(start)) << column << "," << row;
        }
}

TEST_F(DungeonMaskTest, MarkingTwiceRestoresTheFirstMarksFirst)
{
    g_ShroudMap.MarkRegion(m_regions.Region(0).polygon);
    g_ShroudMap.MarkRegion(m_regions.Region(0).polygon);
    // Marked cells came back from their copies before being marked again;
    // cells inside were copied again as the first marking left them (no
    // longer held).
    for (int32_t row = 256; row < 1024; ++row)
        for (int32_t column = 0; column < 512; ++column) {
            const uint8_t start = m_start[size_t(column + row * kShroudColumns)];
            const bool inside = column >= 10 && column < 20 && row >= 300 && row < 310;
            ASSERT_EQ(Cell(column, row), inside ? Masked(start & 0x0F, true) : Masked(Restored(start), false))
                << column << "," << row;
        }
    EXPECT_EQ(g_ShroudMap.m_maskFlag, 1);
}

TEST_F(DungeonMaskTest, EditorMaskOverTheRegionsOfTheCurrentMap)
{
    struct Case {
        const char* name;
        int32_t currentMap;
        int32_t third;
        bool onlyFirst;
        bool firstOpen, secondOpen;
    };
    const Case cases[] = {
        {"all regions of the map", 2, 0, false, true, true},
        {"only the given region", 2, 0, true, true, false},
        {"another map", 3, 0, false, false, false},
        {"unusable regions", 2, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_renderer.grid = m_start;
        g_ShroudMap.m_maskFlag = 0;
        std::vector<TDungeonRegion> records(m_regions.Records(), m_regions.Records() + m_regions.Count());
        for (TDungeonRegion& record : records)
            record.third = c.third;
        g_ShroudMap.MarkRegions(records.data(), int32_t(records.size()), c.currentMap,
                                c.onlyFirst ? records[0].polygon : nullptr);
        // Rows 256-511 keep their levels; 512 on are marked unless opened.
        EXPECT_EQ(Cell(3, 300) & 0x1F, m_start[size_t(3 + 300 * kShroudColumns)] & 0x1F);
        EXPECT_EQ(Cell(3, 600) & 0x9F, 0x9F);
        EXPECT_EQ(Cell(12, 305) & 0x1F, c.firstOpen ? 0 : m_start[size_t(12 + 305 * kShroudColumns)] & 0x1F);
        // The second region's cells lie in rows 402-403.
        EXPECT_EQ(Cell(80, 402) & 0x1F, c.secondOpen ? 0 : m_start[size_t(80 + 402 * kShroudColumns)] & 0x1F);
        EXPECT_EQ(Cell(3, 100), m_start[size_t(3 + 100 * kShroudColumns)]);
    }
}

} // namespace

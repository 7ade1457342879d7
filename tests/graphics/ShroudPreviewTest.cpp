// The editor's dungeon shroud preview over the shroud grid: shown, taken
// back, and applied to all dungeon regions of the map or to one entry.
#include "graphics/ShroudPreview.h"

#include "RecordingRenderer.h"
#include "core/Hook.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// SetUp points this at the fixture's own set and TearDown clears it again, because the static
// would otherwise outlive the set it points to.
CRegionSet* s_previewDungeons = nullptr;
// Carries over from test to test, as SetUp does not reset it: a test that changes it must put back
// 2, the value passed last to AddRegion.
int32_t s_previewMap = 2;

const TDungeonRegion* PreviewDungeons(int32_t* count)
{
    *count = s_previewDungeons ? s_previewDungeons->Count() : 0;
    return s_previewDungeons ? s_previewDungeons->Records() : nullptr;
}

int32_t PreviewMap()
{
    return s_previewMap;
}

class ShroudPreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ShroudMap.m_maskFlag = 0;
        g_ShroudPreviewWorld.dungeonRegions = PreviewDungeons;
        g_ShroudPreviewWorld.currentMap = PreviewMap;
        s_previewDungeons = &m_dungeons;
        // Cells 10-19 of rows 600-609, and cells 100-101 of rows 700-701.
        const double first[] = {640, 600 * 64, 1280, 600 * 64, 1280, 610 * 64, 640, 610 * 64};
        m_dungeons.AddRegion(first, 4, 0, 0, 2);
        const double second[] = {6400, 700 * 64, 6528, 700 * 64, 6528, 702 * 64, 6400, 702 * 64};
        m_dungeons.AddRegion(second, 4, 0, 0, 2);
        m_other.AddRegion(first, 4, 0, 0, 2);
        // One cell in five starts with its low four bits set, so taking a preview back has to
        // restore both kinds of cells and cannot simply zero them.
        for (size_t i = 0; i < m_renderer.grid.size(); ++i)
            m_renderer.grid[i] = uint8_t(i % 5 == 0 ? 0x0F : 0);
        m_start = m_renderer.grid;
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the renderer and the region set
        // still exist while marks are taken back.
        g_ShroudPreview.ClearMarks();
        s_previewDungeons = nullptr;
        g_ShroudMap.m_maskFlag = 0;
    }
    uint8_t Cell(int32_t column, int32_t row) const { return m_renderer.grid[size_t(column + row * kShroudColumns)]; }

    CHookSnapshot m_hooks;
    RecordingRenderer m_renderer;
    CRegionSet m_dungeons{kRegionDungeon};
    CRegionSet m_other{kRegionStory};
    std::vector<uint8_t> m_start;
};

TEST_F(ShroudPreviewTest, ShowShroudsTheLowerWorldAndClearMarksTakesItBack)
{
    g_ShroudPreview.Show();
    EXPECT_TRUE(g_ShroudPreview.IsShown());
    EXPECT_EQ(Cell(12, 605) & 0x9F, 0x9F);
    EXPECT_EQ(Cell(3, 100), m_start[size_t(3 + 100 * kShroudColumns)]) << "the upper world stays";
    // Shown twice: the first preview is taken back first, nothing piles up.
    g_ShroudPreview.Show();
    g_ShroudPreview.ClearMarks();
    EXPECT_FALSE(g_ShroudPreview.IsShown());
    // Only the low five bits are compared with the start; the upper three may differ after a
    // preview.
    for (int32_t row = 512; row < 1024; ++row)
        for (int32_t column = 0; column < 512; ++column)
            ASSERT_EQ(Cell(column, row) & 0x1F, m_start[size_t(column + row * kShroudColumns)] & 0x1F)
                << column << "," << row;
    // Nothing shown: nothing to take back.
    m_renderer.grid[size_t(12 + 605 * kShroudColumns)] = 0x9F;
    // The cell now holds the very bits a preview sets, so ClearMarks has to go by whether a
    // preview is shown, not by what the cells contain.
    g_ShroudPreview.ClearMarks();
    EXPECT_EQ(Cell(12, 605), 0x9F);
}

TEST_F(ShroudPreviewTest, ApplyOpensAllDungeonRegionsOrTheGivenEntryOnly)
{
    // The entry from m_other has the same corners as the first dungeon, yet must open nothing:
    // equal geometry is not enough.
    struct Case {
        const char* name;
        const TDungeonRegion* entry;
        int32_t map;
        bool firstOpen, secondOpen;
    } cases[] = {
        {"every region", nullptr, 2, true, true},
        {"the second entry", &m_dungeons.Region(1), 2, false, true},
        {"an entry of another set", &m_other.Region(0), 2, false, false},
        {"another map", nullptr, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_previewMap = c.map;
        g_ShroudPreview.Apply(c.entry);
        // The preview counts as shown even in the cases that open no region.
        EXPECT_TRUE(g_ShroudPreview.IsShown());
        EXPECT_EQ((Cell(12, 605) & 0x1F) == 0, c.firstOpen);
        EXPECT_EQ((Cell(100, 700) & 0x1F) == 0, c.secondOpen);
        // Cell (300, 800) lies in neither region, so it stays shrouded in each case.
        EXPECT_EQ(Cell(300, 800) & 0x9F, 0x9F);
        g_ShroudPreview.ClearMarks();
    }
    s_previewMap = 2;
}

} // namespace

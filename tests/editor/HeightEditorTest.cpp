/*
 * Drives a height editor with hand-built mouse and key records and checks which map cells change
 * height. The fixture puts its own cell manager behind the global pointer, so the heights a test
 * sets, the editor's changes and the heights read back all meet in the same cells. A typical test
 * picks cells by press and release, as rectangles or a flood area, then sends keypad plus or minus
 * and reads the heights. The run source and the fill are also called directly, without the editor,
 * for the map's edges.
 */
#include "editor/CellFloodArea.h"
#include "editor/EditorMapView.h"
#include "editor/HeightEditor.h"
#include "world/CellManager.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using CellSet = std::set<std::pair<int32_t, int32_t>>;

// The middle of cell (s, r) as a world point; the view stays at (0, 0), so
// it is the mouse position too.
int32_t CellMidX(int32_t s, int32_t r)
{
    // The column is s - r, so cells of equal s shift one column left for each row down: cell (122,
    // 101) lies in column 21 and its neighbour (122, 102) in column 20.
    return (s - r) * kCellUnits;
}
int32_t CellMidY(int32_t r)
{
    return r * kCellUnits + kCellUnits / 2;
}

class HeightEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The old globals are saved first, and the new cell manager is installed before the view
        // and the editor are built, so both start with the test's cells in place.
        m_savedWorld = g_World;
        m_savedCells = g_CellManager;
        g_World = nullptr;
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        g_CellManager = m_cells.get();
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_editor = std::make_unique<CHeightEditor>(m_view.get());
    }
    void TearDown() override
    {
        // The editor was built on the view's raw pointer, so it goes first. The globals are put
        // back before m_cells dies with the fixture, so they are not left pointing at a destroyed
        // manager.
        m_editor.reset();
        m_view.reset();
        g_CellManager = m_savedCells;
        g_World = m_savedWorld;
    }

    void Raise(const CellSet& cells, int32_t height)
    {
        for (const auto& [s, r] : cells)
            m_cells->SetCellHeight(s, r, height);
    }
    int32_t Height(int32_t s, int32_t r) const { return GetEditorCellHeight(s, r); }

    // The modifiers choose what the press starts: none replaces the rectangles, ctrl adds one, and
    // ctrl with shift starts a flood at the cell.
    void Press(int32_t s, int32_t r, bool ctrl = false, bool shift = false)
    {
        EditorMouseRecord mouse;
        mouse.x = CellMidX(s, r);
        mouse.y = CellMidY(r);
        mouse.leftPressed = true;
        mouse.leftDown = true;
        mouse.ctrl = ctrl;
        mouse.shift = shift;
        m_editor->OnMouse(mouse);
    }
    // The release position counts: the rectangle ends where the button is let go, even if the last
    // move was elsewhere.
    void Release(int32_t s, int32_t r)
    {
        EditorMouseRecord mouse;
        mouse.x = CellMidX(s, r);
        mouse.y = CellMidY(r);
        mouse.leftReleased = true;
        m_editor->OnMouse(mouse);
    }
    // No move record is sent between press and release, so the far corner comes from the release
    // alone. Equal cells make a click.
    void Drag(std::pair<int32_t, int32_t> from, std::pair<int32_t, int32_t> to, bool ctrl = false)
    {
        Press(from.first, from.second, ctrl);
        Release(to.first, to.second);
    }
    void Key(int32_t key)
    {
        EditorKeyRecord record;
        record.key = uint8_t(key);
        record.down = 1;
        EXPECT_TRUE(m_editor->OnKey(record));
    }

    // Unrolls the runs, whose last cell is inclusive, into single cells. The insert fails on a
    // cell already present, so overlapping runs are reported instead of vanishing in the set.
    CellSet AreaCells() const
    {
        CellSet cells;
        const CCellFloodArea& area = m_editor->FloodArea();
        for (int32_t n = 0; n < area.RowCount(); ++n)
            for (const CellRun& run : area.Row(n).Runs())
                for (int32_t s = run.first; s <= run.last; ++s)
                    EXPECT_TRUE(cells.insert({s, area.Row(n).Row()}).second) << "cell twice: " << s;
        return cells;
    }

    CWorld* m_savedWorld = nullptr;
    CCellManager* m_savedCells = nullptr;
    std::unique_ptr<CCellManager> m_cells;
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CHeightEditor> m_editor;
};

TEST_F(HeightEditorTest, FloodSelectionTakesTheConnectedCellsOfOneHeightAndPlusAndMinusChangeOnlyThem)
{
    CellSet block;
    for (int32_t r = 100; r <= 102; ++r)
        for (int32_t s = 120; s <= 124; ++s)
            block.insert({s, r});
    // Each of these shares s with a block cell one row away, which is what joins rows: (122, 99)
    // meets (122, 100), and (120, 103) meets (120, 102).
    const CellSet joined = {{122, 99}, {120, 103}, {121, 103}};
    // Touches the block only at (124, 102), where both s and r differ by one, so the flood must
    // leave it out.
    const CellSet diagonalOnly = {{125, 103}};
    const CellSet otherHeight = {{125, 101}};
    const CellSet rectangleCell = {{300, 40}};
    Raise(block, 8);
    Raise(joined, 8);
    Raise(diagonalOnly, 8);
    Raise(otherHeight, 12);
    Raise(rectangleCell, 20);
    Drag({300, 40}, {300, 40});
    ASSERT_EQ(m_editor->Rectangles().size(), 1u);

    Press(122, 101, true, true);
    CellSet expected = block;
    expected.insert(joined.begin(), joined.end());
    EXPECT_EQ(AreaCells(), expected);
    const CCellFloodArea& area = m_editor->FloodArea();
    EXPECT_EQ(area.Left(), 120);
    EXPECT_EQ(area.Top(), 99);
    EXPECT_EQ(area.Right(), 124);
    EXPECT_EQ(area.Bottom(), 103);
    EXPECT_EQ(m_editor->RunSource().TargetHeight(), 8);
    EXPECT_EQ(m_editor->Rectangles().size(), 1u) << "a flood start keeps the rectangles";

    // One key step is 4, so the area goes from 8 to 12. That equals the neighbour (125, 101),
    // which was not in the area when it was filled.
    Key(kVkKeypadPlus);
    for (const auto& [s, r] : expected)
        EXPECT_EQ(Height(s, r), 12) << s << "," << r;
    EXPECT_EQ(Height(125, 103), 8);
    EXPECT_EQ(Height(125, 101), 12);
    EXPECT_EQ(Height(300, 40), 20) << "rectangles wait while the area has cells";
    Key(kVkKeypadMinus);
    Key(kVkKeypadMinus);
    for (const auto& [s, r] : expected)
        EXPECT_EQ(Height(s, r), 4) << s << "," << r;

    // A flood start on the ground empties the area; the rectangles apply again.
    Press(10, 5, true, true);
    EXPECT_TRUE(AreaCells().empty());
    EXPECT_FALSE(m_editor->FloodArea().HasBounds());
    Key(kVkKeypadPlus);
    EXPECT_EQ(Height(300, 40), 24);
    EXPECT_EQ(Height(122, 101), 4);
}

TEST_F(HeightEditorTest, RectanglesChangeTheShearedCellRectangleBetweenTheirCorners)
{
    struct Case {
        const char* name;
        std::pair<int32_t, int32_t> from, to;
        // s range (or, with `columns`, the range of s - r), r range; empty
        // when first > last.
        int32_t s0, s1, r0, r1;
        // A downward drag covers the same columns in every row, so its s range moves with r; the
        // other cases keep s fixed.
        bool columns = false;
    };
    const Case cases[] = {
        {"level drag: one row", {200, 50}, {204, 50}, 200, 204, 50, 50},
        {"level drag to the left", {204, 50}, {200, 50}, 200, 204, 50, 50},
        {"upward to the right", {300, 60}, {305, 57}, 300, 305, 57, 60},
        {"steeper than 45 degrees: one diagonal", {400, 80}, {396, 75}, 400, 400, 79, 80},
        // The screen rectangle it shows: the same columns in every row.
        {"downward to the right: the cells of its screen rectangle", {500, 60}, {506, 64}, 440, 442, 60, 64, true},
        {"downward to the left", {506, 64}, {500, 60}, 440, 442, 60, 64, true},
        {"a click: its cell", {600, 70}, {600, 70}, 600, 600, 70, 70},
    };
    for (const Case& c : cases) {
        // Clearing puts the ground back to 0, so a cell raised by an earlier case cannot pass for
        // one of this case.
        m_cells->Clear();
        Drag(c.from, c.to);
        ASSERT_EQ(m_editor->Rectangles().size(), 1u) << c.name;
        Key(kVkKeypadPlus);
        EXPECT_EQ(m_view->MessageText(), "Cell height 4") << c.name;
        // Columns 150 to 560 of the first 120 rows hold every expected cell, with ground around
        // them, so stray changes nearby show up too.
        for (int32_t r = 0; r < 120; ++r)
            for (int32_t s = r + 150; s <= r + 560; ++s) {
                const int32_t across = c.columns ? s - r : s;
                const bool inside = across >= c.s0 && across <= c.s1 && r >= c.r0 && r <= c.r1;
                ASSERT_EQ(Height(s, r), inside ? 4 : 0) << c.name << ": cell " << s << "," << r;
            }
    }
}

TEST_F(HeightEditorTest, CtrlAddsARectanglePlainPressReplacesThem)
{
    Drag({200, 50}, {202, 50});
    Drag({200, 60}, {201, 60}, true);
    ASSERT_EQ(m_editor->Rectangles().size(), 2u);
    Key(kVkKeypadPlus);
    EXPECT_EQ(Height(202, 50), 4);
    EXPECT_EQ(Height(201, 60), 4);

    Drag({300, 70}, {300, 70});
    ASSERT_EQ(m_editor->Rectangles().size(), 1u);
    // Only the new rectangle is left: (202, 50) stays at 4, where a kept rectangle would have
    // raised it to 8.
    Key(kVkKeypadPlus);
    EXPECT_EQ(Height(202, 50), 4);
    EXPECT_EQ(Height(300, 70), 4);
}

TEST_F(HeightEditorTest, TheRectangleFollowsTheMouseOnlyWhileDragging)
{
    Press(200, 50);
    EXPECT_TRUE(m_editor->Dragging());
    EditorMouseRecord moved;
    moved.x = CellMidX(206, 50);
    moved.y = CellMidY(50);
    moved.leftDown = true;
    m_editor->OnMouse(moved);
    EXPECT_EQ(m_editor->Rectangles().front().endX, CellMidX(206, 50));
    // The release lies one cell short of the last move, which shows that the end is taken from the
    // release record.
    Release(205, 50);
    EXPECT_FALSE(m_editor->Dragging());
    moved.x = CellMidX(210, 50);
    moved.leftDown = false;
    m_editor->OnMouse(moved);
    EXPECT_EQ(m_editor->Rectangles().front().endX, CellMidX(205, 50));
    EXPECT_EQ(m_editor->Rectangles().front().endY, CellMidY(50));
}

TEST_F(HeightEditorTest, HeightsClampAtTheEndsOfTheHeightByte)
{
    m_cells->SetCellHeight(200, 50, 1020);
    Drag({200, 50}, {201, 50});
    Key(kVkKeypadPlus);
    EXPECT_EQ(Height(200, 50), 1020) << "a raise from the top does not wrap to the ground";
    EXPECT_EQ(Height(201, 50), 4);
    Key(kVkKeypadMinus);
    // The second minus finds (201, 50) already at 0 and leaves it there, while (200, 50) goes from
    // 1020 through 1016 to 1012.
    Key(kVkKeypadMinus);
    EXPECT_EQ(Height(201, 50), 0) << "a lower from the ground does not wrap to the top";
    EXPECT_EQ(Height(200, 50), 1012);
}

TEST_F(HeightEditorTest, ARunStopsAtTheFirstAndLastColumnOfItsRow)
{
    const int32_t r = 10;
    // Column 1024 of row 10 is followed in memory by column 0 of row 11.
    Raise({{r + 1023, r}, {r + 1024, r}, {r + 1, r + 1}, {r, r}, {r + 1, r}}, 8);
    CHeightRunSource source;
    source.SetSeed(CellMidX(r + 1024, r), CellMidY(r));
    ASSERT_EQ(source.TargetHeight(), 8);
    const std::optional<CellRun> right = source.FindRun(r + 1024, r);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->first, r + 1023);
    EXPECT_EQ(right->last, r + 1024);
    const std::optional<CellRun> left = source.FindRun(r + 1, r);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->first, r);
    EXPECT_EQ(left->last, r + 1);
    // These ask for column 1025, column -1 and the row after the last; outside the map there is no
    // run, not a clipped one.
    EXPECT_FALSE(source.FindRun(r + 1025, r));
    EXPECT_FALSE(source.FindRun(r - 1, r));
    EXPECT_FALSE(source.FindRun(r, kCellRows));

    CCellFloodArea area;
    area.SetRunSource(&source);
    ASSERT_TRUE(area.Fill(r + 1024, r));
    EXPECT_EQ(area.CellCount(), 2) << "the fill leaked into the next row";
}

TEST_F(HeightEditorTest, AFailedSeedKeepsThePreviousTarget)
{
    Raise({{200, 50}}, 16);
    CHeightRunSource source;
    source.SetSeed(CellMidX(200, 50), CellMidY(50));
    EXPECT_EQ(source.TargetHeight(), 16);
    EXPECT_EQ(source.SeedS(), 200);
    // Cell (210, 50) is bare ground and the next point lies off the map; neither may overwrite the
    // height or the seed cell.
    source.SetSeed(CellMidX(210, 50), CellMidY(50));
    source.SetSeed(-5000, 100);
    EXPECT_EQ(source.TargetHeight(), 16);
    EXPECT_EQ(source.SeedS(), 200);
    EXPECT_EQ(source.SeedR(), 50);
}

// A meander one cell wide through 768 rows: strips of one sum coordinate
// joined at alternate ends. Grown run by run with recursion it nests once per
// row of every strip; the fill must finish and take every cell.
TEST_F(HeightEditorTest, AMeanderThatWouldNestDeeplyIsFilledWhole)
{
    const int32_t lastRow = 767;
    // (1024 - 767) / 2 + 1 gives 129 strips, with s from 767 to 1023. In that range s - r stays
    // between 0 and 1023 in every row, so no strip leaves the map.
    const int32_t strips = (1024 - lastRow) / 2 + 1;
    int64_t cells = 0;
    for (int32_t k = 0; k < strips; ++k) {
        // The step of 2 leaves a ground strip between neighbours, so the path continues only
        // through the single joining cell.
        const int32_t s = lastRow + 2 * k;
        for (int32_t r = 0; r <= lastRow; ++r)
            m_cells->SetCellHeight(s, r, 40);
        cells += lastRow + 1;
        if (k + 1 < strips) {
            // Even strips join the next at the last row and odd ones at row 0. With 129 strips of
            // 768 cells and 128 joints, the fill must count 99200.
            m_cells->SetCellHeight(s + 1, k % 2 == 0 ? lastRow : 0, 40);
            ++cells;
        }
    }
    Press(lastRow, 0, true, true);
    EXPECT_EQ(m_editor->FloodArea().CellCount(), cells);
    EXPECT_EQ(m_editor->FloodArea().Left(), lastRow);
    EXPECT_EQ(m_editor->FloodArea().Right(), lastRow + 2 * (strips - 1));
    EXPECT_EQ(m_editor->FloodArea().Bottom(), lastRow);
}

} // namespace

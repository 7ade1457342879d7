/*
 * These tests pin down how a tile's floor and cover heights are decided, edited and shown. The
 * rule test feeds six samples straight to the decision function, while the fixture tests drive an
 * editor through mouse and key records and read the outcome back from the world. Pointing comes
 * first, because the single-tile keys act on the tile last under the mouse, whereas 'G' works on
 * the whole view. The screen size, the current world and the pending warning are globals, so the
 * fixture sets them before it builds the editor and puts the screen size and world back
 * afterwards.
 */
#include "EditorMessages.h"
#include "world/WorldTestSupport.h"

#include "editor/EditorMapView.h"
#include "editor/HeightEditor.h"
#include "editor/TileHeightEditor.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The rule table, row by row: the six samples L0 L1 M0 M1 R0 R1 and the
// height they give (-1: no rule holds).
TEST(TileHeightRulesTest, TheLastMatchingRuleDecides)
{
    struct Case {
        const char* name;
        TileHeightSamples samples;
        int32_t expected;
    };
    // Assigns by member name, so a row keeps the order L0 L1 M0 M1 R0 R1 whatever the order of the
    // struct's members.
    auto samples = [](int32_t l0, int32_t l1, int32_t m0, int32_t m1, int32_t r0, int32_t r1) {
        TileHeightSamples s;
        s.l0 = l0, s.l1 = l1, s.m0 = m0, s.m1 = m1, s.r0 = r0, s.r1 = r1;
        return s;
    };
    // A sample of -1 means that nothing was seen there. The rows with several rules in their name
    // matter most, since they fix which rule wins when more than one matches.
    const Case cases[] = {
        {"nothing seen", samples(-1, -1, -1, -1, -1, -1), -1},
        {"flat ground: all six 0", samples(0, 0, 0, 0, 0, 0), 0},
        {"all six equal and set (rule 6)", samples(32, 32, 32, 32, 32, 32), 32},
        {"right band 0 differs (rule 11)", samples(32, 32, 32, 32, 48, 32), 48},
        {"right band 1 differs (rule 1)", samples(32, 32, 32, 32, 32, 16), 32},
        {"only band 0 seen (rules 4, 7 and 9)", samples(40, -1, 40, -1, 40, -1), 40},
        {"only band 1 seen: rule 8 gives L1, the later rule 12 L0", samples(-1, 24, -1, 24, -1, 24), -1},
        {"left band 0 missing, rest equal (rule 17)", samples(-1, 24, 24, 24, 24, 24), 24},
        {"right column set apart (rule 13)", samples(-1, -1, -1, 8, 16, 8), 16},
        {"left band 0 differs (rule 14)", samples(8, 16, 16, 16, 16, 16), 16},
        {"band 0 level, band 1 lower below the left (rule 12)", samples(32, 8, 32, 8, 32, 8), 32},
        {"band 0 level, left band 1 lower, rest unseen (rule 4)", samples(32, 8, 32, -1, 32, -1), 32},
        {"left band 0 only, right band 1 lower (rule 5)", samples(32, -1, -1, -1, -1, 8), 32},
        {"left column and right band 1 equal (rule 16)", samples(20, 20, 20, -1, 20, 20), 20},
        {"a mixture no rule takes", samples(8, 16, 24, 32, 40, 48), -1},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
    // tells which one broke.
    for (const Case& c : cases)
        EXPECT_EQ(DecideTileHeight(c.samples), c.expected) << c.name;
}

// Gives each test an opened world, a small map view and an editor on that view. The helpers write
// and read tiles through the world itself, so a test sees what was really stored and not what the
// editor believes.
class TileHeightEditorTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedWidth = g_ScreenWidth;
        m_savedHeight = g_ScreenHeight;
        // A view of 256 by 192 shows 4 by 3 tiles of 64 units: columns 18 to 21 and rows 33 to 35
        // with the origin set below. Tiles (20, 35) and (21, 35), used by the tests, lie inside
        // it.
        g_ScreenWidth = 256;
        g_ScreenHeight = 192;
        StartManagers();
        OpenWorld();
        m_savedWorld = g_World;
        // A borrowed pointer: m_world keeps ownership, so TearDown must put the old value back
        // before the base class takes the world down.
        g_World = m_world.get();
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_view->SetOrigin(1152, 2112);
        // Must be cleared before the editor is constructed, because a constructor that finds it
        // set puts up the warning message.
        g_TileHeightWarningPending = false;
        m_editor = std::make_unique<CTileHeightEditor>(m_view.get());
    }
    void TearDown() override
    {
        // The editor was given a raw pointer to the view, so it goes before the view does.
        m_editor.reset();
        m_view.reset();
        g_World = m_savedWorld;
        g_ScreenWidth = m_savedWidth;
        g_ScreenHeight = m_savedHeight;
        WorldTest::TearDown();
    }

    // The tile (column, row) under the mouse; it must lie in view.
    void PointAt(int32_t column, int32_t row)
    {
        // Mouse records are relative to the view's origin. The point lies 20 units inside the
        // tile: for column 20 that is 20 * 64 + 20 - 1152 = 148.
        EditorMouseRecord mouse;
        mouse.x = column * kTileUnits + 20 - m_view->GetOriginX();
        mouse.y = row * kTileUnits + 20 - m_view->GetOriginY();
        m_editor->OnMouse(mouse);
    }
    void Key(int32_t key, bool ctrl = false)
    {
        // Sends one key press and expects the editor to report it as handled, even when it changes
        // nothing, as with a paste before any copy.
        EditorKeyRecord record;
        record.key = uint8_t(key);
        record.ctrl = ctrl ? 1 : 0;
        record.down = 1;
        EXPECT_TRUE(m_editor->OnKey(record));
    }
    void SetHeights(int32_t column, int32_t row, int32_t floor, int32_t cover)
    {
        TileRecord tile;
        // Reading the tile first keeps its other fields intact when it is written back. A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_GT(m_world->ReadTile(column, row, &tile), 0);
        SetTileFloorHeight(tile, floor);
        SetTileCoverHeight(tile, cover);
        m_world->WriteTile(column, row, tile);
    }
    std::pair<int32_t, int32_t> Heights(int32_t column, int32_t row)
    {
        TileRecord tile;
        m_world->ReadTile(column, row, &tile);
        return {TileFloorHeight(tile), TileCoverHeight(tile)};
    }

    int m_savedWidth = 0;
    int m_savedHeight = 0;
    CWorld* m_savedWorld = nullptr;
    std::unique_ptr<CEditorMapView> m_view;
    // Declared after m_view, so it is also destroyed first if the fixture goes away without
    // TearDown having reset both.
    std::unique_ptr<CTileHeightEditor> m_editor;
};

TEST_F(TileHeightEditorTest, KeysStepTheFloorAndCoverHeightOfTheTileUnderTheMouse)
{
    struct Case {
        const char* name;
        int32_t key;
        bool ctrl;
        int32_t floor, cover;
        int32_t floorAfter, coverAfter;
    };
    // A plain key steps by 1 and Ctrl by 16, so -1 becomes 0 or 15. A Ctrl step down that would
    // pass 0 falls back to a single step: 20 gives 4, but 10 gives 9. Heights of 0 or -1 do not go
    // lower, and a step up stops at 0x7FFF, where 0x7FF8 + 16 would leave the signed 16-bit range.
    const Case cases[] = {
        {"Page Up from -1", VK_PRIOR, false, -1, 7, 0, 7},
        {"Ctrl Page Up from -1", VK_PRIOR, true, -1, 7, 15, 7},
        {"Page Down at 0", VK_NEXT, false, 0, 7, 0, 7},
        {"Page Down at -1", VK_NEXT, true, -1, 7, -1, 7},
        {"Ctrl Page Down from 20", VK_NEXT, true, 20, 7, 4, 7},
        {"Ctrl Page Down from 10", VK_NEXT, true, 10, 7, 9, 7},
        {"Page Down from 16", VK_NEXT, false, 16, 7, 15, 7},
        {"Home", VK_HOME, false, 3, 5, 3, 6},
        {"Ctrl Home from the top of the word", VK_HOME, true, 3, 0x7FF8, 3, 0x7FFF},
        {"Ctrl End from 40", VK_END, true, 3, 40, 3, 24},
        {"End at 0", VK_END, false, 3, 0, 3, 0},
        {"Delete", VK_DELETE, false, 30, 40, 0, 0},
    };
    for (const Case& c : cases) {
        // Both heights are written anew for each row, so no row depends on the one before it.
        SetHeights(20, 35, c.floor, c.cover);
        PointAt(20, 35);
        Key(c.key, c.ctrl);
        EXPECT_EQ(Heights(20, 35), std::make_pair(c.floorAfter, c.coverAfter)) << c.name;
        // The heights the tile has now are shown.
        EXPECT_EQ(m_view->MessageText(), "Tile height: floor " + std::to_string(c.floorAfter) + ", cover " +
                                             std::to_string(c.coverAfter))
            << c.name;
    }
}

TEST_F(TileHeightEditorTest, PasteBeforeCopyChangesNothingAndCopyPasteCarriesBothHeights)
{
    SetHeights(20, 35, 12, 30);
    SetHeights(21, 35, 4, 5);
    PointAt(21, 35);
    // Nothing has been copied yet, so the tile must keep 4 and 5 rather than receive some initial
    // value.
    Key('V');
    EXPECT_EQ(Heights(21, 35), std::make_pair(4, 5));
    PointAt(20, 35);
    Key('C');
    EXPECT_EQ(m_editor->CopiedFloorHeight(), 12);
    EXPECT_EQ(m_editor->CopiedCoverHeight(), 30);
    EXPECT_EQ(Heights(20, 35), std::make_pair(12, 30));
    // The paste goes to the tile under the mouse when the key is pressed, so the mouse has to move
    // off the source first.
    PointAt(21, 35);
    Key('V');
    EXPECT_EQ(Heights(21, 35), std::make_pair(12, 30));
}

// A plateau 48 high whose top covers the rows below a tile: the tile's
// samples see its raised cells in both bands and estimate 48; a tile far
// from any raised cell gets 0, as do cleared tiles.
TEST_F(TileHeightEditorTest, EstimatesComeFromTheRaisedCellsBelowATile)
{
    const int32_t column = 20;
    const int32_t row = 35;
    // Raises a patch from one tile left of the tile to 128 units past its left edge, and 400 units
    // down from its top. The grid is sheared: a cell's first index comes from x + y and its second
    // from y alone.
    for (int32_t y = row * kTileUnits; y < row * kTileUnits + 400; y += kCellUnits)
        for (int32_t x = column * kTileUnits - 64; x <= column * kTileUnits + 128; x += kCellUnits)
            SetEditorCellHeight((x + y) / kCellUnits, y / kCellUnits, 48);
    const TileHeightSamples samples = SampleTileHeights(column * kTileUnits + 5, row * kTileUnits + 5);
    EXPECT_EQ(samples.l0, 48);
    EXPECT_EQ(samples.m1, 48);
    EXPECT_EQ(samples.r1, 48);

    // Starts from 3 and 3, so the 48s expected below can only come from the estimate, which sets
    // floor and cover alike.
    SetHeights(column, row, 3, 3);
    PointAt(column, row);
    Key('S');
    EXPECT_EQ(Heights(column, row), std::make_pair(48, 48));

    SetHeights(column + 1, row - 2, 9, 9);
    // The static form takes absolute world coordinates and needs neither mouse nor key. Row 33
    // lies two rows above the raised patch, out of reach of its cells.
    CTileHeightEditor::EstimateTileHeight((column + 1) * kTileUnits, (row - 2) * kTileUnits);
    EXPECT_EQ(Heights(column + 1, row - 2), std::make_pair(0, 0)) << "no raised cell below gives 0";

    // 'G' with Ctrl clears every tile in view, without Ctrl it estimates them.
    const int32_t firstColumn = m_view->GetOriginX() / kTileUnits;
    const int32_t firstRow = m_view->GetOriginY() / kTileUnits;
    ASSERT_EQ(firstColumn, 18);
    ASSERT_EQ(firstRow, 33);
    // Tile (18, 33) is the first in view. Row 38 starts 38 * 64 - 2112 = 320 units down, below the
    // 192 high view, so its 9s must survive both passes.
    SetHeights(firstColumn, firstRow, 9, 9);
    SetHeights(column, row + 3, 9, 9);
    Key('G', true);
    EXPECT_EQ(Heights(column, row), std::make_pair(0, 0));
    EXPECT_EQ(Heights(firstColumn, firstRow), std::make_pair(0, 0));
    // Set to 9 again after the clearing, so that the 0 found after the estimate is a fresh result
    // and not left over.
    SetHeights(firstColumn, firstRow, 9, 9);
    Key('G');
    EXPECT_EQ(Heights(column, row), std::make_pair(48, 48));
    EXPECT_EQ(Heights(firstColumn, firstRow), std::make_pair(0, 0));
    EXPECT_EQ(Heights(column, row + 3), std::make_pair(9, 9)) << "a tile out of view stays";
}

TEST_F(TileHeightEditorTest, TheWarningComesOnceARunAndTheWorldPassesAskFirst)
{
    EditorMessageLayer layer;
    // Escape closes the warning; so does leaving the module.
    g_TileHeightWarningPending = true;
    auto first = std::make_unique<CTileHeightEditor>(m_view.get());
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kTileHeightWarning});
    EditorKeyRecord escape;
    escape.key = VK_ESCAPE;
    escape.down = 1;
    first->OnKey(escape);
    EXPECT_TRUE(EditorMessageTexts().empty());
    first.reset();
    // Showing the warning uses up the flag, so it must be raised again before the next editor.
    // This time no key is sent: destroying the editor has to take the message down.
    g_TileHeightWarningPending = true;
    first = std::make_unique<CTileHeightEditor>(m_view.get());
    first.reset();
    EXPECT_TRUE(EditorMessageTexts().empty());
    // Once a run.
    auto second = std::make_unique<CTileHeightEditor>(m_view.get());
    // The flag was not raised again after the previous editor used it, so this one starts
    // silently.
    EXPECT_TRUE(EditorMessageTexts().empty());
    DeleteEditorMessages();

    SetHeights(20, 35, 9, 9);
    for (int32_t command : {kTileHeightUpperWorld, kTileHeightLowerWorld, kTileHeightWholeWorld}) {
        // A world command only puts up its question and returns 0. The 9s written above would
        // change if a pass ran at once.
        EXPECT_EQ(second->OnCommand(command), 0);
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kTileHeightQuestion});
        // Clears the question, so the next command is again compared with a list of exactly one
        // message.
        DeleteEditorMessages();
    }
    EXPECT_EQ(Heights(20, 35), std::make_pair(9, 9)) << "nothing runs before the answer";
}

} // namespace

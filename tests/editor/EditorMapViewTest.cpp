// The editor's map view: the origin clamped to the world and the world's
// tile window recentred when the view leaves it, on a fixture world; the
// view properties of "editor\view_prop.dat" read, selected, toggled and
// written back; the timed message of the state bar.
#include "EditorBarsFixture.h"
#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/StateBar.h"
#include "editor/StatementReader.h"
#include "plates/EditorWindow.h"
#include "plates/MessagePlate.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The command bar's "View" menu.
constexpr int32_t kViewMenuGroup = 1005;

// Reads in binary, so that line ends are compared as they were written. A file that can't be
// opened gives an empty string.
std::string ViewFileText(const char* path)
{
    std::ifstream file(MapGamePath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder comes first, since a stream doesn't create one. The stream is a temporary: it is
// flushed and closed at the end of its statement, so a view made right after the call reads the
// whole text.
void WriteViewFile(const char* path, const std::string& text)
{
    GameMakeFolder("editor");
    std::ofstream(MapGamePath(path), std::ios::binary) << text;
}

// The screen size of a test, put back after it.
class ViewScreen {
public:
    // The initialisers save the globals before the body overwrites them; setting them any earlier
    // would lose the old size.
    ViewScreen(int width, int height) : m_width(g_ScreenWidth), m_height(g_ScreenHeight)
    {
        g_ScreenWidth = width;
        g_ScreenHeight = height;
    }
    // Runs on every way out of the test, also when an ASSERT returns early.
    ~ViewScreen()
    {
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
    }

private:
    int m_width;
    int m_height;
};

// Opens a world and publishes it through g_World, which is where the view under test looks for it.
class EditorMapViewWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_World = &OpenWorld();
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so that nothing running there finds the world
        // through the global.
        g_World = nullptr;
        WorldTest::TearDown();
    }

    // As a member it is made before SetUp runs and destroyed after TearDown, so the folder
    // outlasts the opened world.
    TempDir m_dir;
};

// The origin is the screen's top left corner, so its largest value is the world's size less the
// screen's. At 800 x 600 that is 0x8000 - 800 = 31968 across and 0x10000 - 600 = 64936 down. Each
// axis is held on its own: (-5, 70000) becomes (0, 64936).
TEST(EditorMapViewTest, TheOriginIsClampedToTheWorld)
{
    ViewScreen screen(800, 600);
    TempDir dir;
    CEditorMapView view(nullptr);
    struct Case {
        int32_t x, y, expectedX, expectedY;
    } cases[] = {
        {-5, 70000, 0, 0x10000 - 600},
        {40000, -1, 0x8000 - 800, 0},
        {0x8000 - 800, 0x10000 - 600, 0x8000 - 800, 0x10000 - 600},
        {123, 456, 123, 456},
    };
    for (const Case& c : cases) {
        view.SetOrigin(c.x, c.y);
        EXPECT_EQ(view.GetOriginX(), c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(view.GetOriginY(), c.expectedY) << c.x << "," << c.y;
    }
    view.SetOrigin(100, 100);
    // Scroll moves relative to the current origin: 100 - 64 = 36 and 100 + 32 = 132.
    view.Scroll(-64, 32);
    EXPECT_EQ(view.GetOriginX(), 36);
    EXPECT_EQ(view.GetOriginY(), 132);
    // Without a world nothing is placed.
    EXPECT_FALSE(view.WindowPlaced());
}

// Recentring puts half of the free room on each side of the screen: 3296 / 2 = 1648 across and
// 3496 / 2 = 1748 down. The result is rounded down to a multiple of 64 and held inside the world.
TEST_F(EditorMapViewWorldTest, TheTileWindowIsRecentredOnlyWhenTheViewLeavesIt)
{
    ViewScreen screen(800, 600);
    CEditorMapView view(nullptr);
    // The window is 64 x 64 tiles: 4096 units, 3296 x 3496 of room for the
    // screen's corner.
    struct Case {
        const char* name;
        int32_t x, y;
        int32_t windowX, windowY;
    } cases[] = {
        // (1000 - 1648, 2000 - 1748) held at 0, on the tile grid.
        {"first placing", 1000, 2000, 0, 192},
        {"still inside", 3000, 2100, 0, 192},
        {"right edge of the room passed", 3400, 2100, 1728, 320},
        {"held at the world's end", 40000, 70000, 0x8000 - 4096, 0x10000 - 4096},
    };
    // The cases share one view and must keep their order. "still inside" expects the window the
    // first case placed: 3000 - 0 is within 3296, and 2100 - 192 = 1908 is within 3496. In the
    // third, 3400 passes 3296 and both axes are placed anew: 3400 - 1648 = 1752 goes down to 1728,
    // and 2100 - 1748 = 352 down to 320, although y alone still fitted.
    for (const Case& c : cases) {
        view.SetOrigin(c.x, c.y);
        EXPECT_TRUE(view.WindowPlaced()) << c.name;
        EXPECT_EQ(g_World->ViewOriginX(), c.windowX) << c.name;
        EXPECT_EQ(g_World->ViewOriginY(), c.windowY) << c.name;
        // Measured from the clamped origin, not from the case's x and y. In the last case that
        // gives 31968 - 28672 = 3296, so the screen ends exactly at 4096, which still counts as
        // inside.
        const int32_t insideX = view.GetOriginX() - g_World->ViewOriginX();
        const int32_t insideY = view.GetOriginY() - g_World->ViewOriginY();
        EXPECT_TRUE(insideX >= 0 && insideX + 800 <= 4096) << c.name << ": the screen lies in the window";
        EXPECT_TRUE(insideY >= 0 && insideY + 600 <= 4096) << c.name;
    }
}

TEST_F(EditorBarsFixture, ViewPropertiesAreReadSelectedAndWrittenBack)
{
    // The text mixes in what the reader has to cope with: a flag ahead of any entry, a line it
    // doesn't know, the same key in another case, and a 7 where a flag is expected.
    WriteViewFile(kViewPropertyFile, "show_tile_grid 1\n"
                                     "property entry OBJECT_EDIT\n"
                                     "  show_objects 0\n"
                                     "  show_roofs 1\n"
                                     "  something else 1\n"
                                     "property entry object_edit\n"
                                     "  show_cell_grid 1\n"
                                     "  show_overview 7\n"
                                     "property entry TILE_BRUSH\n"
                                     "  show_tile_scheme 1\n");
    CEditorMapView view(nullptr);
    // Both spellings of the key keep an entry of their own, and the unknown line neither ends the
    // reading nor adds anything.
    ASSERT_EQ(view.PropertyList().size(), 3u);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0) << "no message for a file that reads";
    const ViewPropertyEntry& first = *view.PropertyList()[0];
    EXPECT_FALSE(first.show_objects);
    EXPECT_TRUE(first.show_roofs);
    EXPECT_FALSE(first.show_tile_grid) << "a flag before the first entry belongs to none";
    EXPECT_TRUE(first.show_illegal_heights) << "read entries start with the illegal heights shown";

    // Of two entries of the key, in any case, the last.
    view.SelectProperties("Object_Edit");
    ASSERT_EQ(view.GetProperties(), view.PropertyList()[1].get());
    EXPECT_TRUE(view.GetProperties()->show_cell_grid);
    // Any doubt about the 7 is settled here: it reads as set.
    EXPECT_TRUE(view.GetProperties()->show_overview);
    // The second entry never names show_objects, so this is the default, and the 0 of the first
    // entry has not leaked into it.
    EXPECT_TRUE(view.GetProperties()->show_objects);
    // A key without an entry gets one: the objects shown, nothing else.
    view.SelectProperties("WALL_MODE");
    // The new entry goes behind the three that were read, which is also its place in the saved
    // file.
    ASSERT_EQ(view.PropertyList().size(), 4u);
    const ViewPropertyEntry& made = *view.GetProperties();
    EXPECT_EQ(made.key, "WALL_MODE");
    EXPECT_TRUE(made.show_objects);
    EXPECT_FALSE(made.show_illegal_heights);
    EXPECT_FALSE(made.show_roofs);

    view.SelectProperties("TILE_BRUSH");
    // The command changes the selected entry in memory; the file is compared only after kViewSave.
    view.OnCommand(kViewCellHeight);
    view.OnCommand(kViewSave);
    const std::string text = ViewFileText(kViewPropertyFile);
    // Compares everything from TILE_BRUSH to the end of the file, so text after the last entry
    // would fail too. The order of the flags and the blank line closing each entry are part of the
    // expected format.
    EXPECT_EQ(text.substr(text.find("property entry TILE_BRUSH")),
              "property entry TILE_BRUSH\n  show_objects 1\n  show_tile_grid 0\n  show_cell_grid 0\n"
              "  show_cell_height 1\n  show_object_cubes 0\n  show_ground_cubes 0\n  show_used_cells 0\n"
              "  show_tile_scheme 1\n  show_tile_height 0\n  show_cell_height 1\n  show_overview 0\n"
              "  show_roofs 0\n\n"
              "property entry WALL_MODE\n  show_objects 1\n  show_tile_grid 0\n  show_cell_grid 0\n"
              "  show_cell_height 0\n  show_object_cubes 0\n  show_ground_cubes 0\n  show_used_cells 0\n"
              "  show_tile_scheme 0\n  show_tile_height 0\n  show_cell_height 0\n  show_overview 0\n"
              "  show_roofs 0\n\n");

    // Read back, every entry has its flags again, and the illegal heights.
    CEditorMapView again(nullptr);
    // Has to be an ASSERT: the loop below indexes both lists by the size of the first.
    ASSERT_EQ(again.PropertyList().size(), view.PropertyList().size());
    for (size_t i = 0; i < view.PropertyList().size(); ++i) {
        const ViewPropertyEntry& a = *view.PropertyList()[i];
        const ViewPropertyEntry& b = *again.PropertyList()[i];
        EXPECT_EQ(b.key, a.key);
        // The illegal heights are left out of this comparison, because they don't survive as they
        // were: WALL_MODE was made with them off.
        EXPECT_EQ(std::vector<bool>({b.show_objects, b.show_tile_grid, b.show_cell_grid, b.show_cell_height,
                                     b.show_object_cubes, b.show_ground_cubes, b.show_used_cells,
                                     b.show_tile_scheme, b.show_tile_height, b.show_overview, b.show_roofs}),
                  std::vector<bool>({a.show_objects, a.show_tile_grid, a.show_cell_grid, a.show_cell_height,
                                     a.show_object_cubes, a.show_ground_cubes, a.show_used_cells,
                                     a.show_tile_scheme, a.show_tile_height, a.show_overview, a.show_roofs}))
            << a.key;
        // The saved text has no line for this flag, so reading gives each entry its starting
        // value, on.
        EXPECT_TRUE(b.show_illegal_heights) << a.key;
    }
}

// Keys the reader takes only quoted are written quoted, so every entry
// comes back with its own flags; the file is replaced whole.
TEST_F(EditorBarsFixture, KeysWithBlanksAreWrittenQuotedAndReadBack)
{
    // Covers a blank, an empty key and a real tab character inside the quotes, with a plain key
    // last for contrast. Three entries set a different flag each, and the last one clears
    // show_objects, so entries that got mixed up would show.
    WriteViewFile(kViewPropertyFile, "property entry \"a b\"\n"
                                     "  show_roofs 1\n"
                                     "property entry \"\"\n"
                                     "  show_tile_grid 1\n"
                                     "property entry \"tab\there\"\n"
                                     "  show_cell_grid 1\n"
                                     "property entry PLAIN\n"
                                     "  show_objects 0\n");
    CEditorMapView view(nullptr);
    ASSERT_EQ(view.PropertyList().size(), 4u);
    // The quotes belong to the file only; the key in memory is without them.
    EXPECT_EQ(view.PropertyList()[0]->key, "a b");
    EXPECT_EQ(view.PropertyList()[1]->key, "");
    // A second name of the old file keeps the old bytes: the new file is
    // made beside it and renamed over it.
    const std::string old = ViewFileText(kViewPropertyFile);
    std::filesystem::create_hard_link("editor/view_prop.dat", "editor/old_view.dat");
    view.SaveProperties();
    EXPECT_EQ(ViewFileText("editor\\old_view.dat"), old);
    const std::string text = ViewFileText(kViewPropertyFile);
    EXPECT_NE(text.find("property entry \"a b\"\n"), std::string::npos);
    EXPECT_NE(text.find("property entry PLAIN\n"), std::string::npos) << "a plain key stays unquoted";
    // The rename uses up the temporary name, so a finished save leaves no such file behind.
    EXPECT_FALSE(std::filesystem::exists("editor/view_prop.dat.tmp"));

    CEditorMapView again(nullptr);
    ASSERT_EQ(again.PropertyList().size(), 4u);
    // The objects column is true for the three keys whose entries never mentioned show_objects:
    // the default was written out as 1 and read back. Only PLAIN turned it off.
    const struct {
        const char* key;
        bool roofs, tileGrid, cellGrid, objects;
    } expected[] = {
        {"a b", true, false, false, true},
        {"", false, true, false, true},
        {"tab\there", false, false, true, true},
        {"PLAIN", false, false, false, false},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ViewPropertyEntry& e = *again.PropertyList()[i];
        EXPECT_EQ(e.key, expected[i].key);
        EXPECT_EQ(e.show_roofs, expected[i].roofs) << e.key;
        EXPECT_EQ(e.show_tile_grid, expected[i].tileGrid) << e.key;
        EXPECT_EQ(e.show_cell_grid, expected[i].cellGrid) << e.key;
        EXPECT_EQ(e.show_objects, expected[i].objects) << e.key;
    }
}

// The constructor does the reading, so the message plate is already there once the view exists.
// Without entries there is also no current one, until SelectProperties is called.
TEST_F(EditorBarsFixture, AMissingViewFileIsToldAndLeavesNoEntries)
{
    CEditorMapView view(nullptr);
    EXPECT_TRUE(view.PropertyList().empty());
    ASSERT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 1);
    auto* message = dynamic_cast<CMessagePlate*>(g_PlateManager->PlateAt(kEditorPlateLayer, 0));
    ASSERT_NE(message, nullptr);
    // rfind with position 0 can match only at the start, so this checks the first line of the
    // message and leaves the rest open.
    EXPECT_EQ(std::string(message->Text()).rfind("The view property file format has changed\n", 0), 0u);
    EXPECT_TRUE(message->HasButton(kEditorButtonOk));
    EXPECT_FALSE(message->HasButton(kEditorButtonCancel));
    // Commands need a current entry.
    view.OnCommand(kViewTileGrid);
    // The command neither selects nor creates an entry.
    EXPECT_EQ(view.GetProperties(), nullptr);
}

TEST_F(EditorBarsFixture, ViewCommandsToggleTheirLayersAndTheCommandBarChecks)
{
    // An empty file is enough here: SelectProperties makes the entry for HEIGHT_EDIT itself, with
    // all four flags of the table off.
    WriteViewFile(kViewPropertyFile, "");
    CEditorMapView view(nullptr);
    auto* bar = new CCommandBar(nullptr, nullptr, 0, 0, true);
    bar->AddItems(kEditorCommandTable);
    g_PlateManager->AddPlate(kEditorPlateLayer, bar, 0, 0, 1);
    // The view is never handed the bar; it finds the menu to check through this global.
    g_CommandBar = bar;
    view.SelectProperties("HEIGHT_EDIT");
    // The reference is taken once and read after each command, so the commands must change this
    // entry in place.
    ViewPropertyEntry& e = *view.GetProperties();
    struct Case {
        int32_t command;
        bool cellGrid, cellHeight, tileGrid, overview;
    } cases[] = {
        {kViewCellGrid, true, false, false, false},
        // The cell heights take the place of the grid, and go again.
        {kViewCellHeight, false, true, false, false},
        {kViewCellHeight, false, false, false, false},
        {kViewCellGrid, true, false, false, false},
        {kViewTileGrid, true, false, true, false},
        // The menu's overview item changes no flag.
        {kViewOverviewMenu, true, false, true, false},
        {kViewOverview, true, false, true, true},
    };
    // The rows build on each other, and each states the whole outcome of the commands so far. Grid
    // and cell heights exclude one another: switching the heights on clears the grid, and
    // switching them off doesn't bring it back, which is why the fourth row has to send the grid
    // command again.
    for (const Case& c : cases) {
        view.OnCommand(c.command);
        EXPECT_EQ(e.show_cell_grid, c.cellGrid) << c.command;
        EXPECT_EQ(e.show_cell_height, c.cellHeight) << c.command;
        EXPECT_EQ(e.show_tile_grid, c.tileGrid) << c.command;
        EXPECT_EQ(e.show_overview, c.overview) << c.command;
        const CCommandMenu* group = bar->Root()->FindGroup(kViewMenuGroup);
        ASSERT_NE(group, nullptr);
        // The check marks must follow the flags, also where a command cleared the flag of another
        // item, as in the second row. The overview is compared as a flag only.
        EXPECT_EQ(group->FindItem(kViewCellGrid)->checked, c.cellGrid) << c.command;
        EXPECT_EQ(group->FindItem(kViewCellHeight)->checked, c.cellHeight) << c.command;
        EXPECT_EQ(group->FindItem(kViewTileGrid)->checked, c.tileGrid) << c.command;
    }
    // Keeps whatever runs after this test from finding its bar through the global.
    g_CommandBar = nullptr;
}

// The time the test clock reports, in seconds and milliseconds. It stands outside the test because
// the clock is a plain function and can't carry a value of its own.
TEditorTime g_viewNow;
TEditorTime ViewTestClock()
{
    return g_viewNow;
}

TEST_F(EditorBarsFixture, ATimedMessageGivesWayToTheModeTextAfterFourSeconds)
{
    // Clears the global on every way out, including the early return of the ASSERT below. Being
    // declared first it is destroyed last, after the view.
    struct StateBarGone {
        ~StateBarGone() { g_StateBar = nullptr; }
    } gone;
    WriteViewFile(kViewPropertyFile, "");
    std::filesystem::create_directories("bmg");
    ASSERT_TRUE(WriteSampleEditorLayouts("."));
    g_StateBar = new CStateBar(nullptr, nullptr);
    // The view addresses the fields by these names: mode texts and timed messages share
    // module_name, and object_info takes the object's text.
    g_StateBar->AddField("module_name", 320);
    g_StateBar->AddField("object_info", 200);
    g_PlateManager->AddPlate(kEditorPlateLayer, g_StateBar, 0, 465, 1);
    CEditorMapView view(nullptr);
    // Assigns through the returned reference, so the view's own timer is replaced. This comes
    // before the first message, so that its start is taken from the test clock.
    view.MessageTimer() = CEditorTimer(ViewTestClock);
    // Looks the field up anew at each call and returns a copy of its text.
    auto shown = [] { return g_StateBar->Fields()->FindField("module_name")->text; };
    g_viewNow = {100, 0};
    view.SetModeText("terrain %d", 1);
    EXPECT_EQ(shown(), "terrain 1");
    view.ShowMessage("saved %s", "walls");
    EXPECT_EQ(shown(), "saved walls");
    // A new mode text while the message shows is the one that returns.
    view.SetModeText("terrain %d", 2);
    view.ShowMessage("saved %s", "walls");
    g_viewNow = {103, 999};
    // The expiry is looked for after a Draw: moving the clock alone isn't expected to change the
    // strip.
    view.Draw();
    EXPECT_EQ(shown(), "saved walls") << "3.999 s: the message stays";
    g_viewNow = {104, 0};
    // The message was started at 100.000, so 104.000 is the first moment at which the full four
    // seconds are over.
    view.Draw();
    EXPECT_EQ(shown(), "terrain 2");
    EXPECT_FALSE(view.MessageTimer().IsRunning());

    // A null object is allowed and gives a fixed text instead of leaving the field as it was.
    view.ShowObjectInfo(nullptr);
    EXPECT_EQ(g_StateBar->Fields()->FindField("object_info")->text, "no object");
}

} // namespace

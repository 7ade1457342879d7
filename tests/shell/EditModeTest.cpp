// The edit mode over a small world written by the world's own writer: its
// key table, tile macros (file round trip and bounds), the overview's block
// move (also over itself), edge scrolling, attach positions and selections,
// and the editor's windows it opens.
#include "shell/EditMode.h"

#include "world/WorldTestSupport.h"

#include "agents/EggManager.h"
#include "core/Config.h"
#include "core/ShellState.h"
#include "editor/EdgeRules.h"
#include "editor/EditDialogPlate.h"
#include "editor/EditorData.h"
#include "editor/MetaObject.h"
#include "editor/OlderEditorWindows.h"
#include "gui/BMChooserControl.h"
#include "gui/BMGui.h"
#include "gui/BMStringEditControl.h"
#include "plates/PlateManager.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "graphics/CubeRecord.h"
#include "graphics/SpriteSorter.h"
#include "shell/Mouse.h"
#include "support/HookRestorer.h"
#include "support/TestSupport.h"
#include "world/ExternalObjectInfo.h"
#include "world/RegionSet.h"
#include "world/ObjectInstance.h"
#include "world/WorldView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The modifier bits that Press puts into g_PlayedKeyModifiers; they stand for keys held together
// with the played key.
constexpr int kPlayedCtrl = 1;
constexpr int kPlayedShift = 4;
// The sample view: a 640 x 480 screen at world (1024, 1024).
constexpr int32_t kEmViewX = 1024;
// 1024 is 16 tiles of 64 units, so the view begins exactly on tile (16, 16) and the tile cut in
// SetView leaves it where it is.
constexpr int32_t kEmViewY = 1024;

// Fixture that puts a small written world, its objects, cells and a mouse behind the globals and
// makes a fresh edit mode over them. The tests drive it through Press and PointAt and read the
// result back from the world and cells, not from the mode alone. The globals are shared by the
// whole process, so what SetUp sets, TearDown must undo.
class EditModeTest : public WorldTest {
protected:
    // The order matters: the world file is written before it is opened, the object is added to the
    // open world, and the edit mode comes last, when the world, managers and mouse it works on are
    // in place.
    void SetUp() override
    {
        WorldTest::SetUp();
        // The screen size is global; the old values are kept so that TearDown can put them back
        // for other tests.
        m_savedWidth = g_ScreenWidth;
        m_savedHeight = g_ScreenHeight;
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        TileMap tiles;
        // Floors 1 and covers 2 on a 4 x 3 block at tile (20, 20).
        for (int32_t column = 20; column < 24; ++column)
            for (int32_t row = 20; row < 23; ++row) {
                // The floors change from tile to tile, so a block copied one tile off shows up as
                // different. Tile (20, 20) gets 1 + 40 % 3 = 2, tile (21, 20) gets 3 and tile (22,
                // 20) gets 1.
                TileRecord tile = Tile({}, int16_t(1 + (column + row) % 3));
                // Covers stand in column 20 alone; -1 means no cover. A copied or moved block must
                // thus carry both kinds.
                tile.cover = int16_t(column == 20 ? 2 : -1);
                tiles[{column, row}] = tile;
            }
        // One object on tile (18, 18), in its one slot.
        tiles[{18, 18}] = Tile({Entry(0, 0, 0, 0, kBlock, kEntryDeleted)}, 1);
        WriteWorld(kWorldFile, tiles);
        g_World = &OpenWorld();
        // World point (1160, 1192), which lies in tile (18, 18) since 18 * 64 = 1152. The tests
        // reach this object as Instance(0) and as entry 0 of that tile.
        AddObject(kBlock, 18 * 64 + 8, 18 * 64 + 40);
        g_ObjectManager = m_objects.get();
        g_ImageManager = m_images.get();
        m_cells->SetWorld(g_World);
        // The world's window is centred on the same point that the mode gets as its view below;
        // the two are set separately.
        g_World->CenterOn(kEmViewX, kEmViewY);
        g_Mouse = new CMouse(nullptr);
        m_mode = std::make_unique<CEditMode>();
        m_mode->SetView(kEmViewX, kEmViewY);
    }
    // Takes things down in the reverse order: the edit mode goes while the world, the managers and
    // the mouse are still set, and the base class comes last. The played key and the debug marker
    // are cleared too, as a test that stopped halfway or the T key may have left them set.
    void TearDown() override
    {
        m_mode.reset();
        delete g_Mouse;
        g_Mouse = nullptr;
        g_World = nullptr;
        g_ObjectManager = nullptr;
        g_ImageManager = nullptr;
        g_PendingKey = 0;
        g_PlayedKeyHeld = 0;
        g_PlayedKeyModifiers = 0;
        WorldViewSettings().debugDisplayMode = 0;
        g_ScreenWidth = m_savedWidth;
        g_ScreenHeight = m_savedHeight;
        WorldTest::TearDown();
    }

    // One press of the key with those played modifiers, as a frame's keys.
    void Press(int key, int modifiers = 0)
    {
        // A new press is both pending and held. HeldWorldPassRunsOncePerPress sets the held half
        // alone to play the frames after the press, so both must be set here.
        g_PendingKey = key;
        g_PlayedKeyHeld = key;
        g_PlayedKeyModifiers = modifiers;
        m_mode->HandleKeys();
        // Cleared at once, so that a later HandleKeys, HandleInput or Update in the same test does
        // not see this key or its modifiers again.
        g_PendingKey = 0;
        g_PlayedKeyHeld = 0;
        g_PlayedKeyModifiers = 0;
    }

    // Takes screen coordinates. The mode adds its view to them, so (100, 100) means world (1124,
    // 1124) in the starting view.
    void PointAt(int32_t x, int32_t y)
    {
        g_Mouse->m_x = x;
        g_Mouse->m_y = y;
    }

    // Reads the record through the world and hands back a copy, so a check sees what was stored
    // and changing the result changes nothing.
    TileRecord ReadTile(int32_t column, int32_t row)
    {
        TileRecord tile{};
        g_World->ReadTile(column, row, &tile);
        return tile;
    }

    // Returns a reference into the cell manager for a world point, so a case can preset a height
    // or flags through it as well as check them.
    CellRecord& CellAtPoint(int32_t x, int32_t y) { return m_cells->CellAt(CellU(x, y), CellV(y)); }

    std::unique_ptr<CEditMode> m_mode;
    CHookSnapshot m_hooks;
    int m_savedWidth = 0;
    int m_savedHeight = 0;
};

// One row of the key table. The loop puts the edit mode into the row's mode, runs setUp, presses
// the key once with the modifiers and then runs check; the name appears in the messages of a
// failed check.
struct TKeyCase {
    const char* name;
    int key;
    int modifiers;
    int32_t mode;
    std::function<void(EditModeTest&, CEditMode&)> setUp;
    std::function<void(EditModeTest&, CEditMode&)> check;
};

// The helpers are protected in EditModeTest and cannot be called through the plain reference the
// table's functions receive. This class makes them public, and the functions cast their argument
// to it. The cast holds because the table is run from a test of this very class.
class EditModeKeyTest : public EditModeTest {
public:
    using EditModeTest::CellAtPoint;
    using EditModeTest::PointAt;
    using EditModeTest::ReadTile;
};

// The mouse at screen (100, 100): world (1124, 1124), tile (17, 17).
constexpr int32_t kMouseX = 100, kMouseY = 100;
// 1124 / 64 is 17, so the keys that act under the mouse hit tile (17, 17). SetUp writes no record
// there, which is why the height rows compare with EmptyTileRecord.
constexpr int32_t kMouseWorldX = kEmViewX + kMouseX, kMouseWorldY = kEmViewY + kMouseY;
// The tile cursor at (4, 4) from the view's top-left tile (16, 16).
constexpr int32_t kCursorColumn = 20, kCursorRow = 20;

// The rows share one world and run from top to bottom, so a row may find the changes of the rows
// before it. A new row that changes a tile, cell or object type must go where no later check
// expects the old value.
TEST_F(EditModeKeyTest, KeysChangeTheWorldAndTheModeAsTheirTableSays)
{
    auto none = [](EditModeTest&, CEditMode&) {};
    const std::vector<TKeyCase> cases = {
        {"Q raises the object height and gives it the mouse", 'Q', 0, kEditModeObjects, none,
         [](EditModeTest&, CEditMode& m) {
             EXPECT_EQ(m.ObjectHeight(), 1);
             // The mouse keeps its own copy of the height for the object it carries, so both
             // values have to move together.
             EXPECT_EQ(g_Mouse->m_carriedHeight, 1);
         }},
        {"W stops at 0", 'W', 0, kEditModeObjects, none,
         [](EditModeTest&, CEditMode& m) { EXPECT_EQ(m.ObjectHeight(), 0); }},
        {"F6 switches the cell alignment on", VK_F6, 0, kEditModeObjects, none,
         [](EditModeTest&, CEditMode& m) { EXPECT_TRUE(m.CellAlign()); }},
        {"F1 turns objects into tiles", VK_F1, 0, kEditModeObjects,
         [](EditModeTest&, CEditMode& m) { m.SetCurrentPicture(3); },
         [](EditModeTest&, CEditMode& m) {
             // The picture was 3 before the key, so the 0 shows that changing the mode starts
             // again at the first picture. With 4 tile pictures the last is 3, where the keypad
             // rows below expect the choice to stop.
             EXPECT_EQ(m.Mode(), kEditModeTiles);
             EXPECT_EQ(m.CurrentPicture(), 0);
             EXPECT_EQ(m.PictureCount(), 4);
         }},
        {"F1 turns tiles into objects", VK_F1, 0, kEditModeTiles, none,
         [](EditModeTest&, CEditMode& m) { EXPECT_EQ(m.Mode(), kEditModeObjects); }},
        {"keypad 1 takes the next picture up to the last", VK_NUMPAD1, 0, kEditModeTiles,
         [](EditModeTest&, CEditMode& m) { m.SetCurrentPicture(3); },
         [](EditModeTest&, CEditMode& m) { EXPECT_EQ(m.CurrentPicture(), 3); }},
        {"keypad 9 goes back 32 pictures, not below 0", VK_NUMPAD9, 0, kEditModeTiles,
         [](EditModeTest&, CEditMode& m) { m.SetCurrentPicture(2); },
         [](EditModeTest&, CEditMode& m) { EXPECT_EQ(m.CurrentPicture(), 0); }},
        {"Down scrolls the view a tile", VK_DOWN, 0, kEditModeObjects, none,
         [](EditModeTest&, CEditMode& m) { EXPECT_EQ(m.ViewY(), kEmViewY + 64); }},
        {"Shift+Left moves the tile cursor in tile mode", VK_LEFT, kPlayedShift, kEditModeTiles, none,
         [](EditModeTest&, CEditMode& m) {
             // The cursor began at column 4. The unmoved view shows that Shift sends the arrow key
             // to the cursor instead of scrolling.
             EXPECT_EQ(m.CursorColumn(), 3);
             EXPECT_EQ(m.ViewX(), kEmViewX);
         }},
        {"V takes the cursor tile's floor as the picture", 'V', 0, kEditModeTiles, none,
         [](EditModeTest&, CEditMode& m) { EXPECT_EQ(m.CurrentPicture(), 2); }},
        {"Space paints the cursor tile's floor", VK_SPACE, 0, kEditModeTiles,
         [](EditModeTest&, CEditMode& m) { m.SetCurrentPicture(3); },
         [](EditModeTest& t, CEditMode&) { EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(20, 20).floor, 3); }},
        {"C paints the cursor tile's cover", 'C', 0, kEditModeTiles,
         [](EditModeTest&, CEditMode& m) { m.SetCurrentPicture(1); },
         [](EditModeTest& t, CEditMode&) { EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(20, 20).cover, 1); }},
        {"N removes the cursor tile's cover", 'N', 0, kEditModeTiles, none,
         [](EditModeTest& t, CEditMode&) { EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(20, 20).cover, -1); }},
        {"R in object mode changes no tile", 'R', 0, kEditModeObjects, none,
         [](EditModeTest& t, CEditMode&) { EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(20, 20).flags, 0); }},
        {"R toggles the reflection flag", 'R', 0, kEditModeTiles, none,
         [](EditModeTest& t, CEditMode&) {
             // The row before pressed R in object mode and left the flags at 0, so one toggle here
             // must switch the bit on.
             EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(20, 20).flags & kTileReflection, kTileReflection);
         }},
        {"A toggles the fog flag", 'A', 0, kEditModeTiles, none,
         [](EditModeTest& t, CEditMode&) {
             // Looks at the fog bit alone, because the reflection bit from the R row is still set
             // on this same tile.
             EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(20, 20).flags & kTileFog, kTileFog);
         }},
        {"Y covers the cursor tile in tile mode", 'Y', 0, kEditModeTiles, none,
         [](EditModeTest& t, CEditMode&) {
             EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(20, 20).flags & kTileInside, kTileInside);
         }},
        {"Delete on a cell of 0 changes nothing", VK_DELETE, 0, kEditModeObjects, none,
         [](EditModeTest& t, CEditMode&) {
             // The lower limit. This row has to stand before the Insert row, after which the cell
             // is no longer at 0.
             EXPECT_EQ(static_cast<EditModeKeyTest&>(t).CellAtPoint(kMouseWorldX, kMouseWorldY).floorHeight, 0);
         }},
        {"Insert raises the cell under the mouse by 4", VK_INSERT, 0, kEditModeObjects, none,
         [](EditModeTest& t, CEditMode&) {
             // The cell stores its height in steps of 4, so a rise by 4 is a stored 1.
             EXPECT_EQ(static_cast<EditModeKeyTest&>(t).CellAtPoint(kMouseWorldX, kMouseWorldY).floorHeight, 1);
         }},
        {"Insert on a cell of 1020 changes nothing", VK_INSERT, 0, kEditModeObjects,
         [](EditModeTest& t, CEditMode&) {
             // The upper limit: a stored 255 stands for 4 * 255 = 1020, and one more step must be
             // refused.
             static_cast<EditModeKeyTest&>(t).CellAtPoint(kMouseWorldX, kMouseWorldY).floorHeight = 255;
         },
         [](EditModeTest& t, CEditMode&) {
             EXPECT_EQ(static_cast<EditModeKeyTest&>(t).CellAtPoint(kMouseWorldX, kMouseWorldY).floorHeight, 255);
         }},
        {"Shift+Insert raises the tile's cover height", VK_INSERT, kPlayedShift, kEditModeObjects, none,
         [](EditModeTest& t, CEditMode&) {
             const TileRecord tile = static_cast<EditModeKeyTest&>(t).ReadTile(17, 17);
             EXPECT_EQ(tile.word5, EmptyTileRecord().word5 + 1);
             // Shift+Insert must leave word6 alone. The next row counts on that, as it expects
             // word6 to be one below the empty record's value on the same tile.
             EXPECT_EQ(tile.word6, EmptyTileRecord().word6);
         }},
        {"Ctrl+Delete lowers the tile's floor height", VK_DELETE, kPlayedCtrl, kEditModeObjects, none,
         [](EditModeTest& t, CEditMode&) {
             EXPECT_EQ(static_cast<EditModeKeyTest&>(t).ReadTile(17, 17).word6, EmptyTileRecord().word6 - 1);
         }},
        {"D marks the cell blocked and repulsive", 'D', 0, kEditModeObjects, none,
         [](EditModeTest& t, CEditMode&) {
             // Masked to the two marks, so other flags of the cell do not decide the result.
             const uint16_t flags = static_cast<EditModeKeyTest&>(t).CellAtPoint(kMouseWorldX, kMouseWorldY).flags;
             EXPECT_EQ(flags & (kCellBlocked | kCellRepulsive), kCellBlocked | kCellRepulsive);
         }},
        {"Shift+D clears both marks", 'D', kPlayedShift, kEditModeObjects,
         [](EditModeTest& t, CEditMode&) {
             // The light flag is set along with the two marks to show that Shift+D clears just
             // those two and keeps the rest.
             static_cast<EditModeKeyTest&>(t).CellAtPoint(kMouseWorldX, kMouseWorldY).flags |=
                 kCellBlocked | kCellRepulsive | kCellLight;
         },
         [](EditModeTest& t, CEditMode&) {
             const uint16_t flags = static_cast<EditModeKeyTest&>(t).CellAtPoint(kMouseWorldX, kMouseWorldY).flags;
             EXPECT_EQ(flags & (kCellBlocked | kCellRepulsive | kCellLight), kCellLight);
         }},
        {"T steps the debug marker", 'T', 0, kEditModeObjects, none,
         [](EditModeTest&, CEditMode&) { EXPECT_EQ(WorldViewSettings().debugDisplayMode, 1); }},
        {"E without egg editing in the configuration warns", 'E', 0, kEditModeObjects, none,
         [](EditModeTest&, CEditMode& m) {
             EXPECT_FALSE(m.EggEditing());
             // Stops the check here when no box was shown, since back() on an empty list is
             // undefined.
             ASSERT_FALSE(ShownBoxTexts(true).empty());
             // rfind with position 0 gives 0 only when the text begins with these words, so the
             // remainder of the message is left open.
             EXPECT_EQ(ShownBoxTexts(true).back().rfind("Egg editing not defined in config.lcl", 0), 0u);
         }},
        {"Ctrl+F3 in tile mode without a macro writes no file", VK_F3, kPlayedCtrl, kEditModeTiles, none,
         [](EditModeTest&, CEditMode&) { EXPECT_FALSE(std::filesystem::exists("TileMac.3")); }},
        {"Shift+F3 with no TileMac.3 leaves no macro", VK_F3, kPlayedShift, kEditModeTiles, none,
         [](EditModeTest&, CEditMode& m) { EXPECT_TRUE(m.MacroRecords().empty()); }},
        {"Home raises the picked object's type word at byte 120", VK_HOME, 0, kEditModeObjects,
         [](EditModeTest&, CEditMode& m) { m.SetPickedObject(0); },
         [](EditModeTest&, CEditMode&) {
             // The raised word is checked in its stored form: the type is written out as a record
             // and the byte at 120 is read, which must be 1 after one press.
             uint8_t bytes[kParentRecordSize];
             WriteParentRecord(g_ObjectManager->Parent(kBlock), bytes);
             EXPECT_EQ(bytes[120], 1);
         }},
        {"M without a picked object does nothing", 'M', 0, kEditModeObjects, none,
         [](EditModeTest&, CEditMode&) {
             // Has to come before the next row: that one changes the object type itself, and the
             // type stays walk-through for the remaining rows of the table.
             EXPECT_FALSE(HasSemantic(g_ObjectManager->Parent(kBlock).defaults, kSemWalkThrough));
         }},
        {"M makes the picked object's type walk-through", 'M', 0, kEditModeObjects,
         [](EditModeTest&, CEditMode& m) { m.SetPickedObject(0); },
         [](EditModeTest&, CEditMode&) {
             // The semantic lands in the type's defaults, so it holds for the object type and not
             // just for the picked object.
             EXPECT_TRUE(HasSemantic(g_ObjectManager->Parent(kBlock).defaults, kSemWalkThrough));
             EXPECT_EQ(ShownBoxTexts(true).back(), "Made walkthrough");
         }},
        {"Y gives the picked object semantic 7 in its tile entry", 'Y', 0, kEditModeObjects,
         [](EditModeTest&, CEditMode& m) { m.SetPickedObject(0); },
         [](EditModeTest& t, CEditMode&) {
             // With Y in object mode the mark goes into the object's entry on its tile, while the
             // tile mode row above set a flag of the tile itself.
             const TileRecord tile = static_cast<EditModeKeyTest&>(t).ReadTile(18, 18);
             EXPECT_EQ(EntryFlags(tile.entries[0].b) & kEntryInside, kEntryInside);
         }},
        {"Shift+O on an object without a story key changes nothing", 'O', kPlayedShift, kEditModeObjects,
         [](EditModeTest&, CEditMode& m) { m.SetPickedObject(0); },
         [](EditModeTest&, CEditMode&) {
             // Runs before the O row, while the object still has no key: clearing nothing must
             // neither add a key nor take the count below 0.
             EXPECT_FALSE(HasSemantic(g_ObjectManager->Instance(0)->semantics, kSemStoryId));
             EXPECT_EQ(g_ObjectManager->GetStoryObjectCount(), 0);
         }},
        {"O gives the picked object a story key", 'O', 0, kEditModeObjects,
         [](EditModeTest&, CEditMode& m) { m.SetPickedObject(0); },
         [](EditModeTest&, CEditMode&) {
             CObjectInstance* instance = g_ObjectManager->Instance(0);
             // The key on the object and the manager's count must change together; the box text is
             // compared only up to the key's number.
             EXPECT_TRUE(HasSemantic(instance->semantics, kSemStoryId));
             EXPECT_EQ(g_ObjectManager->GetStoryObjectCount(), 1);
             EXPECT_EQ(ShownBoxTexts(true).back().rfind("Object now belongs to Zandre (Key=", 0), 0u);
         }},
        {"X copies the record before the current one but its name", 'X', 0, kEditModeObjects,
         [](EditModeTest&, CEditMode& m) { m.SetCurrentPicture(kDoor); },
         [](EditModeTest&, CEditMode&) {
             // The compared defaults are the block's as the M row left them. The unchanged name
             // shows that the copy leaves out that one field.
             const CParentObject& door = g_ObjectManager->Parent(kDoor);
             EXPECT_EQ(door.defaults.mask, g_ObjectManager->Parent(kBlock).defaults.mask);
             EXPECT_STREQ(door.name, "Object 1");
         }},
    };
    // One world for the whole table, in an order in which no case undoes
    // another's; each case gets a fresh edit mode at the same view.
    for (const TKeyCase& c : cases) {
        // Emptied for each row, so that the last box text a check reads belongs to its own key
        // press.
        Boxes().shown.clear();
        // Freed before the new one is made. Assigning make_unique straight away would build the
        // new edit mode while the old one still lives.
        m_mode.reset();
        // The mouse outlives the edit modes, so whatever the last row left in it would otherwise
        // be carried into this one.
        g_Mouse->ClearObjectInMouse();
        m_mode = std::make_unique<CEditMode>();
        m_mode->SetView(kEmViewX, kEmViewY);
        m_mode->SetMode(c.mode);
        m_mode->SetCursor(4, 4);
        PointAt(kMouseX, kMouseY);
        // Runs after the mode, cursor and pointer are set, so that a row's own picture, picked
        // object or cell value is the last word before the key.
        c.setUp(*this, *m_mode);
        Press(c.key, c.modifiers);
        SCOPED_TRACE(c.name);
        c.check(*this, *m_mode);
    }
}

TEST_F(EditModeTest, StoryKeyOnAnObjectThatHasOneOnlyReportsIt)
{
    m_mode->SetPickedObject(0);
    Press('O');
    // Remembers the key from the first press; the second press must report this number and may not
    // hand out a new one.
    const int32_t key = GetObjectSemantic(g_ObjectManager->Instance(0)->semantics, kSemStoryId);
    Press('O');
    EXPECT_EQ(ShownBoxTexts(true).back(), "Object already belongs to Zandre (ID=" + std::to_string(key) + ")");
    EXPECT_EQ(g_ObjectManager->GetStoryObjectCount(), 1);
    // Shift+O is the way back: it takes the key from the object and the count returns to 0.
    Press('O', kPlayedShift);
    EXPECT_FALSE(HasSemantic(g_ObjectManager->Instance(0)->semantics, kSemStoryId));
    EXPECT_EQ(g_ObjectManager->GetStoryObjectCount(), 0);
    EXPECT_EQ(ShownBoxTexts(true).back(), "Object now cleared from Zandre");
}

// A destructive world pass runs once for each press, not in every frame in
// which its key is still down.
TEST_F(EditModeTest, CtrlZSaysWhetherTheFinishedRegionWasSaved)
{
    std::filesystem::create_directories("dat");
    CRegionSet regions(kRegionStory);
    // Puts a local region set in the global's place for the length of this test. It dies at the
    // end of the function, so the old pointer must be put back; the checks in between are EXPECTs,
    // which let the test run on to that line.
    CRegionSet* previous = std::exchange(g_RegionSets[kRegionStory], &regions);
    const struct {
        const char* name;
        bool blocked;
        std::string note;
    } cases[] = {
        {"written", false, "Saved the regions to dat\\region.000"},
        {"the file's place taken", true, "Can't write dat\\region.000: the regions NOT saved"},
    };
    for (const auto& c : cases) {
        // The save writes a .tmp file first. A folder of that name keeps the file from being made,
        // so the save fails without touching file permissions.
        if (c.blocked)
            std::filesystem::create_directories("dat/region.000.tmp");
        // Three presses of Z mark the corners (100, 100), (200, 100) and (150, 200) of a triangle,
        // and Ctrl+Z then finishes the region and saves. The note tells how the save went.
        for (const int32_t x : {100, 200, 150}) {
            PointAt(x, x == 150 ? 200 : 100);
            Press('Z');
        }
        Press('Z', kPlayedCtrl);
        EXPECT_EQ(m_mode->SaveNoteText(), c.note) << c.name;
    }
    std::filesystem::remove_all("dat/region.000.tmp");
    // Must happen before the local set goes out of scope, or the global would point at a dead
    // object.
    g_RegionSets[kRegionStory] = previous;
}

TEST_F(EditModeTest, HeldWorldPassRunsOncePerPress)
{
    Boxes().shown.clear();
    Press(VK_F9);
    // Counts the passes by their opening message, which each pass shows once; the closing message
    // alone would not tell a repeated start.
    auto passes = [] {
        int n = 0;
        for (const std::string& text : ShownBoxTexts(true))
            n += text == "Stand by for updating inventories";
        return n;
    };
    EXPECT_EQ(passes(), 1);
    EXPECT_EQ(ShownBoxTexts(true).back(), "Done with updating inventory lists");
    // The key is still down in the next frames, but no new press came.
    g_PlayedKeyHeld = VK_F9;
    // HandleKeys is called directly because Press would make the key pending again and so count as
    // a new press.
    for (int frame = 0; frame < 3; ++frame)
        m_mode->HandleKeys();
    g_PlayedKeyHeld = 0;
    EXPECT_EQ(passes(), 1);
}

TEST_F(EditModeTest, TileMacroSavesAndLoadsTheSameRecordsAndPastesFloorsAndCovers)
{
    m_mode->SetMode(kEditModeTiles);
    // A selection over tiles (20, 20) to (24, 23), the last ones excluded.
    m_mode->SetSelection(20 * 64 + 5, 20 * 64 + 5, 24 * 64 + 5, 23 * 64 + 5);
    // The selection runs from tile 20 to 24 and from 20 to 23. With the end tiles left out this
    // gives 24 - 20 = 4 columns and 23 - 20 = 3 rows.
    m_mode->CopyMacro();
    ASSERT_EQ(m_mode->MacroWidth(), 4);
    ASSERT_EQ(m_mode->MacroHeight(), 3);
    EXPECT_NE(m_mode->MacroPicture(), nullptr);
    // A copy and not a reference, since FreeMacro below empties the edit mode's own records.
    const std::vector<TileRecord> copied = m_mode->MacroRecords();
    EXPECT_EQ(copied[0].cover, 2);
    // Records lie row by row, so index 1 is tile (21, 20), one to the right, with floor 1 + 41 % 3
    // = 3. Had they been stored by column, this would be tile (20, 21), which has the same floor
    // but also a cover.
    EXPECT_EQ(copied[1].floor, 1 + (21 + 20) % 3);

    // Ctrl+F5 saves it as TileMac.5, replacing an older file whole (a
    // second name of that file keeps its bytes); Shift+F5 loads it back.
    WriteTextFile("TileMac.5", "an older macro");
    // The second name points to the same file on disk. Writing into the old file would change what
    // it reads, while putting a new file in its place leaves it as it was.
    std::filesystem::create_hard_link("TileMac.5", "older_macro");
    Press(VK_F5, kPlayedCtrl);
    ASSERT_TRUE(std::filesystem::exists("TileMac.5"));
    // Two sizes of 4 bytes and 12 tile records of 136 bytes make 1640 bytes.
    EXPECT_EQ(std::filesystem::file_size("TileMac.5"), 8u + 12u * 136u);
    EXPECT_EQ(ReadWholeFile("older_macro"), "an older macro");
    EXPECT_FALSE(std::filesystem::exists("TileMac.5.tmp"));
    // Dropped on purpose, so that the records compared below can only come from the file.
    m_mode->FreeMacro();
    EXPECT_TRUE(m_mode->MacroRecords().empty());
    Press(VK_F5, kPlayedShift);
    ASSERT_EQ(m_mode->MacroWidth(), 4);
    ASSERT_EQ(m_mode->MacroRecords().size(), copied.size());
    for (size_t i = 0; i < copied.size(); ++i)
        EXPECT_EQ(std::memcmp(&m_mode->MacroRecords()[i], &copied[i], sizeof(TileRecord)), 0) << i;

    // Ctrl + left click pastes with its top-left tile under the mouse.
    PointAt(2 * 64 + 10, 64 + 10);
    g_Mouse->m_leftClick = 1;
    // HandleInput reads the played modifiers to tell a paste from a plain click, so Ctrl has to be
    // set around this call.
    g_PlayedKeyModifiers = kPlayedCtrl;
    m_mode->HandleInput();
    g_PlayedKeyModifiers = 0;
    // The pointer is at world (1162, 1098), and the 10 units inside the tile fall away: (1024 +
    // 128) / 64 = 18 and (1024 + 64) / 64 = 17. The copy covers columns 18 to 21 and rows 17 to
    // 19, clear of the source block.
    const int32_t column = (kEmViewX + 2 * 64) / 64;
    const int32_t row = (kEmViewY + 64) / 64;
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c) {
            const TileRecord tile = ReadTile(column + c, row + r);
            EXPECT_EQ(tile.floor, copied[size_t(r * 4 + c)].floor) << c << "," << r;
            EXPECT_EQ(tile.cover, copied[size_t(r * 4 + c)].cover) << c << "," << r;
        }
}

TEST_F(EditModeTest, MacroFilesOfBadSizesAreRefused)
{
    // Writes a macro file with the given sizes in its header, followed by as many zeroed records
    // as asked for. The two need not agree, which is how the bad files are made.
    auto writeMacro = [](int32_t width, int32_t height, size_t records) {
        FILE* file = std::fopen("TileMac.2", "wb");
        ASSERT_NE(file, nullptr);
        const int32_t header[2] = {width, height};
        std::fwrite(header, 4, 2, file);
        const std::vector<uint8_t> bytes(records * 136, 0);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    struct Case {
        const char* name;
        int32_t width, height;
        size_t records;
        bool loads;
    };
    // In the last two rows the product of the sizes is 2 to the power of 32, which cut to 32 bits
    // is 0. A length check on such a product would pass, so the sizes must be refused before that.
    const Case cases[] = {
        {"whole", 2, 2, 4, true},
        {"records missing", 2, 2, 3, false},
        {"negative width", -2, 2, 4, false},
        {"zero height", 2, 0, 4, false},
        {"huge", 0x10000, 0x10000, 4, false},
        {"product overflows", 0x40000000, 4, 4, false},
    };
    for (const Case& c : cases) {
        writeMacro(c.width, c.height, c.records);
        // Starts from no macro, so that a refused file must leave the record list empty.
        m_mode->FreeMacro();
        EXPECT_EQ(m_mode->LoadMacro(2), c.loads) << c.name;
        // The product is formed only for a file that loads. For the huge rows it would overflow a
        // signed int.
        EXPECT_EQ(m_mode->MacroRecords().size(), c.loads ? size_t(c.width * c.height) : 0u) << c.name;
    }
    std::filesystem::remove("TileMac.2");
    // A missing file is refused in the same way as a bad one.
    EXPECT_FALSE(m_mode->LoadMacro(2));
}

// The block keeps its tiles when it moves over itself.
TEST_F(EditModeTest, MapBlockMovesKeepDataAlsoWhenTheRectanglesOverlap)
{
    struct Case {
        const char* name;
        int32_t toX, toY;
    };
    const Case cases[] = {
        {"apart", 40, 40},
        {"one right", 21, 20},
        {"one left and down", 19, 21},
        {"onto itself", 20, 20},
    };
    for (const Case& c : cases) {
        // Each case needs the block in its first place. The pair keeps the framework's own calls
        // in balance: it called SetUp before the test and calls TearDown after it.
        TearDown();
        SetUp();
        // Taken before the move, since an overlapping target overwrites part of the source.
        std::vector<TileRecord> before;
        for (int32_t row = 20; row < 23; ++row)
            for (int32_t column = 20; column < 24; ++column)
                before.push_back(ReadTile(column, row));
        // Rectangle 0 is the source and 1 the target. Right and bottom are excluded, so 20 to 24
        // and 20 to 23 make 4 x 3 tiles.
        m_mode->SetOverviewRect(0, {20, 20, 24, 23});
        m_mode->SetOverviewRect(1, {c.toX, c.toY, c.toX + 4, c.toY + 3});
        m_mode->MoveMapBlock();
        size_t i = 0;
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 4; ++column, ++i) {
                const TileRecord tile = ReadTile(c.toX + column, c.toY + row);
                EXPECT_EQ(tile.floor, before[i].floor) << c.name << " " << column << "," << row;
                EXPECT_EQ(tile.cover, before[i].cover) << c.name << " " << column << "," << row;
            }
        // A source tile the block no longer covers is cleared.
        if (c.toX != 20 || c.toY != 20) {
            // Picks a source corner the target does not cover. One right leaves column 20 free, so
            // tile (20, 22) is checked; one left and down covers columns 19 to 22 from row 21 on,
            // so tile (23, 20) is checked.
            const int32_t column = c.toX > 20 ? 20 : 23;
            const int32_t row = c.toY > 20 ? 20 : 22;
            EXPECT_EQ(ReadTile(column, row).floor, -1) << c.name;
        }
    }
}

TEST_F(EditModeTest, BlockWhosePlaceLiesOutsideTheWorldStays)
{
    const TileRecord kept = ReadTile(23, 22);
    const TileRecord moved = ReadTile(20, 20);
    m_mode->SetOverviewRect(0, {20, 20, 24, 23});
    // The target hangs over the right edge by two columns. Source columns 20 and 21 still find a
    // place, while 22 and 23 would land outside the world.
    m_mode->SetOverviewRect(1, {kWorldColumns - 2, 20, kWorldColumns + 2, 23});
    m_mode->MoveMapBlock();
    EXPECT_EQ(ReadTile(23, 22).floor, kept.floor) << "its place is outside: it stays";
    EXPECT_EQ(ReadTile(kWorldColumns - 2, 20).floor, moved.floor);
    EXPECT_EQ(ReadTile(20, 20).floor, -1) << "moved";
}

TEST_F(EditModeTest, EdgeScrollSpeedsUpToItsLimitAndStopsOutsideTheZones)
{
    // One pointer position and what EdgeScroll must return and leave as the view. The speed grows
    // from call to call, so the steps depend on their order.
    struct Step {
        int32_t x, y;
        bool scrolls;
        int32_t viewX, viewY;
    };
    // Speeds -1, -2, -4 ... make the view move left; SetView cuts to tiles.
    const Step steps[] = {
        {320, 240, false, kEmViewX, kEmViewY},
        {2, 240, true, kEmViewX - 64, kEmViewY},
        {2, 240, true, kEmViewX - 128, kEmViewY},
        {320, 630, true, kEmViewX - 128, kEmViewY},
        {320, 240, false, kEmViewX - 128, kEmViewY},
    };
    // A speed of -1 takes 1024 to 1023, cut to 960; the next, -2, takes 960 to 958, cut to 896.
    // Going down, a step smaller than a tile is cut back to 1024, so that step reports scrolling
    // while the view stays.
    for (const Step& s : steps) {
        PointAt(s.x, s.y);
        EXPECT_EQ(m_mode->EdgeScroll(), s.scrolls) << s.x << "," << s.y;
        EXPECT_EQ(m_mode->ViewX(), s.viewX) << s.x << "," << s.y;
        EXPECT_EQ(m_mode->ViewY(), s.viewY) << s.x << "," << s.y;
    }
}

TEST_F(EditModeTest, DirectionSevenPutsTheNewObjectOnTopOfTheSelectedOne)
{
    ASSERT_GT(g_ObjectManager->InstanceCount(), 0);
    CObjectInstance* selected = g_ObjectManager->Instance(0);
    m_mode->SelectInstance(selected);
    EXPECT_EQ(selected->flags & kInstanceSelected, kInstanceSelected);
    // With an object selected, Space steps the attach direction, here seven times from 0.
    for (int press = 0; press < 7; ++press)
        Press(VK_SPACE);
    ASSERT_EQ(m_mode->AttachDirection(), 7);
    m_mode->SetCurrentPicture(kBlock);
    int32_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(m_mode->GetAttachPosition(&x, &y, &z));
    const TCubeRecord box = DefaultBoxes()[kBlock];
    // The new object starts one unit above the top of the selected one's box.
    EXPECT_EQ(z, selected->height + box.extent + 1);
    // An instance's x counts from the world window's origin. Adding the origin gives the world
    // point and taking off the view gives the screen point.
    EXPECT_EQ(x, g_World->ViewOriginX() - kEmViewX + selected->x);
    // The left click makes it and selects the new one.
    const int32_t count = g_ObjectManager->InstanceCount();
    // The click uses the same attach position, so the new object's height must equal the z found
    // above. The selection and its flag pass from the old object to the new one.
    g_Mouse->m_leftClick = 1;
    m_mode->HandleInput();
    EXPECT_EQ(g_ObjectManager->InstanceCount(), count + 1);
    ASSERT_NE(m_mode->SelectedInstance(), nullptr);
    EXPECT_NE(m_mode->SelectedInstance(), selected);
    EXPECT_EQ(m_mode->SelectedInstance()->height, z);
    EXPECT_EQ(selected->flags & kInstanceSelected, 0);
}

TEST_F(EditModeTest, SetViewOutsideTheWindowRecentresAndKeepsTheSelection)
{
    CObjectInstance* selected = g_ObjectManager->Instance(0);
    const int32_t parent = selected->parent;
    // Noted as a world position beforehand: recentring moves the window's origin, from which an
    // instance's x counts. The old pointer is not used after the move; the object is known again
    // by its type and its place.
    const int32_t worldX = g_World->ViewOriginX() + selected->x;
    m_mode->SelectInstance(selected);
    // 1024 + 1500 = 2524 lies in tile 39, so the view is cut to 2496.
    m_mode->SetView(kEmViewX + 1500, kEmViewY);
    EXPECT_EQ(m_mode->ViewX(), (kEmViewX + 1500) / 64 * 64);
    ASSERT_NE(m_mode->SelectedInstance(), nullptr);
    EXPECT_EQ(m_mode->SelectedInstance()->parent, parent);
    EXPECT_EQ(g_World->ViewOriginX() + m_mode->SelectedInstance()->x, worldX);
    EXPECT_EQ(m_mode->SelectedInstance()->flags & kInstanceSelected, kInstanceSelected);
}

TEST_F(EditModeTest, ObjectModeDragWiderThanATileIsDroppedAndAClickSelectionCoversTiles)
{
    // A drag of 200 units.
    PointAt(100, 100);
    // A drag takes three frames: the button goes down, the pointer moves with it down, and the
    // button comes up. HandleInput has to run once for each.
    g_Mouse->m_leftDown = 1;
    m_mode->HandleInput();
    PointAt(300, 150);
    m_mode->HandleInput();
    g_Mouse->m_leftDown = 0;
    m_mode->HandleInput();
    // Called without the J key; with the selection dropped it has nothing to mark.
    m_mode->MarkSelectionCovered(1);
    EXPECT_EQ(ReadTile(17, 17).flags & kTileInside, 0) << "no selection is left";
    // A small one stays for the covered marking.
    PointAt(100, 100);
    g_Mouse->m_leftDown = 1;
    m_mode->HandleInput();
    // 40 by 30 units, less than a tile each way, so this selection is kept.
    PointAt(140, 130);
    m_mode->HandleInput();
    g_Mouse->m_leftDown = 0;
    m_mode->HandleInput();
    Press('J');
    EXPECT_EQ(ReadTile(17, 17).flags & kTileInside, kTileInside);
    Press('J', kPlayedShift);
    EXPECT_EQ(ReadTile(17, 17).flags & kTileInside, 0);
}

// The egg keys with egg editing on: new eggs at the mouse, groups that
// wrap, an egg under the mouse taken and deleted.
TEST_F(EditModeTest, EggKeysAddGroupAndDeleteEggsWhenTheConfigurationAllowsIt)
{
    std::filesystem::create_directories("dat");
    g_Config = new CConfig;
    g_Config->eggEditing = 1;
    g_EggManager = new CEggManager;
    // An egg far from the mouse. It gives the highest id the group keys wrap at, and it must
    // survive when the egg under the mouse is deleted.
    g_EggManager->AddEgg(5000, 5000, 0, 3, 1, 0, -1, false);
    Press('E');
    ASSERT_TRUE(m_mode->EggEditing());
    PointAt(100, 100);
    Press(VK_INSERT);
    ASSERT_EQ(g_EggManager->Count(), 2);
    EXPECT_EQ(g_EggManager->Egg(1).x, kMouseWorldX);
    // No group has been chosen yet, so the new egg gets -1.
    EXPECT_EQ(g_EggManager->Egg(1).group, -1);
    EXPECT_TRUE(std::filesystem::exists("dat/eggs.000")) << "saved";
    // Groups 0 .. highest id - 1 going up; down from 0 wraps to the highest.
    const int32_t highest = g_EggManager->GetHighestEggId();
    ASSERT_EQ(highest, 3);
    // The first press goes from -1 to 0, then to 1 and 2; the fourth wraps to 0, as going up ends
    // one below the highest id 3.
    for (int32_t group : {0, 1, 2, 0}) {
        Press(VK_NUMPAD2);
        EXPECT_EQ(m_mode->EggGroup(), group) << "never the highest itself going up";
    }
    Press(VK_NUMPAD8);
    EXPECT_EQ(m_mode->EggGroup(), highest);
    // Choosing a group also takes over the behaviour value stored for it.
    EXPECT_EQ(m_mode->EggSettings().behaviour, g_EggManager->GetEggValue(highest));
    // 'L' gives the egg under the mouse the group; Delete removes it.
    Press('L');
    EXPECT_EQ(g_EggManager->Egg(1).group, highest);
    Press(VK_DELETE);
    EXPECT_EQ(g_EggManager->Count(), 1);
    // Picture and command keys do nothing while eggs are edited.
    Press(VK_F6);
    EXPECT_FALSE(m_mode->CellAlign());
    Press('E');
    EXPECT_FALSE(m_mode->EggEditing());
    // Egg editing was switched off just before. The edit mode itself lives on until TearDown, so
    // it must not be left working on eggs when their manager goes.
    delete g_EggManager;
    g_EggManager = nullptr;
    delete g_Config;
    g_Config = nullptr;
}

// G gives the objects of a selection the NPC as their owner, F takes it.
TEST_F(EditModeTest, OwnerKeysSetAndClearTheOwnerOfTheObjectsInTheSelection)
{
    CObjectInstance* instance = g_ObjectManager->Instance(0);
    // The selection is held in world units, so the window's origin is added to the instance's
    // place; the square then reaches 20 units to each side of it.
    const int32_t x = g_World->ViewOriginX() + instance->x;
    const int32_t y = g_World->ViewOriginY() + instance->y;
    m_mode->SetSelection(x - 20, y - 20, x + 20, y + 20);
    Press('G');
    ASSERT_TRUE(HasSemantic(instance->semantics, kSemProperty));
    EXPECT_EQ(GetObjectSemantic(instance->semantics, kSemProperty), m_mode->NpcIndex());
    // The instance in memory and its external record are checked apart, because the owner must be
    // in both to last.
    ExternalObjectInfo record{};
    ASSERT_TRUE(g_ObjectManager->ReadExternalRecord(instance->externalIndex, &record));
    EXPECT_TRUE(HasSemantic(record.semantics, kSemProperty)) << "stored";
    Press('F');
    EXPECT_FALSE(HasSemantic(instance->semantics, kSemProperty));
    // An object that stands raised keeps its place in its record: the
    // record's y is the tile entry's, as the editor shell stores it.
    instance->height = 40;
    m_mode->SetPickedObject(0);
    // Each of these keys writes the record again, and with the object raised by 40 none may work
    // the height into y. G is followed by F, so the object has no owner when the last check
    // begins.
    for (const int key : {'G', 'F', 'Y', 'U'}) {
        Press(key);
        ASSERT_TRUE(g_ObjectManager->ReadExternalRecord(instance->externalIndex, &record));
        EXPECT_EQ(int32_t(record.x), x) << char(key);
        EXPECT_EQ(int32_t(record.y), y) << char(key);
        EXPECT_EQ(int32_t(record.height), 40) << char(key);
    }
    // Without a selection nothing changes.
    m_mode->SetSelection(-1, -1, -1, -1);
    Press('G');
    EXPECT_FALSE(HasSemantic(instance->semantics, kSemProperty));
}

TEST_F(EditModeTest, OverviewGoesOnAndOffWithItsBufferAndRebuildsAfterM)
{
    Press(VK_F8);
    EXPECT_TRUE(m_mode->OverviewOn());
    m_mode->Update();
    // The test's tile pictures are sprites, which count as no colour.
    ASSERT_TRUE(m_mode->HasOverviewPicture());
    EXPECT_EQ(m_mode->OverviewPixel(20, 20), 0);
    // The overview's keys are read in Update, so the key is set as pending by hand instead of
    // through Press, which calls HandleKeys.
    g_PendingKey = 'M';
    m_mode->Update();
    g_PendingKey = 0;
    EXPECT_TRUE(m_mode->HasOverviewPicture()) << "made again in the same frame";
    g_PendingKey = VK_NUMPAD2;
    m_mode->Update();
    EXPECT_EQ(m_mode->OverviewRectHeight(), 9);
    MSG message{};
    // Empties the message queue, so that a WM_CLOSE found afterwards can come only from Escape.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_PendingKey = VK_ESCAPE;
    m_mode->Update();
    g_PendingKey = 0;
    EXPECT_FALSE(m_mode->OverviewOn());
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) << "only the overview ends";
    // Outside the overview Escape leaves the edit mode as the close box does.
    Press(VK_ESCAPE);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(message.hwnd, g_MainWindow);
}

// What the nested frames do with the window in front of the editor's layer.
std::function<void(CPlate*)>& WindowScript()
{
    static std::function<void(CPlate*)> script;
    return script;
}

// Names of the windows in the order in which they began to wait, the outer one before those opened
// from it.
std::vector<std::string>& SeenWindows()
{
    static std::vector<std::string> seen;
    return seen;
}

// Stands in for the frames a window waits in. It notes the window in front, lets the script work
// it once and then updates the plates until the window reports its end. A script may open another
// window, which calls this function again from inside.
void RunScriptedFrames(bool (*finished)(void*), void* data)
{
    const int count = g_PlateManager->PlateCount(kEditorPlateLayer);
    CPlate* front = count > 0 ? g_PlateManager->PlateAt(kEditorPlateLayer, 0) : nullptr;
    if (front) {
        // Noted before the script runs, so an outer window is listed ahead of one that its script
        // opens.
        SeenWindows().push_back(front->Name() ? front->Name() : "");
        if (WindowScript())
            WindowScript()(front);
    }
    // Limited to 4 frames, so a window that fails to close ends in a failed check and not in an
    // endless loop.
    for (int frame = 0; frame < 4 && !finished(data); ++frame)
        g_PlateManager->Update(0);
}

// Clicks a named button of an editor window by calling its callback with the values stored in the
// control. A wrong window type, a missing button or a missing callback fails the test and returns
// before the call.
void PressButton(CPlate* plate, const char* name)
{
    auto* window = dynamic_cast<CEditorWindow*>(plate);
    ASSERT_NE(window, nullptr) << name;
    CBMControl* button = window->FindControl(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_NE(button->Callback(), nullptr) << name;
    // The test's layouts have no pictures, so the button is clicked through
    // its callback.
    button->Callback()(button->CallbackData(), button->CallbackArgument(), button->CallbackValue());
}

// The editor's windows as the edit mode opens them: F4 puts the object
// property form over the picked object and stores what OK changed, F3 the
// tool box whose buttons switch to tiles or open the general commands
// window (once), and 'K' checks the picked object's meta object. The
// windows wait in nested frames, here a hook that works the window in front
// and updates the plates until it has gone.
class EditModeWindowsTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        std::filesystem::create_directories("bmg");
        ASSERT_TRUE(WriteSampleEditorLayouts("."));
        g_BMGui = new CBMGui(0);
        // The fonts are all added before BuildFonts runs, and both happen before a window is
        // opened.
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 9, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
        // Sends the waiting of the editor's dialogs into the scripted frames; the key press that
        // opens a window returns when they are done.
        g_EditDialogHooks.runModalFrames = RunScriptedFrames;
        WindowScript() = nullptr;
        SeenWindows().clear();
        m_mode->SetPickedObject(0);
    }
    // The edit mode goes first, then the script, which may hold a pointer to it, then the plates
    // and last the GUI they were built with. The base class then clears the world.
    void TearDown() override
    {
        m_mode.reset();
        WindowScript() = nullptr;
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        EditModeTest::TearDown();
    }

    CObjectInstance* Picked() const { return g_ObjectManager->Instance(0); }
};

TEST_F(EditModeWindowsTest, TheObjectPropertyFormStoresWhatOkChanged)
{
    // Close changes nothing.
    WindowScript() = [](CPlate* plate) { PressButton(plate, "close_button"); };
    Press(VK_F4);
    EXPECT_EQ(SeenWindows(), std::vector<std::string>{kObjectPropertyLayout});
    EXPECT_FALSE(HasSemantic(Picked()->semantics, kSemKey));

    // OK stores the object's key and the type's shadow flag.
    const int32_t flags = g_ObjectManager->Parent(kBlock).flags;
    WindowScript() = [](CPlate* plate) {
        auto* form = dynamic_cast<CObjectPropertyDialog*>(plate);
        ASSERT_NE(form, nullptr);
        // The fields are set as a user would leave them and are stored when OK is pressed; Close
        // above stored nothing.
        form->Find<CBMChooserControl>("IsKey")->m_current = 1;
        form->Find<CBMStringEditControl>("KeyValue")->SetText("7");
        form->Find<CBMChooserControl>("HasShadow")->m_current = 1;
        PressButton(plate, "ok_button");
    };
    Press(VK_F4);
    ASSERT_TRUE(HasSemantic(Picked()->semantics, kSemKey));
    EXPECT_EQ(GetObjectSemantic(Picked()->semantics, kSemKey), 7);
    ExternalObjectInfo record{};
    ASSERT_TRUE(g_ObjectManager->ReadExternalRecord(Picked()->externalIndex, &record));
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemKey), 7) << "stored";
    // The shadow belongs to the object type, so it is looked for in the type's flags, whereas the
    // key is kept with the single object.
    EXPECT_EQ(g_ObjectManager->Parent(kBlock).flags, flags | 0x4);

    // Without a picked object, nothing opens.
    SeenWindows().clear();
    m_mode->SetPickedObject(-1);
    Press(VK_F4);
    EXPECT_TRUE(SeenWindows().empty());
}

TEST_F(EditModeWindowsTest, TheToolBoxSwitchesToTilesAndOpensTheCommandsWindowOnce)
{
    ASSERT_EQ(m_mode->Mode(), kEditModeObjects);
    WindowScript() = [](CPlate* plate) { PressButton(plate, "tool_1"); };
    Press(VK_F3);
    EXPECT_EQ(SeenWindows(), std::vector<std::string>{kEditorToolBoxLayout});
    EXPECT_EQ(m_mode->Mode(), kEditModeTiles);

    // The third button opens the commands window; while it is open, the
    // commands are not opened a second time.
    SeenWindows().clear();
    // A plain pointer for the script to capture; the edit mode outlives the key press that runs
    // the script.
    CEditMode* mode = m_mode.get();
    WindowScript() = [mode](CPlate* plate) {
        // The script runs once for each window. For the tool box it presses the third button,
        // which opens the commands window and brings the script back for that one.
        if (std::string(plate->Name()) == kEditorToolBoxLayout) {
            PressButton(plate, "tool_3");
            return;
        }
        // Tried while the commands window is still open. A second window would run the script
        // again and add a third name to the list.
        mode->OpenGeneralCommands();
        plate->Close();
    };
    Press(VK_F3);
    EXPECT_EQ(SeenWindows(), (std::vector<std::string>{kEditorToolBoxLayout, kGeneralEditCommandsLayout}));
    // It went, so it opens again.
    SeenWindows().clear();
    WindowScript() = [](CPlate* plate) { plate->Close(); };
    m_mode->OpenGeneralCommands();
    EXPECT_EQ(SeenWindows(), std::vector<std::string>{kGeneralEditCommandsLayout});
}

TEST_F(EditModeWindowsTest, TheMetaCheckTellsWhetherThePickedObjectsMetaObjectIsWhole)
{
    ASSERT_TRUE(GameMakeFolder("editor"));
    // The readers are global: they are replaced by an empty set with just the wall rule readers
    // added, and put back at the end.
    const TEditorDataReaders saved = EditorDataReaders();
    EditorDataReaders() = TEditorDataReaders();
    InstallWallRuleReaders();
    const std::string block = std::to_string(kBlock);
    const std::string lamp = std::to_string(kLamp);
    // The sample world holds a single block. A rule with a second block 80 units away is therefore
    // incomplete, a rule of one block is complete, and a rule made of lamps does not concern it.
    const struct {
        const char* name;
        std::string rules;
        std::string text;
    } cases[] = {
        {"a pair of which one stands",
         "startdef metaobject NATURE pair\nobject " + block + " 0 0 0\nobject " + block + " 80 0 0\nenddef metaobject\n",
         "Meta check: object 0 stands in an incomplete meta object (pair)"},
        {"a single part",
         "startdef metaobject NATURE single\nobject " + block + " 0 0 0\nenddef metaobject\n",
         "Meta check: object 0 stands in a complete meta object"},
        {"no meta object of the type",
         "startdef metaobject NATURE lamps\nobject " + lamp + " 0 0 0\nenddef metaobject\n",
         "Meta check: object 0 is part of no meta object"},
    };
    for (const auto& c : cases) {
        // The file must be written before the case's first check, because an edit mode reads the
        // rules once and keeps them.
        WriteTextFile("editor/editor.dat", "startsection metaobjects\n" + c.rules + "endsection metaobjects\n");
        // Each edit mode reads the rules on its first check and frees them.
        m_mode = std::make_unique<CEditMode>();
        m_mode->SetView(kEmViewX, kEmViewY);
        m_mode->SetPickedObject(0);
        Press('K');
        EXPECT_EQ(m_mode->MetaCheckText(), c.text) << c.name;
        m_mode.reset();
        // Freed with the edit mode, so the next case reads its own rules and not those of the
        // last.
        EXPECT_EQ(g_MetaObjectList, nullptr) << c.name;
    }
    EditorDataReaders() = saved;
}

} // namespace

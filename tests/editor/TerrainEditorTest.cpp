// The Terrain Editor module on a world written by the world's writer: the
// tile-mode keys and commands with their mode texts, brush strokes with
// the mouse, the tile flags, the cell blocking strokes and passes, the
// screen fill, the variation list and the accessory keys; and terrain from
// a sketch picture.
#include "EditorMessages.h"
#include "TerrainTestSupport.h"

#include "core/ByteOrder.h"
#include "core/Persist.h"
#include "core/ShellState.h"
#include "editor/AccessoryList.h"
#include "editor/CommandBar.h"
#include "editor/EditorServices.h"
#include "editor/EditorMapView.h"
#include "editor/TerrainEditor.h"
#include "editor/TerrainSketch.h"
#include "graphics/Targa.h"
#include "world/CellManager.h"
#include "plates/ControlPlate.h"
#include "plates/PlateManager.h"
#include "graphics/RecordingRenderer.h"
#include "support/FontFixture.h"
#include "support/InertPlate.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// These are terrain indices as the palette passes them, where item 0 stands for no terrain. In the
// brush test rules the same numbers are also the plain tiles, so a floor of 3 is water.
constexpr int32_t kEditorGrass = 1;
constexpr int32_t kEditorSand = 2;
constexpr int32_t kEditorWater = 3;

// The editor code works on globals, so the fixture points them at its own world, rules and cells
// for the length of a test and puts the old values back afterwards. Helpers turn plain arguments
// into the key and mouse records the module takes.
class TerrainEditorTest : public TerrainWorldTest {
protected:
    void SetUp() override
    {
        // The base class sets up the world and the cells first, because the globals below are
        // pointed at them.
        TerrainWorldTest::SetUp();
        LoadTerrainText(m_rules, kBrushTestRules);
        // The old values are taken before any of them is overwritten. The order has to match the
        // fields of m_saved, since the braces fill them by position.
        m_saved = {g_World, g_TerrainRules, g_CellManager, g_AccessoryList, g_ScreenWidth, g_ScreenHeight};
        g_World = m_world.get();
        g_TerrainRules = &m_rules;
        g_CellManager = m_cells.get();
        g_AccessoryList = nullptr;
        // The size matters to the screen fill: 640 × 480 pixels at 64 to a tile are ten whole
        // columns and seven and a half rows.
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        std::filesystem::create_directories("editor");
        std::ofstream("editor/view_prop.dat") << "";
        // The module keeps working through a pointer to the view, so the view is built first.
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_module = std::make_unique<CTerrainEditor>(m_view.get());
    }
    void TearDown() override
    {
        // The order is the reverse of the set-up: the module goes before the view it was given,
        // and both go while the globals still point at the test's world and cells.
        m_module.reset();
        m_view.reset();
        g_World = m_saved.world;
        g_TerrainRules = m_saved.rules;
        g_CellManager = m_saved.cells;
        g_AccessoryList = m_saved.accessories;
        g_ScreenWidth = m_saved.width;
        g_ScreenHeight = m_saved.height;
        DeleteEditorMessages();
        TerrainWorldTest::TearDown();
    }

    void Key(uint8_t key, bool shift = false, bool ctrl = false)
    {
        // The final 1 marks the key as down. Letters count by case: 'J' clears a tile's cover
        // while 'j' changes the brush size.
        m_module->OnKey(EditorKeyRecord{key, uint8_t(shift), uint8_t(ctrl), 1});
    }
    // One frame of the mouse over tile (x, y) at screen point (sx, sy).
    void Mouse(int32_t x, int32_t y, bool down, bool released = false, bool ctrl = false, bool pressed = false,
               int32_t sx = 0, int32_t sy = 0)
    {
        EditorMouseRecord mouse;
        mouse.x = sx;
        mouse.y = sy;
        // The tile and the screen point are set independently. The brush and flag modes are tested
        // through the tile, the cell blocking strokes through the screen point.
        mouse.cellX = x;
        mouse.cellY = y;
        mouse.leftDown = down;
        mouse.leftReleased = released;
        // leftDown holds for as long as the button is held, while leftPressed is meant for the one
        // frame in which it goes down.
        mouse.leftPressed = pressed;
        mouse.ctrl = ctrl;
        m_module->OnMouse(mouse);
    }
    // Takes a world point, not a cell. Cells are 32 units wide and each row is shifted, so the
    // column depends on y too: (100, 100) gives column 200 / 32 = 6 and row 100 / 32 = 3.
    uint16_t CellFlags(int32_t wx, int32_t wy) { return m_cells->CellAt((wx + wy) / 32, wy / 32).flags; }

    // Plain pointers are enough: these only remember what the globals held and own nothing.
    struct {
        CWorld* world;
        CTerrainRules* rules;
        CCellManager* cells;
        CAccessoryList* accessories;
        int width;
        int height;
    } m_saved{};
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CTerrainEditor> m_module;
};

TEST_F(TerrainEditorTest, KeysAndCommandsChooseTheModesWithTheirTexts)
{
    EXPECT_EQ(m_module->Mode(), kTerrainBrushMode);
    struct Case {
        const char* what;
        uint8_t key;
        int32_t command;
        int32_t mode;
        const char* text;
    } cases[] = {
        {"R", 'R', 0, kTerrainReflectionMode, "tile brush / set/reset reflection property"},
        {"F", 'F', 0, kTerrainFogMode, "tile brush / set/reset fog property"},
        {"I", 'I', 0, kTerrainInsideMode, "tile brush / set/reset inside property"},
        {"A", 'A', 0, kTerrainAccessoryMode, "tile brush / tile-based accessory mode"},
        {"D", 'D', 0, kTerrainBrushMode, "tile brush / no terrain selected"},
        {"7005", 0, 7005, kTerrainBlockMode, "tile brush / set/reset tile blocking"},
        {"7006", 0, 7006, kTerrainShroudMode, "tile brush / set/reset fixed shroud"},
        {"7008", 0, 7008, kTerrainVariationMode, "tile brush / edit tile variations"},
        {"7002", 0, 7002, kTerrainInsideMode, "tile brush / set/reset inside property"},
        {"7003", 0, 7003, kTerrainReflectionMode, "tile brush / set/reset reflection property"},
        {"7004", 0, 7004, kTerrainFogMode, "tile brush / set/reset fog property"},
        {"7001", 0, 7001, kTerrainBrushMode, "tile brush / no terrain selected"},
    };
    // A row with key 0 goes through its command instead, so the key path and the menu path are
    // checked against the same modes and texts.
    for (const Case& c : cases) {
        if (c.key)
            Key(c.key);
        else
            m_module->OnCommand(c.command);
        EXPECT_EQ(m_module->Mode(), c.mode) << c.what;
        EXPECT_EQ(m_view->ModeText(), c.text) << c.what;
    }
    // The variations mode forgets the terrain; the palette then chooses none.
    m_module->OnCommand(7008);
    EXPECT_EQ(m_module->CurrentTerrain(), -1);
    // The item is a valid terrain, but in this mode the palette must not set it. The same call
    // after 'D' does.
    m_module->OnPaletteItem(kEditorGrass);
    EXPECT_EQ(m_module->CurrentTerrain(), -1);
    Key('D');
    m_module->OnPaletteItem(kEditorGrass);
    EXPECT_EQ(m_module->CurrentTerrain(), kEditorGrass);
    EXPECT_EQ(m_view->ModeText(), "tile brush / terrain='grass'");
    m_module->OnPaletteItem(99);
    EXPECT_EQ(m_module->CurrentTerrain(), kEditorGrass) << "an item past the terrains";
    // Item 0 clears the choice, unlike an item past the end, which leaves the last choice alone.
    m_module->OnPaletteItem(0);
    EXPECT_EQ(m_view->ModeText(), "tile brush / no terrain selected");
}

// The GUI, the plate manager and the layouts: the Tile Group Window on the
// editor's layer, closed by the user and brought back by "Tile Brush".
TEST_F(TerrainEditorTest, TheTileGroupWindowListsTheTerrainsAndComesBack)
{
    EditorMessageLayer layer;
    std::filesystem::create_directories("bmg");
    ASSERT_TRUE(WriteSampleEditorLayouts("."));
    // The window opens below the command bar, also from a remembered place
    // that the bar covers.
    for (int n = 0; n <= 24; ++n)
        g_BMGui->AddSystemFont("Helmet", 12, 255, 255, 255, 0, 0, 0);
    g_BMGui->BuildFonts(1);
    // A screen with room for the window below the bar.
    const int savedHeight = std::exchange(g_ScreenHeight, 600);
    auto* bar = new CCommandBar(nullptr, nullptr, 0, 0, true);
    bar->AddItems(kEditorCommandTable);
    g_PlateManager->AddPlate(kEditorPlateLayer, bar, 0, 0, 1);
    g_CommandBar = bar;
    // The bar has to reach down far enough for the remembered y of 2 to lie under it. A bottom of
    // 0 would also make the position checks below prove nothing.
    ASSERT_GT(bar->Bottom(), 12);
    // The fixture's own module was built in SetUp, before the layouts, fonts and bar existed, so a
    // second one is made now to open its window.
    auto module = std::make_unique<CTerrainEditor>(m_view.get());
    CControlPlate* window = module->TileGroupWindow();
    ASSERT_NE(window, nullptr);
    int32_t x = -1, y = -1;
    EXPECT_TRUE(g_PlateManager->GetPlatePosition(window, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, bar->Bottom());
    // A press on the fourth picture (y / 64 = 3) chooses water.
    window->MouseDown(0, 10, 3 * 64 + 5);
    EXPECT_EQ(module->CurrentTerrain(), kEditorWater);
    window->Close();
    // The closed window is checked only after the plate manager has had an update.
    g_PlateManager->Update(1);
    EXPECT_EQ(module->TileGroupWindow(), nullptr) << "the palette told the module it went";
    // A place remembered in the bar's strip gives way below it.
    const int32_t remembered[2] = {40, 2};
    uint8_t bytes[8];
    // The remembered place is eight bytes: x little-endian in the first four, y in the last four.
    PutLE32(bytes, remembered[0]);
    PutLE32(bytes + 4, remembered[1]);
    GetPersist()->Set(kEditorWindowPersistKey, 7, 1, 0, bytes, sizeof bytes, 1, nullptr);
    module->OnCommand(7001);
    ASSERT_NE(module->TileGroupWindow(), nullptr);
    EXPECT_TRUE(g_PlateManager->GetPlatePosition(module->TileGroupWindow(), &x, &y));
    // Only y gives way to the bar; the remembered x of 40 is kept.
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, bar->Bottom());
    module.reset();
    g_PlateManager->Update(1);
    DeletePersist();
    g_ScreenHeight = savedHeight;
}

TEST_F(TerrainEditorTest, TheBrushKeysClampAndTabPicksTheTerrainUnderTheMouse)
{
    // More presses than the brush can grow by, so the last ones have to be ignored at the limit.
    // One key changes width and height together.
    for (int i = 0; i < 12; ++i)
        Key('j');
    EXPECT_EQ(m_module->BrushWidth(), kMaxBrushSize) << "the brush's window limits it";
    EXPECT_EQ(m_module->BrushHeight(), kMaxBrushSize);
    // The way down stops at 0 in the same manner and must not reach negative sizes.
    for (int i = 0; i < 12; ++i)
        Key('o');
    EXPECT_EQ(m_module->BrushWidth(), 0);
    EXPECT_EQ(m_module->BrushHeight(), 0);

    Fill(30, 30, 1, 1, 3); // water
    // The button stays up: moving over a tile is enough for the module to remember it, and the Tab
    // key, 0x09, then takes that tile's terrain.
    Mouse(30, 30, false);
    Key(0x09);
    EXPECT_EQ(m_module->CurrentTerrain(), kEditorWater);
    EXPECT_EQ(m_view->ModeText(), "tile brush / terrain='water'");

    EXPECT_FALSE(m_module->Protect());
    Key('P');
    EXPECT_TRUE(m_module->Protect());
    // Unlike P above, this key is pressed twice, to show that it switches the setting back as well
    // as on.
    Key('H');
    EXPECT_TRUE(m_module->RandomPainting());
    Key('H', false, false);
    EXPECT_FALSE(m_module->RandomPainting());
    // A key only counts while down.
    m_module->OnKey(EditorKeyRecord{'P', 0, 0, 0});
    EXPECT_TRUE(m_module->Protect());
}

TEST_F(TerrainEditorTest, AStrokePaintsEachTileOnceUntilTheButtonIsPressedAgain)
{
    // The sand covers tiles 10 to 29 both ways, so the painted tiles have sand on every side.
    Fill(10, 10, 20, 20, 2); // sand
    m_module->OnPaletteItem(kEditorGrass);
    // The steps are one continuous sequence and depend on each other: "held still" only means
    // something after the press on the same tile, and the last step needs the release before it.
    // Without that release tile 16 would count as done already.
    struct Step {
        const char* what;
        int32_t x;
        bool down;
        bool released;
        bool paints;
    } steps[] = {
        {"pressed on tile 15", 15, true, false, true},
        {"held still", 15, true, false, false},
        {"moved to 16", 16, true, false, true},
        {"released", 16, false, true, false},
        {"hovering", 16, false, false, false},
        {"pressed again on 16", 16, true, false, true},
    };
    for (const Step& s : steps) {
        // The counter is reset for each step, so a write can be put down to this one mouse frame.
        m_rules.ResetTileCounts();
        Mouse(s.x, 20, s.down, s.released);
        // Only whether anything was written is checked, not how much, because a brush stroke may
        // also rework the tiles around it.
        EXPECT_EQ(m_rules.GetTileCounts().writes > 0, s.paints) << s.what;
    }
    EXPECT_EQ(m_rules.TerrainOfTile(TileAtXY(15, 20).floor, -1), kEditorGrass);
    EXPECT_EQ(m_rules.TerrainOfTile(TileAtXY(16, 20).floor, -1), kEditorGrass);
    // Tile 17 lies next to a painted tile and may carry an edge, so the terrain of its tile is
    // asked for and not the tile number. It must still count as sand.
    EXPECT_EQ(m_rules.TerrainOfTile(TileAtXY(17, 20).floor, -1), kEditorSand);
}

TEST_F(TerrainEditorTest, TheFlagModesSetAndClearTheirBits)
{
    // Three tiles in a row, 40 to 42, so that the inside flag can later form a run with a middle
    // and two ends.
    Fill(40, 40, 3, 1, 1);
    Key('R');
    Mouse(40, 40, true);
    // Each mode has a bit of its own in the tile flags: 0x02 for reflection, 0x08 for fog, 0x04
    // for inside.
    EXPECT_EQ(TileAtXY(40, 40).flags & 0x02, 0x02);
    // The fifth argument is Ctrl, which turns the same click from setting the flag into clearing
    // it.
    Mouse(40, 40, true, false, true);
    EXPECT_EQ(TileAtXY(40, 40).flags & 0x02, 0);
    Key('F');
    Mouse(41, 40, true);
    EXPECT_EQ(TileAtXY(41, 40).flags & 0x08, 0x08);
    Mouse(41, 40, false);
    EXPECT_EQ(TileAtXY(40, 40).flags & 0x08, 0) << "only while the button is down";

    // Inside: Ctrl clears the flag and both end flags; the ends around are
    // worked out again.
    Key('I');
    for (const int32_t x : {40, 41, 42})
        Mouse(x, 40, true);
    EXPECT_EQ(TileAtXY(41, 40).flags & 0x04, 0x04);
    Mouse(41, 40, true, false, true);
    // 0x34 is the inside bit 0x04 together with the two end bits 0x10 and 0x20. All three have to
    // go, or an end would be left on a tile that is no longer inside.
    EXPECT_EQ(TileAtXY(41, 40).flags & 0x34, 0);
    EXPECT_EQ(TileAtXY(41, 40).flags & 0x08, 0x08) << "the fog flag stays";
    // Clearing the middle tile must not clear its neighbours; they stay inside.
    EXPECT_EQ(TileAtXY(40, 40).flags & 0x04, 0x04);
}

// A window that notes the depth the view hands it.
class DepthNotingPlate final : public InertPlate {
public:
    void Draw(VorskedRenderer*, int, int, int* depth) override
    {
        // The depth comes as a running counter. The plate notes its value and lowers it by one for
        // whatever is drawn next, so a smaller depth lies further in front.
        m_depth = *depth;
        --*depth;
    }
    int m_depth = 0;
};

// The cell labels of the brush and the flag modes lie under the windows:
// a message box over the mouse tile hides them.
TEST_F(TerrainEditorTest, TheCellLabelsLieUnderTheWindows)
{
    EditorMessageLayer layer;
    FixtureFontTable fonts;
    RecordingRenderer renderer;
    // The plate is handed to the manager, and the pointer is kept here only to read the depth it
    // noted.
    auto* window = new DepthNotingPlate;
    g_PlateManager->AddPlate(kEditorPlateLayer, window, 0, 0, 0);
    Fill(2, 2, 1, 1, 1);
    for (const uint8_t key : {'D', 'R', 'F', 'I'}) {
        SCOPED_TRACE(std::string(1, char(key)));
        Key(key);
        Mouse(2, 2, true);
        // Draws of the frame before are removed, so the glyphs checked below belong to this mode's
        // label.
        renderer.plainDraws.clear();
        m_module->OnFrame();
        // Without this check an empty list would let the loop below pass without comparing a
        // single glyph.
        ASSERT_FALSE(renderer.plainDraws.empty()) << "the label is drawn";
        // The label has to lie behind the window, and that means a greater depth for each of its
        // glyphs.
        for (const PlainDraw& glyph : renderer.plainDraws)
            EXPECT_GT(glyph.depth, window->m_depth) << "a label glyph at (" << glyph.x << ", " << glyph.y << ")";
    }
}

TEST_F(TerrainEditorTest, ABlockStrokeFollowsItsFirstCell)
{
    m_module->OnCommand(7005);
    // Starting on a free cell blocks what it passes.
    Mouse(0, 0, true, false, false, true, 100, 100);
    // The second frame of the stroke only holds the button; its pressed argument is false. The
    // tile stays (0, 0) throughout, so the blocked cells can only come from the screen points.
    Mouse(0, 0, true, false, false, false, 140, 100);
    // The two points fall in different cells: (100, 100) in column 6 and (140, 100) in column 240
    // / 32 = 7, both in row 3. 0x200 is the bit that marks a cell blocked by hand.
    EXPECT_EQ(CellFlags(100, 100) & 0x200, 0x200);
    EXPECT_EQ(CellFlags(140, 100) & 0x200, 0x200);
    // The release ends the stroke. The next press then decides anew whether to block or unblock.
    Mouse(0, 0, false, true);
    // Starting on a blocked cell unblocks, also cells that were free.
    Mouse(0, 0, true, false, false, true, 140, 100);
    // The cell at (200, 100) was free before. A stroke that flipped each cell would block it here,
    // but this one carries on with what its first cell chose.
    Mouse(0, 0, true, false, false, false, 200, 100);
    Mouse(0, 0, true, false, false, false, 100, 100);
    EXPECT_EQ(CellFlags(140, 100) & 0x200, 0);
    EXPECT_EQ(CellFlags(200, 100) & 0x200, 0);
    EXPECT_EQ(CellFlags(100, 100) & 0x200, 0);
}

TEST_F(TerrainEditorTest, ThePassesBlockAndUnblockCellsOfTheirHalfOfTheWorld)
{
    // A plateau cell and a raised cell in the upper world, a cell in the lower.
    m_cells->CellAt((320 + 320) / 32, 320 / 32).flags |= kCellFlagPlateau;
    // The cell of world point (640, 320): column 960 / 32 = 30, row 10. Its height of 8 is what
    // the pass for raised cells looks for.
    m_cells->SetCellHeight((640 + 320) / 32, 320 / 32, 8);
    m_module->OnCommand(7101);
    EXPECT_EQ(CellFlags(320, 320) & 0x200, 0) << "plateau cells stay free";
    // The point (352, 320) is in column 21, right beside the plateau cell in column 20, so the
    // pass has to decide cell by cell.
    EXPECT_EQ(CellFlags(352, 320) & 0x200, 0x200);
    // The lower world starts at y 0x8000, which is tile row 512 at 64 units to a tile.
    EXPECT_EQ(CellFlags(352, 0x8000 + 320) & 0x200, 0) << "the lower world is not touched";
    // The unblocking pass gives a clean start, so a bit found after the next pass was set by that
    // pass.
    m_module->OnCommand(7301);
    EXPECT_EQ(CellFlags(352, 320) & 0x200, 0);
    m_module->OnCommand(7201);
    EXPECT_EQ(CellFlags(640, 320) & 0x200, 0x200) << "a raised cell";
    // The flat cell must stay free, which sets this pass apart from the first one that blocked it.
    EXPECT_EQ(CellFlags(352, 320) & 0x200, 0);
    m_module->OnCommand(7303);
    EXPECT_EQ(CellFlags(640, 320) & 0x200, 0);
}

TEST_F(TerrainEditorTest, MAndNSetTheTileBlockingAndJClearsTheCover)
{
    Fill(20, 20, 1, 1, 1, 7);
    // These keys act on the tile under the mouse, so one frame without a button is enough to
    // choose it.
    Mouse(20, 20, false);
    Key('N');
    // All sixteen bits are set. The cast matters for a signed field, which would otherwise read as
    // -1 and never equal 0xFFFF.
    EXPECT_EQ(uint16_t(TileAtXY(20, 20).blocking), 0xFFFF);
    // A tile is 64 units wide, so tile 20 starts at 1280 and steps of 32 reach four different
    // cells. Bit 0x01 is what the tile's blocking puts on its cells, apart from the 0x200 of a
    // hand-made block.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {32, 0}, {0, 32}, {32, 32}})
        EXPECT_EQ(CellFlags(64 * 20 + dx, 64 * 20 + dy) & 0x01, 0x01) << dx << "," << dy;
    Key('M');
    EXPECT_EQ(TileAtXY(20, 20).blocking, 0);
    EXPECT_EQ(CellFlags(64 * 20 + 32, 64 * 20 + 32) & 0x01, 0);
    Key('J');
    EXPECT_EQ(TileAtXY(20, 20).cover, -1);
}

TEST_F(TerrainEditorTest, GFillsTheWholeTilesOfTheScreenAndMendsTheRing)
{
    Fill(5, 5, 30, 30, 2);
    // An origin of 640 is 10 tiles of 64, so the screen starts exactly on the corner of tile (10,
    // 10).
    m_view->SetOrigin(640, 640);
    Key('G');
    EXPECT_EQ(TileAtXY(12, 12).floor, 2) << "no terrain: nothing";
    m_module->OnPaletteItem(kEditorWater);
    Key('G');
    // Columns 10 to 19 and rows 10 to 16 lie wholly on the 640 × 480 screen:
    // a lake whose edge the ring's brushing turned into shores; the ring
    // itself keeps its sand.
    EXPECT_EQ(Table(9, 9, 12, 9), "  2  2  2  2  2  2  2  2  2  2  2  2\n"
                                  "  2 38 31 31 31 31 31 31 31 31 32  2\n"
                                  "  2 37  3  3  3  3  3  3  3  3 33  2\n"
                                  "  2 37  3  3  3  3  3  3  3  3 33  2\n"
                                  "  2 37  3  3  3  3  3  3  3  3 33  2\n"
                                  "  2 37  3  3  3  3  3  3  3  3 33  2\n"
                                  "  2 37  3  3  3  3  3  3  3  3 33  2\n"
                                  "  2 36 35 35 35 35 35 35 35 35 34  2\n"
                                  "  2  2  2  2  2  2  2  2  2  2  2  2\n");
}

TEST_F(TerrainEditorTest, TheVariationListHoldsTheSlotsTilesAndWritesThePickedOne)
{
    Fill(25, 25, 1, 1, 1);
    m_module->OnCommand(7008);
    // In this mode a click paints nothing: it takes the terrain and the system of the tile, and
    // these choose the slot whose tiles are listed.
    Mouse(25, 25, true);
    EXPECT_EQ(m_module->CurrentTerrain(), kEditorGrass);
    EXPECT_EQ(m_module->VariationSystem(), 0);
    // The space key, 0x20, opens the list for the slot just picked.
    Key(0x20);
    ASSERT_NE(m_module->VariationWindow(), nullptr);
    // Class 3 first, then 2, then 1.
    const std::vector<TTilePair> expected = {{6, -1}, {5, -1}, {1, -1}};
    EXPECT_EQ(m_module->VariationTiles(), expected);
    m_module->OnVariationEntry(0);
    EXPECT_EQ(TileAtXY(25, 25).floor, 6);
    // The list has three entries, so 7 is out of range and the tile has to keep what entry 0
    // wrote.
    m_module->OnVariationEntry(7);
    EXPECT_EQ(TileAtXY(25, 25).floor, 6) << "an entry the list lacks";
    Key('D');
    EXPECT_EQ(m_module->VariationWindow(), nullptr) << "a mode change closes it";
}

TEST_F(TerrainEditorTest, TheAccessoryKeysStepRoundTheList)
{
    CAccessoryList accessories(&m_rules);
    LoadAccessoryText(accessories, "startdef accessory a\ntile 1 0 0 1\nenddef accessory\n"
                                   "startdef accessory b\ntile 2 0 0 2\nenddef accessory\nendsection accessories\n");
    Key('A');
    // Without a list the key has nothing to step through, and the choice has to stay at -1.
    Key('k');
    EXPECT_EQ(m_module->CurrentAccessory(), -1) << "no list";
    g_AccessoryList = &accessories;
    // The steps build on each other. From -1 the key 'k' gives 0, then 1, then wraps to 0; 'm'
    // goes the other way, so from 0 it wraps to 1 and comes back to 0.
    struct Step {
        uint8_t key;
        int32_t accessory;
    } steps[] = {{'k', 0}, {'k', 1}, {'k', 0}, {'m', 1}, {'m', 0}};
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(m_module->CurrentAccessory(), s.accessory) << s.key;
    }
    // The ground is tile 4, which neither accessory uses, so a 1 afterwards can only come from
    // accessory "a", where the last step ended.
    Fill(50, 50, 2, 2, 4);
    Mouse(50, 50, true);
    EXPECT_EQ(TileAtXY(50, 50).floor, 1) << "the accessory's tile";
    // The list is a local of this test, so the global must not keep pointing at it.
    g_AccessoryList = nullptr;
}

// --- Terrain from a sketch ---

constexpr char kSketchRules[] = R"(startdef terrain none
startdef terrain final_dungeon_a
tile base pind 11 cind -1 prob 1
startdef terrain final_dungeon_b
tile base pind 12 cind -1 prob 1
startdef terrain final_dungeon_outside
tile base pind 13 cind -1 prob 1
startdef terrain final_dungeon_inside
tile base pind 14 cind -1 prob 1
startdef terrain rock
tile base pind 4 cind -1 prob 1
endsection terrain
)";

// Each test writes a small picture, runs the generator over it and reads the tiles or the messages
// back. Messages are the only sign of a refusal, so the layer that holds them is built before each
// test and removed before the world goes.
class TerrainSketchTest : public TerrainWorldTest {
protected:
    void SetUp() override
    {
        TerrainWorldTest::SetUp();
        m_layer = std::make_unique<EditorMessageLayer>();
        std::filesystem::create_directories("editor");
    }
    void TearDown() override
    {
        DeleteEditorMessages();
        m_layer.reset();
        TerrainWorldTest::TearDown();
    }
    // A sketch `width` wide and `rows` high, all rock-grey except the given
    // pixels, written with the project's Targa writer.
    void WriteSketch(int width, int rows, const std::vector<std::pair<int, int>>& at,
                     const std::vector<int>& colourRows)
    {
        // Three bytes a pixel, all 0x80. This grey is none of the sketch colours, so a pixel left
        // alone must leave its tile alone too.
        std::vector<uint8_t> pixels(size_t(width * rows * 3), 0x80);
        for (size_t i = 0; i < at.size(); ++i) {
            // The two lists run side by side: entry i of colourRows is the row in the colour table
            // for pixel i, so both need the same length.
            const TSketchColour& c = kSketchColourTable[colourRows[i]];
            uint8_t* p = &pixels[size_t((at[i].second * width + at[i].first) * 3)];
            // The bytes of a pixel go in the order blue, green, red.
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
        }
        ASSERT_EQ(WriteTarga(pixels.data(), width, rows, kSketchFile), 1);
    }
    std::string Run()
    {
        SketchImage sketch;
        if (sketch.Load(kSketchFile))
            sketch.GenerateTerrain(&m_rules);
        // Free is called after a failed load as well, so both ways out of Run pass through the
        // same clean-up.
        sketch.Free();
        const std::vector<std::string> texts = EditorMessageTexts();
        // The last message is returned, or an empty string when there was none, so a comparison
        // with "" means that the sketch ran without complaint.
        return texts.empty() ? "" : texts.back();
    }
    std::unique_ptr<EditorMessageLayer> m_layer;
};

TEST_F(TerrainSketchTest, TheFourColoursPaintTheLowerWorldAndOthersKeepTheirTiles)
{
    LoadTerrainText(m_rules, kSketchRules);
    // Row 0 of a sketch lands on tile row 512, where the lower world starts, so only that part is
    // laid with rock.
    Fill(0, 512, 12, 4, 4);
    Fill(496, 512, 12, 4, 4);
    // Row 0: a at column 2, b at 6, outside at 10; row 1: inside at 500.
    // Each pixel paints a 2 × 2 brush from its tile.
    WriteSketch(512, 2, {{2, 0}, {6, 0}, {10, 0}, {500, 1}}, {0, 1, 2, 3});
    EXPECT_EQ(Run(), "");
    // The pixel at column 2 covers tiles 2 and 3 in rows 512 and 513. The third row shows that the
    // brush reaches no further.
    EXPECT_EQ(Table(0, 512, 12, 3), "  4  4 11 11  4  4 12 12  4  4 13 13\n"
                                    "  4  4 11 11  4  4 12 12  4  4 13 13\n"
                                    "  4  4  4  4  4  4  4  4  4  4  4  4\n");
    // This pixel is in row 1, so its square covers columns 500 and 501 in rows 513 and 514, and
    // the printed area has one tile of rock around it.
    EXPECT_EQ(Table(499, 512, 4, 4), "  4  4  4  4\n  4 14 14  4\n  4 14 14  4\n  4  4  4  4\n");
}

// The sample's rules name the four sketch terrains. The generator keeps the
// rows it paints in the world's row cache and moves it back at the end; the
// tiles come out as the same strokes made one by one give them.
TEST_F(TerrainSketchTest, TheSampleRulesPaintASketchAsStrokesOneByOneDo)
{
    const std::string text = SampleEditorDataText();
    const std::string opening = "startsection terrain\n";
    // The loader takes the section's body, as kSketchRules shows, so the text is cut behind the
    // opening line.
    LoadTerrainText(m_rules, text.substr(text.find(opening) + opening.size()));
    int32_t terrains[kSketchColourCount];
    for (int n = 0; n < kSketchColourCount; ++n) {
        terrains[n] = m_rules.FindTerrain(kSketchColourTable[n].terrain);
        // Index 0 is "none", so a result above 0 means that the name was found as a real terrain.
        ASSERT_GT(terrains[n], 0) << kSketchColourTable[n].terrain;
        const TTileSlot* plain = m_rules.GetSlot(terrains[n], kPlainSystem);
        ASSERT_NE(plain, nullptr);
        const std::vector<TTilePair> tiles = {TTilePair{int16_t(kSampleDungeonTileFirst + n), -1}};
        // Each terrain has exactly one plain tile in this class. With no variants to pick from,
        // painting the same strokes twice can be compared tile by tile.
        EXPECT_EQ((*plain)[kTileListClass1], tiles);
    }
    // All 512 rows; columns 0 to 5 in the four colours and a grey pixel
    // here and there, the rest grey.
    std::vector<std::pair<int, int>> at;
    std::vector<int> colours;
    for (int row = 0; row < kSketchMaxRows; ++row)
        for (int column = 0; column < 6; ++column)
            if ((row * 7 + column * 3) % 11 != 0) {
                at.push_back({column, row});
                // The colours form blocks three rows high and two columns wide: row 4, column 3
                // gives 1 + 1 = 2. The brushes are wider than a pixel, so neighbouring strokes
                // overlap and their order shows in the result.
                colours.push_back((row / 3 + column / 2) % kSketchColourCount);
            }
    WriteSketch(512, kSketchMaxRows, at, colours);
    // Eight columns are laid although the pixels use six, because the brush of column 5 also
    // reaches column 6.
    Fill(0, kSketchFirstRow, 8, kSketchMaxRows, 0);
    // The cached window is put near the top of the world, well away from the sketch rows, so the
    // generator has to move it and the check for its return means something.
    m_world->LoadWindow(0, 10, 80, 60);
    const int32_t cached = m_world->FirstCachedRow();
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(m_world->FirstCachedRow(), cached);
    const std::string generated = Table(0, kSketchFirstRow, 8, kSketchMaxRows);
    // Two areas without any paint would be equal as well, so this makes sure that the generator
    // really changed tiles.
    EXPECT_NE(generated.find(" 28"), std::string::npos);

    // The same area is laid afresh, so nothing of the generator's work is left when the strokes
    // are repeated by hand.
    Fill(0, kSketchFirstRow, 8, kSketchMaxRows, 0);
    // The pixels were collected row by row from left to right, and the strokes are made in that
    // order. Where two brushes overlap, another order could leave other tiles.
    for (size_t n = 0; n < at.size(); ++n)
        m_rules.ApplyBrush(at[n].first, kSketchFirstRow + at[n].second, terrains[colours[n]], 2, 2, false);
    EXPECT_EQ(Table(0, kSketchFirstRow, 8, kSketchMaxRows), generated);
}

TEST_F(TerrainSketchTest, RefusalsAreToldAndPaintNothing)
{
    // Each case breaks one condition only: a width that is not 512, one row more than the 512
    // allowed, and a table without the third terrain name.
    struct Case {
        const char* what;
        const char* rules;
        int width;
        int rows;
        const char* message;
    } cases[] = {
        {"width", kSketchRules, 256, 1, "Cannot generate terrain - image width<>512"},
        {"rows", kSketchRules, 512, 513, "Cannot generate terrain - image height>1024"},
        {"a name the table lacks", "startdef terrain none\nstartdef terrain final_dungeon_a\n"
                                   "startdef terrain final_dungeon_b\nendsection terrain\n",
         512, 1, "Failed getting index for final_dungeon_outside"},
    };
    for (const Case& c : cases) {
        CTerrainRules rules;
        LoadTerrainText(rules, c.rules);
        // These rules are local to the case, so they have to be given the world themselves.
        rules.SetWorld(m_world.get());
        // The tile under the picture's first pixel is put back to rock for each case, so a case
        // cannot profit from the one before.
        Fill(0, 512, 2, 1, 4);
        WriteSketch(c.width, c.rows, {{0, 0}}, {0});
        // Old messages are dropped here because exactly one is expected from this run.
        DeleteEditorMessages();
        SketchImage sketch;
        ASSERT_TRUE(sketch.Load(kSketchFile)) << c.what;
        sketch.GenerateTerrain(&rules);
        const std::vector<std::string> texts = EditorMessageTexts();
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0], c.message) << c.what;
        // The pixel at (0, 0) has the first sketch colour, whose terrain is known in all three
        // cases. An unchanged tile therefore shows that the refusal came before any painting.
        EXPECT_EQ(TileAtXY(0, 512).floor, 4) << c.what;
    }
    // With the picture gone the load itself fails, and the message comes from there, since Run
    // then skips the generator.
    std::filesystem::remove("editor/map_sketch.tga");
    EXPECT_EQ(Run(), "Error reading image!");
}

} // namespace

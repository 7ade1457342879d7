/*
 * Checks the fog factor, the floor pass, the object passes and their debug drawing by comparing
 * recorded calls and sorter contents with exact expected values. The floor tests hand DrawFloor a
 * recorder that turns each call into text, the object tests read the sprites left in a
 * CSpriteSorter, and the debug tests capture printed glyphs and queued line commands. The worlds
 * are written to the world file before being opened, and picture flags are set before the pass
 * that reads them. The passes take their mode from the global WorldViewSettings, which the fixture
 * saves and restores around each test.
 */
#include "support/HookSupport.h"
#include "WorldTestSupport.h"

#include "graphics/RecordingRenderer.h"
#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"

#include "graphics/DrawCommands.h"
#include "graphics/FloorRenderer.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenText.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "world/WorldView.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

namespace {

// Every call of the floor pass as a line of text.
class RecordingFloor : public CFloorRenderer {
public:
    void BeginFloor(int32_t x, int32_t y) override { Log("begin %d,%d", x, y); }
    // The two unnamed arguments are not recorded, so a change in them alone does not show in the
    // expected lines.
    void DrawTile(int32_t x, int32_t y, const TImageRecord* floor, const TImageRecord* cover1, const TImageRecord* cover2,
                  int32_t,
                  int32_t heightO, int32_t, int32_t inside, int32_t heightV) override
    {
        // heightV doubles as a marker: kEmptyFloorTile stands for an empty tile, so it must be
        // tested before the value is printed as a height.
        if (heightV == kEmptyFloorTile) {
            Log("empty %d,%d", x, y);
            return;
        }
        const std::string names = Name(floor) + Name(cover1) + Name(cover2);
        Log("tile %d,%d %s o%d v%d in%d", x, y, names.c_str(), heightO, heightV, inside);
    }
    void SetTileFog(float fog) override { Log("fog %.3f", double(fog)); }

    std::vector<std::string> calls;

private:
    // P for a picture in that position, - for none.
    static std::string Name(const TImageRecord* sprite) { return sprite ? "P" : "-"; }
    // Arguments go straight to snprintf, so they must be plain C values matching the format; a
    // std::string has to be passed as c_str(). A line of more than 127 characters would be cut at
    // the end of the buffer.
    template <typename... Args>
    void Log(const char* format, Args... args)
    {
        char text[128];
        std::snprintf(text, sizeof text, format, args...);
        calls.emplace_back(text);
    }
};

class WorldViewTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Copied after the base setup, so the saved settings include anything that setup changed.
        m_saved = WorldViewSettings();
    }
    void TearDown() override
    {
        // Restoring here rather than at the end of a test body also covers a failed ASSERT, which
        // leaves the body early but still runs TearDown.
        WorldViewSettings() = m_saved;
        WorldTest::TearDown();
    }
    TWorldViewSettings m_saved;
};

// Fog climbs to 0.7 during hour 9, stays there at the tested hours 10 to 18 and falls again during
// hour 19. ticksLeft counts down within the hour, so the two ramps use it in opposite senses.
TEST(FogFactorTest, ByHourAndRemembered)
{
    struct Case {
        int32_t hour, left, perHour;
        bool noFog;
        float fog;
    };
    // With 3 of 12 ticks left, hour 9 is three quarters done: 0.7 * (1 - 3/12) = 0.525. Hour 19
    // has a quarter left: 0.7 * 3/12 = 0.175. noFog gives 0 even at hour 14.
    const Case cases[] = {
        {9, 3, 12, false, 0.525f}, {14, 0, 12, false, 0.7f}, {22, 5, 12, false, 0.0f}, {14, 0, 12, true, 0.0f},
        {10, 0, 12, false, 0.7f},  {18, 0, 12, false, 0.7f}, {19, 3, 12, false, 0.175f}, {8, 0, 12, false, 0.0f},
    };
    for (const Case& c : cases) {
        TWorldViewSettings settings;
        settings.hour = c.hour;
        settings.ticksLeft = c.left;
        settings.ticksPerHour = c.perHour;
        settings.noFog = c.noFog;
        // Starts at 0 for each case, so no result can be a value remembered from the case before.
        float remembered = 0;
        EXPECT_FLOAT_EQ(ComputeFogFactor(settings, &remembered), c.fog) << c.hour;
    }
    // In hours 9 and 19 a small change keeps the remembered value.
    TWorldViewSettings settings;
    settings.hour = 19;
    settings.ticksPerHour = 10000;
    settings.ticksLeft = 5000;
    float remembered = 0;
    EXPECT_FLOAT_EQ(ComputeFogFactor(settings, &remembered), 0.35f);
    // The exact value would be 0.7 * 0.4995 = 0.34965, only 0.00035 from the remembered 0.35, so
    // the old value stands.
    settings.ticksLeft = 4995;
    EXPECT_FLOAT_EQ(ComputeFogFactor(settings, &remembered), 0.35f);
    // Now 0.7 * 0.498 = 0.3486 differs from the remembered 0.35 by 0.0014, enough to replace it.
    // The comparison is with the remembered value, not with the last exact one, so small steps
    // cannot drift away unnoticed.
    settings.ticksLeft = 4980;
    EXPECT_FLOAT_EQ(ComputeFogFactor(settings, &remembered), 0.7f * 0.498f);
}

TEST_F(WorldViewTest, FloorPassDrawsTilesAndFog)
{
    StartManagers();
    TileMap tiles;
    TileRecord plain = Tile({}, 0);
    plain.flags = kTileFog;
    // With word6 at 12 and word5 at -1, both heights of this tile are expected as 12. The next
    // tile has -1 in both words and shows the cell height of 40 set below instead.
    plain.word6 = 12;
    plain.word5 = -1;
    tiles[{100, 100}] = plain;
    TileRecord zero = Tile({}, 1);
    zero.cover = 2;
    zero.flags = kTileFloorZero;
    zero.word5 = zero.word6 = -1;
    tiles[{101, 100}] = zero;
    TileRecord overlay = Tile({}, 3);
    tiles[{102, 100}] = overlay;
    TileRecord fogged = Tile({}, 0);
    fogged.flags = kTileFog;
    tiles[{100, 101}] = fogged;
    WriteWorld(kWorldFile, tiles);
    CWorld& world = OpenWorld();
    world.CenterOn(100 * kTileUnits, 100 * kTileUnits);
    m_cells->SetCellHeight(CellU(101 * 64, 100 * 64), CellV(100 * 64), 40);
    // The window's cover word 1996.
    TileRecord* shown = world.TileAt(100 * kTileUnits, 100 * kTileUnits);
    ASSERT_NE(shown, nullptr);
    shown->cover = kNoCoverTile;

    RecordingFloor floor;
    // The overlay flag belongs to the picture, not to the tile. Pictures 0 and 1 become plain
    // floors, 2 and 3 overlays, which makes picture 2 an overlay cover and picture 3 an overlay
    // floor. This must be done before DrawFloor, which picks its draws by these flags.
    for (int32_t image = 0; image < 4; ++image) {
        const int32_t slot = m_images->RequestImage(image, kTileImageList);
        TImageRecord* record = m_images->GetImage(slot, kTileImageList);
        record->flags = image >= 2 ? kTileImageOverlay : 0;
    }
    TWorldViewSettings& settings = WorldViewSettings();
    // 192 by 64 pixels is three tiles by one, so the expected draws stand at x = 0, 64 and 128 in
    // a single row.
    settings.screenWidth = 192;
    settings.screenHeight = 64;
    settings.hour = 14;
    world.DrawFloor(0, 0, floor);
    // The order matters as much as the content: fog is set before the draws it applies to. The
    // last five fog lines have no draw between them, so fog is set even for positions that draw
    // nothing. The origin 6400 is tile 100 times 64 units.
    const std::vector<std::string> expected = {
        "begin 6400,6400",
        "fog 0.700",
        // Cover 1996 is no cover.
        "tile 0,0 P-- o12 v12 in0",
        "fog 0.000",
        // Flag 0x01 with an overlay cover: the floor, then floor and cover.
        "tile 64,0 P-- o40 v40 in0",
        "tile 64,0 PP- o40 v40 in0",
        "fog 0.000",
        // An overlay floor without cover.
        "empty 128,0",
        "fog 0.000",
        "fog 1.000",
        "fog 0.000",
        "fog 0.000",
        "fog 0.000",
    };
    EXPECT_EQ(floor.calls, expected);
    EXPECT_EQ(world.LastFloorX(), 0);

    // The editor shows no fog.
    settings.editorMode = true;
    floor.calls.clear();
    world.DrawFloor(0, 0, floor);
    ASSERT_GT(floor.calls.size(), 1u);
    // calls[0] is the begin line, so calls[1] is the fog of the first tile, which was 0.700 before
    // the editor mode was switched on.
    EXPECT_EQ(floor.calls[1], "fog 0.000");
    shown->cover = -1;
}

TEST_F(WorldViewTest, InvisibleObjectsShowOnlyInTheEditor)
{
    std::vector<CParentObject> types = DefaultTypes();
    StartManagers(types);
    TileMap tiles;
    tiles[{100, 100}] = Tile({Entry(10, 10, 0, 0, kBlock, kEntryInvisible), Entry(30, 30, 0, 0, kWalkThrough)});
    WriteWorld(kWorldFile, tiles);
    CWorld& world = OpenWorld();
    world.CenterOn(100 * kTileUnits, 100 * kTileUnits);
    TWorldViewSettings& settings = WorldViewSettings();
    settings.altOverride = 0;
    for (const bool editor : {false, true}) {
        settings.editorMode = editor;
        // A fresh sorter for each mode keeps the sprites of the first pass out of the second
        // count.
        CSpriteSorter sorter;
        world.BuildVisibleObjects(-100, -100, sorter, nullptr);
        EXPECT_EQ(sorter.Count(), editor ? 2 : 1) << editor;
        for (int32_t i = 0; i < sorter.Count(); ++i)
            EXPECT_TRUE(sorter.Node(i)->m_sortFlags & kObjectSpriteFlag);
    }
    StopWorld();
}

// The debug drawing: a render library with fonts, a recorder of the
// printed texts and a world of one block and one barrel.
class WorldViewDebugTest : public WorldViewTest {
protected:
    using Text = std::tuple<const TSprite*, int32_t, int32_t>;

    // The render library and screen come up before the fonts and the recorder, and the world is
    // opened last.
    void SetUp() override
    {
        WorldViewTest::SetUp();
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_NE(ApplyScreen(640, 480, false), 0);
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        m_fonts = std::make_unique<FixtureFontTable>();
        m_recorder = std::make_unique<RecordingRenderer>();
        StartManagers();
        TileMap tiles;
        tiles[{100, 100}] = Tile({Entry(10, 10, 0, 0, kBlock), Entry(30, 30, 0, 0, kWalkThrough)});
        WriteWorld(kWorldFile, tiles);
        OpenWorld().CenterOn(100 * kTileUnits, 100 * kTileUnits);
        WorldViewSettings().altOverride = 0;
        // The command list is global and may hold lines from earlier drawing. It is emptied here
        // because the tests count its entries from zero.
        while (g_DrawCommandList.Count())
            g_DrawCommandList.DrawAll();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the world goes while the recorder and fonts
        // still exist. The render session is a member and ends later still, when the fixture is
        // destroyed.
        StopWorld();
        m_recorder.reset();
        m_fonts.reset();
        WorldViewTest::TearDown();
    }
    // Runs draw and returns the glyphs it printed, sorted so that results compare without regard
    // to drawing order. The recorder's list is cleared on both sides, so calls do not see each
    // other's glyphs; for the same reason one call must not be nested inside another.
    std::vector<Text> Recorded(const std::function<void()>& draw)
    {
        m_recorder->plainDraws.clear();
        draw();
        std::vector<Text> drawn;
        for (const PlainDraw& d : m_recorder->plainDraws)
            drawn.emplace_back(d.sprite, d.x, d.y);
        m_recorder->plainDraws.clear();
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    }
    // Instance slots can be empty, so the result may be shorter than InstanceCount(). It keeps
    // ascending slot order, which lets tests pair live[i] with the i-th thing drawn.
    std::vector<CObjectInstance*> Live()
    {
        std::vector<CObjectInstance*> live;
        for (int32_t i = 0; i < m_objects->InstanceCount(); ++i)
            if (CObjectInstance* instance = m_objects->Instance(i))
                live.push_back(instance);
        return live;
    }

    RenderSession m_session;
    std::unique_ptr<FixtureFontTable> m_fonts;
    std::unique_ptr<RecordingRenderer> m_recorder;
};

TEST_F(WorldViewDebugTest, ObjectCubesOnTheScreenAreDrawnWithTheirLine)
{
    const std::vector<CObjectInstance*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    CSpriteSorter sorter;
    m_world->BuildVisibleObjects(-100, -100, sorter, nullptr); // the pictures
    m_world->DrawObjectCubes(-100, -100);
    ASSERT_EQ(g_DrawCommandList.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const CObjectInstance& instance = *live[size_t(i)];
        const TLiveCube& cube = m_cubes->Cube(instance.cube);
        // Scrolling by -100 moves everything 100 pixels right and down. Height is taken off y,
        // since a raised object appears further up the screen, and the line then runs straight
        // down for the cube's extent.
        const int32_t x = instance.drawX + 100 + cube.offsetX;
        const int32_t y = instance.drawY - instance.height + 100 + cube.offsetY;
        const TDrawCommand& line = g_DrawCommandList.At(i);
        EXPECT_EQ(line.kind, kDrawLine);
        const int32_t expected[5] = {x, y, x, y + cube.extent, 0x7fff};
        EXPECT_TRUE(std::equal(expected, expected + 5, line.values)) << i;
    }
    // The wire box is on the surface in the same colour.
    const std::vector<uint16_t> screen = ReadScreen();
    EXPECT_NE(std::count(screen.begin(), screen.end(), uint16_t(0x7fff)), 0);
    g_DrawCommandList.DrawAll();
    // Off the screen: nothing.
    m_world->DrawObjectCubes(100000, 100000);
    // This scroll puts the rightmost drawX at -2 and the other no further right, so both objects
    // are just past the left edge.
    m_world->DrawObjectCubes(std::max(live[0]->drawX, live[1]->drawX) + 2, -100);
    EXPECT_EQ(g_DrawCommandList.Count(), 0);
}

TEST_F(WorldViewDebugTest, InstanceImageBytesSumTheHeldPictures)
{
    WorldViewSettings().editorMode = true;
    CSpriteSorter sorter;
    // The pass gives the instances their pictures; without it imageBlock could not be relied on to
    // name a loaded one.
    m_world->BuildVisibleObjects(-100, -100, sorter, nullptr);
    int64_t expected = 0;
    for (CObjectInstance* instance : Live()) {
        ASSERT_GE(instance->imageBlock, 0);
        // Summed for each instance rather than for each distinct picture.
        expected += int64_t(SpriteBlockSize(m_images->GetImage(instance->imageBlock, kObjectImageList)->Sprite()));
    }
    EXPECT_GT(expected, 0);
    EXPECT_EQ(m_world->GetInstanceImageBytes(), expected);
}

TEST_F(WorldViewDebugTest, InsideMarksPrintI)
{
    TWorldViewSettings& settings = WorldViewSettings();
    const std::vector<CObjectInstance*> live = Live();
    // Mode 2: objects drawn as inside (one has sb_inside) get an "I".
    SetObjectSemantic(live[0]->semantics, kSemInside, 0);
    CSpriteSorter sorter;
    settings.debugDisplayMode = 2;
    const std::vector<Text> objects = Recorded([&] { m_world->BuildVisibleObjects(-100, -100, sorter, nullptr); });
    // The expected glyphs come from ScreenPrintf itself, so the test needs no knowledge of how
    // many draws one letter takes. Exact equality also proves that the second object, without the
    // semantic, gets no mark.
    const std::vector<Text> expected = Recorded([&] {
        ScreenPrintf(live[0]->drawX + 100, live[0]->drawY - live[0]->height + 100, "I");
    });
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(objects, expected);
    settings.debugDisplayMode = 0;
    CSpriteSorter quiet;
    EXPECT_TRUE(Recorded([&] { m_world->BuildVisibleObjects(-100, -100, quiet, nullptr); }).empty());

    // Mode 1: every floor tile drawn as not inside gets an "I"; none in
    // other modes.
    RecordingFloor floor;
    // An overlay floor without cover would be recorded as empty, and the loop below takes its
    // positions from "tile" lines only.
    const int32_t slot = m_images->RequestImage(0, kTileImageList);
    m_images->GetImage(slot, kTileImageList)->flags = 0; // a plain floor picture
    settings.debugDisplayMode = 1;
    const std::vector<Text> tiles = Recorded([&] { m_world->DrawFloor(0, 0, floor); });
    // Every drawn tile has its "I"; the empty tiles of the view have theirs too.
    int32_t calls = 0;
    std::vector<Text> expectedTiles;
    for (const std::string& call : floor.calls) {
        int x = 0, y = 0;
        if (std::sscanf(call.c_str(), "tile %d,%d", &x, &y) == 2) {
            const std::vector<Text> one = Recorded([&] { ScreenPrintf(x, y, "I"); });
            expectedTiles.insert(expectedTiles.end(), one.begin(), one.end());
        }
        calls += call.rfind("tile ", 0) == 0 || call.rfind("empty ", 0) == 0 ? 1 : 0;
    }
    ASSERT_FALSE(expectedTiles.empty());
    // std::includes needs both ranges sorted. Recorded sorts its own result, but this list was
    // joined from several.
    std::sort(expectedTiles.begin(), expectedTiles.end());
    // Duplicates count here: a tile drawn twice must also have its mark printed twice.
    EXPECT_TRUE(std::includes(tiles.begin(), tiles.end(), expectedTiles.begin(), expectedTiles.end()));
    const std::vector<Text> one = Recorded([] { ScreenPrintf(0, 0, "I"); });
    // The upper limit allows one mark for each tile or empty line, so marks on empty tiles are
    // accepted but not required.
    EXPECT_LE(tiles.size(), size_t(calls) * one.size());
    settings.debugDisplayMode = 2;
    EXPECT_TRUE(Recorded([&] { m_world->DrawFloor(0, 0, floor); }).empty());
}

TEST_F(WorldViewTest, ObjectSpritesCarryCubeCornersAndTheAdditiveFlag)
{
    std::vector<CParentObject> types = DefaultTypes();
    // Set on the type before the managers start, so the only additive object is the walk-through
    // one.
    types[kWalkThrough].flags |= kSbAdditive;
    StartManagers(types);
    TileMap tiles;
    tiles[{100, 100}] = Tile({Entry(10, 10, 0, 5, kBlock), Entry(30, 30, 0, 0, kWalkThrough)});
    WriteWorld(kWorldFile, tiles);
    CWorld& world = OpenWorld();
    world.CenterOn(100 * kTileUnits, 100 * kTileUnits);
    WorldViewSettings().altOverride = 0;
    CSpriteSorter sorter;
    world.BuildVisibleObjects(-100, -100, sorter, nullptr);
    ASSERT_EQ(sorter.Count(), 2);
    int32_t additive = 0;
    for (int32_t i = 0; i < m_objects->InstanceCount(); ++i) {
        const CObjectInstance* instance = m_objects->Instance(i);
        if (!instance)
            continue;
        const CSortSprite& sprite = *instance->sortSprite;
        const TLiveCube& cube = m_cubes->Cube(instance->cube);
        // 6400: the view origin of a world centred on tile (100, 100).
        int32_t corner1[3] = {instance->drawX + cube.offsetX + 6400, instance->drawY + cube.offsetY + 6400,
                           instance->height};
        // The far corner adds the length and half the width in x and takes half the width off y.
        // For a cube of length 20 and width 10 it lies 25 further in x and 5 less in y than the
        // first corner. Height stays a coordinate of its own here instead of being taken off y as
        // on the screen.
        int32_t corner2[3] = {instance->drawX + cube.offsetX + cube.length + cube.width / 2 + 6400,
                          instance->drawY + cube.offsetY - cube.width / 2 + 6400, instance->height + cube.extent};
        MapToWorld(corner1[0], corner1[1], corner1[2]);
        MapToWorld(corner2[0], corner2[1], corner2[2]);
        EXPECT_TRUE(std::equal(corner1, corner1 + 3, sprite.m_world1)) << i;
        EXPECT_TRUE(std::equal(corner2, corner2 + 3, sprite.m_world2)) << i;
        const bool isAdditive = instance->parent == kWalkThrough;
        EXPECT_EQ((sprite.m_sortFlags & kAdditiveSpriteFlag) != 0, isAdditive) << i;
        additive += isAdditive ? 1 : 0;
    }
    // Guards against an empty success: the loop must really have met the additive object once.
    EXPECT_EQ(additive, 1);
    StopWorld();
}

} // namespace

TEST_F(WorldViewTest, CollectingViewObjectsLeavesOutLightsWalkThroughsAndInvisibles)
{
    StartManagers(DefaultTypes());
    TileMap tiles;
    tiles[{100, 100}] = Tile({Entry(10, 10, 0, 0, kBlock), Entry(20, 40, 0, 0, kDoor), Entry(30, 30, 0, 0, kLamp),
                              Entry(40, 20, 0, 0, kWalkThrough), Entry(50, 50, 0, 0, kBlock, kEntryInvisible)});
    WriteWorld(kWorldFile, tiles);
    CWorld& world = OpenWorld();
    world.CenterOn(100 * kTileUnits, 100 * kTileUnits);
    WorldViewSettings().editorMode = true; // the plain pass leaves out invisibles even so
    // The barrel's own semantics say it can be walked through.
    for (int32_t i = 0; i < m_objects->InstanceCount(); ++i)
        if (CObjectInstance* instance = m_objects->Instance(i); instance && instance->parent == kWalkThrough)
            SetObjectSemantic(instance->semantics, kSemWalkThrough, 0);
    CSpriteSorter sorter;
    world.CollectViewObjects(-100, -100, sorter);
    ASSERT_EQ(sorter.Count(), 2);
    // From the last instance to the first.
    const CSortSprite* first = sorter.Node(0);
    const CSortSprite* second = sorter.Node(1);
    // m_pickId is the instance's slot number, as the lookup below uses it, so a falling order
    // shows the walk from the last slot to the first.
    EXPECT_GT(first->m_pickId, second->m_pickId);
    for (const CSortSprite* node : {first, second}) {
        const CObjectInstance* instance = m_objects->Instance(node->m_pickId);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->parent == kBlock || instance->parent == kDoor);
        EXPECT_NE(node->m_image, nullptr);
        EXPECT_EQ(node->m_x, instance->drawX + 100);
        EXPECT_EQ(node->m_y, instance->drawY - instance->height + 100);
        EXPECT_EQ(node->m_cubeIndex, uint32_t(instance->cube));
        EXPECT_TRUE(node->m_sortFlags & kObjectSpriteFlag);
    }
    // The full pass in the editor draws all five, so each was left out for
    // its semantics alone.
    CSpriteSorter all;
    world.BuildVisibleObjects(-100, -100, all, nullptr);
    EXPECT_EQ(all.Count(), 5);
    // An offset that puts everything two screens away collects nothing.
    CSpriteSorter far;
    // Adds four screen widths to the scroll. At a width of 640 it would be 2460, which puts an
    // object with drawX 10 at x = -2450.
    world.CollectViewObjects(-100 + 4 * WorldViewSettings().screenWidth, -100, far);
    EXPECT_EQ(far.Count(), 0);
    StopWorld();
}

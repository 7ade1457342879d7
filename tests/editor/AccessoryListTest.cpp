#include "TerrainTestSupport.h"

#include "editor/EditorData.h"
#include "objects/ObjectManager.h"
#include "platform/win32/UserDataPath.h"
#include "shell/GameWiring.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/CubeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kAccessoryTestSection[] = R"(object 1 2 3
startdef accessory pond
group water
group lakes
tile 150 0 0 3
tile 151 1 0 3
tile 152 0 1 3
tile 153 + 160 1 1 3
object 64 64 1
reflective
enddef accessory
startdef accessory square
size 5 6
removeoffset
tile 170 2 1 2
tile 171 3 2 2
tile 172 99999999 0 2
enddef accessory
startdef accessory strip
removeoffset
tile 180 2 0 1
tile 181 4 1 1
enddef accessory
endsection accessories
startdef accessory after
)";

enum : int32_t { kPond, kSquare, kStrip };

using OffsetList = std::vector<std::pair<int32_t, int32_t>>;

OffsetList Offsets(const Accessory& accessory)
{
    OffsetList offsets;
    for (const AccessoryTile& tile : accessory.tiles)
        offsets.emplace_back(tile.x, tile.y);
    return offsets;
}

// The game's managers as the accessory list reaches them, for one test.
class CGameManagersScope {
public:
    CGameManagersScope(CWorld* world, CObjectManager* objects, CCubeManager* cubes)
        : m_world(g_World), m_objects(g_ObjectManager), m_cubes(g_CubeManager)
    {
        g_World = world;
        g_ObjectManager = objects;
        g_CubeManager = cubes;
    }
    ~CGameManagersScope()
    {
        g_World = m_world;
        g_ObjectManager = m_objects;
        g_CubeManager = m_cubes;
    }
    CGameManagersScope(const CGameManagersScope&) = delete;
    CGameManagersScope& operator=(const CGameManagersScope&) = delete;

private:
    CWorld* m_world;
    CObjectManager* m_objects;
    CCubeManager* m_cubes;
};

} // namespace

TEST(AccessoryListTest, TheSectionDeclaresAccessories)
{
    TempDir dir;
    CTerrainRules rules;
    CAccessoryList list(&rules);
    LoadAccessoryText(list, kAccessoryTestSection);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAccessory(3), nullptr);

    const Accessory& pond = *list.GetAccessory(kPond);
    EXPECT_EQ(pond.name, "pond");
    EXPECT_EQ(pond.group, "lakes");
    EXPECT_TRUE(pond.reflective);
    // No size given: the extent of its tiles.
    EXPECT_EQ(pond.sizeX, 2);
    EXPECT_EQ(pond.sizeY, 2);
    ASSERT_EQ(pond.tiles.size(), 4u);
    const AccessoryTile& last = pond.tiles[3];
    EXPECT_EQ((std::vector<int32_t>{last.picture, last.cover, last.x, last.y, last.terrain}),
              (std::vector<int32_t>{153, 160, 1, 1, 3}));
    EXPECT_EQ(pond.tiles[1].cover, -1);
    ASSERT_EQ(pond.objects.size(), 1u);
    EXPECT_EQ((std::vector<int32_t>{pond.objects[0].x, pond.objects[0].y, pond.objects[0].type}),
              (std::vector<int32_t>{64, 64, 1}));

    // The offsets move to 0; a given size stays; an offset out of all
    // reason is not taken.
    const Accessory& square = *list.GetAccessory(kSquare);
    EXPECT_FALSE(square.group.has_value());
    EXPECT_EQ(Offsets(square), (OffsetList{{0, 0}, {1, 1}}));
    EXPECT_EQ(square.sizeX, 5);
    EXPECT_EQ(square.sizeY, 6);
    // A smallest y of 0 does not keep the x offsets.
    EXPECT_EQ(Offsets(*list.GetAccessory(kStrip)), (OffsetList{{0, 0}, {2, 1}}));
    EXPECT_EQ(list.GetAccessory(kStrip)->sizeX, 3);

    // Pictures and covers are registered as accessory tiles of their terrain.
    for (int32_t picture : {150, 153, 160, 170, 181})
        EXPECT_TRUE(rules.IsAccessoryPicture(picture)) << picture;
    EXPECT_FALSE(rules.IsAccessoryPicture(172));
    EXPECT_EQ(rules.TerrainOfTile(153, 160), 3);
    EXPECT_EQ(rules.TerrainOfTile(170, -1), 2);
}

TEST(AccessoryListTest, RemovingTheOffsetMovesBothMinimaToZero)
{
    struct Case {
        OffsetList tiles;
        OffsetList expected;
    };
    const Case cases[] = {
        {{{2, 0}, {3, 1}, {4, 0}}, {{0, 0}, {1, 1}, {2, 0}}},
        {{{2, 1}, {3, 2}, {4, 1}}, {{0, 0}, {1, 1}, {2, 0}}},
        {{{0, 3}, {1, 4}}, {{0, 0}, {1, 1}}},
        {{{0, 0}, {5, 5}}, {{0, 0}, {5, 5}}},
        {{{-2, 1}, {0, 1}}, {{0, 0}, {2, 0}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        CTerrainRules rules;
        CAccessoryList list(&rules);
        Accessory& accessory = *list.AddAccessory(nullptr);
        EXPECT_FALSE(accessory.name.has_value());
        for (const auto& [x, y] : c.tiles)
            list.AddTile(accessory, x, y, 7, -1, 1);
        list.RemoveOffset(accessory);
        EXPECT_EQ(Offsets(accessory), c.expected);
    }
}

TEST_F(TerrainWorldTest, AccessoriesArePlacedPlacedAgainAndRemoved)
{
    LoadTerrainText(m_rules, kBrushTestRules);
    CAccessoryList list(&m_rules);
    list.SetWorld(m_world.get());
    LoadAccessoryText(list, kAccessoryTestSection);
    CGameManagersScope game(m_world.get(), m_objects.get(), m_cubes.get());
    Fill(90, 90, 20, 20, 1);

    // The water is painted around every tile, then the pictures are set;
    // the covered tile of a reflective accessory reflects.
    const std::string placed = "  1  1  1  1  1  1\n"
                               "  1  3  3  3  3  1\n"
                               "  1  3150151  3  1\n"
                               "  1  3152153+160  3  1\n"
                               "  1  3  3  3  3  1\n"
                               "  1  1  1  1  1  1\n";
    list.Place(100, 100, kPond);
    EXPECT_EQ(Table(98, 98, 6, 6), placed);
    EXPECT_EQ(TileAtXY(101, 101).flags & kTileReflection, kTileReflection);
    // The object stands at (64, 64) from the origin tile's corner.
    EXPECT_NE(m_world->FindSlotOfParent(101, 101, 1), -1);

    // Placed again through any of its tiles: the same tiles at the same place.
    list.PlaceAtCursor(101, 100);
    EXPECT_EQ(Table(98, 98, 6, 6), placed);
    list.PlaceAtCursor(95, 95);
    EXPECT_EQ(Table(98, 98, 6, 6), placed);

    // Removed: every tile is painted with its terrain again.
    list.RemoveAt(100, 101);
    EXPECT_EQ(Table(98, 98, 6, 6), "  1  1  1  1  1  1\n"
                                   "  1  3  3  3  3  1\n"
                                   "  1  3  3  3  3  1\n"
                                   "  1  3  3  3  3  1\n"
                                   "  1  3  3  3  3  1\n"
                                   "  1  1  1  1  1  1\n");
    EXPECT_EQ(TileAtXY(101, 101).cover, -1);

    // Placing over another accessory removes that one first.
    list.Place(100, 100, kPond);
    list.Place(101, 100, kSquare);
    // The pond's tiles went back to water; the sand painted under the
    // square gives the water left over its shores.
    EXPECT_EQ(Table(98, 98, 6, 6), "  1  1  1  1  1  1\n"
                                   "  1 33  2  2  2  1\n"
                                   "  1 33  2170  2  2\n"
                                   "  1 33  2  2171  2\n"
                                   "  1 39 32  2  2  2\n"
                                   "  1  1  1  1  1  1\n");
    // Nothing to do out of range or off the list.
    list.Place(100, 100, 3);
    list.Place(100, 100, -1);
    list.RemoveAt(95, 95);
}

TEST(AccessoryListTest, TheSampleRulesLoadThroughTheEditorData)
{
    TempDir dir;
    ASSERT_TRUE(PlaceSampleTree(dir.Path().c_str()));
    InstallGameWiring();
    // Without the tables their sections are passed over.
    LoadEditorData();

    g_TerrainRules = new CTerrainRules;
    g_AccessoryList = new CAccessoryList;
    LoadEditorData();
    CTerrainRules& rules = *g_TerrainRules;
    EXPECT_GE(rules.GetTerrainCount(), 5);
    const int32_t water = rules.FindTerrain("water");
    const int32_t sand = rules.FindTerrain("sand");
    ASSERT_GE(water, 0);
    EXPECT_EQ(rules.GetTransition(water), sand);
    EXPECT_EQ(rules.GetMatrix().Get(water, sand), sand);
    EXPECT_NE(ReadWholeFile(UserDataPath(kBrushLogFile, false)).find("Transition from <water>"), std::string::npos);
    ASSERT_GE(g_AccessoryList->GetCount(), 1);
    const Accessory& pond = *g_AccessoryList->GetAccessory(0);
    EXPECT_EQ(pond.name, "pond");
    for (const AccessoryTile& tile : pond.tiles)
        EXPECT_TRUE(rules.IsAccessoryPicture(tile.picture)) << tile.picture;
    // The sample's shore pictures show sand where their system says.
    for (int kind = kSampleShoreTileFirst; kind < kSampleShoreTileFirst + kSampleShoreTileCount; ++kind) {
        EXPECT_EQ(rules.TerrainOfTile(kind, -1), water) << kind;
        EXPECT_EQ(rules.SystemOfTile(kind, -1), SampleShoreSystem(kind)) << kind;
    }
    EXPECT_EQ(rules.GetErrorCover(), kSampleErrorTile);

    // The sample rules paint the sample world: water in sand gets its shores,
    // and the pond is placed and taken away again.
    {
        TSampleWorldManagers sample;
        CWorld world(kWorldFile, 64, 64, sample.World());
        CGameManagersScope game(&world, sample.objects.get(), sample.cubes.get());
        const auto table = [&](int32_t x, int32_t y, int32_t width, int32_t height) {
            std::string text;
            for (int32_t row = y; row < y + height; ++row) {
                for (int32_t column = x; column < x + width; ++column) {
                    TileRecord tile;
                    world.ReadTile(column, row, &tile);
                    text += std::to_string(tile.floor) + (column + 1 < x + width ? " " : "\n");
                }
            }
            return text;
        };
        rules.ApplyBrush(300, 300, sand, 6, 4, false);
        rules.ApplyBrush(301, 301, water, 3, 2, false);
        EXPECT_EQ(table(299, 299, 8, 6), "0 0 0 0 0 0 0 0\n"
                                          "0 3 3 3 3 3 3 0\n"
                                          "0 3 11 4 5 3 3 0\n"
                                          "0 3 9 8 7 3 3 0\n"
                                          "0 3 3 3 3 3 3 0\n"
                                          "0 0 0 0 0 0 0 0\n");
        const int32_t objects = world.GetOverflowCount();
        g_AccessoryList->Place(320, 300, 0);
        EXPECT_EQ(table(320, 300, 2, 2), "19 20\n21 22\n");
        // The barrel, outside the loaded window, waits in the overflow list.
        ASSERT_EQ(world.GetOverflowCount(), objects + 1);
        EXPECT_EQ(EntryParent(world.GetOverflowList().back().b), 1);
        g_AccessoryList->RemoveAt(321, 301);
        EXPECT_EQ(table(319, 299, 4, 4), "0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n");
    }

    delete g_AccessoryList;
    g_AccessoryList = nullptr;
    delete g_TerrainRules;
    g_TerrainRules = nullptr;
}

TEST_F(TerrainWorldTest, AnAccessoryTileWithoutCoverKeepsTheCoverUnderIt)
{
    LoadTerrainText(m_rules, kBrushTestRules);
    // Grass under a cover of its own terrain, which the grass brush keeps.
    m_rules.RegisterTile(1, 0, 77, false);
    CAccessoryList list(&m_rules);
    list.SetWorld(m_world.get());
    LoadAccessoryText(list, "startdef accessory stone\ntile 190 0 0 1\ntile 191 + 192 1 0 1\nenddef accessory\n");
    Fill(60, 60, 8, 8, 1, 77);
    list.Place(62, 62, 0);
    EXPECT_EQ(Table(61, 62, 4, 1), "  1+77190+77191+192  1+77\n");
}

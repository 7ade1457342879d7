// The map view's overlays emit their markers as line commands: locations
// strictly inside the screen, eggs by their flags, generation points, and
// region outlines with their vertex squares, moved copies, and the region
// types and maps that draw nothing; and the cubes of an owner's objects.
#include "agents/EggManager.h"
#include "core/ShellState.h"
#include "editor/EditorMapView.h"
#include "editor/MapViewLayers.h"
#include "graphics/DrawCommands.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/ObjectInstance.h"
#include "world/ObjectSemantics.h"
#include "world/RegionSet.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using OverlayLine = std::array<int32_t, 5>;
using OverlayLines = std::vector<OverlayLine>;

OverlayLines OverlayLinesOf(const std::function<void()>& draw)
{
    const int32_t first = g_DrawCommandList.Count();
    draw();
    OverlayLines lines;
    for (int32_t i = first; i < g_DrawCommandList.Count(); ++i) {
        const int32_t* v = g_DrawCommandList.At(i).values;
        lines.push_back({v[0], v[1], v[2], v[3], v[4]});
    }
    return lines;
}

OverlayLines OverlayDiamond(int32_t x, int32_t y, int32_t colour)
{
    return {{x - 5, y, x, y - 5, colour}, {x, y - 5, x + 5, y, colour}, {x + 5, y, x, y + 5, colour},
            {x, y + 5, x - 5, y, colour}};
}

OverlayLines OverlaySquare(int32_t x, int32_t y, int32_t colour)
{
    return {{x - 5, y - 5, x + 5, y - 5, colour}, {x + 5, y - 5, x + 5, y + 5, colour},
            {x + 5, y + 5, x - 5, y + 5, colour}, {x - 5, y + 5, x - 5, y - 5, colour}};
}

OverlayLines Joined(std::initializer_list<OverlayLines> parts)
{
    OverlayLines all;
    for (const OverlayLines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class MapViewOverlaysTest : public testing::Test {
protected:
    MapViewOverlaysTest() : m_width(g_ScreenWidth), m_height(g_ScreenHeight)
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        std::filesystem::create_directories("editor");
        std::ofstream("editor/view_prop.dat") << "";
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_view->SetOrigin(100, 200);
        // A single map with none current, whatever a test before left.
        g_MapManager = CMapManager();
    }
    ~MapViewOverlaysTest() override
    {
        g_MapManager = m_mapManager;
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
    }
    // The view's property file goes into a folder of the test's own.
    TempDir m_dir;
    // Multi-map mode makes a map current; the next test starts without one.
    const CMapManager m_mapManager = g_MapManager;
    int m_width;
    int m_height;
    std::unique_ptr<CEditorMapView> m_view;
};

TEST_F(MapViewOverlaysTest, LocationsInsideTheScreenGetADiamond)
{
    const auto fill = [](CLocationList& list) {
        list.Add(100, 200, "at the origin");
        list.Add(150, 260, "well");
        list.Add(160, 260, "forgotten");
        list.ClearName(2);
        list.Add(100 + 640, 300, "on the right edge");
    };
    CLocationList list(kLocationStory, "no_such_locations.000");
    fill(list);
    const OverlayLines lines = OverlayLinesOf([&] { m_view->DrawLocations(list, 0x07E0); });
    // The diamond's four lines, from its top.
    const OverlayLines expected = {{50, 55, 55, 60, 0x07E0}, {55, 60, 50, 65, 0x07E0}, {50, 65, 45, 60, 0x07E0},
                                   {45, 60, 50, 55, 0x07E0}};
    EXPECT_EQ(lines, expected);
    // In multi-map mode the locations of the current map are white whatever
    // the colour asked.
    g_MapManager.SetMultiMap(1);
    CLocationList onMap(kLocationStory, "no_such_locations.000");
    fill(onMap);
    OverlayLines white = expected;
    for (OverlayLine& line : white)
        line[4] = 0xFFFF;
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawLocations(onMap, 0x07E0); }), white);
    // The single map's locations (map -1) belong to no map of the set.
    EXPECT_TRUE(OverlayLinesOf([&] { m_view->DrawLocations(list, 0x07E0); }).empty());
}

TEST_F(MapViewOverlaysTest, EggsAreColouredByTheirFlagsAndMustBeOnTheScreen)
{
    CEggManager eggs;
    CEggManager* const old = std::exchange(g_EggManager, &eggs);
    struct Egg {
        int32_t x, y;
        uint32_t flags;
    } placed[] = {
        {100, 200, 0},       // at the origin: drawn, unlike a location
        {140, 240, 4},       // generated: yellow
        {160, 240, 12},      // generated wins over marking
        {180, 240, 8},       // marking an agent: orange
        {200, 200 + 500, 0}, // below a 480 high screen, though within its width
    };
    for (const Egg& e : placed) {
        const int32_t n = eggs.AddEgg(e.x, e.y, 0, 0, 0, 0, 0, false);
        eggs.Egg(n).flags = e.flags;
    }
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawEggs(); }),
              Joined({OverlayDiamond(0, 0, 0x07FF), OverlayDiamond(40, 40, 0xFFE0), OverlayDiamond(60, 40, 0xFFE0),
                      OverlayDiamond(80, 40, 0xFBE0)}));
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawEggsInRect(130, 230, 170, 250, 0xF800); }),
              Joined({OverlayDiamond(40, 40, 0xF800), OverlayDiamond(60, 40, 0xF800)}));
    // The rectangle's bounds are inside it, as the egg editor's selection
    // has them.
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawEggsInRect(140, 200, 180, 240, 0xF800); }),
              Joined({OverlayDiamond(40, 40, 0xF800), OverlayDiamond(60, 40, 0xF800), OverlayDiamond(80, 40, 0xF800)}));
    // A single-map world's eggs keep the map -1 or 0; both are its eggs.
    eggs.Egg(0).map = -1;
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawEggs(); }).size(), 16u);
    g_EggManager = old;
}

TEST_F(MapViewOverlaysTest, GenerationPointsAreRedSquaresByDefault)
{
    auto* list = new CLocationList(kLocationGeneration, "no_such_generation.000");
    list->Add(120, 230, "spawn");
    list->Add(130, 230, "nameless");
    list->ClearName(1);
    CLocationList* const old = std::exchange(g_LocationLists[kLocationGeneration], list);
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawLocationMarkers(0); }), OverlaySquare(20, 30, 0xF800));
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawLocationMarkers(0x07E0); }), OverlaySquare(20, 30, 0x07E0));
    g_LocationLists[kLocationGeneration] = old;
    delete list;
}

TEST_F(MapViewOverlaysTest, RegionsDrawTheirRingAndTheSelectedOneItsVertices)
{
    CRegionSet monsters(kRegionMonster);
    const double triangle[] = {110, 210, 150, 210, 130, 250};
    monsters.AddRegion(triangle, 3, 0, 0, g_MapManager.GetCurrentMap());
    const double other[] = {200, 300, 220, 300, 210, 320};
    monsters.AddRegion(other, 3, 0, 0, 5);
    CRegionSet* const old = std::exchange(g_RegionSets[kRegionMonster], &monsters);

    // The ring from its vertex 0 (the anchor), in the vertex order the
    // region editor's vertex commands use.
    double ax = 0, ay = 0;
    ASSERT_TRUE(monsters.VertexAt(0, 0, &ax, &ay));
    ASSERT_EQ(int32_t(ax), 130);
    const OverlayLines ring = {{30, 50, 10, 10, 0xF800}, {10, 10, 50, 10, 0xF800}, {50, 10, 30, 50, 0xF800}};
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawRegion(kRegionMonster, 0, 0xF800, false, -1, -1); }), ring);
    // Vertices: green squares, the selected vertex (the start of its edge)
    // in its colour.
    ASSERT_TRUE(monsters.VertexAt(0, 1, &ax, &ay));
    ASSERT_EQ(int32_t(ax), 110);
    const OverlayLines withVertices =
        Joined({{ring[0]}, OverlaySquare(30, 50, 0x07E0), {ring[1]}, OverlaySquare(10, 10, 0xFFE0), {ring[2]},
                OverlaySquare(50, 10, 0x07E0)});
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawRegion(kRegionMonster, 0, 0xF800, true, 1, 0xFFE0); }), withVertices);
    // The monster type's region moved by (5, -5).
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawRegionOffset(kRegionMonster, 0, 5, -5, 0xF800); }),
              (OverlayLines{{35, 45, 15, 5, 0xF800}, {15, 5, 55, 5, 0xF800}, {55, 5, 35, 45, 0xF800}}));
    // The set: the selected region with vertices, the other plainly.
    const OverlayLines set = OverlayLinesOf([&] { m_view->DrawRegionSet(kRegionMonster, 0xF800, 0, 0x07E0, 0, 0xFFE0); });
    ASSERT_EQ(set.size(), 3u + 12u + 3u);
    EXPECT_EQ(set[0], (OverlayLine{30, 50, 10, 10, 0x07E0}));
    EXPECT_EQ(set.back(), (OverlayLine{120, 100, 110, 120, 0xF800}));

    // Another map's region in multi-map mode, type 5 and unknown types: nothing.
    g_MapManager.SetMultiMap(1);
    EXPECT_TRUE(OverlayLinesOf([&] { m_view->DrawRegion(kRegionMonster, 1, 0xF800, false, -1, -1); }).empty());
    const int32_t here = monsters.AddRegion(triangle, 3, 0, 0, g_MapManager.GetCurrentMap());
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawRegion(kRegionMonster, here, 0xF800, false, -1, -1); }), ring);
    g_MapManager.SetMultiMap(0);
    CRegionSet* const oldTeleport = std::exchange(g_RegionSets[kRegionTeleport], &monsters);
    EXPECT_TRUE(OverlayLinesOf([&] { m_view->DrawRegionSet(kRegionTeleport, 0xF800, 0, 0, 0, 0); }).empty());
    EXPECT_TRUE(OverlayLinesOf([&] { m_view->DrawRegion(9, 0, 0xF800, false, -1, -1); }).empty());
    g_RegionSets[kRegionTeleport] = oldTeleport;
    g_RegionSets[kRegionMonster] = old;
}

class OwnedObjectsOverlayTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        OpenWorld();
        m_oldWorld = std::exchange(g_World, m_world.get());
        std::filesystem::create_directories("editor");
        std::ofstream("editor/view_prop.dat") << "";
        m_view = std::make_unique<CEditorMapView>(nullptr);
    }
    void TearDown() override
    {
        m_view.reset();
        g_World = m_oldWorld;
        WorldTest::TearDown();
    }
    // A live instance of type 0 at (x, y) of the window, owned by `owner`
    // (-1: no owner semantic).
    CObjectInstance* Owned(int32_t x, int32_t y, int32_t owner)
    {
        CObjectInstance* instance = m_objects->NewInstance(0);
        instance->x = instance->drawX = x;
        instance->y = instance->drawY = y;
        instance->flags |= kInstanceExternalRead;
        if (owner >= 0)
            SetObjectSemantic(instance->semantics, kSemProperty, owner);
        return instance;
    }
    CWorld* m_oldWorld = nullptr;
    std::unique_ptr<CEditorMapView> m_view;
};

TEST_F(OwnedObjectsOverlayTest, OnlyTheOwnersObjectsGetAWhiteCube)
{
    CObjectInstance* mine = Owned(100, 90, 7);
    Owned(200, 90, 3);
    Owned(300, 90, -1);
    CObjectInstance* alsoMine = Owned(150, 150, 7);
    const OverlayLines expected = Joined({OverlayLinesOf([&] { m_view->DrawObjectCube(mine, kMapViewWhite); }),
                                          OverlayLinesOf([&] { m_view->DrawObjectCube(alsoMine, kMapViewWhite); })});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(OverlayLinesOf([&] { m_view->DrawOwnedObjects(7); }), expected);
    EXPECT_TRUE(OverlayLinesOf([&] { m_view->DrawOwnedObjects(5); }).empty());
}

} // namespace

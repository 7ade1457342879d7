#include "MapViewRecording.h"

#include "editor/EditorMapView.h"
#include "editor/MapViewLayers.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "support/NullRenderer.h"
#include "world/EditorPolygon.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

CEditorPolygon LayerPolygon(const std::vector<std::pair<int32_t, int32_t>>& points)
{
    CEditorPolygon polygon;
    for (const auto& [x, y] : points)
        polygon.Append(x, y);
    return polygon;
}

TEST(MapViewDrawingTest, MarkersAndOutlinesEmitTheirLines)
{
    const TMapViewFrame frame{100, 200, 640, 480};
    const CEditorPolygon triangle = LayerPolygon({{110, 210}, {150, 210}, {130, 250}});
    const CEditorPolygon single = LayerPolygon({{110, 210}});
    const CEditorPolygon empty;
    struct Case {
        const char* name;
        std::function<void()> draw;
        LayerLines lines;
    };
    const Case cases[] = {
        {"cross", [] { MapViewCross(50, 60, 0x07E0); }, {{45, 55, 55, 65, 0x07E0}, {55, 55, 45, 65, 0x07E0}}},
        {"square, white for -1",
         [] { MapViewSquare(50, 60, -1); },
         {{45, 55, 55, 55, 0xFFFF}, {55, 55, 55, 65, 0xFFFF}, {55, 65, 45, 65, 0xFFFF}, {45, 65, 45, 55, 0xFFFF}}},
        {"diamond",
         [] { MapViewDiamond(50, 60, 0x001F); },
         {{45, 60, 50, 55, 0x001F}, {50, 55, 55, 60, 0x001F}, {55, 60, 50, 65, 0x001F}, {50, 65, 45, 60, 0x001F}}},
        {"box",
         [] { MapViewBox(10, 100, 40, 8, 0xF800); },
         {{18, 92, 58, 92, 0xF800}, {10, 100, 18, 92, 0xF800}, {50, 100, 58, 92, 0xF800}, {10, 100, 50, 100, 0xF800}}},
        {"cube: hidden edges in the half colour",
         [] { MapViewCubeShape(10, 100, 40, 30, 8, 0xFFFF); },
         {{18, 92, 58, 92, 0x7BEF},
          {18, 92, 18, 62, 0x7BEF},
          {10, 100, 18, 92, 0x7BEF},
          {10, 100, 50, 100, 0xFFFF},
          {10, 70, 50, 70, 0xFFFF},
          {10, 100, 10, 70, 0xFFFF},
          {50, 100, 50, 70, 0xFFFF},
          {18, 62, 58, 62, 0xFFFF},
          {58, 92, 58, 62, 0xFFFF},
          {50, 100, 58, 92, 0xFFFF},
          {10, 70, 18, 62, 0xFFFF},
          {50, 70, 58, 62, 0xFFFF}}},
        {"polygon, last vertex highlighted: the closing edge in red, vertices marked",
         [&] { MapViewPolygon(frame, triangle, 0x001F, 2, true, 1); },
         {{30, 50, 10, 10, 0x001F},
          {10, 10, 50, 10, 0x001F},
          {50, 10, 30, 50, 0x001F},
          {30, 50, 10, 10, 0xF800},
          {5, 5, 15, 5, 0x07E0},
          {15, 5, 15, 15, 0x07E0},
          {15, 15, 5, 15, 0x07E0},
          {5, 15, 5, 5, 0x07E0},
          {45, 5, 55, 5, 0xF800},
          {55, 5, 55, 15, 0xF800},
          {55, 15, 45, 15, 0xF800},
          {45, 15, 45, 5, 0xF800},
          {25, 45, 35, 45, 0x07E0},
          {35, 45, 35, 55, 0x07E0},
          {35, 55, 25, 55, 0x07E0},
          {25, 55, 25, 45, 0x07E0}}},
        {"polygon without vertices", [&] { MapViewPolygon(frame, empty, 0x001F, -1, true, -1); }, {}},
        {"polygon at a point, no origin",
         [&] { MapViewPolygonAt(5, 6, triangle, -1); },
         {{135, 256, 115, 216, 0xFFFF}, {115, 216, 155, 216, 0xFFFF}, {155, 216, 135, 256, 0xFFFF}}},
        {"polygon at a point with one vertex", [&] { MapViewPolygonAt(5, 6, single, -1); }, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(c.draw), c.lines) << c.name;
}

TEST(MapViewDrawingTest, TileGridStartsAtTheNextTileEdge)
{
    struct Case {
        int32_t originX, originY;
        LayerLines lines;
    };
    const Case cases[] = {
        // An origin on a tile edge: the first lines at 64, not at 0.
        {128, 640, {{64, 0, 64, 130, 0x7BEF}, {128, 0, 128, 130, 0x7BEF}, {192, 0, 192, 130, 0x7BEF}, {0, 64, 200, 64, 0x7BEF}, {0, 128, 200, 128, 0x7BEF}}},
        {10, 70, {{54, 0, 54, 130, 0x7BEF}, {118, 0, 118, 130, 0x7BEF}, {182, 0, 182, 130, 0x7BEF}, {0, 58, 200, 58, 0x7BEF}, {0, 122, 200, 122, 0x7BEF}}},
    };
    for (const Case& c : cases) {
        const TMapViewFrame frame{c.originX, c.originY, 200, 130};
        EXPECT_EQ(LinesOf([&] { MapViewTileGrid(frame, kMapViewGridColour); }), c.lines) << c.originX;
    }
}

class MapViewLayersTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        StartManagers();
    }

    TMapViewFrame Frame(int32_t originX, int32_t originY, int32_t width, int32_t height) const
    {
        TMapViewFrame frame{originX, originY, width, height};
        frame.windowX = 192;
        frame.windowY = 128;
        frame.cells = m_cells.get();
        frame.objects = m_objects.get();
        frame.cubes = m_cubes.get();
        return frame;
    }

    // A live instance of the type at (x, y) of the window, `height` up.
    CObjectInstance* Place(int32_t parent, int32_t x, int32_t y, int32_t height)
    {
        CObjectInstance* instance = m_objects->NewInstance(parent);
        instance->x = instance->drawX = x;
        instance->y = instance->drawY = y;
        instance->height = int16_t(height);
        return instance;
    }
};

TEST_F(MapViewLayersTest, CellHeightsOutlineOnlyWhereHeightsChange)
{
    // Origin (256, 256): the cell of screen point (97, 63) is (21, 9).
    const TMapViewFrame frame = Frame(256, 256, 256, 128);
    EXPECT_TRUE(LinesOf([&] { MapViewCellHeights(frame, kMapViewGridColour); }).empty());

    m_cells->SetCellHeight(21, 9, 8);
    const int32_t c = kMapViewGridColour;
    const LayerLines expected = {
        // The upper neighbour's lower edge.
        {161, 31, 129, 31, c},
        // The left neighbour's right edge.
        {129, 31, 97, 63, c},
        // The raised cell, then its corners down to the ground.
        {97, 55, 129, 23, c},
        {129, 23, 161, 23, c},
        {161, 23, 129, 55, c},
        {129, 55, 97, 55, c},
        {129, 23, 129, 31, c},
        {161, 23, 161, 31, c},
        {129, 55, 129, 63, c},
        {97, 55, 97, 63, c},
        // The right neighbour's left edge, the lower one's upper edge.
        {129, 63, 161, 31, c},
        {97, 63, 129, 63, c},
    };
    EXPECT_EQ(LinesOf([&] { MapViewCellHeights(frame, c); }), expected);
}

TEST_F(MapViewLayersTest, CellCursorOutlinesTheCellUnderThePoint)
{
    const TMapViewFrame frame = Frame(256, 256, 256, 128);
    const int32_t red = kMapViewRed, green = kMapViewGreen;
    // Screen point (97, 63) lies in cell (21, 9), whose lower-left corner is
    // at (96, 64) on the screen.
    const LayerLines flat = {{96, 64, 128, 32, red}, {128, 32, 160, 32, red}, {160, 32, 128, 64, red},
                             {128, 64, 96, 64, red}};
    EXPECT_EQ(LinesOf([&] { MapViewCellCursor(frame, 97, 63); }), flat);
    m_cells->SetCellHeight(21, 9, 8);
    const LayerLines raised = {{96, 56, 128, 24, red}, {128, 24, 160, 24, red}, {160, 24, 128, 56, red},
                               {128, 56, 96, 56, red}, {128, 64, 96, 64, red},  {160, 32, 128, 64, red},
                               {96, 56, 96, 64, green}, {160, 24, 160, 32, green}};
    EXPECT_EQ(LinesOf([&] { MapViewCellCursor(frame, 97, 63); }), raised);
}

TEST_F(MapViewLayersTest, CellGridDrawsEveryCellAndMarksBlockedOnes)
{
    const TMapViewFrame frame = Frame(256, 256, 256, 128);
    // x from 1 to 225 and y from 31 to 159: 8 × 5 cells of four edges.
    const LayerLines flat = LinesOf([&] { MapViewCellGrid(frame, kMapViewGridColour, true); });
    ASSERT_EQ(flat.size(), 8u * 5u * 4u);
    EXPECT_EQ(flat[0], (LayerLine{1, 31, 33, -1, kMapViewGridColour}));

    m_cells->SetCellHeight(21, 9, 8);
    m_cells->CellAt(21, 9).flags |= kCellRepulsive;
    const LayerLines raised = LinesOf([&] { MapViewCellGrid(frame, kMapViewGridColour, true); });
    // Four corner verticals and the red cross at (97 + 32, 63 - 16).
    ASSERT_EQ(raised.size(), flat.size() + 4 + 2);
    const LayerLines cross = {{125, 43, 133, 51, kMapViewRed}, {133, 43, 125, 51, kMapViewRed}};
    EXPECT_NE(std::search(raised.begin(), raised.end(), cross.begin(), cross.end()), raised.end());
    EXPECT_EQ(LinesOf([&] { MapViewCellGrid(frame, kMapViewGridColour, false); }).size(), flat.size() + 4);
}

TEST_F(MapViewLayersTest, ObjectCubesStandWhereTheObjectsStand)
{
    // Type 0's box: offset (0, 0), 32 long, 32 deep, 40 high.
    CObjectInstance* block = Place(kBlock, 100, 90, 6);
    block->drawX = 103;
    const TMapViewFrame frame = Frame(250, 150, 640, 480);
    // Window (192, 128) + drawing position (103, 90) - origin, lifted 6.
    const LayerLines cubes = LinesOf([&] { MapViewObjectCubes(frame, false); });
    EXPECT_EQ(cubes, LinesOf([&] { MapViewCubeShape(45, 62, 32, 40, 16, kMapViewWhite); }));
    // The ground footprint from the ground position, without the lift.
    const LayerLines ground = LinesOf([&] { MapViewObjectCubes(frame, true); });
    EXPECT_EQ(ground, LinesOf([&] { MapViewBox(42, 68, 32, 16, kMapViewWhite); }));
}

TEST_F(MapViewLayersTest, IllegalHeightsMarkObjectsBelowTheGround)
{
    const TMapViewFrame frame = Frame(250, 150, 640, 480);
    // The block's cube corner lies at world (292, 218): cell (15, 6).
    m_cells->SetCellHeight(15, 6, 12);
    struct Case {
        int32_t height;
        bool marked;
    };
    for (const Case& c : {Case{0, true}, Case{11, true}, Case{12, false}, Case{20, false}}) {
        CObjectInstance* block = Place(kBlock, 100, 90 + c.height, c.height);
        const LayerLines lines = LinesOf([&] { MapViewIllegalHeights(frame); });
        if (c.marked)
            EXPECT_EQ(lines, LinesOf([&] { MapViewObjectCube(frame, *block, kMapViewRed); })) << c.height;
        else
            EXPECT_TRUE(lines.empty()) << c.height;
        m_objects->DeleteInstance(block);
    }
}

TEST_F(MapViewLayersTest, UsedCellsOutlineTheFootprintOfSolidObjects)
{
    const TMapViewFrame frame = Frame(192, 128, 640, 480);
    Place(kWalkThrough, 64, 64, 0);
    EXPECT_TRUE(LinesOf([&] { MapViewUsedCells(frame, kMapViewUsedCellColour); }).empty());

    Place(kLamp, 64, 64, 0);
    // The lamp's 16 × 16 box at world (256, 192): cells u 14 to 14, v 5 to 6.
    const LayerLines lines = LinesOf([&] { MapViewUsedCells(frame, kMapViewUsedCellColour); });
    const CellFootprint cells = FootprintCells(*m_cubes->ListCube(0, kLamp), 256, 192);
    const size_t count = size_t(cells.u1 - cells.u0 + 1) * size_t(cells.v1 - cells.v0 + 1);
    ASSERT_EQ(lines.size(), 4 * count);
    for (const LayerLine& line : lines)
        EXPECT_EQ(line[4], kMapViewUsedCellColour);
    // The first cell's rhombus, its top-left corner at (32 (u - v), 32 v).
    const int32_t x = (cells.u0 - cells.v0) * 32 - 192;
    const int32_t y = cells.v0 * 32 - 128;
    EXPECT_EQ(lines[0], (LayerLine{x - 32, y + 32, x, y, kMapViewUsedCellColour}));
}

TEST_F(MapViewLayersTest, ObjectImagesStandOnTheirCubes)
{
    // Type 3's box: offset (5, -7), 16 long, 16 deep, 60 high.
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes[kLamp].offsetX = 5;
    boxes[kLamp].offsetY = -7;
    StartManagers(DefaultTypes(), boxes);
    CImageManager* const images = g_ImageManager;
    VorskedRenderer* const renderer = g_VorskedRenderer;
    LayerSpriteRenderer recorder;
    g_ImageManager = m_images.get();
    g_VorskedRenderer = &recorder;
    const TMapViewFrame frame = Frame(0, 0, 640, 480);
    const LayerLines withCube = LinesOf([&] { MapViewObjectImage(frame, 100, 200, 0, kLamp, 0x07E0); });
    const LayerLines lifted = LinesOf([&] { MapViewObjectImageAt(frame, 100, 200, 30, 0, kLamp); });
    // An image past the list: nothing.
    const LayerLines outside = LinesOf([&] { MapViewObjectImage(frame, 100, 200, 0, kDefaultTypes + 5, -1); });
    g_ImageManager = images;
    g_VorskedRenderer = renderer;

    const std::vector<std::pair<int32_t, int32_t>> drawn = {{95, 207}, {95, 177}};
    EXPECT_EQ(recorder.drawn, drawn);
    EXPECT_EQ(withCube, LinesOf([] { MapViewCubeShape(100, 200, 16, 60, 8, 0x07E0); }));
    EXPECT_TRUE(lifted.empty());
    EXPECT_TRUE(outside.empty());
}

int32_t LayerSystemIsTheFloor(int32_t floor, int32_t)
{
    return floor;
}

TEST_F(MapViewLayersTest, TileSchemeStrokesEachTilesTransition)
{
    TileMap tiles;
    for (int32_t system = 0; system < 16; ++system)
        tiles[{2 + system % 4, 3 + system / 4}] = Tile({}, int16_t(system));
    // Past the screen's whole tiles: not drawn.
    tiles[{6, 3}] = Tile({}, 1);
    WriteWorld(kWorldFile, tiles);
    CWorld& world = OpenWorld();
    TMapViewFrame frame = Frame(128, 192, 4 * 64 + 63, 4 * 64 + 10);
    frame.world = &world;
    EXPECT_TRUE(LinesOf([&] { MapViewTileScheme(frame, kMapViewBlue, nullptr); }).empty());

    const LayerLines lines = LinesOf([&] { MapViewTileScheme(frame, kMapViewBlue, LayerSystemIsTheFloor); });
    // One stroke each for systems 1-12, two for 13-15.
    ASSERT_EQ(lines.size(), 12u + 6u);
    const LayerLines expected = {
        {64 + 0, 42, 64 + 64, 42, kMapViewBlue},
        {128 + 0, 42, 128 + 21, 64, kMapViewBlue},
        {192 + 21, 0, 192 + 21, 64, kMapViewBlue},
    };
    EXPECT_EQ(LayerLines(lines.begin(), lines.begin() + 3), expected);
    // System 13 at tile (3, 6): its cross.
    const LayerLines cross = {{64 + 21, 192 + 21, 64 + 42, 192 + 42, kMapViewBlue},
                              {64 + 42, 192 + 21, 64 + 21, 192 + 42, kMapViewBlue}};
    EXPECT_EQ(LayerLines(lines.begin() + 12, lines.begin() + 14), cross);
}

TEST_F(MapViewLayersTest, TheViewDrawsTheLayersItsSwitchesTurnOn)
{
    const int screenWidth = g_ScreenWidth, screenHeight = g_ScreenHeight;
    g_ScreenWidth = 320;
    g_ScreenHeight = 192;
    g_World = &OpenWorld();
    AddObject(kBlock, 1300, 1290);
    AddObject(kLamp, 1400, 1350, 0);
    // The block stands on cell (80, 40): below its ground.
    m_cells->SetCellHeight(80, 40, 16);
    {
        CEditorMapView view(nullptr);
        view.SelectProperties("layers");
        view.OnCommand(kViewObjects);
        view.SetOrigin(1250, 1200);
        const TMapViewFrame frame = GameMapViewFrame(1250, 1200);
        ASSERT_GT(m_objects->InstanceCount(), 0) << "the window holds the objects";
        EXPECT_TRUE(LinesOf([&] { view.Draw(); }).empty()) << "no layer switched on";
        struct Case {
            int32_t command;
            std::function<void()> layer;
        };
        const Case cases[] = {
            {kViewTileGrid, [&] { MapViewTileGrid(frame, kMapViewGridColour); }},
            {kViewCellGrid, [&] { MapViewCellGrid(frame, kMapViewGridColour, false); }},
            {kViewCellHeight, [&] { MapViewCellHeights(frame, kMapViewGridColour); }},
            {kViewObjectCubes, [&] { MapViewObjectCubes(frame, false); }},
            {kViewGroundCubes, [&] { MapViewObjectCubes(frame, true); }},
            {kViewUsedCells, [&] { MapViewUsedCells(frame, kMapViewUsedCellColour); }},
            {kViewIllegalHeights, [&] { MapViewIllegalHeights(frame); }},
        };
        for (const Case& c : cases) {
            view.OnCommand(c.command);
            const LayerLines expected = LinesOf(c.layer);
            EXPECT_FALSE(expected.empty()) << c.command;
            EXPECT_EQ(LinesOf([&] { view.Draw(); }), expected) << c.command;
            view.OnCommand(c.command);
        }
    }
    g_World = nullptr;
    g_ScreenWidth = screenWidth;
    g_ScreenHeight = screenHeight;
}

} // namespace

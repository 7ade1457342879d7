#include "WorldTestSupport.h"

#include "world/EditorPolygon.h"

#include <vector>

namespace {

using WorldHeightsTest = WorldTest;

CEditorPolygon Square(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return CEditorPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

} // namespace

TEST_F(WorldHeightsTest, TheHighestTopOverACellLeavesOutTheObjectBeingRemoved)
{
    // A block of height 5 (top 45) at (1290, 1290); a lamp whose long box
    // reaches three tiles to the right; a block in column 0; later an
    // object of the same top in the tile to the left whose box is shifted
    // onto the first block's cell.
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes[kLamp] = MakeCubeRecord(0, 0, 250, 32, 60);
    boxes[kWalkThrough] = MakeCubeRecord(24, 0, 32, 32, 40);
    TileMap tiles;
    tiles[{20, 20}] = Tile({Entry(10, 10, 0, 5, kBlock), Entry(0, 40, 0, 10, kLamp)});
    tiles[{0, 20}] = Tile({Entry(10, 10, 0, 0, kBlock)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers(DefaultTypes(), boxes);
    CWorld& world = OpenWorld();

    struct Case {
        int32_t x, y, leaveOut;
        int32_t top;
    };
    const Case cases[] = {
        {1290, 1290, -1, 45},
        {1290, 1290, 45, 0},
        {1290 + 200, 1290, -1, 70},
        {1290 + 200, 1290, 70, 0},
        {1290, 1290 + 64 * 3, -1, 0},
        {10, 1290, -1, 40},
        {10, 1290, 40, 0},
        {2000, 2000, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world.GetTopHeightAt(c.x, c.y, c.leaveOut), c.top) << c.x << "," << c.y << " " << c.leaveOut;
        if (c.leaveOut == -1) {
            EXPECT_EQ(world.GetObjectTopAtPoint(c.x, c.y), c.top);
        }
    }

    // Two objects of the same top: only the first is left out.
    TileRecord tile;
    world.ReadTile(20, 20, &tile);
    world.AddOverflowEntry(19 * 64, 20 * 64, Entry(50, 10, 0, 5, kWalkThrough).a, Entry(50, 10, 0, 5, kWalkThrough).b);
    EXPECT_EQ(world.GetTopHeightAt(1290, 1290, 45), 45);
    EXPECT_EQ(world.GetObjectTopAtPoint(1290, 1290), 45);
    world.GetOverflowList()[0].b = Entry(50, 10, 0, 30, kWalkThrough).b;
    EXPECT_EQ(world.GetObjectTopAtPoint(1290, 1290), 70);
    EXPECT_EQ(world.GetTopHeightAt(-5, 10, 0), 0);
}

TEST_F(WorldHeightsTest, RemovingAWalkOnObjectLowersTheSurfaceToTheOneLeft)
{
    CWorld& world = OpenWorld();
    const int32_t x = 30 * 64 + 10;
    const int32_t y = 30 * 64 + 10;
    AddObject(kStep, x, y, 0);
    AddObject(kStep, x, y, 30);
    const int32_t cell = CellIndexAt(x, y);
    EXPECT_EQ(m_cells->Cell(cell).surfaceHeight, (51 + 3) / 4);
    EXPECT_TRUE(m_cells->Cell(cell).flags & kCellWalkOn);

    uint32_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(world.GetObjectEntry(30, 30, int32_t(0x80000001u), &a, &b));
    CObjectInstance* high = world.MakeObjectInstance(x, y, int32_t(0x80000001u), a, b);
    high->x = high->y = 0;
    world.UpdateObject(kUpdateRemove, x, y, high, true);
    m_objects->DeleteInstance(high);
    EXPECT_EQ(m_cells->Cell(cell).surfaceHeight, (20 + 4) / 4) << "the top of the step left";

    ASSERT_TRUE(world.GetObjectEntry(30, 30, int32_t(0x80000000u), &a, &b));
    CObjectInstance* low = world.MakeObjectInstance(x, y, int32_t(0x80000000u), a, b);
    low->x = low->y = 0;
    world.UpdateObject(kUpdateRemove, x, y, low, true);
    m_objects->DeleteInstance(low);
    EXPECT_EQ(m_cells->Cell(cell).surfaceHeight, 0);
}

TEST_F(WorldHeightsTest, APlateauRaisesItsCellsAndLiftsEachObjectOnce)
{
    // The block at (1320, 1320) covers cells u 82 and 83 of row 41 inside
    // the plateau (rows 41 to 44, columns 40 to 43 of the square below).
    TileMap tiles;
    tiles[{20, 20}] = Tile({Entry(40, 40, 0, 0, kBlock)});
    tiles[{21, 21}] = Tile({Entry(10, 10, 1, 1000, kBlock)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kBlock).defaults, 0, 0, 0, 0);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kBlock).defaults, 0, 0, 0, 0);
    const int32_t floating = m_objects->AllocExternalInfo();
    CWorld& world = OpenWorld();
    world.AddOverflowEntry(21 * 64, 20 * 64, Entry(10, 50, floating, 50, kBlock).a, Entry(10, 50, 0, 50, kBlock).b);
    world.CenterOn(16 * 64, 16 * 64);
    // A cell of the block that stands higher already would lift it again.
    m_cells->SetCellHeight(83, 41, 40);

    world.RaisePlateau(Square(1280, 1280, 1408, 1408), 100);
    for (int32_t v = 40; v <= 45; ++v) {
        for (int32_t c = 39; c <= 44; ++c) {
            const bool inside = v >= 41 && v <= 44 && c >= 40 && c <= 43;
            EXPECT_EQ(m_cells->CellAt(c + v, v).floorHeight, inside ? 25 : (c + v == 83 && v == 41 ? 10 : 0))
                << c << "," << v;
        }
    }
    TileRecord tile;
    world.ReadTile(20, 20, &tile);
    EXPECT_EQ(EntryHeight(tile.entries[0].b), 100) << "lifted by the first cell's raise only";
    EXPECT_EQ(m_cells->CellAt(82, 41).surfaceHeight, (140 + 3) / 4);
    // (83, 41) also holds the overflow object, lifted to 110 (top 150); the
    // block's top there is its lifted one (140), not lifted again (200).
    EXPECT_EQ(m_cells->CellAt(83, 41).surfaceHeight, (150 + 3) / 4);
    EXPECT_EQ(m_cells->CellAt(87, 44).surfaceHeight, 0);
    world.ReadTile(21, 21, &tile);
    EXPECT_EQ(EntryHeight(tile.entries[0].b), 1023) << "a height stays inside its field";
    // The overflow object's first cell is (83, 41), raised by 100 - 40.
    EXPECT_EQ(EntryHeight(world.GetOverflowList()[0].b), 110);

    // The window was built again with the lifted objects.
    bool seen = false;
    for (int32_t i = 0; i < m_objects->InstanceCount(); ++i)
        if (m_objects->Instance(i)->tileSlot == 0 && m_objects->Instance(i)->x == 20 * 64 + 40 - 16 * 64)
            seen = m_objects->Instance(i)->height == 100;
    EXPECT_TRUE(seen);

    // Raising again to the same height lifts nothing but sets the surfaces.
    m_cells->CellAt(82, 41).surfaceHeight = 0;
    world.RaisePlateau(Square(1280, 1280, 1408, 1408), 100);
    world.ReadTile(20, 20, &tile);
    EXPECT_EQ(EntryHeight(tile.entries[0].b), 100);
    EXPECT_EQ(m_cells->CellAt(82, 41).surfaceHeight, (140 + 3) / 4);

    // A polygon less than a tile wide or high changes nothing.
    world.RaisePlateau(Square(3000, 3000, 3063, 3200), 200);
    world.RaisePlateau(CEditorPolygon(), 200);
    EXPECT_EQ(m_cells->CellAt(3020 / 32 + 3100 / 32, 3100 / 32).floorHeight, 0);
}

/*
 * Checks the terrain brush from its mask tables up to whole strokes. ShapeOfMask and RepairOfMask
 * are tried on plain numbers first; the other tests fill a patch of the world with one ground
 * picture, call ApplyBrush and compare the tiles around it as printed text. The slots these
 * strokes draw from hold one tile each, so the tables are exact whatever the random numbers are.
 * Rules must be loaded before a stroke, and tile counts are reset after the filling.
 */
#include "TerrainTestSupport.h"

#include "core/RandomTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each shape from 1 to 15 one tile at base + s, so a picture in a result table names its
// shape directly. Shape 13 means that no shape fits and gets no tile.
std::string ShapeTiles(int base)
{
    std::string text;
    for (int s = 1; s < 16; ++s)
        if (s != 13)
            text += "tile transition sys " + std::to_string(s) + " pind " + std::to_string(base + s) + " cind -1 prob 1\n";
    return text;
}

// Terrains 1 c, 2 b, 3 a, 4 rock with only the transitions a to b and b to
// c; a's shape s is picture 10 + s, b's 20 + s.
std::string ChainRules()
{
    // A terrain must be declared before another names it in a transition, hence the order c, b, a.
    // With no link from a to c, the brush has to put b between them.
    return "set error cover 99\nstartdef terrain none\n"
           "startdef terrain c\ntile base pind 3 cind -1 prob 1\n"
           "startdef terrain b\nsystem 0\ntransition c\ntile base pind 20 cind -1 prob 1\n" +
           ShapeTiles(20) + "startdef terrain a\nsystem 0\ntransition b\ntile base pind 10 cind -1 prob 1\n" +
           ShapeTiles(10) + "startdef terrain rock\ntile base pind 4 cind -1 prob 1\nendsection terrain\n";
}

// These values are terrain indexes and must follow the order of the startdef lines in the matching
// rule text, where index 0 is none.
enum : int32_t { kChainC = 1, kChainB = 2, kChainA = 3 };
enum : int32_t { kGrass = 1, kSand = 2, kWater = 3, kRock = 4 };

} // namespace

TEST(TileBrushTest, MasksGiveTheirShapes)
{
    struct Case {
        int32_t mask;
        int32_t shape;
        int32_t fourShape;
        int32_t repair;
    };
    // Bit 0 is the neighbour above and the bits run clockwise, so 2 is right, 4 below and 6 left;
    // a set bit means that the neighbour fits. 254 lacks only the one above and gives the top
    // edge, shape 1. 250 lacks above and right and gives the top right corner, shape 2. 253 lacks
    // only the upper right diagonal and gives shape 9.
    const Case cases[] = {
        {255, 0, 0, 0},  {254, 1, 3, 0},   {250, 2, 3, 0},  {246, 2, 3, 0},  {235, 4, 3, 0},
        {175, 6, 3, 0},  {190, 8, 3, 0},   {253, 9, 0, 0},  {247, 10, 0, 0}, {223, 11, 0, 0},
        {127, 12, 0, 0}, {221, 14, 3, 0},  {119, 15, 0, 0}, {239, 5, 3, 0},  {191, 7, 2, 0},
        {124, 1, 0, 0},  {199, 5, 0, 0},   {31, 7, 3, 0},   {195, 4, 1, 0},  {0, 13, 3, 7},
        {68, 13, 0, 129}, {96, 13, 1, 16}, {212, 13, 3, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapeOfMask(c.mask), c.shape) << c.mask;
        EXPECT_EQ(FourShapeOfMask(c.mask), c.fourShape) << c.mask;
        EXPECT_EQ(RepairOfMask(c.mask), c.repair) << c.mask;
    }
    // Every repair names only neighbours that do not fit yet, and gives a
    // shape; masks that have a shape need none.
    for (int32_t mask = 0; mask < 256; ++mask) {
        // Goes through all 256 masks, since the table above holds only samples.
        const int32_t repair = RepairOfMask(mask);
        if (ShapeOfMask(mask) != 13) {
            EXPECT_EQ(repair, 0) << mask;
            continue;
        }
        EXPECT_EQ(repair & mask, 0) << mask;
        // One repair is enough to reach a shape. For mask 0 the repair is 7, adding above, upper
        // right and right; the cell then becomes the lower left corner of a 2 x 2 block, shape 6.
        EXPECT_NE(ShapeOfMask(mask | repair), 13) << mask;
    }
}

TEST_F(TerrainWorldTest, StrokesGiveTheirTileTables)
{
    struct Case {
        const char* what;
        // Picks the table with the a, b and c rules instead of the fixture's m_rules.
        bool chain;
        int16_t ground;
        int32_t x, y, terrain, width, height;
        std::string expected;
    };
    // The printed window starts three cells left of and above the stroke, so the painted cell is
    // the fourth number of the fourth line. In the 1 x 1 case it shows 16, a's shape 6, and the
    // block has grown up and to the right as repair 7 says.
    const Case cases[] = {
        // The c cells that touch a become b, and both take the shapes of
        // their new neighbours.
        {"a 2 x 2 on c: one ring of b", true, 3, 100, 100, kChainA, 2, 2,
             "  3  3  3  3  3  3  3  3  3  3  3  3\n"
             "  3  3  3  3  3  3  3  3  3  3  3  3\n"
             "  3  3 28 21 21 22  3  3  3  3  3  3\n"
             "  3  3 27 18 12 23  3  3  3  3  3  3\n"
             "  3  3 27 16 14 23  3  3  3  3  3  3\n"
             "  3  3 26 25 25 24  3  3  3  3  3  3\n"
             "  3  3  3  3  3  3  3  3  3  3  3  3\n"},
        // A single cell fits no shape: the repair makes the block 2 x 2.
        {"a 1 x 1 on c: the no-shape repair widens it", true, 3, 100, 100, kChainA, 1, 1,
             "  3  3  3  3  3  3  3  3  3  3  3  3\n"
             "  3  3 28 21 21 22  3  3  3  3  3  3\n"
             "  3  3 27 18 12 23  3  3  3  3  3  3\n"
             "  3  3 27 16 14 23  3  3  3  3  3  3\n"
             "  3  3 26 25 25 24  3  3  3  3  3  3\n"
             "  3  3  3  3  3  3  3  3  3  3  3  3\n"
             "  3  3  3  3  3  3  3  3  3  3  3  3\n"},
        {"water 3 x 2 on sand", false, 2, 100, 100, kWater, 3, 2,
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2 38 31 32  2  2  2  2  2  2\n"
             "  2  2  2 36 35 34  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"},
        // Water of system kind 0 that fits no shape is drawn as the plain
        // tile of its transition terrain.
        {"one water tile on sand: drawn as sand", false, 2, 100, 100, kWater, 1, 1,
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"},
        {"sand on grass: no transition, no repair", false, 1, 100, 100, kSand, 1, 1,
             "  1  1  1  1  1  1  1  1  1  1  1  1\n"
             "  1  1  1  1  1  1  1  1  1  1  1  1\n"
             "  1  1  1  1  1  1  1  1  1  1  1  1\n"
             "  1  1  1  2  1  1  1  1  1  1  1  1\n"
             "  1  1  1  1  1  1  1  1  1  1  1  1\n"
             "  1  1  1  1  1  1  1  1  1  1  1  1\n"
             "  1  1  1  1  1  1  1  1  1  1  1  1\n"},
        // The eighth column is the window's last, which is never written:
        // its tile stays sand, and the seventh shows the water beyond.
        {"sizes beyond the window are cut to 8", false, 2, 100, 100, kWater, 20, 2,
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2 38 31 31 31 31 31 31  2  2\n"
             "  2  2  2 36 35 35 35 35 35 35  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"},
        {"width 0 paints nothing", false, 2, 100, 100, kWater, 0, 3,
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"
             "  2  2  2  2  2  2  2  2  2  2  2  2\n"},
    };
    // A second table on the same world, so both kinds of case can run in one loop with their own
    // rules.
    CTerrainRules chain;
    chain.SetWorld(m_world.get());
    LoadTerrainText(chain, ChainRules());
    LoadTerrainText(m_rules, kBrushTestRules);
    // Each stroke on ground of its own, far from the others.
    int32_t y = 0;
    for (const Case& c : cases) {
        // The patches are 30 rows high and start 40 rows apart, which leaves 10 untouched rows
        // between them, so a stroke cannot change the ground of the next case.
        y += 40;
        Fill(c.x - 10, c.y + y - 10, 30, 30, c.ground);
        (c.chain ? chain : m_rules).ApplyBrush(c.x, c.y + y, c.terrain, c.width, c.height, false);
        EXPECT_EQ(Table(c.x - 3, c.y + y - 3, 12, 7), c.expected) << c.what;
    }
}

TEST_F(TerrainWorldTest, PaintingTheSameTerrainStepsTheCentreThroughItsVariations)
{
    LoadTerrainText(m_rules, kBrushTestRules);
    Fill(40, 40, 20, 20, 1);
    // Grass: class 3 [6], class 2 [5], class 1 [1].
    const int16_t steps[] = {6, 5, 1, 6};
    for (int16_t picture : steps) {
        m_rules.ApplyBrush(50, 50, kGrass, 3, 3, false);
        EXPECT_EQ(TileAtXY(50, 50).floor, picture);
        // Only the cell the brush is called with steps on. The other cells of the 3 x 3 stroke are
        // grass already and keep their picture.
        EXPECT_EQ(Table(51, 50, 2, 2), "  1  1\n  1  1\n");
        EXPECT_EQ(TileAtXY(49, 50).floor, 1);
    }
}

TEST_F(TerrainWorldTest, TheBrushWritesNothingOnTheWorldsEdgeRowAndColumn)
{
    LoadTerrainText(m_rules, kBrushTestRules);
    Fill(0, 0, 12, 12, 2);
    // Only the reads and writes of the stroke are to be counted. Table reads through the world
    // directly and does not disturb the counts either.
    m_rules.ResetTileCounts();
    m_rules.ApplyBrush(0, 0, kWater, 4, 3, false);
    // Row 0 and column 0 are painted water, yet keep their tiles.
    EXPECT_EQ(Table(0, 0, 6, 5), "  2  2  2  2  2  2\n"
                                 "  2  3  3 33  2  2\n"
                                 "  2 35 35 34  2  2\n"
                                 "  2  2  2  2  2  2\n"
                                 "  2  2  2  2  2  2\n");
    // 8 × 8 window cells lie inside the world; a written tile is not read
    // again.
    EXPECT_EQ(m_rules.GetTileCounts().writes, 6);
    EXPECT_EQ(m_rules.GetTileCounts().reads, 64);

    Fill(500, 1010, 12, 14, 2);
    m_rules.ResetTileCounts();
    // The same rule at the far corner: column 511 and row 1023 are the last ones. Of the water
    // inside the world only columns 509 and 510 in rows 1021 and 1022 are written, and they take
    // shapes as if the water went on beyond them.
    m_rules.ApplyBrush(509, 1021, kWater, 8, 8, false);
    EXPECT_EQ(Table(508, 1020, 4, 4), "  2  2  2  2\n"
                                      "  2 38 31  2\n"
                                      "  2 37  3  2\n"
                                      "  2  2  2  2\n");
    EXPECT_EQ(m_rules.GetTileCounts().writes, 4);
}

TEST_F(TerrainWorldTest, ProtectKeepsRockAndAccessoryTiles)
{
    LoadTerrainText(m_rules, kBrushTestRules);
    // Picture 200 belongs to grass, which the brush may otherwise paint over, so only its
    // accessory mark can keep it.
    m_rules.RegisterTile(kGrass, 0, 200, true);
    for (bool protect : {true, false}) {
        // Filling again on each pass puts back the grass, the rock and the accessory tile that the
        // stroke before may have replaced.
        Fill(50, 50, 10, 10, 1);
        Fill(54, 54, 1, 1, 4);
        Fill(55, 54, 1, 1, 200);
        m_rules.ApplyBrush(53, 53, kSand, 4, 3, protect);
        // Cells are printed three characters wide without a separator, so "4200" is rock 4
        // followed by accessory 200.
        EXPECT_EQ(Table(52, 53, 6, 3), protect ? "  1  2  2  2  2  1\n"
                                                 "  1  2  4200  2  1\n"
                                                 "  1  2  2  2  2  1\n"
                                                 : "  1  2  2  2  2  1\n"
                                                   "  1  2  2  2  2  1\n"
                                                   "  1  2  2  2  2  1\n")
            << protect;
    }
}

TEST_F(TerrainWorldTest, ReflectiveTerrainsMarkTheirTiles)
{
    LoadTerrainText(m_rules, kBrushTestRules);
    Fill(20, 20, 10, 10, 2);
    m_rules.ApplyBrush(22, 22, kWater, 2, 2, false);
    // Fill changes only floor and cover, so the flag must come from the brush painting water,
    // which the rules declare reflective.
    EXPECT_EQ(TileAtXY(22, 22).flags & kTileReflection, kTileReflection);
    m_rules.ApplyBrush(22, 22, kSand, 2, 2, false);
    EXPECT_EQ(Table(22, 22, 2, 2), "  2  2\n  2  2\n");
    // Painting a terrain that is not reflective has to take the flag away again, or sand would
    // keep the mark of the water before it.
    EXPECT_EQ(TileAtXY(22, 22).flags & kTileReflection, 0);
}

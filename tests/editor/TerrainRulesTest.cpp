/*
 * Feeds short rule texts through LoadTerrainText into a CTerrainRules table and checks its
 * answers: stored slots, the transition matrix and its logs, the terrain and shape behind a
 * picture, the random choice of a tile and the ring of variations. Terrain indexes follow the
 * order of declaration, and a slot is found by terrain index and system and holds lists of floor
 * and cover pairs. The last test works on tiles in a world instead, through the fixture's m_rules,
 * whose world is set before the rules are loaded.
 */
#include "TerrainTestSupport.h"

#include "EditorMessages.h"

#include "core/RandomTable.h"
#include "platform/win32/UserDataPath.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TTilePair Pair(int16_t picture, int16_t cover = -1)
{
    return {picture, cover};
}

// A missing slot and an empty list both come back as an empty vector, so a check that must tell
// them apart calls GetSlot itself, as the one for system 16 does. The list index is not checked
// here.
std::vector<TTilePair> SlotList(const CTerrainRules& rules, int32_t terrain, int32_t system, int32_t list)
{
    const TTileSlot* slot = rules.GetSlot(terrain, system);
    return slot ? (*slot)[size_t(list)] : std::vector<TTilePair>{};
}

} // namespace

TEST(TerrainRulesTest, TheSectionDeclaresTerrainsTilesAndTransitions)
{
    TempDir dir;
    EditorMessageLayer messages;
    CTerrainRules rules;
    LoadTerrainText(rules, "reflective\n"
                           "tile base pind 7 cind -1 prob 1\n"
                           "startdef terrain Grass\n"
                           "transition water\n"
                           "tile base pind 1 cind -1 prob 1\n"
                           "tile base pind 8 cind -1 prob -1\n"
                           "TILE BASE PIND 9 CIND 12 PROB 3\n"
                           "tile base pind 10 cind -1 prob 2\n"
                           "tile base pind 11 cind -1 prob 7\n"
                           "startdef terrain water\n"
                           "system 1\n"
                           "transition GRASS\n"
                           "reflective\n"
                           "tile transition sys 3 pind 20 cind -1 prob 1\n"
                           "tile transition sys 16 pind 21 cind -1 prob 1\n"
                           "tile transition sys 4\n"
                           "endsection terrain\n"
                           "startdef terrain after\n");
    // Lines before the first terrain, the system above 15 and the line
    // after the section change nothing.
    ASSERT_EQ(rules.GetTerrainCount(), 2);
    EXPECT_STREQ(rules.GetTerrainName(0), "Grass");
    EXPECT_EQ(rules.GetTerrainName(2), nullptr);
    EXPECT_EQ(rules.FindTerrain("grass"), 0);
    EXPECT_EQ(rules.FindTerrain("WATER"), 1);
    EXPECT_EQ(rules.FindTerrain("after"), -1);
    // The transition named before its terrain exists is reported.
    EXPECT_EQ(EditorMessageTexts(), (std::vector<std::string>{"Unknown transition to <water>"}));
    // Grass names water before water is declared, and the link is dropped rather than resolved
    // once water appears. Water's own link to GRASS holds, because Grass already has index 0 and
    // names match in any case.
    EXPECT_FALSE(rules.HasTransition(0));
    EXPECT_EQ(rules.GetTransition(1), 0);
    // A terrain without a system line has kind -1.
    EXPECT_EQ(rules.GetSystemKind(0), -1);
    EXPECT_EQ(rules.GetSystemKind(1), 1);
    EXPECT_FALSE(rules.IsReflective(0));
    EXPECT_TRUE(rules.IsReflective(1));
    // The prob value picks the list: 3 and 2 go to their own classes, 1 and -1 both go to class 1
    // in the order of the lines, and 7 goes to the other tiles.
    EXPECT_EQ(SlotList(rules, 0, 0, kTileListClass3), (std::vector<TTilePair>{Pair(9, 12)}));
    EXPECT_EQ(SlotList(rules, 0, 0, kTileListClass2), (std::vector<TTilePair>{Pair(10)}));
    EXPECT_EQ(SlotList(rules, 0, 0, kTileListClass1), (std::vector<TTilePair>{Pair(1), Pair(8)}));
    EXPECT_EQ(SlotList(rules, 0, 0, kTileListOther), (std::vector<TTilePair>{Pair(11)}));
    EXPECT_EQ(SlotList(rules, 1, 3, kTileListClass1), (std::vector<TTilePair>{Pair(20)}));
    EXPECT_EQ(rules.GetSlot(1, 16), nullptr);
    // Summing over all of water's slots would also show a tile filed under the wrong system.
    // Picture 21 with system 16 and the system 4 line without a picture must add nothing, which
    // leaves picture 20 alone.
    size_t waterTiles = 0;
    for (int32_t system = 0; system < kTransitionSystems; ++system)
        for (int32_t list = 0; list < kTileListCount; ++list)
            waterTiles += SlotList(rules, 1, system, list).size();
    EXPECT_EQ(waterTiles, 1u);
    // The one declared pair, built and logged.
    EXPECT_EQ(rules.GetMatrix().Get(1, 0), 0);
    // Get(from, to) gives the next terrain on the way. The matrix log has a row for each starting
    // terrain and a column for each goal, so both rows read 00 01 here.
    EXPECT_EQ(rules.GetMatrix().Get(0, 1), 1);
    EXPECT_EQ(ReadWholeFile(UserDataPath(kMatrixLogFile, false)),
              "transition matrix dump\n----------------------\n00 01 \n00 01 \n\n\n");
    EXPECT_EQ(ReadWholeFile(UserDataPath(kBrushLogFile, false)),
              "Transition list\n---------------\n"
              "Transition from <Grass>(0) to <Grass>(0) is <Grass>(0)\n"
              "Transition from <Grass>(0) to <water>(1) is <water>(1)\n"
              "Transition from <water>(1) to <Grass>(0) is <Grass>(0)\n"
              "Transition from <water>(1) to <water>(1) is <water>(1)\n\n\n\n\n");

    // A second section adds to the terrains and rebuilds; a new table
    // starts a new brush log.
    LoadTerrainText(rules, "startdef terrain sand\ntransition water\n");
    EXPECT_EQ(rules.GetTerrainCount(), 3);
    // Sand has index 2 and links only to water, which links to Grass, so the first step from sand
    // to Grass is water, index 1. The link resolves because the earlier load already declared
    // water.
    EXPECT_EQ(rules.GetMatrix().Get(2, 0), 1);
    // Constructing the table is enough to remove the old brush log; nothing needs to be loaded
    // into it. The log of the second load must therefore be read before this point.
    CTerrainRules fresh;
    EXPECT_FALSE(GameFileExists(UserDataPath(kBrushLogFile, false).c_str()));
}

TEST(TerrainRulesTest, PicturesTellTheirTerrainAndSystem)
{
    TempDir dir;
    CTerrainRules rules;
    LoadTerrainText(rules, kBrushTestRules);
    // Picture 200 stands in no rule line, so its terrain 4, its system 0 and its accessory mark
    // all come from this call.
    rules.RegisterTile(4, 0, 200, true);
    struct Case {
        int32_t picture;
        int32_t cover;
        int32_t terrain;
        int32_t system;
    };
    // Each row is picture, cover, expected terrain, expected system. With {2, 38} the floor is
    // sand, but cover 38 is water's shape 8, giving 3 and 8. With {38, 99} the floor still gives
    // terrain 3, while the error cover turns its shape 8 into 13.
    const Case cases[] = {
        {-1, -1, 0, 0},   {1, -1, 1, 0},   {3, -1, 3, 0},      {38, -1, 3, 8}, {45, -1, 3, 15},
        // The cover decides when there is one; the error cover marks no
        // shape and leaves the floor to tell the terrain.
        {2, 38, 3, 8},    {38, 99, 3, 13}, {2, 99, 2, 13},
        // Pictures beyond the maps, and negative ones, have terrain 0.
        {5000, -1, 0, 0}, {-7, -1, 0, 0},  {200, -1, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules.TerrainOfTile(c.picture, c.cover), c.terrain) << c.picture << "," << c.cover;
        EXPECT_EQ(rules.SystemOfTile(c.picture, c.cover), c.system) << c.picture << "," << c.cover;
    }
    EXPECT_TRUE(rules.IsAccessoryPicture(200));
    EXPECT_FALSE(rules.IsAccessoryPicture(3));
    EXPECT_FALSE(rules.IsAccessoryPicture(199));
    // Without an error cover every tile without a cover has no shape.
    CTerrainRules bare;
    EXPECT_EQ(bare.SystemOfTile(3, -1), 13);
    // Pictures outside the int16 range are not registered.
    bare.RegisterTile(1, 0, 0x8000, false);
    bare.RegisterTile(1, 0, -2, false);
    // 0x8000 is one above the largest int16 value, so a registration clamped to the range would
    // show up at 0x7FFF.
    EXPECT_EQ(bare.TerrainOfTile(0x7FFF, -1), 0);
}

TEST(TerrainRulesTest, ChoosingTakesTheCommonClassAndFallsBackToFilledLists)
{
    TempDir dir;
    // A fixed seed makes the draws below the same on each run.
    SeedRand(11);
    CTerrainRules rules;
    // Pictures 13 and 50 have prob 4 and 9 and so land in the list of other tiles, which is not
    // drawn from. That is why neither stands in an expected set below.
    LoadTerrainText(rules, "set error cover 99\n"
                           "startdef terrain a\n"
                           "tile base pind 1 cind -1 prob 1\n"
                           "tile base pind 2 cind -1 prob 1\n"
                           "tile base pind 3 cind -1 prob 1\n"
                           "tile transition sys 1 pind 10 cind -1 prob 1\n"
                           "tile transition sys 1 pind 11 cind -1 prob 2\n"
                           "tile transition sys 1 pind 12 cind -1 prob 3\n"
                           "tile transition sys 1 pind 13 cind -1 prob 4\n"
                           "tile transition sys 2 pind 20 cind -1 prob 1\n"
                           "tile transition sys 2 pind 21 cind -1 prob 2\n"
                           "tile transition sys 3 pind 30 cind -1 prob 2\n"
                           "tile transition sys 4 pind 40 cind -1 prob 3\n"
                           "tile transition sys 5 pind 50 cind -1 prob 9\n"
                           "startdef terrain empty\n");
    struct Case {
        int32_t terrain;
        int32_t system;
        // The exact set of pictures that must turn up: one missing fails the case just as a
        // foreign one does.
        std::set<int32_t> pictures;
    };
    // Picture -1 stands for no tile; 1 with cover 99 is the fallback.
    const Case cases[] = {
        {0, 0, {1, 2, 3}},
        {0, 1, {10, 11, 12}},
        {0, 2, {20, 21}},
        {0, 3, {30}},
        {0, 4, {40}},
        {0, 5, {1}},
        {0, 13, {1}},
        {1, 0, {-1}},
        {1, 13, {-1}},
        {7, 0, {-1}},
    };
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        // The rarest class comes up about 2 times in 108, or some 9 times in 500 draws, so a class
        // that can be drawn is very unlikely to be missed.
        for (int n = 0; n < 500; ++n) {
            const std::optional<TTilePair> tile = rules.ChooseTile(c.terrain, c.system);
            seen.insert(tile ? tile->picture : -1);
            if (tile) {
                // Systems 5 and 13 have nothing to draw from and give a base tile with the error
                // cover on it. It is picture 1 each time, the first of the class 1 list, not a
                // random one of the three.
                EXPECT_EQ(tile->cover, c.system == 5 || c.system == 13 ? 99 : -1);
            }
        }
        EXPECT_EQ(seen, c.pictures) << c.terrain << " system " << c.system;
    }
    // 97, 9 and 2 in 108.
    int counts[3] = {};
    for (int n = 0; n < 10800; ++n) {
        const int32_t picture = rules.ChooseTile(0, 1)->picture;
        // Pictures 10, 11 and 12 map to indexes 0, 1 and 2. This relies on the slot giving a tile
        // and on picture 13 never being drawn.
        ++counts[picture - 10];
    }
    // 10800 draws are 100 times 108, so about 9700, 900 and 200 are expected. For independent
    // draws each margin is at least five standard deviations wide.
    EXPECT_NEAR(counts[0], 9700, 300);
    EXPECT_NEAR(counts[1], 900, 150);
    EXPECT_NEAR(counts[2], 200, 80);
}

TEST(TerrainRulesTest, VariationsRingThroughTheSlot)
{
    TempDir dir;
    CTerrainRules rules;
    LoadTerrainText(rules, "set error cover 99\n"
                           "startdef terrain a\n"
                           "tile base pind 1 cind -1 prob 3\n"
                           "tile base pind 2 cind -1 prob 2\n"
                           "startdef terrain b\n"
                           "tile base pind 5 cind -1 prob 1\n"
                           "tile base pind 6 cind 16 prob 3\n"
                           "tile base pind 7 cind -1 prob 0\n"
                           "tile base pind 8 cind -1 prob 1\n"
                           "startdef terrain c\n"
                           "tile base pind 9 cind -1 prob 1\n");
    struct Case {
        TTilePair from;
        // Empty where there is no other tile to step to.
        std::optional<TTilePair> next;
    };
    const Case cases[] = {
        {Pair(1), Pair(2)},
        {Pair(2), Pair(1)},
        // Lists in the order class 3, class 2, class 1, others.
        {Pair(6, 16), Pair(5)},
        {Pair(5), Pair(8)},
        {Pair(8), Pair(7)},
        {Pair(7), Pair(6, 16)},
        // One tile alone, or a pair the slot does not hold: none.
        {Pair(9), std::nullopt},
        {Pair(5, 16), std::nullopt},
    };
    // In terrain b the ring runs 6+16, 5, 8, 7 and back to 6+16. Tiles of one class keep the order
    // of their lines, so 5 comes before 8, and the prob 0 tile 7 comes last with the others.
    for (const Case& c : cases)
        EXPECT_EQ(rules.NextVariation(c.from.picture, c.from.cover), c.next) << c.from.picture;
}

TEST_F(TerrainWorldTest, ErrorCoversAreClearedAndInsideRunsMarked)
{
    LoadTerrainText(m_rules, kBrushTestRules);
    Fill(10, 5, 3, 1, 2, 99);
    Fill(13, 5, 1, 1, 2, 38);
    m_rules.ClearErrorCoverAt(10, 5);
    // Clearing at one position leaves the error covers beside it. RemoveErrorTiles then takes the
    // rest, but keeps cover 38, which is a real water shape.
    EXPECT_EQ(Table(10, 5, 4, 1), "  2  2+99  2+99  2+38\n");
    m_rules.RemoveErrorTiles();
    EXPECT_EQ(Table(10, 5, 4, 1), "  2  2  2  2+38\n");
    EXPECT_EQ(m_rules.GetTerrainAt(13, 5), 3);

    // Reads the tile first so that only its flags change and the floor and cover stay as they
    // were.
    const auto setFlags = [&](int32_t x, int32_t y, uint8_t flags) {
        TileRecord tile = TileAtXY(x, y);
        tile.flags = flags;
        m_world->WriteTile(x, y, tile);
    };
    // A run of three, a single tile, a tile at column 0, and stale run ends.
    setFlags(3, 7, kTileInside | kTileHalfCoveredSecond);
    setFlags(4, 7, kTileInside | kTileHalfCoveredFirst);
    setFlags(5, 7, kTileHalfCoveredFirst | kTileFog);
    setFlags(8, 7, kTileInside | kTileHalfCoveredFirst);
    setFlags(0, 7, kTileInside);
    setFlags(1, 7, kTileInside);
    m_rules.GenerateInsideTiles(0, 7, 512, 1);
    // Columns 3 to 5 become left end 0x24, middle 0x04 and right end 0x14, with bit 0x08 kept on
    // column 5. Column 8 stands alone and loses its stale end. Column 1 ends a run, yet column 0
    // gets no left end mark.
    const std::vector<uint8_t> expected = {0x04, 0x14, 0, 0x24, 0x04, 0x14 | 0x08, 0, 0, 0x04};
    for (int32_t x = 0; x < int32_t(expected.size()); ++x)
        EXPECT_EQ(TileAtXY(x, 7).flags, expected[size_t(x)]) << x;
}

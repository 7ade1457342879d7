/*
 * Runs small tile scripts, from a file and line by line, through the tile manager and checks which
 * tile gets which walk and run effect. A range line picks the tiles, and the sound lines after it
 * write to that range until another replaces it, so the order of the script lines decides the
 * expected values. Names stand for the numbers that variable lines gave them.
 */
#include "support/TestSupport.h"

#include "world/TileManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Effects {
    int32_t flags, walk, run;
};

void ExpectTile(const CTileManager& tiles, int32_t index, Effects want)
{
    const TileSoundEntry* tile = tiles.Tile(index);
    ASSERT_NE(tile, nullptr) << index;
    EXPECT_EQ(tile->flags, want.flags) << index;
    EXPECT_EQ(tile->walkEffect, want.walk) << index;
    EXPECT_EQ(tile->runEffect, want.run) << index;
}

TEST(TileManagerTest, ReadsRangesVariablesAndSounds)
{
    TempDir folder;
    std::filesystem::create_directories("dat");
    WriteTextFile("dat/tiles.dat", "var grass 3\n"
                                   "var grass 9\n"
                                   "var stone, 4\n"
                                   "set sound grass\n" // before any range: no tile
                                   "set range 2,4\n"
                                   "set sound grass\n"
                                   "set runsound stone\n"
                                   "set range 6\n"
                                   "set sound 0\n"
                                   "set range 7\n"
                                   "set runsound mud\n"
                                   "set range 10,5\n"
                                   "set sound 12\n"
                                   "set range 30,50\n"
                                   "set sound 1\n"
                                   "Set Range -3\n"
                                   "set runsound 2\n"
                                   "nothing to see here\n");
    CTileManager tiles(20, kTileDefinitionFile);
    // Tile 0 comes from the last range: the line is matched despite its capitals, and -3 is
    // clipped to tile 0 alone, so tile 1 stays empty.
    ExpectTile(tiles, 0, {1, 0, 2});
    ExpectTile(tiles, 1, {0, 0, 0});
    // The first definition of a variable stays.
    for (int32_t t = 2; t <= 4; ++t)
        ExpectTile(tiles, t, {1, 3, 4});
    ExpectTile(tiles, 5, {0, 0, 0});
    // A value beginning with the digit 0 is the number 0.
    ExpectTile(tiles, 6, {1, 0, 0});
    // An unknown name gives no effect.
    ExpectTile(tiles, 7, {1, 0, -1});
    // Range 10,5 covers nothing; ranges beyond the table are clipped.
    for (int32_t t = 8; t < 19; ++t)
        ExpectTile(tiles, t, {0, 0, 0});
    // Range 30,50 starts past the table, so both ends clip to 19 and sound 1 lands there.
    ExpectTile(tiles, 19, {1, 1, 0});
    EXPECT_EQ(tiles.Tile(20), nullptr);
    EXPECT_EQ(tiles.Tile(-1), nullptr);
}

TEST(TileManagerTest, RangeTenFiveIsKept)
{
    TempDir folder;
    CTileManager tiles(20, kTileDefinitionFile);
    tiles.ParseLine("set range 10,5");
    EXPECT_EQ(tiles.RangeFirst(), 10);
    EXPECT_EQ(tiles.RangeLast(), 5);
}

TEST(TileManagerTest, VariablesAndNumbers)
{
    TempDir folder;
    // No file: the table without effects; no tiles at all for count 0.
    CTileManager none(0, kTileDefinitionFile);
    EXPECT_EQ(none.TileCount(), 0);
    // With no tiles at all, a range and a sound must pass without touching the empty table.
    none.ParseLine("set range 0,3");
    none.ParseLine("set sound 4");
    CTileManager tiles(4, kTileDefinitionFile);
    ExpectTile(tiles, 3, {0, 0, 0});

    struct Case {
        const char* text;
        int32_t value;
    };
    // A new name returns the count of variables, a known one its value and a number itself: 1,
    // then 7 for the second "walk", then 12.
    EXPECT_EQ(tiles.AddVariable("walk", 7), 1);
    EXPECT_EQ(tiles.AddVariable("walk", 8), 7);
    EXPECT_EQ(tiles.AddVariable("12", 8), 12);
    // A stored -1 looks like an unknown name, so the second "gone" is added as a third variable;
    // the lookup still gives the first one's -1.
    EXPECT_EQ(tiles.AddVariable("gone", -1), 2);
    EXPECT_EQ(tiles.AddVariable("gone", 5), 3);
    const Case cases[] = {{nullptr, -1}, {"", -1},     {"0", 0},     {"00", 0},      {"42", 42},
                          {"-5", -5},    {"walk", 7},  {"Walk", -1}, {"unknown", -1}, {"gone", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(tiles.GetVariable(c.text), c.value) << (c.text ? c.text : "null");
}

} // namespace

/*
 * Cuts a small world down to its trap regions and checks which object types end up marked as
 * needed. The first three tests drive the pair list, the marking and the treasure text files
 * directly; the last two run Build and read the tiles back from the written world file. These two
 * replace pointers in the global g_RegionSets and restore them before the first ASSERT, since a
 * failed ASSERT leaves the test at once.
 */
#include "WorldPassTestSupport.h"

#include "world/ListZapTreasure.h"
#include "world/RegionSet.h"

#include <filesystem>

namespace {

using ListZapTreasureTest = WorldPassTest;

// Types that break into nothing.
std::vector<CParentObject> UnbreakableTypes()
{
    std::vector<CParentObject> types = DefaultTypes();
    // Marking a type also marks what it breaks into. With these links cleared, only links that a
    // test sets itself can mark further types.
    for (CParentObject& type : types)
        type.breakForm = -1;
    return types;
}


TEST_F(ListZapTreasureTest, PairsAreAddedOnceAndStruckOut)
{
    StartManagers();
    CListZapTreasure list(m_objects.get(), nullptr);
    for (int32_t i = 0; i < 1024; ++i)
        list.Add(i, 2);
    // 1024 pairs fill the list exactly, so it must not have grown yet. The repeated pair (5, 2)
    // then changes nothing, and only the 1025th distinct pair doubles the capacity.
    EXPECT_EQ(list.Capacity(), 1024);
    list.Add(5, 2);
    EXPECT_EQ(list.Count(), 1024);
    list.Add(1024, 2);
    EXPECT_EQ(list.Capacity(), 2048);
    // Remove returns the index of the pair, 7 here because the pairs were added in rising order.
    // Count() stands for "not found", as the second call shows.
    EXPECT_EQ(list.Remove(7, 2), 7);
    EXPECT_EQ(list.Remove(7, 2), list.Count());
    // Type 3 is in the list, but with 2 and not 9: both halves of a pair have to match.
    EXPECT_EQ(list.Remove(3, 9), list.Count());
    ASSERT_TRUE(list.Write("zap.txt"));
    const std::string text = ReadWholeFile("zap.txt");
    // The leading line break keeps "17,2" from passing for "7,2".
    EXPECT_EQ(text.find("\n7,2\n"), std::string::npos);
    EXPECT_NE(text.find("\n8,2\n"), std::string::npos);
}

TEST_F(ListZapTreasureTest, ATransformationLoopStopsAtAMarkedType)
{
    std::vector<CParentObject> types = UnbreakableTypes();
    // Block turns into door and door back into block, so following the links without a stop at
    // marked types would never end.
    SetObjectSemantic(types[kBlock].defaults, kSemTransforms, kDoor);
    SetObjectSemantic(types[kDoor].defaults, kSemTransforms, kBlock);
    types[kStep].breakForm = kLamp;
    StartManagers(types);
    CListZapTreasure list(m_objects.get(), nullptr);
    list.ResetTypeFlags(kDefaultTypes);
    // Adding the types in order puts type i at index i, so Pair can be asked by type below.
    for (int32_t i = 0; i < kDefaultTypes; ++i)
        list.Add(i, 0);
    list.MarkType(kBlock);
    list.MarkType(kStep);
    EXPECT_TRUE(list.TypeMarked(kBlock));
    EXPECT_TRUE(list.TypeMarked(kDoor));
    EXPECT_TRUE(list.TypeMarked(kLamp));
    EXPECT_FALSE(list.TypeMarked(kWalkThrough));
    EXPECT_EQ(list.Pair(kWalkThrough).list, 0);
    // Marking strikes out the pair of the type by setting its list to -1; the unmarked type above
    // keeps its 0.
    EXPECT_EQ(list.Pair(kLamp).list, -1);
}

TEST_F(ListZapTreasureTest, TreasureLinesMarkTypesThroughIncludes)
{
    StartManagers();
    std::filesystem::create_directories("dat/treasure");
    // One include leads to a second file and the other to none. The missing one costs only a
    // warning, and the marks already made stay.
    WriteTextFile("dat/treasure/list.dat", "table \"a\",1\nimage 1\ninclude \"dat\\treasure\\more.txt\"\n"
                                           "include \"missing.txt\"\n");
    WriteTextFile("dat/treasure/more.txt", "image 3,\"lamp\"\ndie size 6\n");
    CListZapTreasure list(m_objects.get(), nullptr);
    list.ResetTypeFlags(kDefaultTypes);
    list.ReadListFile(kTreasureListFile);
    EXPECT_TRUE(list.TypeMarked(1));
    EXPECT_TRUE(list.TypeMarked(3));
    // Neither file has an image line for type 2.
    EXPECT_FALSE(list.TypeMarked(2));
    EXPECT_TRUE(Shown("Cannot find ListZapTreasure file missing.txt"));
}

TEST_F(ListZapTreasureTest, RegionsThatCoverNothingKeepOnlyStoryObjects)
{
    StartManagers(UnbreakableTypes());
    // One tile with floor 2 holds a block and a lamp; the records below make only the lamp a story
    // object.
    WriteWorld(kWorldFile, {{{1, 1}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 1, 0, kLamp)}, 2)}});
    CWorld& world = OpenWorld();
    Record(0, kBlock);
    Record(1, kLamp, {{kSemStoryId, 3}});
    // A set without regions covers no tile, so the floor goes everywhere and only the story id can
    // keep an object.
    CRegionSet traps(7);
    CRegionSet* previous = g_RegionSets[kRegionTraps];
    g_RegionSets[kRegionTraps] = &traps;
    CListZapTreasure list(m_objects.get(), nullptr);
    const bool built = list.Build(world);
    g_RegionSets[kRegionTraps] = previous;
    ASSERT_TRUE(built);
    const TileRecord tile = TileOfFile("dynamic\\world.001", 1, 1);
    EXPECT_EQ(tile.floor, -1);
    EXPECT_EQ(tile.cover, -1);
    // Only the lamp's entry is left, although the tile itself lost its floor and cover.
    EXPECT_EQ(EntryWordsA(tile), std::vector<uint32_t>{Entry(2, 2, 1, 0, 0).a});
    EXPECT_EQ(TileOfFile("dynamic\\world.001", 5, 5).floor, -1);
    EXPECT_TRUE(list.TypeMarked(kLamp));
    EXPECT_FALSE(list.TypeMarked(kBlock));
    // The count in the message is that of the objects kept, here the lamp alone.
    EXPECT_TRUE(Shown("Map compressed. (1 Objects) (Bogus 0)"));
}

// The cut keeps what the trap regions of map 0 hold, not what the story
// regions hold.
TEST_F(ListZapTreasureTest, BuildCutsTheWorldToTheTrapRegions)
{
    StartManagers(UnbreakableTypes());
    // Two tiles with one object each: the trap square lies on the first, the story square on the
    // second.
    WriteWorld(kWorldFile, {{{1, 1}, Tile({Entry(1, 1, 0, 0, kBlock)}, 2)},
                            {{8, 8}, Tile({Entry(1, 1, 1, 0, kLamp)}, 2)}});
    CWorld& world = OpenWorld();
    Record(0, kBlock);
    Record(1, kLamp);
    // Squares on map 0.
    auto square = [](CRegionSet& set, double x, double y) {
        // Tile coordinates are multiplied by 64, so the square for tile (1, 1) runs from 44 to 84
        // in both directions.
        const double points[] = {x - 20, y - 20, x + 20, y - 20, x + 20, y + 20, x - 20, y + 20};
        set.AddRegion(points, 4, 0, 0, 0);
    };
    CRegionSet traps(kRegionTraps);
    square(traps, 64, 64);
    CRegionSet story(kRegionStory);
    square(story, 8 * 64, 8 * 64);
    CRegionSet* previousTraps = g_RegionSets[kRegionTraps];
    CRegionSet* previousStory = g_RegionSets[kRegionStory];
    // The global array now points at local variables, so the old pointers must be back before this
    // function ends.
    g_RegionSets[kRegionTraps] = &traps;
    g_RegionSets[kRegionStory] = &story;
    CListZapTreasure list(m_objects.get(), nullptr);
    const bool built = list.Build(world);
    g_RegionSets[kRegionTraps] = previousTraps;
    g_RegionSets[kRegionStory] = previousStory;
    ASSERT_TRUE(built);
    const TileRecord kept = TileOfFile("dynamic\\world.001", 1, 1);
    EXPECT_EQ(kept.floor, 2);
    EXPECT_EQ(kept.count, 1);
    const TileRecord cut = TileOfFile("dynamic\\world.001", 8, 8);
    // The story region covers this tile, yet floor and object are gone. The lamp has no story id
    // here, unlike in the test before.
    EXPECT_EQ(cut.floor, -1);
    EXPECT_EQ(cut.count, 0);
    EXPECT_TRUE(list.TypeMarked(kBlock));
    EXPECT_FALSE(list.TypeMarked(kLamp));
}

} // namespace

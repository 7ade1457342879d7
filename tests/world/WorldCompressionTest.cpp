/*
 * Runs the world's packing passes on small worlds written to the working folder and checks the
 * files and messages they leave. A test opens its tiles, may add overflow objects or object
 * records, runs one pass, then reads single tiles back from the packed file. A pass either
 * replaces the whole set of files together with the game file, or leaves the old set as it was and
 * says so. The map switch tests reach the same packing through the global map manager, so they set
 * the global world and multi map mode first and reset both at the end.
 */
#include "WorldPassTestSupport.h"

#include <functional>

#include "core/StoryEvents.h"
#include "world/MapManager.h"

#include <filesystem>

namespace {

using WorldCompressionTest = WorldPassTest;

// Words 5 and 6, the flags and the blocking byte get values other than zero, so a pass that
// dropped one of them would show up in the byte comparison. Words 4 and 7 are left to the caller
// because packing clears them.
TileRecord Tile4And7(std::vector<TileObjectEntry> entries, int16_t word4, int16_t word7)
{
    TileRecord tile = Tile(std::move(entries));
    tile.word4 = word4;
    tile.word7 = word7;
    tile.word5 = 12;
    tile.word6 = 34;
    tile.flags = kTileInside;
    tile.blocking = 1;
    return tile;
}

TEST_F(WorldCompressionTest, CleanWorldComesOutEqualButWords4And7)
{
    const TileMap tiles = {{{3, 2}, Tile4And7({Entry(1, 2, 0, 5, kBlock), Entry(3, 4, 1, 6, kLamp)}, 7, 9)},
                           {{511, 1023}, Tile4And7({Entry(5, 5, 2, 0, kStep)}, -1, 3)}};
    CWorld& world = OpenTiles(tiles, 3);
    ASSERT_TRUE(world.CompressWorld());

    // The expected file is the input with only words 4 and 7 zeroed, written by the same helper
    // that made the input. Comparing whole files therefore also covers the tiles that hold
    // nothing.
    TileMap expected = tiles;
    for (auto& [place, tile] : expected) {
        tile.word4 = 0;
        tile.word7 = 0;
    }
    WriteWorld("expected.wld", expected);
    EXPECT_EQ(ReadBinaryFile("dynamic/world.001"), ReadBinaryFile("expected.wld"));
    EXPECT_TRUE(Shown("Map compressed. (3 Objects) (Bogus 0)"));
    for (const char* base : {"objects", "extfree", "zanobjects", "zannames", "height", "items", "shroud", "books"})
        EXPECT_TRUE(std::filesystem::exists(std::string("dynamic/") + base + ".001")) << base;
    // The pass writes under the .w01 name first; after a success no such file may be left over.
    EXPECT_FALSE(std::filesystem::exists("dynamic/world.w01"));
    EXPECT_TRUE(std::filesystem::exists("local/Anybody/game.sav"));
}

TEST_F(WorldCompressionTest, DeletedSlotsArePackedInOrder)
{
    CWorld& world = OpenTiles({{{4, 4},
                                Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 1, 0, kBlock, kEntryDeleted),
                                      Entry(3, 3, 2, 0, kBlock), Entry(4, 4, 3, 0, kBlock, kEntryDeleted),
                                      Entry(5, 5, 4, 0, kBlock)})}},
                              5);
    ASSERT_TRUE(world.CompressWorld());
    const TileRecord tile = TileOfFile("dynamic\\world.001", 4, 4);
    // Slots 1 and 3 of the five are deleted, so records 0, 2 and 4 move up to slots 0, 1 and 2.
    // The expected entries can use parent 0 because the parent is kept in word b and only word a
    // is compared.
    EXPECT_EQ(EntryWordsA(tile), (std::vector<uint32_t>{Entry(1, 1, 0, 0, 0).a, Entry(3, 3, 2, 0, 0).a,
                                                       Entry(5, 5, 4, 0, 0).a}));
}

// A tile of `count` live entries with records 0 .. count - 1.
TileRecord FullTile(int32_t count)
{
    std::vector<TileObjectEntry> entries;
    for (int32_t i = 0; i < count; ++i)
        entries.push_back(Entry(i, 0, i, 0, kBlock));
    return Tile(entries);
}

TEST_F(WorldCompressionTest, OverflowJoinsA14TileAsItsFifteenthEntry)
{
    CWorld& world = OpenTiles({{{10, 3}, FullTile(14)}}, 15);
    // Overflow entries are placed by world position, not by tile: 649 / 64 is column 10 and 201 /
    // 64 is row 3, the tile that has one slot left.
    world.AddOverflowEntry(10 * 64 + 9, 3 * 64 + 9, Entry(9, 9, 14, 0, kBlock).a, Entry(9, 9, 14, 0, kBlock).b);
    ASSERT_TRUE(world.CompressWorld());
    EXPECT_EQ(TileOfFile("dynamic\\world.001", 10, 3).count, 15);
    EXPECT_TRUE(Shown("(15 Objects)"));
}

TEST_F(WorldCompressionTest, OverflowOfAFullTileStaysInTheList)
{
    CWorld& world = OpenTiles({{{10, 3}, FullTile(15)}}, 16);
    world.AddOverflowEntry(10 * 64 + 9, 3 * 64 + 9, Entry(9, 9, 15, 0, kBlock).a, Entry(9, 9, 15, 0, kBlock).b);
    // A full tile is not a fatal error and does not fail the pass. The sixteenth object just stays
    // behind in the list, and the player is told how many did.
    const FatalResult result = CatchFatal([&] { EXPECT_TRUE(world.CompressWorld()); });
    EXPECT_FALSE(result.raised) << result.text;
    EXPECT_EQ(TileOfFile("dynamic\\world.001", 10, 3).count, 15);
    ASSERT_EQ(world.GetOverflowCount(), 1);
    EXPECT_EQ(world.GetOverflowList()[0].tile, 3 * kWorldColumns + 10);
    EXPECT_TRUE(Shown("1 overflow objects stay in the overflow list"));
}

// Unlike CompressWorld, which fills the fifteenth slot, CompressTo leaves a tile at 14 entries and
// puts the next object on the tile to the right. From column 511, the last one, that is column 0
// of the row below.
TEST_F(WorldCompressionTest, CompressToMovesTheObjectThatWouldFillItsTile)
{
    struct Case {
        int32_t column, row, toColumn, toRow;
    };
    for (const Case& c : {Case{10, 3, 11, 3}, Case{511, 3, 0, 4}}) {
        SCOPED_TRACE(c.column);
        CWorld& world = OpenTiles({{{c.column, c.row}, FullTile(14)}}, 15);
        Record(14, kBlock);
        // The object's record holds a position of its own, which has to follow the object to its
        // new tile; the check at the end of the loop reads it back.
        m_objects->StoreExternalInfo(14, m_objects->Parent(kBlock).defaults, c.column * 64 + 9, c.row * 64 + 9, 0,
                                     kBlock);
        world.AddOverflowEntry(c.column * 64 + 9, c.row * 64 + 9, Entry(9, 9, 14, 0, kBlock).a,
                               Entry(9, 9, 14, 0, kBlock).b);
        ASSERT_TRUE(world.CompressTo("dynamic\\world.xxx"));
        EXPECT_EQ(TileOfFile("dynamic\\world.xxx", c.column, c.row).count, 14);
        const TileRecord moved = TileOfFile("dynamic\\world.xxx", c.toColumn, c.toRow);
        ASSERT_EQ(moved.count, 1);
        EXPECT_EQ(moved.entries[0].a, Entry(9, 9, 14, 0, kBlock).a);
        ExternalObjectInfo record;
        m_objects->ReadExternalRecord(14, &record);
        // A step to the right adds one tile to x: 649 becomes 713 for column 10. When the object
        // wraps to the next row, x starts again at 0.
        EXPECT_EQ(record.x, c.toColumn == 0 ? 0 : c.column * 64 + 9 + 64);
    }
}

TEST_F(WorldCompressionTest, BogusTilesAndGhostsAreReported)
{
    // Floor 99 makes the tile bogus. It is reset to floor -1 with no entries, and its object is
    // lost, so the message counts one object from two tiles.
    TileRecord bogus = Tile({Entry(1, 1, 0, 0, kBlock)}, 99);
    CWorld& world = OpenTiles({{{1, 1}, bogus}, {{2, 2}, Tile({Entry(1, 1, 1, 0, kBlock)})}}, 2);
    ASSERT_TRUE(world.CompressWorld());
    EXPECT_TRUE(Shown("Map compressed. (1 Objects) (Bogus 1)"));
    const TileRecord reset = TileOfFile("dynamic\\world.001", 1, 1);
    EXPECT_EQ(reset.floor, -1);
    EXPECT_EQ(reset.count, 0);

    struct Case {
        int32_t ghosts;
        const char* text;
    };
    // A ghost is an entry whose record number has no record behind it: here 50 and 51 in a world
    // opened with one record. Even one ghost stops the pass, and the message differs for one and
    // for several.
    for (const Case& c : {Case{1, "REPORTS A GHOST OBJECT"}, Case{2, "REPORTS 2 GHOST OBJECTS"}}) {
        Boxes().shown.clear();
        // The successful pass above wrote this file. Without removing it, the check that a refused
        // pass writes nothing could not hold.
        std::filesystem::remove("dynamic/objects.001");
        TileMap tiles = {{{2, 2}, Tile({Entry(1, 1, 0, 0, kBlock)})}};
        for (int32_t g = 0; g < c.ghosts; ++g)
            tiles[{5 + g, 5}] = Tile({Entry(1, 1, 50 + g, 0, kBlock)});
        CWorld& w = OpenTiles(tiles, 1);
        EXPECT_FALSE(w.CompressWorld());
        EXPECT_TRUE(Shown(c.text)) << c.ghosts;
        EXPECT_TRUE(Shown("WORLD IS NOT SAVED"));
        EXPECT_FALSE(Shown("Map compressed"));
        EXPECT_FALSE(std::filesystem::exists("dynamic/objects.001"));
    }
}

TEST_F(WorldCompressionTest, GeneratedObjectsLoseTheirMarksOrGo)
{
    CWorld& world = OpenTiles({{{6, 6}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 1, 0, kBlock),
                                             Entry(3, 3, 2, 0, kBlock)})}},
                              0);
    // The three records cover the three outcomes. Generated with treasure stays but loses both
    // marks, generated without treasure is removed, and an object that was not generated is left
    // alone.
    Record(0, kBlock, {{kSemGenerated, 0}, {kSemTreasure, 0}});
    Record(1, kBlock, {{kSemGenerated, 0}});
    Record(2, kBlock, {{kSemStoryId, 4}});
    ASSERT_TRUE(world.CompressWorld());
    const TileRecord tile = TileOfFile("dynamic\\world.001", 6, 6);
    EXPECT_EQ(EntryWordsA(tile), (std::vector<uint32_t>{Entry(1, 1, 0, 0, 0).a, Entry(3, 3, 2, 0, 0).a}));
    EXPECT_TRUE(tile.flags & kTileReadExternal);
    ExternalObjectInfo record;
    // The marks are read from the open object records, so the pass has to clear them there and not
    // just in the files it writes.
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_FALSE(HasSemantic(record.semantics, kSemGenerated));
    EXPECT_FALSE(HasSemantic(record.semantics, kSemTreasure));
    // The generated object without treasure left the live world too.
    TileRecord live;
    // In the live world the slot is only marked deleted and keeps its place; the packed file is
    // where the slots close up.
    world.ReadTile(6, 6, &live);
    EXPECT_TRUE(EntryDeleted(live.entries[1].b));
}

TEST_F(WorldCompressionTest, AFailedWriteLeavesTheOldSetAndGameFile)
{
    CWorld& world = OpenTiles({{{2, 2}, Tile({Entry(1, 1, 0, 0, kBlock)})}}, 1);
    WriteTextFile("dynamic/world.001", "old world");
    WriteTextFile("dynamic/objects.001", "old objects");
    WriteTextFile("local/Anybody/game.sav", "old game");
    // A folder under the name of a working file makes opening that file for writing fail. The
    // first case stops the world file itself, the second a companion file, and neither may touch
    // the finished files.
    for (const char* blocked : {"dynamic/world.w01", "dynamic/items.w01"}) {
        SCOPED_TRACE(blocked);
        Boxes().shown.clear();
        std::filesystem::create_directories(blocked);
        EXPECT_FALSE(world.CompressWorld());
        std::filesystem::remove(blocked);
        EXPECT_EQ(ReadWholeFile("dynamic/world.001"), "old world");
        EXPECT_EQ(ReadWholeFile("dynamic/objects.001"), "old objects");
        EXPECT_EQ(ReadWholeFile("local/Anybody/game.sav"), "old game");
        EXPECT_TRUE(Shown("Map NOT saved"));
        EXPECT_FALSE(Shown("Map compressed"));
        // The working files already written for other parts of the set must be cleaned up as well.
        EXPECT_FALSE(std::filesystem::exists("dynamic/objects.w01"));
    }
}

// A companion file that comes out short, or not at all, fails the pass
// with its message instead of ending the program or packing an older file.
TEST_F(WorldCompressionTest, ACompanionWrittenShortFailsThePass)
{
    CWorld& world = OpenTiles({{{2, 2}, Tile({Entry(1, 1, 0, 0, kBlock)})}}, 1);
    WriteTextFile("dynamic/world.001", "old world");
    WriteTextFile("dynamic/books.000", "old books");
    WriteTextFile("local/Anybody/game.sav", "old game");
    struct Case {
        const char* path;
        bool full; // a link to the full device, else a folder in the way
    };
    // Opening /dev/full succeeds but writing to it reports a full disk, which gives the short
    // file. The folder keeps the books file from being made at all, while an older books.000 lies
    // ready to be packed by mistake.
    for (const Case& c : {Case{"dynamic/objects.w01", true}, Case{"dynamic/books.w01.tmp", false}}) {
        SCOPED_TRACE(c.path);
        Boxes().shown.clear();
        if (c.full)
            std::filesystem::create_symlink("/dev/full", c.path);
        else
            std::filesystem::create_directories(c.path);
        // Starts as true so that a pass cut off by a fatal error, which never assigns it, fails
        // the check below too.
        bool compressed = true;
        const FatalResult fatal = CatchFatal([&] { compressed = world.CompressWorld(); });
        // For the link this removes only the link, not the device it points to.
        std::filesystem::remove(c.path);
        EXPECT_FALSE(fatal.raised) << fatal.text;
        EXPECT_FALSE(compressed);
        EXPECT_TRUE(Shown("Map NOT saved"));
        EXPECT_EQ(ReadWholeFile("dynamic/world.001"), "old world");
        EXPECT_EQ(ReadWholeFile("local/Anybody/game.sav"), "old game");
    }
}

TEST_F(WorldCompressionTest, CompressAtStartNumbersRecordsInWorldOrder)
{
    CWorld& world = OpenTiles({{{1, 0}, Tile({Entry(1, 1, 2, 0, kBlock)})},
                               {{0, 1}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 40, 7, kLamp)})}},
                              3);
    // Records are renumbered row by row, so tile (1, 0) comes before (0, 1) and numbers 2, 0 and
    // 40 become 0, 1 and 2. Number 40 has no record, which CompressWorld would report as a ghost;
    // here a record is made from the entry instead.
    ASSERT_TRUE(world.CompressAtStart());
    EXPECT_EQ(EntryExternal(TileOfFile("dynamic\\world.001", 1, 0).entries[0].a), 0);
    const TileRecord second = TileOfFile("dynamic\\world.001", 0, 1);
    EXPECT_EQ(EntryExternal(second.entries[0].a), 1);
    EXPECT_EQ(EntryExternal(second.entries[1].a), 2);
    const Bytes records = ReadBinaryFile("dynamic/objects.001");
    ASSERT_EQ(records.size(), 3u * kExternalRecordSize);
    // The made record takes its parent and height from the entry, and its position from tile and
    // entry together: x is 0 * 64 + 2 and y is 1 * 64 + 2.
    const ExternalObjectInfo made = ReadExternalRecordBytes(&records[2 * kExternalRecordSize]);
    EXPECT_EQ(made.parent, kLamp);
    EXPECT_EQ(made.x, 2);
    EXPECT_EQ(made.y, 64 + 2);
    EXPECT_EQ(made.height, 7);
    EXPECT_EQ(ReadBinaryFile("dynamic/extfree.001").size(), 4u);
}

// In a world of several maps only the open map is in the working folder:
// the passes that pack the game file refuse, whichever started them.
TEST_F(WorldCompressionTest, AWorldOfSeveralMapsIsNotPackedFromItsOpenMap)
{
    CWorld& world = OpenTiles({{{1, 0}, Tile({Entry(1, 1, 2, 0, kBlock)})}}, 1);
    WriteTextFile("dynamic/world.001", "old world");
    WriteTextFile("local/Anybody/game.sav", "old game");
    g_MapManager.SetMultiMap(1);
    const struct {
        const char* name;
        std::function<bool()> pass;
        const char* told;
    } passes[] = {{"compress at start", [&] { return world.CompressAtStart(); }, "several maps"},
                  {"compress", [&] { return world.CompressWorld(); }, "multi map mode"}};
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.name);
        Boxes().shown.clear();
        EXPECT_FALSE(pass.pass());
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not the
        // contents of a packed game file.
        EXPECT_TRUE(ReadWholeFile("local/Anybody/game.sav") == "old game") << "the game file was packed";
        EXPECT_EQ(ReadWholeFile("dynamic/world.001"), "old world");
        EXPECT_TRUE(Shown(pass.told));
        EXPECT_FALSE(Shown("Map compressed"));
        EXPECT_FALSE(std::filesystem::exists("dynamic/world.w01"));
    }
    // The mode is global and would make the packing passes of later tests refuse. The loop uses
    // only EXPECT checks, so a failed one still gets here.
    g_MapManager.SetMultiMap(0);
}

TEST_F(WorldCompressionTest, SaveScratchWritesTheNumberedCopies)
{
    CWorld& world = OpenTiles({{{2, 2}, FullTile(3)}}, 4);
    world.AddOverflowEntry(2 * 64 + 9, 2 * 64 + 9, Entry(9, 9, 3, 0, kBlock).a, Entry(9, 9, 3, 0, kBlock).b);
    // The argument becomes the file extension. That the tile also holds 4 objects is a
    // coincidence: three entries plus the one from the overflow list.
    ASSERT_TRUE(world.SaveScratch(4));
    EXPECT_EQ(TileOfFile("savegames\\scratch\\world.4", 2, 2).count, 4);
    for (const char* base : {"extfree", "objects", "zanobjects", "zannames", "items", "shroud"})
        EXPECT_TRUE(std::filesystem::exists(std::string("savegames/scratch/") + base + ".4")) << base;
    EXPECT_FALSE(std::filesystem::exists("savegames/scratch/height.4"));
    EXPECT_FALSE(std::filesystem::exists("dynamic/height.w01"));
}

TEST_F(WorldCompressionTest, TheMapSwitchUsesTheWorldsCompression)
{
    CWorld& world = OpenTiles({{{2, 2}, FullTile(3)}}, 3);
    g_World = &world;
    g_MapManager.SetMultiMap(1);
    g_MapManager.SetMapCount(2);
    // The world file of map 0 and 1 under the multi-map names.
    for (const char* base : {"world", "objects"})
        for (const char* digit : {"0", "1"})
            std::filesystem::copy_file(std::string("dynamic/") + base + ".000",
                                       std::string("dynamic/") + base + ".x" + digit);
    // The switch's own steps without the libraries above.
    CHookSnapshot hooks;
    g_MapManagerSeams = TMapManagerSeams{};
    g_MapManager.ReopenMap(0);
    // Added after map 0 is opened, so the object belongs to that map when the switch leaves it.
    world.AddOverflowEntry(2 * 64 + 9, 2 * 64 + 9, Entry(9, 9, 0, 0, kBlock).a, Entry(9, 9, 0, 0, kBlock).b);
    g_MapManager.SwitchMap(1);
    // The overflow object was packed into map 0's world on the way out.
    EXPECT_EQ(TileOfFile("dynamic\\world.x0", 2, 2).count, 4);
    g_MapManager.SwitchMap(0);
    g_ZandreEvents.Clear();
    // The global points at this test's world and must not outlive it.
    g_World = nullptr;
    g_MapManager.SetMultiMap(0);
    EXPECT_FALSE(std::filesystem::exists("dynamic/world.xxx"));
}

TEST_F(WorldCompressionTest, AMapLeftUnpackedKeepsItsOverflowObjects)
{
    CWorld& world = OpenTiles({{{2, 2}, FullTile(3)}}, 3);
    g_World = &world;
    g_MapManager.SetMultiMap(1);
    g_MapManager.SetMapCount(2);
    for (const char* base : {"world", "objects"})
        for (const char* digit : {"0", "1"})
            std::filesystem::copy_file(std::string("dynamic/") + base + ".000",
                                       std::string("dynamic/") + base + ".x" + digit);
    CHookSnapshot hooks;
    g_MapManagerSeams = TMapManagerSeams{};
    g_MapManager.ReopenMap(0);
    const TileObjectEntry object = Entry(9, 9, 0, 0, kBlock);
    world.AddOverflowEntry(2 * 64 + 9, 2 * 64 + 9, object.a, object.b);
    // The packed copy cannot be written: a folder stands in its place.
    std::filesystem::create_directories("dynamic/world.xxx");
    g_MapManager.SwitchMap(1);
    std::filesystem::remove("dynamic/world.xxx");
    // The list is emptied even though packing failed; otherwise the object would turn up in map 1.
    // The map manager holds it for map 0 instead, and the file of map 0 keeps its three entries.
    EXPECT_EQ(world.GetOverflowCount(), 0);
    EXPECT_TRUE(g_MapManager.HoldsOverflow(0));
    EXPECT_FALSE(g_MapManager.HoldsOverflow(1));
    EXPECT_EQ(TileOfFile("dynamic\\world.x0", 2, 2).count, 3);

    // Back on map 0 the object is in the list again, and the next switch packs it.
    g_MapManager.SwitchMap(0);
    ASSERT_EQ(world.GetOverflowCount(), 1);
    EXPECT_EQ(world.GetOverflowList()[0].a, object.a);
    // Returning hands the object over to the world's list, so it exists in one place only and
    // cannot be packed twice.
    EXPECT_FALSE(g_MapManager.HoldsOverflow(0));
    g_MapManager.SwitchMap(1);
    EXPECT_EQ(TileOfFile("dynamic\\world.x0", 2, 2).count, 4);

    // A loaded game's files replace whatever a map held.
    g_MapManager.SwitchMap(0);
    world.AddOverflowEntry(2 * 64 + 9, 2 * 64 + 9, object.a, object.b);
    std::filesystem::create_directories("dynamic/world.xxx");
    g_MapManager.SwitchMap(1);
    std::filesystem::remove("dynamic/world.xxx");
    ASSERT_TRUE(g_MapManager.HoldsOverflow(0));
    // Reopening any map drops what is held for the others too: map 1 is opened here, and map 0
    // loses its object.
    g_MapManager.ReopenMap(1);
    EXPECT_FALSE(g_MapManager.HoldsOverflow(0));

    g_MapManager.ReopenMap(0);
    g_ZandreEvents.Clear();
    g_World = nullptr;
    g_MapManager.SetMultiMap(0);
}

} // namespace

/*
 * Checks how a world file is written, validated, read and changed, down to single bytes and exact
 * error texts. A typical test builds a file from a TileMap or an empty world, opens it as a
 * CWorld, acts on it, and then compares tiles, cached rows, cells or the bytes on disk. Objects
 * that find no slot in their tile's record go to the overflow list, so several tests look in both
 * places. The world shares the fixture's object and cell managers, and tests that open a world
 * over prepared external records start the managers and store those records first. Failures end in
 * a fatal, whose text CatchFatal hands back for comparison.
 */
#include "support/HookSupport.h"
#include "WorldTestSupport.h"

#include "core/ByteOrder.h"
#include "world/WorldSeams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using WorldFileTest = WorldTest;

// A row begins with 512 little-endian 16-bit offsets, one for each column, and the offsets count
// from the end of that 1024-byte table, not from the start of the row. In an empty row column 3
// therefore reads 48, and its record starts at row start + 1024 + 48.
uint16_t TileOffsetIn(const Bytes& file, int32_t column, int32_t row)
{
    const size_t rowOffset = size_t(Int32At(file, size_t(row) * 4));
    return uint16_t(file[rowOffset + size_t(column) * 2] | file[rowOffset + size_t(column) * 2 + 1] << 8);
}

// Points the open file descriptor of `path` at /dev/full, so that every
// later write to it fails.
void SendWritesToDevFull(const std::string& path)
{
    const std::string target = std::filesystem::absolute(path).string();
    // Each entry of /proc/self/fd is a link named after a descriptor number and pointing at the
    // open file, which is how a descriptor held privately by the world can be found. The
    // comparison needs the absolute path, because the links hold absolute paths.
    for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(link.path(), error).string() != target)
            continue;
        const int full = open("/dev/full", O_RDWR);
        ASSERT_GE(full, 0);
        // dup2 swaps the file behind the existing number, so the holder of the descriptor goes on
        // using it unaware. The extra descriptor can then be closed, since the duplicate keeps
        // /dev/full open.
        dup2(full, std::stoi(link.path().filename().string()));
        close(full);
        return;
    }
    FAIL() << "no descriptor of " << target;
}

// Compares the serialized form instead of the structs, so padding and entries beyond the count do
// not matter. The left side of the && also fills y, so it has to run before the memcmp.
bool SameTile(const TileRecord& a, const TileRecord& b)
{
    uint8_t x[kTileSlotSize];
    uint8_t y[kTileSlotSize];
    const int32_t size = WriteTileRecordBytes(a, x);
    return size == WriteTileRecordBytes(b, y) && std::memcmp(x, y, size_t(size)) == 0;
}

} // namespace

TEST_F(WorldFileTest, AnEmptyWorldHasItsExactSizeAndEndsWithItsVersion)
{
    WriteEmptyWorldFile("dynamic\\world.000");
    const Bytes file = ReadBinaryFile("dynamic/world.000");
    // The parts are a table of 1024 four-byte row offsets (4096 bytes), 1024 rows of 9216 bytes,
    // and the four-byte version. An empty row is 1024 bytes of tile offsets plus 512 records of 16
    // bytes, which gives 9216.
    ASSERT_EQ(int64_t(file.size()), 4096 + 1024 * 9216 + 4);
    EXPECT_EQ(int64_t(file.size()), kEmptyWorldSize);
    EXPECT_EQ(Int32At(file, file.size() - 4), 103);
    for (int32_t row : {0, 1, 511, 1023}) {
        EXPECT_EQ(Int32At(file, size_t(row) * 4), 4096 + row * 9216) << row;
        for (int32_t column : {0, 1, 511}) {
            EXPECT_EQ(TileOffsetIn(file, column, row), 16 * column);
            const size_t tile = size_t(4096 + row * 9216 + 1024 + 16 * column);
            // Floor 0, cover -1, no blocking, no objects, no flags, words 4-7 zero.
            const Bytes expected = {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            EXPECT_EQ(Bytes(file.begin() + long(tile), file.begin() + long(tile) + 16), expected);
        }
    }

    StartManagers();
    CWorld world(nullptr, 64, 64, Managers());
    // Creating a map writes to the .001 files, so world.000 from above stays as it was and can
    // serve as the expected content. The free list starts as four zero bytes.
    world.CreateEmptyMap();
    EXPECT_EQ(ReadBinaryFile("dynamic/world.001"), file);
    EXPECT_EQ(ReadBinaryFile("dynamic/extfree.001"), Bytes(4, 0));
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_NE(Boxes().shown.back().text.find("Map created. (0 Objects)"), std::string::npos);
}

TEST_F(WorldFileTest, AMissingWorldIsRecreatedAndTheStartStops)
{
    StartManagers();
    // No world.000 exists here. The constructor writes an empty world.001 in its place and then
    // raises the fatal, so the start does not go on with the new map.
    const FatalResult result = CatchFatal([&] { CWorld world(kWorldFile, 64, 64, Managers()); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Don't panic. World recreated.");
    EXPECT_EQ(int64_t(std::filesystem::file_size("dynamic/world.001")), kEmptyWorldSize);
    // The constructor did not finish, so the cell manager must not be left holding a pointer to a
    // world that does not exist.
    EXPECT_EQ(m_cells->World(), nullptr);
}

TEST_F(WorldFileTest, ADamagedWorldFileIsRefusedAtOpen)
{
    WriteEmptyWorldFile("empty.000");
    const Bytes good = ReadBinaryFile("empty.000");
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        const char* reason;
    };
    const Case cases[] = {
        {"cut inside the table", [](Bytes& f) { f.resize(3000); }, "cut short"},
        {"cut inside the rows", [](Bytes& f) { f.resize(f.size() / 2); }, "row 511 lies outside the file"},
        {"row past the end", [](Bytes& f) { PutInt32(f, 4 * 700, int32_t(f.size()) + 10); },
         "row 699 lies outside the file"},
        {"row inside the table", [](Bytes& f) { PutInt32(f, 0, 100); }, "row 0 lies outside the file"},
        {"tile past its row",
         [](Bytes& f) {
             const size_t row = size_t(Int32At(f, 4 * 3));
             // The two bytes form the offset 0xFFF0, or 65520, while the records of this row take
             // up only 8192 bytes.
             f[row + 2 * 10] = 0xF0;
             f[row + 2 * 10 + 1] = 0xFF;
         },
         "tile 10,3 lies outside its row"},
        {"entries past the row",
         [](Bytes& f) {
             const size_t row = size_t(Int32At(f, 4 * 5));
             // Byte 6 of a record is its object count, and each object adds 8 bytes. The last tile
             // starts at 16 * 511 = 8176, so with three objects it would end at 8176 + 40 = 8216,
             // past the 8192 bytes of the row.
             f[row + 1024 + 16 * 511 + 6] = 3;
         },
         "tile 511,5 lies outside its row"},
        {"sixteen objects",
         [](Bytes& f) {
             const size_t row = size_t(Int32At(f, 4 * 6));
             // A tile holds at most 15 objects, so 16 is refused for the count itself.
             f[row + 1024 + 16 * 2 + 6] = 16;
         },
         "tile 2,6 holds 16 objects"},
        {"overlapping tiles",
         [](Bytes& f) {
             const size_t row = size_t(Int32At(f, 4 * 8));
             // One object makes tile 4 24 bytes long. It then ends at 64 + 24 = 88, while tile 5
             // still starts at 80, so the error names tile 5.
             f[row + 1024 + 16 * 4 + 6] = 1;
         },
         "tile 5,8 overlaps the tile before it"},
    };
    StartManagers();
    for (const Case& c : cases) {
        // Every case starts from a fresh copy of the good file, so that damage from one case
        // cannot trigger the message expected in the next.
        Bytes damaged = good;
        c.damage(damaged);
        WriteBinaryFile("dynamic/world.000", damaged);
        const FatalResult result = CatchFatal([&] { CWorld world(kWorldFile, 64, 64, Managers()); });
        EXPECT_TRUE(result.raised) << c.name;
        EXPECT_EQ(result.text, std::string("Damaged world file dynamic\\world.000: ") + c.reason) << c.name;
        EXPECT_EQ(m_cells->World(), nullptr) << c.name;
    }

    // The same check at a reopen.
    WriteBinaryFile("dynamic/world.000", good);
    CWorld& world = OpenWorld();
    Bytes cut = good;
    // Row 1023 starts at 9432064 and the shortened file is 9432284 bytes long, so only 220 bytes
    // of that row are left.
    cut.resize(good.size() - 9000);
    WriteBinaryFile("other.000", cut);
    const FatalResult reopened = CatchFatal([&] { world.Reopen("other.000", nullptr); });
    EXPECT_EQ(reopened.text, "Damaged world file other.000: row 1023 lies outside the file");
    // A failed reopen leaves the world closed, not on its former file. Reopen can still be called
    // in that state, as the next call shows.
    EXPECT_FALSE(world.IsOpen());
    const FatalResult missing = CatchFatal([&] { world.Reopen("nothing.000", nullptr); });
    EXPECT_EQ(missing.text, "Can't open nothing.000");
}

TEST_F(WorldFileTest, TheWriterMovesLaterTilesAndKeepsTileOffsetsInSixteenBits)
{
    // Tile 3 of row 2 holds five objects: the tiles after it move by 40 bytes.
    TileMap tiles;
    std::vector<TileObjectEntry> five;
    for (int32_t i = 0; i < 5; ++i)
        five.push_back(Entry(i, i, 100 + i, 0, kBlock));
    tiles[{3, 2}] = Tile(five);
    // Row 4 full: 15 objects in every tile do not fit 16-bit offsets.
    std::vector<TileObjectEntry> fifteen;
    for (int32_t i = 0; i < 15; ++i)
        fifteen.push_back(Entry(i, 0, i, 0, kBlock, i == 14 ? kEntryDeleted : 0));
    // A record with 15 objects takes 16 + 15 * 8 = 136 bytes. With every tile full, the last one
    // would start at 511 * 136 = 69496, beyond the 65535 that an offset can hold, so the writer
    // has to cut slots.
    for (int32_t column = 0; column < kWorldColumns; ++column)
        tiles[{column, 4}] = Tile(fifteen);
    std::vector<TOverflowObject> overflow;
    WriteWorld("dynamic\\world.000", tiles, &overflow);

    const Bytes file = ReadBinaryFile("dynamic/world.000");
    for (int32_t column : {0, 3})
        EXPECT_EQ(TileOffsetIn(file, column, 2), 16 * column);
    for (int32_t column : {4, 5, 511})
        EXPECT_EQ(TileOffsetIn(file, column, 2), 16 * column + 40) << column;
    EXPECT_EQ(Int32At(file, 4 * 3) - Int32At(file, 4 * 2), 9216 + 40);

    // Every tile of row 4 starts below 65536; the first tiles keep all their
    // slots; the live entries that did not fit are in the overflow list and
    // none is lost, while the deleted slots cut off are dropped.
    const size_t row4 = size_t(Int32At(file, 4 * 4)) + 1024;
    int32_t liveKept = 0;
    for (int32_t column = 0; column < kWorldColumns; ++column) {
        if (column > 0) {
            EXPECT_GT(TileOffsetIn(file, column, 4), TileOffsetIn(file, column - 1, 4)) << column;
        }
        TileRecord tile;
        ReadTileRecordBytes(&file[row4 + TileOffsetIn(file, column, 4)], &tile);
        for (int32_t i = 0; i < tile.count; ++i)
            liveKept += EntryDeleted(tile.entries[i].b) ? 0 : 1;
    }
    EXPECT_EQ(file[row4 + 6], 15);
    EXPECT_EQ(file[row4 + TileOffsetIn(file, 510, 4) + 6], 0);
    EXPECT_EQ(file[row4 + TileOffsetIn(file, 511, 4) + 6], 15) << "the last tile's offset has no limit after it";
    EXPECT_GT(overflow.size(), 0u);
    for (const TOverflowObject& object : overflow) {
        // An overflow object stores its tile as row * 512 + column, so dividing by the number of
        // columns gives the row.
        EXPECT_EQ(object.tile / kWorldColumns, 4);
        EXPECT_FALSE(EntryDeleted(object.b));
    }
    // Each of the 512 tiles was given 14 live entries and a deleted one, so the slots and the
    // overflow list together must hold 7168 live objects.
    EXPECT_EQ(liveKept + int32_t(overflow.size()), 512 * 14);

    StartManagers();
    CWorld& world = OpenWorld();
    TileRecord tile;
    world.ReadTile(3, 2, &tile);
    EXPECT_TRUE(SameTile(tile, tiles[{3, 2}]));
    world.ReadTile(4, 2, &tile);
    EXPECT_EQ(tile.count, 0);
}

TEST_F(WorldFileTest, TilesReadTheSameThroughTheCacheAndTheFile)
{
    TileMap tiles;
    tiles[{20, 30}] = Tile({Entry(1, 2, 3, 4, kBlock), Entry(5, 6, 7, 8, kLamp, kEntryDeleted)}, 2);
    tiles[{20, 300}] = Tile({Entry(9, 9, 9, 9, kDoor)}, 3);
    WriteWorld("dynamic\\world.000", tiles);
    CWorld& world = OpenWorld();
    EXPECT_EQ(world.CachedRows(), 192);
    // The world opens with rows 128 to 319 cached. Row 30 is outside them, so the first read below
    // goes to the file, and the same read after LoadWindow is served from the cache.
    EXPECT_EQ(world.FirstCachedRow(), 128);

    TileRecord fromFile;
    // ReadTile returns the size of the record in bytes: a 16-byte head and two objects of 8 bytes.
    EXPECT_EQ(world.ReadTile(20, 30, &fromFile), 16 + 16);
    EXPECT_TRUE(SameTile(fromFile, tiles[{20, 30}]));
    world.LoadWindow(0, 10, 80, 60);
    EXPECT_EQ(world.FirstCachedRow(), 0);
    TileRecord fromCache;
    EXPECT_EQ(world.ReadTile(20, 30, &fromCache), 16 + 16);
    EXPECT_TRUE(SameTile(fromCache, fromFile));
    // Row 300 lies outside the cache: read from the file.
    world.ReadTile(20, 300, &fromFile);
    EXPECT_TRUE(SameTile(fromFile, tiles[{20, 300}]));
    // Outside the world: no tile.
    EXPECT_EQ(world.ReadTile(-1, 0, &fromFile), 0);
    EXPECT_EQ(world.ReadTile(0, 1024, &fromFile), 0);

    // A write goes to the file and the cached row alike; a later window
    // that reuses the cache sees it.
    TileRecord changed = tiles[{20, 30}];
    changed.floor = 1;
    changed.flags = kTileInside;
    // The entry flags sit in the top byte of b. Clearing the deleted bit brings the second object
    // back without changing the count, so the record keeps its size and may be written in place.
    changed.entries[1].b &= ~(uint32_t(kEntryDeleted) << 24);
    world.WriteTile(20, 30, changed);
    const int64_t rowsRead = world.CacheRowsRead();
    world.LoadWindow(10, 20, 40, 40);
    // An unchanged counter proves that the window came from the cached rows, so the changed tile
    // seen next was updated in the cache and not fetched again from the file.
    EXPECT_EQ(world.CacheRowsRead(), rowsRead);
    // The window holds its tiles row by row and is 30 tiles wide. Tile (20, 30) lies 10 columns
    // and 10 rows from its corner (10, 20), which gives index 10 * 30 + 10.
    EXPECT_TRUE(SameTile(world.WindowTile(10 * 30 + 10), changed));
    world.ReadTile(20, 30, &fromCache);
    EXPECT_TRUE(SameTile(fromCache, changed));
    // A second world has its own cache, so it sees the change only if the write has already
    // reached the file.
    CWorld reader(kWorldFile, 64, 64, TWorldManagers{});
    reader.ReadTile(20, 30, &fromFile);
    EXPECT_TRUE(SameTile(fromFile, changed));

    // A record of another size would overwrite its neighbour.
    changed.count = 3;
    const FatalResult result = CatchFatal([&] { world.WriteTile(20, 30, changed); });
    EXPECT_EQ(result.text, "Tile 20,30 of dynamic\\world.000 cannot change its size");
}

TEST_F(WorldFileTest, BlocksReadTheSameTilesInsideAndOutsideTheCache)
{
    TileMap tiles;
    tiles[{0, 600}] = Tile({Entry(1, 2, 3, 4, kBlock), Entry(5, 6, 7, 8, kLamp, kEntryDeleted)}, 2);
    tiles[{2, 601}] = Tile({Entry(9, 9, 9, 9, kDoor)}, 3);
    tiles[{511, 602}] = Tile({Entry(4, 3, 2, 1, kBlock)}, 1);
    WriteWorld("dynamic\\world.000", tiles);
    CWorld& world = OpenWorld();
    world.LoadWindow(0, 10, 80, 60);
    ASSERT_EQ(world.FirstCachedRow(), 0);

    // Blocks reaching past the world's edges, with rows outside the cache,
    // equal the tiles read one by one.
    struct Case {
        // The upper bounds are exclusive, as in ReadTileBlock and LoadWindow, so a block has (x1 -
        // x0) * (y1 - y0) tiles, stored row by row.
        int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {{-3, 598, 5, 604}, {505, 600, 515, 603}, {-1, 1020, 2, 1026}, {0, -2, 3, 2}, {7, 600, 8, 601}};
    for (const Case& c : cases) {
        std::vector<TileRecord> block(size_t((c.x1 - c.x0) * (c.y1 - c.y0)));
        world.ReadTileBlock(c.x0, c.y0, c.x1, c.y1, block.data());
        for (int32_t row = c.y0; row < c.y1; ++row)
            for (int32_t column = c.x0; column < c.x1; ++column) {
                TileRecord one;
                world.ReadTile(column, row, &one);
                EXPECT_TRUE(SameTile(block[size_t((row - c.y0) * (c.x1 - c.x0) + (column - c.x0))], one))
                    << column << "," << row;
            }
    }
    TileRecord block[2];
    world.ReadTileBlock(-1, 600, 1, 601, block);
    EXPECT_EQ(block[0].floor, -1) << "outside the world: no tile";
    EXPECT_TRUE(SameTile(block[1], tiles[{0, 600}]));

    // The cache moved to the rows: reads and writes there are served and
    // kept in it, the rows it held stay, and it can be moved back.
    world.CacheRowsFrom(590);
    EXPECT_EQ(world.FirstCachedRow(), 590);
    const int64_t rowsRead = world.CacheRowsRead();
    TileRecord changed = tiles[{2, 601}];
    changed.floor = 3;
    world.WriteTile(2, 601, changed);
    world.ReadTileBlock(2, 601, 3, 602, block);
    EXPECT_TRUE(SameTile(block[0], changed));
    // The cache held rows 590 to 781 and now needs 600 to 791. Only rows 782 to 791 are new, hence
    // ten more reads.
    world.CacheRowsFrom(600);
    EXPECT_EQ(world.CacheRowsRead(), rowsRead + 10);
    // A start past the end is pulled back so that the cache still covers 192 real rows: 1024 - 192
    // = 832.
    world.CacheRowsFrom(2000);
    EXPECT_EQ(world.FirstCachedRow(), kWorldRows - world.CachedRows());
    world.CacheRowsFrom(0);
    // The changed tile was written while its row was cached and the cache has moved away since. A
    // fresh reader shows that the change is in the file and was not lost with the cached copy.
    CWorld reader(kWorldFile, 64, 64, TWorldManagers{});
    TileRecord fromFile;
    reader.ReadTile(2, 601, &fromFile);
    EXPECT_TRUE(SameTile(fromFile, changed));
}

TEST_F(WorldFileTest, TheRowCacheStaysInsideTheWorldAndReadsOnlyNewRows)
{
    CWorld& world = OpenWorld();
    struct Case {
        int32_t y0, y1;
        int32_t firstCached;
    };
    // The order of the cases matters, since each starts from the cache the one before left. Rows
    // 400 to 495 give 496 - 192 = 304, and rows 1000 to 1023 give 832. Rows 900 to 999 are already
    // inside 832 to 1023, so the cache stays put. Rows 10 to 49 would give a negative start, which
    // becomes 0.
    const Case cases[] = {{0, 80, 0}, {400, 496, 304}, {1000, 1024, 832}, {900, 1000, 832}, {10, 50, 0}};
    for (const Case& c : cases) {
        world.LoadWindow(0, c.y0, 64, c.y1);
        EXPECT_EQ(world.FirstCachedRow(), c.firstCached) << c.y0;
        EXPECT_EQ(world.WindowHeight(), c.y1 - c.y0);
    }
    // Moving down a few rows inside the cache reads nothing; past its end,
    // only the rows it did not hold.
    world.LoadWindow(0, 300, 64, 396);
    ASSERT_EQ(world.FirstCachedRow(), 204);
    const int64_t before = world.CacheRowsRead();
    world.LoadWindow(0, 302, 64, 396);
    EXPECT_EQ(world.CacheRowsRead(), before);
    // Rows 204 to 395 were cached. A window ending at row 406 moves the start to 406 - 192 = 214,
    // so only rows 396 to 405 are read.
    world.LoadWindow(0, 310, 64, 406);
    EXPECT_EQ(world.FirstCachedRow(), 214);
    EXPECT_EQ(world.CacheRowsRead(), before + 10);
    // A reload does not reuse what is cached: all 192 rows are read again.
    world.ReloadRowCache();
    EXPECT_EQ(world.CacheRowsRead(), before + 10 + 192);
}

TEST_F(WorldFileTest, PuttingARecordKeepsTheTileSize)
{
    TileMap tiles;
    tiles[{7, 7}] = Tile({Entry(0, 0, 0, 0, kBlock), Entry(0, 0, 0, 0, kBlock)});
    WriteWorld("dynamic\\world.000", tiles);
    CWorld& world = OpenWorld();
    const int64_t size = std::filesystem::file_size("dynamic/world.000");

    // More live entries than slots: the extra live one goes to the overflow list.
    TileRecord more = Tile({Entry(1, 1, 11, 5, kBlock), Entry(2, 2, 12, 5, kLamp), Entry(3, 3, 13, 5, kDoor),
                            Entry(4, 4, 14, 5, kDoor, kEntryDeleted)},
                           3);
    // The tile has two slots. Objects 11 and 12 take them, the live object 13 goes to the overflow
    // list, and the deleted 14 is dropped.
    world.PutTileRecord(7, 7, more);
    TileRecord read;
    world.ReadTile(7, 7, &read);
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(read.floor, 3);
    EXPECT_EQ(EntryExternal(read.entries[1].a), 12);
    ASSERT_EQ(world.GetOverflowCount(), 1);
    EXPECT_EQ(world.GetOverflowList()[0].tile, 7 * 512 + 7);
    EXPECT_EQ(EntryExternal(world.GetOverflowList()[0].a), 13);
    EXPECT_EQ(int64_t(std::filesystem::file_size("dynamic/world.000")), size);

    // Fewer: the remaining slots read back deleted; the tile's overflow
    // objects are freed with their external records.
    const int32_t external = m_objects->AllocExternalInfo();
    // The external record number sits in a from bit 12 upwards. Giving the overflow object a
    // record that was really allocated makes it visible on the free list once the object is freed.
    world.GetOverflowList()[0].a = uint32_t(external) << 12;
    world.PutTileRecord(7, 7, Tile({Entry(5, 5, 15, 0, kStep)}));
    world.ReadTile(7, 7, &read);
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(EntryExternal(read.entries[0].a), 15);
    EXPECT_FALSE(EntryDeleted(read.entries[0].b));
    EXPECT_TRUE(EntryDeleted(read.entries[1].b));
    // A freed overflow object stays in the list as a triple with tile -1, so the indices of the
    // others do not shift.
    EXPECT_EQ(world.GetOverflowList()[0].tile, -1);
    EXPECT_EQ(m_objects->FreeList().back(), external);

    // Clearing marks every entry deleted and the floor and cover none, and
    // drops the tile's overflow objects.
    world.AddOverflowEntry(7 * 64, 7 * 64, 0, 0);
    world.ClearTileRecord(7, 7);
    world.ReadTile(7, 7, &read);
    EXPECT_EQ(read.floor, -1);
    EXPECT_EQ(read.cover, -1);
    EXPECT_TRUE(EntryDeleted(read.entries[0].b));
    // Deleting only sets the flag; the slot keeps the rest of its entry.
    EXPECT_EQ(EntryExternal(read.entries[0].a), 15);
    EXPECT_EQ(world.GetOverflowList()[0].tile, -1);
}

TEST_F(WorldFileTest, FloorsAndCoversAreSetTileByTileAndInBlocks)
{
    CWorld& world = OpenWorld();
    world.SetFloorTile(3, 4, 2);
    world.SetCoverTile(3, 4, 1);
    TileRecord block[4];
    // The four tiles come in the order (3,4), (4,4), (3,5), (4,5), so block[3] below is tile
    // (4,5).
    world.ReadTileBlock(3, 4, 5, 6, block);
    EXPECT_EQ(block[0].floor, 2);
    EXPECT_EQ(block[0].cover, 1);
    EXPECT_EQ(block[1].floor, 0);
    EXPECT_EQ(block[1].cover, -1);

    block[0].floor = -1;
    block[0].cover = -1;
    block[3].floor = 3;
    block[3].cover = 2;
    world.WriteTileBlockFloors(3, 4, 5, 6, block);
    TileRecord read;
    world.ReadTile(3, 4, &read);
    EXPECT_EQ(read.floor, 2) << "a floor of -1 is left";
    // Unlike a floor, a cover of -1 is written: it removes the cover set above.
    EXPECT_EQ(read.cover, -1);
    world.ReadTile(4, 5, &read);
    EXPECT_EQ(read.floor, 3);
    EXPECT_EQ(read.cover, 2);
}

TEST_F(WorldFileTest, AFailedWriteStopsTheProgramAndNamesTheFile)
{
    CWorld& world = OpenWorld();
    // The swap comes after the world is open, so the reads at opening still get the real file and
    // only the write below fails.
    SendWritesToDevFull("dynamic/world.000");
    const FatalResult result = CatchFatal([&] { world.SetFloorTile(1, 1, 2); });
    // The fatal comes from SetFloorTile itself, so a failed write is noticed within the call and
    // not at some later flush or close.
    EXPECT_EQ(result.text, "Can't write dynamic\\world.000");

    const FatalResult writer = CatchFatal([] { WriteEmptyWorldFile("/dev/full"); });
    EXPECT_EQ(writer.text, "Can't write /dev/full");
}

TEST_F(WorldFileTest, TheCellGridIsRebuiltFromTilesAndOverflowObjects)
{
    TileMap tiles;
    TileRecord blocked = Tile({Entry(0, 0, 0, 0, kBlock), Entry(0, 32, 1, 0, kBlock, kEntryDeleted)});
    blocked.blocking = 1;
    tiles[{100, 200}] = blocked;
    tiles[{120, 1023}] = Tile({Entry(0, 0, 2, 0, kLamp)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    // The entries above refer to external records 0 to 2, so three records are stored before the
    // world opens and builds its cells.
    for (int32_t i = 0; i < 3; ++i)
        m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kBlock).defaults, 0, 0, 0, 0);
    CWorld& world = OpenWorld();
    const CCellManager& cells = *m_cells;
    // The tile's blocking word marks its origin cell; the live block stamps
    // its footprint once; the deleted slot is not stamped.
    const int32_t x = 100 * 64;
    const int32_t y = 200 * 64;
    EXPECT_EQ(cells.Cell(CellIndexAt(x, y)).flags, kCellBlocked | 1 << kCellStampCountShift);
    EXPECT_EQ(cells.Cell(CellIndexAt(x + 32, y)).flags, kCellBlocked | 1 << kCellStampCountShift);
    EXPECT_EQ(cells.Cell(CellIndexAt(x, y + 32)).flags, 0);
    // Row 1023 is not read (its cells are border cells).
    EXPECT_EQ(cells.Cell(CellIndexAt(120 * 64, 1023 * 64)).flags, kCellBlocked);
    // The edges of the world are blocked.
    for (auto [ex, ey] : {std::pair{640, 0}, std::pair{640, 65472}, std::pair{0, 6400}, std::pair{32704, 6400}})
        EXPECT_TRUE(cells.Cell(CellIndexAt(ex, ey)).flags & kCellBlocked) << ex << "," << ey;

    // An overflow object is stamped too; ClearCellsInRect rebuilds a block.
    world.AddOverflowEntry(300 * 64, 300 * 64, Entry(0, 0, 0, 0, kBlock).a, Entry(0, 0, 0, 0, kBlock).b);
    world.RebuildCellGrid();
    EXPECT_EQ(StampCount(cells.Cell(CellIndexAt(300 * 64, 300 * 64)).flags), 1);
    // The busy flag is set by hand on the neighbouring cell to show which cells ClearCellsInRect
    // resets and which it only stamps again.
    m_cells->Cell(CellIndexAt(x + 32, y)).flags |= kCellBusy;
    world.ClearCellsInRect(100, 200, 1, 1);
    EXPECT_EQ(cells.Cell(CellIndexAt(x, y)).flags, kCellBlocked | 1 << kCellStampCountShift)
        << "the origin cell is cleared before the stamps";
    // Only the tile's origin cell was cleared. This cell kept its busy flag and its first stamp,
    // so stamping the block again brings its count to 2.
    EXPECT_EQ(cells.Cell(CellIndexAt(x + 32, y)).flags, kCellBusy | kCellBlocked | 2 << kCellStampCountShift);
}

TEST_F(WorldFileTest, TransferRecordsCarryATileWithItsObjects)
{
    TileMap tiles;
    tiles[{10, 10}] = Tile({Entry(1, 2, 0, 5, kLamp), Entry(3, 4, 1, 6, kBlock, kEntryDeleted)}, 2);
    tiles[{50, 60}] = Tile({Entry(0, 0, 5, 0, kBlock)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    ObjectSemantics lamp = m_objects->Parent(kLamp).defaults;
    SetObjectSemantic(lamp, kSemValue, 77);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), lamp, 0, 0, 0, 0);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), lamp, 0, 0, 0, 0);
    ObjectSemantics barrel = m_objects->Parent(kBlock).defaults;
    SetObjectSemantic(barrel, kSemCount, 4);
    const int32_t overflowRecord = m_objects->AllocExternalInfo();
    m_objects->StoreExternalInfo(overflowRecord, barrel, 0, 0, 0, 0);
    CWorld& world = OpenWorld();
    // The record number is part of a only, so the call that supplies b can pass 0 for it.
    world.AddOverflowEntry(10 * 64, 10 * 64, Entry(7, 7, overflowRecord, 1, kBlock).a, Entry(7, 7, 0, 1, kBlock).b);

    FILE* part = GameFopen("part.dat", "wb+");
    ASSERT_NE(part, nullptr);
    world.WriteMapTileToDiskFile(part, 10, 10, 8, 8);
    // The tile record is written at its full size, 16 + 15 * 8 = 136 bytes, with 8 bytes ahead of
    // it. Each live object adds 20 bytes: here the lamp and the overflow barrel, but not the
    // deleted block.
    EXPECT_EQ(std::ftell(part), 8 + 136 + 2 * 20);
    std::rewind(part);
    // Read back at another place: (8, 8) + (2, 2) becomes (40, 50) + (2, 2).
    ASSERT_TRUE(world.ReadMapTileFromDiskFile(part, 40, 50));
    std::fclose(part);
    TileRecord read;
    world.ReadTile(42, 52, &read);
    EXPECT_EQ(read.floor, 2);
    // Tile (42, 52) was written without slots and a record cannot grow in place, so both objects
    // arrive in the overflow list.
    ASSERT_EQ(read.count, 0) << "an empty tile keeps its size";
    int32_t moved = 0;
    for (const TOverflowObject& object : world.GetOverflowList()) {
        // The list still holds the barrel of the source tile, which is passed over.
        if (object.tile != 52 * 512 + 42)
            continue;
        ExternalObjectInfo record;
        ASSERT_TRUE(m_objects->ReadExternalRecord(EntryExternal(object.a), &record));
        EXPECT_EQ(record.x, 42 * 64 + EntryX(object.a));
        EXPECT_EQ(record.y, 52 * 64 + EntryY(object.a));
        EXPECT_EQ(record.parent, EntryParent(object.b));
        if (EntryParent(object.b) == kLamp)
            EXPECT_EQ(GetObjectSemantic(record.semantics, kSemValue), 77);
        else
            EXPECT_EQ(GetObjectSemantic(record.semantics, kSemCount), 4);
        ++moved;
    }
    EXPECT_EQ(moved, 2);

    // More than 15 objects cannot be carried; a damaged record is refused.
    for (int32_t i = 0; i < 15; ++i)
        world.AddOverflowEntry(50 * 64, 60 * 64, 0, 0);
    FILE* full = GameFopen("full.dat", "wb+");
    const FatalResult result = CatchFatal([&] { world.WriteMapTileToDiskFile(full, 50, 60, 0, 0); });
    EXPECT_EQ(result.text, "Error in compression in WriteMapTileToDiskFile");
    std::fclose(full);
    Bytes record(8 + 136, 0);
    record[8 + 6] = 16;
    WriteBinaryFile("bad.dat", record);
    FILE* bad = GameFopen("bad.dat", "rb");
    EXPECT_FALSE(world.ReadMapTileFromDiskFile(bad, 0, 0));
    std::fclose(bad);
    // A count of 1 is valid, but the entry is not marked deleted and the file ends before the 20
    // bytes that belong to its object.
    record[8 + 6] = 1;
    WriteBinaryFile("cut.dat", record);
    FILE* cut = GameFopen("cut.dat", "rb");
    EXPECT_FALSE(world.ReadMapTileFromDiskFile(cut, 0, 0));
    std::fclose(cut);
}

TEST_F(WorldFileTest, TheModifyBlockHoldsTheWholeOverflowList)
{
    CWorld& world = OpenWorld();
    world.AddOverflowEntry(64, 128, 0x1234, 0x5678);
    world.AddOverflowEntry(640, 64, 0xAAAA, 0xBBBB);
    // Position (64, 128) is tile (1, 2), so this frees the first triple and leaves the one at tile
    // (10, 1).
    world.DropOverflowObjectsOfTile(64, 128);
    world.WriteModifyBlock();
    const Bytes file = ReadBinaryFile("dynamic/modify.000");
    // The file is a four-byte count followed by triples of tile, a and b, 12 bytes each. The
    // second triple therefore starts at byte 16, with its a at byte 20.
    ASSERT_EQ(file.size(), 4u + 2 * 12);
    EXPECT_EQ(Int32At(file, 0), 2);
    EXPECT_EQ(Int32At(file, 4), -1) << "free triples are kept";
    EXPECT_EQ(Int32At(file, 16), 1 * 512 + 10);
    EXPECT_EQ(Int32At(file, 20), 0xAAAA);

    world.GetOverflowList().clear();
    world.ReadModifyBlock();
    ASSERT_EQ(world.GetOverflowCount(), 2);
    EXPECT_EQ(world.GetOverflowList()[1].b, 0xBBBBu);
    // The next add takes the free triple.
    EXPECT_EQ(world.AddOverflowEntry(0, 0, 1, 2), 0);

    struct Case {
        const char* name;
        Bytes bytes;
        int32_t triples;
    };
    Bytes damaged = file;
    PutInt32(damaged, 16, 999999999);
    // The number of triples read is limited by what the file holds. The cut file has 28 - 5 = 23
    // bytes, room for one whole triple after the count. A count of a million still gives the two
    // present, and a negative count gives none.
    const Case cases[] = {
        {"cut", Bytes(file.begin(), file.end() - 5), 1},
        {"count past the end", [&] { Bytes b = file; PutInt32(b, 0, 1000000); return b; }(), 2},
        {"negative count", [&] { Bytes b = file; PutInt32(b, 0, -4); return b; }(), 0},
        {"tile outside the world", damaged, 2},
    };
    for (const Case& c : cases) {
        WriteBinaryFile("dynamic/modify.000", c.bytes);
        world.ReadModifyBlock();
        EXPECT_EQ(world.GetOverflowCount(), c.triples) << c.name;
    }
    // This is the list from the last case: a triple whose tile is outside the world is kept as a
    // free one, so the count stays 2.
    EXPECT_EQ(world.GetOverflowList()[1].tile, -1);
    std::filesystem::remove("dynamic/modify.000");
    world.ReadModifyBlock();
    // A missing file is not an error when reading; it empties the list.
    EXPECT_EQ(world.GetOverflowCount(), 0);

    std::filesystem::remove_all("dynamic");
    const FatalResult result = CatchFatal([&] { world.WriteModifyBlock(); });
    EXPECT_EQ(result.text, "Can't open modify.000");
}

TEST_F(WorldFileTest, OverflowObjectsMoveAndGoByTile)
{
    CWorld& world = OpenWorld();
    const int32_t record = m_objects->AllocExternalInfo();
    world.AddOverflowEntry(65, 70, uint32_t(record) << 12, 0);
    world.AddOverflowEntry(100, 100, 0, 0);
    world.AddOverflowEntry(1000, 100, 0, 0);
    // The source is given as a world position and the target as a tile. Positions (65, 70) and
    // (100, 100) both lie in tile (1, 1) and move together, while (1000, 100) lies in tile (15, 1)
    // and stays.
    world.MoveOverflowObjects(64, 64, 9, 9);
    EXPECT_EQ(world.GetOverflowList()[0].tile, 9 * 512 + 9);
    EXPECT_EQ(world.GetOverflowList()[1].tile, 9 * 512 + 9);
    EXPECT_EQ(world.GetOverflowList()[2].tile, 1 * 512 + 15);
    world.FreeOverflowObjectsOfTile(9 * 64, 9 * 64);
    EXPECT_EQ(world.GetOverflowList()[0].tile, -1);
    EXPECT_EQ(world.GetOverflowList()[1].tile, -1);
    EXPECT_EQ(world.GetOverflowList()[2].tile, 1 * 512 + 15);
    EXPECT_EQ(m_objects->FreeList().back(), record);
}

TEST_F(WorldFileTest, ObjectPositionsAreStoredFromTheEntries)
{
    TileMap tiles;
    tiles[{3, 5}] = Tile({Entry(10, 20, 0, 30, kLamp), Entry(1, 1, 1, 0, kBlock, kEntryDeleted)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    ObjectSemantics value = m_objects->Parent(kLamp).defaults;
    SetObjectSemantic(value, kSemValue, 9);
    // Both records start with 1 in each position field, so a record that was rewritten can be told
    // from one left alone.
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), value, 1, 1, 1, 1);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), value, 1, 1, 1, 1);
    CWorld& world = OpenWorld();
    world.StoreAllObjectPositions();
    ExternalObjectInfo record;
    ASSERT_TRUE(m_objects->ReadExternalRecord(0, &record));
    EXPECT_EQ(record.x, 3 * 64 + 10);
    EXPECT_EQ(record.y, 5 * 64 + 20);
    EXPECT_EQ(record.height, 30);
    EXPECT_EQ(record.parent, kLamp);
    // Storing positions replaces place, height and parent but keeps the record's other values.
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemValue), 9);
    ASSERT_TRUE(m_objects->ReadExternalRecord(1, &record));
    EXPECT_EQ(record.x, 1) << "a deleted slot's record is not its own";
}

TEST_F(WorldFileTest, ReopeningReplacesTheFileAndRebuildsCellsAndWindow)
{
    TileMap tiles;
    tiles[{20, 20}] = Tile({Entry(5, 0, 0, 0, kBlock)});
    WriteWorld("other.000", tiles);
    StartManagers();
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kBlock).defaults, 0, 0, 0, 0);
    CWorld& world = OpenWorld();
    world.CenterOn(1280, 1280);
    EXPECT_EQ(m_objects->InstanceCount(), 0);
    // This object belongs to the world being replaced, so it must be gone from the list after the
    // reopen.
    world.AddOverflowEntry(1280, 1280, 0, 0);
    std::vector<std::string> steps;
    TWorldSeams seams;
    // The hook is set from a lambda without captures, which can reach a static variable but not
    // the local vector. The static pointer gives it the way to steps.
    static std::vector<std::string>* s_steps;
    s_steps = &steps;
    seams.loadingStep = [](const char* text) { s_steps->push_back(text); };
    const TWorldSeams previous = ReplaceHooks(g_WorldSeams, seams);

    // The current file is replaced by the copy, then the new one opened.
    world.Reopen("dynamic\\world.000", "other.000");
    // The former hooks go back before steps goes out of scope, since the test's hook would
    // otherwise write through a dangling pointer.
    ReplaceHooks(g_WorldSeams, previous);
    EXPECT_EQ(ReadBinaryFile("dynamic/world.000"), ReadBinaryFile("other.000"));
    EXPECT_EQ(world.GetOverflowCount(), 0);
    EXPECT_EQ(steps, std::vector<std::string>{"try 1"});
    EXPECT_EQ(StampCount(m_cells->Cell(CellIndexAt(1285, 1280)).flags), 1);
    ASSERT_EQ(m_objects->InstanceCount(), 1);
    // Instance positions are relative to the view origin: the block stands at 20 * 64 + 5 = 1285
    // and the view starts at 1280.
    EXPECT_EQ(m_objects->Instance(0)->x, 5);
    EXPECT_EQ(world.ViewOriginX(), 1280);

    world.Close();
    EXPECT_FALSE(world.IsOpen());
    EXPECT_EQ(m_objects->InstanceCount(), 0);
    EXPECT_EQ(m_objects->GetExternalCount(), 0) << "the external-info file is closed too";
    TileRecord tile;
    // On a closed world ReadTile returns 0, the same answer as for a tile outside the world.
    EXPECT_EQ(world.ReadTile(20, 20, &tile), 0);
}

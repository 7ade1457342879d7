/*
 * Checks how changes to a world are recorded and applied again. A track file lists the tiles that
 * differ from a reference world, with their object records, and can be merged into an open world.
 * A delta carries such differences too, and together with the reference and the old object file it
 * rebuilds the changed world.
 */
#include "WorldPassTestSupport.h"

#include <filesystem>

namespace {

using WorldDeltaTest = WorldPassTest;

// Shared by the tests as the unchanged side. Its entries use records 0 to 2, which is why the
// worlds are opened with 3.
const TileMap kReference = {{{1, 1}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 1, 0, kLamp)})},
                            {{7, 300}, Tile({Entry(3, 3, 2, 4, kStep)})}};

TEST_F(WorldDeltaTest, IdenticalWorldsGiveAnEightByteTrackFile)
{
    CWorld& world = OpenTiles(kReference, 3);
    WriteWorld("lock/world.lck", kReference);
    ASSERT_TRUE(world.MakeTrackFile(kWorldFile, "lock\\world.lck", "lock\\world.log"));
    const Bytes track = ReadBinaryFile("lock/world.log");
    ASSERT_EQ(track.size(), 8u);
    EXPECT_EQ(Int32At(track, 4), 0);

    ASSERT_TRUE(world.WriteDelta("lock\\world.lck", "dynamic\\objects.000", "delta.000"));
    const Bytes delta = ReadBinaryFile("delta.000");
    EXPECT_EQ(Int32At(delta, 0), -1);
    EXPECT_EQ(Int32At(delta, 4), -1);
    EXPECT_EQ(Int32At(delta, 8), 0);
}

TEST_F(WorldDeltaTest, FloorHeightAndDeletedSlotChangesAreCarried)
{
    TileMap changed = kReference;
    // The entry flags sit in the top byte of word b, hence the shift by 24.
    changed[{1, 1}].entries[1].b |= uint32_t(kEntryDeleted) << 24;
    changed[{7, 300}].word6 = 40;
    changed[{9, 9}] = Tile({}, 2);
    CWorld& world = OpenTiles(changed, 3);
    WriteWorld("lock/world.lck", kReference);
    ASSERT_TRUE(world.MakeTrackFile(kWorldFile, "lock\\world.lck", "lock\\world.log"));
    const Bytes track = ReadBinaryFile("lock/world.log");
    EXPECT_EQ(Int32At(track, 4), 3);
    // The empty tile's record carries only its header after column and row.
    const size_t first = 8 + 20 + 16 + 2 * 8 + 2 * kExternalRecordSize;
    // Tiles are stored row by row, so (9, 9) comes second, ahead of (7, 300). The offset skips the
    // 8 byte file header and the whole record of (1, 1), whose deleted slot still counts: two
    // slots and two object records.
    EXPECT_EQ(Int32At(track, first), 9);
    EXPECT_EQ(Int32At(track, first + 4), 9);

    ASSERT_TRUE(world.WriteDelta("lock\\world.lck", "dynamic\\objects.000", "delta.000"));
    const Bytes delta = ReadBinaryFile("delta.000");
    ASSERT_TRUE(std::filesystem::copy_file("dynamic/objects.000", "objects.org"));
    ASSERT_TRUE(world.RebuildFromDelta("lock\\world.lck", "objects.org", delta.data(), delta.size()));
    for (const auto& [place, tile] : changed) {
        const TileRecord rebuilt = TileOfFile("world.new", place.first, place.second);
        EXPECT_EQ(rebuilt.count, tile.count);
        EXPECT_EQ(rebuilt.word6, tile.word6);
        EXPECT_EQ(rebuilt.floor, tile.floor);
        for (int32_t i = 0; i < tile.count; ++i)
            EXPECT_EQ(rebuilt.entries[i].b, tile.entries[i].b);
    }
    EXPECT_TRUE(std::filesystem::exists("modify.new"));
    EXPECT_TRUE(std::filesystem::exists("objects.new"));
}

TEST_F(WorldDeltaTest, ATrackFileMergesTilesWithTheirRecordsAndHeaders)
{
    TileMap edited = kReference;
    edited[{1, 1}] = Tile({Entry(9, 9, 2, 3, kLamp)}, 3);
    edited[{1, 1}].word5 = 11;
    CWorld& editor = OpenTiles(edited, 3);
    Record(2, kLamp, {{kSemValue, 42}});
    WriteWorld("lock/world.lck", kReference);
    ASSERT_TRUE(editor.MakeTrackFile(kWorldFile, "lock\\world.lck", "lock\\world.log"));

    // The world is opened again from the reference, so the floor, word 5 and the lamp with value
    // 42 can only come from the track file.
    CWorld& world = OpenTiles(kReference, 3);
    world.MergeTrackFile("lock\\world.log");
    TileRecord tile;
    world.ReadTile(1, 1, &tile);
    EXPECT_EQ(tile.floor, 3);
    EXPECT_EQ(tile.word5, 11);
    int32_t live = 0;
    for (int32_t i = 0; i < tile.count; ++i) {
        // The tile's former objects may remain as deleted slots, so only live ones are counted.
        // The record is looked up through the entry because the merge may give it another number.
        if (EntryDeleted(tile.entries[i].b))
            continue;
        ++live;
        ExternalObjectInfo record;
        m_objects->ReadExternalRecord(EntryExternal(tile.entries[i].a), &record);
        EXPECT_EQ(GetObjectSemantic(record.semantics, kSemValue), 42);
        EXPECT_EQ(EntryParent(tile.entries[i].b), kLamp);
    }
    EXPECT_EQ(live, 1);
}

TEST_F(WorldDeltaTest, DamagedTrackFilesAreRefused)
{
    CWorld& world = OpenTiles(kReference, 3);
    WriteBinaryFile("lock/old.log", {103, 0, 0, 0, 0, 0, 0, 0});
    // The first four bytes are the version. A wrong one is fatal, while the damaged record below
    // ends in a message only.
    const FatalResult result = CatchFatal([&] { world.MergeTrackFile("lock\\old.log"); });
    EXPECT_TRUE(result.raised);
    EXPECT_NE(result.text.find("track file version = 103"), std::string::npos);

    // A record claiming more slots than a tile holds stops the merge.
    Bytes bad = {104, 0, 0, 0, 1, 0, 0, 0};
    Bytes record(20, 0);
    // Byte 14 of the record is the slot count; 200 is far above the 15 entries a tile can hold.
    record[14] = 200;
    bad.insert(bad.end(), record.begin(), record.end());
    WriteBinaryFile("lock/bad.log", bad);
    EXPECT_FALSE(CatchFatal([&] { world.MergeTrackFile("lock\\bad.log"); }).raised);
    EXPECT_TRUE(Shown("is damaged at record 0"));
}

} // namespace

/*
 * Builds small maps on disk, merges them with CMapMerger and examines the files that come out. The
 * fixture packs three sample maps into game files and lists their folders in "Merge/map.dat",
 * which the merger reads first; the tests then add overriding files or change that list. Results
 * are checked at fixed byte offsets in the scratch and merged files, and after unpacking through
 * the global map manager. The sample numbers depend on the map number, so that a record can be
 * traced back to its map.
 */
#include "world/WorldPassTestSupport.h"

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "objects/InventoryManager.h"
#include "objects/MapMerger.h"
#include "world/GameFile.h"
#include "world/MapManager.h"

#include <filesystem>

namespace {

// Writes the values as consecutive 4-byte integers. padTo is a minimum size in bytes, and the
// space behind the last value stays zero: the 11 values of "zannames.000" take 44 bytes and are
// padded to 76, a count and two records of 36.
void WriteInts(const std::string& path, const std::vector<int32_t>& values, size_t padTo = 0)
{
    Bytes bytes(std::max(values.size() * 4, padTo));
    for (size_t i = 0; i < values.size(); ++i)
        PutInt32(bytes, i * 4, values[i]);
    WriteBinaryFile(path, bytes);
}

// Starts from a free record, empties its semantics, sets the given ones and makes 0 its parent.
ExternalObjectInfo MakeRecord(std::vector<std::pair<int, int>> semantics)
{
    ExternalObjectInfo record = FreeExternalRecord();
    record.semantics = {};
    for (auto [bit, value] : semantics)
        SetObjectSemantic(record.semantics, bit, value);
    record.parent = 0;
    return record;
}

// One map's game file "Merge\m{i}\game.sav": a tile of three objects (a
// story object of id 70 + i, a container of inventory 1, a plain one with an
// item statistic), a full tile of fifteen and `inventories` object
// inventories.
void WriteSampleMap(int32_t map, int32_t inventories)
{
    const std::string source = std::string("Merge/src") + std::to_string(map);
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(std::string("Merge/m") + std::to_string(map));
    // Fifteen objects on one tile, so that the test can see whether the last one survives the
    // merge.
    std::vector<TileObjectEntry> full;
    for (int32_t i = 0; i < 15; ++i)
        full.push_back(Entry(i, 0, 3, 0, 0));
    WriteWorld((source + "/world.000").c_str(),
               {{{2, 2}, Tile({Entry(1, 1, 0, 0, 0), Entry(2, 2, 1, 0, 0), Entry(3, 3, 2, 0, 0),
                               Entry(4, 4, 3, 0, 0, kEntryDeleted)})},
                {{5, 5}, Tile(full)}});
    Bytes records(4 * kExternalRecordSize);
    const ExternalObjectInfo made[] = {MakeRecord({{kSemStoryId, 70 + map}}), MakeRecord({{kSemInventory, 1}}),
                                       MakeRecord({{kSemItemStatistic, 9}}), MakeRecord({})};
    for (int i = 0; i < 4; ++i)
        WriteExternalRecordBytes(made[i], &records[size_t(i) * kExternalRecordSize]);
    WriteBinaryFile(source + "/objects.000", records);
    WriteInts(source + "/extfree.000", {0});
    WriteInts(source + "/zanobjects.000", {1, 70 + map, 0});
    // Two name records of nine integers each. The first has the id of the map's story object, the
    // second 99, which no sample map has, to test an id without an object.
    WriteInts(source + "/zannames.000", {2, 70 + map, 0, 0, 0, 0, 0, 0, 0, 0, 99}, 4 + 2 * 36);
    for (const char* base : {"height", "items", "shroud", "books"})
        WriteTextFile(source + "/" + base + ".000", base);
    {
        // The managers live in a block of their own, so they are destroyed before their files are
        // opened for the archive below.
        TInventoryManager objects(nullptr, (source + "/oinvent").c_str(), 1);
        while (objects.GetCount() < inventories)
            objects.CreateInventory();
        TInventoryManager players(nullptr, (source + "/invent").c_str(), 0);
        TInventoryManager monsters(nullptr, (source + "/minvent").c_str(), 2);
    }
    const char* const members[] = {"inventi.000", "inventb.000", "oinventi.000",
                                   "oinventb.000", "minventi.000", "minventb.000"};
    FILE* files[6];
    for (int i = 0; i < 6; ++i)
        files[i] = GameFopen((source + "/" + members[i]).c_str(), "rb");
    WriteArchive((source + "/master.000").c_str(), files, members, 6, nullptr, 0);
    for (FILE* file : files)
        std::fclose(file);
    char folder[32];
    char gameFolder[16];
    std::snprintf(folder, sizeof folder, "Merge\\src%d", map);
    std::snprintf(gameFolder, sizeof gameFolder, "m%d", map);
    // A failed ASSERT leaves only this helper and not its caller: SetUp would go on with the next
    // map, while the test is already marked as failed.
    ASSERT_EQ(PackGameFile("000", "sav", folder, gameFolder), 1);
}

// Writes a location file: two headers of a zero-terminated text and an integer, the second integer
// being the number of locations, then per location x, a fixed 7, the map, the length of the name
// and the name.
void WriteLocations(const std::string& path, int32_t map, const std::vector<std::pair<std::string, int32_t>>& names)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Bytes bytes;
    auto text = [&bytes](const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    };
    auto int32 = [&bytes](int32_t v) {
        bytes.resize(bytes.size() + 4);
        PutInt32(bytes, bytes.size() - 4, v);
    };
    text("Keltaron LocationsV1.0");
    int32(10);
    text("StoryV1.0");
    int32(int32_t(names.size()));
    for (const auto& [name, x] : names) {
        int32(x);
        int32(7);
        int32(map);
        // The length includes the closing zero, so "Well" gives 5. An empty name gives 0 and no
        // text follows, not even the zero.
        int32(int32_t(name.size()) + (name.empty() ? 0 : 1));
        if (!name.empty())
            text(name);
    }
    WriteBinaryFile(path, bytes);
}

// Gives a test three packed maps with 2, 3 and 4 object inventories, so shifted inventory numbers
// differ from map to map. map.dat names one folder per line.
class MapMergerTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t map = 0; map < 3; ++map)
            WriteSampleMap(map, 2 + map);
        WriteTextFile("Merge/map.dat", "m0\nm1\nm2\n");
        WriteTextFile("Merge/eggs.000", "eggs");
        // Drops the boxes shown so far, so that a test sees only its own.
        Boxes().shown.clear();
    }

    // As a member it is constructed before SetUp writes the maps and destroyed after the test
    // body.
    TempDir m_dir;
};

// The merged game file unpacked into "out" through the map manager.
void ExtractMerged()
{
    std::filesystem::create_directories("out");
    std::filesystem::create_directories("local/Anybody");
    // copy_file does not create folders, hence the lines above, and it throws when the target
    // exists, so this can run only once per folder.
    std::filesystem::copy_file("Merge/game.sav", "local/Anybody/game.merged");
    g_MapManager.ExtractMergedMap("game.merged", "out");
    // g_MapManager outlives the test, so the setting must not carry over into the next one.
    g_MapManager.SetMultiMap(0);
}

// A story region file of the folder with one region "Square" at x.
void WriteRegionFile(const std::string& path, int32_t map, double x)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CRegionSet set(kRegionStory);
    // Three corners as pairs of x and y; the 3 below counts points, not numbers. x tells the
    // region files apart.
    const double points[] = {x, 0, x + 64, 0, x + 64, 64};
    const int32_t n = set.AddRegion(points, 3, 0, 0, map);
    set.SetName(n, "Square");
    FILE* file = GameFopen(path.c_str(), "wb");
    set.Write(file);
    std::fclose(file);
}

TEST_F(MapMergerTest, ThreeMapsMergeIntoFourMembers)
{
    // The names clash across the folders in different case, and the nameless entry checks that it
    // is left out. A map of -1 takes its number from the folder the file lies in.
    WriteLocations("Merge/superior/m1/loc.txt", -1, {{"Well", 100}, {"", 5}});
    WriteLocations("Merge/inferior/m0/loc.txt", 0, {{"WELL", 200}, {"Gate", 300}});
    WriteLocations("Merge/superior/master/loc.txt", -1, {{"gate", 400}});
    WriteRegionFile("Merge/inferior/m0/story.reg", -1, 100);
    WriteRegionFile("Merge/superior/m2/story.reg", -1, 900);
    CMapMerger merger;
    ASSERT_EQ(merger.MergeMaps("Merge"), 1);
    EXPECT_EQ(merger.StoryObjectsMerged(), 3);
    // Maps 0, 1 and 2 bring 2, 3 and 4 object inventories.
    EXPECT_EQ(merger.InventoriesMerged(), 9);

    const Bytes game = ReadBinaryFile("Merge/game.sav");
    ASSERT_GT(game.size(), 40u);
    // The length of the title with its closing zero, 24 + 1. The member count therefore lies at 4
    // + 25 = 29.
    EXPECT_EQ(Int32At(game, 0), 25);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&game[4])), "Keltaron Merged Map V1.0");
    EXPECT_EQ(Int32At(game, 29), 4);

    // Map 1's records: the story id renumbered, the inventory shifted by
    // map 0's count, the item statistic gone; map 0's inventory unchanged.
    const Bytes records = ReadBinaryFile("Merge/m1/Scratch/objects.x1");
    // Story id 71 of map 1 becomes 1, and its inventory 1 becomes 3 because map 0 brought 2.
    EXPECT_EQ(GetObjectSemantic(ReadExternalRecordBytes(&records[0]).semantics, kSemStoryId), 1);
    EXPECT_EQ(GetObjectSemantic(ReadExternalRecordBytes(&records[kExternalRecordSize]).semantics, kSemInventory), 3);
    EXPECT_FALSE(HasSemantic(ReadExternalRecordBytes(&records[2 * kExternalRecordSize]).semantics, kSemItemStatistic));
    const Bytes map0 = ReadBinaryFile("Merge/m0/Scratch/objects.x0");
    EXPECT_EQ(GetObjectSemantic(ReadExternalRecordBytes(&map0[kExternalRecordSize]).semantics, kSemInventory), 1);

    // A name record whose id the map lacks gets -1.
    const Bytes names = ReadBinaryFile("Merge/zannames.000");
    // Three maps with two records each. After the count, map 0 fills records 0 and 1, so record 2
    // is the first of map 1 and has the new story id 1.
    EXPECT_EQ(Int32At(names, 0), 6);
    EXPECT_EQ(Int32At(names, 4 + 36), -1);
    EXPECT_EQ(Int32At(names, 4 + 2 * 36), 1);

    ExtractMerged();
    // The deleted slot is dropped and the fifteenth object of the full tile kept.
    ASSERT_TRUE(std::filesystem::exists("out/world.x1"));
    EXPECT_EQ(TileOfFile("out\\world.x1", 5, 5).count, 15);
    EXPECT_EQ(TileOfFile("out\\world.x1", 2, 2).count, 3);

    // Superior "Well" (map -1 in folder m1: map 1) wins over the inferior
    // "WELL"; the superior "gate" in master moves "Gate" to map 3; the
    // nameless location is not merged.
    const Bytes bytes = ReadBinaryFile("out/location.000");
    // Skips the first title with its zero (23), its integer (4) and the second title with its zero
    // (10).
    size_t at = 23 + 4 + 10;
    ASSERT_EQ(Int32At(bytes, at), 2);
    at += 4;
    EXPECT_EQ(Int32At(bytes, at), 100);
    EXPECT_EQ(Int32At(bytes, at + 8), 1);
    // A location is four integers, 16 bytes, followed by its name; "Well" takes 5 with the zero.
    at += 16 + 5;
    EXPECT_EQ(Int32At(bytes, at), 400);
    EXPECT_EQ(Int32At(bytes, at + 8), 3);

    // The superior region replaces the inferior one of the same name.
    CRegionSet merged(kRegionStory);
    FILE* file = GameFopen("out/region.000", "rb");
    ASSERT_NE(file, nullptr);
    merged.Read(file);
    std::fclose(file);
    ASSERT_EQ(merged.Count(), 1);
    // The region was written with map -1 in folder m2.
    EXPECT_EQ(merged.At(0).map, 2);
    EXPECT_EQ(merged.At(0).name, "Square");
}

// The exit code is 0 for a finished merge and 1 for a failed one, in both modes when map.dat is
// missing. The tool is given no folder and works on "Merge".
TEST_F(MapMergerTest, TheToolModesEndWithAnExitCode)
{
    // One map is enough to see the tool end well.
    WriteTextFile("Merge/map.dat", "m0\n");
    EXPECT_EQ(RunMapMergeTool(false), 0);
    std::filesystem::remove("Merge/map.dat");
    Boxes().shown.clear();
    EXPECT_EQ(RunMapMergeTool(false), 1);
    // ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "Cannot merge maps");
    EXPECT_EQ(RunMapMergeTool(true), 1);
}

// One bad entry fails the whole merge, even when a good map such as m0 follows it. A folder
// outside of "Merge" is refused as well. A new merger is used each time, so nothing is left from
// the failure before.
TEST_F(MapMergerTest, MissingListOrGameFileFails)
{
    CMapMerger merger;
    EXPECT_EQ(merger.MergeMaps("Nowhere"), 0);
    WriteTextFile("Merge/map.dat", "m9\nm0\n");
    CMapMerger second;
    EXPECT_EQ(second.MergeMaps("Merge"), 0);
    WriteTextFile("Merge/map.dat", "..\\outside\n");
    CMapMerger third;
    EXPECT_EQ(third.MergeMaps("Merge"), 0);
}

// Map m1 has three empty inventories, and the override file holds three of which only number 2 has
// an item. So one inventory is filled, and the box reports 1 in 3.
TEST_F(MapMergerTest, InventoryOverridesFillEmptyInventories)
{
    {
        std::filesystem::create_directories("Merge/m1/Inventories");
        TInventoryManager overrides(nullptr, "Merge/m1/Inventories/oinvent", 1);
        while (overrides.GetCount() < 3)
            overrides.CreateInventory();
        TInventory* inventory = overrides.GetInventory(2);
        inventory->AddItem(0, 0, 4, ObjectSemantics{}, -1, 0, true);
        // Release tells whether the caller now has to delete the inventory. This happens before
        // the block ends and the manager goes away, so the merger finds the files finished.
        if (inventory->Release(true))
            delete inventory;
    }
    CMapMerger merger;
    ASSERT_EQ(merger.MergeInventories("Merge"), 1);
    EXPECT_TRUE(std::filesystem::exists("Merge/m1/MergedInventories/game.sav"));
    // A map without overrides gets a merged game file too.
    EXPECT_TRUE(std::filesystem::exists("Merge/m0/MergedInventories/game.sav"));
    bool reported = false;
    // All boxes are searched, since the message for m1 need not be the last one shown.
    for (const ShownBox& box : Boxes().shown)
        reported = reported || box.text.find("1 new inventories were merged in 3 inventories.") != std::string::npos;
    EXPECT_TRUE(reported);
}

} // namespace

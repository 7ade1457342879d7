// The key list: "editor\keylist.bin" written and read back, the numbers
// gathered from external-info files and inventories, the refusals of a bad
// file, and the next free number.
#include "objects/InventoryTestSupport.h"

#include "EditorMessages.h"

#include "editor/KeyList.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "world/ExternalObjectInfo.h"
#include "world/MapManager.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Lays the records back to back with no header, so record i starts at i * kExternalRecordSize.
Bytes ExternalFile(const std::vector<ExternalObjectInfo>& records)
{
    Bytes bytes(records.size() * kExternalRecordSize);
    for (size_t i = 0; i < records.size(); ++i)
        WriteExternalRecordBytes(records[i], bytes.data() + i * kExternalRecordSize);
    return bytes;
}

ExternalObjectInfo Placed(std::initializer_list<std::pair<int, int>> values)
{
    ExternalObjectInfo record{};
    record.semantics = Semantics(values);
    record.parent = 1;
    return record;
}

// Door number 66 stays in the record, so a collector that looked at the values and not at the mask
// of -1 would show up as a 66 in the list.
ExternalObjectInfo Unused()
{
    ExternalObjectInfo record = Placed({{kSemDoor, 66}});
    record.semantics.mask = -1;
    return record;
}

class KeyListTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        std::filesystem::create_directories("editor");
    }
    void TearDown() override
    {
        // g_MapManager is global and outlives the fixture, so the mode and the map count go back
        // here, or the next test would inherit multi-map mode. The mode returns to 0, not to a
        // remembered value.
        g_MapManager.SetMultiMap(0);
        g_MapManager.SetMapCount(m_mapCount);
        InventoryTest::TearDown();
    }

    EditorMessageLayer m_messages;
    // Read while the fixture is constructed, before SetUp and the test body, so it holds the count
    // from before a test calls SetMapCount.
    const int32_t m_mapCount = g_MapManager.MapCount();
};

TEST_F(KeyListTest, TheFileHoldsTheCountAndTheNumbersInListOrder)
{
    Bytes file;
    // The first value is the count, 3, and the rest are the numbers. The 9 stands twice, so a list
    // that sorted or dropped duplicates would fail the comparisons below.
    for (const int32_t value : {3, 9, 2, 9})
        AppendInt32(file, value);
    WriteBinaryFile("editor/keylist.bin", file);
    CKeyList list;
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{9, 2, 9}));
    ASSERT_TRUE(list.Save("editor/copy.bin"));
    EXPECT_EQ(ReadBinaryFile("editor/copy.bin"), file);

    // A file shorter than its count gives the numbers it holds, with one
    // message naming it; one without a count or with a negative count
    // gives none; a missing file none and no message.
    const struct {
        const char* name;
        Bytes file;
        // Load's answer. A file cut short still counts as loaded: 5 numbers are promised, eight
        // bytes follow, and the two numbers in them are kept. In the next case the 8 has just two
        // of its four bytes, so only the 7 survives.
        bool loaded;
        std::vector<int32_t> numbers;
        const char* message;
    } cases[] = {
        {"count past the end", {5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, true, {1, 2},
         "editor\\keylist.bin is cut short: 2 of its 5 numbers read"},
        {"last number cut", {3, 0, 0, 0, 7, 0, 0, 0, 8, 0}, true, {7},
         "editor\\keylist.bin is cut short: 1 of its 3 numbers read"},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0}, false, {},
         "editor\\keylist.bin is damaged: no count of numbers"},
        {"no count", {1, 0}, false, {}, "editor\\keylist.bin is damaged: no count of numbers"},
    };
    for (const auto& c : cases) {
        DeleteEditorMessages();
        WriteBinaryFile("editor/keylist.bin", c.file);
        // The same list is loaded again for each case, so the empty result for the negative count
        // also shows that Load drops the 7 left by the case before.
        EXPECT_EQ(list.Load(kKeyListFile), c.loaded) << c.name;
        EXPECT_EQ(list.Numbers(), c.numbers) << c.name;
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{c.message}) << c.name;
    }
    DeleteEditorMessages();
    std::filesystem::remove("editor/keylist.bin");
    EXPECT_FALSE(list.Load(kKeyListFile));
    EXPECT_TRUE(CKeyList().Numbers().empty());
    EXPECT_TRUE(EditorMessageTexts().empty());
}

// The list that numbers new doors comes from the world whenever the file
// cannot be trusted: missing, damaged, cut short or older than the map's
// objects.
TEST_F(KeyListTest, AListOlderThanTheObjectsIsGeneratedFromTheWorld)
{
    Start(3);
    const Bytes objects = ExternalFile({Placed({{kSemDoor, 1}}), Placed({{kSemKey, 2}})});
    const Bytes stale = {1, 0, 0, 0, 9, 0, 0, 0};
    // One time stamp serves both files, so their age difference is exactly ageOfList and does not
    // depend on how fast the test writes. A value of -10 dates the list ten seconds after the
    // objects.
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct {
        const char* name;
        Bytes list;  // empty: no file
        int ageOfList;  // seconds the list is older than the objects
        std::vector<int32_t> numbers;
        int32_t next;
    } cases[] = {
        {"missing", {}, 0, {1, 2}, 3},
        {"older", stale, 10, {1, 2}, 3},
        {"newer", stale, -10, {9}, 1},
        {"cut short", {3, 0, 0, 0, 9, 0, 0, 0}, -10, {1, 2}, 3},
        {"damaged", {0xFF, 0xFF, 0xFF, 0xFF}, -10, {1, 2}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBinaryFile("dynamic/objects.000", objects);
        std::filesystem::last_write_time("dynamic/objects.000", now);
        // Each round saves a list here, so the file is removed first; a case with no bytes then
        // really starts without one, wherever it stands in the table.
        std::filesystem::remove("editor/keylist.bin");
        if (!c.list.empty()) {
            WriteBinaryFile("editor/keylist.bin", c.list);
            std::filesystem::last_write_time("editor/keylist.bin", now - std::chrono::seconds(c.ageOfList));
        }
        CKeyList list;
        // Construction alone does not make a list current, even when the file is newer than the
        // objects; BringUpToDate has to run first.
        EXPECT_FALSE(list.IsCurrent());
        EXPECT_TRUE(list.BringUpToDate());
        EXPECT_TRUE(list.IsCurrent());
        // Compared before NextFreeNumber, which appends the number it hands out and saves the
        // list. With {1, 2} that number is 3; with {9} it is 1, because 9 leaves the low numbers
        // free.
        EXPECT_EQ(list.Numbers(), c.numbers);
        EXPECT_EQ(list.NextFreeNumber(), c.next);
        EXPECT_EQ(CKeyList().Numbers().back(), c.next) << "saved";
    }

    // A world whose objects cannot be read leaves the list not current.
    DeleteEditorMessages();
    std::filesystem::remove("editor/keylist.bin");
    WriteBinaryFile("dynamic/objects.000", Bytes(30, 0));
    CKeyList list;
    EXPECT_FALSE(list.BringUpToDate());
    EXPECT_FALSE(list.IsCurrent());
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Error - wrong filesize"});
    EXPECT_FALSE(std::filesystem::exists("editor/keylist.bin"));
}

TEST_F(KeyListTest, GeneratingGathersPlacedObjectsAndInventoryItems)
{
    Start(3);
    WriteBinaryFile("dynamic/objects.000",
                    ExternalFile({Placed({{kSemDoor, 0}}), Unused(), Placed({{kSemLever, 4}, {kSemKey, 12}}),
                                  Placed({{kSemChest, 300}, {kSemDoor, 8}})}));
    TInventory* inventory = List(0).GetInventory(0);
    ASSERT_NE(inventory, nullptr);
    inventory->AddItem(0, 0, 1, Semantics({{kSemKey, 21}}), -1, 0, true);
    ReleaseInventory(inventory, true);

    CKeyList list;
    ASSERT_TRUE(list.Generate());
    // Per record: door, key, chest, lever; a door numbered 0 counts too.
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{0, 12, 4, 8, 300, 21}));
    // A fresh list reads the default file, so equal numbers mean that Generate has saved its
    // result. The next free number is 1: a used 0 does not shift the start.
    CKeyList read;
    EXPECT_EQ(read.Numbers(), list.Numbers()) << "saved";
    EXPECT_EQ(read.NextFreeNumber(), 1);
}

TEST_F(KeyListTest, AFailedCollectionIsToldAndSavesNothing)
{
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"57 bytes", [] {
             Bytes bytes = ExternalFile({Placed({{kSemKey, 5}}), Placed({{kSemKey, 6}})});
             bytes.push_back(0);
             return bytes;
         }(),
         "Error - wrong filesize"},
        {"missing", {}, "Error opening dynamic\\objects.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteEditorMessages();
        // A known list is in place before each failure; the last check compares it byte for byte,
        // so a changed list written by Generate would show.
        WriteBinaryFile("editor/keylist.bin", {1, 0, 0, 0, 77, 0, 0, 0});
        if (c.file.empty())
            std::filesystem::remove("dynamic/objects.000");
        else
            WriteBinaryFile("dynamic/objects.000", c.file);
        CKeyList list;
        EXPECT_FALSE(list.Generate());
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadBinaryFile("editor/keylist.bin"), Bytes({1, 0, 0, 0, 77, 0, 0, 0}));
    }

    // Two records of 56 bytes give both numbers.
    WriteBinaryFile("dynamic/objects.000", ExternalFile({Placed({{kSemKey, 5}}), Placed({{kSemKey, 6}})}));
    // The constructor loads the 77 from the file the loop left behind. CollectFromFile adds to the
    // numbers already held, which gives 77, 5, 6.
    CKeyList list;
    EXPECT_TRUE(list.CollectFromFile("dynamic\\objects.000"));
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{77, 5, 6}));
}

TEST_F(KeyListTest, MultiMapModeGathersTheMapFilesOfTheGamesMaps)
{
    // A game of two maps has two map files, one of five has five; each is
    // read, the working file of the single map is not.
    g_MapManager.SetMultiMap(1);
    WriteBinaryFile("dynamic/objects.000", ExternalFile({Placed({{kSemKey, 99}})}));
    for (const int maps : {2, 5}) {
        SCOPED_TRACE(maps);
        DeleteEditorMessages();
        for (int map = 0; map < 5; ++map)
            std::filesystem::remove("dynamic/objects.x" + std::to_string(map));
        std::vector<int32_t> expected;
        for (int map = 0; map < maps; ++map) {
            WriteBinaryFile("dynamic/objects.x" + std::to_string(map), ExternalFile({Placed({{kSemKey, 10 + map}})}));
            expected.push_back(10 + map);
        }
        g_MapManager.SetMapCount(maps);
        // In the second round the constructor loads the 10 and 11 saved by the first. Generate has
        // to discard them, or the list would read 10, 11, 10, 11, 12 and so on.
        CKeyList list;
        EXPECT_TRUE(list.Generate());
        EXPECT_EQ(list.Numbers(), expected);
        EXPECT_TRUE(EditorMessageTexts().empty());
    }
    CKeyList list;

    // A missing map file is told; the others are still read.
    std::filesystem::remove("dynamic/objects.x2");
    // The 12 was loaded from the last saved list, so its absence shows that the numbers were
    // rebuilt. A false result can go with a partly filled list, so a caller has to check it.
    EXPECT_FALSE(list.Generate());
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{10, 11, 13, 14}));
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Error opening dynamic\\objects.x2"});
}

TEST_F(KeyListTest, TheNextFreeNumberFillsTheFirstGapAboveTheUsedRun)
{
    // Counting starts at 1 and takes the first number not in use, whatever the order: {5, 0, 2, 1}
    // has 1 and 2, so 3 is given although 5 is taken. Repeated numbers count once, and 0 and
    // negative ones do not matter.
    const struct {
        std::vector<int32_t> used;
        int32_t next;
    } cases[] = {
        {{}, 1}, {{2, 3}, 1}, {{1, 2, 3}, 4}, {{5, 0, 2, 1}, 3}, {{1, 1, 2}, 3}, {{-4, 1}, 2},
    };
    for (const auto& c : cases) {
        Bytes file;
        AppendInt32(file, int32_t(c.used.size()));
        for (const int32_t value : c.used)
            AppendInt32(file, value);
        WriteBinaryFile("editor/keylist.bin", file);
        CKeyList list;
        EXPECT_EQ(list.NextFreeNumber(), c.next) << testing::PrintToString(c.used);
        CKeyList saved;
        EXPECT_EQ(saved.Numbers().size(), c.used.size() + 1);
        EXPECT_EQ(saved.Numbers().back(), c.next) << "kept in the file";
    }
}

} // namespace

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

#include <filesystem>
#include <string>
#include <vector>

namespace {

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
        g_MapManager.SetMultiMap(0);
        InventoryTest::TearDown();
    }

    EditorMessageLayer m_messages;
};

TEST_F(KeyListTest, TheFileHoldsTheCountAndTheNumbersInListOrder)
{
    Bytes file;
    for (const int32_t value : {3, 9, 2, 9})
        AppendInt32(file, value);
    WriteBinaryFile("editor/keylist.bin", file);
    CKeyList list;
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{9, 2, 9}));
    ASSERT_TRUE(list.Save("editor/copy.bin"));
    EXPECT_EQ(ReadBinaryFile("editor/copy.bin"), file);

    // A count the file cannot hold is refused, and so is a missing file.
    const struct {
        const char* name;
        std::vector<int32_t> values;
    } bad[] = {{"count past the end", {5, 1, 2}}, {"negative count", {-1, 4}}};
    for (const auto& c : bad) {
        Bytes damaged;
        for (const int32_t value : c.values)
            AppendInt32(damaged, value);
        WriteBinaryFile("editor/keylist.bin", damaged);
        EXPECT_FALSE(list.Load(kKeyListFile)) << c.name;
        EXPECT_TRUE(list.Numbers().empty()) << c.name;
    }
    std::filesystem::remove("editor/keylist.bin");
    EXPECT_FALSE(list.Load(kKeyListFile));
    EXPECT_TRUE(CKeyList().Numbers().empty());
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
    CKeyList list;
    EXPECT_TRUE(list.CollectFromFile("dynamic\\objects.000"));
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{77, 5, 6}));
}

TEST_F(KeyListTest, MultiMapModeGathersTheFiveMapFiles)
{
    g_MapManager.SetMultiMap(1);
    for (int map = 0; map < 5; ++map)
        WriteBinaryFile("dynamic/objects.x" + std::to_string(map), ExternalFile({Placed({{kSemKey, 10 + map}})}));
    WriteBinaryFile("dynamic/objects.000", ExternalFile({Placed({{kSemKey, 99}})}));
    CKeyList list;
    ASSERT_TRUE(list.Generate());
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{10, 11, 12, 13, 14}));

    // A missing map file is told; the others are still read.
    std::filesystem::remove("dynamic/objects.x2");
    EXPECT_FALSE(list.Generate());
    EXPECT_EQ(list.Numbers(), (std::vector<int32_t>{10, 11, 13, 14}));
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Error opening dynamic\\objects.x2"});
}

TEST_F(KeyListTest, TheNextFreeNumberFillsTheFirstGapAboveTheUsedRun)
{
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

/*
 * Exercises the numbered lists of inventories, each kept in an index file of fixed-size records
 * and a data file of entries, and the operations that walk a list's items. An inventory is loaded
 * on request and shared by reference count; a change reaches the list on release, and Flush
 * replaces the files on disk. For this reason the tests close their scopes before flushing or
 * running an operation over a list, and fetch the inventory again to see the result. Items that
 * are containers name their contents by an index into another list.
 */
#include "InventoryTestSupport.h"

#include "core/RecordFile.h"
#include "objects/WorldPassHooks.h"
#include "world/MapUpdateHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using InventoryListTest = InventoryTest;

// The name comes as an owning pointer that is null for an index outside the list; turning it into
// a string lets the tests compare both outcomes alike.
std::string NameOf(TInventoryManager& list, int32_t index)
{
    auto name = list.GetInventoryName(index);
    return name ? std::string(name.get()) : std::string("<none>");
}

InventoryIndexRecord IndexRecordOnDisk(const char* path, int32_t index)
{
    const Bytes bytes = ReadBinaryFile(path);
    EXPECT_GE(bytes.size(), size_t(index + 1) * kInventoryIndexRecordSize);
    // Records have a fixed size, so record n starts at byte n × kInventoryIndexRecordSize, with no
    // header before the first.
    return ReadInventoryIndexRecord(bytes.data() + size_t(index) * kInventoryIndexRecordSize);
}

TEST_F(InventoryListTest, AFreshStartMakesTheListFilesWithRoot)
{
    Start(4);
    for (int32_t list = 0; list < kInventoryListCount; ++list) {
        EXPECT_EQ(List(list).GetCount(), 1);
        EXPECT_EQ(NameOf(List(list), 0), "Root");
        EXPECT_EQ(List(list).GetEntryCount(0), 0);
        EXPECT_EQ(List(list).ListNumber(), list);
    }
    StopLists();
    for (const char* base : {"dynamic/invent", "dynamic/oinvent", "dynamic/minvent"}) {
        const std::string index = std::string(base) + "i.000";
        EXPECT_EQ(std::filesystem::file_size(index), size_t(kInventoryIndexRecordSize));
        EXPECT_EQ(std::filesystem::file_size(std::string(base) + "b.000"), 0u);
        const InventoryIndexRecord root = IndexRecordOnDisk(index.c_str(), 0);
        EXPECT_EQ(root.dataOffset, 0);
        EXPECT_EQ(root.entryCount, 0);
        EXPECT_EQ(root.free, 0);
        EXPECT_STREQ(root.name, "Root");
    }
}

TEST_F(InventoryListTest, AskingPastTheEndAppendsUnnamedInventoriesUpToTheIndex)
{
    Start(4);
    TInventoryManager& list = List(0);
    EXPECT_EQ(list.CreateInventory(), 1);
    EXPECT_EQ(list.CreateInventory(), 2);
    ASSERT_EQ(list.GetCount(), 3);

    // With a count of 3, asking for index 5 appends records 3, 4 and 5 but loads only the last.
    // Records appended this way are named after their index, while CreateInventory gives the name
    // "Dummy".
    TInventory* inventory = list.GetInventory(5);
    EXPECT_EQ(inventory->Index(), 5);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.ReferenceCount(5), 1);
    EXPECT_EQ(NameOf(list, 2), "Dummy");
    for (int32_t n = 3; n <= 5; ++n) {
        EXPECT_EQ(NameOf(list, n), "Unnamed " + std::to_string(n));
        EXPECT_EQ(list.GetEntryCount(n), 0);
    }
    EXPECT_TRUE(list.IsLoaded(5));
    EXPECT_FALSE(list.IsLoaded(4));
    EXPECT_EQ(NameOf(list, 6), "<none>");
    // Release returns true when the last reference is gone, and the caller then has to delete the
    // inventory.
    EXPECT_TRUE(inventory->Release(false));
    delete inventory;
    EXPECT_FALSE(list.IsLoaded(5));
}

TEST_F(InventoryListTest, InventoriesAreSharedByReferenceCount)
{
    Start(4);
    TInventoryManager& list = List(0);
    TInventory* first = list.GetInventory(0);
    TInventory* second = list.GetInventory(0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(list.ReferenceCount(0), 2);
    // One holder remains, so the object, which both variables point to, must not be deleted yet.
    EXPECT_FALSE(first->Release(false));
    EXPECT_TRUE(list.IsLoaded(0));
    EXPECT_TRUE(second->Release(false));
    delete second;
    EXPECT_FALSE(list.IsLoaded(0));
    const FatalResult fatal = CatchFatal([&] { list.DropReference(0); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Negative reference count in ~TInventory");
}

TEST_F(InventoryListTest, CreatedInventoriesAreDummiesThatStayUnloaded)
{
    Start(4);
    TInventoryManager& list = List(2);
    while (list.GetCount() < 7)
        list.CreateInventory();
    EXPECT_EQ(list.CreateInventory(), 7);
    EXPECT_EQ(NameOf(list, 7), "Dummy");
    EXPECT_FALSE(list.IsLoaded(7));
    // No record is free, so the answer is the count, the index at which the next one would be
    // appended.
    EXPECT_EQ(list.FindFreeIndex(), 8);
}

TEST_F(InventoryListTest, FreedRecordsAreReusedForNewInventories)
{
    Start(4);
    TInventoryManager& list = List(0);
    for (int n = 0; n < 4; ++n)
        list.CreateInventory();
    list.FreeInventory(3);
    list.FreeInventory(2);
    EXPECT_EQ(list.FindFreeIndex(), 2);
    // Asking for the index equal to the count means a new inventory: freed record 2 is taken
    // before the list grows, and the count stays 5.
    TInventory* reused = list.GetInventory(list.GetCount());
    EXPECT_EQ(reused->Index(), 2);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.FindFreeIndex(), 3);
    ReleaseInventory(reused, false);
    TInventory* next = list.GetInventory(list.GetCount());
    EXPECT_EQ(next->Index(), 3);
    ReleaseInventory(next, false);
    EXPECT_EQ(list.FindFreeIndex(), 5);
}

TEST_F(InventoryListTest, AnAbsurdIndexIsRefusedAndGivesANewInventoryAtTheEnd)
{
    Start(4);
    TInventoryManager& list = List(0);
    Boxes().shown.clear();
    for (int32_t beyond : {-5, kMaxInventoryAppend + 1, 1 << 29}) {
        const int32_t count = list.GetCount();
        // The limit applies to the distance past the end, so positive values are added to the
        // count, while -5 is asked for as it stands. Each refusal shows one box and appends a
        // single record, whatever the size asked for.
        const int32_t asked = beyond < 0 ? beyond : count + beyond;
        TInventory* inventory = list.GetInventory(asked);
        EXPECT_EQ(inventory->Index(), count) << asked;
        EXPECT_EQ(list.GetCount(), count + 1) << asked;
        ReleaseInventory(inventory, false);
    }
    EXPECT_EQ(Boxes().shown.size(), 3u);
}

TEST_F(InventoryListTest, EntriesSurviveTheListFilesAndLoseTheCarriedPicture)
{
    Start(4);
    TInventory* written = List(2).GetInventory(1);
    ObjectSemantics semantics = Semantics({{kSemCount, 12}, {kSemCanCarry, 300}, {kSemKey, 7}});
    written->AddItem(20, 30, 3, semantics, -1, 0, false);
    written->AddItem(40, 50, 2, Semantics({}), 4, 1, true);
    ReleaseInventory(written, true);
    // Stopping and starting again makes the entries below come from the files; count and key
    // return, while kSemCanCarry is left out.
    Stop();
    Start(4);
    HeldInventory inventory(List(2), 1);
    ASSERT_EQ(inventory->EntryCount(), 2);
    const TInventoryItem& first = inventory->Item(0);
    EXPECT_EQ(first.x, 20);
    EXPECT_EQ(first.y, 30);
    EXPECT_EQ(first.objectType, 3);
    EXPECT_EQ(first.slot, -1);
    EXPECT_EQ(first.counter, 1);
    EXPECT_EQ(GetObjectSemantic(first.semantics, kSemCount), 12);
    EXPECT_EQ(GetObjectSemantic(first.semantics, kSemKey), 7);
    EXPECT_FALSE(HasSemantic(first.semantics, kSemCanCarry));
    EXPECT_EQ(inventory->Item(1).slot, 4);
    EXPECT_EQ(inventory->Item(1).state, 1);
    EXPECT_EQ(List(2).GetEntryCount(1), 2);
}

TEST_F(InventoryListTest, AChangeReleasedWithoutTheFlagIsStillWritten)
{
    Start(4);
    TInventory* inventory = List(0).GetInventory(0);
    inventory->AddItem(0, 0, 1, Semantics({}), -1, 0, false);
    ReleaseInventory(inventory, false);
    EXPECT_EQ(List(0).GetEntryCount(0), 1);
    HeldInventory again(List(0), 0);
    EXPECT_EQ(again->EntryCount(), 1);
}

TEST_F(InventoryListTest, ACountWithoutDataReadsAsAnEmptyInventory)
{
    Start(4);
    List(0).CreateInventory();
    // Record 1 claims three entries but owns no bytes.
    TBufferedRamFile& file = List(0).RecordFile();
    uint8_t bytes[kInventoryIndexRecordSize];
    void* record = bytes;
    ASSERT_EQ(file.ReadRecord(1, &record), 0);
    InventoryIndexRecord damaged = ReadInventoryIndexRecord(bytes);
    // Only the count is changed, straight in the record file and past the inventory objects, so
    // the record and its data disagree when the inventory is loaded.
    damaged.entryCount = 3;
    WriteInventoryIndexRecord(damaged, bytes);
    ASSERT_EQ(file.WriteRecord(1, bytes), 0);
    // Loading must not believe the count: there are no bytes to read three entries from, so it
    // ends with none.
    HeldInventory inventory(List(0), 1);
    EXPECT_EQ(inventory->EntryCount(), 0);
}

// The two files hold one list: with either missing, both start again with
// the single record "Root".
TEST_F(InventoryListTest, AMissingFileStartsTheListAgainWithRoot)
{
    for (const char* missing : {"dynamic/inventi.000", "dynamic/inventb.000"}) {
        Start(4);
        // Indexes 1 to 3 each lie one past the end when asked for, so each request appends, which
        // makes 4 records with Root. The second round starts from the fresh list the first one
        // left.
        for (int32_t n = 1; n <= 3; ++n) {
            TInventory* written = List(0).GetInventory(n);
            written->AddItem(0, 0, 1, Semantics({{kSemCount, 5}}), -1, 0, false);
            ReleaseInventory(written, true);
        }
        Stop();
        ASSERT_EQ(std::filesystem::file_size("dynamic/inventi.000"), 4u * kInventoryIndexRecordSize);
        std::filesystem::remove(missing);
        Start(4);
        EXPECT_EQ(List(0).GetCount(), 1) << missing;
        EXPECT_EQ(NameOf(List(0), 0), "Root") << missing;
        EXPECT_EQ(List(0).GetEntryCount(0), 0) << missing;
        Stop();
        EXPECT_EQ(std::filesystem::file_size("dynamic/inventi.000"), size_t(kInventoryIndexRecordSize)) << missing;
        EXPECT_EQ(std::filesystem::file_size("dynamic/inventb.000"), 0u) << missing;
    }
}

// The map update pass hands a container's owner to every item of its
// contents through the installed hook.
TEST_F(InventoryListTest, TheMapUpdateHookGivesTheContentsTheirOwner)
{
    CHookSnapshot hooks;
    InstallWorldPassHooks();
    Start(4);
    const int32_t contents = List(kContainerList).CreateInventory();
    TInventory* filled = List(kContainerList).GetInventory(contents);
    filled->AddItem(0, 0, 1, Semantics({{kSemProperty, 5}}), -1, 0, false);
    filled->AddItem(0, 0, 2, Semantics({}), -1, 0, false);
    ReleaseInventory(filled, true);
    struct Case {
        int32_t owner;
        int32_t expected; // -1: no owner
    };
    // The first item carries 5 beforehand and the second nothing; owner 7 must overwrite the one
    // and be added to the other, and owner -1 removes the semantic from both.
    for (const Case& c : {Case{7, 7}, Case{-1, -1}}) {
        g_MapUpdateHooks.setContentsOwner(contents, c.owner);
        HeldInventory held(List(kContainerList), contents);
        ASSERT_EQ(held->EntryCount(), 2);
        for (int32_t n = 0; n < 2; ++n) {
            const ObjectSemantics& item = held->Item(n).semantics;
            EXPECT_EQ(HasSemantic(item, kSemProperty) ? GetObjectSemantic(item, kSemProperty) : -1, c.expected)
                << n << " owner " << c.owner;
        }
    }
    // No inventory of that index: nothing happens.
    g_MapUpdateHooks.setContentsOwner(0, 3);
    // The hook must leave the count alone here, whereas GetInventory with an index equal to the
    // count would append a record.
    g_MapUpdateHooks.setContentsOwner(List(kContainerList).GetCount(), 3);
    EXPECT_EQ(List(kContainerList).GetCount(), contents + 1);
}

TEST_F(InventoryListTest, AFailedSaveLeavesThePreviousListFilesWhole)
{
    Start(4);
    {
        HeldInventory inventory(List(0), 0);
        inventory->AddItem(0, 0, 1, Semantics({{kSemCount, 5}}), -1, 0, false);
    }
    // The block above ends first, so that the inventory is released and its entry is in the list
    // before the flush.
    List(0).Flush();
    const Bytes data = ReadBinaryFile("dynamic/inventb.000");
    const Bytes index = ReadBinaryFile("dynamic/inventi.000");
    {
        HeldInventory inventory(List(0), 0);
        inventory->AddItem(0, 0, 2, Semantics({}), -1, 0, false);
        inventory->AddItem(0, 0, 3, Semantics({}), -1, 0, false);
    }
    // The index file cannot be replaced: the save fails half way.
    std::filesystem::create_directories("dynamic/inventi.000.tmp/block");
    // The directory just made has the temporary file's name, and since it is not empty a plain
    // remove cannot clear it out of the way.
    const FatalResult fatal = CatchFatal([&] { List(0).Flush(); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_NE(fatal.text.find("inventi.000"), std::string::npos);
    // Stopping while the directory still blocks the index keeps any save made on the way out from
    // replacing it; removing the directory first could let the new index through.
    Stop();
    std::filesystem::remove_all("dynamic/inventi.000.tmp");
    // The data file was already replaced; the old index still finds its
    // inventories in it, whole.
    EXPECT_EQ(ReadBinaryFile("dynamic/inventi.000"), index);
    Start(4);
    HeldInventory inventory(List(0), 0);
    // The two items added after the first flush are lost, and the old offset still reaches the
    // item with count 5.
    ASSERT_EQ(inventory->EntryCount(), 1);
    EXPECT_EQ(GetObjectSemantic(inventory->Item(0).semantics, kSemCount), 5);
    (void)data;
}

TEST_F(InventoryListTest, AssigningContainersDropsStrayGeneratedItemsAndGivesContents)
{
    Start(4);
    {
        HeldInventory inventory(List(0), 0);
        inventory->AddItem(0, 0, 1, Semantics({{kSemGenerated, 0}}), -1, 0, true);
        inventory->AddItem(0, 0, 1, Semantics({{kSemGenerated, 0}, {kSemTreasure, 0}, {kSemKey, 1}}), -1, 0, true);
        inventory->AddItem(0, 0, 2, Semantics({{kSemInventory, 0}}), -1, 0, true);
        inventory->AddItem(0, 0, 1, Semantics({{kSemGenerated, 0}, {kSemKey, 2}}), -1, 0, true);
    }
    const int32_t containers = List(1).GetCount();
    // Of the four items, the first and last are generated without being treasure and go; the
    // second is treasure as well and stays. The container's 0 is replaced by the index of a fresh
    // record in list 1, which is that list's former count.
    List(0).AssignContainerInventories();
    HeldInventory inventory(List(0), 0);
    ASSERT_EQ(inventory->EntryCount(), 2);
    EXPECT_TRUE(HasSemantic(inventory->Item(0).semantics, kSemTreasure));
    EXPECT_EQ(GetObjectSemantic(inventory->Item(1).semantics, kSemInventory), containers);
    EXPECT_EQ(List(1).GetCount(), containers + 1);
    EXPECT_EQ(NameOf(List(1), containers), "Dummy");
}

TEST_F(InventoryListTest, StrippingRemovesTreasureAndGeneratedMarks)
{
    Start(4);
    {
        HeldInventory inventory(List(2), 0);
        inventory->AddItem(0, 0, 1, Semantics({{kSemGenerated, 0}, {kSemTreasure, 0}, {kSemKey, 4}}), -1, 0, true);
    }
    // Unlike the container pass, this keeps the item itself and removes only the two marks, so its
    // key 4 remains.
    List(2).StripItemSemantics();
    HeldInventory inventory(List(2), 0);
    const ObjectSemantics& semantics = inventory->Item(0).semantics;
    EXPECT_FALSE(HasSemantic(semantics, kSemGenerated));
    EXPECT_FALSE(HasSemantic(semantics, kSemTreasure));
    EXPECT_EQ(GetObjectSemantic(semantics, kSemKey), 4);
}

TEST_F(InventoryListTest, RefreshingRebuildsItemsFromTheirTypesKeepingInstanceValues)
{
    TypeSetup arrows;
    arrows.defaults = Semantics({{kSemValue, 3}, {kSemSlot, 2}});
    TypeSetup bag;
    bag.defaults = Semantics({{kSemInventory, 0}});
    Start(4, {{1, arrows}, {2, bag}});
    const int32_t contents = List(1).GetCount();
    {
        // The index equals the count, so this request appends the record for the bag's contents.
        HeldInventory inside(List(1), contents);
        inside->AddItem(0, 0, 3, Semantics({}), -1, 0, true);
    }
    {
        HeldInventory inventory(List(0), 0);
        inventory->AddItem(0, 0, 1, Semantics({{kSemCount, 12}, {kSemLever, 3}, {kSemValue, 9}}), -1, 0, true);
        inventory->AddItem(0, 0, 2, Semantics({{kSemProperty, 42}, {kSemInventory, contents}}), -1, 0, true);
        inventory->AddItem(0, 0, 2, Semantics({}), -1, 0, true);
    }
    // Count 12 and value 9 of the arrows are kept, 9 winning over the type's 3; slot 2 is filled
    // in from the type, and the lever is dropped.
    List(0).RefreshItemSemantics();
    HeldInventory inventory(List(0), 0);
    const ObjectSemantics& arrowsNow = inventory->Item(0).semantics;
    EXPECT_EQ(GetObjectSemantic(arrowsNow, kSemCount), 12);
    EXPECT_EQ(GetObjectSemantic(arrowsNow, kSemValue), 9);
    EXPECT_EQ(GetObjectSemantic(arrowsNow, kSemSlot), 2);
    EXPECT_FALSE(HasSemantic(arrowsNow, kSemLever));
    const ObjectSemantics& bagNow = inventory->Item(1).semantics;
    EXPECT_EQ(GetObjectSemantic(bagNow, kSemInventory), contents);
    EXPECT_EQ(GetObjectSemantic(bagNow, kSemProperty), 42);
    // A bag without contents gets the list's next record.
    EXPECT_EQ(GetObjectSemantic(inventory->Item(2).semantics, kSemInventory), contents + 1);
    HeldInventory inside(List(1), contents);
    // The bag's 42 is passed on to the item inside it, which had none.
    EXPECT_EQ(GetObjectSemantic(inside->Item(0).semantics, kSemProperty), 42);
}

} // namespace

/*
 * Checks the object manager's store of external records: fixed 28-byte entries in one file, beside
 * a second file that lists free entries for reuse. The tests write these files, start a manager on
 * them and compare raw bytes after the calls, so the file form is fixed as well as the behaviour.
 * Freeing marks a record and lists its index; allocating takes an index from the list or lengthens
 * the file. Later tests cover the repair of the list, and the delta that turns a saved copy of the
 * record file into the current one.
 */
#include "support/HookSupport.h"
#include "objects/ObjectTestSupport.h"

#include "world/ObjectSeams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Different values tell records apart. A parent beyond the types started, such as 9 with four
// types, makes a record that the start-up check rejects.
ExternalObjectInfo UsedRecord(int32_t parent, int value = 1)
{
    ExternalObjectInfo record{};
    SetObjectSemantic(record.semantics, kSemValue, value);
    record.x = 100;
    record.y = 200;
    record.height = 3;
    record.parent = uint16_t(parent);
    return record;
}

Bytes RecordBytes(const ExternalObjectInfo& record)
{
    Bytes bytes(kExternalRecordSize);
    WriteExternalRecordBytes(record, bytes.data());
    return bytes;
}

// Lays the records end to end without a header, so a record's index times the record size is its
// place in the file and the count follows from the length.
void WriteRecords(const std::vector<ExternalObjectInfo>& records, const char* path = "dynamic/objects.000")
{
    Bytes file;
    for (const ExternalObjectInfo& record : records) {
        const Bytes bytes = RecordBytes(record);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    WriteBinaryFile(path, file);
}

Bytes RecordInFile(int32_t index, const char* path = "dynamic/objects.000")
{
    const Bytes file = ReadBinaryFile(path);
    return Bytes(file.begin() + index * kExternalRecordSize, file.begin() + (index + 1) * kExternalRecordSize);
}

// The list on disk is a count and then that many int32 entries, with -1 for an empty slot; empty
// slots are counted too.
Bytes FreeListBytes(const std::vector<int32_t>& list)
{
    Bytes bytes(4 * (list.size() + 1));
    PutInt32(bytes, 0, int32_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        PutInt32(bytes, 4 * (i + 1), list[i]);
    return bytes;
}

const Bytes kFreeBytes(kExternalRecordSize, 0xFF);

std::vector<int32_t> g_droppedStoryObjects;

// Called through the hook in g_ObjectSeams. A plain function has no state of its own, so the
// indexes go to a global, which a test must empty first.
void DropStoryObject(int32_t index)
{
    g_droppedStoryObjects.push_back(index);
}

class ExternalInfoTest : public ObjectWorldTest {
protected:
    // Four object types; the records and free list given.
    CObjectManager& StartWith(const std::vector<ExternalObjectInfo>& records, const std::vector<int32_t>& freeList)
    {
        WriteParents(DefaultParents(4));
        WriteRecords(records);
        EXPECT_TRUE(WriteExternalFreeList("dynamic\\extfree.000", freeList));
        return Start(4);
    }
};

} // namespace

TEST_F(ExternalInfoTest, RecordsAre28BytesAndAFreeOneIsAll0xFF)
{
    CObjectManager& objects = StartWith({UsedRecord(1), UsedRecord(2)}, {});
    ObjectSemantics semantics{};
    // The key 0x0102 is stored as the bytes 1, 2, high byte first. Locked has the value 0 but
    // still sets its mask bit: presence is kept in the mask, apart from the value.
    SetObjectSemantic(semantics, kSemKey, 0x0102);
    SetObjectSemantic(semantics, kSemLocked, 0);
    objects.StoreExternalInfo(1, semantics, 40000, 300, -2, 3);
    // The 4-byte mask comes first, the values start at byte 4 and the position at byte 20: 40000
    // is 0x9C40, written 0x40, 0x9C, and the height -2 is 0xFE, 0xFF.
    EXPECT_EQ(RecordInFile(1), (Bytes{0x10, 0, 0x20, 0, 1, 2, 0,    0,    0, 0, 0, 0, 0, 0,
                                      0,    0, 0,    0, 0, 0, 0x40, 0x9C, 44, 1, 0xFE, 0xFF, 3, 0}));
    ExternalObjectInfo record;
    ASSERT_TRUE(objects.ReadExternalRecord(1, &record));
    EXPECT_EQ(record.x, 40000) << "positions read back unsigned";
    EXPECT_EQ(record.y, 300);
    EXPECT_EQ(record.height, -2);
    EXPECT_EQ(record.parent, 3);
    EXPECT_EQ(objects.GetExternalMask(1), 0x200010);
    EXPECT_EQ(objects.GetExternalMask(-1), 0);
    EXPECT_EQ(objects.GetExternalCount(), 2);

    objects.FreeExternalInfo(1);
    EXPECT_EQ(RecordInFile(1), kFreeBytes);
    EXPECT_EQ(objects.GetExternalMask(1), -1);
    ASSERT_TRUE(objects.ReadExternalRecord(1, &record));
    EXPECT_TRUE(IsFreeRecord(record));

    // Beyond the end there is nothing: a free record, and false.
    record = UsedRecord(1);
    EXPECT_FALSE(objects.ReadExternalRecord(2, &record));
    EXPECT_TRUE(IsFreeRecord(record));
    EXPECT_FALSE(objects.ReadExternalRecord(-5, &record));
    std::vector<ExternalObjectInfo> two(2);
    EXPECT_TRUE(objects.ReadExternalRecords(0, 2, two.data()));
    // Record 1 is there but 2 is not, and a block that comes up short counts as failed. The block
    // from 0 succeeds although record 1 is free; being free is not an error.
    EXPECT_FALSE(objects.ReadExternalRecords(1, 2, two.data()));

    // A record written past the end leaves free records in the gap, never zero ones.
    objects.StoreExternalInfo(4, semantics, 1, 2, 3, 0);
    // Zero bytes would read as a used record of type 0, so the gap at 2 and 3 needs the free mark.
    EXPECT_EQ(objects.GetExternalCount(), 5);
    EXPECT_EQ(RecordInFile(2), kFreeBytes);
    EXPECT_EQ(RecordInFile(3), kFreeBytes);
    EXPECT_EQ(objects.GetExternalMask(4), 0x200010);
}

TEST_F(ExternalInfoTest, InventoryPicturesNeverStayInARecord)
{
    CObjectManager& objects = StartWith({UsedRecord(1, 7), UsedRecord(2, 8)}, {});
    CObjectInstance* instance = objects.NewInstance(1);
    EXPECT_EQ(objects.ReadExternalInfo(instance), -1) << "no external index";
    instance->externalIndex = 0;
    SetObjectSemantic(instance->semantics, kSemCanCarry, 55);
    SetObjectSemantic(instance->semantics, kSemValue, 9);
    ASSERT_EQ(objects.WriteExternalInfo(instance), 0);
    EXPECT_FALSE(HasSemantic(instance->semantics, kSemCanCarry)) << "the instance loses it too";
    ExternalObjectInfo record;
    objects.ReadExternalRecord(0, &record);
    EXPECT_EQ(record.semantics.mask, 1 << kSemValue);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemValue), 9);
    EXPECT_EQ(record.x, 100) << "position, height and type stay as they were";
    EXPECT_EQ(record.parent, 1);

    // Stored whole by StoreInstanceInfo; every read removes it.
    SetObjectSemantic(instance->semantics, kSemCanCarry, 55);
    objects.StoreInstanceInfo(instance, 10, 20, 30, 2);
    // Raw bytes are compared because a read through the manager would hide the picture. The
    // position is checked as one little-endian word with y in the upper half: 20 << 16 | 10.
    EXPECT_EQ(Int32At(RecordInFile(0), 0), 1 << kSemValue | 1 << kSemCanCarry);
    EXPECT_EQ(Int32At(RecordInFile(0), 20), 20 << 16 | 10);
    instance->semantics = ObjectSemantics{};
    ASSERT_EQ(objects.ReadExternalInfo(instance), 0);
    EXPECT_EQ(instance->semantics.mask, 1 << kSemValue);
    EXPECT_EQ(instance->flags & kInstanceExternalRead, kInstanceExternalRead);
    EXPECT_EQ(objects.GetExternalMask(0), 1 << kSemValue);

    // StoreExternalInfo drops it from what it writes, WriteExternalRecord from the caller's record too.
    ObjectSemantics semantics{};
    SetObjectSemantic(semantics, kSemCanCarry, 4);
    objects.StoreExternalInfo(1, semantics, 0, 0, 0, 1);
    EXPECT_EQ(objects.GetExternalMask(1), 0);
    EXPECT_TRUE(HasSemantic(semantics, kSemCanCarry));
    ExternalObjectInfo mine = UsedRecord(3);
    SetObjectSemantic(mine.semantics, kSemCanCarry, 4);
    objects.WriteExternalRecord(1, &mine);
    EXPECT_FALSE(HasSemantic(mine.semantics, kSemCanCarry));
    EXPECT_EQ(RecordInFile(1), RecordBytes(mine));

    // Light objects are read again on request.
    ObjectSemantics lit{};
    SetObjectSemantic(lit, kSemLight, 2);
    objects.StoreExternalInfo(1, lit, 0, 0, 0, 3);
    objects.Parent(3).defaults = ObjectSemantics{};
    SetObjectSemantic(objects.Parent(3).defaults, kSemLight, 1);
    SetObjectSemantic(objects.Parent(3).defaults, kSemTransforms, 1);
    CObjectInstance* lamp = objects.NewInstance(3);
    // Both instances point to record 1, so the type decides: lamp's type has light and transforms
    // among its defaults and is read again, while the read flag of other stays clear.
    lamp->externalIndex = 1;
    CObjectInstance* other = objects.NewInstance(2);
    other->externalIndex = 1;
    objects.RereadLightObjects();
    EXPECT_EQ(GetObjectSemantic(lamp->semantics, kSemLight), 2);
    EXPECT_EQ(other->flags & kInstanceExternalRead, 0);
}

TEST_F(ExternalInfoTest, FreedRecordsAreReusedFromTheFreeList)
{
    struct Case {
        std::vector<int32_t> before;
        int32_t freed;
        std::vector<int32_t> after;
    };
    // -1 is an empty slot. Freeing fills the first such slot, appends when there is none, and
    // leaves the list as it is when the index is already listed, so one record does not get two
    // entries.
    const Case cases[] = {
        {{-1, 12}, 7, {7, 12}},
        {{3, 12}, 7, {3, 12, 7}},
        {{}, 7, {7}},
        {{7, -1}, 7, {7, -1}},
    };
    for (const Case& c : cases) {
        std::vector<ExternalObjectInfo> records(13, UsedRecord(1));
        for (int32_t entry : c.before)
            if (entry >= 0)
                records[size_t(entry)] = FreeExternalRecord();
        CObjectManager& objects = StartWith(records, c.before);
        objects.FreeExternalInfo(c.freed);
        EXPECT_EQ(objects.FreeList(), c.after) << c.freed;
        EXPECT_EQ(RecordInFile(c.freed), kFreeBytes);
    }

    std::vector<ExternalObjectInfo> listed(13, UsedRecord(1));
    listed[12] = listed[4] = FreeExternalRecord();
    CObjectManager& objects = StartWith(listed, {-1, 12, 4});
    // The slot of the index handed out becomes -1 and the list keeps its length: 12 is taken from
    // slot 1, then 4 from slot 2.
    EXPECT_EQ(objects.AllocExternalInfo(), 12);
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{-1, -1, 4}));
    EXPECT_EQ(objects.AllocExternalInfo(), 4);
    // An empty list hands out new records at the end, each reserved at once.
    EXPECT_EQ(objects.AllocExternalInfo(), 13);
    // 14 and not 13 again: the previous call wrote a free record at the end, so the count had
    // already grown.
    EXPECT_EQ(objects.AllocExternalInfo(), 14);
    EXPECT_EQ(objects.GetExternalCount(), 15);
    EXPECT_EQ(RecordInFile(14), kFreeBytes);
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{-1, -1, -1}));

    // Clearing frees the record without listing it; both drop its story entry.
    g_droppedStoryObjects.clear();
    TObjectSeams seams;
    seams.dropStoryObject = DropStoryObject;
    // The hooks are global, so the old ones are put back right after the two calls; otherwise
    // later tests would still reach DropStoryObject.
    const TObjectSeams previous = ReplaceHooks(g_ObjectSeams, seams);
    objects.ClearExternalRecord(2);
    objects.FreeExternalInfo(3);
    ReplaceHooks(g_ObjectSeams, previous);
    EXPECT_EQ(g_droppedStoryObjects, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(RecordInFile(2), kFreeBytes);
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{3, -1, -1}));

    objects.SaveFreeList("dynamic\\saved.000");
    EXPECT_EQ(ReadBinaryFile("dynamic/saved.000"), FreeListBytes({3, -1, -1}));
}

TEST_F(ExternalInfoTest, AllocationDropsEntriesThatNameNoFreeRecordInsideTheFile)
{
    // A list read after a map switch or a load is not checked at start-up:
    // a far entry, a used record, a negative entry and a record named twice
    // are dropped when met; the first free record is handed out, and the
    // file does not grow.
    std::vector<ExternalObjectInfo> records(4, UsedRecord(1));
    records[2] = FreeExternalRecord();
    CObjectManager& objects = StartWith(records, {});
    WriteBinaryFile("dynamic/extfree.000", FreeListBytes({0x7FFF0000, 1, -7, 2, 2}));
    objects.ReadExtFree("dynamic\\extfree.000");
    EXPECT_EQ(objects.AllocExternalInfo(), 2);
    EXPECT_EQ(objects.GetExternalCount(), 4);
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{-1, -1, -1, -1, 2}));
    EXPECT_EQ(RecordInFile(1), RecordBytes(UsedRecord(1)));
    // An allocated record keeps its free mark until something is written to it. This write makes 2
    // a used record.
    objects.WriteExternalRecord(2, &records[0]);
    // The second 2 now names a used record: a new one is made at the end.
    EXPECT_EQ(objects.AllocExternalInfo(), 4);
    EXPECT_EQ(objects.GetExternalCount(), 5);
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{-1, -1, -1, -1, -1}));

    // A count beyond the file reads the entries there are.
    Bytes bytes = FreeListBytes({3});
    // The count claims 0x7FFFFFFF entries while the file holds one; sizing the list by the count
    // would ask for about 8 GB.
    PutInt32(bytes, 0, 0x7FFFFFFF);
    WriteBinaryFile("dynamic/long.000", bytes);
    objects.ReadExtFree("dynamic\\long.000");
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{3}));
}

TEST_F(ExternalInfoTest, TheFreeListFileIsMadeWhenMissingAndReadAsFarAsItIsWhole)
{
    WriteParents(DefaultParents(4));
    WriteRecords({});
    CObjectManager& objects = Start(4);
    EXPECT_EQ(ReadBinaryFile("dynamic/extfree.000"), FreeListBytes({}));

    Bytes cut = FreeListBytes({5, 6, 7});
    // Of 16 bytes 14 are left: the count, 5, 6 and half of 7. The broken entry is dropped and the
    // whole ones are kept.
    cut.erase(cut.end() - 2, cut.end());
    WriteBinaryFile("dynamic/cut.000", cut);
    objects.ReadExtFree("dynamic\\cut.000");
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{5, 6}));
    Bytes negative = FreeListBytes({5});
    PutInt32(negative, 0, -3);
    WriteBinaryFile("dynamic/negative.000", negative);
    objects.ReadExtFree("dynamic\\negative.000");
    EXPECT_TRUE(objects.FreeList().empty());

    // Switching maps opens the other pair.
    WriteRecords({UsedRecord(2)}, "dynamic/objects.x1");
    objects.OpenExternalInfo("dynamic\\objects.x1", "dynamic\\extfree.x1");
    EXPECT_EQ(objects.GetExternalCount(), 1);
    EXPECT_EQ(ReadBinaryFile("dynamic/extfree.x1"), FreeListBytes({}));
    EXPECT_EQ(objects.ExternalFileName(), "dynamic\\objects.x1");
    FatalResult result = CatchFatal([&] { objects.OpenExternalInfo("dynamic\\objects.x2", "dynamic\\extfree.x2"); });
    EXPECT_EQ(result.text, "Can't open dynamic\\objects.x2");
}

TEST_F(ExternalInfoTest, TheStartUpCheckRepairsTheFreeList)
{
    // 0 used, 1 free and listed, 2 free but not listed, 3 of a type that
    // does not exist, 4 used; the list names a used record, one past the
    // end and record 1 twice.
    std::vector<ExternalObjectInfo> records = {UsedRecord(1), FreeExternalRecord(), FreeExternalRecord(),
                                               UsedRecord(9), UsedRecord(0)};
    // A free mark in the type is what counts.
    records[2].semantics.mask = 0;
    CObjectManager& objects = StartWith(records, {1, 4, -1, 7, 1});
    objects.CheckExternalInfo();
    // The slots show the order of the steps. Unlisted records are added first: 2 fills the -1 slot
    // and 3 goes to the end, giving 1, 4, 2, 7, 1, 3. Then the entries for the used record 4, the
    // missing record 7 and the second 1 are emptied, the 3 redundant ones of the message. The
    // other way round, 2 would land in the slot of 4.
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{1, -1, 2, -1, -1, 3}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Corrupted extfree.000 (5 entries) Auto fixed it.\nProceed ?",
                                                    "Possible redundant entries = 3\nProceed ?"}));
    EXPECT_EQ(ReadBinaryFile("dynamic/extfree.000"), FreeListBytes({1, -1, 2, -1, -1, 3}));
    // Record 2 had a mask of 0 and record 3 an unknown type; both are rewritten as full free
    // records. Type 0 exists, so record 4 stays.
    EXPECT_EQ(RecordInFile(2), kFreeBytes);
    EXPECT_EQ(RecordInFile(3), kFreeBytes);
    EXPECT_EQ(RecordInFile(4), RecordBytes(UsedRecord(0)));

    // A consistent pair is left alone.
    Boxes().shown.clear();
    WriteBinaryFile("dynamic/extfree.000", FreeListBytes({-1, 1, 2, 3}));
    objects.ReadExtFree("dynamic\\extfree.000");
    objects.CheckExternalInfo();
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_EQ(objects.FreeList(), (std::vector<int32_t>{-1, 1, 2, 3}));
}

TEST_F(ExternalInfoTest, TheDeltaHoldsTheChangedRecordsAndRebuildsTheFile)
{
    std::vector<ExternalObjectInfo> records;
    for (int i = 0; i < 6; ++i)
        records.push_back(UsedRecord(i % 4, i));
    CObjectManager& objects = StartWith(records, {-1});
    objects.SaveExternalInfo("objects.org");
    EXPECT_EQ(ReadBinaryFile("objects.org"), ReadBinaryFile("dynamic/objects.000"));

    // Unchanged: the count, no entries, the free list.
    FILE* out = std::fopen("delta.bin", "wb");
    objects.WriteDelta("objects.org", out);
    std::fclose(out);
    Bytes expected(8);
    PutInt32(expected, 0, 6);
    const Bytes freeList = FreeListBytes({-1});
    expected.insert(expected.end(), freeList.begin(), freeList.end());
    EXPECT_EQ(ReadBinaryFile("delta.bin"), expected);

    objects.StoreExternalInfo(2, UsedRecord(1, 99).semantics, 1, 2, 3, 1);
    // Allocated before record 4 is freed; afterwards the allocation would hand out 4 and the file
    // would not grow.
    const int32_t added = objects.AllocExternalInfo();
    ASSERT_EQ(added, 6);
    objects.StoreExternalInfo(added, UsedRecord(3, 5).semantics, 4, 5, 6, 3);
    objects.FreeExternalInfo(4);
    out = std::fopen("delta.bin", "wb");
    objects.WriteDelta("objects.org", out);
    std::fclose(out);
    const Bytes delta = ReadBinaryFile("delta.bin");
    // Each entry is a 4-byte index and the 28-byte record, 32 bytes together, so the indexes lie
    // at 8, 40 and 72. The free list after them has one slot: the -1 was reused for record 4.
    ASSERT_EQ(delta.size(), 8u + 3 * 32 + 8);
    EXPECT_EQ(Int32At(delta, 0), 7);
    EXPECT_EQ(Int32At(delta, 4), 3);
    EXPECT_EQ(Int32At(delta, 8), 2);
    EXPECT_EQ(Int32At(delta, 40), 4);
    EXPECT_EQ(Int32At(delta, 72), 6);
    EXPECT_EQ(Bytes(delta.begin() + 44, delta.begin() + 72), kFreeBytes);

    // Puts the changed records over the saved copy and writes objects.new and extfree.new. Record
    // 6 is not in the copy and comes from the delta alone.
    CreateExternalObjectInfoFromDelta("objects.org", delta.data(), delta.size());
    EXPECT_EQ(ReadBinaryFile("objects.new"), ReadBinaryFile("dynamic/objects.000"));
    EXPECT_EQ(ReadBinaryFile("extfree.new"), FreeListBytes({4}));

    // 36 bytes end inside the first entry, which needs 8 + 32. The damage is what gets reported
    // although nothing.org was not made here, so the delta is checked before a missing original
    // matters.
    FatalResult result = CatchFatal([&] { CreateExternalObjectInfoFromDelta("nothing.org", delta.data(), 36); });
    EXPECT_EQ(result.text, "Damaged object delta");
    Bytes longer = delta;
    // With the count 8, record 7 is neither in the original of six nor in the delta, so there is
    // nothing to build it from.
    PutInt32(longer, 0, 8);
    result = CatchFatal([&] { CreateExternalObjectInfoFromDelta("objects.org", longer.data(), longer.size()); });
    EXPECT_EQ(result.text, "Original file is too short in CreateExternalObjectInfoFromDelta !!!");
}

TEST_F(ExternalInfoTest, ADeltaWhoseFreeCountLooksLikeAnIndexIsReadTheWayItWasWritten)
{
    // Records 2 and 9 changed, 9 freed; one free entry. The entry count says
    // where the changed records end.
    std::vector<ExternalObjectInfo> records(20, UsedRecord(1));
    CObjectManager& objects = StartWith(records, {});
    objects.SaveExternalInfo("objects.org");
    objects.StoreExternalInfo(2, UsedRecord(2, 3).semantics, 0, 0, 0, 2);
    objects.FreeExternalInfo(9);
    FILE* out = std::fopen("delta.bin", "wb");
    objects.WriteDelta("objects.org", out);
    std::fclose(out);
    const Bytes delta = ReadBinaryFile("delta.bin");
    // After the header, two entries and the free count, a single list entry is left. The free list
    // is the words 1 and 9, and the 1 could pass for a record index if the reader did not go by
    // the header's entry count.
    ASSERT_EQ(delta.size() - 8 - 2 * 32 - 4, 4u);
    CreateExternalObjectInfoFromDelta("objects.org", delta.data(), delta.size());
    EXPECT_EQ(ReadBinaryFile("objects.new"), ReadBinaryFile("dynamic/objects.000"));
    EXPECT_EQ(ReadBinaryFile("extfree.new"), FreeListBytes({9}));
}

TEST_F(ExternalInfoTest, ZappingConvertingAndCopyingTheFile)
{
    CObjectManager& objects = StartWith({UsedRecord(1), UsedRecord(2)}, {});
    EXPECT_TRUE(objects.SaveExternalInfo("copy.000"));
    EXPECT_EQ(ReadBinaryFile("copy.000"), ReadBinaryFile("dynamic/objects.000"));
    // A copy that cannot be made is the caller's to report; the game goes on.
    FatalResult result = CatchFatal([&] { EXPECT_FALSE(objects.SaveExternalInfo("nofolder\\copy.000")); });
    EXPECT_FALSE(result.raised) << result.text;

    objects.ZapExternalInfo();
    EXPECT_EQ(objects.GetExternalCount(), 0);
    EXPECT_EQ(ReadBinaryFile("dynamic/objects.000").size(), 0u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Zapped objects.000\nProceed ?"});

    // The older form: 20-byte records of semantics only.
    Bytes old(40, 0);
    PutInt32(old, 0, 0x10000);
    old[4] = 1;
    old[5] = 2;
    PutInt32(old, 20, 0);
    WriteBinaryFile("dynamic/old.000", old);
    objects.OpenExternalInfo("dynamic\\old.000", "dynamic\\extfree.000");
    objects.ConvertExternalInfo("dynamic\\new.000");
    const Bytes converted = ReadBinaryFile("dynamic/new.000");
    // 2 * 28 = 56: the 20 old bytes of each record are kept, and the 8 for position, height and
    // type, which the old form lacks, are filled with 0xFF.
    ASSERT_EQ(converted.size(), 56u);
    EXPECT_EQ(Bytes(converted.begin(), converted.begin() + 20), Bytes(old.begin(), old.begin() + 20));
    EXPECT_EQ(Bytes(converted.begin() + 20, converted.begin() + 28), Bytes(8, 0xFF));
    EXPECT_EQ(Bytes(converted.begin() + 48, converted.end()), Bytes(8, 0xFF));
    EXPECT_EQ(objects.GetExternalCount(), 0) << "the file is closed";
}

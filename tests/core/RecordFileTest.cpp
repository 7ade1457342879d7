/*
 * Tests the record file classes, which keep fixed-size records in one file or block and
 * variable-length items in another. A record stores only where its item starts, so an item's
 * length follows from the next record's offset or, for the last one, from the data size. Most
 * tests create an empty file pair in a temporary folder, append the same three items, perform one
 * operation, then compare what the object reports and what the disk holds. The parameterised suite
 * runs the same expectations over four set-ups; the later fixtures cover behaviour peculiar to one
 * class. Kinds that hold the index or the data in memory must be flushed or closed before the disk
 * is compared.
 */
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records of 12 bytes: an owner tag at 0, the data offset at 4 and the
// tag's complement at 8, so a record mixed up with another shows.
constexpr int32_t kRecordSize = 12;
// Must match the position of Record::offset, since the classes are given this number and not the
// struct.
constexpr int32_t kOffsetAt = 4;
// The classes get names with backslashes and in lower case, while the helpers reach the same files
// through the two names below. Opening therefore has to resolve separator and case to the same
// file.
constexpr const char* kDataPath = "data\\items.dat";
constexpr const char* kIndexPath = "data\\items.idx";
constexpr const char* kDataOnDisk = "Data/Items.dat";
constexpr const char* kIndexOnDisk = "Data/Items.idx";

struct Record {
    int32_t tag;
    int32_t offset;
    int32_t check;
};
// Padding would break the raw byte comparison in ExpectDiskFiles as well as the record size given
// to the classes.
static_assert(sizeof(Record) == kRecordSize);

// The offset starts as a value no test expects, so a Write that failed to fill it in would show up
// in ExpectContents.
Record MakeRecord(int32_t tag)
{
    return Record{tag, int32_t(0xDEADBEEF), ~tag}; // the file sets the offset
}

std::string Item(char fill, int length)
{
    return std::string(size_t(length), fill);
}

// DiskIndexInMemory is the same class as Disk with the last constructor argument set to 1.
// Buffered works on a memory image that reaches the files on a flush or close.
enum class Kind { Disk, DiskIndexInMemory, Ram, Buffered };

// The result becomes part of a test name, where googletest accepts only letters, digits and
// underscores.
const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Disk:
        return "Disk";
    case Kind::DiskIndexInMemory:
        return "DiskIndexInMemory";
    case Kind::Ram:
        return "Ram";
    case Kind::Buffered:
        return "Buffered";
    }
    return "?";
}

// Buffered counts as on disk because its Flush writes both files; only Ram has no paths at all.
bool OnDisk(Kind kind)
{
    return kind != Kind::Ram;
}

// Mode "rb+" opens existing files and does not create them, so both must be there before MakeFile
// runs.
void MakeEmptyPair()
{
    std::filesystem::create_directories("Data");
    WriteTextFile(kDataOnDisk, "");
    WriteTextFile(kIndexOnDisk, "");
}

// Returns an opened file, owned by the caller. The open is checked with EXPECT because the ASSERT
// macros return without a value and so can't be used in a function that returns one.
std::unique_ptr<TIndexFile> MakeFile(Kind kind)
{
    std::unique_ptr<TIndexFile> file;
    switch (kind) {
    case Kind::Disk:
        file = std::make_unique<TIndexFile>(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 0);
        break;
    case Kind::DiskIndexInMemory:
        file = std::make_unique<TIndexFile>(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 1);
        break;
    case Kind::Ram:
        file = std::make_unique<TRamFile>(kRecordSize, kOffsetAt);
        break;
    case Kind::Buffered:
        file = std::make_unique<TBufferedRamFile>(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
        break;
    }
    EXPECT_EQ(file->Open("rb+"), 0);
    return file;
}

// Index -1 appends. The result is that of Write, 0 on success, and callers have to check it.
int32_t WriteItem(TIndexFile& file, int32_t index, int32_t tag, const std::string& item)
{
    Record record = MakeRecord(tag);
    return file.Write(index, &record, item.data(), int32_t(item.size()));
}

// The three items of 10, 0 and 5 bytes.
void WriteStartingItems(TIndexFile& file)
{
    // The offsets become 0, 10 and 10, with 15 bytes of data. Items 1 and 2 share an offset, so
    // item 1 has length 10 - 10 = 0 and item 2 has 15 - 10 = 5. A failed ASSERT here leaves only
    // this helper, not the calling test.
    ASSERT_EQ(WriteItem(file, -1, 100, Item('a', 10)), 0);
    ASSERT_EQ(WriteItem(file, -1, 101, ""), 0);
    ASSERT_EQ(WriteItem(file, -1, 102, Item('c', 5)), 0);
}

// Three parallel lists with one entry per record. They must be equally long, because the helpers
// loop over items and index the other two with the same number.
struct Expected {
    std::vector<int32_t> tags;
    std::vector<int32_t> offsets;
    std::vector<std::string> items;
};

// Every record, offset and item as the file reports them.
void ExpectContents(TIndexFile& file, const Expected& expected)
{
    // Stops here on a wrong count, as the loop below would otherwise read records that don't
    // exist.
    ASSERT_EQ(file.Count(), int32_t(expected.items.size()));
    std::string all;
    for (size_t i = 0; i < expected.items.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        Record record{};
        // A non-null address makes Read fill the caller's buffer, while a null one makes it
        // allocate a block that the caller frees with MemFree. Here the record uses the first way
        // and the data the second.
        void* recordAddress = &record;
        void* data = nullptr;
        int32_t length = file.Read(int32_t(i), &recordAddress, &data);
        EXPECT_EQ(length, int32_t(expected.items[i].size()));
        EXPECT_EQ(record.tag, expected.tags[i]);
        EXPECT_EQ(record.check, ~expected.tags[i]);
        EXPECT_EQ(record.offset, expected.offsets[i]);
        if (length > 0) {
            // Has to be an ASSERT, because building the string from a null pointer is undefined.
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(std::string(static_cast<char*>(data), size_t(length)), expected.items[i]);
        } else {
            EXPECT_EQ(data, nullptr); // an empty item allocates nothing
        }
        MemFree(data);
        all += expected.items[i];
    }
    // The data size equals the sum of the items, so a rewrite may leave neither gaps nor old bytes
    // at the end.
    EXPECT_EQ(file.GetDataSize(), int32_t(all.size()));
    EXPECT_EQ(file.GetIndexSize(), int32_t(expected.items.size()) * kRecordSize);
}

// The files on disk hold exactly the expected records and items.
void ExpectDiskFiles(const Expected& expected)
{
    // Builds both files in memory as they should be, with the items joined without separators and
    // the records as raw bytes, then compares them whole. An index still held in memory would fail
    // this, so flush or close first.
    std::string data;
    std::vector<unsigned char> index;
    for (size_t i = 0; i < expected.items.size(); ++i) {
        data += expected.items[i];
        Record record{expected.tags[i], expected.offsets[i], ~expected.tags[i]};
        auto* bytes = reinterpret_cast<unsigned char*>(&record);
        index.insert(index.end(), bytes, bytes + kRecordSize);
    }
    EXPECT_EQ(ReadWholeFile(kDataOnDisk), data);
    EXPECT_EQ(ReadBinaryFile(kIndexOnDisk), index);
}

// Gives each test an empty file pair. The member dir is constructed before SetUp runs, so it is in
// place when the relative paths are created.
class RecordFileKinds : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override { MakeEmptyPair(); }
    TempDir dir;
};

// An append takes the data size before it as its offset: 0, then 10, then 10 again because the
// second item added nothing.
TEST_P(RecordFileKinds, AppendsSetTheOffsets)
{
    std::unique_ptr<TIndexFile> file = MakeFile(GetParam());
    WriteStartingItems(*file);
    ExpectContents(*file, {{100, 101, 102}, {0, 10, 10}, {Item('a', 10), "", Item('c', 5)}});
}

// One write with tag 7 to the three starting items, and the complete contents expected afterwards.
struct WriteCase {
    const char* what;
    int32_t index;
    std::string item;
    Expected expected;
};

// The position and the new length decide what a write has to do. At -1, or at any index from the
// count up, it appends, so index 50 still lands in record 3. On the last item it cuts the data and
// writes the new end. With an equal length it overwrites in place. Otherwise the following items
// move and their offsets change by the difference in length.
TEST_P(RecordFileKinds, WritesOverTheThreeItems)
{
    const std::string a = Item('a', 10), c = Item('c', 5);
    // When item 1 grows from 0 to 7 bytes, record 2 moves from 10 to 17. When item 0 shrinks from
    // 10 to 3, records 1 and 2 both move from 10 to 3. The rewritten record keeps its own offset.
    const WriteCase cases[] = {
        {"append at -1", -1, "wxyz", {{100, 101, 102, 7}, {0, 10, 10, 15}, {a, "", c, "wxyz"}}},
        {"append at the count", 3, "wxyz", {{100, 101, 102, 7}, {0, 10, 10, 15}, {a, "", c, "wxyz"}}},
        {"append far past the count", 50, "", {{100, 101, 102, 7}, {0, 10, 10, 15}, {a, "", c, ""}}},
        {"cut the last, shorter", 2, "zz", {{100, 101, 7}, {0, 10, 10}, {a, "", "zz"}}},
        {"cut the last, longer", 2, Item('z', 8), {{100, 101, 7}, {0, 10, 10}, {a, "", Item('z', 8)}}},
        {"cut the last to nothing", 2, "", {{100, 101, 7}, {0, 10, 10}, {a, "", ""}}},
        {"overwrite the first in place", 0, Item('z', 10), {{7, 101, 102}, {0, 10, 10}, {Item('z', 10), "", c}}},
        {"overwrite the empty middle in place", 1, "", {{100, 7, 102}, {0, 10, 10}, {a, "", c}}},
        {"middle grows: following offsets shift", 1, Item('m', 7), {{100, 7, 102}, {0, 10, 17}, {a, Item('m', 7), c}}},
        {"first shrinks: following offsets shift", 0, "zzz", {{7, 101, 102}, {0, 3, 3}, {"zzz", "", c}}},
        {"first empties", 0, "", {{7, 101, 102}, {0, 0, 0}, {"", "", c}}},
    };
    for (const WriteCase& test : cases) {
        SCOPED_TRACE(test.what);
        // The previous case's file object was destroyed at the end of its loop pass, so its folder
        // can be removed and each case starts from the same three items.
        std::filesystem::remove_all("Data");
        MakeEmptyPair();
        std::unique_ptr<TIndexFile> file = MakeFile(GetParam());
        WriteStartingItems(*file);
        ASSERT_EQ(WriteItem(*file, test.index, 7, test.item), 0);
        ExpectContents(*file, test.expected);
        if (OnDisk(GetParam())) {
            // Flush(1) brings the index on disk up to date but keeps it in memory. For the Disk
            // kind this also means that the append below runs with an index in memory.
            ASSERT_EQ(file->Flush(1), 0);
            ExpectDiskFiles(test.expected);
            // The temporary file of a rewrite must be gone, whether it was made beside the data or
            // in the current folder.
            EXPECT_FALSE(std::filesystem::exists("Data/chunk.tmp"));
            EXPECT_FALSE(std::filesystem::exists("chunk.tmp"));
        }
        // The file goes on working after the rewrite.
        ASSERT_EQ(WriteItem(*file, -1, 8, "end"), 0);
        Record record{};
        void* recordAddress = &record;
        char text[4] = {};
        void* data = text;
        // Count() - 1 is the record just appended, whichever case ran before. Read returns the
        // item's length and adds no terminator.
        EXPECT_EQ(file->Read(file->Count() - 1, &recordAddress, &data), 3);
        EXPECT_EQ(std::string(text, 3), "end");
    }
}

// A rewrite checks what it computes from the index as the reads do: a
// following record whose offset lies outside the data (a damaged index), or
// a new length that would take the data past int32, is refused before
// anything changes.
TEST_P(RecordFileKinds, RewritesThatWouldLeaveTheDataAreRefused)
{
    const std::string a = Item('a', 10), c = Item('c', 5);
    // Both int32 cases keep offset 10 in record 2, so after the refusal they can be compared with
    // the complete starting contents.
    const Expected untouched{{100, 101, 102}, {0, 10, 10}, {a, "", c}};
    // Result -17 stands for a following offset that can't be right, and -1 for a size past int32.
    // With 15 bytes held, appending INT32_MAX - 10 more would give INT32_MAX + 5. In the third
    // case item 0 covers bytes 0 to 9, so a following offset of 4 lies inside it.
    struct Case {
        const char* what;
        int32_t damagedOffset; // of record 2; 10 keeps it whole
        int32_t index;
        int32_t length;
        int32_t result;
    } cases[] = {
        {"a following offset far past the data", INT32_MAX, 0, 3, -17},
        {"a following offset before the rewritten item", -5, 0, 3, -17},
        {"a following offset inside the rewritten item", 4, 0, 12, -17},
        {"the data would pass int32", 10, 1, INT32_MAX - 1, -1},
        {"an append would pass int32", 10, -1, INT32_MAX - 10, -1},
    };
    // Sixteen bytes cover the real lengths of 3 and 12. The two huge lengths have no such buffer
    // behind them, so those writes must fail before copying.
    const std::string small = Item('z', 16);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::filesystem::remove_all("Data");
        MakeEmptyPair();
        std::unique_ptr<TIndexFile> file = MakeFile(GetParam());
        WriteStartingItems(*file);
        // WriteRecord stores the record as given, offset included, whereas Write sets the offset
        // itself. That makes it the way to plant a damaged offset.
        Record damaged{102, test.damagedOffset, ~102};
        ASSERT_EQ(file->WriteRecord(2, &damaged), 0);
        Record record = MakeRecord(7);
        // The item's bytes are never read: the length is refused first.
        EXPECT_EQ(file->Write(test.index, &record, small.data(), test.length), test.result);
        EXPECT_EQ(file->GetDataSize(), 15);
        EXPECT_EQ(file->Count(), 3);
        // With a damaged offset the items can't be read back, so only the sizes above and the data
        // file below are compared.
        if (test.damagedOffset == 10)
            ExpectContents(*file, untouched);
        if (OnDisk(GetParam())) {
            ASSERT_EQ(file->Flush(1), 0);
            EXPECT_EQ(ReadWholeFile(kDataOnDisk), Item('a', 10) + Item('c', 5));
        }
    }
}

// ReadRange takes a first index and a number of records, and returns the total length of their
// items. The three items come back as one block of 10 + 0 + 5 = 15 bytes, split by the offsets in
// the records.
TEST_P(RecordFileKinds, ReadRangeReadsRunsAsOneBlock)
{
    std::unique_ptr<TIndexFile> file = MakeFile(GetParam());
    WriteStartingItems(*file);
    void* records = nullptr;
    void* data = nullptr;
    ASSERT_EQ(file->ReadRange(0, 3, &records, &data), 15);
    const auto* got = static_cast<const Record*>(records);
    EXPECT_EQ(got[0].tag, 100);
    EXPECT_EQ(got[2].tag, 102);
    EXPECT_EQ(got[2].offset, 10);
    EXPECT_EQ(std::string(static_cast<char*>(data), 15), Item('a', 10) + Item('c', 5));
    MemFree(records);
    MemFree(data);

    // Both pointers are cleared after being freed, because a non-null pointer would be taken as
    // the caller's own buffer.
    records = nullptr;
    data = nullptr;
    // A range holding only an empty item succeeds with length 0. It allocates no data, but the
    // record block still has to be freed.
    EXPECT_EQ(file->ReadRange(1, 1, &records, &data), 0);
    EXPECT_EQ(data, nullptr);
    MemFree(records);

    // A count of zero is an error and not an empty success.
    EXPECT_EQ(file->ReadRange(0, 0, &records, &data), -1);
    records = nullptr;
    EXPECT_LT(file->ReadRange(2, 2, &records, &data), 0); // runs past the last record
    EXPECT_EQ(records, nullptr);                           // nothing left allocated
}

// ReadNext is called in index order straight after Read(0), and the empty item in between must not
// upset the position of the one after it. A null record address means that the record isn't
// wanted.
TEST_P(RecordFileKinds, SequentialReadsFollowTheData)
{
    std::unique_ptr<TIndexFile> file = MakeFile(GetParam());
    WriteStartingItems(*file);
    // The buffers are exactly as long as the items, since the reads add no terminator.
    char first[10], last[5];
    void* a = first;
    void* c = last;
    void* none = nullptr;
    ASSERT_EQ(file->Read(0, nullptr, &a), 10);
    ASSERT_EQ(file->ReadNext(1, nullptr, &none), 0);
    ASSERT_EQ(file->ReadNext(2, nullptr, &c), 5);
    EXPECT_EQ(std::string(last, 5), Item('c', 5));
}

TEST_P(RecordFileKinds, RecordsAloneReadAndWrite)
{
    std::unique_ptr<TIndexFile> file = MakeFile(GetParam());
    WriteStartingItems(*file);
    // Keeps the offset 10 that record 2 already has, so the pair stays consistent while the tag
    // changes.
    Record changed{55, 10, ~55};
    ASSERT_EQ(file->WriteRecord(2, &changed), 0);
    // As with Read, a null pointer asks for an allocated record, but the result here is 0 for
    // success and not a length.
    void* record = nullptr;
    ASSERT_EQ(file->ReadRecord(2, &record), 0);
    EXPECT_EQ(std::memcmp(record, &changed, sizeof changed), 0);
    MemFree(record);
    EXPECT_EQ(file->GetDataSize(), 15); // the data are untouched

    record = nullptr;
    EXPECT_EQ(file->ReadRecord(3, &record), -1);
    EXPECT_EQ(file->ReadRecord(-1, &record), -1);
    EXPECT_EQ(record, nullptr);
    // Unlike Write, WriteRecord doesn't append: an index equal to the count is refused.
    EXPECT_EQ(file->WriteRecord(3, &changed), -1);
}

TEST_P(RecordFileKinds, ReadsOutsideTheRecordsFail)
{
    std::unique_ptr<TIndexFile> file = MakeFile(GetParam());
    WriteStartingItems(*file);
    void* record = nullptr;
    void* data = nullptr;
    EXPECT_EQ(file->Read(3, &record, &data), -3);
    // Only the sign is checked for a negative index, while an index at the count has to give -3 in
    // each kind.
    EXPECT_LT(file->Read(-1, &record, &data), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(data, nullptr);
    // A bad index is an ordinary error and shows no message box, unlike the damaged item in the
    // RamFile test below.
    EXPECT_TRUE(Boxes().shown.empty());
}

// Runs each test of the suite once per kind and puts the kind's name in the test name, so a
// failure tells which set-up broke.
INSTANTIATE_TEST_SUITE_P(All, RecordFileKinds,
                         testing::Values(Kind::Disk, Kind::DiskIndexInMemory, Kind::Ram, Kind::Buffered),
                         [](const testing::TestParamInfo<Kind>& info) { return KindName(info.param); });

class IndexFileTest : public testing::Test {
protected:
    void SetUp() override { MakeEmptyPair(); }
    TempDir dir;
};

// Open gives -1 when the data path is null or the data file is missing, and -2 when the index file
// is missing.
TEST_F(IndexFileTest, OpenFailuresAndClosedFiles)
{
    TIndexFile noPath(nullptr, kIndexPath, kRecordSize, kOffsetAt, 0);
    EXPECT_EQ(noPath.Open("rb"), -1);

    TIndexFile noData("data\\missing.dat", kIndexPath, kRecordSize, kOffsetAt, 0);
    EXPECT_EQ(noData.Open("rb"), -1);
    TIndexFile noIndex(kDataPath, "data\\missing.idx", kRecordSize, kOffsetAt, 0);
    EXPECT_EQ(noIndex.Open("rb"), -2);
    // The data file exists here and only the index is missing, so a failed open must not leave the
    // object half open.
    EXPECT_FALSE(noIndex.IsOpen());

    // Every operation of a file that is not open gives -1.
    Record record = MakeRecord(1);
    void* recordAddress = &record;
    void* data = nullptr;
    // Covers an object without a data path as well as one whose open failed at the index.
    for (TIndexFile* file : {&noPath, &noIndex}) {
        EXPECT_EQ(file->Read(0, &recordAddress, &data), -1);
        EXPECT_EQ(file->ReadNext(0, &recordAddress, &data), -1);
        EXPECT_EQ(file->ReadRange(0, 1, &recordAddress, &data), -1);
        EXPECT_EQ(file->Write(-1, &record, "x", 1), -1);
        EXPECT_EQ(file->Flush(0), -1);
        EXPECT_EQ(file->ReadRecord(0, &recordAddress), -1);
        EXPECT_EQ(file->WriteRecord(0, &record), -1);
        EXPECT_EQ(file->Count(), 0);
    }
    // The names come back exactly as passed in, even after a failed open.
    EXPECT_STREQ(noIndex.GetDataName(), kDataPath);
    EXPECT_STREQ(noIndex.GetIndexName(), "data\\missing.idx");
}

// With the last constructor argument at 1, both appends and rewrites change the index in memory
// only. The index file stays empty until Close writes it, with record 2 already moved from 10 to
// 17.
TEST_F(IndexFileTest, IndexHeldInMemoryIsWrittenOnClose)
{
    TIndexFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 1);
    ASSERT_EQ(file.Open("rb+"), 0);
    EXPECT_TRUE(file.IndexInMemory());
    WriteStartingItems(file);
    ASSERT_EQ(WriteItem(file, 1, 101, Item('m', 7)), 0);
    // The index lives in memory until the close.
    EXPECT_EQ(ReadBinaryFile(kIndexOnDisk).size(), 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    ExpectDiskFiles({{100, 101, 102}, {0, 10, 17}, {Item('a', 10), Item('m', 7), Item('c', 5)}});
}

// Flush(1) leaves the index in memory and Flush(0) puts it back on disk. The index file's size
// shows which state is in force: 3 records of 12 bytes make 36, and the fourth appears as 48 only
// after Flush(0).
TEST_F(IndexFileTest, FlushMovesTheIndexIntoAndOutOfMemory)
{
    TIndexFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 0);
    ASSERT_EQ(file.Open("rb+"), 0);
    WriteStartingItems(file);
    EXPECT_EQ(ReadBinaryFile(kIndexOnDisk).size(), 36u); // written straight through

    ASSERT_EQ(file.Flush(1), 0); // keep: the index is now read into memory
    EXPECT_TRUE(file.IndexInMemory());
    ASSERT_EQ(WriteItem(file, -1, 103, "dd"), 0);
    EXPECT_EQ(ReadBinaryFile(kIndexOnDisk).size(), 36u);
    ASSERT_EQ(file.Flush(0), 0);
    EXPECT_FALSE(file.IndexInMemory());
    EXPECT_EQ(ReadBinaryFile(kIndexOnDisk).size(), 48u);
    ExpectContents(file, {{100, 101, 102, 103}, {0, 10, 10, 15}, {Item('a', 10), "", Item('c', 5), "dd"}});
}

// A file opened with "rb" accepts a changed record in its index in memory, and both Flush and
// Close then leave the index file as it was. Flush still returns 0.
TEST_F(IndexFileTest, ReadOnlyFileNeverRewritesItsIndex)
{
    {
        // The inner scope destroys the writer, which closes its files before the reader opens
        // them.
        TIndexFile writer(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 0);
        ASSERT_EQ(writer.Open("rb+"), 0);
        WriteStartingItems(writer);
    }
    std::vector<unsigned char> before = ReadBinaryFile(kIndexOnDisk);
    TIndexFile reader(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 1);
    ASSERT_EQ(reader.Open("rb"), 0);
    Record changed{9, 0, ~9};
    ASSERT_EQ(reader.WriteRecord(0, &changed), 0); // in memory only
    EXPECT_EQ(reader.Flush(0), 0);
    reader.Close();
    EXPECT_EQ(ReadBinaryFile(kIndexOnDisk), before);
}

TEST_F(IndexFileTest, FailedRewriteLeavesTheDataFile)
{
    TIndexFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 0);
    ASSERT_EQ(file.Open("rb+"), 0);
    WriteStartingItems(file);
    // A folder where the temporary file would go makes every rewrite fail.
    std::filesystem::create_directory("Data/chunk.tmp");
    // The code depends on the kind of rewrite: -9 for replacing the last item and -27 for an item
    // that has others after it.
    EXPECT_EQ(WriteItem(file, 2, 7, "zz"), -9);
    EXPECT_EQ(WriteItem(file, 0, 7, "zzz"), -27);
    // Both failures must come before the data file is touched, so it still holds the full 15
    // bytes.
    EXPECT_EQ(ReadWholeFile(kDataOnDisk), Item('a', 10) + Item('c', 5));
    // The open data file still serves reads.
    char text[10];
    void* data = text;
    EXPECT_EQ(file.Read(0, nullptr, &data), 10);
    std::filesystem::remove("Data/chunk.tmp");
}

// Sequential reads right after opening start at the first item.
TEST_F(IndexFileTest, ReadNextAfterOpenReadsTheFirstItem)
{
    {
        TIndexFile writer(kDataPath, kIndexPath, kRecordSize, kOffsetAt, 0);
        ASSERT_EQ(writer.Open("rb+"), 0);
        WriteStartingItems(writer);
    }
    // Runs once with the index on disk and once with it in memory, as the starting position must
    // be right in both.
    for (int32_t inMemory : {0, 1}) {
        SCOPED_TRACE(inMemory);
        TIndexFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt, inMemory);
        ASSERT_EQ(file.Open("rb"), 0);
        char first[10], last[5];
        void* a = first;
        void* c = last;
        ASSERT_EQ(file.ReadNext(0, nullptr, &a), 10);
        EXPECT_EQ(std::string(first, 10), Item('a', 10));
        // With both addresses null nothing is returned but the length, and the following ReadNext
        // still finds item 2.
        ASSERT_EQ(file.ReadNext(1, nullptr, nullptr), 0);
        ASSERT_EQ(file.ReadNext(2, nullptr, &c), 5);
        EXPECT_EQ(std::string(last, 5), Item('c', 5));
    }
}

namespace {

// A record file pair from a fuzzer's input: byte 0 gives the record size
// (byte % 8 + 1), byte 1 the index file's length (cut to what follows byte
// 2), byte 2 the offset position (byte % (record size - 3)); then come the
// index file's bytes and the data file's bytes.
struct FuzzPair {
    int32_t recordSize;
    int32_t offsetAt;
    // The upper limit for the length of any read, used by the test below.
    size_t dataSize;
};

// Writes the pair to disk and returns its layout. The input needs at least the three leading
// bytes. For example, a first byte of 5 gives records of 5 % 8 + 1 = 6 bytes, and the offset
// position is then byte 2 % 3, so four bytes of offset always fit.
FuzzPair WriteFuzzPair(const std::string& hex)
{
    Bytes input;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        input.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    FuzzPair pair{input[0] % 8 + 1, 0, 0};
    // Records of three bytes or fewer can't hold a four-byte offset, and the remainder would be
    // taken by zero or a negative number, so the position is 0 for them.
    pair.offsetAt = pair.recordSize > 3 ? input[2] % (pair.recordSize - 3) : 0;
    size_t indexSize = std::min<size_t>(input[1], input.size() - 3);
    WriteBinaryFile(kIndexOnDisk, Bytes(input.begin() + 3, input.begin() + 3 + long(indexSize)));
    WriteBinaryFile(kDataOnDisk, Bytes(input.begin() + 3 + long(indexSize), input.end()));
    pair.dataSize = input.size() - 3 - indexSize;
    return pair;
}

// Size of the largest block on the tracker's list, or 0 when the list is empty.
int32_t LargestTrackedBlock()
{
    int32_t largest = 0;
    for (int i = 0; i < MemTrackedRecordCount(); ++i)
        largest = std::max(largest, MemTrackedRecord(i)->size);
    return largest;
}

} // namespace

// Offsets read from a damaged index never overflow, allocate past the data
// or read outside it: every read gives a length inside the data or an error.
TEST_F(IndexFileTest, DamagedOffsetsAreErrorsNotAllocations)
{
    const char* const inputs[] = {
        "0b28000000000000000080",                 // last item's offset INT32_MIN
        "031000000000000000000000000000f0ffff7f", // an item of almost 2 GB in an empty data file
    };
    for (const char* hex : inputs) {
        SCOPED_TRACE(hex);
        FuzzPair pair = WriteFuzzPair(hex);
        // TRamFile is left out because it has no constructor taking files, so it can't load a
        // damaged pair.
        std::vector<std::unique_ptr<TIndexFile>> files;
        files.push_back(std::make_unique<TIndexFile>(kDataPath, kIndexPath, pair.recordSize, pair.offsetAt, 0));
        files.push_back(std::make_unique<TIndexFile>(kDataPath, kIndexPath, pair.recordSize, pair.offsetAt, 1));
        files.push_back(std::make_unique<TBufferedRamFile>(kDataPath, kIndexPath, pair.recordSize, pair.offsetAt));
        for (auto& file : files) {
            ASSERT_EQ(file->Open("rb"), 0);
            // At least two records are needed for an item to have a following offset that can be
            // wrong.
            ASSERT_GT(file->Count(), 1);
            // Drops what was tracked earlier, so the measurement below covers only this file's
            // reads.
            MemTrackRelease();
            MemTrackingOn();
            for (int32_t i = 0; i < file->Count(); ++i) {
                // Tries each index with Read, ReadNext and a ReadRange from 0 up to and including
                // it, since each has to check the offsets.
                for (int kind = 0; kind < 3; ++kind) {
                    void* record = nullptr;
                    void* data = nullptr;
                    int32_t length = kind == 0   ? file->Read(i, &record, &data)
                                     : kind == 1 ? file->ReadNext(i, &record, &data)
                                                 : file->ReadRange(0, i + 1, &record, &data);
                    // Errors are negative and pass as well; what must not happen is a length
                    // greater than the data file.
                    EXPECT_LE(length, int32_t(pair.dataSize)) << i << " " << kind;
                    MemFree(record);
                    MemFree(data);
                }
            }
            MemTrackingOff();
            // Checks the allocation itself, because a read could ask for a huge block first and
            // still return an error afterwards.
            EXPECT_LT(LargestTrackedBlock(), 1 << 20); // nothing near the stored lengths
            MemTrackRelease();
            file->Close();
        }
    }
}

// A memory file needs no paths and opens at once, but reads give -1 until something has been
// appended.
TEST(RamFile, ItemOutsideTheDataWarnsAndFails)
{
    TRamFile file(kRecordSize, kOffsetAt);
    EXPECT_EQ(file.Open("rb"), 0);
    void* record = nullptr;
    void* data = nullptr;
    EXPECT_EQ(file.Read(0, &record, &data), -1); // nothing held yet
    WriteStartingItems(file);
    // Item 0 would run from 14 to record 1's offset of 10, a length of -4, so the read fails with
    // -7 and one message box.
    Record broken{100, 14, ~100}; // item 0 would end before it starts
    ASSERT_EQ(file.WriteRecord(0, &broken), 0);
    EXPECT_EQ(file.Read(0, &record, &data), -7);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Fatal error in TRamFile.\nProceed ?");
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(data, nullptr);

    // The last item is measured against the data size, and 15 - 16 is negative too.
    broken.offset = 16; // the last item would start past the data
    ASSERT_EQ(file.WriteRecord(2, &broken), 0);
    EXPECT_EQ(file.Read(2, &record, &data), -7);

    // There is no file to write, yet Flush reports success. Close then drops the contents, as the
    // two zero sizes show.
    EXPECT_EQ(file.Flush(1), 0);
    file.Close();
    EXPECT_EQ(file.Count(), 0);
    EXPECT_EQ(file.GetDataSize(), 0);
}

class BufferedRamFileTest : public testing::Test {
protected:
    void SetUp() override { MakeEmptyPair(); }
    TempDir dir;
};

// Flush writes both files without closing, and a second object can open and read the result while
// the first is still open.
TEST_F(BufferedRamFileTest, FlushWritesWhileOpen)
{
    TBufferedRamFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
    ASSERT_EQ(file.Open("rb+"), 0);
    WriteStartingItems(file);
    EXPECT_EQ(ReadWholeFile(kDataOnDisk), ""); // nothing written before the flush
    ASSERT_EQ(file.Flush(0), 0);
    Expected three{{100, 101, 102}, {0, 10, 10}, {Item('a', 10), "", Item('c', 5)}};
    ExpectDiskFiles(three);
    ExpectContents(file, three); // and the memory image stays

    TBufferedRamFile again(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
    ASSERT_EQ(again.Open("rb"), 0);
    ExpectContents(again, three);
}

// The blocks grow ahead of the items: what is flushed is the items alone.
TEST_F(BufferedRamFileTest, ManyAppendsAndARewriteFlushExactlyTheItems)
{
    TBufferedRamFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
    ASSERT_EQ(file.Open("rb+"), 0);
    Expected many;
    int32_t offset = 0;
    // Item lengths run through 0, 3, 6 and so on up to 18, so every seventh item is empty and the
    // blocks have to grow many times. The expected offset is the running sum of the lengths.
    for (int32_t i = 0; i < 300; ++i) {
        std::string item = Item(char('a' + i % 26), i % 7 * 3);
        ASSERT_EQ(WriteItem(file, -1, 1000 + i, item), 0);
        many.tags.push_back(1000 + i);
        many.offsets.push_back(offset);
        many.items.push_back(item);
        offset += int32_t(item.size());
    }
    // Item 150 grows by 40 bytes: every later offset moves with it.
    std::string longer = Item('z', int32_t(many.items[150].size()) + 40);
    // Item 150 has 150 % 7 * 3 = 9 bytes, so the new one has 49.
    ASSERT_EQ(WriteItem(file, 150, 1150, longer), 0);
    many.items[150] = longer;
    // Starts at 151 because the rewritten item keeps its own offset.
    for (size_t i = 151; i < many.offsets.size(); ++i)
        many.offsets[i] += 40;
    ASSERT_EQ(file.Flush(0), 0);
    ExpectDiskFiles(many);
    ExpectContents(file, many);
}

// The open mode decides whether changes survive. After "rb+" the destructor writes the image back;
// after "rb" a Write succeeds in memory, but neither Flush nor Close passes it on to the files.
TEST_F(BufferedRamFileTest, CloseWritesBackUnlessOpenedForReading)
{
    {
        TBufferedRamFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
        ASSERT_EQ(file.Open("rb+"), 0);
        WriteStartingItems(file);
    } // the destructor closes, which writes
    Expected three{{100, 101, 102}, {0, 10, 10}, {Item('a', 10), "", Item('c', 5)}};
    ExpectDiskFiles(three);

    {
        TBufferedRamFile reader(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
        ASSERT_EQ(reader.Open("rb"), 0);
        ASSERT_EQ(WriteItem(reader, 1, 101, "changed"), 0);
        EXPECT_EQ(reader.Flush(0), 0);
        reader.Close();
        EXPECT_EQ(reader.Count(), 0);
    }
    ExpectDiskFiles(three);
    // The replacement file used for writing the data must not be left behind.
    EXPECT_FALSE(std::filesystem::exists("Data/Items.dat.tmp"));
}

TEST_F(BufferedRamFileTest, OpenFailures)
{
    TBufferedRamFile noData("data\\missing.dat", kIndexPath, kRecordSize, kOffsetAt);
    EXPECT_EQ(noData.Open("rb"), -1);
    TBufferedRamFile noIndex(kDataPath, "data\\missing.idx", kRecordSize, kOffsetAt);
    EXPECT_EQ(noIndex.Open("rb"), -2);
    // Null paths are reported as a data file that can't be opened.
    TBufferedRamFile noPath(nullptr, nullptr, kRecordSize, kOffsetAt);
    EXPECT_EQ(noPath.Open("rb"), -1);
    // "wb" creates both files empty.
    TBufferedRamFile created("data\\new.dat", "data\\new.idx", kRecordSize, kOffsetAt);
    EXPECT_EQ(created.Open("wb"), 0);
    EXPECT_TRUE(std::filesystem::exists("Data/new.dat"));
    EXPECT_TRUE(std::filesystem::exists("Data/new.idx"));
}

TEST_F(BufferedRamFileTest, UnwritableFileIsFatalAndKeepsTheOldFile)
{
    {
        // First leaves a good pair on disk, so there is an old file that the failed flush could
        // damage.
        TBufferedRamFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
        ASSERT_EQ(file.Open("rb+"), 0);
        WriteStartingItems(file);
    }
    std::string before = ReadWholeFile(kDataOnDisk);
    TBufferedRamFile file(kDataPath, kIndexPath, kRecordSize, kOffsetAt);
    ASSERT_EQ(file.Open("rb+"), 0);
    ASSERT_EQ(WriteItem(file, -1, 103, "more"), 0);
    std::filesystem::create_directory("Data/Items.dat.tmp"); // blocks the replacement file
    // The failed write is raised as a fatal error, not returned as a code, so the call goes
    // through CatchFatal. The text names the path as it was given to the constructor.
    FatalResult fatal = CatchFatal([&] { file.Flush(0); });
    ASSERT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, std::string("Can't write ") + kDataPath);
    EXPECT_EQ(ReadWholeFile(kDataOnDisk), before);
    // The file is still open for writing and its destructor writes once more at the end of the
    // test, so the obstacle has to go first.
    std::filesystem::remove("Data/Items.dat.tmp");
}

} // namespace

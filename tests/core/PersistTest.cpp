/*
 * Tests the store that keeps data and text under four integer keys, and two functions that walk
 * linked rings of points. GetPersist hands out one shared store that loads persist.dat, Save
 * writes the kept entries and empties it, and DeletePersist drops it, so a test must save and
 * reopen to see what reached the disk. PersistBytes builds files by hand, both to check the writer
 * and to feed the reader damaged input. The geometry tests link points into rings and try each
 * vertex as the start.
 */
#include "core/Memory.h"
#include "core/Persist.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Little-endian bytes of a persist file, built by hand so the format is
// stated here independently of the writer.
class PersistBytes {
public:
    // Appends the lowest byte first. The value is made unsigned before the shifts, so -1 becomes
    // four bytes of FF. Returning the builder lets a file be written as one chain of calls.
    PersistBytes& Int(int32_t value)
    {
        uint32_t bits = uint32_t(value);
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(uint8_t(bits >> (8 * i)));
        return *this;
    }
    // Adds the characters alone, with neither length nor terminator; a case supplies those with
    // Int and Zero and can therefore get them wrong on purpose.
    PersistBytes& Raw(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    PersistBytes& Zero()
    {
        m_bytes.push_back(0);
        return *this;
    }
    // The reference points into the builder, so a caller using a temporary has to copy or use the
    // bytes within the same statement.
    const std::vector<unsigned char>& Get() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

class PersistTest : public testing::Test {
protected:
    // Tests compare the exact number of boxes shown, so leftovers from an earlier test must go
    // first.
    void SetUp() override { Boxes().shown.clear(); }
    // The shared store outlives a test unless it is dropped. This runs before the fixture's
    // members are destroyed, so the store goes before the directory object does.
    void TearDown() override { DeletePersist(); }

    // The store as the next run of the program sees it.
    CPersist* Reopen()
    {
        // Without this GetPersist would return the store it already has and not read the file
        // again. Pointers from before the call are dead, so callers take the returned one.
        DeletePersist();
        return GetPersist();
    }

    static std::string TextOf(const CPersist& store, int32_t k0, int32_t k1, int32_t k2, int32_t k3, int* size)
    {
        // GetText hands over memory that the caller must release with MemFree. The marker "<null>"
        // keeps a missing text apart from an empty one.
        char* text = nullptr;
        *size = store.GetText(k0, k1, k2, k3, &text);
        std::string result = text ? text : "<null>";
        MemFree(text);
        return result;
    }

    TempDir dir;
};

TEST_F(PersistTest, WritesTheFileFieldByFieldAndReadsItBack)
{
    CPersist* store = GetPersist();
    const unsigned char window[6] = {1, 0, 2, 0, 0xFF, 7};
    store->Set(1, 2, 3, 4, window, sizeof window, 1, "plate");
    store->Set(-1, 0, 0, 0x7FFFFFFF, nullptr, 0, 1, nullptr);
    // With a keep flag of 0 the entry is usable in this run, but it is neither counted nor saved.
    store->Set(9, 9, 9, 9, window, 2, 0, "this run only");
    EXPECT_EQ(store->GetCount(), 2);
    store->Save();
    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_EQ(store->GetCapacity(), 0);

    // After the count, each entry has four keys, the data size and data, then the text length and
    // text. The stored length 5 leaves out the terminator that follows it, whereas GetText reports
    // 6. A missing text is a length of 0 with nothing after it. The raw string states its length
    // of 6 because it contains zeros.
    std::vector<unsigned char> expected = PersistBytes()
                                              .Int(2)
                                              .Int(1).Int(2).Int(3).Int(4)
                                              .Int(6).Raw(std::string("\1\0\2\0\xFF\7", 6))
                                              .Int(5).Raw("plate").Zero()
                                              .Int(-1).Int(0).Int(0).Int(0x7FFFFFFF)
                                              .Int(0)
                                              .Int(0)
                                              .Get();
    EXPECT_EQ(ReadBinaryFile("persist.dat"), expected);

    store = Reopen();
    EXPECT_EQ(store->GetCount(), 2);
    EXPECT_EQ(store->GetCapacity(), 16);
    unsigned char back[6] = {};
    EXPECT_EQ(store->GetData(1, 2, 3, 4, back), 6);
    EXPECT_EQ(std::memcmp(back, window, sizeof window), 0);
    int size = 0;
    EXPECT_EQ(TextOf(*store, 1, 2, 3, 4, &size), "plate");
    EXPECT_EQ(size, 6);
    // Size 0 means the entry exists without data; a missing entry would give -1.
    EXPECT_EQ(store->GetSize(-1, 0, 0, 0x7FFFFFFF), 0);
    EXPECT_EQ(TextOf(*store, -1, 0, 0, 0x7FFFFFFF, &size), "<null>");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(store->Find(9, 9, 9, 9), -1);
}

TEST_F(PersistTest, TheSameKeysTwiceKeepOneEntryWithTheSecondData)
{
    CPersist* store = GetPersist();
    int32_t first = 111, second = 222;
    store->Set(5, 6, 7, 8, &first, sizeof first, 1, "first");
    EXPECT_EQ(store->GetCount(), 1);
    // The replacement is not kept, so the count drops to 0 although the entry can still be read.
    // The old text is replaced too, here by none.
    store->Set(5, 6, 7, 8, &second, sizeof second, 0, nullptr);
    EXPECT_EQ(store->GetCount(), 0);

    int32_t value = 0;
    EXPECT_EQ(store->GetData(5, 6, 7, 8, &value), 4);
    EXPECT_EQ(value, 222);
    int size = 0;
    EXPECT_EQ(TextOf(*store, 5, 6, 7, 8, &size), "<null>");
    store->Remove(5, 6, 7, 8);
    EXPECT_EQ(store->Find(5, 6, 7, 8), -1); // only one entry held the keys

    // Back to kept: the count follows the keep flag of the entry replaced.
    store->Set(5, 6, 7, 8, &first, sizeof first, 0, nullptr);
    store->Set(5, 6, 7, 8, &second, sizeof second, 1, nullptr);
    EXPECT_EQ(store->GetCount(), 1);
}

TEST_F(PersistTest, EntriesDifferingInAnyOneKeyAreDifferent)
{
    const int32_t base[4] = {10, 20, 30, 40};
    for (int differing = 0; differing < 4; ++differing) {
        SCOPED_TRACE(differing);
        // A fresh local store for each round keeps the pairs apart.
        CPersist store;
        int32_t other[4] = {base[0], base[1], base[2], base[3]};
        // One key changes by 1 in each round, so a lookup that ignored that key would let the
        // second entry replace the first.
        other[differing] += 1;
        int32_t a = 1, b = 2;
        store.Set(base[0], base[1], base[2], base[3], &a, sizeof a, 1, nullptr);
        store.Set(other[0], other[1], other[2], other[3], &b, sizeof b, 1, nullptr);
        EXPECT_EQ(store.GetCount(), 2);
        int32_t value = 0;
        store.GetData(base[0], base[1], base[2], base[3], &value);
        EXPECT_EQ(value, 1);
        store.GetData(other[0], other[1], other[2], other[3], &value);
        EXPECT_EQ(value, 2);
        EXPECT_NE(store.Find(base[0], base[1], base[2], base[3]), store.Find(other[0], other[1], other[2], other[3]));
    }
}

TEST_F(PersistTest, AnEmptyTextReadsBackAsNoTextAndLaterEntriesStayIntact)
{
    CPersist* store = GetPersist();
    int32_t a = 1, b = 2;
    store->Set(1, 0, 0, 0, &a, sizeof a, 1, "");
    store->Set(2, 0, 0, 0, &b, sizeof b, 1, "after");
    int size = 0;
    EXPECT_EQ(TextOf(*store, 1, 0, 0, 0, &size), "");
    // In memory the empty text has size 1, its terminator. In the file its length is 0, the same
    // as no text, so it comes back as null.
    EXPECT_EQ(size, 1);
    store->Save();

    store = Reopen();
    EXPECT_EQ(TextOf(*store, 1, 0, 0, 0, &size), "<null>");
    EXPECT_EQ(size, 0);
    // The second entry shows that writer and reader agree on the zero length: one stray terminator
    // would shift everything after it by a byte.
    EXPECT_EQ(TextOf(*store, 2, 0, 0, 0, &size), "after");
    int32_t value = 0;
    EXPECT_EQ(store->GetData(2, 0, 0, 0, &value), 4);
    EXPECT_EQ(value, 2);
}

TEST_F(PersistTest, SlotsGrowSixteenAtATime)
{
    CPersist store;
    EXPECT_EQ(store.GetCapacity(), 0);
    for (int32_t i = 0; i < 16; ++i)
        store.Set(i, 0, 0, 0, &i, sizeof i, 1, nullptr);
    EXPECT_EQ(store.GetCapacity(), 16);
    int32_t value = 99;
    store.Set(3, 0, 0, 0, &value, sizeof value, 1, nullptr); // replaces, no growth
    EXPECT_EQ(store.GetCapacity(), 16);
    // The 17th key finds all slots taken and adds 16 more.
    store.Set(16, 0, 0, 0, &value, sizeof value, 1, nullptr);
    EXPECT_EQ(store.GetCapacity(), 32);
    EXPECT_EQ(store.GetCount(), 17);

    // A freed slot is taken again before the store grows.
    store.RemoveAt(5);
    EXPECT_EQ(store.GetCount(), 16);
    // Sixteen entries are in use and sixteen are added, which fills the 32 slots exactly. The
    // first goes into the freed slot 5, and none of them is counted, as their keep flag is 0.
    for (int32_t i = 100; i < 116; ++i)
        store.Set(i, 0, 0, 0, &i, sizeof i, 0, nullptr);
    EXPECT_EQ(store.Find(100, 0, 0, 0), 5);
    EXPECT_EQ(store.GetCapacity(), 32);
    EXPECT_EQ(store.GetCount(), 16);
}

TEST_F(PersistTest, ReadingSizesTheSlotsFromTheEntryCount)
{
    struct Case {
        int entries;
        int capacity;
    };
    // Reading reserves (entries / 16 + 1) * 16 slots, so 15 entries give 16 but 16 entries give
    // 32, although adding 16 one by one stops at 16. The rounds share persist.dat, so each starts
    // with the entries of the round before; the rising counts overwrite those under the same keys.
    for (Case c : {Case{0, 16}, Case{3, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}}) {
        SCOPED_TRACE(c.entries);
        CPersist* store = GetPersist();
        for (int32_t i = 0; i < c.entries; ++i)
            store->Set(i, i, i, i, &i, sizeof i, 1, nullptr);
        store->Save();
        store = Reopen();
        EXPECT_EQ(store->GetCapacity(), c.capacity);
        EXPECT_EQ(store->GetCount(), c.entries);
        // Entries take slots in file order, starting from 0.
        for (int32_t i = 0; i < c.entries; ++i)
            EXPECT_EQ(store->Find(i, i, i, i), i);
        DeletePersist();
    }
}

TEST_F(PersistTest, LookupsOfMissingKeysAndNullBuffers)
{
    CPersist store;
    int32_t stored = 77;
    store.Set(1, 1, 1, 1, &stored, sizeof stored, 1, "t");

    int32_t buffer = -5;
    EXPECT_EQ(store.GetData(2, 1, 1, 1, &buffer), 0);
    EXPECT_EQ(buffer, -5); // the caller's default stays
    // Without a buffer the result is 0 even though the entry holds 4 bytes; GetSize is the way to
    // ask for the size.
    EXPECT_EQ(store.GetData(1, 1, 1, 1, nullptr), 0);
    EXPECT_EQ(store.GetSize(2, 1, 1, 1), -1);
    EXPECT_EQ(store.GetSize(1, 1, 1, 1), 4);
    // The pointer starts out non-null, so the check below proves that a miss sets it to null.
    char* text = reinterpret_cast<char*>(&buffer);
    EXPECT_EQ(store.GetText(2, 1, 1, 1, &text), -1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(store.Find(1, 1, 1, 2), -1);
}

TEST_F(PersistTest, RemovingCountsOnlyKeptEntries)
{
    CPersist store;
    int32_t v = 0;
    store.Set(1, 0, 0, 0, &v, sizeof v, 1, nullptr);
    store.Set(2, 0, 0, 0, &v, sizeof v, 0, nullptr);
    store.Set(3, 0, 0, 0, &v, sizeof v, 1, "x");
    EXPECT_EQ(store.GetCount(), 2);
    store.Remove(2, 0, 0, 0);
    EXPECT_EQ(store.GetCount(), 2);
    store.Remove(2, 0, 0, 0); // already gone
    store.RemoveAt(store.Find(3, 0, 0, 0));
    EXPECT_EQ(store.GetCount(), 1);
    // Slot 2 was freed just above, 15 was never filled, and -1, 16 and 1000 lie outside the 16
    // slots; none of them may change the count.
    for (int slot : {-1, 2, 15, 16, 1000}) // free or outside the slots
        store.RemoveAt(slot);
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_EQ(store.Find(1, 0, 0, 0), 0);
}

TEST_F(PersistTest, ANegativeSizeIsReportedAndLeftOutOfTheFile)
{
    CPersist* store = GetPersist();
    int32_t v = 4;
    store->Set(1, 0, 0, 0, &v, sizeof v, 1, nullptr);
    store->Set(2, 0, 0, 0, &v, -4, 1, "lost");
    store->Set(3, 0, 0, 0, &v, sizeof v, 1, nullptr);
    // In memory the bad entry is counted and reports its size as given; it is dropped while
    // saving.
    EXPECT_EQ(store->GetCount(), 3);
    EXPECT_EQ(store->GetSize(2, 0, 0, 0), -4);
    store->Save();

    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Persist: DataSize = -4, skipping\nProceed ?");
    store = Reopen();
    // The count in the file must leave out the skipped entry, or the reader would expect a third
    // one. Key 3 shows that the entry after it is intact.
    EXPECT_EQ(store->GetCount(), 2);
    EXPECT_EQ(store->Find(2, 0, 0, 0), -1);
    int32_t value = 0;
    EXPECT_EQ(store->GetData(3, 0, 0, 0, &value), 4);
    EXPECT_EQ(value, 4);
}

TEST_F(PersistTest, AMissingFileGivesAnEmptyStoreSilently)
{
    CPersist* store = GetPersist();
    EXPECT_EQ(store->GetCount(), 0);
    // A missing file reserves no slots, unlike a file with zero entries, which reserves 16.
    EXPECT_EQ(store->GetCapacity(), 0);
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_EQ(GetPersist(), store);
}

TEST_F(PersistTest, AFileThatCannotBeCreatedLosesTheRunQuietly)
{
    // A directory with this name makes it impossible to create the file. Save still empties the
    // store and shows no box.
    std::filesystem::create_directory("persist.dat");
    CPersist* store = GetPersist();
    int32_t v = 1;
    store->Set(1, 0, 0, 0, &v, sizeof v, 1, nullptr);
    store->Save();
    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_EQ(store->GetCapacity(), 0);
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(PersistTest, ADamagedFileKeepsTheEntriesBeforeTheDamage)
{
    const PersistBytes firstEntry = PersistBytes().Int(1).Int(1).Int(1).Int(1).Int(2).Raw("ab").Int(3).Raw("one").Zero();
    struct Case {
        const char* name;
        PersistBytes tail; // what follows the count and the first, whole entry
        int32_t count;
        int kept;
    };
    // Each damaged tail uses the keys 2, 2, 2, 2, so a half-read entry would be found under them.
    // The count 0x7FFFFFFF must end with the data, after one entry. The last text has its 3
    // characters but not the zero that has to follow.
    const Case cases[] = {
        {"negative count", PersistBytes(), -3, 0},
        {"count beyond the entries", PersistBytes(), 0x7FFFFFFF, 1},
        {"negative data size", PersistBytes().Int(2).Int(2).Int(2).Int(2).Int(-1).Int(0), 2, 1},
        {"data size beyond the file", PersistBytes().Int(2).Int(2).Int(2).Int(2).Int(0x7FFFFFF0).Raw("xy").Int(0), 2, 1},
        {"negative text length", PersistBytes().Int(2).Int(2).Int(2).Int(2).Int(0).Int(-7), 2, 1},
        {"text beyond the file", PersistBytes().Int(2).Int(2).Int(2).Int(2).Int(0).Int(50).Raw("short"), 2, 1},
        {"text without its zero", PersistBytes().Int(2).Int(2).Int(2).Int(2).Int(0).Int(3).Raw("abc"), 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file = PersistBytes().Int(c.count).Get();
        // The negative count stands alone in the file, with no entry after it.
        if (c.count > 0)
            file.insert(file.end(), firstEntry.Get().begin(), firstEntry.Get().end());
        file.insert(file.end(), c.tail.Get().begin(), c.tail.Get().end());
        WriteBinaryFile("persist.dat", file);

        CPersist* store = Reopen();
        EXPECT_EQ(store->GetCount(), c.kept);
        if (c.kept) {
            int size = 0;
            EXPECT_EQ(TextOf(*store, 1, 1, 1, 1, &size), "one");
            char data[2] = {};
            EXPECT_EQ(store->GetData(1, 1, 1, 1, data), 2);
            EXPECT_EQ(std::string(data, 2), "ab");
        }
        EXPECT_EQ(store->Find(2, 2, 2, 2), -1);
        EXPECT_TRUE(Boxes().shown.empty());
    }
}

TEST_F(PersistTest, ATextWithAnEarlyZeroEndsThere)
{
    // The stored length is 4, but the text stops at its first zero: "ab" and a terminator make the
    // reported size 3, and the c is lost.
    WriteBinaryFile("persist.dat", PersistBytes().Int(1).Int(1).Int(0).Int(0).Int(0).Int(0).Int(4).Raw("ab").Zero().Raw("c")
                                       .Zero().Get());
    int size = 0;
    EXPECT_EQ(TextOf(*Reopen(), 1, 0, 0, 0, &size), "ab");
    EXPECT_EQ(size, 3);
}

TEST_F(PersistTest, EveryTruncationOfAFileReadsOnlyWholeEntries)
{
    CPersist* store = GetPersist();
    const char data[] = "0123456789";
    store->Set(1, 0, 0, 0, data, 10, 1, "first");
    store->Set(2, 0, 0, 0, data, 3, 1, nullptr);
    store->Set(3, 0, 0, 0, data, 0, 1, "third");
    store->Save();
    const std::vector<unsigned char> whole = ReadBinaryFile("persist.dat");
    // Entry ends: 4 + (24 + 10 + 6), + (24 + 3), + (24 + 6).
    const size_t ends[] = {4 + 40, 4 + 40 + 27, 4 + 40 + 27 + 30};
    ASSERT_EQ(whole.size(), ends[2]);

    // Cuts the file at each length from 0 to 100. An entry counts from its last byte on: 43 bytes
    // give none, 44 give one, 70 still one and 71 two.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        WriteBinaryFile("persist.dat", std::vector<unsigned char>(whole.begin(), whole.begin() + long(length)));
        store = Reopen();
        int entries = 0;
        while (entries < 3 && length >= ends[entries])
            ++entries;
        EXPECT_EQ(store->GetCount(), entries);
        // Compares both ways: a key is found exactly when its entry lies whole within the cut
        // file.
        for (int32_t key = 1; key <= 3; ++key)
            EXPECT_EQ(store->Find(key, 0, 0, 0) >= 0, key <= entries);
    }
}

// A ring over a vector of points; the vector must not move afterwards.
std::vector<TRingPoint> Ring(std::initializer_list<std::pair<double, double>> points)
{
    // The links are set after all points are in, because push_back may move the vector and leave
    // earlier pointers behind. Returning it keeps the same buffer, so the links stay valid. A
    // single point links to itself.
    std::vector<TRingPoint> ring;
    for (auto [x, y] : points)
        ring.push_back({x, y, nullptr});
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i].next = &ring[(i + 1) % ring.size()];
    return ring;
}

struct PointCase {
    double x, y;
    int expected; // 0 inside, 1 outside
};

// Every vertex as the start of the walk gives the same answer.
void ExpectPoints(const std::vector<TRingPoint>& ring, std::initializer_list<PointCase> cases)
{
    for (const PointCase& c : cases) {
        for (const TRingPoint& start : ring) {
            SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") from (" << start.x << ", " << start.y
                                            << ")");
            EXPECT_EQ(PointInPolygon(&start, c.x, c.y), c.expected);
        }
    }
}

// A point on the outline counts as if moved a hair up and right: the edges at
// the smallest x and y are inside, those at the largest outside.
TEST(PointInPolygon, SquareInBothDirections)
{
    // Of the corners just (0, 0) is inside: moved up and right it enters the square, while the
    // other three leave it.
    const std::initializer_list<PointCase> cases = {
        {5, 5, 0},    {15, 5, 1},  {-1, 5, 1},  {5, -1, 1},     {5, 11, 1},  {9.999, 9.999, 0},
        {0, 5, 0},    {5, 0, 0},   {10, 5, 1},  {5, 10, 1},     {0, 0, 0},   {10, 10, 1},
        {10, 0, 1},   {0, 10, 1},  {-5, -5, 1}, {20, 20, 1},    {0.001, 9.999, 0},
    };
    ExpectPoints(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), cases);
    // The same square walked the other way round must give the same answers.
    ExpectPoints(Ring({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), cases);
}

TEST(PointInPolygon, DiagonalEdgesPassThePointOnTheRightSide)
{
    // The long edge jumps two quadrants; its crossing decides the side.
    ExpectPoints(Ring({{0, 0}, {10, 0}, {0, 10}}), {{4, 4, 0}, {6, 6, 1}, {1, 8.5, 0}, {1, 9.5, 1}, {5, 5, 1}});
    // The long edge is x + y = 10, so (4, 4) with sum 8 is inside and (6, 6) with 12 outside. (5,
    // 5) lies on it, and the nudge up and right puts it outside.
    ExpectPoints(Ring({{0, 10}, {10, 0}, {0, 0}}), {{4, 4, 0}, {6, 6, 1}, {5, 5, 1}});
    // The diamond holds the points with |x| + |y| below 3: 1.4 + 1.4 = 2.8 is inside, 1.6 + 1.6 =
    // 3.2 outside.
    ExpectPoints(Ring({{-3, 0}, {0, -3}, {3, 0}, {0, 3}}), {{0, 0, 0}, {1.4, 1.4, 0}, {1.6, 1.6, 1}, {-2, -2, 1}});
}

TEST(PointInPolygon, ConcaveOutline)
{
    auto u = Ring({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
    // The notch between x 10 and 20 above y 10 is outside, although there is outline on both sides
    // of it; the base below and the two arms are inside.
    ExpectPoints(u, {{15, 20, 1}, {5, 20, 0}, {25, 20, 0}, {15, 5, 0}, {35, 20, 1}});
}

TEST(PointInPolygon, AnOutlineWindingTwiceHasNoInsideThere)
{
    // Steps of 144 degrees join every second corner of a pentagon, so the outline goes round the
    // centre twice. Being inside therefore takes exactly one turn, and a test for any nonzero
    // winding would give the wrong answer there.
    std::vector<TRingPoint> star;
    // Five places suffice for the loop below; the links are again set after the last point is in.
    star.reserve(5);
    for (int k = 0; k < 5; ++k) {
        double angle = (90.0 + 144.0 * k) * 3.14159265358979323846 / 180.0;
        star.push_back({10 * std::cos(angle), 10 * std::sin(angle), nullptr});
    }
    for (size_t i = 0; i < star.size(); ++i)
        star[i].next = &star[(i + 1) % star.size()];
    // The centre is wound round twice; the tips once.
    ExpectPoints(star, {{0, 0.5, 1}, {0, 8, 0}, {0, 11, 1}, {-7, 2.5, 0}});
}

TEST(PointInPolygon, DegenerateRings)
{
    // No ring, a lone point and a line walked there and back enclose nothing, so even points lying
    // on them are outside.
    EXPECT_EQ(PointInPolygon(nullptr, 0, 0), 1);
    auto single = Ring({{1, 1}});
    EXPECT_EQ(PointInPolygon(single.data(), 1, 1), 1);
    EXPECT_EQ(PointInPolygon(single.data(), 0, 0), 1);
    auto flat = Ring({{0, 0}, {10, 0}});
    EXPECT_EQ(PointInPolygon(flat.data(), 5, 0), 1);
}

// The bounding box of a ring's points, each coordinate cut toward zero and
// kept within what an int32 holds; from any start; a chain that is not
// closed ends at its last point.
TEST(PointListBounds, TheBoxOfTheTruncatedPoints)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        int32_t minX, minY, maxX, maxY;
    };
    // Cutting goes toward zero, so -3.7 becomes -3 and -0.5 becomes 0, where rounding down would
    // give -4 and -1. Values such as 1e12 have to be limited before the conversion, as converting
    // a double out of range is undefined.
    const Case cases[] = {
        {"a triangle", {{10.9, 2.1}, {-3.7, 7.9}, {4.5, -0.5}}, -3, 0, 10, 7},
        {"one point", {{5.5, -6.5}}, 5, -6, 5, -6},
        {"beyond an int32", {{1e12, -1e12}, {-1e12, 1e12}}, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TRingPoint> ring;
        for (auto [x, y] : c.points)
            ring.push_back({x, y, nullptr});
        for (size_t i = 0; i < ring.size(); ++i)
            ring[i].next = &ring[(i + 1) % ring.size()];
        for (const TRingPoint& start : ring) {
            // The starting values show whether the call merges them in: for the single point (5.5,
            // -6.5) a merge would leave minX at 1 and maxY at 0 instead of 5 and -6.
            int32_t minX = 1, minY = 1, maxX = 0, maxY = 0;
            ASSERT_TRUE(GetPointListBounds(&start, &minX, &minY, &maxX, &maxY));
            EXPECT_EQ(std::vector<int32_t>({minX, minY, maxX, maxY}),
                      std::vector<int32_t>({c.minX, c.minY, c.maxX, c.maxY}));
        }
    }
    int32_t untouched[4] = {7, 7, 7, 7};
    // With no points the result is false and the four outputs keep their values.
    EXPECT_FALSE(GetPointListBounds(nullptr, &untouched[0], &untouched[1], &untouched[2], &untouched[3]));
    EXPECT_EQ(std::vector<int32_t>(untouched, untouched + 4), std::vector<int32_t>(4, 7));
    // The last point is declared first so that the other can link to it. The walk has to stop at
    // the null link as well as on coming back to its start.
    TRingPoint last{-2.0, 3.0, nullptr};
    TRingPoint first{8.0, -1.0, &last};
    int32_t box[4] = {};
    ASSERT_TRUE(GetPointListBounds(&first, &box[0], &box[1], &box[2], &box[3]));
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{-2, -1, 8, 3}));
}

} // namespace

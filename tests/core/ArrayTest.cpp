/*
 * Checks the growable array through its public calls, using int32 elements for nearly every case.
 * Fill builds an array with known contents, a test performs one operation, and Values copies the
 * result into a vector that can be compared whole. Capacity is checked in both modes: exact, where
 * the block follows the count, and keep, where the block survives shrinking. Refused calls are
 * checked for their return value and for leaving the elements as they were.
 */
#include "core/Array.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The vector is built from a pointer range, so an emptied array, whose data is null and count 0,
// gives an empty vector.
std::vector<int32_t> Values(const TArray& array)
{
    const int32_t* data = array.As<int32_t>();
    return std::vector<int32_t>(data, data + array.Count());
}

// An int32 array holding the given values.
void Fill(TArray& array, const std::vector<int32_t>& values, int32_t keep = 0)
{
    // A failed ASSERT leaves only this helper; the calling test goes on and then fails on its own
    // comparisons.
    ASSERT_TRUE(array.Init(0, sizeof(int32_t), keep));
    ASSERT_TRUE(array.Insert(0, values.data(), int32_t(values.size())));
}

TEST(Array, InitAndResizeGrowExactly)
{
    // The arguments are count, element size in bytes and the keep capacity flag.
    TArray array(3, 4, 0);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.Capacity(), 3);
    EXPECT_NE(array.Data(), nullptr);

    EXPECT_EQ(array.Resize(5), 1);
    EXPECT_EQ(array.Capacity(), 5);
    EXPECT_EQ(array.Resize(2), 1);
    EXPECT_EQ(array.Capacity(), 2); // shrinks without keep capacity
    EXPECT_EQ(array.Resize(-1), 1); // ignored
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Resize(0), 1);
    EXPECT_EQ(array.Data(), nullptr);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Resize(4), 1); // a new block after the free
    EXPECT_NE(array.Data(), nullptr);

    // With the flag set, the block of six elements stays at the same address while the count goes
    // from 6 to 2 and back.
    TArray kept(6, 4, 1);
    void* block = kept.Data();
    EXPECT_EQ(kept.Resize(2), 1);
    EXPECT_EQ(kept.Count(), 2);
    EXPECT_EQ(kept.Capacity(), 6);
    EXPECT_EQ(kept.Data(), block);
    EXPECT_EQ(kept.Resize(6), 1);
    EXPECT_EQ(kept.Data(), block);

    TArray empty(0, 4, 0);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(Array, ResizeThatCannotAllocateChangesNothing)
{
    // Elements of a megabyte: a billion of them is more than any machine gives.
    TArray array(2, 1 << 20, 0);
    void* block = array.Data();
    static_cast<char*>(block)[5] = 'k';
    // The request is 2^30 elements of 2^20 bytes, or 2^50 bytes. Its low 32 bits are zero, so a
    // size worked out in 32 bits would come to 0 and seem to succeed.
    EXPECT_EQ(array.Resize(1 << 30), 0);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Data(), block);
    // Growing has to fail before the null source is read.
    EXPECT_FALSE(array.Insert(0, nullptr, 1 << 30));
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(static_cast<char*>(array.Data())[5], 'k');
}

TEST(Array, InsertAndDelete)
{
    struct Case {
        const char* what;
        bool insert;
        int32_t index;
        int32_t n;
        bool result;
        std::vector<int32_t> expected;
    } cases[] = {
        {"insert at the count appends", true, 3, 2, true, {1, 2, 3, 8, 9}},
        {"insert at 0", true, 0, 2, true, {8, 9, 1, 2, 3}},
        {"insert in the middle", true, 1, 1, true, {1, 8, 2, 3}},
        {"insert past the count", true, 4, 1, false, {1, 2, 3}},
        {"insert at a negative index", true, -1, 1, false, {1, 2, 3}},
        {"insert a negative count", true, 0, -1, false, {1, 2, 3}},
        {"delete one", false, 1, 1, true, {1, 3}},
        {"delete more than remain", false, 1, 50, true, {1}},
        {"delete all", false, 0, 3, true, {}},
        {"delete at the count", false, 3, 1, false, {1, 2, 3}},
        {"delete a negative count", false, 0, -1, false, {1, 2, 3}},
    };
    // Two values are enough: no insert that succeeds asks for more, and the count of 50 belongs to
    // a delete.
    const int32_t inserted[] = {8, 9};
    for (int32_t keep : {0, 1}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.what) + (keep ? " (keep capacity)" : ""));
            TArray array;
            Fill(array, {1, 2, 3}, keep);
            bool result = test.insert ? array.Insert(test.index, inserted, test.n) : array.Delete(test.index, test.n);
            EXPECT_EQ(result, test.result);
            EXPECT_EQ(Values(array), test.expected);
            if (keep) {
                EXPECT_GE(array.Capacity(), 3);
            } else {
                // Exact mode holds after refused calls too, because Fill has already left capacity
                // and count both at 3.
                EXPECT_EQ(array.Capacity(), array.Count());
            }
        }
    }
}

TEST(Array, MoveFillAndSort)
{
    struct Case {
        const char* what;
        int32_t destination, n, source;
        bool result;
        std::vector<int32_t> expected;
    } cases[] = {
        {"down, overlapping", 0, 3, 1, true, {2, 3, 4, 4, 5}},
        {"up, overlapping", 1, 3, 0, true, {1, 1, 2, 3, 5}},
        {"up to just before the last element", 2, 2, 0, true, {1, 2, 1, 2, 5}},
        {"reaching the count moves nothing", 3, 2, 0, true, {1, 2, 3, 4, 5}},
        {"running past the end moves nothing", 4, 2, 0, true, {1, 2, 3, 4, 5}},
        {"destination outside", 5, 1, 0, false, {1, 2, 3, 4, 5}},
        {"source outside", 0, 1, -1, false, {1, 2, 3, 4, 5}},
    };
    // A move is done only while destination + n stays below the count. With five elements, 2 + 2 =
    // 4 moves, but 3 + 2 = 5 changes nothing and still returns true. False is kept for a start
    // index outside the array.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TArray array;
        Fill(array, {1, 2, 3, 4, 5});
        EXPECT_EQ(array.Move(test.destination, test.n, test.source), test.result);
        EXPECT_EQ(Values(array), test.expected);
    }

    TArray array;
    Fill(array, {5, 1, 4, 2, 3});
    const int32_t zero = 0;
    // Starting at index 3 of five elements, only indexes 3 and 4 are written although ten are
    // asked for.
    array.Fill(3, &zero, 10); // stops at the count
    EXPECT_EQ(Values(array), (std::vector<int32_t>{5, 1, 4, 0, 0}));
    // The range covers the first three elements, so 5, 1, 4 become 1, 4, 5 and the zeros stay
    // behind them. Subtracting is enough for comparing such small values.
    array.Sort([](const void* a, const void* b) { return *static_cast<const int32_t*>(a) - *static_cast<const int32_t*>(b); },
               0, 3);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{1, 4, 5, 0, 0}));
}

TEST(Array, WritesAndReadsFiles)
{
    TempDir dir;
    TArray array;
    Fill(array, {10, 20, 30});
    // Opened for both writing and reading, so the same handle can read the data back after the
    // rewind.
    FILE* file = std::fopen("array.bin", "wb+");
    ASSERT_NE(file, nullptr);
    // Elements 2 and 3 are asked for, but the last index is 2. The refused call must write
    // nothing, or the read below would not start with 20.
    EXPECT_FALSE(array.WriteTo(file, 2, 2)); // outside the array
    EXPECT_TRUE(array.WriteTo(file, 1, 2));
    std::rewind(file);

    TArray read;
    Fill(read, {1});
    // Element 0 keeps its 1, and the two values from the file land at indexes 1 and 2.
    EXPECT_TRUE(read.ReadFrom(file, 1, 2)); // grows to 3
    EXPECT_EQ(Values(read), (std::vector<int32_t>{1, 20, 30}));
    EXPECT_FALSE(read.ReadFrom(file, 0, 1)); // at the end of the file
    EXPECT_FALSE(read.ReadFrom(file, -1, 1));
    std::fclose(file);
}

TEST(Array, CopiesByValueOrByReference)
{
    TArray source;
    Fill(source, {7, 8, 9}, 1);

    TArray copy;
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(Values(copy), Values(source));
    EXPECT_NE(copy.Data(), source.Data());
    EXPECT_EQ(copy.KeepCapacity(), 1);

    // From here a copy of this array holds the addresses of its elements, not their values. Those
    // addresses hold only while the source keeps its block, so the source must not be resized
    // before the checks below.
    source.SetByReference(1);
    TArray pointers;
    ASSERT_TRUE(pointers.CopyFrom(source));
    ASSERT_EQ(pointers.Count(), 3);
    EXPECT_EQ(pointers.ElementSize(), int32_t(sizeof(void*)));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pointers.As<void*>()[i], source.At(i));
    *static_cast<int32_t*>(pointers.As<void*>()[1]) = 80;
    EXPECT_EQ(Values(source)[1], 80);
}

} // namespace

/*
 * Checks the allocation tracker, which keeps a table of live blocks with size, file and line, plus
 * a running byte total. Tracking is a global switch: the table follows allocations and frees only
 * while it is on, so the tests turn it on around the calls they study and inspect the table
 * afterwards. The log report and the behaviour of plain new, including its failure, are covered
 * too.
 */
#include "core/Memory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Starts every test with an empty table and leaves tracking off.
class MemoryTest : public testing::Test {
protected:
    void SetUp() override { MemTrackRelease(); }
    // Blocks freed while tracking is off leave their records behind, so the table is cleared here
    // as well.
    void TearDown() override { MemTrackRelease(); }
};

} // namespace

TEST_F(MemoryTest, FreedRecordsAreReusedInOrder)
{
    void* blocks[10];
    MemTrackingOn();
    for (int i = 0; i < 10; ++i)
        blocks[i] = MemAlloc(size_t(10 + i), "a.cpp", i);
    // Slot 7 is freed before slot 3, yet the next allocation must take slot 3: the lowest free
    // slot wins, not the latest freed. With both refilled, a further block is appended as slot 10.
    MemFree(blocks[7]);
    MemFree(blocks[3]);
    void* third = MemAlloc(100, "b.cpp", 300);
    void* seventh = MemAlloc(200, "b.cpp", 700);
    void* appended = MemAlloc(5, "b.cpp", 1000);
    MemTrackingOff();

    ASSERT_EQ(MemTrackedRecordCount(), 11);
    EXPECT_EQ(MemTrackedRecord(3)->block, third);
    EXPECT_EQ(MemTrackedRecord(3)->line, 300);
    EXPECT_EQ(MemTrackedRecord(7)->block, seventh);
    EXPECT_EQ(MemTrackedRecord(10)->block, appended);
    int32_t expected = 0;
    for (int i = 0; i < 10; ++i)
        expected += (i == 3 || i == 7) ? 0 : 10 + i;
    // Sizes 10 to 19 add up to 145; without 13 and 17 that is 115, and the new blocks of 100, 200
    // and 5 bring it to 420.
    EXPECT_EQ(MemGetTrackedBytes(), expected + 305);

    for (int i = 0; i < 10; ++i)
        if (i != 3 && i != 7)
            MemFree(blocks[i]);
    MemFree(third);
    MemFree(seventh);
    MemFree(appended);
}

TEST_F(MemoryTest, EdgeCasesOfFreeAndRealloc)
{
    MemFree(nullptr);
    void* early = MemAlloc(64, "early.cpp", 1);
    MemTrackingOn();
    // A block from before tracking began is freed without touching the table.
    MemFree(early);
    EXPECT_EQ(MemTrackedRecordCount(), 0);
    EXPECT_EQ(MemGetTrackedBytes(), 0);

    // Realloc of null allocates and records.
    char* text = static_cast<char*>(MemRealloc(nullptr, 8, "grow.cpp", 10));
    ASSERT_NE(text, nullptr);
    std::strcpy(text, "abcdefg");
    // Growing the block must keep its text and leave a single record with the new size and line,
    // not one for each size.
    text = static_cast<char*>(MemRealloc(text, 4000, "grow.cpp", 20));
    MemTrackingOff();
    EXPECT_STREQ(text, "abcdefg");
    ASSERT_EQ(MemTrackedRecordCount(), 1);
    EXPECT_EQ(MemTrackedRecord(0)->size, 4000);
    EXPECT_EQ(MemTrackedRecord(0)->line, 20);
    EXPECT_EQ(MemGetTrackedBytes(), 4000);

    // Freed while tracking is off: the record and its size stay.
    MemFree(text);
    EXPECT_EQ(MemGetTrackedBytes(), 4000);
}

TEST_F(MemoryTest, LongFileNamesKeepTheirFirst127Characters)
{
    std::string name(200, 'x');
    name.replace(0, 3, "abc");
    MemTrackingOn();
    void* block = MemAlloc(1, name.c_str(), 5);
    MemTrackingOff();
    // The stored name is cut to "abc" and 124 times 'x', without running past its space.
    EXPECT_EQ(std::string(MemTrackedRecord(0)->file), name.substr(0, 127));
    MemFree(block);
}

TEST_F(MemoryTest, ReportListsLiveBlocksAndTotalsPerFileWithoutCase)
{
    TempDir dir;
    MemTrackingOn();
    void* a = MemAlloc(10, "C:\\src\\Render.cpp", 11);
    void* b = MemAlloc(20, "c:\\SRC\\render.CPP", 22);
    void* gone = MemAlloc(99, "gone.cpp", 1);
    void* c = MemAlloc(30, "Other.cpp", 33);
    void* d = MemAlloc(5, "C:\\SRC\\RENDER.cpp", 44);
    // Freed while tracking is on, so this block appears neither in the list nor in the totals.
    MemFree(gone);
    MemTrackingOff();
    MemWriteLog("Memory_log_startup.txt");

    // Names differing only in case share one total under the first spelling met: 10 + 20 + 5 = 35.
    // The list above keeps each spelling as given.
    EXPECT_EQ(ReadWholeFile("Memory_log_startup.txt"),
              "Size,File,Source line\n"
              "10,C:\\src\\Render.cpp,11\n"
              "20,c:\\SRC\\render.CPP,22\n"
              "30,Other.cpp,33\n"
              "5,C:\\SRC\\RENDER.cpp,44\n"
              "File,Total size allocated\n"
              "C:\\src\\Render.cpp,35\n"
              "Other.cpp,30\n");
    for (void* block : {a, b, c, d})
        MemFree(block);
}

TEST_F(MemoryTest, NewIsRecordedUnderUnknown)
{
    MemTrackingOn();
    int* value = new int(7);
    MemTrackingOff();
    ASSERT_EQ(MemTrackedRecordCount(), 1);
    EXPECT_STREQ(MemTrackedRecord(0)->file, "Unknown");
    EXPECT_EQ(MemTrackedRecord(0)->line, -1);
    // Tracking has to be on again for the delete to take the block's bytes off the total.
    MemTrackingOn();
    delete value;
    MemTrackingOff();
    EXPECT_EQ(MemGetTrackedBytes(), 0);
}

TEST_F(MemoryTest, FailedNewStopsWithTheSize)
{
    // The block escapes to a volatile pointer: the optimiser may not drop it.
    static char* volatile s_never = nullptr;
    FatalResult fatal = CatchFatal([] {
        size_t huge = size_t(1) << 62;
        // The assignment happens only after new returns, so the pointer stays null when the fatal
        // stop comes first. Being static, it can be used without a capture.
        s_never = new char[huge];
    });
    EXPECT_TRUE(fatal.raised);
    EXPECT_EQ(s_never, nullptr);
    EXPECT_NE(fatal.text.find(std::to_string(size_t(1) << 62)), std::string::npos) << fatal.text;
}

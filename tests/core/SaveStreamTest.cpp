/*
 * Writes values through the global save stream into a real file, reopens it and reads them back.
 * The fixture owns the FILE handle and lends it to the stream, and a second Open switches a test
 * from writing to reading. Strings carry their length in front while arrays need their count from
 * the caller, so reads must follow the order of the writes. Damaged input is expected to raise a
 * fatal error, which CatchFatal turns into a result to inspect.
 */
#include "core/Memory.h"
#include "core/SaveStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class SaveStreamTest : public testing::Test {
protected:
    // Closing first flushes what was written, so a following "rb" open sees the complete file.
    // "wb" empties the file, so a case in a loop starts afresh.
    void Open(const char* mode)
    {
        Close();
        m_file = std::fopen("stream.bin", mode);
        ASSERT_NE(m_file, nullptr);
        g_SaveStream.SetFile(m_file);
    }
    // Can run twice, as when a test closes by hand and TearDown follows: the null check keeps
    // fclose from getting a null handle.
    void Close()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        g_SaveStream.SetFile(nullptr);
    }
    void TearDown() override { Close(); }

    TempDir dir;
    FILE* m_file = nullptr;
};

struct StreamRecord {
    int32_t id;
    int16_t x, y;
};
// Records go to the file as raw memory: 4 + 2 + 2 bytes with no padding.
static_assert(sizeof(StreamRecord) == 8);

} // namespace

TEST_F(SaveStreamTest, BlocksRoundTrip)
{
    const char* tag = "GameclockV0.935 25-02-2002";
    StreamRecord records[3] = {{1, 2, 3}, {4, 5, 6}, {7, -8, 9}};
    Open("wb");
    g_SaveStream.WriteString(tag);
    int32_t count = 3;
    g_SaveStream.Write(&count, sizeof count);
    g_SaveStream.WriteArray(records, count, sizeof(StreamRecord));
    g_SaveStream.WriteString("name");
    g_SaveStream.WriteString(nullptr);
    g_SaveStream.WriteString("");
    g_SaveStream.WriteMark();
    g_SaveStream.WriteValue(2.5f);
    g_SaveStream.WriteArray(nullptr, 0, 4);
    g_SaveStream.WriteMark();

    Open("rb");
    g_SaveStream.CheckTag(tag);
    int32_t readCount = 0;
    g_SaveStream.Read(&readCount, sizeof readCount);
    ASSERT_EQ(readCount, 3);
    StreamRecord* loaded = nullptr;
    g_SaveStream.ReadArray(&loaded, readCount);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded[2].x, -8);
    EXPECT_EQ(loaded[2].y, 9);
    MemFree(loaded);
    char* name = nullptr;
    g_SaveStream.ReadString(&name);
    EXPECT_STREQ(name, "name");
    MemFree(name);
    // Starts non-null to prove that ReadString stores null itself and does not just leave the
    // pointer alone.
    char* none = reinterpret_cast<char*>(1);
    g_SaveStream.ReadString(&none);
    EXPECT_EQ(none, nullptr);
    char* empty = nullptr;
    g_SaveStream.ReadString(&empty);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    MemFree(empty);
    EXPECT_TRUE(g_SaveStream.CheckMark());
    float value = 0;
    g_SaveStream.ReadValue(value);
    EXPECT_EQ(value, 2.5f);
    long before = std::ftell(m_file);
    StreamRecord* nothing = loaded;
    g_SaveStream.ReadArray(&nothing, 0);
    EXPECT_EQ(nothing, nullptr);
    // Zero records take no bytes, so the mark is still next.
    EXPECT_EQ(std::ftell(m_file), before);
    EXPECT_TRUE(g_SaveStream.CheckMark());
}

TEST_F(SaveStreamTest, StringEncodings)
{
    Open("wb");
    g_SaveStream.WriteString(nullptr);
    g_SaveStream.WriteString("");
    g_SaveStream.WriteString("ab");
    Close();
    // The length counts the terminator: "ab" is stored as 3 and three bytes, "" as 1 and a zero
    // byte, null as 0 with nothing after it.
    EXPECT_EQ(ReadBinaryFile("stream.bin"),
              (std::vector<unsigned char>{0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0}));
}

TEST_F(SaveStreamTest, TagsMustMatchExactly)
{
    const char* tag = "V1.0 23-1-2001";
    struct Case {
        const char* stored; // null: length 0
        bool fatal;
    } cases[] = {
        {"V1.0 23-1-2001", false},
        {"V1.0 24-1-2001", true},
        {"v1.0 23-1-2001", true},
        {nullptr, true},
    };
    for (const Case& c : cases) {
        Open("wb");
        g_SaveStream.WriteString(c.stored);
        Open("rb");
        FatalResult fatal = CatchFatal([&] { g_SaveStream.CheckTag(tag); });
        EXPECT_EQ(fatal.raised, c.fatal) << (c.stored ? c.stored : "null");
        if (c.fatal) {
            EXPECT_EQ(fatal.text, std::string("Bad Version : ") + (c.stored ? c.stored : "(null)") + " instead of " + tag);
        }
    }
}

TEST_F(SaveStreamTest, MarksDetectAShiftedPosition)
{
    // The mark starts at byte 8, after two 4-byte fillers. The positions tried are 4, 8 and 12,
    // and the second filler leaves bytes to read at 12.
    for (int extra : {-1, 0, 1}) {
        Open("wb");
        int32_t filler[2] = {5, 6};
        g_SaveStream.Write(filler, sizeof filler);
        g_SaveStream.WriteMark();
        g_SaveStream.Write(filler, sizeof filler);
        Open("rb");
        std::fseek(m_file, long(8 + 4 * extra), SEEK_SET);
        EXPECT_EQ(g_SaveStream.CheckMark(), extra == 0) << extra;
    }
}

TEST_F(SaveStreamTest, TruncatedFilesFailCleanly)
{
    // A string length past the end of the file.
    Open("wb");
    int32_t length = 1000;
    g_SaveStream.Write(&length, sizeof length);
    g_SaveStream.Write("abc", 3);
    Open("rb");
    char* text = nullptr;
    FatalResult fatal = CatchFatal([&] { g_SaveStream.ReadString(&text); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_NE(fatal.text.find("Damaged save file"), std::string::npos) << fatal.text;
    EXPECT_EQ(text, nullptr);

    // A negative length.
    Open("wb");
    length = -5;
    g_SaveStream.Write(&length, sizeof length);
    Open("rb");
    EXPECT_TRUE(CatchFatal([&] { g_SaveStream.ReadString(&text); }).raised);

    // A file that ends inside the length itself.
    Open("wb");
    // Two bytes of a four-byte length.
    g_SaveStream.Write("\x05\x00", 2);
    Open("rb");
    EXPECT_TRUE(CatchFatal([&] { g_SaveStream.CheckTag("V1"); }).raised);

    // An array count larger than what remains, also one whose byte size overflows 32 bits.
    for (int32_t count : {3, 0x7fffffff, -2}) {
        Open("wb");
        g_SaveStream.Write("12345678", 8);
        Open("rb");
        StreamRecord* records = nullptr;
        EXPECT_TRUE(CatchFatal([&] { g_SaveStream.ReadArray(&records, count); }).raised) << count;
        EXPECT_EQ(records, nullptr);
    }
}

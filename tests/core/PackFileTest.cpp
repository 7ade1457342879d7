/*
 * Builds small packs on disk with TPackBuilder, opens them with TPackFile and checks that the
 * names, bytes and positions read back match what went in. BuildPack writes the source files and
 * packs them as test.cmp; the test then opens that pack and reads its entries through the
 * TPackStream pointers it hands out. Tests on the PackFileTest fixture run once with plain and
 * once with scrambled storage, so both forms must behave alike. The later tests cover the stream
 * table, the exact byte layout, the builder's failures and damaged directories.
 */
#include "core/PackBuilder.h"
#include "core/PackFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct PackFileSpec {
    std::string path; // game path, backslashes allowed
    std::string content;
};

// Works on its own copy, so the caller's path keeps its backslashes: bmg\Layout.bmg is written to
// disk as bmg/Layout.bmg.
std::string DiskPath(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Writes the files and builds "test.cmp" from them in the given order.
void BuildPack(const std::vector<PackFileSpec>& files, bool scramble, const char* prefix = nullptr)
{
    // A failed assertion in here returns from this helper alone and the calling test runs on, so a
    // test that reads the pack asserts its Open as well.
    TPackBuilder builder;
    for (const PackFileSpec& file : files) {
        std::filesystem::path disk = DiskPath(file.path);
        // A bare name such as zeta.bin has an empty parent path, which leaves no directory to
        // create.
        if (disk.has_parent_path())
            std::filesystem::create_directories(disk.parent_path());
        WriteTextFile(disk.string(), file.content);
        // The entry is added under the path as the spec spells it, backslashes included, although
        // the file was written with slashes. The stored names are later compared with that
        // spelling.
        ASSERT_EQ(builder.AddFile(file.path.c_str()), 1) << file.path;
    }
    ASSERT_EQ(builder.Build("test.cmp", 0, prefix, scramble ? 1 : 0), 1);
}

// Reads in steps of 7 bytes until a read delivers nothing, so longer content crosses several
// reads: 33 bytes arrive as four times 7, then 5, then 0. A null stream gives an empty string,
// because PackRead returns 0 for it.
std::string ReadAll(TPackStream* stream)
{
    std::string text;
    char chunk[7];
    size_t got;
    while ((got = PackRead(chunk, 1, sizeof chunk, stream)) > 0)
        text.append(chunk, got);
    return text;
}

// The same size and seed give the same bytes, so a test can build its expected data again. The i
// >> 3 term makes bytes that lie 256 apart differ, which i * 37 alone would not do. With seed 1,
// byte 8 is 296 + 11 + 1 = 308, cut to 52.
std::string BinaryContent(size_t size, unsigned seed)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = char((i * 37 + seed * 11 + (i >> 3)) & 0xFF);
    return data;
}

// Both storage forms of an entry: plain and scrambled.
class PackFileTest : public testing::TestWithParam<bool> {
protected:
    bool Scrambled() const { return GetParam(); }
    // Declared before pack, so it is constructed first and destroyed last; the pack goes away
    // while the directory object still exists.
    TempDir dir;
    TPackFile pack;
};

// The name function turns the flag into a readable suffix, Plain for false and Scrambled for true,
// in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Storage, PackFileTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Scrambled" : "Plain"; });

} // namespace

TEST_P(PackFileTest, EntriesBuiltInAnyOrderAreFoundWithoutRegardToCase)
{
    // The list is out of name order and mixes case and folders, so the order that CheckOrder
    // confirms must come from the builder. Each entry is then looked up as spelled, in upper case
    // and in lower case.
    std::vector<PackFileSpec> files = {
        {"zeta.bin", BinaryContent(100, 1)},
        {"bmg\\Layout.bmg", "layout text\n"},
        {"Alpha.txt", "first line\nsecond line\n"},
        {"dat\\Sub\\deep.dat", BinaryContent(1000, 2)},
        {"empty.txt", ""},
        {"beta.bin", BinaryContent(33, 3)},
    };
    BuildPack(files, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    EXPECT_EQ(pack.EntryCount(), int(files.size()));
    EXPECT_TRUE(pack.CheckOrder());

    for (const PackFileSpec& file : files) {
        std::string upper = file.path;
        std::string lower = file.path;
        for (size_t i = 0; i < upper.size(); ++i) {
            // The cast comes first because toupper and tolower are undefined for negative values
            // other than EOF, which a plain char may hold.
            upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
            lower[i] = char(std::tolower(static_cast<unsigned char>(lower[i])));
        }
        for (const std::string& name : {file.path, upper, lower}) {
            const TPackEntry* entry = pack.FindEntry(name.c_str());
            ASSERT_NE(entry, nullptr) << name;
            // Whatever case the lookup used, the entry keeps the spelling it was added with.
            EXPECT_EQ(entry->name, file.path);
            // An empty entry carries no scrambled flag even in a scrambled pack.
            EXPECT_EQ(entry->flags, Scrambled() && !file.content.empty() ? kPackScrambled : 0);
            TPackStream* stream = pack.OpenEntry(name.c_str(), "rb");
            ASSERT_NE(stream, nullptr) << name;
            EXPECT_EQ(ReadAll(stream), file.content) << name;
            EXPECT_TRUE(PackEof(stream));
            // CloseEntry reports success as 0, the reverse of Open and Build, which return 1.
            EXPECT_EQ(pack.CloseEntry(stream), 0);
        }
    }
    EXPECT_EQ(pack.FindEntry("missing.txt"), nullptr);
    EXPECT_EQ(pack.OpenEntry("missing.txt", "rb"), nullptr);
}

TEST_P(PackFileTest, ElementReadsStopAtTheEntryEnd)
{
    std::string data = BinaryContent(30, 4);
    BuildPack({{"thirty.bin", data}, {"after.bin", "XXXXXXXX"}}, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    TPackStream* stream = pack.OpenEntry("thirty.bin", "rb");
    ASSERT_NE(stream, nullptr);

    unsigned char buffer[40] = {};
    // Ten elements of 4 bytes are asked for, but 30 bytes hold just 7 whole ones. The position
    // stops at 28 and the last 2 bytes stay unread, so the stream is not yet at its end.
    EXPECT_EQ(PackRead(buffer, 4, 10, stream), 7u);
    EXPECT_EQ(PackTell(stream), 28);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 28), data.substr(0, 28));
    EXPECT_FALSE(PackEof(stream));

    // The 2 bytes left cannot fill a 4-byte element, so nothing is consumed and the position stays
    // at 28.
    EXPECT_EQ(PackRead(buffer, 4, 1, stream), 0u);
    EXPECT_EQ(PackTell(stream), 28);
    EXPECT_FALSE(PackEof(stream));

    EXPECT_EQ(PackRead(buffer, 1, 1, stream), 1u);
    EXPECT_FALSE(PackEof(stream));
    // Five bytes are asked for at position 29 and one is left; taking it brings the position to
    // 30, and the end is reported at once, with no further read needed.
    EXPECT_EQ(PackRead(buffer + 1, 1, 5, stream), 1u);
    EXPECT_TRUE(PackEof(stream));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), data.substr(28, 2));
    EXPECT_EQ(PackRead(buffer, 1, 1, stream), 0u);
    // An element size of zero gives a count of 0.
    EXPECT_EQ(PackRead(buffer, 0, 1, stream), 0u);
}

TEST_P(PackFileTest, StreamsOfOnePackInterleave)
{
    std::string first = BinaryContent(500, 5);
    std::string second = BinaryContent(300, 6);
    BuildPack({{"one.bin", first}, {"two.bin", second}}, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    TPackStream* a = pack.OpenEntry("one.bin", "rb");
    TPackStream* b = pack.OpenEntry("two.bin", "rb");
    // A second stream on one.bin must keep its own position, apart from the first one's.
    TPackStream* again = pack.OpenEntry("one.bin", "rb");
    // The loop below relies on this check: PackEof returns 0 for a null stream, so with one among
    // the three it would never finish.
    ASSERT_TRUE(a && b && again);

    std::string readA, readB, readAgain;
    char chunk[13];
    // The different step sizes make the streams finish at different times: the first after 39
    // rounds, again after 56 and the second entry after 60. A stream already at its end returns 0,
    // so the later rounds append nothing to its text.
    while (!PackEof(a) || !PackEof(b) || !PackEof(again)) {
        size_t got = PackRead(chunk, 1, sizeof chunk, a);
        readA.append(chunk, got);
        got = PackRead(chunk, 1, 5, b);
        readB.append(chunk, got);
        got = PackRead(chunk, 1, 9, again);
        readAgain.append(chunk, got);
    }
    EXPECT_EQ(readA, first);
    EXPECT_EQ(readB, second);
    EXPECT_EQ(readAgain, first);
}

TEST_P(PackFileTest, LinesReadInTextAndBinaryMode)
{
    BuildPack({{"lines.txt", "alpha\r\nbeta\n\ngamma"}}, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);

    struct Case {
        const char* mode;
        std::vector<std::string> lines;
    };
    // Text mode drops the CR of a CR-LF pair, binary mode keeps it. In both modes a blank line
    // comes back as a lone line feed, and the last line, which has no line feed, comes back
    // without one.
    const Case cases[] = {
        {"rt", {"alpha\n", "beta\n", "\n", "gamma"}},
        {"rb", {"alpha\r\n", "beta\n", "\n", "gamma"}},
    };
    for (const Case& c : cases) {
        TPackStream* stream = pack.OpenEntry("lines.txt", c.mode);
        ASSERT_NE(stream, nullptr);
        char line[64];
        for (const std::string& expected : c.lines) {
            ASSERT_NE(stream->Gets(line, sizeof line), nullptr) << c.mode;
            EXPECT_EQ(std::string(line), expected) << c.mode;
        }
        // Reading gamma already reached the end, so the end shows before any call fails; the next
        // line read returns null.
        EXPECT_TRUE(PackEof(stream));
        EXPECT_EQ(PackGets(line, sizeof line, stream), nullptr) << c.mode;
        pack.CloseEntry(stream);
    }
}

TEST_P(PackFileTest, LineReadsRespectTheBufferSize)
{
    BuildPack({{"lines.txt", "abcdefg\r\nxy\n"}}, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    TPackStream* stream = pack.OpenEntry("lines.txt", "rt");
    char line[8];
    // Each buffer holds at most size - 1 characters and its terminator.
    const std::vector<std::pair<int, std::string>> reads = {{4, "abc"}, {4, "def"}, {3, "g\n"}, {8, "xy\n"}};
    // The CR-LF after g counts as one character, which is why "g\n" fits a size of 3. The last
    // read has room for 7 characters but stops after the line feed.
    for (const auto& [size, expected] : reads) {
        ASSERT_NE(PackGets(line, size, stream), nullptr);
        EXPECT_EQ(std::string(line), expected);
    }
    EXPECT_EQ(PackGets(line, 8, stream), nullptr);

    // Back to the start first, because at the end of the entry a null result would say nothing
    // about the size argument.
    PackSeek(stream, 0, 0);
    // A size of 0 has no room even for the terminator and gives null. A size of 1 has room for the
    // terminator alone, so it gives an empty string and consumes nothing.
    EXPECT_EQ(PackGets(line, 0, stream), nullptr);
    ASSERT_NE(PackGets(line, 1, stream), nullptr);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(PackTell(stream), 0);
}

// Text mode reads CR-LF as LF, also when the pair is split between reads;
// the position counts the entry's bytes, so reads never leave the entry.
TEST_P(PackFileTest, TextReadsTurnCarriageReturnLineFeedIntoLineFeed)
{
    BuildPack({{"text.txt", "a\r\nb\rc\r\n\r\n"}, {"next.txt", "\nNEXT"}}, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);

    TPackStream* whole = pack.OpenEntry("text.txt", "rt");
    EXPECT_EQ(ReadAll(whole), "a\nb\rc\n\n");
    // Seven characters were delivered, but the position is 10 because each of the three CR-LF
    // pairs takes two bytes of the entry.
    EXPECT_EQ(PackTell(whole), 10);

    TPackStream* pieces = pack.OpenEntry("text.txt", "RT");
    char buffer[16] = {};
    // Two characters cost three bytes here: a, then CR-LF as one line feed.
    EXPECT_EQ(PackRead(buffer, 1, 2, pieces), 2u);
    EXPECT_EQ(std::string(buffer, 2), "a\n");
    EXPECT_EQ(PackTell(pieces), 3);
    // A CR that no LF follows is passed through unchanged.
    EXPECT_EQ(PackRead(buffer, 1, 2, pieces), 2u);
    EXPECT_EQ(std::string(buffer, 2), "b\r");
    // Element sizes count delivered characters: the single 2-byte element is c and a line feed,
    // taken from three bytes of the entry.
    EXPECT_EQ(PackRead(buffer, 2, 1, pieces), 1u);
    EXPECT_EQ(std::string(buffer, 2), "c\n");
    EXPECT_EQ(PackRead(buffer, 1, 8, pieces), 1u);
    EXPECT_EQ(buffer[0], '\n');
    EXPECT_TRUE(PackEof(pieces));
}

TEST_P(PackFileTest, SeekMovesWithinTheEntryAndClamps)
{
    std::string data = BinaryContent(20, 7);
    BuildPack({{"seek.bin", data}}, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    TPackStream* stream = pack.OpenEntry("seek.bin", "rb");

    struct Case {
        long start;
        long offset;
        int whence;
        int result;
        long position;
    };
    // A whence of 2 counts the offset back from the end, so 5 gives 20 - 5 = 15. A target outside
    // 0 to 20 returns 1 and is clamped: 3 - 9 = -6 becomes 0, and 25 becomes 20. An unknown
    // whence, 3 or -1, also returns 1 but leaves the position at 3.
    const Case cases[] = {
        {3, 7, 0, 0, 7},   {3, 0, 2, 0, 20},  {3, 5, 2, 0, 15}, {3, 4, 1, 0, 7},    {3, -2, 1, 0, 1},
        {3, -9, 1, 1, 0},  {3, 25, 0, 1, 20}, {3, -1, 0, 1, 0}, {3, 21, 2, 1, 0},   {3, -1, 2, 1, 20},
        {3, 20, 0, 0, 20}, {3, 1, 3, 1, 3},   {3, 1, -1, 1, 3},
    };
    for (const Case& c : cases) {
        // Each case starts from an absolute seek, so it does not depend on where the case before
        // it ended.
        ASSERT_EQ(PackSeek(stream, c.start, 0), 0);
        EXPECT_EQ(PackSeek(stream, c.offset, c.whence), c.result) << c.offset << " whence " << c.whence;
        EXPECT_EQ(PackTell(stream), c.position) << c.offset << " whence " << c.whence;
    }

    // Reading after a seek delivers the bytes of the new position.
    PackSeek(stream, 5, 2);
    char tail[8] = {};
    EXPECT_EQ(PackRead(tail, 1, 8, stream), 5u);
    EXPECT_EQ(std::string(tail, 5), data.substr(15));
    // Going back from the end in a scrambled entry must also restore the key position, since the
    // key byte depends on the offset within the entry.
    PackSeek(stream, 9, 0);
    EXPECT_EQ(PackRead(tail, 1, 3, stream), 3u);
    EXPECT_EQ(std::string(tail, 3), data.substr(9, 3));
}

TEST_P(PackFileTest, EmptyEntryIsAtItsEndFromTheStart)
{
    BuildPack({{"empty.txt", ""}, {"full.txt", "x"}}, Scrambled());
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    TPackStream* stream = pack.OpenEntry("empty.txt", "rt");
    ASSERT_NE(stream, nullptr);
    char buffer[4];
    // The end is true before any read, unlike feof in C, which needs a read to fail first.
    EXPECT_TRUE(PackEof(stream));
    EXPECT_EQ(PackRead(buffer, 1, 4, stream), 0u);
    EXPECT_EQ(PackGets(buffer, 4, stream), nullptr);
}

TEST(PackFile, NullStreamIsAcceptedEverywhere)
{
    char buffer[8];
    TPackFile pack;
    EXPECT_EQ(PackRead(buffer, 1, 8, nullptr), 0u);
    EXPECT_EQ(PackGets(buffer, 8, nullptr), nullptr);
    // The 0 for a null stream is the same value as a successful seek, so the result cannot tell
    // the two apart.
    EXPECT_EQ(PackSeek(nullptr, 4, 0), 0);
    EXPECT_EQ(PackEof(nullptr), 0);
    EXPECT_EQ(PackTell(nullptr), 0);
    EXPECT_EQ(pack.CloseEntry(nullptr), 1);
    // The pack was never opened here, so there is no entry to find.
    EXPECT_EQ(pack.OpenEntry("anything", "rb"), nullptr);
}

TEST(PackFile, OnlyReadModesOpenEntries)
{
    TempDir dir;
    BuildPack({{"file.txt", "text"}}, false);
    TPackFile pack;
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    for (const char* mode : {"rb", "rt", "RB", "rT"})
        EXPECT_NE(pack.OpenEntry("file.txt", mode), nullptr) << mode;
    // The whole mode must match, not just its start: "r" lacks the second letter and "rb+" has one
    // character too many.
    for (const char* mode : {"r", "wb", "rb+", "", "b"})
        EXPECT_EQ(pack.OpenEntry("file.txt", mode), nullptr) << mode;
    EXPECT_EQ(pack.OpenEntry("file.txt", nullptr), nullptr);
}

// The stream table grows by 16 slots, reuses emptied slots, and closing the
// pack frees the streams still open.
TEST(PackFile, StreamSlotsAreReusedAndFreedWithThePack)
{
    TempDir dir;
    BuildPack({{"file.txt", "text"}}, false);
    TPackFile pack;
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    std::vector<TPackStream*> streams;
    // Twenty streams do not fit the first 16 slots, so the table has to grow once. Slots are
    // handed out in order from 0, which puts the last stream in slot 19.
    for (int i = 0; i < 20; ++i)
        streams.push_back(pack.OpenEntry("file.txt", "rb"));
    EXPECT_EQ(pack.OpenStreamCount(), 20);
    EXPECT_EQ(streams[19]->slot, 19);
    // The slot is copied before the close, since the stream must not be read once it has been
    // given back.
    int emptied = streams[3]->slot;
    pack.CloseEntry(streams[3]);
    EXPECT_EQ(pack.OpenStreamCount(), 19);
    TPackStream* reused = pack.OpenEntry("FILE.TXT", "rt");
    EXPECT_EQ(reused->slot, emptied);
    // The pointers still held in streams are dead from here on, so the checks below ask the pack
    // alone.
    pack.Close();
    EXPECT_EQ(pack.OpenStreamCount(), 0);
    EXPECT_EQ(pack.EntryCount(), 0);
    EXPECT_EQ(pack.OpenEntry("file.txt", "rb"), nullptr);
}

TEST(PackFile, OpeningAnotherPackClosesTheFirst)
{
    TempDir dir;
    BuildPack({{"first.txt", "1"}}, false);
    // BuildPack writes to test.cmp each time, so the first pack is moved aside before the second
    // is built.
    std::filesystem::rename("test.cmp", "First.cmp");
    BuildPack({{"second.txt", "2"}}, true);
    TPackFile pack;
    ASSERT_EQ(pack.Open("first.cmp"), 1); // found without regard to case
    pack.OpenEntry("first.txt", "rb");
    // A failed Open still closes the pack that was open before, so the entry count falls to 0.
    ASSERT_EQ(pack.Open("dat\\..\\test.cmp"), 0); // no such folder
    EXPECT_EQ(pack.EntryCount(), 0);
    ASSERT_EQ(pack.Open("test.cmp"), 1);
    EXPECT_EQ(pack.FindEntry("first.txt"), nullptr);
    EXPECT_EQ(ReadAll(pack.OpenEntry("second.txt", "rb")), "2");
}

TEST(PackFile, EmptyPackHoldsNothing)
{
    TempDir dir;
    TPackBuilder builder;
    ASSERT_EQ(builder.Build("empty.cmp", 0, nullptr, 0), 1);
    // With no files the pack is just the 32-bit count, and opening such a pack succeeds.
    EXPECT_EQ(ReadBinaryFile("empty.cmp"), (Bytes{0, 0, 0, 0}));
    TPackFile pack;
    EXPECT_EQ(pack.Open("empty.cmp"), 1);
    EXPECT_EQ(pack.EntryCount(), 0);
    EXPECT_EQ(pack.OpenEntry("x", "rb"), nullptr);
}

// The layout on disk: count, directory in name order with scrambled names,
// then the data; names and data use one table.
TEST(PackFile, BuilderWritesTheDocumentedLayout)
{
    TempDir dir;
    const std::string data(40, 'Q');
    // The prefix becomes part of the stored names. The files are added with b first, while the
    // directory must list A first.
    BuildPack({{"b.dat", data}, {"A.txt", "hi"}}, true, "dat\\");
    Bytes pack = ReadBinaryFile("test.cmp");
    // Puts four bytes together with the lowest first. Each is widened to unsigned before its
    // shift, so a high last byte does not overflow a signed int.
    auto int32At = [&](size_t at) {
        return int32_t(uint32_t(pack[at]) | uint32_t(pack[at + 1]) << 8 | uint32_t(pack[at + 2]) << 16 |
                       uint32_t(pack[at + 3]) << 24);
    };
    ASSERT_GE(pack.size(), 4u);
    EXPECT_EQ(int32At(0), 2);

    const std::string names[2] = {"dat\\A.txt", "dat\\b.dat"};
    const std::string contents[2] = {"hi", data};
    size_t at = 4;
    size_t dataStart = 4;
    // An entry takes a 4-byte length, the name, a zero and three 4-byte fields. Both names have 9
    // characters, so each entry is 26 bytes and the data starts at 4 + 2 * 26 = 56.
    for (const std::string& name : names)
        dataStart += 4 + name.size() + 1 + 12;
    size_t expectedOffset = dataStart;
    // Just the first 9 places are filled, one for each character of the first name, so the later
    // comparisons stop at that length.
    uint8_t table[32];
    for (int e = 0; e < 2; ++e) {
        ASSERT_EQ(int32At(at), int32_t(names[e].size()));
        at += 4;
        for (size_t i = 0; i < names[e].size(); ++i) {
            // Names are stored inverted and then combined with the key by XOR, so XOR with the
            // inverted character gives the key byte back. The first name fills the table and the
            // second must agree with it.
            uint8_t key = uint8_t(pack[at + i] ^ uint8_t(~uint8_t(names[e][i])));
            if (e == 0) {
                table[i % 32] = key;
            } else if (i < names[0].size()) {
                EXPECT_EQ(key, table[i % 32]) << "name byte " << i;
            }
        }
        // The terminator is a plain zero and does not go through the key.
        EXPECT_EQ(pack[at + names[e].size()], 0);
        at += names[e].size() + 1;
        // After the name come offset, size and flags. The offsets are 56 for the first entry and
        // 58 for the second, as "hi" takes 2 bytes.
        EXPECT_EQ(int32At(at), int32_t(expectedOffset));
        EXPECT_EQ(int32At(at + 4), int32_t(contents[e].size()));
        EXPECT_EQ(int32At(at + 8), kPackScrambled);
        // Data is combined with the key directly, without the inversion used for names, and the
        // key starts over at each entry's first byte.
        for (size_t p = 0; p < contents[e].size() && p < names[0].size(); ++p)
            EXPECT_EQ(uint8_t(pack[expectedOffset + p] ^ uint8_t(contents[e][p])), table[p % 32]) << "data byte " << p;
        expectedOffset += contents[e].size();
        at += 12;
    }
    // The walk must end exactly where the data begins, and the data must reach exactly to the end
    // of the pack: 58 + 40 = 98 bytes.
    EXPECT_EQ(at, dataStart);
    EXPECT_EQ(pack.size(), expectedOffset);

    TPackFile reader;
    ASSERT_EQ(reader.Open("test.cmp"), 1);
    // A lookup without the prefix misses, because the prefix is part of the name.
    EXPECT_EQ(reader.FindEntry("A.txt"), nullptr);
    EXPECT_EQ(ReadAll(reader.OpenEntry("DAT\\a.txt", "rb")), "hi");
}

TEST(PackFile, BuilderReportsWhatItCannotOpen)
{
    TempDir dir;
    TPackBuilder builder;
    EXPECT_EQ(builder.AddFile("missing.txt"), 0);
    EXPECT_EQ(builder.AddFile(nullptr), 0);
    EXPECT_EQ(builder.FileCount(), 0);

    WriteTextFile("kept.txt", "kept");
    WriteTextFile("gone.txt", "gone");
    ASSERT_EQ(builder.AddFile("kept.txt"), 1);
    ASSERT_EQ(builder.AddFile("gone.txt"), 1);
    // Both files exist at this point, so the failure comes from the output folder; the builder is
    // then used again.
    EXPECT_EQ(builder.Build("nofolder\\out.cmp", 0, nullptr, 0), 0);

    // The file was there when it was added, so its loss comes to light during Build, which must
    // leave no output behind.
    std::filesystem::remove("gone.txt");
    EXPECT_EQ(builder.Build("out.cmp", 0, nullptr, 0), 0);
    EXPECT_FALSE(std::filesystem::exists("out.cmp"));
}

TEST(PackFile, VerboseBuildNamesEachStep)
{
    TempDir dir;
    WriteTextFile("one.txt", "12345");
    WriteTextFile("none.txt", "");
    TPackBuilder builder;
    builder.AddFile("one.txt");
    builder.AddFile("none.txt");
    testing::internal::CaptureStdout();
    ASSERT_EQ(builder.Build("out.cmp", 1, nullptr, 1), 1);
    // The empty file is counted among the 2 files but gets no line of its own, neither for
    // compiling nor for encrypting.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Compiling 2 files\nCompiling one.txt (Size=5)\nEncrypting one.txt\n");
}

// A directory that does not fit the file refuses the pack.
TEST(PackFile, DamagedDirectoryRefusesThePack)
{
    TempDir dir;
    BuildPack({{"first.txt", "0123456789"}, {"second.txt", "abc"}}, false);
    const Bytes good = ReadBinaryFile("test.cmp");
    // The first entry holds a 4-byte length, first.txt with its zero (10 bytes) and 12 bytes of
    // fields, so the second one starts at 30.
    const size_t second = 4 + 4 + 10 + 12; // the second directory entry
    // Returns a changed copy and leaves good intact, so each case has a single field damaged.
    auto patched = [&](size_t at, int32_t value) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // For the second entry, 4 + 11 skips the length and second.txt with its zero, which reaches
    // the offset field; 4 more reaches the size. A size of 4 in place of 3 ends one byte past the
    // file, the smallest overrun.
    const Case cases[] = {
        {"truncated directory", Bytes(good.begin(), good.begin() + 20)},
        {"no count", Bytes(good.begin(), good.begin() + 2)},
        {"negative count", patched(0, -1)},
        {"count past the file", patched(0, 1000000)},
        {"negative name length", patched(4, -5)},
        {"name past the file", patched(4, 0x7FFFFFF0)},
        {"negative offset", patched(second + 4 + 11, -1)},
        {"negative size", patched(second + 4 + 11 + 4, -3)},
        {"data past the file", patched(second + 4 + 11 + 4, 4)},
    };
    for (const Case& c : cases) {
        WriteBinaryFile("bad.cmp", c.bytes);
        TPackFile pack;
        EXPECT_EQ(pack.Open("bad.cmp"), 0) << c.what;
        EXPECT_EQ(pack.EntryCount(), 0) << c.what;
    }
    // The undamaged bytes open under the same file name, so the refusals above come from the
    // damage.
    WriteBinaryFile("bad.cmp", good);
    TPackFile pack;
    EXPECT_EQ(pack.Open("bad.cmp"), 1);
}

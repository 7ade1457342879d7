// The small state files of a save folder: header, words, and every way a
// file can be damaged refused with the words left as they were.
#include "core/StateFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// Four characters without a terminating zero, so the id has to be compared by length, as memcmp
// does.
constexpr char kTestId[4] = {'T', 'E', 'S', 'T'};

// A file that cannot be opened gives empty Bytes, which the size check in the test then catches.
Bytes ReadStateBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteStateBytes(const char* path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

TEST(StateFile, WritesTheHeaderAndTheWordsAndReadsThemBack)
{
    TempDir dir;
    ASSERT_TRUE(WriteStateFile("state.000", kTestId, {7, -1}));
    const Bytes bytes = ReadStateBytes("state.000");
    // The header takes 12 bytes: id at 0, version at 4 and word count at 8. Two words of 4 bytes
    // follow at 12 and 16, which makes 20 in all.
    ASSERT_EQ(bytes.size(), size_t(kStateFileHeaderBytes + 8));
    EXPECT_EQ(std::memcmp(bytes.data(), "TEST", 4), 0);
    EXPECT_EQ(Int32At(bytes, 4), kStateFileVersion);
    EXPECT_EQ(Int32At(bytes, 8), 2);
    EXPECT_EQ(Int32At(bytes, 12), 7);
    EXPECT_EQ(Int32At(bytes, 16), -1);
    std::vector<int32_t> words;
    ASSERT_TRUE(ReadStateFile("state.000", kTestId, words));
    EXPECT_EQ(words, (std::vector<int32_t>{7, -1}));

    ASSERT_TRUE(WriteStateFile("empty.000", kTestId, {}));
    EXPECT_EQ(ReadStateBytes("empty.000").size(), size_t(kStateFileHeaderBytes));
    // words still holds 7 and -1 here, so reading a file with a count of 0 has to empty the
    // vector.
    ASSERT_TRUE(ReadStateFile("empty.000", kTestId, words));
    EXPECT_TRUE(words.empty());
    // The missing folder is not created; the write just fails.
    EXPECT_FALSE(WriteStateFile("nofolder/state.000", kTestId, {}));
}

TEST(StateFile, DamagedFilesAreRefusedAndTheWordsKept)
{
    TempDir dir;
    ASSERT_TRUE(WriteStateFile("good.000", kTestId, {5}));
    const Bytes good = ReadStateBytes("good.000");
    struct DamageCase {
        const char* name;
        Bytes bytes;
        const char* why;
    };
    Bytes otherId = good;
    otherId[0] = 'X';
    Bytes otherVersion = good;
    // Offset 4 is the version; the count changed in the cases below is at offset 8.
    PutInt32(otherVersion, 4, 2);
    Bytes negative = good;
    PutInt32(negative, 8, -1);
    Bytes huge = good;
    // One above the limit. The file holds a single word, yet the error must name the count and not
    // a file cut short, so the limit is checked before the words are read.
    PutInt32(huge, 8, kStateFileMaxWords + 1);
    Bytes longer = good;
    // A complete extra word behind the one that the count announces.
    AppendInt32(longer, 9);
    // The cut at 10 bytes falls inside the count, which fills bytes 8 to 11. Dropping the last
    // byte leaves the header whole and damages the only word.
    const DamageCase cases[] = {
        {"empty", Bytes{}, "the header is cut short"},
        {"header cut", Bytes(good.begin(), good.begin() + 10), "the header is cut short"},
        {"other id", otherId, "the file is of another kind"},
        {"other version", otherVersion, "the file is of another version"},
        {"negative count", negative, "the count is damaged"},
        {"huge count", huge, "the count is damaged"},
        {"word cut", Bytes(good.begin(), good.end() - 1), "the file is cut short"},
        {"longer than its count", longer, "the file is longer than its count"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStateBytes("bad.000", c.bytes);
        // Starts with 42 so that a reader that clears or half fills the vector before it finds the
        // damage is noticed.
        std::vector<int32_t> words{42};
        std::string error;
        EXPECT_FALSE(ReadStateFile("bad.000", kTestId, words, &error));
        EXPECT_EQ(error, c.why);
        EXPECT_EQ(words, std::vector<int32_t>{42});
    }
    std::vector<int32_t> words;
    std::string error;
    // A missing file is told apart from an empty one, whose error is that the header is cut short.
    EXPECT_FALSE(ReadStateFile("missing.000", kTestId, words, &error));
    EXPECT_EQ(error, "the file is missing");
}

} // namespace

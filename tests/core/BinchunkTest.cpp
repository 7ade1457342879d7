/*
 * Checks removing, inserting and replacing byte ranges inside a file on disk. The basic cases run
 * under two size settings, and each is tried with only a path and with an open file whose handle
 * the call may exchange. Refused and failed calls must leave the bytes and the caller's handle as
 * they were. A file of five million bytes is compared with the same edits made on a vector in
 * memory.
 */
#include "core/Binchunk.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The path given to the calls differs from the real one in letter case and separator, so the calls
// must find the file through the program's own spelling of paths.
constexpr const char* kPath = "work\\bytes.bin";
constexpr const char* kOnDisk = "Work/bytes.bin";

std::string Digits()
{
    return "0123456789";
}

struct Setting {
    const char* name;
    // The digits file has 10 bytes, which is above a limit of 1 and no multiple of the chunk size
    // 3, so a short last piece is covered too.
    int32_t wholeFileLimit;
    int32_t chunkSize;
};

// The design's settings, and a tiny limit so that small files go in chunks.
const Setting kSettings[] = {
    {"whole file", 4194304, 65536},
    {"in chunks of 3", 1, 3},
};

struct ChunkCase {
    const char* what;
    bool insert;
    int32_t offset;
    int32_t length;
    // Null for removals, which take no data.
    const char* data;
    const char* expected;
};

class BinchunkTest : public testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the relative folder is created once
    // the temporary folder exists.
    void SetUp() override { std::filesystem::create_directory("Work"); }
    TempDir dir;
};

TEST_F(BinchunkTest, RemovesAndInserts)
{
    const ChunkCase cases[] = {
        {"remove 3 at 2", false, 2, 3, nullptr, "0156789"},
        {"remove from 4 to the end", false, 4, 6, nullptr, "0123"},
        {"remove past the end", false, 4, 100, nullptr, "0123"},
        {"remove everything", false, 0, 10, nullptr, ""},
        {"remove nothing", false, 3, 0, nullptr, "0123456789"},
        {"insert 2 at 0", true, 0, 2, "ab", "ab0123456789"},
        {"insert 2 at the size", true, 10, 2, "ab", "0123456789ab"},
        {"insert 3 in the middle", true, 5, 3, "xyz", "01234xyz56789"},
        {"insert nothing", true, 5, 0, "", "0123456789"},
    };
    for (const Setting& setting : kSettings) {
        for (const ChunkCase& test : cases) {
            SCOPED_TRACE(std::string(setting.name) + ": " + test.what);
            for (bool openFile : {false, true}) {
                SCOPED_TRACE(openFile ? "open file given" : "path only");
                // Written again for each run, since the run before has changed it.
                WriteTextFile(kOnDisk, Digits());
                Binchunk chunk("chunk.tmp", setting.wholeFileLimit, setting.chunkSize);
                // The handle is passed by address because the call may close it and put another in
                // its place; a null address means that only the path is given.
                FILE* file = openFile ? std::fopen(kOnDisk, "rb+") : nullptr;
                bool done = test.insert ? chunk.Insert(openFile ? &file : nullptr, test.offset, test.length, test.data,
                                                       kPath)
                                        : chunk.Remove(openFile ? &file : nullptr, test.offset, test.length, kPath);
                EXPECT_TRUE(done);
                if (openFile) {
                    // The caller's file is the rewritten one, open for reading and writing.
                    ASSERT_NE(file, nullptr);
                    std::fseek(file, 0, SEEK_END);
                    EXPECT_EQ(std::ftell(file), long(std::string(test.expected).size()));
                    // The position is at the end after the seek, so the mark is appended. Finding
                    // it later through the path shows that the handle belongs to the file now on
                    // disk and not to a replaced one.
                    EXPECT_EQ(std::fputc('!', file), '!');
                    std::fclose(file);
                    EXPECT_EQ(ReadWholeFile(kOnDisk), std::string(test.expected) + "!");
                } else {
                    EXPECT_EQ(ReadWholeFile(kOnDisk), test.expected);
                }
                EXPECT_FALSE(std::filesystem::exists("Work/chunk.tmp"));
            }
        }
    }
}

TEST_F(BinchunkTest, RefusesBadRanges)
{
    WriteTextFile(kOnDisk, Digits());
    Binchunk chunk("chunk.tmp", 4194304, 65536);
    EXPECT_FALSE(chunk.Remove(nullptr, 2, -1, kPath));
    // Offset 11 lies one beyond the 10 bytes; an insert at 10 itself is accepted as an append.
    EXPECT_FALSE(chunk.Remove(nullptr, 11, 1, kPath));
    EXPECT_FALSE(chunk.Remove(nullptr, -1, 1, kPath));
    EXPECT_FALSE(chunk.Insert(nullptr, 11, 1, "x", kPath));
    // A negative length is refused by a removal but counts as an empty insert, which succeeds
    // without touching the file.
    EXPECT_TRUE(chunk.Insert(nullptr, 3, -4, "x", kPath)); // nothing to insert
    EXPECT_FALSE(chunk.Remove(nullptr, 0, 1, "work\\missing.bin"));
    EXPECT_EQ(ReadWholeFile(kOnDisk), Digits());
}

TEST_F(BinchunkTest, FailedRewriteKeepsTheOldFileAndHandle)
{
    WriteTextFile(kOnDisk, Digits());
    // The temporary file lives beside the file: a folder of its name there
    // blocks the rewrite, whatever the working folder holds.
    std::filesystem::create_directory("Work/chunk.tmp");
    Binchunk chunk("chunk.tmp", 4194304, 65536);
    FILE* file = std::fopen(kOnDisk, "rb+");
    ASSERT_NE(file, nullptr);
    // Kept to show that a failed call hands back the very same open handle, which the read below
    // proves is still usable.
    FILE* before = file;
    EXPECT_FALSE(chunk.Remove(&file, 2, 3, kPath));
    EXPECT_FALSE(chunk.Insert(&file, 2, 1, "x", kPath));
    EXPECT_FALSE(chunk.Replace(&file, 2, 3, "x", 1, kPath));
    EXPECT_EQ(file, before);
    // Ten digits and a closing zero, so the buffer can be used as a string.
    char text[11] = {};
    std::fseek(file, 0, SEEK_SET);
    EXPECT_EQ(std::fread(text, 1, 10, file), 10u);
    EXPECT_EQ(std::string(text), Digits());
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::is_directory("Work/chunk.tmp"));
    EXPECT_EQ(ReadWholeFile(kOnDisk), Digits());
}

TEST_F(BinchunkTest, ReplaceIsOneRewrite)
{
    WriteTextFile(kOnDisk, Digits());
    Binchunk chunk("chunk.tmp", 4194304, 65536);
    // Bytes 2 to 4 give way to six letters, so the size goes from 10 to 13. Replacing those six
    // with nothing then leaves 0156789, the same as a plain removal of 3 at 2.
    EXPECT_TRUE(chunk.Replace(nullptr, 2, 3, "abcdef", 6, kPath));
    EXPECT_EQ(ReadWholeFile(kOnDisk), "01abcdef56789");
    EXPECT_TRUE(chunk.Replace(nullptr, 2, 6, "", 0, kPath));
    EXPECT_EQ(ReadWholeFile(kOnDisk), "0156789");
}

TEST_F(BinchunkTest, LargeFileGoesInChunksWithTheSameResult)
{
    // Above the limit of 4194304 bytes, and still above it at 4799999 after the removal, so the
    // insert is chunked as well.
    std::vector<unsigned char> bytes(5000000);
    // The first term alone repeats every 256 bytes, which would hide a block shifted by one chunk
    // of 65536. The second term grows by 261 or 262 over that distance, so shifted bytes differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (unsigned char)(i * 7 + i / 251);
    WriteBinaryFile(kOnDisk, bytes);

    Binchunk chunk("chunk.tmp", 4194304, 65536);
    // Neither the offset nor the length is a multiple of the chunk size, so both cuts fall inside
    // a chunk. The removed range ends before byte 1200004.
    ASSERT_TRUE(chunk.Remove(nullptr, 1000003, 200001, kPath));
    std::vector<unsigned char> expected(bytes);
    expected.erase(expected.begin() + 1000003, expected.begin() + 1200004);
    EXPECT_TRUE(ReadBinaryFile(kOnDisk) == expected);

    const std::string inserted = "inserted bytes";
    ASSERT_TRUE(chunk.Insert(nullptr, 4700001, int32_t(inserted.size()), inserted.data(), kPath));
    expected.insert(expected.begin() + 4700001, inserted.begin(), inserted.end());
    EXPECT_TRUE(ReadBinaryFile(kOnDisk) == expected);
}

} // namespace

/*
 * Exercises the parsing, editing and saving of book entries, where a marker line starts an entry
 * and the lines after it become its text. The tests write the books text, load it, change entries
 * in memory and save, then check the rewritten text or the binary copy in dynamic/books.000.
 * Loading settles which text file a save goes to and whether it may be written, so the tests that
 * inspect a rewritten text load first.
 */
#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "objects/BookContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class BookContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("dat");
        std::filesystem::create_directories("dynamic");
    }

    struct Expected {
        const char* text;
        int32_t picture;
    };
    void ExpectEntries(const std::vector<Expected>& expected) const
    {
        ASSERT_EQ(m_books.GetCount(), int32_t(expected.size()));
        for (size_t n = 0; n < expected.size(); ++n) {
            // This compares characters and tells a null pointer from an empty string, so an entry
            // read without text must still hand out a real, empty text.
            EXPECT_STREQ(m_books.GetText(int32_t(n)), expected[n].text) << n;
            EXPECT_EQ(m_books.GetValue(int32_t(n)), expected[n].picture) << n;
        }
    }

    TempDir m_dir;
    CBookContent m_books;
};

TEST_F(BookContentTest, ReadingTheBooksText)
{
    struct Case {
        const char* what;
        const char* file;
        std::vector<Expected> entries;
    };
    const Case cases[] = {
        {"two headers in a row", "[bookentry] 0 -1\n[bookentry] 1 3\nA letter.\nSigned.\n",
         {{"", -1}, {"A letter.\nSigned.\n", 3}}},
        {"a last entry with picture -1 and no text is dropped", "[bookentry] 0 2\nNote\n[bookentry] 1 -1\n",
         {{"Note\n", 2}}},
        {"a last entry with a picture and no text stays", "[bookentry] 0 -1\nNote\n[bookentry] 1 5\n",
         {{"Note\n", -1}, {"", 5}}},
        {"the numbers in the headers are not used", "[bookentry] 17 4\nFirst\n[bookentry] 3 -1\nSecond",
         {{"First\n", 4}, {"Second", -1}}},
        {"lines before the first header are dropped", "stray line\n[bookentry] 0 -1\nText\n", {{"Text\n", -1}}},
    };
    // One object loads the five texts in turn, so each load has to replace the entries of the one
    // before; the counts go 2, 1, 2, 2, 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextFile("dat/books.txt", c.file);
        ASSERT_TRUE(m_books.Load(kBooksDataFile));
        ExpectEntries(c.entries);
    }
    EXPECT_EQ(m_books.GetText(9), nullptr);
    EXPECT_EQ(m_books.GetValue(9), 0);
}

TEST_F(BookContentTest, SavingAndReadingBackRenumbersTheEntries)
{
    WriteTextFile("dat/books.txt", "[bookentry] 17 4\nFirst\n[bookentry] 40 -1\nSecond\nline\n");
    ASSERT_TRUE(m_books.Load(kBooksDataFile));
    // An edited text without a line end still leaves the next header whole.
    m_books.SetText("Edited", 0);
    EXPECT_EQ(m_books.AddEntry("Third\n", 7), 2);
    EXPECT_TRUE(m_books.Save(kBooksDataFile));
    EXPECT_EQ(ReadWholeFile("dat/books.txt"),
              "[bookentry] 0 4\nEdited\n[bookentry] 1 -1\nSecond\nline\n[bookentry] 2 7\nThird\n");
    CBookContent again;
    ASSERT_TRUE(again.Load(kBooksDataFile));
    ASSERT_EQ(again.GetCount(), 3);
    EXPECT_STREQ(again.GetText(1), "Second\nline\n");
    EXPECT_EQ(again.GetValue(2), 7);

    // The data file: count, 12-byte records, then the texts with their zeros.
    const Bytes data = ReadBinaryFile("dynamic/books.000");
    ASSERT_EQ(Int32At(data, 0), 3);
    // Records start at byte 4; within one, the picture is at offset 4 and the text size at offset
    // 8. The second record starts at 16.
    EXPECT_EQ(Int32At(data, 4 + 4), 4);
    // The size counts the closing zero but not the line end that only the text file gained:
    // "Edited" is 6 + 1 = 7, and the second text below is 12 + 1 = 13.
    EXPECT_EQ(Int32At(data, 4 + 8), 7);
    EXPECT_EQ(Int32At(data, 16 + 8), 13);
    const size_t texts = 4 + 3 * kBookRecordSize;
    EXPECT_EQ(data.size(), texts + 7 + 13 + 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data() + texts)), "Edited");
}

TEST_F(BookContentTest, ClearedTextsHaveNoSizeAndNoBytes)
{
    m_books.AddEntry("Gone\n", -1);
    m_books.AddEntry("Kept\n", 2);
    m_books.ClearText(0);
    EXPECT_EQ(m_books.GetText(0), nullptr);
    EXPECT_TRUE(m_books.Save(kBooksDataFile));
    const Bytes data = ReadBinaryFile("dynamic/books.000");
    // A cleared text is stored as size -1 rather than 0. The file then has 4 + 24 + 6 = 34 bytes:
    // the count, two records, and "Kept" with its line end and zero.
    EXPECT_EQ(Int32At(data, 4 + 8), -1);
    EXPECT_EQ(data.size(), size_t(4 + 2 * kBookRecordSize + 6));
}

TEST_F(BookContentTest, AFailedLoadNeverOverwritesTheBooksText)
{
    // The text of the configured language is missing; the default one stays.
    struct ConfigInUse {
        explicit ConfigInUse(CConfig* config) : previous(g_Config) { g_Config = config; }
        ~ConfigInUse() { g_Config = previous; }
        CConfig* previous;
    };
    CConfig config;
    config.language = 2;
    // Declared after config, so it is destroyed first and g_Config never points at a dead object,
    // even when an ASSERT leaves the test early.
    ConfigInUse inUse(&config);
    WriteTextFile("dat/books.txt", "[bookentry] 0 -1\nKeep me\n");
    EXPECT_FALSE(m_books.Load(kBooksDataFile));
    EXPECT_EQ(m_books.GetCount(), 0);
    // The save reports failure because no text was loaded, yet the data file is still written,
    // with a count of 0.
    EXPECT_FALSE(m_books.Save(kBooksDataFile));
    EXPECT_EQ(ReadWholeFile("dat/books.txt"), "[bookentry] 0 -1\nKeep me\n");
    EXPECT_FALSE(std::filesystem::exists("dat/german/books.txt"));
    EXPECT_EQ(Int32At(ReadBinaryFile("dynamic/books.000"), 0), 0);

    // Books read from the language's own file are written back there.
    std::filesystem::create_directories("dat/german");
    WriteTextFile("dat/german/books.txt", "[bookentry] 0 1\nBrief\n");
    ASSERT_TRUE(m_books.Load(kBooksDataFile));
    EXPECT_EQ(m_books.TextPath(), "dat\\german\\books.txt");
    m_books.AddEntry("Zettel\n", -1);
    EXPECT_TRUE(m_books.Save(kBooksDataFile));
    EXPECT_EQ(ReadWholeFile("dat/german/books.txt"), "[bookentry] 0 1\nBrief\n[bookentry] 1 -1\nZettel\n");
    EXPECT_EQ(ReadWholeFile("dat/books.txt"), "[bookentry] 0 -1\nKeep me\n");
}

} // namespace

/*
 * Exercises a text table that is looked up by a group id and an entry id. Entries come from quoted
 * text files, from a compiled binary file or straight from AddEntry, and GetText then shows them
 * with their backslash escapes turned into control characters. The stored text stays raw, so a
 * table that is written and loaded again can be written a second time with the same bytes.
 * Expected files are built by hand, not by the writer under test.
 */
#include "core/Memory.h"
#include "core/Translator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Encodes a text as the compiled file holds it: a length without the terminator, then the
// characters and one zero byte. An empty text is only its length, with no zero after it, so "One"
// takes 4 + 4 bytes and "" takes 4.
void PutText(Bytes& bytes, const std::string& text)
{
    AppendInt32(bytes, int32_t(text.size()));
    if (!text.empty()) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
}

class TranslatorTest : public testing::Test {
protected:
    TempDir dir;
    TTranslator table;
};

} // namespace

TEST_F(TranslatorTest, MissingTextsAreUndefined)
{
    EXPECT_STREQ(table.GetText(10000, 5), "Undefined");
    EXPECT_EQ(table.FindEntry(10000, 5), nullptr);
    WriteTextFile("game.txt", "5,\"first\",\"Five\"\n6,\"second\",\"Six\"\n");
    table.AddTextFile("game.txt", 10000);
    EXPECT_STREQ(table.GetText(10000, 5), "Five");
    EXPECT_STREQ(table.GetText(10000, 7), "Undefined");
    EXPECT_STREQ(table.GetText(4, 5), "Undefined");
    // An entry whose text is empty gives an empty text.
    table.groups[0]->AddEntry(9, nullptr, nullptr);
    EXPECT_STREQ(table.GetText(10000, 9), "");
}

TEST_F(TranslatorTest, EscapesBecomeControlCharacters)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"one\\ntwo", "one\ntwo"},
        {"a\\rb\\tc\\vd", "a\rb\tc\vd"},
        {"keep \\q", "keep \\q"},
        {"ends in \\", "ends in \\"},
        {"x\\\\ny", "x\\\\ny"}, // the second escape character is kept, not an escape
        {"\\\\n", "\\\\n"},
        {"\\q\\n", "\\q\n"},
        {"plain", "plain"},
    };
    TTextGroup& group = *table.groups.emplace_back(std::make_unique<TTextGroup>());
    group.id = 10000;
    int32_t id = 0;
    for (const Case& c : cases)
        group.AddEntry(id++, c.text, c.text);
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(table.GetText(10000, id), c.shown);
        TTextEntry* entry = table.FindEntry(10000, id);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->text, c.text);
        // The length counts the raw text: the first case is 8 characters long here, although it is
        // shown as 7.
        EXPECT_EQ(entry->length, int32_t(std::strlen(c.text)));
        // A converted copy exists exactly when the raw text holds a backslash, even one that
        // starts no known escape, as in the "keep" case.
        EXPECT_EQ(entry->unescapedText == nullptr, std::strchr(c.text, '\\') == nullptr);
        if (entry->unescapedSecondText) {
            EXPECT_STREQ(entry->unescapedSecondText, c.shown);
        }
        ++id;
    }
}

TEST_F(TranslatorTest, TextFileLines)
{
    WriteTextFile("names.txt",
                  "12,\"Guard\"\r\n"
                  "13,\"Smith\",\"The smith\"\r\n"
                  "14,\"Baker\",\"The baker\",\"Bakes bread\"\r\n"
                  "just words\r\n"
                  "\r\n"
                  "2,\"Last\",\"No line end\"");
    testing::internal::CaptureStdout();
    table.AddTextFile("names.txt", 4);
    std::string printed = testing::internal::GetCapturedStdout();
    // A line with an id and only one quoted field is skipped, as are a line of plain words and an
    // empty one. The report shows them without their carriage return.
    EXPECT_EQ(printed, "Skipping 12,\"Guard\"\nSkipping just words\nSkipping \n");

    EXPECT_EQ(table.FindEntry(4, 12), nullptr);
    TTextEntry* smith = table.FindEntry(4, 13);
    ASSERT_NE(smith, nullptr);
    EXPECT_STREQ(smith->text, "The smith");
    EXPECT_EQ(smith->secondText, nullptr);
    EXPECT_EQ(smith->secondLength, 0);
    TTextEntry* baker = table.FindEntry(4, 14);
    ASSERT_NE(baker, nullptr);
    EXPECT_STREQ(baker->text, "The baker");
    EXPECT_STREQ(baker->secondText, "Bakes bread");
    EXPECT_EQ(baker->secondLength, 11);
    // The last line keeps its last character when it has no line end.
    EXPECT_STREQ(table.GetText(4, 2), "No line end");

    table.AddTextFile("missing.txt", 5);
    ASSERT_NE(table.FindGroup(5), nullptr);
    EXPECT_TRUE(table.FindGroup(5)->entries.empty());
}

TEST_F(TranslatorTest, CompiledFileIsSortedAndReadsBackEqual)
{
    // The ids are out of order and the group with the larger id is added first, so the file can
    // match only if both groups and entries are sorted.
    WriteTextFile("game.txt", "30,\"c\",\"Thirty\",\"30\"\n10,\"a\",\"Ten\"\n20,\"b\",\"Twenty\\n\"\n");
    WriteTextFile("npcs.txt", "1,\"x\",\"One\"\n");
    table.AddTextFile("game.txt", 10000);
    table.AddTextFile("npcs.txt", 4);
    ASSERT_EQ(table.WriteCompiled("text.cmp"), 1);

    // Layout: group count, then for each group its id and entry count, then for each entry its id,
    // text and second text.
    Bytes expected;
    AppendInt32(expected, 2);
    AppendInt32(expected, 4);
    AppendInt32(expected, 1);
    AppendInt32(expected, 1);
    PutText(expected, "One");
    PutText(expected, "");
    AppendInt32(expected, 10000);
    AppendInt32(expected, 3);
    AppendInt32(expected, 10);
    PutText(expected, "Ten");
    PutText(expected, "");
    AppendInt32(expected, 20);
    // The escape is written as two characters, a backslash and an n; it shows as a line feed in
    // GetText after loading.
    PutText(expected, "Twenty\\n");
    PutText(expected, "");
    AppendInt32(expected, 30);
    PutText(expected, "Thirty");
    PutText(expected, "30");
    EXPECT_EQ(ReadBinaryFile("text.cmp"), expected);

    TTranslator loaded;
    ASSERT_EQ(loaded.LoadCompiled("text.cmp"), 1);
    for (int32_t id : {10, 20, 30, 40})
        EXPECT_STREQ(loaded.GetText(10000, id), table.GetText(10000, id));
    EXPECT_STREQ(loaded.GetText(10000, 20), "Twenty\n");
    EXPECT_STREQ(loaded.FindEntry(10000, 30)->secondText, "30");
    EXPECT_STREQ(loaded.GetText(4, 1), "One");
    // Written again, the same bytes.
    ASSERT_EQ(loaded.WriteCompiled("again.cmp"), 1);
    EXPECT_EQ(ReadBinaryFile("again.cmp"), expected);
}

TEST_F(TranslatorTest, LoadingReplacesTheTableOnlyWhenTheFileOpens)
{
    WriteTextFile("game.txt", "1,\"a\",\"Kept\"\n");
    table.AddTextFile("game.txt", 10000);
    EXPECT_EQ(table.LoadCompiled("missing.cmp"), 0);
    EXPECT_STREQ(table.GetText(10000, 1), "Kept");
    EXPECT_EQ(table.WriteCompiled("no/such/folder/text.cmp"), 0);
}

TEST_F(TranslatorTest, DamagedCompiledFilesAreReadAsFarAsTheyGo)
{
    Bytes good;
    AppendInt32(good, 1);
    AppendInt32(good, 10000);
    AppendInt32(good, 2);
    AppendInt32(good, 1);
    PutText(good, "First");
    PutText(good, "");
    AppendInt32(good, 2);
    PutText(good, "Second");
    PutText(good, "");

    Bytes hugeGroups;
    AppendInt32(hugeGroups, 0x7FFFFFFF);
    Bytes hugeEntries;
    AppendInt32(hugeEntries, 1);
    AppendInt32(hugeEntries, 10000);
    AppendInt32(hugeEntries, 0x40000000);
    // These 16 bytes cover the group count, group id, entry count and first entry id, so the
    // number added next is read as the length of the first text.
    Bytes hugeText = Bytes(good.begin(), good.begin() + 16);
    AppendInt32(hugeText, 0x7FFFFFF0);
    Bytes negativeText = Bytes(good.begin(), good.begin() + 16);
    AppendInt32(negativeText, -3);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* first;
    };
    // Cutting 5 bytes takes the 4-byte length of the last, empty text and the zero that ends
    // "Second", so the first entry is still whole.
    const std::vector<Case> cases = {
        {"whole", good, "First"},
        {"second entry cut", Bytes(good.begin(), good.end() - 5), "First"},
        {"empty", {}, "Undefined"},
        {"huge group count", hugeGroups, "Undefined"},
        {"huge entry count", hugeEntries, "Undefined"},
        {"huge text", hugeText, "Undefined"},
        {"negative text length", negativeText, "Undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBinaryFile("text.cmp", c.bytes);
        TTranslator loaded;
        // The result tells only that the file opened: even an empty file gives 1, and the damage
        // shows in the texts that can't be found.
        EXPECT_EQ(loaded.LoadCompiled("text.cmp"), 1);
        EXPECT_STREQ(loaded.GetText(10000, 1), c.first);
    }
}

TEST_F(TranslatorTest, CopyTextCutsToTheBuffer)
{
    TTextGroup& group = *table.groups.emplace_back(std::make_unique<TTextGroup>());
    group.id = 10000;
    group.AddEntry(1, "abcdef", "uv\\nw");
    group.AddEntry(2, "abc", nullptr);

    char buffer[16];
    // The size includes the terminator, so 5 leaves room for 4 characters and a size of 4 holds
    // "abc" exactly.
    EXPECT_EQ(table.CopyText(buffer, 5, 10000, 1), 1);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(table.CopyText(buffer, 5, 10000, 2), 1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(table.CopyText(buffer, 4, 10000, 2), 1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(table.CopyText(buffer, 3, 10000, 2), 1);
    EXPECT_STREQ(buffer, "ab");
    // The second text is copied raw.
    EXPECT_EQ(table.CopyText2(buffer, sizeof buffer, 10000, 1), 1);
    EXPECT_STREQ(buffer, "uv\\nw");
    // An entry without a second text still counts as found: the result is 1 with an empty buffer,
    // while a missing entry gives 0.
    EXPECT_EQ(table.CopyText2(buffer, sizeof buffer, 10000, 2), 1);
    EXPECT_STREQ(buffer, "");
    // The old contents show that a failed copy clears the buffer rather than leaving it alone.
    std::strcpy(buffer, "old");
    EXPECT_EQ(table.CopyText(buffer, sizeof buffer, 10000, 3), 0);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "old");
    EXPECT_EQ(table.CopyText2(buffer, sizeof buffer, 77, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(table.CopyText(nullptr, 0, 10000, 1), 0);
}

TEST_F(TranslatorTest, TheLanguagePicksTheFolder)
{
    const char* folders[] = {"localizations", "localizations/english", "localizations/german",
                             "localizations/french"};
    // Each folder gets a table whose one text names its language number, so a load from the wrong
    // folder shows up in the text.
    for (int language = 0; language < 4; ++language) {
        std::filesystem::create_directories(folders[language]);
        TTranslator one;
        one.groups.emplace_back(std::make_unique<TTextGroup>())->id = 10000;
        one.groups[0]->AddEntry(1, ("language " + std::to_string(language)).c_str(), nullptr);
        ASSERT_EQ(one.WriteCompiled((std::string(folders[language]) + "/text.cmp").c_str()), 1);
    }
    for (int language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        TTranslator loaded;
        EXPECT_EQ(loaded.LoadForLanguage(language), 1);
        EXPECT_EQ(loaded.GetText(10000, 1), "language " + std::to_string(language));
    }
    // The path is spelled with backslashes, while the tables above were written with forward
    // slashes; the loads must still reach the same files.
    EXPECT_STREQ(TextTablePath(2), "localizations\\german\\text.cmp");
    // Numbers outside 0 to 3 have no path, so loading for them returns 0.
    EXPECT_EQ(TextTablePath(4), nullptr);
    EXPECT_EQ(TextTablePath(-1), nullptr);
    TTranslator none;
    EXPECT_EQ(none.LoadForLanguage(4), 0);
    EXPECT_STREQ(none.GetText(10000, 1), "Undefined");
}

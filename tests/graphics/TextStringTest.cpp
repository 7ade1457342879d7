// Text buffers of 8-bit or 16-bit characters and the field splitter.
#include "support/TestSupport.h"

#include "graphics/TextString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Works on a copy because GetWide converts the buffer it is called on; the text under test keeps
// its encoding and capacity. A null buffer, as empty text has, compares as an empty string.
std::u16string Wide(const CTextString& text)
{
    CTextString copy(text);
    const char16_t* chars = copy.GetWide();
    return chars ? std::u16string(chars) : std::u16string();
}

} // namespace

TEST(TextString, AssigningSizesTheBufferExactly)
{
    CTextString text;
    EXPECT_EQ(text.GetText(), nullptr);
    EXPECT_EQ(text.GetCapacity(), 0);
    text.AssignText("hello");
    EXPECT_EQ(text.GetLength(), 5);
    // The capacity counts the terminating zero too: 5 characters + 1 = 6.
    EXPECT_EQ(text.GetCapacity(), 6);
    EXPECT_EQ(text.GetEncoding(), kTextEncodingNarrow);
    text.AssignText("hi");
    EXPECT_EQ(text.GetCapacity(), 6); // no shrinking
    EXPECT_STREQ(text.GetText(), "hi");
    text.AssignWide(u"wide");
    // Capacity is in bytes, not characters: (4 + 1) * 2 = 10 for four 16-bit characters and their
    // zero.
    EXPECT_EQ(text.GetCapacity(), 10);
    EXPECT_EQ(text.GetEncoding(), kTextEncodingWide);
    // Empty text gives the buffer up, whereas the shorter "hi" above kept it.
    text.AssignText("");
    EXPECT_EQ(text.GetCapacity(), 0);
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_EQ(text.GetText(), nullptr);

    CTextString source;
    source.AssignText("copied");
    CTextString copy(source);
    EXPECT_STREQ(copy.GetText(), "copied");
    CTextString assigned;
    assigned.AssignText("x");
    assigned.Assign(source);
    // The 2 bytes held for "x" are too few, so the buffer grows to the 6 + 1 that "copied" needs.
    EXPECT_EQ(assigned.GetCapacity(), 7);
    EXPECT_STREQ(assigned.GetText(), "copied");
    // Clear(1) drops the text but keeps the buffer for reuse; Clear(0) lets the buffer go as well.
    assigned.Clear(1);
    EXPECT_EQ(assigned.GetLength(), 0);
    EXPECT_EQ(assigned.GetCapacity(), 7);
    assigned.Clear(0);
    EXPECT_EQ(assigned.GetCapacity(), 0);
}

TEST(TextString, ConversionsNarrowAndSignExtend)
{
    CTextString text;
    text.AssignText("a\xE9z");
    // The byte 0xE9 is negative as a signed char, so widening it extends the sign and gives
    // 0xFFE9, not 0x00E9.
    EXPECT_EQ(Wide(text), (std::u16string{u'a', char16_t(0xFFE9), u'z'}));
    // Called on the text itself this time, so the buffer really changes: (3 + 1) * 2 = 8 bytes.
    char16_t* wide = text.GetWide();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(text.GetCapacity(), 8);
    // Going back keeps the low byte of each character, so 0xFFE9 becomes 0xE9 again. NarrowChar
    // below differs: it turns the same 0xFFE9 into a space.
    text.SetEncoding(kTextEncodingNarrow);
    EXPECT_STREQ(text.GetText(), "a\xE9z");
    EXPECT_EQ(text.GetCapacity(), 4);

    struct Case {
        char16_t c;
        char narrow;
    } chars[] = {{u'A', 'A'}, {char16_t(0xFF), char(0xFF)}, {char16_t(0x100), ' '}, {char16_t(0xFFE9), ' '}};
    // NarrowChar passes values up to 0xFF; 0x100 is the first that becomes a space.
    for (const Case& c : chars)
        EXPECT_EQ(NarrowChar(c.c), c.narrow) << int(c.c);
    EXPECT_EQ(WidenChar('A'), u'A');
    EXPECT_EQ(WidenChar(char(0x80)), char16_t(0xFF80));
}

TEST(TextString, AppendingConvertsToTheBuffersEncoding)
{
    // The third character tells the conversions apart: 0x80 widens to 0xFF80, and 0x1234 narrows
    // to 0x34. The buffer appended to decides the encoding of the result.
    struct Case {
        const char* name;
        int first;  // 1 wide, 2 narrow
        int second; // 1 wide, 2 narrow
        std::u16string wide;
        uint8_t encoding;
    } cases[] = {
        {"8-bit onto 16-bit widens", 1, 2, {u'a', u'b', char16_t(0xFF80)}, kTextEncodingWide},
        {"16-bit onto 8-bit keeps the low bytes", 2, 1, {u'a', u'b', char16_t(0x0034)}, kTextEncodingNarrow},
        {"16-bit onto 16-bit", 1, 1, {u'a', u'b', char16_t(0x1234)}, kTextEncodingWide},
        {"8-bit onto 8-bit", 2, 2, {u'a', u'b', char16_t(0xFF80)}, kTextEncodingNarrow},
    };
    for (const Case& c : cases) {
        CTextString text;
        if (c.first == 1)
            text.AssignWide(u"ab");
        else
            text.AssignText("ab");
        CTextString other;
        if (c.second == 1)
            other.AssignWide(u"\x1234");
        else
            other.AssignText("\x80");
        text.Append(other);
        EXPECT_EQ(text.GetEncoding(), c.encoding) << c.name;
        EXPECT_EQ(text.GetLength(), 3) << c.name;
        // Wide widens narrow results again, which is why the purely 8-bit case expects 0xFF80 as
        // well.
        EXPECT_EQ(Wide(text), c.wide) << c.name;
    }
    // A buffer without encoding takes the text's; empty text changes nothing.
    CTextString text;
    text.AppendText("");
    EXPECT_EQ(text.GetEncoding(), kTextEncodingNone);
    text.AppendWide(u"xy");
    EXPECT_EQ(text.GetEncoding(), kTextEncodingWide);
    // Source and destination are the same object, so the two characters must still be readable
    // while the buffer grows to (4 + 1) * 2 = 10 bytes.
    text.Append(text);
    EXPECT_EQ(Wide(text), u"xyxy");
    EXPECT_EQ(text.GetCapacity(), 10);
}

TEST(TextString, CharactersGrowTheBufferWithSlack)
{
    CTextString text;
    text.AppendChar('x');
    EXPECT_EQ(text.GetLength(), 0); // no encoding yet
    text.AssignText("ab");
    text.AppendChar('c');
    // "abc" needs 4 bytes and only 3 are there, so the buffer grows to the old length 2 plus 8.
    // That lasts up to "abcdefghi", 9 characters and a zero; the 'j' then forces the next growth,
    // to 9 + 8.
    EXPECT_EQ(text.GetCapacity(), 2 + 8);
    for (char c = 'd'; c <= 'j'; ++c)
        text.AppendChar(c);
    EXPECT_STREQ(text.GetText(), "abcdefghij");
    EXPECT_EQ(text.GetCapacity(), 9 + 8);
    CTextString wide;
    wide.AssignWide(u"ab");
    wide.AppendChar(char(0x80));
    // The old length counts in bytes, 2 characters * 2, but the slack stays at 8 bytes.
    EXPECT_EQ(wide.GetCapacity(), 2 * 2 + 8);
    EXPECT_EQ(Wide(wide), (std::u16string{u'a', u'b', char16_t(0xFF80)}));
    EXPECT_TRUE(wide.IsCharAt(2, char(0x80)));
    EXPECT_TRUE(wide.IsWideCharAt(0, u'a'));
    // Index 3 equals the length, and the terminating zero there does not count as a character.
    EXPECT_FALSE(wide.IsCharAt(3, 0));
    CTextString narrow;
    narrow.AssignText("q");
    EXPECT_TRUE(narrow.IsWideCharAt(0, u'q'));
    // 0x171 has the low byte 0x71, which is 'q'; comparing after narrowing would wrongly match.
    EXPECT_FALSE(narrow.IsWideCharAt(0, char16_t(0x171)));
}

TEST(TextString, LinesFormatsAndRawBytes)
{
    TempDir folder;
    WriteTextFile("lines.txt", "first line\nlast");
    FILE* file = std::fopen("lines.txt", "rb");
    ASSERT_NE(file, nullptr);
    CTextString text;
    ASSERT_TRUE(text.ReadLine(file));
    // ReadLine keeps the line feed; removing it is left to StripLineEnd.
    EXPECT_STREQ(text.GetText(), "first line\n");
    text.StripLineEnd();
    EXPECT_STREQ(text.GetText(), "first line");
    EXPECT_EQ(text.GetLength(), 10);
    ASSERT_TRUE(text.ReadLine(file));
    EXPECT_STREQ(text.GetText(), "last");
    // At the end of the file the read fails and leaves the previous line in place, so callers must
    // go by the result and not by the text.
    EXPECT_FALSE(text.ReadLine(file));
    EXPECT_STREQ(text.GetText(), "last");
    std::fclose(file);

    WriteTextFile("wide.txt", "caf\xE9\n");
    file = std::fopen("wide.txt", "rb");
    ASSERT_TRUE(text.ReadWideLine(file));
    // Bytes from a file widen without their sign: 0xE9 stays 0x00E9 here, while AssignText and a
    // conversion would give 0xFFE9.
    EXPECT_EQ(Wide(text), (std::u16string{u'c', u'a', u'f', char16_t(0xE9), u'\n'}));
    // 16-bit text keeps its length: the line feed becomes 0.
    text.StripLineEnd();
    EXPECT_EQ(text.GetLength(), 5);
    EXPECT_FALSE(text.ReadWideLine(file));
    std::fclose(file);

    // A line longer than the limit comes in pieces.
    WriteTextFile("long.txt", std::string(5000, 'x') + "\n");
    file = std::fopen("long.txt", "rb");
    ASSERT_TRUE(text.ReadLine(file));
    EXPECT_EQ(text.GetLength(), kTextLineLimit);
    std::fclose(file);

    text.Format("%d-%s", 7, "seven");
    EXPECT_STREQ(text.GetText(), "7-seven");
    text.Format("%s", std::string(3000, 'y').c_str());
    // Longer output is cut at the limit instead of growing the buffer.
    EXPECT_EQ(text.GetLength(), kTextFormatLimit);
    // The format is 16-bit, yet %s still takes an 8-bit string.
    text.FormatWide(u"%d%s", 12, "ab");
    EXPECT_EQ(Wide(text), u"12ab");

    text.SetBytes("abc", 4, 3);
    EXPECT_EQ(text.GetLength(), 3);
    CTextString other;
    other.AssignText("zz");
    text.Swap(other);
    EXPECT_EQ(text.GetLength(), 2);
    EXPECT_EQ(other.GetLength(), 3);
}

TEST(TextSplitter, FieldsAreWhitespaceSeparatedIntegers)
{
    // A character that is neither whitespace nor part of a number stops the splitter without
    // moving it to the end, so "12,3" gives 12 and then fails at the comma. A lone "-" still
    // counts as a field, with the value 0.
    struct Case {
        const char* line;
        std::vector<int32_t> fields;
        bool cursorGone; // the last call found the end
    } cases[] = {
        {"12 -3", {12, -3}, true},
        {"12,3", {12}, false},
        {"  7\t8 ;9", {7, 8}, false},
        {"x1", {}, false},
        {"", {}, true},
        {"-", {0}, true},
    };
    for (const Case& c : cases) {
        CTextSplitter splitter;
        splitter.AssignText(c.line);
        // The text is assigned first and the cursor then set to its start, before any field is
        // read.
        splitter.Rewind();
        std::vector<int32_t> fields;
        int32_t value = 0;
        while (splitter.NextField(&value))
            fields.push_back(value);
        EXPECT_EQ(fields, c.fields) << c.line;
        // NextField returns false both at the end and at a bad character; only a cursor of -1
        // marks the end.
        EXPECT_EQ(splitter.Cursor() == -1, c.cursorGone) << c.line;
    }
    CTextSplitter wide;
    wide.AssignWide(u"5 6");
    wide.Rewind();
    int32_t value = 0;
    ASSERT_TRUE(wide.NextField(&value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(wide.NextField(&value));
    EXPECT_EQ(value, 6);
    EXPECT_FALSE(wide.NextField(&value));
    CTextSplitter empty;
    // A splitter that was never given text or rewound simply finds no field.
    EXPECT_FALSE(empty.NextField(&value));
}

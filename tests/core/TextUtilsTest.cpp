#include "core/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Unescaped(const std::string& text)
{
    std::string buffer = text;
    UnescapeText(buffer.data());
    return std::string(buffer.c_str());
}

TEST(TextUtils, IsIntegerText)
{
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"-12", true}, {"1.5", false}, {"", true}, {"007", true}, {"12a", false}, {" 1", false}, {"--", true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(IsIntegerText(test.text), test.expected) << test.text;
    EXPECT_FALSE(IsIntegerText(nullptr));
}

TEST(TextUtils, UnescapeText)
{
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"newline, vertical tab, doubled backslash", "a\\nb\\vc\\\\d", "a\nb\vc\\d"},
        {"carriage return lowers the next character", "x\\rJy", "x\r\ny"},
        {"other escapes lose their character", "a\\qb", "a\\b"},
        {"a kept backslash does not start an escape", "\\\\n", "\\n"},
        {"the lowered character is not read as an escape", std::string("\\r") + char('\\' + 64) + "n", "\r\\n"},
        {"trailing backslash", "abc\\", "abc\\"},
        {"trailing carriage return escape", "abc\\r", "abc\r"},
        {"nothing to do", "plain", "plain"},
        {"empty", "", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Unescaped(test.text), test.expected) << test.what;
    UnescapeText(nullptr); // ignored
}

TEST(TextUtils, EscapeTextRoundTrips)
{
    const char* texts[] = {
        "line one\nline two", "tab\vstop", "crlf\r\nend", "back\\slash\\n", "trailing cr\r", "\r\r", "",
    };
    for (const char* text : texts) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", text);
        ASSERT_TRUE(EscapeText(buffer, sizeof buffer)) << text;
        EXPECT_EQ(std::strpbrk(buffer, "\n\v\r"), nullptr) << "escaped text keeps no control character";
        UnescapeText(buffer);
        EXPECT_STREQ(buffer, text);
    }

    char escaped[16] = "a\nb";
    ASSERT_TRUE(EscapeText(escaped, sizeof escaped));
    EXPECT_STREQ(escaped, "a\\nb");

    char tight[5] = "a\nbc"; // "a\\nbc" needs 6 bytes
    EXPECT_FALSE(EscapeText(tight, sizeof tight));
    EXPECT_STREQ(tight, "a\nbc");
    EXPECT_TRUE(EscapeText(nullptr, 0));
}

// A carriage return is written with the next character raised by 64 as its
// code; where that code would be a line feed, a carriage return or a zero
// (the characters 0xCA, 0xCD and 0xC0) the carriage return is written alone
// ("\\c"). The escaped text then holds none of them and reads back the same,
// whatever character follows.
TEST(TextUtils, EscapeTextNeverWritesALineBreakOrAZero)
{
    for (int next = 1; next < 256; ++next) {
        const std::string text = std::string("name\r") + char(next) + "z";
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        ASSERT_TRUE(EscapeText(buffer, sizeof buffer)) << next;
        const std::string escaped(buffer);
        EXPECT_EQ(escaped.find_first_of(std::string("\n\r", 2)), std::string::npos) << next;
        EXPECT_EQ(escaped.back(), 'z') << next << ": a zero cut the text";
        EXPECT_EQ(Unescaped(escaped), text) << next;
    }
    char alone[16] = "a\r\xCA";
    ASSERT_TRUE(EscapeText(alone, sizeof alone));
    EXPECT_STREQ(alone, "a\\c\xCA");
    // A lone carriage return reads as one; the other escapes stay as they were.
    EXPECT_EQ(Unescaped("\\c\\rJ\\c"), "\r\r\n\r");
}

TEST(TextUtils, PrependChar)
{
    char text[4] = "ab";
    EXPECT_TRUE(PrependChar(text, 'x', sizeof text));
    EXPECT_STREQ(text, "xab");
    EXPECT_FALSE(PrependChar(text, 'y', sizeof text)); // no room
    EXPECT_STREQ(text, "xab");
}

TEST(TextUtils, WrapText)
{
    struct Case {
        const char* text;
        int width;
        const char* expected;
    } cases[] = {
        {"ab cdef gh", 3, "ab cdef\ngh"},
        {"abc def", 3, "abc def"}, // exactly width characters: the blank stays
        {"abcd efgh ij", 3, "abcd\nefgh\nij"},
        {"ab\ncdefg hi", 3, "ab\ncdefg\nhi"}, // a newline restarts the count
        {"a b c", 10, "a b c"},
        {"", 3, ""},
    };
    for (const Case& test : cases) {
        std::string buffer = test.text;
        WrapText(buffer.data(), test.width);
        EXPECT_EQ(buffer, test.expected) << test.text;
    }
}

TEST(TextUtils, FormatIntegersFillsOnlyIntegerConversions)
{
    const int32_t values[] = {3, 4, 5, -1};
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {
        {"%d/%d/%d", "3/4/5"},
        {"100%% %d", "100% 3"},
        {"%s %d %n %p %f", "%s 3 %n %p %f"}, // never reads a pointer or a double
        {"%d %d %d %d %d", "3 4 5 -1 %d"},   // past the values: copied
        {"%05d|%-3d|%+d", "00003|4  |+5"},
        {"%3$d and %4$d, %1$d", "5 and -1, 3"},
        {"%0$d %9$d", "%0$d %9$d"},
        {"%ld %hd %lld", "3 4 5"},
        {"%u", "3"},
        {"%4$u", "4294967295"},
        {"%*d %.*d", "%*d %.*d"},
        {"%99999999999d %065d", "%99999999999d %065d"},
        {"%c%c", "\x03\x04"},
        {"end %", "end %"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatIntegers(c.format, values), c.shown) << c.format;
    }
    EXPECT_EQ(FormatIntegers(nullptr, values), "");
    EXPECT_EQ(FormatIntegers(std::string(100, 'x').c_str(), values, 63).size(), 63u);
    EXPECT_EQ(FormatIntegers("%d", {}), "%d");
}

TEST(TextUtils, FormatArgumentsFillsTextsOnlyFromTexts)
{
    const TFormatArgument values[] = {{4}, {34}, {0, "Friendly (12)"}};
    EXPECT_EQ(FormatArguments("%3$s at %1$d", values), "Friendly (12) at 4");
    EXPECT_EQ(FormatArguments("%d %d %s", values), "4 34 Friendly (12)");
    EXPECT_EQ(FormatArguments("%s %3$d", values), "%s %3$d"); // a number is no text, a text no number
    EXPECT_EQ(FormatArguments("[%.4s]", std::span(values + 2, 1)), "[Frie]");
}

} // namespace

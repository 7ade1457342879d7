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

} // namespace

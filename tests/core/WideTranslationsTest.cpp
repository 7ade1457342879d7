/*
 * Checks a shared list of translations from byte texts to UTF-16 strings. TranslateWide looks a
 * text up, falls back to the text itself when no translation is loaded, and puts its arguments in
 * place of %0 to %9. A text without a translation is also written to a log if the log's folder
 * exists.
 */
#include "core/WideTranslations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <string>

namespace {

// Loaded translations outlive a test, so they are cleared before and after each one to keep the
// cases independent.
class WideTranslationsTest : public testing::Test {
protected:
    void SetUp() override { ClearWideTranslations(); }
    void TearDown() override { ClearWideTranslations(); }
    TempDir dir;
};

} // namespace

TEST_F(WideTranslationsTest, WideningSignExtendsHighBytes)
{
    // A byte from 0x80 up is widened as a signed char: 0xE9 becomes 0xFFE9, while 0x7F stays 0x7F.
    EXPECT_EQ(ToWideString("caf\xE9!"), (std::u16string{u'c', u'a', u'f', char16_t(0xFFE9), u'!'}));
    EXPECT_EQ(ToWideString("\x7F\x80"), (std::u16string{char16_t(0x7F), char16_t(0xFF80)}));
    EXPECT_EQ(ToWideString(""), u"");
    EXPECT_EQ(ToWideString(nullptr), u"");
}

TEST_F(WideTranslationsTest, MissingTextIsLoggedOnceAndStandsForItself)
{
    std::filesystem::create_directory("localizations");
    EXPECT_EQ(TranslateWide("Open the gate"), u"Open the gate");
    EXPECT_EQ(TranslateWide("Open the gate"), u"Open the gate");
    std::string log = ReadWholeFile("localizations/translate.me");
    // "hh:mm:ss dd/mm/yyyy  "text"", each number right-aligned in its field.
    const std::string quoted = "  \"Open the gate\"\n";
    // The 19 is 8 for the time, 1 blank and 10 for the date. The exact size also proves that the
    // second call logged nothing.
    ASSERT_EQ(log.size(), 19 + quoted.size()) << log;
    EXPECT_EQ(log.substr(19), quoted);
    int hour, minute, second, day, month, year;
    EXPECT_EQ(std::sscanf(log.c_str(), "%2d:%2d:%2d %2d/%2d/%4d", &hour, &minute, &second, &day, &month, &year), 6)
        << log;
    EXPECT_EQ(log[2], ':');
    EXPECT_EQ(log[11], '/');
    EXPECT_EQ(log[14], '/');
    EXPECT_GE(year, 2000);
    EXPECT_TRUE(month >= 1 && month <= 12);
}

TEST_F(WideTranslationsTest, MissingLogFolderStillAnswers)
{
    EXPECT_EQ(TranslateWide("No folder"), u"No folder");
    EXPECT_FALSE(std::filesystem::exists("localizations"));
}

TEST_F(WideTranslationsTest, LinePairsAreReadByteByByte)
{
    WriteTextFile("wide.txt",
                  "Good day\r\n"
                  "Gr\xFC\xDF Gott\r\n"
                  "Bye\n"
                  "first\n"
                  "Bye\n"
                  "second\n"
                  "odd key without translation");
    LoadWideTranslations("wide.txt");
    // Bytes from a file are not sign-extended: 0xFC becomes 0x00FC.
    EXPECT_EQ(TranslateWide("Good day"), (std::u16string{u'G', u'r', char16_t(0xFC), char16_t(0xDF), u' ', u'G',
                                                         u'o', u't', u't'}));
    // Of two pairs with the same key, the later one wins.
    EXPECT_EQ(TranslateWide("Bye"), u"second");
    LoadWideTranslations("missing.txt");
    LoadWideTranslations(nullptr);
    EXPECT_EQ(TranslateWide("Bye"), u"second");
    ClearWideTranslations();
    EXPECT_EQ(TranslateWide("Bye"), u"Bye");
}

TEST_F(WideTranslationsTest, KeyCharactersBeyondBytesBecomeBlanks)
{
    EXPECT_EQ(WideTranslationKey(std::u16string{u'a', char16_t(0x100), u'b', char16_t(0xFF)}), "a b\xFF");
}

TEST_F(WideTranslationsTest, PlaceholdersTakeTheArguments)
{
    WriteTextFile("wide.txt", "pair\n%1 and %0\nodd\n100% sure, %x, and %\n");
    LoadWideTranslations("wide.txt");
    EXPECT_EQ(TranslateWide("pair", "A", "B"), u"B and A");
    // A placeholder without an argument, or with a null one, becomes nothing.
    EXPECT_EQ(TranslateWide("pair", "A"), u" and A");
    EXPECT_EQ(TranslateWide("pair", "A", nullptr), u" and A");
    EXPECT_EQ(TranslateWide("pair", "\xE9", "x"), (std::u16string{u'x', u' ', u'a', u'n', u'd', u' ', char16_t(0xFFE9)}));
    EXPECT_EQ(TranslateWide("odd", "A"), u"100% sure, %x, and %");
    // This text isn't in the file, so it stands for itself and is still filled: %9 takes the tenth
    // argument.
    EXPECT_EQ(TranslateWide("%9 %0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"), u"10 1");
}

/*
 * Feeds small text files to the scanner and compares the tokens that come out by code, text and
 * value. A test writes its files, opens one, pulls tokens until the end token and closes. The
 * scanner keeps its current token, value and line number in globals, so a token has to be copied
 * before the next call, and the fixture resets the shared state after each test. Beyond plain
 * tokens the tests cover keyword codes, malformed numbers, nested includes with their line
 * numbers, and reading from a flat pack instead of the disk.
 */
#include "core/Config.h"
#include "core/PackBuilder.h"
#include "core/Scanner.h"
#include "core/SymbolTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A name or line with a number in it (formatted, which keeps the optimiser's
// string warnings away).
std::string Numbered(const char* format, int n)
{
    // snprintf cuts text beyond 63 characters; the longest line made here, an include with a
    // two-digit number, has 19.
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

struct Tok {
    int32_t code;
    std::string text;
    // For numbers: "i:<value>" or "r:<value>"; for strings "s:<contents>".
    std::string value;

    // Compares code, text and value together, which lets EXPECT_EQ work on whole token lists.
    bool operator==(const Tok&) const = default;
};

// GoogleTest prints tokens with this when a comparison fails. It has to stay in the namespace of
// Tok to be found.
std::ostream& operator<<(std::ostream& out, const Tok& tok)
{
    return out << "{" << tok.code << ", \"" << tok.text << "\", \"" << tok.value << "\"}";
}

// Copies the scanner's globals into a token of its own, as the next ScannerNextToken replaces
// them. The value stays empty for tokens other than numbers and strings, so a value left over from
// an earlier token is not compared.
Tok Current()
{
    Tok tok{ScannerToken, ScannerText, ""};
    // The value kind decides which member is read: 12 gives "i:12" and 12.5 gives "r:12.500000".
    // std::to_string writes six decimals, so reals that differ only beyond these compare equal.
    if (ScannerToken == kTokNumber)
        tok.value = ScannerValueKind == kValueInteger ? "i:" + std::to_string(ScannerValue.l)
                                                      : "r:" + std::to_string(ScannerValue.f);
    else if (ScannerToken == kTokString)
        tok.value = std::string("s:") + ScannerValue.s;
    return tok;
}

// Every token of an open scanner up to and including the end token.
std::vector<Tok> DrainTokens()
{
    std::vector<Tok> tokens;
    // The limit ends the loop if the end token never comes, so a stuck scanner fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 10000; ++guard) {
        ScannerNextToken();
        tokens.push_back(Current());
        if (ScannerToken == kTokEnd)
            break;
    }
    return tokens;
}

// Uses EXPECT rather than ASSERT because ASSERT returns without a value and cannot be used in a
// function that returns one.
std::vector<Tok> ScanText(const std::string& source)
{
    WriteTextFile("source.txt", source);
    EXPECT_EQ(ScannerOpen("source.txt"), 1);
    std::vector<Tok> tokens = DrainTokens();
    ScannerClose();
    return tokens;
}

// Fits numbers written as plain digits, since the expected text is rebuilt from the value.
// Something like "1e3" needs R with its own text.
Tok N(int32_t value)
{
    return {kTokNumber, std::to_string(value), "i:" + std::to_string(value)};
}

Tok R(const char* text, float value)
{
    return {kTokNumber, text, "r:" + std::to_string(value)};
}

Tok T(int32_t code, const char* text)
{
    return {code, text, ""};
}

// Takes the text and the contents to be the same, so quotes around the string are expected in
// neither.
Tok S(const char* text)
{
    return {kTokString, text, std::string("s:") + text};
}

const Tok kEnd{kTokEnd, "", ""};

// Global because RecordMessage is handed over as a plain function and has no object to store into.
std::vector<int> g_messages;

void RecordMessage(int message)
{
    g_messages.push_back(message);
}

class ScannerTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        SetParseMessageHook(RecordMessage);
    }
    // The flat pack needs its own close because it survives ScannerClose, and would otherwise
    // serve its entries to the next test. g_Config may point at a CConfig local to the test body,
    // so it must not be kept for the next test.
    void TearDown() override
    {
        ScannerClose();
        ScannerCloseFlatPack();
        SetParseMessageHook(nullptr);
        g_Config = nullptr;
    }
    TempDir dir;
};

struct TokenCase {
    const char* name;
    std::string source;
    std::vector<Tok> expected;
};

} // namespace

TEST_F(ScannerTest, GoldenTokenStreams)
{
    // Some rows pin down choices that are easy to upset. "12..20" must not take the first point as
    // a decimal point. 16777217 is 2^24 + 1, which a float cannot hold, so whole numbers have to
    // stay integers. A comment inside a string still counts as one and leaves a single blank,
    // giving "a c". "disabledlooks" is one letter longer than the longest keywords.
    const std::vector<TokenCase> cases = {
        {"nested comment between keywords", "begin {outer {inner} still comment} end", {T(36, "begin"), T(35, "end"), kEnd}},
        {"comment across lines", "begin {one\ntwo\n} end", {T(36, "begin"), T(35, "end"), kEnd}},
        {"keyword in any case, word with digit",
         "BuTtOn button BUTTON button2",
         {T(40, "BuTtOn"), T(40, "button"), T(40, "BUTTON"), T(1, "button2"), kEnd}},
        {"keywords with digits and edges of the table",
         "id up do if or position2 bpp16add spline5 disabledlook intelligence multicontrol strength clue left include",
         {T(66, "id"), T(72, "up"), T(189, "do"), T(180, "if"), T(179, "or"), T(63, "position2"), T(174, "bpp16add"),
          T(191, "spline5"), T(94, "disabledlook"), T(197, "intelligence"), T(86, "multicontrol"),
          T(199, "strength"), T(29, "clue"), T(103, "left"), T(4, "include"), kEnd}},
        {"underscore ends a word", "my_word", {T(1, "my"), T(28, "_"), T(1, "word"), kEnd}},
        {"long words are identifiers", "disabledlooks x", {T(1, "disabledlooks"), T(1, "x"), kEnd}},
        {"numbers", "12 12.5 1e3 0.25E+1 7E-1",
         {N(12), R("12.5", 12.5f), R("1e3", 1000.0f), R("0.25E+1", 2.5f), R("7E-1", 0.7f), kEnd}},
        {"range between numbers", "12..20", {N(12), T(25, ".."), N(20), kEnd}},
        {"minus before a number", "-5", {T(9, "-"), N(5), kEnd}},
        {"whole numbers are exact", "16777217 2147483647", {N(16777217), N(2147483647), kEnd}},
        {"doubled quote in a string", "\"say \"\"hi\"\"\" x", {S("say \"hi\""), T(1, "x"), kEnd}},
        {"braces inside a string", "\"a{b}c\"", {S("a c"), kEnd}},
        {"tab and newline inside a string", "\"a\tb\nc\"", {S("a b c"), kEnd}},
        {"string left open at the end", "\"open", {S("open"), kEnd}},
        {"empty string", "\"\" x", {S(""), T(1, "x"), kEnd}},
        {"comment left open at the end", "begin { never closed", {T(36, "begin"), kEnd}},
        {"two-character operators", ":= <= >= != ..",
         {T(21, ":="), T(22, "<="), T(23, ">="), T(24, "!="), T(25, ".."), kEnd}},
        {"one-character operators", "^*()-+=[]:;<>,./!",
         {T(5, "^"), T(6, "*"), T(7, "("), T(8, ")"), T(9, "-"), T(10, "+"), T(11, "="), T(12, "["), T(13, "]"),
          T(14, ":"), T(15, ";"), T(16, "<"), T(17, ">"), T(18, ","), T(19, "."), T(20, "/"), T(27, "!"), kEnd}},
        {"operator prefixes alone", ": < > ! .", {T(14, ":"), T(16, "<"), T(17, ">"), T(27, "!"), T(19, "."), kEnd}},
        {"other characters", "@ } \xE9 ?", {T(28, "@"), T(28, "}"), T(28, "\xE9"), T(28, "?"), kEnd}},
        {"empty file", "", {kEnd}},
        {"blank lines and tabs", "\n\n\t\tname\t\n", {T(37, "name"), kEnd}},
        {"CR-LF line ends", "begin\r\nend\r\n", {T(36, "begin"), T(35, "end"), kEnd}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanText(c.source), c.expected);
        // Strings and comments left open at the end of the file are among these cases, so they too
        // must pass without a message.
        EXPECT_TRUE(g_messages.empty());
    }
}

TEST_F(ScannerTest, EveryKeywordHasItsCode)
{
    // Codes 29 to 199 in order; readers compare token codes against them.
    const std::string words =
        "clue quest animation image list index end begin name title description button normal highlight "
        "pressed hotarea hotkey clicksound highlsound row column xspacing yspacing interx intery size "
        "showlast showselect tab primary secondary position cycletab cycle position2 cylinder custom id form "
        "floatform mouseclick callback tooltip up down scrollspeed area content vertscroll horizscroll "
        "simplevs scroller ctrl alt shift multibutton weight multicontrol subwindow reverse autohide "
        "autodelay autoarea autofill spacefill disabledlook clipbutton static checkbox edit dynamic "
        "background overlay align left right center top bottom font pause space text newline xsplit "
        "percentage xsize ysize shockwave periodic polar noise power color radius inside outside block bridge "
        "ignore absorb scale width fadestart fadelength amplitude phase arms armwidth twist offset spell "
        "general note min max filename buried location npc zoom link level waypoint sensitivity sin cos abs "
        "delay xpos ypos clip clipxpos clipypos flipx flipy clipflipx clipflipy clipentity red green blue "
        "alpha bpp8 bpp8alpha bpp16add rand signrand not and or if then else while const distance sqrt floor "
        "ceil do prefab spline5 once directional require research cost intelligence dexterity strength ";
    std::istringstream in(words);
    std::string word;
    int32_t code = kTokFirstKeyword;
    // The position in the list gives the code, from 29 for "clue" to 199 for "strength". The loop
    // ends at 200, so a word missing from the list or added to it shows up in the check after it.
    while (in >> word) {
        EXPECT_EQ(ScannerLookupKeyword(word.c_str()), code) << word;
        std::string upper = word;
        // The cast keeps toupper from getting a negative value, for which it is undefined.
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(ScannerLookupKeyword(upper.c_str()), code) << upper;
        ++code;
    }
    EXPECT_EQ(code, kTokLastKeyword + 1);
    // "include" has a code outside the keyword range, 4 in the token streams above, so it is
    // checked apart.
    EXPECT_EQ(ScannerLookupKeyword("include"), kTokInclude);
    EXPECT_EQ(ScannerLookupKeyword("x"), kTokIdentifier);
    EXPECT_EQ(ScannerLookupKeyword(""), kTokIdentifier);
    // A keyword with one more letter is an ordinary identifier.
    EXPECT_EQ(ScannerLookupKeyword("strengths"), kTokIdentifier);
}

TEST_F(ScannerTest, MalformedNumbersAreReportedAndGiveTokenOther)
{
    struct Case {
        const char* source;
        int message;
        std::vector<Tok> expected;
    };
    // Message 5 is a point without a digit after it, 6 an exponent without digits, 7 too many
    // digits, 8 a real out of range and 9 an integer above 2147483647. The faulty part becomes one
    // token of code 28 and scanning goes on behind it: "1.a" gives "1." and then the identifier
    // "a".
    const std::vector<Case> cases = {
        {"1.a", 5, {T(28, "1."), T(1, "a"), kEnd}},
        {"3. 4", 5, {T(28, "3."), N(4), kEnd}},
        {"1e", 6, {T(28, "1e"), kEnd}},
        {"2e+x", 6, {T(28, "2e+"), T(1, "x"), kEnd}},
        {"123456789012345678901", 7, {T(28, "123456789012345678901"), kEnd}},
        {"1.5e1234567890123456789", 7, {T(28, "1.5e1234567890123456789"), kEnd}},
        {"1e37", 8, {T(28, "1e37"), kEnd}},
        {"0.001e-36", 8, {T(28, "0.001e-36"), kEnd}},
        {"2147483648", 9, {T(28, "2147483648"), kEnd}},
        {"99999999999", 9, {T(28, "99999999999"), kEnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The hook appends, so messages of the case before have to go first.
        g_messages.clear();
        EXPECT_EQ(ScanText(c.source), c.expected);
        // Exactly one message per fault, not one for each character that follows.
        EXPECT_EQ(g_messages, std::vector<int>{c.message});
    }
    // The edges that still fit.
    g_messages.clear();
    // 1e36 is one power of ten below the refused 1e37. The second number has 20 digits with its
    // exponent, where the refused ones have 21.
    std::vector<Tok> fits = ScanText("1e36 1234567890123456789e-1");
    ASSERT_EQ(fits.size(), 3u);
    EXPECT_EQ(fits[0].code, kTokNumber);
    EXPECT_EQ(fits[1].code, kTokNumber);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ScannerTest, PushBackDeliversTheSameTokenOnce)
{
    WriteTextFile("a.txt", "begin 7 end");
    ASSERT_EQ(ScannerOpen("a.txt"), 1);
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, kTokKeyBegin);
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, kTokNumber);
    // The next call delivers 7 again with its value, and the call after that moves on to "end".
    ScannerPushBack();
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, kTokNumber);
    EXPECT_EQ(ScannerValue.l, 7);
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, kTokKeyEnd);
}

TEST_F(ScannerTest, LineNumbersFollowTheFile)
{
    WriteTextFile("a.txt", "one\n\n{two\nthree}\nfour\n");
    ASSERT_EQ(ScannerOpen("a.txt"), 1);
    ScannerNextToken();
    EXPECT_EQ(ScannerLine, 1);
    ScannerNextToken();
    EXPECT_STREQ(ScannerText, "four");
    EXPECT_EQ(ScannerLine, 5);
}

TEST_F(ScannerTest, OpenFailsForNullAndMissingFiles)
{
    EXPECT_EQ(ScannerOpen(nullptr), 0);
    EXPECT_EQ(ScannerOpen("missing.txt"), 0);
    // The game path of a file in another letter case and with backslashes.
    std::filesystem::create_directory("Bmg");
    WriteTextFile("Bmg/Main.BMG", "form");
    ASSERT_EQ(ScannerOpen("bmg\\main.bmg"), 1);
    ScannerNextToken();
    // 67 is the code of "form", the content of the file, so the lower-case path did reach
    // Bmg/Main.BMG.
    EXPECT_EQ(ScannerToken, 67);
}

TEST_F(ScannerTest, IncludesNestFifteenDeep)
{
    // main includes i1, i1 includes i2, ... i15: fifteen interrupted files.
    WriteTextFile("main.txt", "begin #include \"i1.txt\" ignored rest\nend\n");
    // Each file holds its number, the include of the next file and a word. Numbers therefore come
    // out rising on the way in, and words falling as the interrupted files resume. The last file
    // includes nothing.
    for (int i = 1; i <= 15; ++i) {
        const std::string next = i < 15 ? Numbered("#include \"i%d.txt\"\n", i + 1) : "";
        WriteTextFile(Numbered("i%d.txt", i), std::to_string(i) + "\n" + next + Numbered("x%d", i));
    }
    std::vector<Tok> tokens;
    ASSERT_EQ(ScannerOpen("main.txt"), 1);
    tokens = DrainTokens();
    // The words "ignored rest" behind the file name on the include line give no tokens.
    std::vector<Tok> expected{T(36, "begin")};
    for (int i = 1; i <= 15; ++i)
        expected.push_back(N(i));
    for (int i = 15; i >= 1; --i)
        expected.push_back(T(1, Numbered("x%d", i).c_str()));
    expected.push_back(T(35, "end"));
    expected.push_back(kEnd);
    EXPECT_EQ(tokens, expected);
}

TEST_F(ScannerTest, LineNumberOfTheIncludingFileIsRestored)
{
    WriteTextFile("main.txt", "a\n#include \"inc.txt\"\nb\n");
    WriteTextFile("inc.txt", "x\ny\n");
    ASSERT_EQ(ScannerOpen("main.txt"), 1);
    ScannerNextToken();
    ScannerNextToken();
    EXPECT_STREQ(ScannerText, "x");
    // An included file counts its lines from 1.
    EXPECT_EQ(ScannerLine, 1);
    ScannerNextToken();
    EXPECT_EQ(ScannerLine, 2);
    ScannerNextToken();
    EXPECT_STREQ(ScannerText, "b");
    EXPECT_EQ(ScannerLine, 3);
}

TEST_F(ScannerTest, IncludeOnTheLastLineWithoutLineEnd)
{
    // The outer file ends right after the include's name: the files that
    // included it must go on where they stopped.
    WriteTextFile("mid.txt", "b #include \"leaf.txt\"");
    WriteTextFile("leaf.txt", "c");
    // After "c" the scanner returns to mid.txt, finds nothing more there and has to go on to "z"
    // in the outermost file.
    EXPECT_EQ(ScanText(std::string("a\n#include \"mid.txt\"\nz\n")),
              (std::vector<Tok>{T(1, "a"), T(1, "b"), T(1, "c"), T(1, "z"), kEnd}));
}

TEST_F(ScannerTest, SixteenthNestedIncludeIsRefused)
{
    WriteTextFile("main.txt", "#include \"i1.txt\"\n");
    // The files up to i17.txt all exist, so the error can only come from the depth. With i15.txt
    // open, main and i1 to i14 are the fifteen interrupted files, and its own include would be the
    // sixteenth.
    for (int i = 1; i <= 16; ++i)
        WriteTextFile(Numbered("i%d.txt", i), Numbered("#include \"i%d.txt\"\n", i + 1));
    WriteTextFile("i17.txt", "x");
    ASSERT_EQ(ScannerOpen("main.txt"), 1);
    FatalResult result = CatchFatal([] { DrainTokens(); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Too many nested #include files in i15.txt (1)");
}

TEST_F(ScannerTest, IncludeFaultsAreFatal)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // The number in brackets is the line of the fault. A word other than "include" after # gets
    // the same message as an include without a quoted name.
    const std::vector<Case> cases = {
        {"a\n#define \"x\"", "Malformed #include in main.txt (2)"},
        {"#include 12", "Malformed #include in main.txt (1)"},
        {"#include", "Malformed #include in main.txt (1)"},
        {"\n\n#include \"nothere.txt\"", "Include file nothere.txt not found (3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        WriteTextFile("main.txt", c.source);
        ASSERT_EQ(ScannerOpen("main.txt"), 1);
        FatalResult result = CatchFatal([] { DrainTokens(); });
        EXPECT_TRUE(result.raised);
        EXPECT_EQ(result.text, c.message);
        // The fatal error breaks off in the middle of main.txt, so the scanner is closed before
        // the next case rewrites and opens it.
        ScannerClose();
    }
}

TEST_F(ScannerTest, ReadersScanSeveralFilesInARow)
{
    WriteTextFile("one.txt", "begin");
    WriteTextFile("two.txt", "end");
    ASSERT_EQ(ScannerOpen("one.txt"), 1);
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, kTokKeyBegin);
    // ScannerCloseFile and ScannerOpenFile change the file within one session, while ScannerOpen
    // and ScannerClose frame the whole.
    ScannerCloseFile();
    ASSERT_EQ(ScannerOpenFile("two.txt"), 1);
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, kTokKeyEnd);
    EXPECT_EQ(ScannerLine, 1);
    ScannerCloseFile();
    EXPECT_EQ(ScannerOpenFile("none.txt"), 0);
    // After a failed open the next token is the end token, not something left from two.txt.
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, kTokEnd);
}

TEST_F(ScannerTest, CloseFreesTheScannerSymbols)
{
    WriteTextFile("a.txt", "x");
    ASSERT_EQ(ScannerOpen("a.txt"), 1);
    // The symbol is entered as "width" and found as "WIDTH", so the lookup ignores case. Closing
    // has to leave the table pointer null, not pointing at freed symbols.
    SymInsert("width", &ScannerSymbols)->value.f = 2.0f;
    ASSERT_NE(SymFind("WIDTH", ScannerSymbols), nullptr);
    ScannerClose();
    EXPECT_EQ(ScannerSymbols, nullptr);
}

namespace {

// Builds dat/flat.cmp from files written under their entry names, then
// gives the files on disk other contents.
void BuildFlatPack(const std::map<std::string, std::string>& entries)
{
    std::filesystem::create_directories("dat");
    TPackBuilder builder;
    for (const auto& [name, text] : entries) {
        std::string path = name;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteTextFile(path, text);
        // The entry keeps its name with backslashes, while the file on disk was written under the
        // same path with forward slashes.
        ASSERT_EQ(builder.AddFile(name.c_str()), 1);
    }
    ASSERT_EQ(builder.Build("dat/flat.cmp", 0, nullptr, 1), 1);
    for (const auto& [name, text] : entries) {
        std::string path = name;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        // Overwritten only after the pack is built. A scanner that read the disk by mistake would
        // deliver three "clue" tokens and fail the comparison.
        WriteTextFile(path, "clue clue clue");
    }
}

} // namespace

TEST_F(ScannerTest, FlatFilesReadFromTheFlatPack)
{
    // The include asks for "BMG\inc.bmg" while the entry is "bmg\inc.bmg", so names in the pack
    // are matched without regard to case, and includes are served from the pack as well.
    BuildFlatPack({{"bmg\\main.bmg", "begin\r\n#include \"BMG\\inc.bmg\"\r\nend\r\n"}, {"bmg\\inc.bmg", "form 3"}});
    CConfig config;
    config.flatFiles = 1;
    g_Config = &config;

    ASSERT_EQ(ScannerOpen("BMG\\Main.bmg"), 1);
    EXPECT_TRUE(ScannerFlatPackOpen());
    EXPECT_EQ(DrainTokens(), (std::vector<Tok>{T(36, "begin"), T(67, "form"), N(3), T(35, "end"), kEnd}));
    ScannerClose();
    EXPECT_EQ(ScannerOpen("bmg\\none.bmg"), 0);
    // The pack stays open for the rest of the run.
    std::filesystem::remove("dat/flat.cmp");
    // Opens although the pack file is gone from its folder, so the scanner must still be using the
    // pack it opened before.
    ASSERT_EQ(ScannerOpen("bmg\\inc.bmg"), 1);
    ScannerNextToken();
    EXPECT_EQ(ScannerToken, 67);
}

TEST_F(ScannerTest, FlatFilesWithoutAReadablePackOpenNothing)
{
    CConfig config;
    config.flatFiles = 1;
    g_Config = &config;
    WriteTextFile("a.txt", "x");
    // a.txt is on disk, but with flatFiles set the scanner does not fall back to it.
    EXPECT_EQ(ScannerOpen("a.txt"), 0);
    EXPECT_FALSE(ScannerFlatPackOpen());
    // The same file opens once the setting is off, so the setting is looked at on each open.
    config.flatFiles = 0;
    EXPECT_EQ(ScannerOpen("a.txt"), 1);
}

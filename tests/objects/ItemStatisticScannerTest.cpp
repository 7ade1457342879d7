/*
 * Checks the item-statistic scanner by writing small source files, opening them and comparing the
 * tokens that come out with expected lists. The stream tests copy the scanner's state into a Tok
 * after a GetToken call, so a whole file can be compared at once. Lexical errors go to the
 * ReportError hook, which a subclass here records, while the complaints of ReadInteger go to the
 * process-wide parse log. That log and the global pack outlive a single test, so the fixture
 * clears the log before and after a test and closes the pack at its end.
 */
#include "core/GlobalVars.h"
#include "core/PackBuilder.h"
#include "objects/ItemStatisticScanner.h"
#include "objects/ItemStatisticText.h"
#include "objects/ParseMessageLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A scanner that keeps what goes to the lexical error hook.
class RecordingScanner : public ItemStatisticScanner {
public:
    // The text arrives complete, with the line number already in it, as in "Error 2 Include file
    // not found". Storing it as a std::string takes a copy, so the entry does not depend on the
    // caller's buffer.
    void ReportError(const char* text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// A copy of one token that stays valid and comparable after the scanner has moved on.
struct Tok {
    int32_t kind;
    std::string text;
    // "i:<value>", "r:<value>" or "s:<value>" for numbers and strings.
    std::string value;
    // Compares kind, text and value, so a number with the right spelling but the wrong value still
    // differs.
    bool operator==(const Tok&) const = default;
};

// googletest finds this operator and uses it to print readable tokens when two lists differ.
std::ostream& operator<<(std::ostream& out, const Tok& tok)
{
    return out << "{" << tok.kind << ", \"" << tok.text << "\", \"" << tok.value << "\"}";
}

// Takes a snapshot of the current token without moving the scanner, so GetToken has to be called
// first.
Tok Current(const ItemStatisticScanner& scanner)
{
    Tok tok{scanner.Token(), scanner.Text(), ""};
    // Numbers are compared as text with the six decimals of std::to_string, so 0.7f becomes
    // "r:0.700000" on both sides. The prefix keeps the integer 12 ("i:12") apart from the real 12
    // ("r:12.000000").
    if (scanner.Token() == kIsTokNumber)
        tok.value = scanner.NumberKind() == kIsInteger ? "i:" + std::to_string(scanner.IntValue())
                                                       : "r:" + std::to_string(scanner.RealValue());
    else if (scanner.Token() == kIsTokString)
        tok.value = std::string("s:") + scanner.StringValue();
    return tok;
}

// Every token up to and including the first end of input.
std::vector<Tok> Drain(ItemStatisticScanner& scanner)
{
    std::vector<Tok> tokens;
    // The limit turns a scanner that never reaches its end into a failed comparison instead of an
    // endless loop.
    for (int guard = 0; guard < 10000; ++guard) {
        scanner.GetToken();
        tokens.push_back(Current(scanner));
        // The kind alone does not mark the end, because kIsTokNone is -1 and a character without a
        // token, such as "@", or a malformed number has that kind too. Such a token can also be
        // the last thing in a file, so the text must be empty as well.
        if (scanner.Token() == kIsTokNone && scanner.AtEnd() && !*scanner.Text())
            break;
    }
    return tokens;
}

Tok I(int32_t value, const char* text)
{
    return {kIsTokNumber, text, "i:" + std::to_string(value)};
}

// Takes a float, so the expected value is rounded to the same precision as the scanned one before
// it is turned into text.
Tok R(float value, const char* text)
{
    return {kIsTokNumber, text, "r:" + std::to_string(value)};
}

// Value and source text are given separately because the scanner reports both; for strings the
// text has no surrounding quotes, and a doubled quote is already a single one.
Tok S(const char* value, const char* text)
{
    return {kIsTokString, text, std::string("s:") + value};
}

// Builds a token without a value: operators, identifiers, keywords and unrecognised input.
Tok K(int32_t kind, const char* text)
{
    return {kind, text, ""};
}

// The token that closes a drained stream; its empty text sets it apart from the other tokens of
// kind -1.
const Tok kEnd{kIsTokNone, "", ""};

// The number beside a word comes back as the token's kind. "swordsman" begins with "sword", so a
// match on the first letters alone would give 28 instead of 30.
const TScanKeyword kSwordKeywords[] = {{"sword", 28}, {"of", 29}, {"swordsman", 30}};

// One source text with its full token stream, closing kEnd included, and the exact errors in the
// order they are raised.
struct ScanCase {
    const char* name;
    std::string source;
    std::vector<Tok> tokens;
    std::vector<std::string> errors;
};

// TearDown runs before the member dir is destroyed, so the pack is closed while its directory
// object still exists. Without that call a pack opened by one test would still serve files to the
// next.
class ItemStatisticScannerTest : public testing::Test {
protected:
    // The log is shared by the whole process and some tests compare its lines exactly, so
    // leftovers would make them fail.
    void SetUp() override { ClearParseLog(); }
    void TearDown() override
    {
        CloseGlobalPack();
        ClearParseLog();
    }
    TempDir dir;
};

} // namespace

// Runs the cases through fresh scanners that share one keyword table. A lexical error does not
// stop the scan: the malformed number comes out with kind -1 and the following token is read as
// usual. After a failed include the rest of its line is scanned too, so "sword" still follows the
// missing "none.txt".
TEST_F(ItemStatisticScannerTest, TokenStreams)
{
    const TScanKeywordTable keywords(kSwordKeywords, 3, 9);
    // The integer cases follow from the rounding of a 32-bit float. 16777217 is 2^24 + 1, which a
    // float cannot hold, so it becomes 16777216. Near 123456789 floats are 8 apart, and the
    // nearest is 123456792. 2147483647 rounds up to 2147483648, one more than an int32 can hold,
    // and is reported as out of range. In "1..5" the point after the 1 belongs to the range
    // operator, while in "12. x" it stays part of the number.
    const std::vector<ScanCase> cases = {
        {"open brace comment at the end of the file", "sword {never\nclosed", {K(28, "sword"), kEnd}, {}},
        {"comments do not nest", "{a {b} of} x", {K(29, "of"), K(8, "}"), K(25, "x"), kEnd}, {}},
        {"keyword in any case keeps its letters",
         "Sword SWORD sword swords SwordsMan",
         {K(28, "Sword"), K(28, "SWORD"), K(28, "sword"), K(25, "swords"), K(30, "SwordsMan"), kEnd},
         {}},
        {"identifier with digits and underscore", "a1_b2 _c", {K(25, "a1_b2"), K(-1, "_"), K(25, "c"), kEnd}, {}},
        {"integer point before a blank", "12. x", {I(12, "12."), K(25, "x"), kEnd}, {}},
        {"real", "12.5", {R(12.5f, "12.5"), kEnd}, {}},
        {"range between integers", "1..5", {I(1, "1"), K(22, ".."), I(5, "5"), kEnd}, {}},
        {"exponent", "1e5 0.25E+1 7e-1", {R(100000.0f, "1e5"), R(2.5f, "0.25E+1"), R(0.7f, "7e-1"), kEnd}, {}},
        {"exponent without digits", "1e x", {K(-1, "1e"), K(25, "x"), kEnd}, {"Error 1 Invalid exponent"}},
        {"fraction without digits", "1.x", {K(-1, "1."), K(25, "x"), kEnd}, {"Error 1 Invalid fraction"}},
        {"21 digits are all consumed",
         "123456789012345678901 x",
         {K(-1, "123456789012345678901"), K(25, "x"), kEnd},
         {"Error 1 Invalid number"}},
        {"20 digits fit the mantissa but not an integer",
         "12345678901234567890",
         {K(-1, "12345678901234567890"), kEnd},
         {"Error 1 Integer out of range"}},
        {"integers go through a 32-bit float", "16777217 16777216 123456789",
         {I(16777216, "16777217"), I(16777216, "16777216"), I(123456792, "123456789"), kEnd}, {}},
        {"an integer the float takes past int32", "2147483647",
         {K(-1, "2147483647"), kEnd}, {"Error 1 Integer out of range"}},
        {"exponent far out of range", "1e2000", {K(-1, "1e2000"), kEnd}, {"Error 1 Float out of range"}},
        {"doubled quotes", "\"say \"\"hi\"\"\" x", {S("say \"hi\"", "say \"hi\""), K(25, "x"), kEnd}, {}},
        {"string across a line end", "\"two\nlines\"", {S("two lines", "two lines"), kEnd}, {}},
        {"string left open", "\"open", {S("open", "open"), kEnd}, {}},
        {"operators",
         ":= : <= < >= > != ! . .. ^ * ( ) - + / = [ ] ; , }",
         {K(15, ":="), K(16, ":"), K(17, "<="), K(18, "<"), K(19, ">="), K(20, ">"), K(23, "!="), K(24, "!"),
          K(21, "."), K(22, ".."), K(0, "^"), K(1, "*"), K(2, "("), K(3, ")"), K(4, "-"), K(5, "+"), K(6, "/"),
          K(9, "="), K(10, "["), K(11, "]"), K(12, ";"), K(13, ","), K(8, "}"), kEnd},
         {}},
        {"characters without a token", "@ % & | ? ' \\ \x80",
         {K(-1, "@"), K(-1, "%"), K(-1, "&"), K(-1, "|"), K(-1, "?"), K(-1, "'"), K(-1, "\\"), K(-1, "\x80"), kEnd},
         {}},
        {"byte 0xFF ends the input", "of \xFF sword", {K(29, "of"), kEnd}, {}},
        {"hash word comes twice", "#define x", {K(14, "define"), K(14, "define"), K(25, "x"), kEnd}, {}},
        {"include needs a string", "#include x y", {K(25, "y"), kEnd}, {"Error 1 Illegal #include directive"}},
        {"missing include file", "of\n#include \"none.txt\" sword\nx",
         {K(29, "of"), K(28, "sword"), K(25, "x"), kEnd}, {"Error 2 Include file not found"}},
        // Only a regular file of at most 16 MB inside the data folder is read.
        {"include of a folder", "of\n#include \"folder\" sword", {K(29, "of"), K(28, "sword"), kEnd},
         {"Error 2 Include file refused"}},
        {"include through a link out of the folder", "#include \"outside.txt\" x", {K(25, "x"), kEnd},
         {"Error 1 Include file refused"}},
        {"include of a file over 16 MB", "#include \"large.txt\" x", {K(25, "x"), kEnd},
         {"Error 1 Include file refused"}},
        {"include of a device", "#include \"/dev/zero\" x", {K(25, "x"), kEnd}, {"Error 1 Include file refused"}},
    };
    // These entries are made once, before the loop, because several include cases refer to them by
    // name.
    std::filesystem::create_directory("folder");
    // The link's own name lies inside the folder and just its target is outside, so a check of the
    // written path alone would let it through.
    std::filesystem::create_symlink("/etc/hostname", "outside.txt");
    WriteTextFile("large.txt", "");
    // resize_file needs an existing file, hence the empty one written first. It grows to 16777217
    // bytes, a single byte over the limit, without the test building that text in memory.
    std::filesystem::resize_file("large.txt", 16 * 1024 * 1024 + 1);
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is reused; the scanner of the previous case has been destroyed by
        // then.
        WriteTextFile("source.txt", c.source);
        // A new scanner for each case keeps errors and include state from leaking into the next
        // one.
        RecordingScanner scanner;
        ASSERT_EQ(scanner.Open("source.txt"), 1);
        scanner.SetKeywords(keywords);
        EXPECT_EQ(Drain(scanner), c.tokens);
        EXPECT_EQ(scanner.errors, c.errors);
        // The end of input stays.
        scanner.GetToken();
        EXPECT_EQ(scanner.Token(), kIsTokNone);
    }
    // The lexical errors of these cases went to the recording hook, so the shared parse log must
    // still be empty.
    EXPECT_TRUE(ParseLogLines().empty());
}

// Uses the real keyword table. Upper, lower and mixed case find the same entries, and the made-up
// words of 20 and 26 letters come back as plain identifiers, kind 25. The final -1 is the end of
// input.
TEST_F(ItemStatisticScannerTest, ItemStatisticKeywords)
{
    WriteTextFile("source.txt",
                  "END Type charmlevel IdentificationLevel resistspiritual begin ITEM "
                  "abcdefghijklmnopqrst abcdefghijklmnopqrstuvwxyz");
    ItemStatisticScanner scanner;
    ASSERT_EQ(scanner.Open("source.txt"), 1);
    scanner.SetKeywords(ItemStatisticKeywords());
    std::vector<int32_t> kinds;
    for (Tok& tok : Drain(scanner))
        kinds.push_back(tok.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{28, 29, 109, 101, 100, 32, 69, 25, 25, -1}));
}

// A token longer than 1023 characters loses its tail in the stored text but is consumed whole, so
// the next token starts in the right place.
TEST_F(ItemStatisticScannerTest, LongTokensAreCutAndReported)
{
    const std::string word(1500, 'w');
    const std::string text(1500, 't');
    WriteTextFile("source.txt", word + " \"" + text + "\" " + std::string(1500, 'x') + "\nend\n");
    RecordingScanner scanner;
    ASSERT_EQ(scanner.Open("source.txt"), 1);
    scanner.GetToken();
    EXPECT_EQ(scanner.Token(), kIsTokIdentifier);
    EXPECT_EQ(std::string(scanner.Text()), word.substr(0, 1023));
    // The lower-case copy is cut at the same length as the original spelling.
    EXPECT_EQ(std::string(scanner.LowerText()), word.substr(0, 1023));
    scanner.GetToken();
    EXPECT_EQ(scanner.Token(), kIsTokString);
    EXPECT_EQ(std::string(scanner.StringValue()), text.substr(0, 1023));
    EXPECT_EQ(std::string(scanner.Text()), text.substr(0, 1023));
    // The line of 4500 characters comes in pieces of at most 1023; the word
    // that runs over a piece's end is still one token.
    scanner.GetToken();
    EXPECT_EQ(std::string(scanner.Text()), std::string(1023, 'x'));
    scanner.GetToken();
    EXPECT_EQ(std::string(scanner.Text()), "end");
    EXPECT_EQ(scanner.Line(), 6);
    EXPECT_EQ(scanner.errors,
              (std::vector<std::string>{"Error 2 Token too long", "Error 3 Token too long", "Error 5 Token too long"}));
}

TEST_F(ItemStatisticScannerTest, IncludesNestFifteenDeep)
{
    // main.txt includes inc1.txt, which includes inc2.txt, and so on.
    WriteTextFile("main.txt", "a\n#include \"inc1.txt\" dropped\nz\n");
    for (int n = 1; n <= 16; ++n) {
        WriteTextFile("inc" + std::to_string(n) + ".txt",
                      "\n#include \"inc" + std::to_string(n + 1) + ".txt\"\nw" + std::to_string(n) + "\n");
    }
    RecordingScanner scanner;
    ASSERT_EQ(scanner.Open("main.txt"), 1);
    std::vector<std::string> words;
    std::vector<int32_t> lines;
    // No keywords are set and the files hold plain words, so here the kind alone is enough to find
    // the end.
    for (scanner.GetToken(); scanner.Token() != kIsTokNone; scanner.GetToken()) {
        words.push_back(scanner.Text());
        lines.push_back(scanner.Line());
        // The second word is w15, the first one read at the deepest level.
        if (words.size() == 2) {
            EXPECT_EQ(scanner.IncludeDepth(), 15);
        }
    }
    std::vector<std::string> expected = {"a"};
    // A file's own word stands after its include, so the words appear from the innermost file
    // outwards: w15, w14 and so on down to w1.
    for (int n = 15; n >= 1; --n)
        expected.push_back(std::string("w").append(std::to_string(n)));
    expected.push_back("z");
    EXPECT_EQ(words, expected);
    // Each file's line counter comes back when its include ends.
    EXPECT_EQ(lines.front(), 1);
    EXPECT_EQ(lines[1], 3);
    EXPECT_EQ(lines.back(), 3);
    EXPECT_EQ(scanner.errors, (std::vector<std::string>{"Error 2 #include stack max depth reached"}));
}

// ReadInteger fetches its own tokens, so no GetToken call comes first. The sign is a token of its
// own, which is why "- 3" gives -3, and a second minus is not accepted. "3.0" fails although its
// value is whole, because the kind of the number decides.
TEST_F(ItemStatisticScannerTest, ReadInteger)
{
    struct Case {
        const char* source;
        bool allowNegative;
        bool read;
        int32_t value;
        const char* logged;
    };
    const Case cases[] = {
        {"3", false, true, 3, nullptr},
        {"- 3", true, true, -3, nullptr},
        {"-3", false, false, 0, "Error line 1 : Negative number not allowed here"},
        {"3.0", true, false, 0, "Error line 1 : Expected an integer number"},
        {"\n\"3\"", true, false, 0, "Error line 2 : Expected an integer number"},
        {"--3", true, false, 0, "Error line 1 : Expected an integer number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Lines and error count are compared exactly, so the messages of the previous case have to
        // go.
        ClearParseLog();
        WriteTextFile("source.txt", c.source);
        ItemStatisticScanner scanner;
        ASSERT_EQ(scanner.Open("source.txt"), 1);
        int32_t value = 0;
        EXPECT_EQ(scanner.ReadInteger(c.allowNegative, value), c.read);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(ParseLogLines(), c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
        EXPECT_EQ(ParseLogErrorCount(), c.logged ? 1 : 0);
    }
}

// The disk copy of main.txt is changed after the pack is built, so the first word, "of" or "disk",
// tells which source was read. The include is spelled "ITEMSTAT\Inc.txt" but stored in lower case,
// so the lookup in the pack must ignore case.
TEST_F(ItemStatisticScannerTest, FilesOpenFromTheGlobalPackWhileItIsOpen)
{
    std::filesystem::create_directories("dat");
    std::filesystem::create_directories("itemstat");
    WriteTextFile("itemstat/main.txt", "of\n#include \"ITEMSTAT\\Inc.txt\"\nsword\n");
    WriteTextFile("itemstat/inc.txt", "x\n");
    TPackBuilder builder;
    ASSERT_EQ(builder.AddFile("itemstat\\main.txt"), 1);
    ASSERT_EQ(builder.AddFile("itemstat\\inc.txt"), 1);
    ASSERT_EQ(builder.Build("dat/global.cmp", 0, nullptr, 1), 1);
    // Must come after Build, which has to pack the earlier text.
    WriteTextFile("itemstat/main.txt", "disk\n");

    const TScanKeywordTable keywords(kSwordKeywords, 3, 9);
    {
        ItemStatisticScanner scanner;
        ASSERT_EQ(scanner.Open("itemstat\\main.txt"), 1);
        scanner.SetKeywords(keywords);
        EXPECT_EQ(Drain(scanner)[0], K(25, "disk"));
    }
    OpenGlobalPack();
    ItemStatisticScanner scanner;
    // A failed Open returns 0 and leaves the scanner usable for the next Open.
    EXPECT_EQ(scanner.Open("itemstat\\none.txt"), 0);
    ASSERT_EQ(scanner.Open("itemstat\\main.txt"), 1);
    scanner.SetKeywords(keywords);
    EXPECT_EQ(Drain(scanner), (std::vector<Tok>{K(29, "of"), K(25, "x"), K(28, "sword"), kEnd}));
}

// Leaves the scanner in the middle of inc2.txt, with "y" unread, so no file has ended by itself
// when the destructor runs.
TEST_F(ItemStatisticScannerTest, DestroyingTheScannerInsideAnIncludeClosesEveryFile)
{
    // Counts the process's descriptors through Linux's /proc. The iterator's own descriptor is in
    // both counts and cancels out.
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    WriteTextFile("main.txt", "#include \"inc1.txt\"\n");
    WriteTextFile("inc1.txt", "#include \"inc2.txt\"\n");
    WriteTextFile("inc2.txt", "x y\n");
    const auto before = openFiles();
    {
        ItemStatisticScanner scanner;
        ASSERT_EQ(scanner.Open("main.txt"), 1);
        // One call passes through both includes before it finds a word.
        scanner.GetToken();
        EXPECT_EQ(std::string(scanner.Text()), "x");
        EXPECT_EQ(scanner.IncludeDepth(), 2);
    }
    EXPECT_EQ(openFiles(), before);
}

TEST_F(ItemStatisticScannerTest, ParseMessageLog)
{
    AddParseMessage("Expected 'end'", 1, 7);
    AddParseMessage("Levels in a charm are obsolete", 0, 12);
    FormatParseMessage(12);
    EXPECT_EQ(ParseLogLines(), (std::vector<std::string>{
                                   "Error line 7 : Expected 'end'",
                                   "Warning line 12 : Levels in a charm are obsolete",
                                   "Error line 0 : Missing ; ",
                               }));
    EXPECT_EQ(ParseLogErrorCount(), 2);
    EXPECT_EQ(ParseLogWarningCount(), 1);

    // An object of its own keeps its own lines and counters.
    ParseLogObject log;
    log.Add("Unknown charm", 0, 3);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Warning line 3 : Unknown charm"});
    EXPECT_EQ(log.WarningCount(), 1);
    EXPECT_EQ(log.ErrorCount(), 0);
    // The warning added to the separate object must not appear in the shared log, which still has
    // its three lines.
    EXPECT_EQ(ParseLogLines().size(), 3u);

    ClearParseLog();
    EXPECT_TRUE(ParseLogLines().empty());
    EXPECT_EQ(ParseLogErrorCount(), 0);
    EXPECT_EQ(ParseLogWarningCount(), 0);
}

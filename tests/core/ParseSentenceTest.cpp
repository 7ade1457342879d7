/*
 * Checks how TParseSentence cuts a command line into tokens and matches it against patterns, along
 * with its limits and warnings. Parse builds a sentence on the heap and TokensOf copies its tokens
 * out for comparison. The tests for failures read what the support code recorded, such as message
 * boxes and fatal errors, in place of real dialogs. The last test covers AskPassword, which takes
 * its input from a prepared list of answers.
 */
#include "core/ParseSentence.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sentences are large; keep them off the test's stack.
std::unique_ptr<TParseSentence> Parse(const std::string& line, bool checkQuotes = false)
{
    return std::make_unique<TParseSentence>(line.c_str(), nullptr, checkQuotes);
}

// Copies the first count tokens into strings; slots beyond count are not looked at.
std::vector<std::string> TokensOf(const TParseSentence& s)
{
    return std::vector<std::string>(s.tokens, s.tokens + s.count);
}

} // namespace

TEST(ParseSentence, Splitting)
{
    // Runs of blanks, commas and tabs separate words and give no empty tokens, while a quoted run
    // stays whole. An empty pair of quotes yields no token, and the text after it is taken as if
    // it were the quoted run, so " done" keeps its leading blank.
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"game rate 30 fps", {"game", "rate", "30", "fps"}},
        {"a,b\tc d", {"a", "b", "c", "d"}},
        {"", {}},
        {"  ,\t ", {}},
        {"path \"C:\\My Games\\Kel\"", {"path", "C:\\My Games\\Kel"}},
        {"role 2 user \"Jan de Vries\"", {"role", "2", "user", "Jan de Vries"}},
        {"say \"\" done", {"say", " done"}},
        // A line opening with a quote has its first quoted run split into words.
        {"\"two words\" next part", {"two", "words", " next part"}},
        {"// debug on", {"//", "debug", "on"}},
    };
    for (const Case& c : cases) {
        auto s = Parse(c.line);
        EXPECT_EQ(TokensOf(*s), c.tokens) << c.line;
        // The original line survives the splitting, separators and quotes included.
        EXPECT_STREQ(s->sentence, c.line.c_str());
    }
}

TEST(ParseSentence, Matching)
{
    // Words compare without case and the token counts must agree, so "debug on extra" fails
    // against "debug on". A # accepts digits and minus signs in any place, so 1-2 passes, but a
    // plus sign or a point fails.
    struct Case {
        const char* line;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"game rate 30 fps", "game rate # fps", true},
        {"GAME RATE 30 FPS", "game rate # fps", true},
        {"game rate thirty fps", "game rate # fps", false},
        {"game rate +30 fps", "game rate # fps", false},
        {"game rate 2.5 fps", "game rate # fps", false},
        {"memory limit -1", "memory limit #", true},
        {"memory limit 1-2", "memory limit #", true},
        {"role 2 user \"Jan de Vries\"", "role # user $", true},
        {"key F5 @", "key @ @", true},
        {"// debug on", "debug on", false},
        {"debug on extra", "debug on", false},
        {"", "", true},
        {"", "debug", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.line)->Match(c.pattern), c.matches) << c.line << " ~ " << c.pattern;
}

TEST(ParseSentence, LimitsOfLinesAndTokens)
{
    // Exactly 32 tokens fit; one more raises a fatal error.
    std::string words;
    for (int i = 0; i < 32; ++i)
        words += "w ";
    EXPECT_EQ(Parse(words)->count, 32);

    FatalResult fatal = CatchFatal([&] { Parse(words + "last"); });
    ASSERT_TRUE(fatal.raised);
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix.
    EXPECT_EQ(fatal.text.rfind("Too many tokens in TParseSentence for w w", 0), 0u) << fatal.text;

    // Each round adds one plain and one quoted token, 34 in all, so the limit also holds when the
    // tokens come from separate pieces.
    std::string pieces;
    for (int i = 0; i < 17; ++i)
        pieces += "a \"b\" ";
    EXPECT_TRUE(CatchFatal([&] { Parse(pieces); }).raised);

    // 4,095 characters plus the terminator reach the limit and are skipped.
    auto skipped = Parse(std::string(4095, 'x'));
    EXPECT_EQ(skipped->count, 0);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text.rfind("Sentence size too large so it will be skipped. Sentence : xxx", 0), 0u);
    EXPECT_EQ(Parse(std::string(4094, 'x'))->count, 1);
}

TEST(ParseSentence, OddQuotesWarnOnlyWhenAsked)
{
    auto quiet = Parse("name \"open", false);
    EXPECT_TRUE(Boxes().shown.empty());
    // The warning does not stop the parse: the text after the lone quote still becomes a token.
    auto loud = Parse("name \"open", true);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Mismatched quotation marks in name \"open\nProceed ?");
    EXPECT_EQ(TokensOf(*loud), (std::vector<std::string>{"name", "open"}));
}

TEST(ParseSentence, SplitWordsCutsTheTextInPlace)
{
    auto s = Parse("x");
    // A writable array is needed, because SplitWords puts terminators into the text itself.
    char text[] = "one, two\t\"three four\"";
    s->SplitWords(text);
    // Quotes mean nothing to SplitWords, so "three and four" become two tokens that keep their
    // quote marks. The token x from the constructor is replaced.
    EXPECT_EQ(TokensOf(*s), (std::vector<std::string>{"one", "two", "\"three", "four\""}));
    EXPECT_STREQ(s->sentence, "one, two\t\"three four\"");
    // The comma after one is now a zero, so the array reads as its first word, while the sentence
    // above holds the text as it was before the cuts.
    EXPECT_STREQ(text, "one");
}

TEST(ParseSentence, AskPasswordComparesWithoutCase)
{
    // The answers are set anew before each question, so no case depends on what an earlier one
    // left over.
    PromptAnswers() = {"SeCrEt"};
    EXPECT_TRUE(AskPassword("Role is world editor - enter password", "secret"));
    PromptAnswers() = {"wrong"};
    EXPECT_FALSE(AskPassword("Role is world editor - enter password", "secret"));
    PromptAnswers().clear(); // cancelled, closed, or no terminal
    EXPECT_FALSE(AskPassword("Role is world editor - enter password", "secret"));
}

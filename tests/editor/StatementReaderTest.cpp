/*
 * Checks how a reader splits a line into tokens and matches them against a table of patterns, and
 * how a timer measures time from a clock it is given. GetMatch yields the index of the pattern, or
 * -1 when a statement fits none; a false return from reading means there was no statement at all.
 * Two of the reader tests share one static reader through PatternReader, which sets the table anew
 * on each call. The timer tests supply hand-driven clocks, so elapsed times are exact and no test
 * has to wait.
 */
#include "core/GameClock.h"
#include "editor/EditorTimer.h"
#include "editor/StatementReader.h"

#include "platform/win32/GamePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The position of a pattern is the match number the tests expect. Plain words are matched
// literally, # takes a number and $ a word, and letters after either sign have no effect. The
// table is passed with length -1, so the null at the end is what stops it.
const char* const kReaderPatterns[] = {
    "size # #", "name $", "pair  $   #", "flag", "mixed #rest $ignored literal", nullptr,
};

CStatementReader& PatternReader()
{
    static CStatementReader reader;
    reader.SetKeywords(kReaderPatterns, -1);
    return reader;
}

} // namespace

TEST(StatementReaderTest, LinesMatchTheirPattern)
{
    struct Case {
        const char* line;
        int32_t match;
        std::vector<std::string> tokens;
    };
    // A $ slot refuses what a # slot takes, so 3rd and -x do not fit "name $". An empty quoted
    // token fits $ but not #.
    const Case cases[] = {
        {"size 3 4", 0, {"size", "3", "4"}},
        {"  \tsize\t3   4", 0, {"size", "3", "4"}},
        // Literals are case-sensitive; word counts must agree.
        {"Size 3 4", -1, {"Size", "3", "4"}},
        {"size 3", -1, {"size", "3"}},
        {"size 3 4 5", -1, {"size", "3", "4", "5"}},
        // A number slot takes any token beginning with a digit or '-'.
        {"size 12abc -", 0, {"size", "12abc", "-"}},
        {"size x 4", -1, {"size", "x", "4"}},
        // Missing number: a quoted empty token is a word.
        {"size \"\" 4", -1, {"size", "", "4"}},
        {"name \"The old mill\"", 1, {"name", "The old mill"}},
        {"name mill", 1, {"name", "mill"}},
        {"name 3rd", -1, {"name", "3rd"}},
        {"name -x", -1, {"name", "-x"}},
        {"name \"\"", 1, {"name", ""}},
        // A quoted number is a number; quotes inside a word stay.
        {"name \"7\"", -1, {"name", "7"}},
        {"name a\"b", 1, {"name", "a\"b"}},
        // An unclosed quote runs to the end of the line.
        {"name \"open to the end", 1, {"name", "open to the end"}},
        {"name \"two\"\"parts\"", -1, {"name", "two", "parts"}},
        {"pair key -17", 2, {"pair", "key", "-17"}},
        {"flag", 3, {"flag"}},
        {"flag\r", 3, {"flag"}},
        {"mixed 5 w literal", 4, {"mixed", "5", "w", "literal"}},
        {"mixed 5 w Literal", -1, {"mixed", "5", "w", "Literal"}},
        {"/ / not a comment", -1, {"/", "/", "not", "a", "comment"}},
    };
    CStatementReader& reader = PatternReader();
    for (const Case& c : cases) {
        EXPECT_TRUE(reader.ReadStatementFromBuffer(c.line)) << c.line;
        EXPECT_EQ(reader.GetMatch(), c.match) << c.line;
        ASSERT_EQ(reader.GetTokenCount(), int32_t(c.tokens.size())) << c.line;
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(reader.GetString(int32_t(i)), c.tokens[i]) << c.line;
    }

    // Blank and comment lines are no statements.
    for (const char* skipped : {"", "   \t ", "//size 3 4", " \t\t// size 3 4", "\r"})
        EXPECT_FALSE(reader.ReadStatementFromBuffer(skipped)) << skipped;
    EXPECT_FALSE(reader.ReadStatementFromBuffer(nullptr));
    // Only the first line of the text counts.
    EXPECT_TRUE(reader.ReadStatementFromBuffer("flag\nsize 1 2"));
    EXPECT_EQ(reader.GetMatch(), 3);
}

TEST(StatementReaderTest, NumbersAndPositions)
{
    CStatementReader& reader = PatternReader();
    struct Case {
        const char* line;
        int32_t value;
    };
    // Digits are read up to the first other character, so 12abc gives 12 and a lone dash 0. Values
    // out of range stop at the ends of the 32-bit range.
    const Case cases[] = {
        {"size 3 4", 3},           {"size 12abc 0", 12},          {"size - 0", 0},
        {"size -42 0", -42},       {"size 99999999999999999999 0", 2147483647},
        {"size -99999999999 0", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(reader.ReadStatementFromBuffer(c.line));
        EXPECT_EQ(reader.GetMatch(), 0) << c.line;
        EXPECT_EQ(reader.GetInt(1), c.value) << c.line;
    }
    // Positions beyond the statement read as nothing.
    EXPECT_EQ(reader.GetInt(0), 0);
    // The last statement read has three tokens, at 0 to 2, so 3 is the first position past it.
    // Position 0 is inside, but "size" is no number and gives 0.
    EXPECT_EQ(reader.GetInt(3), 0);
    EXPECT_EQ(reader.GetInt(-1), 0);
    EXPECT_STREQ(reader.GetString(3), "");
    EXPECT_STREQ(reader.GetString(-1), "");
}

TEST(StatementReaderTest, PatternTables)
{
    CStatementReader reader;
    // The first matching pattern wins; a counted table may hold nulls.
    const char* const counted[] = {"a $", nullptr, "a word", "a #"};
    // The count of 4 is needed because the null at index 1 would end a table of length -1.
    reader.SetKeywords(counted, 4);
    ASSERT_TRUE(reader.ReadStatementFromBuffer("a word"));
    // "a word" fits patterns 0 and 2, and the lower index wins. In "a 5" the 5 is no word, so the
    // search goes on to 3.
    EXPECT_EQ(reader.GetMatch(), 0);
    ASSERT_TRUE(reader.ReadStatementFromBuffer("a 5"));
    EXPECT_EQ(reader.GetMatch(), 3);
    reader.SetKeywords(nullptr, 0);
    ASSERT_TRUE(reader.ReadStatementFromBuffer("a 5"));
    EXPECT_EQ(reader.GetMatch(), -1);
    EXPECT_EQ(reader.GetLineNumber(), 2);
}

TEST(StatementReaderTest, ReadsAFileStatementByStatement)
{
    TempDir dir;
    const std::string longWord(5000, 'x');
    WriteTextFile("rules.txt", "// rules\n"
                               "\n"
                               "size 3 4\r\n"
                               "name " + longWord + "\n"
                               "   \t\n"
                               "name \"" + std::string(4090, 'y') + "\"\n"
                               "bogus line\n"
                               "\t\t// size 9 9\n"
                               "flag");
    CStatementReader reader;
    reader.SetKeywords(kReaderPatterns, -1);
    EXPECT_FALSE(reader.Open("missing.txt"));
    EXPECT_FALSE(reader.ReadStatement());
    // The file was written in lower case, so names are looked up without regard to case.
    ASSERT_TRUE(reader.Open("RULES.TXT"));

    struct Step {
        int32_t line;
        int32_t match;
    };
    // Lines beyond 4095 characters (5005, and 4097 with the quotes) are
    // refused whole.
    const Step steps[] = {{3, 0}, {4, -1}, {6, -1}, {7, -1}, {9, 3}};
    for (const Step& step : steps) {
        ASSERT_TRUE(reader.ReadStatement()) << step.line;
        EXPECT_EQ(reader.GetLineNumber(), step.line);
        EXPECT_EQ(reader.GetMatch(), step.match) << step.line;
    }
    EXPECT_EQ(std::string(reader.GetLine()), "flag");
    EXPECT_FALSE(reader.ReadStatement());
    EXPECT_FALSE(reader.ReadStatement());
    EXPECT_EQ(reader.GetMatch(), -1);
    reader.Close();
    EXPECT_FALSE(reader.ReadStatement());

    // A line of 4095 characters is still whole.
    WriteTextFile("edge.txt", "name " + std::string(4090, 'z') + "\n" + "name " + std::string(4091, 'z') + "\n");
    ASSERT_TRUE(reader.Open("edge.txt"));
    ASSERT_TRUE(reader.ReadStatement());
    EXPECT_EQ(reader.GetMatch(), 1);
    EXPECT_EQ(std::string(reader.GetString(1)).size(), 4090u);
    ASSERT_TRUE(reader.ReadStatement());
    // With 5 + 4091 = 4096 characters the line is one too long. GetLine holds 4095 of them, and
    // the match is -1 although the line has the form of "name $".
    EXPECT_EQ(reader.GetMatch(), -1);
    EXPECT_EQ(std::string(reader.GetLine()).size(), 4095u);
}

TEST(StatementReaderTest, AttachedStreamsStayOpen)
{
    TempDir dir;
    WriteTextFile("list.txt", "size 1 2\nflag\n");
    FILE* file = GameFopen("list.txt", "r");
    ASSERT_NE(file, nullptr);
    {
        CStatementReader reader;
        reader.SetKeywords(kReaderPatterns, -1);
        reader.Attach(file, 10);
        ASSERT_TRUE(reader.ReadStatement());
        EXPECT_EQ(reader.GetLineNumber(), 11);
        EXPECT_EQ(reader.GetInt(2), 2);
    }
    // The reader went without closing the caller's stream.
    char rest[16] = {};
    // Getting the second line here shows that the reader took just one line from the stream.
    ASSERT_NE(std::fgets(rest, sizeof rest, file), nullptr);
    EXPECT_STREQ(rest, "flag\n");
    std::fclose(file);
}

namespace {

TEditorTime g_timerNow;

TEditorTime TimerTestClock()
{
    return g_timerNow;
}

} // namespace

TEST(EditorTimerTest, ElapsedTimeAcrossASecond)
{
    g_timerNow = {10, 900};
    CEditorTimer timer(TimerTestClock);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetElapsedMs(), 0);
    timer.Start();
    timer.SetTimeout(300);
    // From 10.900 to 11.100 is 200 ms. The seconds count is 1 all the same, as the seconds part
    // went from 10 to 11.
    g_timerNow = {11, 100};
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetElapsedMs(), 200);
    EXPECT_EQ(timer.GetElapsedSeconds(), 1);
    EXPECT_FALSE(timer.IsExpired());
    // Exactly 300 ms have passed; reaching the timeout is enough to expire.
    g_timerNow = {11, 200};
    EXPECT_TRUE(timer.IsExpired());
    timer.Stop();
    g_timerNow = {20, 0};
    // Stopped: measured to the stop time, and never expired.
    EXPECT_EQ(timer.GetElapsedMs(), 300);
    EXPECT_FALSE(timer.IsExpired());

}

namespace {

DWORD g_timerProgramNow = 0;

DWORD TimerProgramClock()
{
    return g_timerProgramNow;
}

} // namespace

// The map view's timer runs on the program's timer, which a playback
// drives frame by frame: a timed message lasts the same frames however
// long the frames take, also across the timer's wrap.
TEST(EditorTimerTest, RunsOnTheProgramsTimer)
{
    // This start is 4096 ms before the 32-bit counter wraps. The steps up to 4000 stay below that,
    // and the last one, 8192 more, crosses it, giving 12192 in all.
    g_timerProgramNow = 0xFFFFF000u;
    SetClockTimeSource(TimerProgramClock, nullptr);
    CEditorTimer timer;
    timer.SetTimeout(4000);
    timer.Start();
    struct TStep {
        DWORD advance;
        int64_t elapsed;
        bool expired;
    };
    const TStep steps[] = {{0, 0, false}, {1000, 1000, false}, {2999, 3999, false}, {1, 4000, true},
                           {0x2000, 4000 + 0x2000, true}};
    for (const TStep& step : steps) {
        g_timerProgramNow += step.advance;
        EXPECT_EQ(timer.GetElapsedMs(), step.elapsed) << step.advance;
        EXPECT_EQ(timer.IsExpired(), step.expired) << step.advance;
    }
    const TEditorTime now = ReadEditorClock();
    EXPECT_GE(now.milliseconds, 0);
    EXPECT_LT(now.milliseconds, 1000);
    // Takes the test clock out again, so later tests do not run on it.
    SetClockTimeSource(nullptr, nullptr);
}

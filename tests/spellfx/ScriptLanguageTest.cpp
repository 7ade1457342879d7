// The effect-script language: expressions, statements, named objects and
// the compile errors that skip a script.
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "spellfx/ScriptRuntime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// The registry and the run time are globals shared by all tests, so the fixture empties the
// registry before and after each one. Otherwise a program compiled by one test could be found by
// the next.
class ScriptLanguageTest : public ::testing::Test {
protected:
    ScriptLanguageTest()
    {
        std::filesystem::create_directories("magic");
        g_ScriptRegistry.Free();
        // Must come before the first compilation: a call to a function that is not registered is a
        // compile error, as the Nowhere() case below shows.
        g_ScriptRuntime.RegisterBuiltins();
    }
    ~ScriptLanguageTest() override { g_ScriptRegistry.Free(); }

    // A fresh compilation of the text as magic\t.mgc.
    std::unique_ptr<CScriptInstance> Compile(const std::string& text, const char* object = "")
    {
        // Every script is written over the same file, so the registry is emptied to make it read
        // the new text instead of handing out the program it already holds under that name.
        WriteTextFile("magic/t.mgc", text);
        g_ScriptRegistry.Free();
        return g_ScriptRegistry.CreateInstance("t.mgc", object);
    }
    float Evaluate(const std::string& expression)
    {
        auto instance = Compile("r := " + expression + ";");
        EXPECT_TRUE(instance) << expression;
        // A script that fails to compile gives a value no test expects, so the caller's comparison
        // fails as well instead of crashing on a null instance.
        if (!instance)
            return -12345.0f;
        instance->Execute();
        return instance->GetVariable("r");
    }
    // The warning of a script that did not compile.
    std::string Rejection(const std::string& text)
    {
        // Earlier boxes are dropped so that the last text belongs to this compilation. An empty
        // string means that no warning was shown.
        Boxes().shown.clear();
        auto instance = Compile(text);
        EXPECT_FALSE(instance) << text;
        const auto texts = ShownBoxTexts(true);
        return texts.empty() ? std::string() : texts.back();
    }
    TempDir m_dir;
};

struct TExpressionCase {
    const char* text;
    float value;
};

TEST_F(ScriptLanguageTest, ExpressionsEvaluateAsTheLanguageSays)
{
    // Equality and not() take 0.00005 as zero, while < still tells it apart from 0.0001. Division
    // by a near-zero value and the root of a negative one give 0 instead of infinity or NaN, and a
    // variable never set reads as 0.
    const TExpressionCase cases[] = {
        {"((1 + 2) * 3)", 9.0f},
        {"(1 + (2 * 3))", 7.0f},
        {"(0.00005 = 0)", 1.0f},
        {"(0.00005 < 0.0001)", 1.0f},
        {"not(0.00005)", 1.0f},
        {"not(2)", 0.0f},
        {"(5 / 0.00001)", 0.0f},
        {"(7 / 2)", 3.5f},
        {"sqrt(-4)", 0.0f},
        {"sqrt(0)", 0.0f},
        {"sqrt(8 * 2)", 4.0f},
        {"-(2 * 3)", -6.0f},
        {"abs(-2.5)", 2.5f},
        {"floor(-1.5)", -2.0f},
        {"ceil(1.2)", 2.0f},
        {"min(3, 2)", 2.0f},
        {"max(3, 2)", 3.0f},
        {"(3 != 3)", 0.0f},
        {"(2 <= 2)", 1.0f},
        {"(2 >= 3)", 0.0f},
        {"(0 or 0.5)", 1.0f},
        {"(1 and 0)", 0.0f},
        {"cos(0)", 1.0f},
        {"missing", 0.0f},
    };
    for (const TExpressionCase& c : cases)
        EXPECT_FLOAT_EQ(Evaluate(c.text), c.value) << c.text;
}

TEST_F(ScriptLanguageTest, Spline5RunsThroughItsFiveControlValues)
{
    // The five values are evenly spaced at t 0, 0.25, 0.5, 0.75 and 1, so the curve passes through
    // 40 × t there: t 0.25 gives the second value, 10.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        char text[96];
        std::snprintf(text, sizeof text, "spline5(0, 10, 20, 30, 40, %g)", double(t));
        EXPECT_NEAR(Evaluate(text), 40.0f * t, 1e-4f) << t;
    }
    // Clamped outside 0..1.
    EXPECT_FLOAT_EQ(Evaluate("spline5(0, 10, 20, 30, 40, 2)"), 40.0f);
    EXPECT_FLOAT_EQ(Evaluate("spline5(0, 10, 20, 30, 40, -1)"), 0.0f);
}

TEST_F(ScriptLanguageTest, ArraysAreEntriesNamedByTheTruncatedIndex)
{
    auto instance = Compile("begin a[2] := 5; a[0] := 4; a[1] := 3; r := a[2.7]; s := a[-0.5]; u := a[1.9]; end");
    ASSERT_TRUE(instance);
    instance->Execute();
    // Indices are cut toward zero, not rounded or floored: 2.7 reads a[2], -0.5 reads a[0] and 1.9
    // reads a[1].
    EXPECT_FLOAT_EQ(instance->GetVariable("r"), 5.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("s"), 4.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("u"), 3.0f);
    // An element is an ordinary variable under a composed name, so it can be read by that name
    // from outside the script.
    EXPECT_FLOAT_EQ(instance->GetVariable("%Array%2%a"), 5.0f);
}

TEST_F(ScriptLanguageTest, AndOrSkipTheirRightSideSoADelayThereKeepsItsState)
{
    // The first delay (number 0) sits behind a false `and` and a true `or`.
    auto instance = Compile("begin a := (0 and delay(7, 10)); b := (1 or delay(7, 10)); c := delay(9, 10); end");
    ASSERT_TRUE(instance);
    instance->SetVariable("%Time", 3.0f);
    instance->Execute();
    EXPECT_FLOAT_EQ(instance->GetVariable("a"), 0.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("b"), 1.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("c"), 9.0f);
    // A delay that was never evaluated leaves no entries behind. Numbers belong to the places in
    // the script, not to the calls made, so the third delay is number 2 although it is the first
    // to run.
    EXPECT_EQ(SymFind("% -1 CBDelayFunction 0 NextUpdate", instance->Table()), nullptr);
    EXPECT_EQ(SymFind("% -1 CBDelayFunction 1 Value", instance->Table()), nullptr);
    // Sampled at time 3 with an interval of 10, so the next sample is due at 13.
    EXPECT_FLOAT_EQ(instance->GetVariable("% -1 CBDelayFunction 2 NextUpdate"), 13.0f);
}

TEST_F(ScriptLanguageTest, DelaySamplesEveryIntervalAndTwoDelaysKeepTheirOwnState)
{
    auto instance = Compile("begin r := delay(rand(), 10); s := delay(rand(), 10); end");
    ASSERT_TRUE(instance);
    // Counts how often r takes a new value. Starting from -1 makes the first sample count too, so
    // samples at times 0, 10 and 20 give 3 changes in 30 steps.
    int changes = 0;
    float last = -1.0f;
    for (int time = 0; time < 30; ++time) {
        instance->SetVariable("%Time", float(time));
        instance->Execute();
        const float r = instance->GetVariable("r");
        if (r != last)
            ++changes;
        last = r;
        if (time % 10 != 0)
            continue;
        // Both delays sample at the same moment, but each draws its own random number. Equal
        // values would mean that they share one state.
        EXPECT_NE(instance->GetVariable("r"), instance->GetVariable("s")) << time;
    }
    EXPECT_EQ(changes, 3);
    // Without a time nothing is sampled.
    auto timeless = Compile("r := delay(5, 1);");
    ASSERT_TRUE(timeless);
    timeless->Execute();
    EXPECT_FLOAT_EQ(timeless->GetVariable("r"), 0.0f);
}

// Hidden entries are named by the delay's number within its script, so a
// held value survives a save, an eviction and a fresh compilation.
TEST_F(ScriptLanguageTest, ADelaysHeldValueSurvivesSaveLoadAndRecompilation)
{
    auto first = Compile("r := delay(rand(), 100);");
    ASSERT_TRUE(first);
    first->SetVariable("%Time", 0.0f);
    first->Execute();
    // A random number is held so that a new sample after loading would show up as a different
    // value.
    const float held = first->GetVariable("r");
    {
        FILE* file = std::fopen("instance.sav", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        ASSERT_TRUE(first->Save(stream));
        std::fclose(file);
    }
    // The instance goes first, then the compiled programs, so the next CreateInstance has to
    // compile the file again. Only the saved variables can carry the held value across.
    first.reset();
    g_ScriptRegistry.Free();
    auto second = g_ScriptRegistry.CreateInstance("t.mgc", "");
    ASSERT_TRUE(second);
    FILE* file = std::fopen("instance.sav", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    ASSERT_TRUE(second->Load(stream));
    std::fclose(file);
    // Sampled at time 0 with an interval of 100, the value is due again at 100, so both times
    // still fall inside the hold.
    for (float time : {50.0f, 99.0f}) {
        second->SetVariable("%Time", time);
        second->Execute();
        EXPECT_FLOAT_EQ(second->GetVariable("r"), held) << time;
    }
}

TEST_F(ScriptLanguageTest, StatementsAssignLoopAndBranch)
{
    auto counter = Compile("begin x := (x + 1); const start := GlobalTime; end");
    ASSERT_TRUE(counter);
    // x starts as an unset variable, which reads as 0, and keeps its value between runs, so three
    // runs give 3. The const is assigned in the first run only, so it stays 10 while GlobalTime
    // goes on to 12.
    for (int frame = 0; frame < 3; ++frame) {
        counter->SetVariable("GlobalTime", float(10 + frame));
        counter->Execute();
    }
    EXPECT_FLOAT_EQ(counter->GetVariable("x"), 3.0f);
    EXPECT_FLOAT_EQ(counter->GetVariable("start"), 10.0f);

    // The two conditions treat 0.00005 differently: if takes it as false and runs the else branch,
    // while enters its body, which then sets c to 0 and leaves n at 1. A const array element also
    // keeps its first value, 4.
    struct {
        const char* text;
        const char* name;
        float value;
    } const cases[] = {
        {"while (i < 3) do i := (i + 1);", "i", 3.0f},
        {"if 0.00005 then x := 1; else x := 2;", "x", 2.0f},
        {"begin c := 0.00005; while c do begin n := (n + 1); c := 0; end end", "n", 1.0f},
        {"begin const a[1] := 4; const a[1] := 5; r := a[1]; end", "r", 4.0f},
        {"if (1 < 2) then begin x := 5; end", "x", 5.0f},
    };
    for (const auto& c : cases) {
        auto instance = Compile(c.text);
        ASSERT_TRUE(instance) << c.text;
        instance->Execute();
        EXPECT_FLOAT_EQ(instance->GetVariable(c.name), c.value) << c.text;
    }
}

TEST_F(ScriptLanguageTest, AnEndlessLoopStopsAtTheBudgetAndIsReportedOnce)
{
    auto instance = Compile("while 1 do x := (x + 1);");
    ASSERT_TRUE(instance);
    Boxes().shown.clear();
    const int32_t picture[2] = {-1, 0};
    g_ScriptRuntime.RunInstance(*instance, nullptr, picture, 0, 0, 0);
    EXPECT_TRUE(instance->LoopStopped());
    // The body adds 1 each time round, so x counts the iterations allowed in one run.
    EXPECT_FLOAT_EQ(instance->GetVariable("x"), float(kScriptLoopBudget));
    g_ScriptRuntime.RunInstance(*instance, nullptr, picture, 0, 0, 0);
    // The budget is renewed for each run while x is kept, hence twice the count. The stopped loop
    // runs again, but the single box below shows that it is not reported a second time.
    EXPECT_FLOAT_EQ(instance->GetVariable("x"), float(2 * kScriptLoopBudget));
    const auto texts = ShownBoxTexts(true);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("loop"), std::string::npos);
}

TEST_F(ScriptLanguageTest, ASyntaxErrorSkipsTheScriptWithItsFileAndLine)
{
    struct {
        const char* text;
        const char* message;
    } const cases[] = {
        // No precedence: a second operator inside one pair of brackets.
        {"r := (1 + 2 * 3);", "Expected ')' (1)"},
        {"\nr := (x);", "Unknown binary operation (2)"},
        {"\n\nDrawDot(1, 2, 3);", "Expected ',' (3)"},
        {"Nowhere();", "Unknown function Nowhere (1)"},
        {"if 1 x := 2;", "Expected 'then' (1)"},
        {"r := 1", "Expected '';'' (1)"},
        {"begin r := 1;", "Expected 'end' (1)"},
        {"r 1;", "Expected ':=' or '[' (1)"},
        {"EmitLight(1, 2, 3, 4, 5, 6);", "String expected (1)"},
        {"name Broken r := 1;", "Expected 'Object name (string)' (1)"},
    };
    for (const auto& c : cases) {
        const std::string message = Rejection(c.text);
        // Only parts of the message are compared, the path with its backslash and the reason with
        // its line, so the wording around them may change.
        EXPECT_NE(message.find("magic\\t.mgc"), std::string::npos) << c.text << " -> " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " -> " << message;
    }
    Boxes().shown.clear();
    // A missing file gives a null instance and one warning as well, but without a line number.
    EXPECT_FALSE(g_ScriptRegistry.CreateInstance("absent.mgc", ""));
    ASSERT_EQ(ShownBoxTexts(true).size(), 1u);
    EXPECT_NE(ShownBoxTexts(true)[0].find("magic\\absent.mgc : file not found"), std::string::npos);
}

TEST_F(ScriptLanguageTest, NestingTooDeepIsASyntaxErrorNotAStackOverflow)
{
    const int kDeep = 100000;
    auto repeat = [](const char* piece, int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    // Each text nests through a different construct: unary minus, brackets, function arguments,
    // blocks and if statements. Each of them has to respect the depth limit, since a path without
    // it would recurse 100000 levels.
    const std::string cases[] = {
        "r := " + repeat("-", kDeep) + "1;",
        "r := " + repeat("(1 + ", kDeep) + "1" + repeat(")", kDeep) + ";",
        "r := " + repeat("abs(", kDeep) + "1" + repeat(")", kDeep) + ";",
        repeat("begin ", kDeep) + repeat("end ", kDeep),
        repeat("if 1 then ", kDeep) + "r := 1;",
    };
    for (const std::string& text : cases) {
        const std::string message = Rejection(text);
        // Only the first 20 characters go into the failure text, because these scripts are
        // hundreds of thousands of characters long.
        EXPECT_NE(message.find("Nested too deeply ("), std::string::npos) << text.substr(0, 20) << " -> " << message;
    }
    // Nesting as deep as scripts go still compiles.
    EXPECT_EQ(Evaluate(repeat("-", 40) + "2"), 2.0f);
    // Forty brackets each add 1 to the innermost 1, which makes 41. In the line above, an even
    // number of minus signs cancels out and leaves 2.
    EXPECT_EQ(Evaluate(repeat("(1 + ", 40) + "1" + repeat(")", 40)), 41.0f);
}

TEST_F(ScriptLanguageTest, ObjectsAreFoundByExactNameAndOneStatementEach)
{
    const std::string file = "name \"A\" a := 1;\nname \"B\" begin b := 2; end\nc := 3;\n";
    auto b = Compile(file, "B");
    ASSERT_TRUE(b);
    b->Execute();
    EXPECT_FLOAT_EQ(b->GetVariable("b"), 2.0f);
    // Only the requested statement runs: if A had run as well, its variable would be in this
    // table.
    EXPECT_EQ(SymFind("a", b->Table()), nullptr);
    Boxes().shown.clear();
    // Names are compared with case. A name that is not found gives null without a box, unlike a
    // syntax error or a missing file, which do warn.
    EXPECT_FALSE(Compile(file, "b"));
    EXPECT_TRUE(ShownBoxTexts(true).empty());
    // A statement without a name is the object with the empty name.
    auto unnamed = Compile(file, "");
    ASSERT_TRUE(unnamed);
    unnamed->Execute();
    EXPECT_FLOAT_EQ(unnamed->GetVariable("c"), 3.0f);
    // An error in an object before the requested one skips it too.
    EXPECT_FALSE(Compile("name \"A\" a := (1);\nname \"B\" b := 2;", "B"));
}

// Variables resolved to slots at compile time read and write the same
// entries as lookups by name.
TEST_F(ScriptLanguageTest, SlotsAndNamesRunTheSameScriptAlike)
{
    // The script mixes what the two ways of access must agree on: a const, counters, an array
    // indexed by a variable, a delay run four times in each pass, and names that differ only in
    // case.
    const std::string text = "begin const start := GlobalTime; n := (n + 1); i := 0; "
                             "while (i < 4) do begin g[i] := delay(rand(), (i + 1)); i := (i + 1); end "
                             "S := (s + g[2]); end";
    std::vector<std::string> dumps;
    for (bool slots : {true, false}) {
        // The switch must be set before Compile, because slots are assigned at compile time. The
        // check on slotNames below proves that each pass really ran in its own mode.
        g_ScriptRegistry.useSlots = slots;
        auto instance = Compile(text);
        ASSERT_TRUE(instance);
        EXPECT_EQ(instance->Program().slotNames.empty(), !slots);
        // Both passes need the same random sequence, or the sampled values would differ for
        // reasons unrelated to slots.
        SeedRand(7);
        for (int time = 0; time < 12; ++time) {
            instance->SetVariable("%Time", float(time));
            instance->SetVariable("GlobalTime", float(time + 100));
            instance->Execute();
        }
        // SymDump writes to a C file, so the table goes through a temporary one and is read back
        // from its start as text.
        FILE* dump = std::tmpfile();
        SymDump(instance->Table(), dump);
        std::rewind(dump);
        std::string text;
        for (int c = std::fgetc(dump); c != EOF; c = std::fgetc(dump))
            text += char(c);
        std::fclose(dump);
        dumps.push_back(text);
    }
    // The registry is global, so the default is restored for the tests that follow.
    g_ScriptRegistry.useSlots = true;
    EXPECT_EQ(dumps[0], dumps[1]);
    // Two empty dumps would also be equal, so this makes sure that the variables were really
    // written.
    EXPECT_NE(dumps[0].find("start"), std::string::npos);
}

TEST_F(ScriptLanguageTest, ACodeListingPrintsTheProgramBack)
{
    // The listing is rebuilt from the program, not copied from the source: it puts a space before
    // a function's bracket and a line break after then.
    auto instance = Compile("begin r := ((1 + 2) * abs(x)); if (r > 1) then s := min(a, 2); end");
    ASSERT_TRUE(instance);
    std::ostringstream listing;
    instance->CodeListing(listing);
    EXPECT_NE(listing.str().find("r := ((1 + 2) * abs (x));\n"), std::string::npos) << listing.str();
    EXPECT_NE(listing.str().find("if (r > 1) then\ns := min (a, 2);\n"), std::string::npos) << listing.str();
    // Then the instance's variables.
    instance->SetVariable("x", -2.0f);
    // With x at -2, r becomes (1 + 2) × 2 = 6, which is above 1, so s is set to min(a, 2). As a
    // was never set, it reads as 0 and s is 0.
    instance->Execute();
    std::ostringstream after;
    instance->CodeListing(after);
    const std::string text = after.str();
    // The searches below begin at this heading, so a match in the printed program above it cannot
    // satisfy them.
    const size_t table = text.find("\nSymbol Table :\n--------------\n");
    ASSERT_NE(table, std::string::npos) << text;
    EXPECT_NE(text.find("r == (float) 6.000000\n", table), std::string::npos) << text;
    EXPECT_NE(text.find("s == (float) 0.000000\n", table), std::string::npos) << text;
    EXPECT_NE(text.find("x == (float) -2.000000\n", table), std::string::npos) << text;
}

} // namespace

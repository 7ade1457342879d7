// The story engine on small stories: compile errors with file and line,
// handlers in file order with their conditions and `once`, calls and
// queries through recording callbacks, the step budget, and the saved state.
#include "core/StateFile.h"
#include "story/Zandre.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TRecordedInvoke {
    bool query;
    uint32_t id;
    std::vector<TZanArgument> args;
};

// What the engine told the game; queries answer from `answers`.
struct TEngineLog {
    std::vector<TRecordedInvoke> invokes;
    std::vector<std::string> errors;
    std::vector<TZanArgument> answers;
    bool answer = true;
};
TEngineLog* g_engineLog = nullptr;

bool RecordInvoke(bool query, uint32_t id, CZanArgumentDesc& args)
{
    TRecordedInvoke invoke{query, id, {}};
    for (int i = 0; i < args.Count(); ++i)
        invoke.args.push_back(args[i]);
    if (query) {
        // The answers fill the nodes after the inputs.
        const int first = args.Count() - int(g_engineLog->answers.size());
        for (size_t i = 0; i < g_engineLog->answers.size() && first >= 0; ++i)
            args[first + int(i)] = g_engineLog->answers[i];
    }
    g_engineLog->invokes.push_back(std::move(invoke));
    return g_engineLog->answer;
}

class ZandreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_engineLog = &m_log;
        TZandreInitFunction functions;
        functions.makeId = MakeZandreFunctionId;
        functions.call = [](uint32_t id, CZanArgumentDesc& args) { return RecordInvoke(false, id, args); };
        functions.query = [](uint32_t id, CZanArgumentDesc& args) { return RecordInvoke(true, id, args); };
        functions.error = [](const char* text) { g_engineLog->errors.push_back(text); };
        m_engine.RegisterKELFunctions(functions);
    }
    void TearDown() override { g_engineLog = nullptr; }

    bool CompileText(const std::string& text, const char* path = "story.kel")
    {
        WriteTextFile(path, text);
        const size_t before = m_log.errors.size();
        const bool compiled = m_engine.Compile(path, "r+");
        for (size_t i = before; i < m_log.errors.size(); ++i)
            std::printf("%s\n", m_log.errors[i].c_str());
        return compiled;
    }
    int32_t IntGlobal(const char* name) const
    {
        const TZanArgument* value = m_engine.Global(name);
        return value ? value->value : -999;
    }
    static CZanArgumentDesc Args(std::initializer_list<TZanArgument> nodes)
    {
        CZanArgumentDesc list;
        for (const TZanArgument& node : nodes)
            list.Add(node);
        return list;
    }
    static uint32_t Event(int32_t module, int32_t number) { return ZandreEventId(module, number); }

    TempDir m_dir;
    TEngineLog m_log;
    CZandre m_engine;
};

TEST(ZandreIdTest, IdsAndHandlesPackModuleFieldAndNumber)
{
    EXPECT_EQ(MakeZandreFunctionId(4, 3, 0), 0x34u) << "the handle of character 3";
    EXPECT_EQ(MakeZandreFunctionId(12, 1, 86), (86u << 20) + 28u);
    EXPECT_EQ(ZandreHandle(kZanNpc, -1), 0xFFFF4u) << "-1 names no object";
    EXPECT_EQ(ZandreHandleIndex(0xFFFF4u), 0xFFFF);
    EXPECT_EQ(ZandreModule(MakeZandreFunctionId(13, 7, 1023)), 13);
    EXPECT_EQ(ZandreNumber(MakeZandreFunctionId(13, 7, 1023)), 1023);
    CZanArgumentDesc list;
    for (int i = 0; i < CZanArgumentDesc::kMaxArguments; ++i)
        ASSERT_TRUE(list.Add(TZanArgument::Int(i)));
    EXPECT_FALSE(list.Add(TZanArgument::Int(0))) << "at most 255 nodes";
    EXPECT_EQ(list.Count(), 255);
}

TEST_F(ZandreTest, CompileErrorsNameTheFileAndLine)
{
    struct TErrorCase {
        const char* text;
        int line;
        const char* says;
    };
    const TErrorCase cases[] = {
        {"var a = 1\non 4:13 (npc) {\n  a = \n}\n", 4, "expected a value"},
        {"on 4:13 (npc) {\n  call 12:9(\"x\"\n}\n", 3, "expected ')'"},
        {"\n\non 16:1 () {}\n", 3, "module number"},
        {"on 4:0 () {}\n", 1, "number 1-1023"},
        {"on 4:1 () {\n b = c\n}\n", 2, "unknown name 'c'"},
        {"var a = 1\nvar a = 2\n", 2, "declared twice"},
        {"const K = 3\non 4:1 () {\n K = 4\n}\n", 3, "cannot assign"},
        {"on 4:1 () {\n call Nobody()\n}\n", 2, "no alias"},
        {"var s = \"open\n", 1, "unterminated string"},
        {"var n = 99999999999\n", 1, "out of range"},
        {"on 4:1 () {\n x = 1 # 2\n}\n", 2, "unexpected character"},
        {"import \"missing.txt\"\n", 1, "cannot read the symbol file"},
        {"on 4:1 () {\n", 2, "expected '}'"},
        {"init {}\ninit {}\n", 2, "second init"},
        {"var g = h\n", 1, "unknown name 'h'"},
        {"var a = 1\nconst B = a\n", 2, "constant value"},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        m_log.errors.clear();
        EXPECT_FALSE(CompileText(c.text));
        EXPECT_FALSE(m_engine.HasStory());
        ASSERT_EQ(m_log.errors.size(), 1u);
        const std::string where = "story.kel(" + std::to_string(c.line) + "): ";
        EXPECT_EQ(m_log.errors[0].rfind(where, 0), 0u) << m_log.errors[0];
        EXPECT_NE(m_log.errors[0].find(c.says), std::string::npos) << m_log.errors[0];
    }
    m_log.errors.clear();
    EXPECT_FALSE(m_engine.Compile("nothing.kel", "r+"));
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_NE(m_log.errors[0].find("nothing.kel"), std::string::npos);
    EXPECT_FALSE(m_engine.Compile(nullptr, "r+"));
}

TEST_F(ZandreTest, DeepNestingIsAnErrorNotACrash)
{
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    const std::string cases[] = {
        "var a = " + repeat("(", 100000) + "1",
        "on 1:1 () { a = " + repeat("not ", 100000) + "1 }",
        "on 1:1 () { a = " + repeat("- ", 100000) + "b }",
        "on 1:1 () { a = " + repeat("query 1:1(", 100000) + " }",
        "on 1:1 () { " + repeat("if 1 { ", 100000) + " }",
        // Long chains make trees as deep as nesting does.
        "on 1:1 () { a = 1" + repeat(" + 1", 100000) + " }",
        "on 1:1 () { a = 1" + repeat(" * 1", 100000) + " }",
        "on 1:1 () where 1" + repeat(" and 1", 100000) + " { }",
        "on 1:1 () { a = 1" + repeat(" or 1", 100000) + " }",
        "on 1:1 () { a = 1" + repeat(" + (1 - 1 * 1 or 1)", 100000) + " }",
    };
    for (const std::string& text : cases) {
        m_log.errors.clear();
        EXPECT_FALSE(CompileText(text));
        ASSERT_EQ(m_log.errors.size(), 1u);
        EXPECT_NE(m_log.errors[0].find("too deep"), std::string::npos) << m_log.errors[0];
    }
}

TEST_F(ZandreTest, HandlersRunInFileOrderWithConditionsAndOnce)
{
    WriteTextFile("symbols.txt", "object {NPC_Guard,4,(4,12,0,0)}\n"
                                 "object { REGION_Gate, 7, (7, 3, 0, 0) } \n"
                                 "a line the story ignores\n");
    ASSERT_TRUE(CompileText(R"(import "symbols.txt"
const LIMIT = 2
var seen = 0
var order = 0
var fired = 0
alias Say = 12:9
init { order = 1 }
on 4:13 (npc, other) where npc == NPC_Guard { order = order * 10 + 2  seen = seen + 1 }
on 4:13 (npc, other) { order = order * 10 + 3 }
on 4:13 (npc, other) where npc == NPC_Guard and seen <= LIMIT once { fired = fired + 1  call Say(GAME, "hello", other) }
on 7:1 (region) where region == REGION_Gate { order = -1 }
)"));
    EXPECT_TRUE(m_log.errors.empty());
    ASSERT_TRUE(m_engine.InitGame());
    EXPECT_EQ(IntGlobal("order"), 1);
    const CZanArgumentDesc guard = Args({TZanArgument::Handle(kZanNpc, 12), TZanArgument::Handle(kZanNpc, 0)});
    const CZanArgumentDesc other = Args({TZanArgument::Handle(kZanNpc, 5), TZanArgument::Handle(kZanNpc, 0)});
    EXPECT_TRUE(m_engine.Event(Event(4, 13), guard));
    EXPECT_EQ(IntGlobal("order"), 123);
    EXPECT_TRUE(m_engine.Event(Event(4, 13), other));
    EXPECT_EQ(IntGlobal("order"), 1233);
    EXPECT_TRUE(m_engine.Event(Event(4, 13), guard));
    EXPECT_EQ(IntGlobal("order"), 123323) << "the once handler has fired";
    EXPECT_EQ(IntGlobal("fired"), 1);
    EXPECT_EQ(IntGlobal("seen"), 2);
    ASSERT_EQ(m_log.invokes.size(), 1u);
    EXPECT_EQ(m_log.invokes[0].id, MakeZandreFunctionId(12, 0, 9));
    ASSERT_EQ(m_log.invokes[0].args.size(), 3u);
    EXPECT_EQ(m_log.invokes[0].args[0].type, kZanGame);
    EXPECT_EQ(m_log.invokes[0].args[0].value, 12);
    EXPECT_EQ(m_log.invokes[0].args[1].text, "hello");
    EXPECT_EQ(m_log.invokes[0].args[2].value, int32_t(ZandreHandle(kZanNpc, 0)));
    // The field of the id does not matter; a missing argument reads as 0.
    EXPECT_TRUE(m_engine.Event(MakeZandreFunctionId(7, 9, 1), Args({TZanArgument::Handle(kZanRegion, 3)})));
    EXPECT_EQ(IntGlobal("order"), -1);
    EXPECT_TRUE(m_engine.Event(Event(4, 13), Args({})));
    EXPECT_EQ(IntGlobal("order"), -1 * 10 + 3);
    EXPECT_TRUE(m_engine.Event(Event(9, 9), guard)) << "an event without handlers";
}

TEST_F(ZandreTest, QueriesAnswerIntFloatStringAndHandleResults)
{
    ASSERT_TRUE(CompileText(R"(var i = 0
var f = 0.0
var s = ""
var h = 0
var asked = 0
var branch = 0
on 12:1 (game) {
    if query 13:1(game, 7) -> (i, f, s, h) and i > 3 {
        branch = 1
    } else if f > 1.0 {
        branch = 2
    } else {
        branch = 3
    }
    asked = query 13:2(game)
}
)"));
    m_log.answers = {TZanArgument::Int(5), TZanArgument::Float(2.5f), TZanArgument::String("gold"),
                     TZanArgument::Handle(kZanLocation, 9)};
    ASSERT_TRUE(m_engine.InitGame());
    EXPECT_TRUE(m_engine.Event(Event(12, 1), Args({TZanArgument::Handle(kZanGame, 0)})));
    EXPECT_EQ(IntGlobal("i"), 5);
    EXPECT_FLOAT_EQ(m_engine.Global("f")->Real(), 2.5f);
    EXPECT_EQ(m_engine.Global("s")->text, "gold");
    EXPECT_EQ(m_engine.Global("h")->type, kZanLocation);
    EXPECT_EQ(m_engine.Global("h")->value, int32_t(ZandreHandle(kZanLocation, 9)));
    EXPECT_EQ(IntGlobal("branch"), 1);
    ASSERT_EQ(m_log.invokes.size(), 2u);
    EXPECT_TRUE(m_log.invokes[0].query);
    EXPECT_EQ(m_log.invokes[0].args.size(), 2u + 4u) << "the inputs, then one node per result";
    EXPECT_EQ(IntGlobal("asked"), 1);

    // A refused query still fills its results; the else-if branch runs.
    m_log.answer = false;
    m_log.answers = {TZanArgument::Int(1), TZanArgument::Float(1.5f), TZanArgument::String(""),
                     TZanArgument::Handle(kZanLocation, 1)};
    EXPECT_TRUE(m_engine.Event(Event(12, 1), Args({TZanArgument::Handle(kZanGame, 0)})));
    EXPECT_EQ(IntGlobal("branch"), 2);
    EXPECT_EQ(IntGlobal("asked"), 0);
}

TEST_F(ZandreTest, ArithmeticOnIntsAndFloats)
{
    ASSERT_TRUE(CompileText(R"(var a = 0
var b = 0
var c = 0.0
var d = 0
var e = 0
var big = 2147483647
var low = -2147483648
on 12:1 () {
    a = 7 / 2 - -3 * (1 + 1)
    b = 17 - 17 / 5 * 5
    c = 1 / 4.0 + 0.5
    d = not (a == 9) or "x" == "y"
    e = 3 == 3.0 and "a" != "b"
    big = big + 1
    low = low / -1
}
)"));
    ASSERT_TRUE(m_engine.InitGame());
    m_engine.Event(Event(12, 1), Args({}));
    EXPECT_EQ(IntGlobal("a"), 9);
    EXPECT_EQ(IntGlobal("b"), 2);
    EXPECT_FLOAT_EQ(m_engine.Global("c")->Real(), 0.75f);
    EXPECT_EQ(IntGlobal("d"), 0);
    EXPECT_EQ(IntGlobal("e"), 1);
    EXPECT_EQ(IntGlobal("big"), INT32_MIN) << "ints wrap";
    EXPECT_EQ(IntGlobal("low"), INT32_MIN);
    EXPECT_TRUE(m_log.errors.empty());
}

TEST_F(ZandreTest, RuntimeFaultsStopTheHandlerWithAMessage)
{
    ASSERT_TRUE(CompileText(R"(var n = 0
var after = 0
on 12:1 () {
    while 1 { n = n + 1 }
    after = 1
}
on 12:1 () { after = after + 10 }
on 12:2 () {
    n = 1 / 0
    after = 5
}
on 12:3 () {
    n = "text" + 1
}
)"));
    ASSERT_TRUE(m_engine.InitGame());
    m_engine.Event(Event(12, 1), Args({}));
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_NE(m_log.errors[0].find("story.kel(4): stopped after"), std::string::npos) << m_log.errors[0];
    EXPECT_GT(IntGlobal("n"), 1000);
    EXPECT_LE(IntGlobal("n"), CZandre::kStepBudget);
    EXPECT_EQ(IntGlobal("after"), 10) << "the next handler still runs";
    m_engine.Event(Event(12, 2), Args({}));
    ASSERT_EQ(m_log.errors.size(), 2u);
    EXPECT_NE(m_log.errors[1].find("story.kel(9): division by zero"), std::string::npos) << m_log.errors[1];
    EXPECT_EQ(IntGlobal("after"), 10);
    m_engine.Event(Event(12, 3), Args({}));
    ASSERT_EQ(m_log.errors.size(), 3u);
    EXPECT_NE(m_log.errors[2].find("story.kel(13)"), std::string::npos) << m_log.errors[2];
}

TEST_F(ZandreTest, AnEventDuringAHandlerIsRefused)
{
    static CZandre* engine = nullptr;
    engine = &m_engine;
    ASSERT_TRUE(CompileText("var n = 0\non 12:1 () { n = n + 1  call 12:46() }\n"));
    TZandreInitFunction functions;
    functions.call = [](uint32_t, CZanArgumentDesc&) {
        CZanArgumentDesc none;
        EXPECT_FALSE(engine->Event(ZandreEventId(12, 1), none));
        return true;
    };
    functions.error = [](const char* text) { g_engineLog->errors.push_back(text); };
    m_engine.RegisterKELFunctions(functions);
    ASSERT_TRUE(m_engine.InitGame());
    EXPECT_TRUE(m_engine.Event(Event(12, 1), Args({})));
    EXPECT_EQ(IntGlobal("n"), 1);
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_NE(m_log.errors[0].find("while the story runs"), std::string::npos);
}

const char kSavedStory[] = R"(var count = 0
var name = "none"
var place = 0.5
var who = 0
on 4:1 (npc) once { count = count + 1  who = npc }
on 4:2 (npc, text) { name = text  place = place * 3.0  count = count + 100 }
)";

TEST_F(ZandreTest, StateSavesAndLoadsByteIdentically)
{
    ASSERT_TRUE(CompileText(kSavedStory));
    ASSERT_TRUE(m_engine.InitGame());
    m_engine.Event(Event(4, 1), Args({TZanArgument::Handle(kZanNpc, 7)}));
    m_engine.Event(Event(4, 2), Args({TZanArgument::Handle(kZanNpc, 7), TZanArgument::String("Arwen's ring")}));
    ASSERT_TRUE(m_engine.Save("story.000"));
    const std::string saved = ReadWholeFile("story.000");

    // A fresh engine with the same story: the state comes back whole.
    CZandre other;
    ASSERT_TRUE(other.Compile("story.kel", "r+"));
    ASSERT_TRUE(other.InitGame());
    ASSERT_TRUE(other.Load("story.000"));
    EXPECT_EQ(other.Global("count")->value, 101);
    EXPECT_EQ(other.Global("name")->text, "Arwen's ring");
    EXPECT_FLOAT_EQ(other.Global("place")->Real(), 1.5f);
    EXPECT_EQ(other.Global("who")->value, int32_t(ZandreHandle(kZanNpc, 7)));
    ASSERT_TRUE(other.Save("again.000"));
    EXPECT_EQ(ReadWholeFile("again.000"), saved);
    // The once handler stays fired.
    other.Event(Event(4, 1), Args({TZanArgument::Handle(kZanNpc, 8)}));
    EXPECT_EQ(other.Global("count")->value, 101);

    // DeleteAllData gives the first values and unfired handlers.
    other.DeleteAllData();
    EXPECT_EQ(other.Global("count")->value, 0);
    EXPECT_EQ(other.Global("name")->text, "none");
    other.Event(Event(4, 1), Args({TZanArgument::Handle(kZanNpc, 8)}));
    EXPECT_EQ(other.Global("count")->value, 1);
}

TEST_F(ZandreTest, DamagedSavesLeaveTheFirstState)
{
    ASSERT_TRUE(CompileText(kSavedStory));
    ASSERT_TRUE(m_engine.InitGame());
    m_engine.Event(Event(4, 1), Args({TZanArgument::Handle(kZanNpc, 7)}));
    m_engine.Event(Event(4, 2), Args({TZanArgument::Handle(kZanNpc, 7), TZanArgument::String("ring")}));
    ASSERT_TRUE(m_engine.Save("story.000"));
    std::vector<int32_t> words;
    ASSERT_TRUE(ReadStateFile("story.000", "STRY", words));
    ASSERT_GT(words.size(), 8u);
    // The words: version, count, then the first global's name length.
    struct TDamage {
        const char* what;
        size_t word;
        int32_t value;
        bool cut;
    };
    const TDamage damages[] = {
        {"unknown version", 0, 2, false},
        {"negative count", 1, -1, false},
        {"huge count", 1, 0x7FFFFFFF, false},
        {"name longer than the file", 2, 1 << 20, false},
        {"negative name length", 2, -5, false},
        {"cut short", 0, 0, true},
    };
    for (const TDamage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<int32_t> damaged = words;
        if (d.cut)
            damaged.resize(damaged.size() - 1);
        else
            damaged[d.word] = d.value;
        ASSERT_TRUE(WriteStateFile("bad.000", "STRY", damaged));
        EXPECT_FALSE(m_engine.Check("bad.000"));
        EXPECT_EQ(m_engine.Global("count")->value, 101) << "a check leaves the state";
        EXPECT_FALSE(m_engine.Load("bad.000"));
        EXPECT_EQ(m_engine.Global("count")->value, 0);
        EXPECT_EQ(m_engine.Global("name")->text, "none");
        ASSERT_TRUE(m_engine.Load("story.000"));
        EXPECT_EQ(m_engine.Global("count")->value, 101);
    }
    // A handle whose tag and kind disagree, and a type out of range.
    for (int32_t type : {0, 13, int32_t(kZanRegion)}) {
        SCOPED_TRACE(type);
        std::vector<int32_t> damaged = words;
        // Global "who" holds an npc handle: find its type word after its name.
        size_t at = 2;
        for (int g = 0; g < 3; ++g) {
            const int32_t length = damaged[at];
            at += 1 + size_t(length + 3) / 4 + 2;
            if (g == 1)
                at += 1 + size_t(damaged[at] + 3) / 4;
        }
        at += 1 + size_t(damaged[at] + 3) / 4;
        ASSERT_EQ(damaged[at], int32_t(kZanNpc));
        damaged[at] = type;
        ASSERT_TRUE(WriteStateFile("bad.000", "STRY", damaged));
        EXPECT_FALSE(m_engine.Load("bad.000"));
        EXPECT_EQ(m_engine.Global("count")->value, 0);
    }
}

TEST_F(ZandreTest, ASaveOutlivesChangesToTheStory)
{
    ASSERT_TRUE(CompileText(kSavedStory));
    ASSERT_TRUE(m_engine.InitGame());
    m_engine.Event(Event(4, 1), Args({TZanArgument::Handle(kZanNpc, 7)}));
    ASSERT_TRUE(m_engine.Save("story.000"));
    // A global gone, one new, the once handler now on another event.
    ASSERT_TRUE(CompileText("var fresh = 4\nvar count = 0\non 4:3 (npc) once { count = count + 1 }\n"));
    ASSERT_TRUE(m_engine.Load("story.000"));
    EXPECT_EQ(IntGlobal("count"), 1);
    EXPECT_EQ(IntGlobal("fresh"), 4);
    m_engine.Event(Event(4, 3), Args({}));
    EXPECT_EQ(IntGlobal("count"), 2) << "the saved once mark belonged to another event";
}

} // namespace

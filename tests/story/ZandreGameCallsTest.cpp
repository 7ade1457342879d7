// The story's calls and queries on the game, module by module: each case an
// id and its argument nodes, then what changed in the game, the nodes the
// query wrote and the messages of calls the game cannot honour.
#include "story/ZandreDialogFunction.h"
#include "story/ZandreEngineFunction.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/EggManager.h"
#include "agents/Visualizer.h"
#include "core/Error.h"
#include "core/GameClock.h"
#include "core/GlobalVars.h"
#include "core/Hook.h"
#include "core/RandomTable.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "core/TimeOfDay.h"
#include "graphics/VorskedBinding.h"
#include "effects/AnimEffects.h"
#include "effects/CameraList.h"
#include "effects/Weather.h"
#include "effects/WorldEffectsHooks.h"
#include "story/DialogWrapper.h"
#include "story/Monologues.h"
#include "story/ZanTimers.h"
#include "story/ZandreGameHooks.h"
#include "story/Zandre.h"
#include "story/ZandreRouter.h"
#include "world/LocationList.h"
#include "world/TrapManager.h"
#include "support/NullRenderer.h"

#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "support/RecordingSpellEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sends numbered calls and queries of the story through ZandreCallCallback and ZandreQueryCallback
// and checks what they do to the game. The fixture points the game's globals at small objects of
// its own and sets hooks that write lines to the log behind g_callLog. A case then compares the
// answer, the lines logged since the last check, and the state of the game objects; a query writes
// its results over nodes of its own list. A second fixture adds a recording spell engine and
// alignments, and one test runs a whole story script from timer to counter.
std::vector<std::string>* g_callLog = nullptr;

// The hooks set below are lambdas without captures, so they reach the running test's log through
// this global. Outside a test it is null and the text is dropped.
void LogCall(const std::string& text)
{
    if (g_callLog)
        g_callLog->push_back(text);
}

// Node 0 in the lists of modules 12 and 13. The "argument 1" of a message is therefore the node
// right after it.
const TZanArgument kCallsGame = TZanArgument::Handle(kZanGame, 0);
TZanArgument Ni(int32_t v)
{
    return TZanArgument::Int(v);
}
TZanArgument Nf(float v)
{
    return TZanArgument::Float(v);
}
TZanArgument Ns(const char* v)
{
    return TZanArgument::String(v);
}

class ZandreGameCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_callLog = &m_log;
        // Messages the game prints get "log " in front, which tells them from lines of the other
        // hooks such as "stop following". The old hook is kept for TearDown.
        m_previousDebug = SetDebugPrintHook([](const char* text) { LogCall(std::string("log ") + text); });
        CreateZandreRouter();
        ZandreCallsSuspended = 0;
        g_ZandreEvents.Clear();
        g_ZanTimers.Clear();
        g_ZanCounters.Clear();
        Boxes().shown.clear();
        g_ZandreGameHooks.openClassConversation = [](int32_t cls) { LogCall("class plate " + std::to_string(cls)); };
        g_WorldEffectsHooks.stopFollowingLeader = [] { LogCall("stop following"); };
        g_WorldEffectsHooks.setView = [](int32_t x, int32_t y) {
            LogCall("view " + std::to_string(x) + " " + std::to_string(y));
        };
        // The point depends on the index, so a call that took the wrong character shows: character
        // 2 stands at (200, 50).
        g_WorldEffectsHooks.agentMapPoint = [](int32_t agent, int32_t* x, int32_t* y) {
            *x = 100 * agent;
            *y = 50;
            return true;
        };
        // The screen size is a global the tests share, so the old one is kept for TearDown. With
        // 800 by 600, a view centred on a point starts 400 left of it and 300 above it.
        m_savedWidth = g_ScreenWidth;
        m_savedHeight = g_ScreenHeight;
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        // Indexes 0 to 2 exist; the cases use 7 and 9 for characters that do not.
        for (int32_t i = 0; i < 3; ++i)
            m_agents.AddAgent(std::make_unique<CNpc>());
        // Set by hand to the three characters just added; the roll call in the engine test expects
        // one event for each of them.
        m_agents.ListAgentCount = 3;
        g_AgentManager = &m_agents;
        m_locations = new CLocationList(kLocationStory, "no_locations.000");
        // The only location of the story list, at index 0. A handle with index 1 therefore names
        // no location.
        m_locations->Add(2000, 1000, "Well");
        g_LocationLists[kLocationStory] = m_locations;
        Boxes().shown.clear();
    }
    void TearDown() override
    {
        SetDebugPrintHook(m_previousDebug);
        g_callLog = nullptr;
        ZandreCallsSuspended = 0;
        g_ZandreEvents.Clear();
        g_ZanTimers.Clear();
        g_ZanCounters.Clear();
        g_ScreenWidth = m_savedWidth;
        g_ScreenHeight = m_savedHeight;
        // The global is cleared while m_agents still exists, since the member goes only with the
        // fixture.
        g_AgentManager = nullptr;
        // The list is taken out of the global table before it is deleted, so the table does not
        // keep a pointer to freed memory.
        g_LocationLists[kLocationStory] = nullptr;
        delete m_locations;
        // The test bodies point these globals at their own local objects, which are gone by the
        // time TearDown runs. Null pointers keep the next test from finding them.
        g_CameraList = nullptr;
        g_Monologues = nullptr;
        g_TimeOfDay = nullptr;
        g_GameClock = nullptr;
        g_EggManager = nullptr;
        g_TrapManager = nullptr;
        g_Weather = nullptr;
    }

    // Gives the callback's own answer: false for arguments that are refused, true for a call
    // carried out and also for numbers that do nothing, such as 12:300.
    static bool Call(int32_t module, int32_t number, const std::vector<TZanArgument>& nodes)
    {
        CZanArgumentDesc list;
        for (const TZanArgument& node : nodes)
            list.Add(node);
        return ZandreCallCallback(MakeZandreFunctionId(module, 0, number), list);
    }
    // The query's answer; the nodes as it left them in `out`.
    static bool Query(int32_t module, int32_t number, const std::vector<TZanArgument>& nodes,
                      CZanArgumentDesc& out)
    {
        // Emptied first, so a test can use one list for several queries and find just the last
        // one's nodes in it.
        out.Clear();
        for (const TZanArgument& node : nodes)
            out.Add(node);
        return ZandreQueryCallback(MakeZandreFunctionId(module, 0, number), out);
    }
    // Swaps the lines out, so the next check starts from an empty log and a line left unread shows
    // up in it.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(m_log);
        return log;
    }

    TempDir m_dir;
    CHookSnapshot m_hooks;
    std::vector<std::string> m_log;
    // The debug print hook in force before SetUp, put back by TearDown.
    DebugPrintHook m_previousDebug = nullptr;
    int m_savedWidth = 0, m_savedHeight = 0;
    CAgentManager m_agents;
    // Made in SetUp and deleted in TearDown; g_LocationLists only borrows it.
    CLocationList* m_locations = nullptr;
};

TEST_F(ZandreGameCallsTest, ArithmeticQueriesWriteTheirResultNode)
{
    struct TMathCase {
        // The query's number within module 13.
        int32_t number;
        std::vector<TZanArgument> inputs;
        TZanArgument result;
    };
    // Query 1 approximates a distance: a step of 100 along one axis gives 103, and one of 30 by 40
    // gives 51 where the exact length is 50. Integer addition wraps, so 2147483647 + 1 is the
    // lowest value. Division and the change from float to integer cut towards zero: -7 / 2 is -3
    // and -2.7 becomes -2. A float too large for an integer stops at 2147483647. Query 9 gives 0
    // for the bounds 0 and 1.
    const TMathCase cases[] = {
        {1, {Ni(0), Ni(0), Ni(100), Ni(0)}, Ni(103)},
        {1, {Ni(0), Ni(0), Ni(100), Ni(100)}, Ni(141)},
        {1, {Ni(5), Ni(-40), Ni(-25), Ni(0)}, Ni(40 + 1 + 0 + 7 + 3 + 0 + 0)},
        {2, {Ni(7), Ni(-9)}, Ni(-2)},
        {2, {Ni(2147483647), Ni(1)}, Ni(-2147483647 - 1)},
        {3, {Ni(-6), Ni(7)}, Ni(-42)},
        {4, {Ni(-7), Ni(2)}, Ni(-3)},
        {5, {Nf(1.5f), Nf(2.25f)}, Nf(3.75f)},
        {6, {Nf(1.5f), Nf(-2.0f)}, Nf(-3.0f)},
        {7, {Ni(-3)}, Nf(-3.0f)},
        {8, {Nf(-2.7f)}, Ni(-2)},
        {8, {Nf(2.7f)}, Ni(2)},
        {8, {Nf(1e20f)}, Ni(2147483647)},
        {9, {Ni(0)}, Ni(0)},
        {9, {Ni(1)}, Ni(0)},
        {10, {Nf(3.0f), Nf(4.0f)}, Nf(0.75f)},
        {11, {Ni(3), Ni(10)}, Ni(-7)},
        {12, {Nf(3.0f), Nf(0.5f)}, Nf(2.5f)},
        {13, {Ni(4), Ni(4)}, Ni(4)},
        {13, {Ni(-1), Ni(4)}, Ni(-1)},
        {14, {Ni(-1), Ni(4)}, Ni(4)},
        {15, {Nf(2.0f), Nf(-1.0f)}, Nf(-1.0f)},
        {16, {Nf(2.0f), Nf(-1.0f)}, Nf(2.0f)},
    };
    for (const TMathCase& c : cases) {
        SCOPED_TRACE(c.number);
        std::vector<TZanArgument> nodes = {kCallsGame};
        nodes.insert(nodes.end(), c.inputs.begin(), c.inputs.end());
        // The result node starts as a string, so the checks below show that the query replaces its
        // type and value and empties its text too.
        nodes.push_back(Ns("placeholder"));
        CZanArgumentDesc out;
        ASSERT_TRUE(Query(13, c.number, nodes, out));
        // The result goes into the last node, whether the query takes one input or four.
        const TZanArgument& written = out[out.Count() - 1];
        EXPECT_EQ(written.type, c.result.type);
        // An exact comparison for floats too; the expected results, such as 3.75 and 0.75, have
        // exact binary forms.
        EXPECT_EQ(written.value, c.result.value) << written.Real() << " " << c.result.Real();
        EXPECT_TRUE(written.text.empty());
    }
    // Random numbers stay below the bound and come from the game's own
    // generator, so a seeded game draws the same story numbers.
    SeedRand(12);
    // The numbers are drawn straight from Rand() first, to be compared with those the query gives
    // from the same seed.
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 50; ++i)
        expected.push_back(Rand() % 6);
    // Seeded again, so the queries start at the same place in the sequence as the expected numbers
    // did.
    SeedRand(12);
    // Sets the C library's generator to another seed: a query that drew from it would leave the
    // expected sequence.
    std::srand(99);
    for (int32_t i = 0; i < 50; ++i) {
        CZanArgumentDesc out;
        // Node 1 is the bound and node 2 takes the result.
        ASSERT_TRUE(Query(13, 9, {kCallsGame, Ni(6), Ni(-1)}, out));
        EXPECT_GE(out[2].value, 0);
        EXPECT_LT(out[2].value, 6);
        EXPECT_EQ(out[2].value, expected[size_t(i)]);
    }
    // A float division by zero gives infinity; an integer one is refused.
    CZanArgumentDesc out;
    EXPECT_TRUE(Query(13, 10, {kCallsGame, Nf(1.0f), Nf(0.0f), Ni(0)}, out));
    EXPECT_TRUE(std::isinf(out[3].Real()));
    EXPECT_FALSE(Query(13, 4, {kCallsGame, Ni(5), Ni(0), Ni(77)}, out));
    EXPECT_EQ(out[3].value, 77) << "the node stays as it was";
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"log Zandre query 13:4 cannot divide 5 by 0"});
    // Numbers outside 1-16 answer false; calls do nothing.
    EXPECT_FALSE(Query(13, 0, {kCallsGame, Ni(1), Ni(2), Ni(3)}, out));
    EXPECT_FALSE(Query(13, 17, {kCallsGame, Ni(1), Ni(2), Ni(3)}, out));
    EXPECT_EQ(out[3].value, 3);
    EXPECT_TRUE(Call(13, 2, {kCallsGame, Ni(1), Ni(2)}));
    // A missing result node writes nothing.
    EXPECT_TRUE(Query(13, 2, {kCallsGame, Ni(1), Ni(2)}, out));
    // The answer is still true, and the list does not grow to hold the sum.
    EXPECT_EQ(out.Count(), 3);
}

TEST_F(ZandreGameCallsTest, DialogCallsStartAConversationAndSwitchFlags)
{
    // One dialog, number 5, whose start node sets flag 3. That flag is what the event expected
    // below carries.
    WriteTextFile("dialogs.txt", "dialog 5 start a\nnode a answer \"Hello.\" set 3\n  ask \"Bye.\" -> end\n");
    ASSERT_TRUE(g_DialogWrapper.LoadDialogSystem(".", OnDialogSystemEvent));
    struct TDialogCase {
        int32_t module;
        int32_t number;
        std::vector<TZanArgument> nodes;
        bool answer;
        std::vector<std::string> log;
    };
    // The cases run in order on one dialog system. Handles are checked by kind: a character in
    // place of the dialog, or a plain 9 in place of the flag, is refused with a message. Call 11:1
    // sets flag 9 and clears flag 3, and 11:2 is accepted without touching flag 9, which is still
    // set after the loop.
    const TDialogCase cases[] = {
        {6, 1, {TZanArgument::Handle(kZanDialog, 5), TZanArgument::Handle(kZanNpcClass, 12)}, true, {"class plate 12"}},
        {6, 1, {TZanArgument::Handle(kZanNpc, 5), TZanArgument::Handle(kZanNpcClass, 12)}, false,
         {"log Zandre call 6:1 needs a dialog and a character class"}},
        {6, 2, {TZanArgument::Handle(kZanDialog, 5), TZanArgument::Handle(kZanNpcClass, 12)}, true, {}},
        {11, 1, {TZanArgument::Handle(kZanDialogFlag, 9), Ni(1)}, true, {}},
        {11, 1, {TZanArgument::Handle(kZanDialogFlag, 3), Ni(0)}, true, {}},
        {11, 1, {Ni(9), Ni(0)}, false, {"log Zandre call 11:1 needs a dialog flag"}},
        {11, 2, {TZanArgument::Handle(kZanDialogFlag, 9), Ni(0)}, true, {}},
    };
    for (const TDialogCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + ":" + std::to_string(c.number));
        EXPECT_EQ(Call(c.module, c.number, c.nodes), c.answer);
        EXPECT_EQ(TakeLog(), c.log);
        // Picks out the one case that opens a conversation; the other 6:1 case is refused.
        if (c.module == 6 && c.number == 1 && c.answer) {
            // The conversation runs without hero or character, and the
            // start node's flag goes out (as 6:1 and 6:4).
            EXPECT_EQ(g_DialogWrapper.m_currentDialog, 5);
            // -1 stands for no hero and no character, and the event below ends with the same two
            // values.
            EXPECT_EQ(g_DialogWrapper.m_hero, -1);
            EXPECT_EQ(g_DialogWrapper.m_character, -1);
            ASSERT_EQ(g_ZandreEvents.Events().size(), 1u);
            EXPECT_EQ(g_ZandreEvents.Events()[0],
                      (TStoryEvent{EStoryEvent::kDialogFlagSet, 5, 3, -1, -1}));
            // Queue and current dialog are put back by hand, so the 6:2 case that follows would
            // show if it opened a dialog or raised an event.
            g_ZandreEvents.Clear();
            g_DialogWrapper.m_currentDialog = -1;
        }
    }
    EXPECT_TRUE(g_DialogWrapper.Library().FlagIsSet(9));
    EXPECT_FALSE(g_DialogWrapper.Library().FlagIsSet(3));
    EXPECT_EQ(g_DialogWrapper.m_currentDialog, -1) << "call 6:2 opens nothing";
    CZanArgumentDesc out;
    // Numbers that exist as calls in modules 6 and 11 are no queries there and answer false.
    EXPECT_FALSE(Query(6, 1, {TZanArgument::Handle(kZanDialog, 5)}, out));
    EXPECT_FALSE(Query(11, 1, {TZanArgument::Handle(kZanDialogFlag, 9)}, out));
}

TEST_F(ZandreGameCallsTest, EngineCallsReachTimersCountersTheClockAndTheView)
{
    CTimeOfDay time;
    // Away from the values expected after the calls, so that the change of hour shows.
    time.m_hour = 12;
    time.m_remaining = 50;
    g_TimeOfDay = &time;
    CGameClock clock;
    g_GameClock = &clock;
    CEggManager eggs;
    // Two eggs of group 4 around one of group 5: switching a group must find its eggs by number
    // and not by position.
    for (int32_t group : {4, 5, 4})
        eggs.AddEgg(10, 10, 0, group, 0, 0, 0, false);
    g_EggManager = &eggs;
    CTrapManager traps;
    const int32_t trap = traps.AddTrap(std::make_unique<CTrap>(), false);
    const int32_t repaired = traps.AddTrap(std::make_unique<CTrap>(), false);
    // Starts disarmed and with a second flag, to show that a repair takes away only the first.
    traps.Trap(repaired)->flags = kTrapDisarmed | kTrapLever;
    g_TrapManager = &traps;
    // Its rain and storm emitters, made stopped; the storm set going.
    CWeather weather;
    // Running before the cases start, so that call 13 has something to stop.
    weather.StartEmitter(1, 5, 5);
    g_Weather = &weather;
    struct TEngineCase {
        int32_t number;
        std::vector<TZanArgument> nodes;
        bool answer;
        std::vector<std::string> log;
    };
    // The order matters, as the cases share one game. The first 43 finds no counter and creates
    // none; then 41 sets 10, 43 adds 5 and 44 takes 3, which leaves 12. Call 25 switches both egg
    // groups off before 24 brings group 5 back. A wrong kind of node or an index out of range is
    // refused with a log line, while an unknown trap number answers true and shows a box.
    const TEngineCase cases[] = {
        {31, {kCallsGame, Ns("bell"), Ni(3)}, true, {}},
        {31, {kCallsGame, Ni(4), Ni(3)}, false, {"log Zandre call 12:31 needs a timer name"}},
        {31, {kCallsGame, Ns("late"), Ni(-6)}, true, {"log Zandre call 12:31: timer late with -6 ticks runs out at once"}},
        {43, {kCallsGame, Ns("Gold"), Ni(2)}, true, {}},
        {41, {kCallsGame, Ns("Gold"), Ni(10)}, true, {}},
        {43, {kCallsGame, Ns("GOLD"), Ni(5)}, true, {}},
        {44, {kCallsGame, Ns("gold"), Ni(3)}, true, {}},
        {41, {kCallsGame, Ni(1), Ni(10)}, false, {"log Zandre call 12:41 needs a counter name"}},
        {28, {kCallsGame, Ni(0)}, true, {}},
        {28, {kCallsGame, Ni(24)}, false, {"log Zandre call 12:28: no hour 24"}},
        {47, {kCallsGame, Ni(1)}, true, {}},
        {85, {kCallsGame, Ni(1)}, true, {}},
        {25, {kCallsGame, Ni(4)}, true, {}},
        {25, {kCallsGame, Ni(5)}, true, {}},
        {24, {kCallsGame, Ni(5)}, true, {}},
        {97, {kCallsGame, Ni(trap)}, true, {}},
        {12, {kCallsGame, Ni(0), TZanArgument::Handle(kZanLocation, 0)}, true, {}},
        {13, {kCallsGame, Ni(1)}, true, {}},
        {12, {kCallsGame, Ni(99), TZanArgument::Handle(kZanLocation, 0)}, false,
         {"log Zandre call 12:12: no weather emitter 99"}},
        {12, {kCallsGame, Ni(1), Ni(0)}, false, {"log Zandre call 12:12: argument 2 is no story location"}},
        {98, {kCallsGame, Ni(repaired)}, true, {}},
        {97, {kCallsGame, Ni(4000)}, true, {}},
        {98, {kCallsGame, Ni(-1)}, true, {}},
        {5, {kCallsGame}, true, {"stop following"}},
        {89, {kCallsGame, TZanArgument::Handle(kZanLocation, 0), Ns(""), Ni(-1)}, true, {"stop following", "view 1600 700"}},
        {89, {kCallsGame, TZanArgument::Handle(kZanLocation, 1), Ns(""), Ni(-1)}, false,
         {"log Zandre call 12:89: argument 1 is no story location"}},
        {45, {kCallsGame, TZanArgument::Handle(kZanNpc, 7), Ns("There"), Ni(2)}, false,
         {"log Zandre call 12:45: argument 1 is no character"}},
        {39, {kCallsGame, Ni(8)}, true, {}},
        {10, {kCallsGame}, true, {}},
        {107, {kCallsGame, Ni(1)}, true, {}},
        {300, {kCallsGame}, true, {}},
        {21, {kCallsGame, Ni(1)}, true, {}},
    };
    for (const TEngineCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Call(12, c.number, c.nodes), c.answer);
        EXPECT_EQ(TakeLog(), c.log);
    }
    // A fatal check, since the lines after it read slots that have to exist.
    ASSERT_GE(g_ZanTimers.Count(), 1);
    EXPECT_EQ(g_ZanTimers.Slot(0).name, "bell");
    EXPECT_EQ(g_ZanTimers.Slot(0).ticks, 3);
    EXPECT_EQ(g_ZanTimers.Slot(1).name, "late");
    EXPECT_EQ(g_ZanTimers.Slot(1).ticks, 0) << "a count below 0 counts as 0";
    EXPECT_EQ(g_ZanCounters.Count(), 1) << "only a set creates";
    EXPECT_EQ(g_ZanCounters.Get("gold"), 12);
    // Call 28 stores the hour before the one asked for, with 1 remaining: hour 0 becomes -1. The
    // refused hour 24 leaves this as it is.
    EXPECT_EQ(time.m_hour, -1);
    EXPECT_EQ(time.m_remaining, 1);
    EXPECT_EQ(time.m_stopped, 1);
    EXPECT_TRUE(clock.IsPaused());
    // Group 4's eggs are switched off, group 5's off and on again.
    EXPECT_NE(eggs.Egg(0).flags & kEggDisabled, 0u);
    EXPECT_EQ(eggs.Egg(1).flags & kEggDisabled, 0u);
    EXPECT_NE(eggs.Egg(2).flags & kEggDisabled, 0u);
    g_EggManager = nullptr;
    // The traps: one broken, one repaired; unknown numbers only warn.
    EXPECT_EQ(traps.Trap(trap)->flags, kTrapDisarmed);
    // The repair removed the disarmed bit and left the lever bit alone.
    EXPECT_EQ(traps.Trap(repaired)->flags, kTrapLever);
    EXPECT_EQ(ShownBoxTexts(true), (std::vector<std::string>{"Unknown trap 4000 in zandre break trap",
                                                             "Unknown trap -1 in zandre repair trap"}));
    g_TrapManager = nullptr;
    // Emitter 0 runs at the well, emitter 1 stopped.
    EXPECT_TRUE(weather.EmitterRunning(0));
    // The well's coordinates, taken by call 12 from the location handle.
    EXPECT_EQ(weather.Emitter(0)->x, 2000.0f);
    EXPECT_EQ(weather.Emitter(0)->y, 1000.0f);
    EXPECT_FALSE(weather.EmitterRunning(1));
    g_Weather = nullptr;
    // The same call with 0 undoes the pause its 1 made in the table above.
    EXPECT_TRUE(Call(12, 85, {kCallsGame, Ni(0)}));
    EXPECT_FALSE(clock.IsPaused());
    // The roll call: one 4:14 per listed character, the last for index 0.
    ASSERT_EQ(g_ZandreEvents.Events().size(), 3u);
    // The characters are walked from the last index down, so the first event is for 2 and the
    // third for 0. The 8 is the argument of call 39, passed on with each event.
    EXPECT_EQ(g_ZandreEvents.Events()[0], (TStoryEvent{EStoryEvent::kNpcEvent14, 2, 8}));
    EXPECT_EQ(g_ZandreEvents.Events()[2], (TStoryEvent{EStoryEvent::kNpcEvent14, 0, 8}));
    g_ZandreEvents.Clear();

    // The counter query writes its node, 0 for a missing counter.
    CZanArgumentDesc out;
    EXPECT_TRUE(Query(12, 42, {kCallsGame, Ns("GoLd"), Ni(-1)}, out));
    // The counter was named "Gold" when set; the query finds it in yet another spelling.
    EXPECT_EQ(out[2].value, 12);
    EXPECT_TRUE(Query(12, 42, {kCallsGame, Ns("silver"), Ni(-1)}, out));
    EXPECT_EQ(out[2].value, 0);
    // 43 exists as a call only, so as a query it answers false.
    EXPECT_FALSE(Query(12, 43, {kCallsGame}, out));
}

TEST_F(ZandreGameCallsTest, EngineCallsStartMonologuesAndCamerasByName)
{
    WriteTextFile("musings.dat", "new message CallsMusing\nsay time 40 text \"Hm.\"\n");
    CMonologues monologues;
    monologues.Load("musings.dat", false);
    ASSERT_EQ(monologues.Count(), 1);
    g_Monologues = &monologues;
    // The call looks a name up here, in the context "Monologues", and uses the value as the index
    // in the list. Loading the file is followed by this step so that the name can be found.
    g_GlobalVars.Add("CallsMusing", "Monologues", 0);
    CCameraList cameras;
    int32_t line = 1;
    // "CallsPan" is the second movement, index 1. Running() giving 1 below therefore shows that
    // the name was looked up and the first movement was not simply taken.
    for (const char* text : {"new movement Other", "new step", "position 10 10", "new movement CallsPan", "new step",
                             "position 100 50", "speed 4"})
        cameras.ReadLine(text, line++);
    ASSERT_EQ(cameras.Count(), 2);
    g_CameraList = &cameras;
    g_GlobalVars.Add("CallsPan", "Cameras", 1);

    EXPECT_TRUE(Call(12, 9, {kCallsGame, Ns("CallsMusing")}));
    EXPECT_EQ(monologues.Current(), 0);
    // An unknown name still answers true and only shows a box; a node that is no string, further
    // down, is refused with a log line.
    EXPECT_TRUE(Call(12, 9, {kCallsGame, Ns("NoSuchMusing")}));
    EXPECT_TRUE(Call(12, 18, {kCallsGame, Ns("CallsPan")}));
    EXPECT_EQ(cameras.Running(), 1);
    EXPECT_TRUE(Call(12, 18, {kCallsGame, Ns("NoSuchPan")}));
    EXPECT_EQ(ShownBoxTexts(true), (std::vector<std::string>{"Can't find monologue NoSuchMusing in context Monologues",
                                                             "Can't find camera NoSuchPan in context Cameras"}));
    EXPECT_FALSE(Call(12, 9, {kCallsGame, Ni(0)}));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"log Zandre call 12:9 needs a monologue name"});

    // A one-step movement to a character, its arrival event registered.
    EXPECT_TRUE(Call(12, 45, {kCallsGame, TZanArgument::Handle(kZanNpc, 2), Ns("CallsAtSecond"), Ni(3)}));
    ASSERT_EQ(cameras.Count(), 3);
    // The new movement is appended at index 2 and starts at once, in place of the one that was
    // running.
    EXPECT_EQ(cameras.Running(), 2);
    const TCameraStep& toAgent = cameras.Movement(2).steps[0];
    // Half the screen is taken off to centre the view: 200 - 400 is -200 and 50 - 300 is -250. The
    // negative values are kept as they are.
    EXPECT_EQ(toAgent.targetX, 200 - 400);
    EXPECT_EQ(toAgent.targetY, 50 - 300);
    EXPECT_EQ(toAgent.multiplier, 3);
    int32_t event = -1;
    // The event's number is read back by name, as it is given out by the call.
    ASSERT_TRUE(g_GlobalVars.GetValue("CallsAtSecond", "CameraEvents", &event));
    EXPECT_EQ(toAgent.event, event);
    // And one to a story location.
    EXPECT_TRUE(Call(12, 89, {kCallsGame, TZanArgument::Handle(kZanLocation, 0), Ns("CallsAtWell"), Ni(2)}));
    ASSERT_EQ(cameras.Count(), 4);
    const TCameraStep& toWell = cameras.Movement(3).steps[0];
    EXPECT_EQ(toWell.targetX, 2000 - 400);
    EXPECT_EQ(toWell.targetY, 1000 - 300);
    ASSERT_TRUE(g_GlobalVars.GetValue("CallsAtWell", "CameraEvents", &event));
    EXPECT_EQ(toWell.event, event);
}

TEST_F(ZandreGameCallsTest, AStoryTimerDrivesTheStoryThroughTheRouter)
{
    // The script's first handler starts a timer of 1 tick and sets a counter to 0. The second
    // takes the timer's name, adds 1 to the counter under another spelling, reads it back and adds
    // 40 to it, which gives 41.
    WriteTextFile("timer.kel", R"(var fired = ""
var count = 0
var sum = 0
on 12:1 (game, mode) {
    call 12:31(game, "bell", 1)
    call 12:41(game, "Rings", 0)
}
on 12:6 (game, name) {
    fired = name
    call 12:43(game, "RINGS", 1)
    if query 12:42(game, "rings") -> (n) { count = n }
    if query 13:2(game, count, 40) -> (s) { sum = s }
}
)");
    ASSERT_TRUE(InitZandre("timer.kel"));
    // Connects the event queue to the story: Flush() hands each event to this hook, which runs the
    // matching handler.
    g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc& args) { Zandre.Event(id, args); };
    RaiseGameStartedEvent(0);
    // Raising only queues the event. The handler that starts the timer runs in this flush, so it
    // has to come before the first tick.
    g_ZandreEvents.Flush();
    g_ZanTimers.Tick();
    g_ZandreEvents.Flush();
    // The first tick brought the count from 1 to 0, which raises no event yet.
    EXPECT_EQ(Zandre.Global("fired")->text, "");
    // This tick raises the timer's event, and the flush after it runs the second handler.
    g_ZanTimers.Tick();
    g_ZandreEvents.Flush();
    EXPECT_EQ(Zandre.Global("fired")->text, "bell");
    EXPECT_EQ(Zandre.Global("count")->value, 1);
    EXPECT_EQ(Zandre.Global("sum")->value, 41);
    // Drops the loaded script, as the story object is a global that outlives the test.
    Zandre.Reset();
}

} // namespace

namespace {

// Adds to the base fixture what the calls on spells, alignments and the party need. SetUp runs the
// base part first, because the characters and locations come from there.
class ZandreEngineCallsTest : public ZandreGameCallsTest {
protected:
    void SetUp() override
    {
        ZandreGameCallsTest::SetUp();
        // From here on spell requests are recorded, and the tests read them back instead of
        // looking for a spell's effects.
        m_spells.Install();
        m_alignments.ReadLine("new alignment Good");
        m_alignments.ReadLine("new entity Villagers");
        m_alignments.ReadLine("new alignment Evil");
        m_alignments.ReadLine("new entity Ghouls");
        m_alignments.ReadLine("relation Good,Evil,20");
        // Comes after the alignments, entities and relation have been read, since the matrix is
        // built from them.
        m_alignments.BuildHostilityMatrix();
        g_AlignmentManager = &m_alignments;
        for (int32_t i = 0; i < 3; ++i)
            m_agents.GetAgent(i)->m_name = "Walker" + std::to_string(i);
    }
    void TearDown() override
    {
        g_AlignmentManager = nullptr;
        // The statistics test points this at a local party that is gone by now.
        g_PartyManager = nullptr;
        ZandreGameCallsTest::TearDown();
    }

    // Does not check the index, so a test can also make a handle for a character that does not
    // exist.
    static TZanArgument Npc(int32_t index) { return TZanArgument::Handle(kZanNpc, index); }
    static TZanArgument Well() { return TZanArgument::Handle(kZanLocation, 0); }

    CRecordingSpellEngine m_spells;
    CAlignmentManager m_alignments;
};

TEST_F(ZandreEngineCallsTest, SpellCallsSendTheirRequestsToTheSpellEngine)
{
    // A place unlike the well's, with a height, so a request aimed at the character can be told
    // from one aimed at the location.
    m_agents.GetAgent(2)->X = 640;
    m_agents.GetAgent(2)->Y = 320;
    m_agents.GetAgent(2)->Height = 12;
    m_agents.GetAgent(2)->CurrentMap = 0;
    // Read from the list and not written as a number, because Add() was given no map.
    const int32_t wellMap = m_locations->At(0).map;
    struct TSpellCase {
        int32_t number;
        std::vector<TZanArgument> nodes;
        // The request: type, level, source id, target id, flags; target point
        // (x, y, z, map) when the flags have the point bit; then word 18.
        int32_t type, level, source, target, flags;
        int32_t point[4];
        int32_t word18;
    };
    // Call 1 passes its argument, 7, both as source id and in word 18, although the flags say
    // there is no source. Call 51 turns its argument, 4, into the level and aims at the point
    // where character 2 stands, with the height 12 as z. Calls 6 and 52 aim at a character, so
    // their point stays empty.
    const TSpellCase cases[] = {
        {1, {kCallsGame, Well(), Ni(7)}, 9, 20, 7, 0, kSpellSourceNone | kSpellTargetPoint, {2000, 1000, 0, wellMap}, 7},
        {6, {kCallsGame, Npc(2), Well()}, 11, 99, 2, 2, kSpellSourceAgent | kSpellTargetAgent, {}, 10000},
        {8, {kCallsGame, Well()}, 10, 1, -1, 0, kSpellSourceNone | kSpellTargetPoint, {2000, 1000, 0, wellMap}, 0},
        {51, {kCallsGame, Npc(2), Ni(4)}, 20, 4, -1, 0, kSpellSourceNone | kSpellTargetPoint, {640, 320, 12, 0}, 0},
        {52, {kCallsGame, Npc(1)}, 32, 99, -1, 1, kSpellSourceNone | kSpellTargetAgent, {}, 0},
    };
    for (const TSpellCase& c : cases) {
        SCOPED_TRACE(c.number);
        // Each case expects exactly one request, so those of the case before have to go.
        m_spells.ClearRequests();
        EXPECT_TRUE(Call(12, c.number, c.nodes));
        EXPECT_EQ(TakeLog(), std::vector<std::string>{});
        ASSERT_EQ(m_spells.CastRequests().size(), 1u);
        CSpellRequest request = m_spells.CastRequests()[0];
        EXPECT_EQ(request.Type(), c.type);
        EXPECT_EQ(request.Level(), c.level);
        EXPECT_EQ(request.SourceId(), c.source);
        EXPECT_EQ(request.TargetId(), c.target);
        EXPECT_EQ(request.Flags(), c.flags);
        // Only a request aimed at a point is compared with the table's four coordinates.
        if (c.flags & kSpellTargetPoint) {
            EXPECT_EQ(std::vector<int32_t>(request.Target(), request.Target() + 4),
                      std::vector<int32_t>(c.point, c.point + 4));
        }
        // Requests differ in length, and the word is read only where the request reaches that far.
        if (request.WordCount() > 18) {
            EXPECT_EQ(request.Word(18), c.word18);
        }
        if (c.number == 6) {
            // The place the character goes to: the well on its map.
            EXPECT_EQ(request.Word(15), 2000);
            EXPECT_EQ(request.Word(16), 1000);
            EXPECT_EQ(request.Word(17), wellMap);
        }
    }
    // Arguments the game cannot honour: a message, false, no spell.
    m_spells.ClearRequests();
    // A character that does not exist, then a character where a location belongs, then a location
    // where a character belongs.
    EXPECT_FALSE(Call(12, 6, {kCallsGame, Npc(9), Well()}));
    EXPECT_FALSE(Call(12, 1, {kCallsGame, Npc(1), Ni(7)}));
    EXPECT_FALSE(Call(12, 52, {kCallsGame, Well()}));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"log Zandre call 12:6: argument 1 is no character",
                                                   "log Zandre call 12:1: argument 1 is no story location",
                                                   "log Zandre call 12:52: argument 1 is no character"}));
    // The list was emptied just before, so this shows that none of the three refused calls cast
    // anything.
    EXPECT_TRUE(m_spells.CastRequests().empty());
}

// The live effects in slot order.
std::vector<const CAnimEffect*> LiveEffects()
{
    std::vector<const CAnimEffect*> effects;
    // A slot may be empty and then gives null, so the result holds the live effects without gaps.
    for (int32_t slot = 0; slot < CAnimEffectList::SlotCount(); ++slot)
        if (const CAnimEffect* effect = CAnimEffectList::At(slot))
            effects.push_back(effect);
    return effects;
}

TEST_F(ZandreEngineCallsTest, EffectCallsPutAnimatedEffectsIntoTheWorld)
{
    // The effect list is global; effects left from elsewhere would upset the counts and the index
    // used below.
    CAnimEffectList::Clear();
    struct TEffectCase {
        int32_t number;
        std::vector<TZanArgument> nodes;
        // The effects added, or -1 for "some".
        int32_t added;
        int32_t kind;
    };
    const TEffectCase cases[] = {
        {78, {kCallsGame, Well(), Ni(20), Ni(7), Ni(1), Ni(3), Ni(-4)}, 1, kAnimKindSimple},
        {79, {kCallsGame, Well(), Ni(20), Ni(7), Ni(1), Ni(0), Ni(0)}, 1, kAnimKindUncovered},
        {77, {kCallsGame, Well(), Ni(10), TZanArgument::Handle(kZanLocation, 0), Ni(4)}, 1, kAnimKindLine},
        {91, {kCallsGame, Ni(500), Ni(600), Ni(0)}, 13, kAnimKindDelayed},
        {95, {kCallsGame, Well()}, -1, -1},
        {96, {kCallsGame}, -1, -1},
    };
    for (const TEffectCase& c : cases) {
        SCOPED_TRACE(c.number);
        const int32_t before = CAnimEffectList::Count();
        EXPECT_TRUE(Call(12, c.number, c.nodes));
        const std::vector<const CAnimEffect*> effects = LiveEffects();
        // Effects of earlier cases stay in the list, so only the growth counts.
        const int32_t added = int32_t(effects.size()) - before;
        if (c.added >= 0) {
            EXPECT_EQ(added, c.added);
        } else {
            EXPECT_GT(added, 0);
        }
        if (c.kind >= 0 && added > 0) {
            // The list started empty and fills slot by slot, so the last live effect is the newest
            // one.
            EXPECT_EQ(effects.back()->m_kind, c.kind);
        }
        if (c.number == 78 && added == 1) {
            const CAnimEffect* effect = effects.back();
            // Shows which node goes where: 20 is the height, 7 the animation, and 3 and -4 the
            // offsets.
            EXPECT_EQ(effect->m_animation, 7);
            EXPECT_EQ(effect->m_offsetX, 3);
            EXPECT_EQ(effect->m_offsetY, -4);
            EXPECT_EQ(effect->m_z, 20.0f);
        }
    }
    // The thirteen effects of 91 stand at their offsets from the point.
    ASSERT_GE(LiveEffects().size(), 5u);
    // Calls 78, 79 and 77 left one effect each at 0 to 2, so the thirteen start at 3 and index 4
    // is their second. It stands 40 right of the point (500, 600) and 10 below it.
    const CAnimEffect* second = LiveEffects()[4];
    EXPECT_EQ(second->m_x, 540.0f);
    EXPECT_EQ(second->m_y, 610.0f);
    EXPECT_FALSE(Call(12, 78, {kCallsGame, Ni(0), Ni(20), Ni(7), Ni(1), Ni(0), Ni(0)}));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"log Zandre call 12:78: argument 1 is no story location"});
    CAnimEffectList::Clear();
}

TEST_F(ZandreEngineCallsTest, AgentVariablesAreDeclaredSetAndRead)
{
    struct TVariableCase {
        int32_t number;
        std::vector<TZanArgument> nodes;
        bool answer;
    };
    // The order matters. The first 33 comes before its variable is declared: it answers true and
    // sets nothing. Call 38 then declares the variable, and its repeat adds no second one. The
    // last two cases are refused, one for a character that does not exist and one for a missing
    // name, and they account for both log lines.
    const TVariableCase cases[] = {
        // Not declared yet: nothing is set.
        {33, {kCallsGame, Ns("Guards"), Ns("Captain"), Npc(2)}, true},
        {38, {kCallsGame, Ns("Guards"), Ns("Captain")}, true},
        {38, {kCallsGame, Ns("Guards"), Ns("Captain")}, true},
        {33, {kCallsGame, Ns("Guards"), Ns("Captain"), Npc(2)}, true},
        {38, {kCallsGame, Ns("Talks"), Ns("Next")}, true},
        {37, {kCallsGame, Ns("Talks"), Ns("Next"), TZanArgument::Handle(kZanDialog, 5)}, true},
        {33, {kCallsGame, Ns("Guards"), Ns("Captain"), Npc(9)}, false},
        {38, {kCallsGame, Ns("Guards")}, false},
    };
    for (const TVariableCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Call(12, c.number, c.nodes), c.answer);
    }
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"log Zandre call 12:33: argument 3 is no character",
                                                   "log Zandre call 12:38 needs a context and a variable name"}));
    int32_t value = -1;
    // GetValue takes the variable first and its context second, the other way round from the
    // story's calls.
    ASSERT_TRUE(m_agents.Variables.GetValue("Captain", "Guards", &value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(m_agents.Variables.Category(0)->Count(), 1) << "declared once";

    CZanArgumentDesc out;
    EXPECT_TRUE(Query(12, 35, {kCallsGame, Ns("Guards"), Ns("Captain"), Ni(0)}, out));
    // The query turns the stored index back into a handle of its own kind: 35 gives a character,
    // 36 a dialog.
    EXPECT_EQ(out[3].type, kZanNpc);
    // The node's value is a whole handle, so the index has to be taken out of it before it is
    // compared.
    EXPECT_EQ(ZandreHandleIndex(uint32_t(out[3].value)), 2);
    EXPECT_TRUE(Query(12, 36, {kCallsGame, Ns("Talks"), Ns("Next"), Ni(0)}, out));
    EXPECT_EQ(out[3].type, kZanDialog);
    EXPECT_EQ(ZandreHandleIndex(uint32_t(out[3].value)), 5);
    // The context exists but the variable does not: the answer is false and the node keeps its 0.
    EXPECT_FALSE(Query(12, 35, {kCallsGame, Ns("Guards"), Ns("Sergeant"), Ni(0)}, out));
    EXPECT_EQ(out[3].value, 0) << "an undeclared variable writes nothing";
}

TEST_F(ZandreEngineCallsTest, AlignmentCallsChangeGroupsAndRelationsAndRefuseUnknownNames)
{
    // Two characters of one alignment in different groups, so a change that reached beyond group 6
    // would show on the second.
    m_agents.GetAgent(1)->Group = 6;
    m_agents.GetAgent(1)->m_alignment = m_alignments.FindAlignment("Villagers")->Id;
    m_agents.GetAgent(2)->Group = 7;
    m_agents.GetAgent(2)->m_alignment = m_alignments.FindAlignment("Villagers")->Id;
    EXPECT_TRUE(Call(12, 34, {kCallsGame, Ni(6), Ns("Ghouls")}));
    EXPECT_EQ(m_agents.GetAgent(1)->m_alignment, m_alignments.FindAlignment("Ghouls")->Id);
    EXPECT_EQ(m_agents.GetAgent(2)->m_alignment, m_alignments.FindAlignment("Villagers")->Id);
    // Replaces the relation that came from the alignment file's lines with 77.
    EXPECT_TRUE(Call(12, 40, {kCallsGame, Ns("Villagers"), Ns("Ghouls"), Ni(77)}));
    EXPECT_EQ(m_alignments.GetRelation(m_alignments.FindAlignment("Villagers"), m_alignments.FindAlignment("Ghouls")),
              77);
    // Names the alignments lack: a message, and nothing changes.
    EXPECT_FALSE(Call(12, 34, {kCallsGame, Ni(6), Ns("Nobody")}));
    EXPECT_EQ(m_agents.GetAgent(1)->m_alignment, m_alignments.FindAlignment("Ghouls")->Id);
    // The unknown name is tried in either place, and each time the relation stays at 77.
    EXPECT_FALSE(Call(12, 40, {kCallsGame, Ns("Villagers"), Ns("Nobody"), Ni(1)}));
    EXPECT_FALSE(Call(12, 40, {kCallsGame, Ns("Nobody"), Ns("Ghouls"), Ni(1)}));
    EXPECT_EQ(m_alignments.GetRelation(m_alignments.FindAlignment("Villagers"), m_alignments.FindAlignment("Ghouls")),
              77);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"log Unknown alignment in change group alignment Nobody",
                                                   "log Unknown alignment in set alignment relation (Nobody)",
                                                   "log Unknown alignment in set alignment relation (Nobody)"}));
}

TEST_F(ZandreEngineCallsTest, AnEggGroupHatchesUnderTheAlignmentTheStoryNames)
{
    CEggManager eggs;
    for (int32_t group : {8, 9, 8})
        eggs.AddEgg(10, 10, 0, group, 0, 0, 0, false);
    g_EggManager = &eggs;
    // Tells for each egg, in index order, whether its active flag is still set.
    const auto active = [&] {
        std::vector<bool> flags;
        for (int32_t i = 0; i < eggs.Count(); ++i)
            flags.push_back((eggs.Egg(i).flags & kEggActive) != 0);
        return flags;
    };
    EXPECT_FALSE(Call(12, 26, {kCallsGame, Ni(8), Ns("Nobody")}));
    // The name is checked before any egg is touched, so a refused call leaves even group 8 active.
    EXPECT_EQ(active(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"log Unknown alignment in set egg group (Nobody)"});
    EXPECT_TRUE(Call(12, 26, {kCallsGame, Ni(8), Ns("Ghouls")}));
    // The eggs of group 8 have lost their active flag; group 9's egg between them keeps its own.
    EXPECT_EQ(active(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(TakeLog().empty());
    g_EggManager = nullptr;
}

TEST_F(ZandreEngineCallsTest, CallFiftySwitchesTheSightTestsThatMuffleUnseenAgents)
{
    const bool old = g_VisualizerSightTests;
    // Anything but 0 switches the tests on, -3 included.
    for (const auto& [value, on] : {std::pair{0, false}, std::pair{1, true}, std::pair{-3, true}, std::pair{0, false}}) {
        SCOPED_TRACE(value);
        // Starts from the opposite state, so a call that changed nothing would fail the check.
        g_VisualizerSightTests = !on;
        EXPECT_TRUE(Call(12, 50, {kCallsGame, Ni(value)}));
        EXPECT_EQ(g_VisualizerSightTests, on);
    }
    // This global is not among those the fixture puts back, so the test restores it itself.
    g_VisualizerSightTests = old;
}

TEST_F(ZandreEngineCallsTest, CallTwentyOneSetsTheRenderersModeSetting)
{
    // Keeps the values it is given in order, on top of a renderer that draws nothing.
    class ModeRenderer : public NullRenderer {
    public:
        void SetModeSetting(int32_t value) override { modes.push_back(value); }
        std::vector<int32_t> modes;
    } renderer;
    VorskedRenderer* const old = g_VorskedRenderer;
    // Without a renderer the call has nothing to set and must still answer true.
    g_VorskedRenderer = nullptr;
    EXPECT_TRUE(Call(12, 21, {kCallsGame, Ni(0)}));
    g_VorskedRenderer = &renderer;
    EXPECT_TRUE(Call(12, 21, {kCallsGame, Ni(0)}));
    EXPECT_TRUE(Call(12, 21, {kCallsGame, Ni(1)}));
    // Put back before the check, because the renderer is a local that ends with this test.
    g_VorskedRenderer = old;
    EXPECT_EQ(renderer.modes, (std::vector<int32_t>{0, 1}));
}

TEST_F(ZandreEngineCallsTest, StatisticsQueriesReadTheCurrentPartyMember)
{
    auto member = std::make_unique<CAgent>();
    member->StateFlags |= SF_PartyMember;
    auto stats = std::make_unique<CCharacterStatistics>();
    stats->BaseStrength = 20;
    stats->BaseDexterity = 14;
    stats->BaseIntelligence = 11;
    stats->BaseMaxStamina = 30;
    stats->BaseHp = 25;
    stats->BaseMana = 9;
    stats->BaseLevel = 2;
    stats->Level = 2;
    stats->Experience = 1500;
    stats->BaseResistanceToFire = 7;
    // Kept because the character takes over the statistics below, while the checks still need to
    // read them.
    CCharacterStatistics* s = stats.get();
    member->m_statistics = std::move(stats);
    member->ClassValues.CurrentWeight = 33;
    // The sword rolls 2 dice of 6 and adds 1, so 3 to 13. The dagger's dice have no sides, which
    // leaves only its 2.
    CItemStatistic sword, dagger;
    sword.numDice = 2;
    sword.diceType = 6;
    sword.diceAdd = 1;
    dagger.numDice = 3;
    dagger.diceType = 0;
    dagger.diceAdd = 2;
    member->m_equipment[0] = &sword;
    member->m_equipment[4] = &dagger;
    // The party refers to its members by this index, so the character has to be added first.
    const int32_t index = m_agents.AddAgent(std::move(member));
    CPartyManager party;
    party.AddMember(index);
    party.SelectMember(index, 1);
    g_PartyManager = &party;

    struct TStatCase {
        int32_t number;
        std::vector<int32_t> results;
    };
    // Query 57 gives the level, the experience and what is missing to the next level: 8000 - 1500
    // = 6500. Query 66 adds both weapons: 3 + 2 = 5 at least and 13 + 2 = 15 at most.
    const TStatCase cases[] = {
        // Level 2: (27 - 3) * 1000 / 3 = 8000 to reach level 3.
        {57, {2, 1500, 8000 - 1500}},
        {60, {20, 20, 20}},
        {61, {14, 14, 14}},
        {62, {11, 11, 11}},
        {69, {7, 7, 7}},
        // Dice: 2 + 1 and 0 + 2 at least, 12 + 1 and 0 + 2 at most.
        {66, {5, 15}},
        {72, {33, 40}},
    };
    for (const TStatCase& c : cases) {
        SCOPED_TRACE(c.number);
        CZanArgumentDesc out;
        ASSERT_TRUE(Query(12, c.number, {kCallsGame, Ni(-1), Ni(-1), Ni(-1)}, out));
        // Node 0 is the game, so the results start at node 1. A case with two results leaves its
        // third node unchecked.
        for (size_t i = 0; i < c.results.size(); ++i)
            EXPECT_EQ(out[int32_t(i) + 1].value, c.results[i]) << "a" << i + 1;
    }
    CZanArgumentDesc out;
    ASSERT_TRUE(Query(12, 58, {kCallsGame, Ni(-1), Ni(-1), Ni(-1)}, out));
    // The expected values come from the statistics object, as the test did not set Hp and
    // MaxHitpoints itself; the 25 is BaseHp.
    EXPECT_EQ(out[1].value, s->Hp);
    EXPECT_EQ(out[2].value, s->MaxHitpoints);
    EXPECT_EQ(out[3].value, 25);
    // Without a current party member every result is 0 and the query true.
    m_agents.GetAgent(index)->StateFlags &= ~uint32_t(SF_PartyMember);
    ASSERT_TRUE(Query(12, 60, {kCallsGame, Ni(-1), Ni(-1), Ni(-1)}, out));
    EXPECT_EQ((std::vector<int32_t>{out[1].value, out[2].value, out[3].value}), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_FALSE(Query(12, 75, {kCallsGame, Ni(-1)}, out));
}

TEST_F(ZandreEngineCallsTest, GameCallsReachTheEndOfTheGameTheCutScenesAndAgentZero)
{
    int ended = 0;
    // The hook is a lambda without captures and cannot see the local counter. The static pointer
    // gives it a way there and is set again on each run.
    static int* s_ended = nullptr;
    s_ended = &ended;
    g_GameEndHooks.endToMainMenu = [] { ++*s_ended; };
    // Scene and close button are globals the calls change; both are put back at the end.
    const int savedScene = g_PendingCutScene;
    struct TGameCase {
        int32_t number;
        std::vector<TZanArgument> nodes;
        bool answer;
        std::vector<std::string> log;
    };
    // Cut-scene 2 is taken and 3 refused, so 2 has to be the one still pending afterwards. Call
    // 103 fails here because no party has been set up.
    const TGameCase cases[] = {
        {94, {kCallsGame}, true, {}},
        {105, {kCallsGame, Ni(2)}, true, {}},
        {105, {kCallsGame, Ni(3)}, false, {"log Zandre call 12:105: no cut-scene 3"}},
        {108, {kCallsGame, Ni(1)}, true, {}},
        {103, {kCallsGame, Ni(1)}, false, {"log Zandre call 12:103: no agent 1 or no controlled party member"}},
        {88, {kCallsGame, Ni(0)}, true, {}},
        {76, {kCallsGame, Ni(0)}, true, {}},
    };
    const bool closeDefault = g_DialogPlateCloseButton;
    // Set to true first, so that the calls have something to switch off.
    g_DialogPlateCloseButton = true;
    for (const TGameCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Call(12, c.number, c.nodes), c.answer);
        EXPECT_EQ(TakeLog(), c.log);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(m_agents.RespawnEnabled, 0);
    EXPECT_EQ(g_PendingCutScene, 2);
    // Call 108 with 1 sets this bit on character 0, and the call with 0 below clears it again.
    EXPECT_NE(m_agents.GetAgent(0)->ExtraFlags & 0x20u, 0u);
    EXPECT_FALSE(g_DialogPlateCloseButton) << "no conversation runs: the next one starts without a close button";
    EXPECT_TRUE(Call(12, 108, {kCallsGame, Ni(0)}));
    EXPECT_EQ(m_agents.GetAgent(0)->ExtraFlags & 0x20u, 0u);
    g_DialogPlateCloseButton = closeDefault;
    g_PendingCutScene = savedScene;
}

} // namespace

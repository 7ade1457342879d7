// The router between the story and the game: the suspended flag, the fixed
// answers of the modules, the start-up with its fallback and its fatal end,
// and a story that calls and queries the game through it.
#include "core/Hook.h"
#include "core/StoryEvents.h"
#include "story/Zandre.h"
#include "story/ZandreRouter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ZandreRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateZandreRouter();
        ZandreCallsSuspended = 0;
        g_ZandreEvents.Clear();
        Zandre.Reset();
        std::filesystem::create_directories("storyeditor");
    }
    void TearDown() override
    {
        ZandreCallsSuspended = 0;
        g_ZandreEvents.Clear();
        Zandre.Reset();
    }

    static bool Call(int32_t module, int32_t number, std::initializer_list<TZanArgument> nodes)
    {
        CZanArgumentDesc list;
        for (const TZanArgument& node : nodes)
            list.Add(node);
        return ZandreCallCallback(MakeZandreFunctionId(module, 0, number), list);
    }
    static bool Query(int32_t module, int32_t number)
    {
        CZanArgumentDesc list;
        list.Add(TZanArgument::Handle(module < 14 ? module : 12, 0));
        return ZandreQueryCallback(MakeZandreFunctionId(module, 0, number), list);
    }

    TempDir m_dir;
    CHookSnapshot m_hooks;
};

const TZanArgument kGame = TZanArgument::Handle(kZanGame, 0);

TEST_F(ZandreRouterTest, TheSuspendedFlagHoldsEveryCallButItsOwn)
{
    EXPECT_TRUE(Call(12, 86, {kGame, TZanArgument::Int(0)}));
    EXPECT_EQ(ZandreCallsSuspended, 1);
    // Held calls answer true and do nothing: the echo raises no event.
    EXPECT_TRUE(Call(12, 46, {kGame, TZanArgument::String("held")}));
    EXPECT_TRUE(Call(9, 1, {}));
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
    // Queries still answer.
    EXPECT_FALSE(Query(6, 1));
    EXPECT_TRUE(Query(9, 1));
    EXPECT_TRUE(Call(12, 86, {kGame, TZanArgument::Int(1)}));
    EXPECT_EQ(ZandreCallsSuspended, 0);
    EXPECT_TRUE(Call(12, 46, {kGame, TZanArgument::String("heard")}));
    ASSERT_EQ(g_ZandreEvents.Events().size(), 1u);
    EXPECT_EQ(g_ZandreEvents.Events()[0].kind, EStoryEvent::kGameEvent7);
    EXPECT_EQ(g_ZandreEvents.Events()[0].text, "heard");
}

TEST_F(ZandreRouterTest, ModulesGiveTheirFixedAnswers)
{
    struct TModuleCase {
        int32_t module;
        bool call;
        bool query;
    };
    // 14 and 15 are module 0; 9 refuses calls; dialogs and dialog flags
    // refuse queries; object classes, arithmetic and the engine take every
    // call beyond their own.
    const TModuleCase cases[] = {{0, true, true},   {3, true, true},   {8, true, true},  {9, false, true},
                                 {14, true, true},  {15, true, true},  {6, true, false}, {11, true, false},
                                 {10, true, true},  {13, true, false}, {12, true, false}};
    for (const TModuleCase& c : cases) {
        SCOPED_TRACE(c.module);
        // Number 999 is no call of any built module.
        EXPECT_EQ(Call(c.module, 999, {}), c.call);
        EXPECT_EQ(Query(c.module, 999), c.query);
    }
    ZandreCallsSuspended = 1;
    EXPECT_TRUE(Call(14, 86, {kGame, TZanArgument::Int(1)})) << "module 14 is not the engine";
    EXPECT_EQ(ZandreCallsSuspended, 1);
}

TEST_F(ZandreRouterTest, InitWithoutAStoryOnlyRegistersTheCallbacks)
{
    EXPECT_TRUE(InitZandre(nullptr));
    EXPECT_FALSE(Zandre.HasStory());
}

TEST_F(ZandreRouterTest, StartUpFallsBackToNoStoryAndEndsWhenBothFail)
{
    WriteTextFile("storyeditor/story.kel", "var started = 0\non 12:1 (game) {\n started = \n}\n");
    WriteTextFile("storyeditor/nostory.kel", "var fallback = 1\n");
    testing::internal::CaptureStderr();
    StartZandre(true);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Zandre error is storyeditor\\story.kel(4): expected a value"), std::string::npos)
        << printed;
    ASSERT_TRUE(Zandre.HasStory());
    EXPECT_NE(Zandre.Global("fallback"), nullptr);
    const std::vector<std::string> boxes = ShownBoxTexts(true);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Can't compile zandre | using nostory.kel");

    // A single-map game takes the fallback at once.
    WriteTextFile("storyeditor/story.kel", "var whole = 1\n");
    StartZandre(false);
    EXPECT_NE(Zandre.Global("fallback"), nullptr);
    StartZandre(true);
    EXPECT_NE(Zandre.Global("whole"), nullptr);

    // Both broken: the errors are printed, then the fatal message.
    WriteTextFile("storyeditor/story.kel", "on 4:1 (\n");
    WriteTextFile("storyeditor/nostory.kel", "var x = \"\n");
    testing::internal::CaptureStderr();
    const FatalResult fatal = CatchFatal([] { StartZandre(true); });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Error starting zandre");
    EXPECT_NE(errors.find("storyeditor\\story.kel(2)"), std::string::npos) << errors;
    EXPECT_NE(errors.find("storyeditor\\nostory.kel(1): unterminated string"), std::string::npos) << errors;
}

TEST_F(ZandreRouterTest, AStoryCallsAndQueriesTheGameThroughTheRouter)
{
    WriteTextFile("storyeditor/story.kel", R"(var order = 0
var echoed = ""
var refused = 0
on 12:1 (game, mode) {
    order = order * 10 + 1
    call 12:46(game, "echo")
    call 12:86(game, 0)
    call 12:46(game, "held")
    call 12:86(game, 1)
    refused = not query 6:1(game)
}
on 12:4 (game, hour) { order = order * 10 + 4 }
on 12:7 (game, text) { order = order * 10 + 7  echoed = text }
)");
    ASSERT_TRUE(InitZandre("storyeditor\\story.kel"));
    g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc& args) { Zandre.Event(id, args); };
    RaiseGameStartedEvent(1);
    RaiseHourEvent(9);
    g_ZandreEvents.Flush();
    EXPECT_EQ(Zandre.Global("order")->value, 147) << "the echo goes out after the hour, in the same flush";
    EXPECT_EQ(Zandre.Global("echoed")->text, "echo");
    EXPECT_EQ(Zandre.Global("refused")->value, 1);
    EXPECT_EQ(ZandreCallsSuspended, 0);
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
}

// A story whose handler makes the game raise its own event again runs its
// loop in one tick no more than the queue allows: the loop ends with a
// message naming the story file and the line of the call, and the story goes
// on with the next tick.
TEST_F(ZandreRouterTest, AStoryThatLoopsAcrossEventsIsStoppedWithItsFileAndLine)
{
    WriteTextFile("storyeditor/story.kel", R"(var echoes = 0
var hours = 0
on 12:7 (game, text) {
    echoes = echoes + 1
    call 12:46(game, text)
}
on 12:4 (game, hour) { hours = hours + 1 }
)");
    ASSERT_TRUE(InitZandre("storyeditor\\story.kel"));
    g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc& args) { Zandre.Event(id, args); };
    g_StoryEventHooks.raisingPlace = ZandreRaisingPlace;
    g_StoryEventHooks.cascadeCut = ZandreCascadeCut;
    RaiseGameEvent7("round and round");
    RaiseHourEvent(9);
    testing::internal::CaptureStderr();
    g_ZandreEvents.Flush();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
    EXPECT_EQ(Zandre.Global("echoes")->value, CZandreEventQueue::kMaxCascadeDeliveries);
    EXPECT_EQ(Zandre.Global("hours")->value, 1);
    EXPECT_EQ(errors, "Zandre error is storyeditor\\story.kel(5): event 12:7 raised again and again: stopped after "
                      "10000 events in one tick\n");
    RaiseHourEvent(10);
    g_ZandreEvents.Flush();
    EXPECT_EQ(Zandre.Global("hours")->value, 2) << "the story goes on";
}

} // namespace

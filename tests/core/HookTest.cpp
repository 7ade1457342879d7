/*
 * Checks hooks through one shared table, g_testHooks: what an empty hook answers, how a call
 * reaches an installed function, how live hooks are listed and how functions are put back. The
 * tests change the same global hooks, so most of them open a CHookSnapshot first, and its end
 * undoes their assignments before the next test. State walks ForEachHook to tell whether a hook is
 * set, empty or not alive.
 */
#include "core/Hook.h"
#include "support/HookRestorer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct TTestHooks {
    static constexpr char kHookTable[] = "hook test";
    KEL_HOOK(twice, int(int value));
    KEL_HOOK(touch, void(int& value));
    KEL_HOOK(make, std::unique_ptr<int>());
};

TTestHooks g_testHooks;

int Twice(int value)
{
    return 2 * value;
}

int Thrice(int value)
{
    return 3 * value;
}

void Touch(int& value)
{
    value = 7;
}

int g_defaultCalls = 0;
int CountDefault(int value)
{
    ++g_defaultCalls;
    return value;
}
// Declared with a function, so its resting state is set, not empty: Reset returns it to
// CountDefault.
THook<int(int)> g_withDefault{"hook test", "with default", &CountDefault};

// "set" or "empty" for the hook of that table and name; "missing" when none lives.
std::string State(const char* table, const char* name)
{
    // Stays "missing" unless a live hook matches both strings, which are compared as text and not
    // by pointer.
    std::string state = "missing";
    ForEachHook([&](const CHookBase& hook) {
        if (std::string(hook.Table()) == table && std::string(hook.Name()) == name)
            state = hook.IsSet() ? "set" : "empty";
    });
    return state;
}

} // namespace

TEST(HookTest, AnEmptyHookDoesNothingAndAnswersAnEmptyValue)
{
    CHookSnapshot snapshot;
    g_testHooks.twice = nullptr;
    g_testHooks.touch = nullptr;
    EXPECT_FALSE(g_testHooks.twice);
    EXPECT_EQ(g_testHooks.twice(5), 0);
    int value = 1;
    g_testHooks.touch(value);
    EXPECT_EQ(value, 1);
    // The empty value of a unique_ptr is null, as that of an int is 0.
    EXPECT_EQ(g_testHooks.make(), nullptr);
}

TEST(HookTest, AnInstalledHookIsCalledWithItsArguments)
{
    CHookSnapshot snapshot;
    g_testHooks.twice = &Twice;
    g_testHooks.touch = &Touch;
    g_testHooks.make = [] { return std::make_unique<int>(4); };
    EXPECT_TRUE(g_testHooks.twice);
    EXPECT_TRUE(g_testHooks.twice == &Twice);
    EXPECT_EQ(g_testHooks.twice(5), 10);
    int value = 1;
    g_testHooks.touch(value);
    EXPECT_EQ(value, 7) << "a reference argument reaches the function";
    EXPECT_EQ(*g_testHooks.make(), 4);
}

TEST(HookTest, EveryLiveHookIsListedWithItsTableAndName)
{
    CHookSnapshot snapshot;
    g_testHooks.twice = &Twice;
    g_testHooks.touch = nullptr;
    EXPECT_EQ(State("hook test", "twice"), "set");
    EXPECT_EQ(State("hook test", "touch"), "empty");
    EXPECT_EQ(State("hook test", "with default"), "set");
    {
        THook<void()> local{"hook test", "local"};
        EXPECT_EQ(State("hook test", "local"), "empty");
    }
    EXPECT_EQ(State("hook test", "local"), "missing") << "a hook that ends leaves the list";
}

TEST(HookTest, CopiesAreHooksOfTheirOwnAndAssignmentTakesTheFunctionOnly)
{
    CHookSnapshot snapshot;
    g_testHooks.twice = &Twice;
    {
        // The copied hooks carry the functions but are listed on their own, so two hooks named
        // "twice" are alive inside this block.
        TTestHooks copy = g_testHooks;
        EXPECT_EQ(copy.twice(2), 4);
        copy.twice = &Thrice;
        EXPECT_EQ(g_testHooks.twice(2), 4) << "changing a copy leaves the table alone";
        g_testHooks = copy;
        EXPECT_STREQ(g_testHooks.twice.Name(), "twice");
    }
    // Thrice came over from the copy and stays after the copy has ended: 3 * 2 = 6.
    EXPECT_EQ(g_testHooks.twice(2), 6);
    int listed = 0;
    ForEachHook([&](const CHookBase& hook) { listed += std::string(hook.Name()) == "twice"; });
    EXPECT_EQ(listed, 1) << "the copy left the list when it ended";
}

TEST(HookTest, ASnapshotPutsBackEveryFunctionAndResetRestoresTheDeclaredOne)
{
    // Set before the snapshot, so Twice is what comes back: twice(1) gives 2 below, where Thrice
    // would give 3. No outer snapshot covers this test, so its last line empties the hook by hand.
    g_testHooks.twice = &Twice;
    {
        CHookSnapshot snapshot;
        g_testHooks.twice = &Thrice;
        g_withDefault = nullptr;
        EXPECT_EQ(g_withDefault(3), 0);
    }
    EXPECT_EQ(g_testHooks.twice(1), 2);
    g_defaultCalls = 0;
    EXPECT_EQ(g_withDefault(3), 3);
    EXPECT_EQ(g_defaultCalls, 1);
    g_withDefault = nullptr;
    g_withDefault.Reset();
    EXPECT_EQ(g_withDefault(4), 4);
    g_testHooks.twice = nullptr;
}

TEST(HookTest, TheTestProgramsPutBackTheHooksATestInstalled)
{
    CHookSnapshot snapshot;
    g_testHooks.twice = nullptr;
    // Not appended to the program's listeners, so the test makes both listener calls itself and
    // the unique_ptr frees the object.
    const std::unique_ptr<testing::TestEventListener> restorer(NewHookRestorer());
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    restorer->OnTestStart(test);
    g_testHooks.twice = &Twice;
    g_withDefault = nullptr;
    {
        // Born after OnTestStart and gone before OnTestEnd, so the restorer must not touch it when
        // it puts functions back.
        THook<void()> made{"hook test", "made during the test"};
        made = [] {};
    }
    restorer->OnTestEnd(test);
    EXPECT_FALSE(g_testHooks.twice);
    EXPECT_EQ(g_withDefault.Get(), &CountDefault);
}

// The full-screen menu base: opening and the two-step close, input passed to
// the placed controls relative to their points, the shared timed update.
#include "gui/BMControl.h"
#include "menus/FullScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A global, because the controls that write to it are created inside Build, where a test can't
// hand them a log of its own.
std::vector<std::string> g_fullScreenLog;

// Notes each call with its arguments and returns -1, the answer of a control that didn't react.
// The screen must still report such input as taken.
class CLoggingControl final : public CBMControl {
public:
    int MouseDown(int button, int x, int y) override { return Log("down", button, x, y); }
    int MouseUp(int button, int x, int y) override { return Log("up", button, x, y); }
    int MouseMove(int x, int y) override { return Log("move", 0, x, y); }
    int HotkeyTest(int key, int modifiers) override { return Log("hotkey", key, modifiers, 0); }
    int KeyChar(int character, int data) override { return Log("char", character, data, 0); }
    int KeyBindingInput(int key, int modifiers) override { return Log("keyup", key, modifiers, 0); }
    void Draw(VorskedRenderer*, int x, int y, int* depth, int, int) override
    {
        // The depth is logged before it is lowered. The second control's entry then shows whether
        // the screen passes the same counter on from one control to the next.
        Log("draw", x, y, *depth);
        --*depth;
    }
    void DrawToSurface(CBMSurface*, int, int, int) override {}
    int Refresh() override { return Log("refresh", 0, 0, 0); }
    int HitTest(int, int) override { return 0; }

private:
    static int Log(const char* what, int a, int b, int c)
    {
        // Each entry has three numbers, with 0 for those that a call doesn't have, so "hotkey 65 4
        // 0" is key 65 with modifiers 4.
        g_fullScreenLog.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                                  std::to_string(c));
        return -1;
    }
};

class CCountingScreen final : public CFullScreen {
public:
    // Frees the controls when a test ends with the menu still open, in which case Teardown has not
    // run.
    ~CCountingScreen() override { DestroyEntries(); }
    void Build() override
    {
        ++builds;
        // The two points differ in both coordinates, so input passed on with the wrong control's
        // point would show. The second control has no name, which the search by name must cope
        // with.
        AddControl(new CLoggingControl, 0, 250, "Probe");
        AddControl(new CLoggingControl, 30, 40, nullptr);
    }
    void Teardown() override
    {
        ++teardowns;
        DestroyEntries();
    }
    int builds = 0;
    int teardowns = 0;
};

// A global, because the menu takes its clock as a plain function.
uint32_t g_fullScreenNow = 0;
uint32_t FullScreenTestClock()
{
    return g_fullScreenNow;
}

class FullScreenTest : public testing::Test {
protected:
    // The timer's stamp is shared by all full-screen menus, so it is reset after the clock is
    // swapped. A stamp from another clock would make the first tick compare unrelated times.
    FullScreenTest() : m_oldClock(SetFullScreenClock(FullScreenTestClock))
    {
        ResetFullScreenTimer();
        g_fullScreenLog.clear();
    }
    ~FullScreenTest() override
    {
        // The former clock goes back first, then the timer is reset for whoever uses it next.
        SetFullScreenClock(m_oldClock);
        ResetFullScreenTimer();
    }
    TFullScreenClock m_oldClock;
};

TEST_F(FullScreenTest, OpeningTwiceKeepsThePageAndACloseWaitsForTheTick)
{
    CCountingScreen screen;
    EXPECT_FALSE(screen.RequestClose()) << "a closed menu takes no request";
    EXPECT_FALSE(screen.CloseRequested());
    EXPECT_TRUE(screen.Open());
    // The second Open succeeds but doesn't build again, so the entries stay at 2 and not 4.
    EXPECT_TRUE(screen.Open());
    EXPECT_EQ(screen.builds, 1);
    EXPECT_TRUE(screen.JustOpened());
    ASSERT_EQ(screen.Entries().size(), 2u);
    EXPECT_TRUE(screen.RequestClose());
    EXPECT_TRUE(screen.IsActive()) << "the close waits for the tick";
    // The tick carries out the close: it tears the page down and clears the request, so the menu
    // can be opened again with a fresh Build.
    screen.Tick(1);
    EXPECT_FALSE(screen.IsActive());
    EXPECT_FALSE(screen.CloseRequested());
    EXPECT_EQ(screen.teardowns, 1);
    EXPECT_TRUE(screen.Entries().empty());
    screen.Open();
    EXPECT_EQ(screen.builds, 2);
}

// No hit test picks a control: each one gets the input with its own point subtracted. For the
// click at (400, 260), the control at (0, 250) sees (400, 10) and the one at (30, 40) sees (370,
// 220).
TEST_F(FullScreenTest, InputReachesEveryControlRelativeToItsPointOnlyWhileOpen)
{
    CCountingScreen screen;
    struct Case {
        const char* what;
        int (*send)(CFullScreen&);
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"mouse down", [](CFullScreen& s) { return s.MouseDown(0, 400, 260); }, {"down 0 400 10", "down 0 370 220"}},
        {"mouse up", [](CFullScreen& s) { return s.MouseUp(1, 400, 260); }, {"up 1 400 10", "up 1 370 220"}},
        {"mouse move", [](CFullScreen& s) { return s.MouseMove(30, 250); }, {"move 0 30 0", "move 0 0 210"}},
        {"key down", [](CFullScreen& s) { return s.KeyDown(0x41, 4); }, {"hotkey 65 4 0", "hotkey 65 4 0"}},
        {"character", [](CFullScreen& s) { return s.Char('a', 7); }, {"char 97 7 0", "char 97 7 0"}},
        {"key up", [](CFullScreen& s) { return s.KeyUp(27, 1); }, {"keyup 27 1 0", "keyup 27 1 0"}},
    };
    // The first pass runs on the closed menu, where the same calls must return 0 and reach no
    // control.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fullScreenLog.clear();
        EXPECT_EQ(c.send(screen), 0);
        EXPECT_TRUE(g_fullScreenLog.empty());
    }
    screen.Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fullScreenLog.clear();
        EXPECT_EQ(c.send(screen), 1) << "taken though no control reacted";
        EXPECT_EQ(g_fullScreenLog, c.seen);
    }
    g_fullScreenLog.clear();
    screen.Draw();
    // Drawing passes each control's own point. The depth starts at 0 and arrives at the second
    // control as -1, after the first has lowered it.
    EXPECT_EQ(g_fullScreenLog, (std::vector<std::string>{"draw 0 250 0", "draw 30 40 -1"}));
}

TEST_F(FullScreenTest, TimedUpdatesComeMoreThanTwentyMillisecondsApartAndBeforeTheClose)
{
    CCountingScreen screen;
    screen.Open();
    const auto refreshes = [] {
        int n = 0;
        // rfind with position 0 is a test for the beginning of the entry. With two controls on the
        // page, one timed update adds 2.
        for (const std::string& line : g_fullScreenLog)
            n += line.rfind("refresh", 0) == 0;
        return n;
    };
    g_fullScreenNow = 1000;
    screen.Tick(1);
    EXPECT_EQ(refreshes(), 0) << "the first tick takes the stamp";
    g_fullScreenNow = 1015;
    screen.Tick(1);
    EXPECT_EQ(refreshes(), 0);
    g_fullScreenNow = 1020;
    screen.Tick(1);
    EXPECT_EQ(refreshes(), 0) << "exactly 20 ms is not more";
    // 21 ms after the stamp of 1000. The ticks at 1015 and 1020 did no update and must not have
    // moved the stamp, or this one would come only 1 ms after the last.
    g_fullScreenNow = 1021;
    screen.Tick(1);
    EXPECT_EQ(refreshes(), 2);
    g_fullScreenNow = 1050;
    // The tick at 1050 has both an update due, 29 ms after the last, and a close to carry out.
    // With the teardown first there would be no controls left to refresh, and the count would stay
    // at 2.
    screen.RequestClose();
    screen.Tick(1);
    EXPECT_EQ(refreshes(), 4) << "the update runs before the teardown";
    EXPECT_FALSE(screen.IsActive());
}

TEST_F(FullScreenTest, EntriesAreFoundByNameWithoutRegardToCase)
{
    CCountingScreen screen;
    screen.Open();
    ASSERT_NE(screen.FindEntryByName("PROBE"), nullptr);
    EXPECT_EQ(screen.FindEntryByName("probe")->y, 250);
    // This search also passes the entry without a name, and that entry must not match a null name
    // either, as the next check shows.
    EXPECT_EQ(screen.FindEntryByName("other"), nullptr);
    EXPECT_EQ(screen.FindEntryByName(nullptr), nullptr);
}

} // namespace

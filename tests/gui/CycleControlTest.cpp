// The cycle tab, cycle, multi-control, sub-window and space-fill controls.
#include "ControlTestSupport.h"

#include "gui/BMCycleControl.h"
#include "gui/BMSubWindowControl.h"
#include "gui/BMSurface.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

class CycleTest : public ControlTest {
protected:
    // The control gets the fixture's shared log, so one list shows the order in which several
    // children were asked.
    ScriptedControl* Child(const char* tag, int answer = 0, int width = 10, int height = 10)
    {
        tags.push_back(tag);
        auto* child = new ScriptedControl(&log, tags.back().c_str(), answer);
        child->SetSize(width, height);
        return child;
    }

    std::vector<std::string> log;
    // A deque leaves its existing strings in place when one is added at the end, so the c_str()
    // pointers given out earlier stay valid.
    std::deque<std::string> tags;
};

} // namespace

TEST_F(CycleTest, CycleTabStepsThroughItsPages)
{
    // Scripted controls ignore where a point lies and would take any click, so they start out
    // refusing with -1.
    ScriptedControl* up = Child("up", -1);
    ScriptedControl* down = Child("down", -1);
    auto* cycle = new CBMCycleTabControl(up, down);
    cycle->SetUpPosition(0, 0);
    // With 10 by 10 children, 25, 5 is the down control's 5, 5, and 5, 25 is the page's 5, 5.
    cycle->SetDownPosition(20, 0);
    cycle->SetPagePosition(0, 20);
    std::vector<ScriptedControl*> pages;
    for (const char* tag : {"p0", "p1", "p2"}) {
        pages.push_back(Child(tag, -1));
        cycle->AddPage(pages.back());
    }
    // The GUI manager must have the tab as its root before the clicks below, which are sent
    // through g_BMGui.
    SetRoot(cycle);

    struct Step {
        const char* name;
        ScriptedControl* answering;
        int x, y;
        int current;
    } steps[] = {
        {"down", down, 25, 5, 1}, {"down", down, 25, 5, 2}, {"down wraps", down, 25, 5, 0},
        {"up wraps", up, 5, 5, 2}, {"up", up, 5, 5, 1},     {"on the page", nullptr, 5, 25, 1},
    };
    // Just the control named in the step accepts, and it refuses again afterwards. The page goes
    // 0, 1, 2, 0 with down, then 2, 1 with up; the last click is taken by nobody and leaves page
    // 1.
    for (const Step& s : steps) {
        if (s.answering)
            s.answering->answer = 0;
        g_BMGui->MouseDown(0, s.x, s.y);
        g_BMGui->MouseUp(0, s.x, s.y);
        EXPECT_EQ(cycle->Current(), s.current) << s.name;
        if (s.answering)
            s.answering->answer = -1;
    }
    pages[1]->answer = 0;
    log.clear();
    EXPECT_EQ(cycle->MouseDown(0, 5, 25), 0);
    // Page 1 is current and lies at 0, 20, so 5, 25 reaches it as 5, 5. It is the last entry
    // because up and down refused.
    EXPECT_EQ(log.back(), "p1:down 5,5");

    down->answer = 0;
    EXPECT_EQ(cycle->KeyBindingInput(40, 0), 0);
    EXPECT_EQ(cycle->Current(), 2) << "a key the down control takes steps forward";
    down->answer = -1;

    std::vector<uint16_t> buffer(64 * 64, 0);
    CBMSurface surface;
    surface.Init(buffer.data(), 0, 0, 64, 64, 128, 1);
    // The origin is added to each position: down at 3 + 20 = 23, the page at 4 + 20 = 24. Page 1
    // is no longer current and is not drawn.
    cycle->DrawToSurface(&surface, 3, 4, 0);
    EXPECT_EQ(up->drawnX, 3);
    EXPECT_EQ(down->drawnX, 23);
    EXPECT_EQ(down->drawnY, 4);
    EXPECT_EQ(pages[2]->drawnY, 24);
    EXPECT_EQ(pages[1]->surfaceDraws, 0);
    int depth = 0;
    cycle->Draw(nullptr, 3, 4, &depth, 0, 0);
    EXPECT_EQ(down->drawnX, 23) << "both paths place the controls alike";
    // The size spans the children: down ends at 20 + 10 across, the page at 20 + 10 downwards.
    EXPECT_EQ(cycle->Width(), 30);
    EXPECT_EQ(cycle->Height(), 30);
}

TEST_F(CycleTest, CycleTabWithoutPagesShowsNone)
{
    ScriptedControl* up = Child("up", 0);
    CBMCycleTabControl cycle(up, Child("down", -1));
    // The up control accepts this release, but with no pages there is nothing to step to and the
    // index stays -1.
    cycle.MouseUp(0, 1, 1);
    EXPECT_EQ(cycle.Current(), -1);
    EXPECT_EQ(cycle.CurrentPage(), nullptr);
    up->answer = -1;
    EXPECT_EQ(cycle.MouseDown(0, 1, 1), -1);
    // Both scripted controls answer 1 wherever the point lies, and the tab reports 1 + 1.
    EXPECT_EQ(cycle.HitTest(1, 1), 2);
}

TEST_F(CycleTest, CycleControlShowsTheNextStateAfterEachClick)
{
    auto* cycle = new CBMCycleControl;
    ScriptedControl* on = Child("on", 0, 10, 10);
    ScriptedControl* off = Child("off", 0, 20, 5);
    cycle->AddState(on);
    cycle->AddState(off);
    SetRoot(cycle);
    // The control starts on state 0, so three clicks over two states give 1, 0, 1.
    const int expected[] = {1, 0, 1};
    for (int current : expected) {
        g_BMGui->MouseDown(0, 3, 3);
        g_BMGui->MouseUp(0, 3, 3);
        EXPECT_EQ(cycle->Current(), current);
    }
    // The third click began on state 0, so "on" received the release before the control moved to
    // "off".
    EXPECT_EQ(log.back(), "on:up 3,3") << "no offset";
    int depth = 0;
    cycle->Draw(nullptr, 0, 0, &depth, 0, 0);
    EXPECT_EQ(cycle->Width(), 20);
    EXPECT_EQ(cycle->Height(), 5);
    off->answer = -1;
    g_BMGui->MouseUp(0, 3, 3);
    EXPECT_EQ(cycle->Current(), 1) << "a release the state ignores keeps it";
    off->answer = 0;
    // An accepted key steps like a click, here from the last state round to 0.
    EXPECT_EQ(cycle->KeyBindingInput(13, 0), 0);
    EXPECT_EQ(cycle->Current(), 0);
    EXPECT_EQ(cycle->MatchName("x"), nullptr);
    CBMCycleControl empty;
    EXPECT_EQ(empty.MouseUp(0, 1, 1), -1);
    EXPECT_EQ(empty.HitTest(1, 1), 0);
}

TEST_F(CycleTest, MultiControlSelectsByWeightedValue)
{
    CBMMultiControl multi;
    // With no controls an event is refused, and selecting by value leaves the index at 0.
    EXPECT_EQ(multi.MouseDown(0, 1, 1), -1);
    multi.SelectByValue(4);
    EXPECT_EQ(multi.Current(), 0);
    ScriptedControl* controls[3] = {Child("w3", 10), Child("w2", 20), Child("w5", 30)};
    multi.AddControl(controls[0], 3);
    multi.AddControl(controls[1], 2);
    EXPECT_EQ(multi.AddControl(controls[2], 5), 3);
    EXPECT_EQ(multi.TotalWeight(), 10);
    struct Case {
        // Weights 3, 2 and 5 split the values into 0 to 2, 3 to 4 and 5 to 9. Values past the
        // total of 10 pick the last control and negative ones the first.
        int value, current;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 2}, {1000, 2}, {-50, 0}};
    for (const Case& c : cases) {
        multi.SelectByValue(c.value);
        EXPECT_EQ(multi.Current(), c.current) << c.value;
        // The answers 10, 20 and 30 show which control the event reached.
        EXPECT_EQ(multi.MouseDown(0, 1, 1), (c.current + 1) * 10) << c.value;
    }
    controls[1]->refreshResult = 6;
    multi.SelectByValue(3);
    EXPECT_EQ(multi.Refresh(), 6);
}

TEST_F(CycleTest, SubWindowShowsItsContentThroughTheWindow)
{
    ScriptedControl* content = Child("content", 0, 300, 300);
    CBMSubWindowControl window(content);
    // The corners are given in reverse order on purpose: the window still measures 110 - 10 = 100
    // by 60 - 10 = 50, with its origin at 10, 10.
    window.SetWindow(110, 60, 10, 10);
    int depth = 0;
    window.Draw(nullptr, 5, 5, &depth, 0, 0);
    EXPECT_EQ(window.Width(), 100);
    EXPECT_EQ(window.Height(), 50);
    EXPECT_EQ(content->drawnX, 15);
    EXPECT_EQ(content->drawnY, 15);
    EXPECT_EQ(window.HitTest(15, 12), 1);
    // The window's origin is taken off the point: 15 - 10 = 5 and 12 - 10 = 2.
    EXPECT_EQ(log.back(), "content:hit 5,2");
    EXPECT_EQ(window.MouseDown(0, 15, 12), 0);
    EXPECT_EQ(log.back(), "content:down 5,2");
    EXPECT_EQ(window.MouseUp(0, 500, 500), 0) << "events are not clipped";

    std::vector<uint16_t> buffer(200 * 100, 0);
    CBMSurface surface;
    surface.Init(buffer.data(), 0, 0, 200, 100, 400, 1);
    window.DrawToSurface(&surface, 5, 5, 0);
    // Without this check the next one would also pass for content that was never drawn.
    ASSERT_NE(content->drawnSurface, nullptr);
    EXPECT_NE(content->drawnSurface, &surface) << "the content draws through a copy";
    EXPECT_EQ(surface.right, 200) << "the caller's surface is unchanged";
}

namespace {

// Fills its clip rectangle, so a test can see the clip it was given.
class FillingControl : public ScriptedControl {
public:
    FillingControl(std::vector<std::string>* log, const char* tag, uint16_t colour, int w, int h)
        : ScriptedControl(log, tag, 0), m_colour(colour)
    {
        SetSize(w, h);
    }
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override
    {
        // The base call records the draw, which the tests read as surfaceDraws and drawnSurface.
        ScriptedControl::DrawToSurface(surface, x, y, state);
        clip[0] = surface->left, clip[1] = surface->top, clip[2] = surface->right, clip[3] = surface->bottom;
        // The full size is requested even where it goes past the clip, so the pixels show whether
        // the clip was kept.
        surface->FillRect(x, y, x + m_width, y + m_height, m_colour);
    }
    int clip[4] = {};

private:
    uint16_t m_colour;
};

} // namespace

TEST_F(CycleTest, SubWindowClipsItsContentOnTheSurface)
{
    std::vector<uint16_t> buffer(200 * 100, 0);
    CBMSurface surface;
    surface.Init(buffer.data(), 0, 0, 200, 100, 400, 1);
    auto* content = new FillingControl(&log, "fill", 0xFFFF, 300, 300);
    CBMSubWindowControl window(content);
    window.SetWindow(10, 10, 110, 60);
    // Drawn at 5, 5, the window covers 15 to 115 across and 15 to 65 down. Right and bottom are
    // exclusive: 114, 64 is painted, 115 and 65 are not.
    window.DrawToSurface(&surface, 5, 5, 0);
    EXPECT_EQ(content->clip[0], 15);
    EXPECT_EQ(content->clip[3], 65);
    EXPECT_EQ(buffer[15 * 200 + 15], 0xFFFF);
    EXPECT_EQ(buffer[64 * 200 + 114], 0xFFFF);
    EXPECT_EQ(buffer[65 * 200 + 114], 0);
    EXPECT_EQ(buffer[64 * 200 + 115], 0);
    EXPECT_EQ(buffer[14 * 200 + 15], 0);
}

TEST_F(CycleTest, SpaceFillDocksAtEachSide)
{
    // `fill` holds left, top, right and bottom, the last two exclusive. For "bottom" on a surface
    // 100 high, the fixed control 20 high goes to 100 - 20 = 80 and the fill gets 0 to 80. The
    // area's 7 is added to the height there, and its 3 to the width for left and right.
    struct Case {
        const char* name;
        int side;
        int fixedX, fixedY;
        int fill[4];
        int width, height;
        int fixedWidth = 200;
    } cases[] = {
        {"bottom", kDockBottom, 0, 80, {0, 0, 200, 80}, 200, 20 + 7},
        {"top", kDockTop, 0, 0, {0, 20, 200, 100}, 200, 20 + 7},
        {"left", kDockLeft, 0, 0, {50, 0, 200, 100}, 50 + 3, 20, 50},
        {"right", kDockRight, 150, 0, {0, 0, 150, 100}, 50 + 3, 20, 50},
        {"right, nothing left to fill", kDockRight, 0, 0, {0, 0, 0, 100}, 200 + 3, 20},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> buffer(200 * 100, 0);
        CBMSurface surface;
        surface.Init(buffer.data(), 0, 0, 200, 100, 400, 1);
        auto* fixed = new FillingControl(&log, "fixed", 0x1234, c.fixedWidth, 20);
        // Larger than the whole surface, so the space left by the fixed control decides what is
        // painted.
        auto* fill = new FillingControl(&log, "fill", 0x4321, 500, 500);
        CBMSpaceFillControl space(fixed, fill);
        space.SetSide(c.side);
        space.SetArea(3, 7);
        space.DrawToSurface(&surface, 0, 0, 0);
        EXPECT_EQ(space.FixedX(), c.fixedX) << c.name;
        EXPECT_EQ(space.FixedY(), c.fixedY) << c.name;
        EXPECT_EQ(space.FillX(), c.fill[0]) << c.name;
        EXPECT_EQ(space.FillY(), c.fill[1]) << c.name;
        EXPECT_EQ(space.FillEndX(), c.fill[2]) << c.name;
        EXPECT_EQ(space.FillEndY(), c.fill[3]) << c.name;
        EXPECT_EQ(space.Width(), c.width) << c.name;
        EXPECT_EQ(space.Height(), c.height) << c.name;
        EXPECT_EQ(buffer[size_t(c.fixedY) * 200 + size_t(c.fixedX)], 0x1234) << c.name;
        // A fixed control 200 wide at the right leaves a fill from 0 to 0, and an empty fill must
        // not be drawn at all.
        const bool fillShown = c.fill[0] < c.fill[2] && c.fill[1] < c.fill[3];
        EXPECT_EQ(fill->surfaceDraws, fillShown ? 1 : 0) << c.name;
        if (fillShown) {
            EXPECT_EQ(buffer[size_t(c.fill[1]) * 200 + size_t(c.fill[0])], 0x4321) << c.name;
            EXPECT_EQ(buffer[size_t(c.fill[3] - 1) * 200 + size_t(c.fill[2] - 1)], 0x4321) << c.name;
        }
    }
}

TEST_F(CycleTest, SpaceFillPassesEventsAtTheDrawnPlaces)
{
    std::vector<uint16_t> buffer(200 * 100, 0);
    CBMSurface surface;
    surface.Init(buffer.data(), 0, 0, 200, 100, 400, 1);
    ScriptedControl* fixed = Child("fixed", -1, 200, 20);
    ScriptedControl* fill = Child("fill", 5, 10, 10);
    CBMSpaceFillControl space(fixed, fill);
    space.SetSide(kDockBottom);
    // This draw comes before the events because it works out the places they are measured from:
    // the fixed control ends up at y 80.
    space.DrawToSurface(&surface, 0, 0, 0);
    log.clear();
    EXPECT_EQ(space.MouseDown(0, 50, 90), 0);
    // Both controls are asked, fixed first: 90 - 80 = 10 for it, while the fill at 0, 0 gets the
    // point unchanged. The fill's 5 comes back as 0 from a press, but as 5 from a move.
    EXPECT_EQ(log, (std::vector<std::string>{"fixed:down 50,10", "fill:down 50,90"}));
    EXPECT_EQ(space.MouseMove(1, 2), 5) << "the fill control's answer";
    EXPECT_EQ(space.KeyChar('k', 0), 0);
    fill->answer = -1;
    EXPECT_EQ(space.MouseUp(0, 1, 1), -1);

    SpriteRecorder recorder;
    int depth = 0;
    space.Draw(&recorder, 0, 0, &depth, 0, 0);
    EXPECT_EQ(fixed->draws + fill->draws, 0) << "nothing is drawn through the renderer";
    EXPECT_EQ(depth, 0);
}

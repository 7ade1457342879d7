// The drag handle's fraction, steps and cancel zone; the text label's
// looks, centring and input; the pop-up submenu tree.
#include "ControlTestSupport.h"

#include "support/FontFixture.h"

#include "gui/BMDragHandleControl.h"
#include "gui/BMTextLabelControl.h"
#include "gui/SubMenu.h"
#include "gui/BMHotkeyLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Shared by the drag handle tests because the change callback is a plain function with no way to
// reach the fixture. Entries stay in call order, and a test that counts reports clears the vector
// first, so that its own setup moves are not counted.
std::vector<float> g_reported;

// The fraction arrives by pointer and is copied at once, so nothing here depends on how long the
// handle keeps the value alive.
void Keep(void*, int32_t, float* fraction)
{
    g_reported.push_back(*fraction);
}

class DragHandleTest : public ControlTest {
protected:
    // A knob `width` wide, 10 high, that takes presses on itself.
    CBMDragHandleControl* Make(int width, int track)
    {
        auto* knob = new ScriptedControl;
        knob->SetSize(width, 10);
        auto* handle = new CBMDragHandleControl(knob, track);
        handle->SetSize(track, 10);
        handle->m_changeCallback = Keep;
        g_reported.clear();
        m_handle.reset(handle);
        return handle;
    }
    std::unique_ptr<CBMDragHandleControl> m_handle;
};

TEST_F(DragHandleTest, PositionsAndFractions)
{
    CBMDragHandleControl* handle = Make(20, 217);
    handle->SetPosition(0.5f);
    // The knob can travel 217 - 20 = 197 pixels. Half of that is 98.5, and the fraction of a pixel
    // is dropped, giving 98.
    EXPECT_EQ(handle->Position(), 98);
    EXPECT_TRUE(g_reported.empty()) << "SetPosition does not report";
    handle->SetPosition(-1.0f);
    EXPECT_EQ(handle->Position(), 0);
    // Comparisons with NaN are false, so a clamp written as "less than 0" would let it through to
    // the pixel position.
    handle->SetPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(handle->Position(), 0) << "a value that is not >= 0 counts as 0";

    // A drag far to the right reports 1.0 once.
    ASSERT_EQ(handle->MouseDown(0, 5, 5), 0);
    EXPECT_TRUE(handle->Dragging());
    // The press was 5 pixels into the knob and that offset is kept, so the pointer at 150 asks for
    // position 145. At 250 it asks for 245, which is clamped to 197.
    handle->MouseMove(150, 5);
    handle->MouseMove(250, 5);
    handle->MouseMove(260, 5);
    EXPECT_EQ(handle->Position(), 197);
    ASSERT_FALSE(g_reported.empty());
    EXPECT_FLOAT_EQ(g_reported.back(), 1.0f);
    // The move to 260 is clamped to 197 as well. The position does not change, so there is no
    // second report of 1.0.
    EXPECT_EQ(std::count(g_reported.begin(), g_reported.end(), 1.0f), 1);
    handle->MouseUp(0, 260, 5);
    EXPECT_FALSE(handle->Dragging());

    // The pixel position is clamped and reported when it changes.
    g_reported.clear();
    // 500 is clamped to 197, where the drag left the knob; -5 is then clamped to 0, a real change,
    // and gives the single report.
    handle->SetPixelPosition(500);
    EXPECT_TRUE(g_reported.empty()) << "already at the end";
    handle->SetPixelPosition(-5);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_FLOAT_EQ(g_reported[0], 0.0f);
}

TEST_F(DragHandleTest, TrackPressesStepByOneKnobWidth)
{
    CBMDragHandleControl* handle = Make(20, 217);
    handle->SetPixelPosition(100);
    // Moving the knob to 100 was itself reported. Without this clear the count below would be 3
    // instead of 2.
    g_reported.clear();
    auto* knob = static_cast<ScriptedControl*>(handle->Knob());
    knob->answer = -1; // the knob takes nothing: presses fall on the track
    // x = 30 lies left of the knob at 100, so a press and release step it back by its width to 80.
    // x = 150 lies right of it and brings it forward to 100 again.
    EXPECT_EQ(handle->MouseDown(0, 30, 5), 0);
    EXPECT_EQ(handle->MouseUp(0, 30, 5), 0);
    EXPECT_EQ(handle->Position(), 80);
    EXPECT_EQ(handle->MouseDown(0, 150, 5), 0);
    EXPECT_EQ(handle->MouseUp(0, 150, 5), 0);
    EXPECT_EQ(handle->Position(), 100);
    EXPECT_EQ(g_reported.size(), 2u);
    EXPECT_EQ(handle->MouseDown(0, 30, 12), -1) << "below the knob's height";
    EXPECT_EQ(handle->MouseDown(1, 30, 5), -1) << "not the left button";
    // Both presses before this were refused, so they left nothing for a release to complete.
    EXPECT_EQ(handle->MouseUp(0, 30, 5), -1) << "no request";
}

TEST_F(DragHandleTest, LeavingTheCancelZoneEndsTheDrag)
{
    CBMDragHandleControl* handle = Make(20, 217);
    handle->SetPixelPosition(60);
    ASSERT_EQ(handle->MouseDown(0, 65, 5), 0);
    // The knob was caught at 65 - 60 = 5 pixels from its left edge, so the pointer at 55 puts it
    // at 50.
    handle->MouseMove(55, 5);
    EXPECT_EQ(handle->Position(), 50);
    // The cancelling move is still answered with 0, as taken. The knob is neither dragged to 0 nor
    // returned to 60, and its mouse state is reset once.
    EXPECT_EQ(handle->MouseMove(-100, 5), 0);
    EXPECT_FALSE(handle->Dragging()) << "100 pixels left of the track cancels";
    EXPECT_EQ(handle->Position(), 50) << "the knob keeps its last position";
    EXPECT_EQ(static_cast<ScriptedControl*>(handle->Knob())->resets, 1);

    // Inside the zone (80 left, 40 below) the drag goes on, clamped at 0.
    ASSERT_EQ(handle->MouseDown(0, 55, 5), 0);
    // Both coordinates sit exactly on the edge of the zone, 80 left of the track and 40 below its
    // height of 10, so the limits are inclusive. The position asked for is -80 - 5 = -85, hence
    // the clamp.
    handle->MouseMove(-80, 50);
    EXPECT_TRUE(handle->Dragging());
    EXPECT_EQ(handle->Position(), 0);
}

TEST_F(DragHandleTest, AKnobAsWideAsTheTrackHasRangeOne)
{
    CBMDragHandleControl* handle = Make(50, 50);
    // 50 - 50 leaves no travel. A range of at least 1 keeps the division that turns a position
    // into a fraction away from zero.
    EXPECT_EQ(handle->Range(), 1);
    handle->SetPosition(0.7f);
    // 0.7 of a range of 1 is cut to 0, not rounded up to 1.
    EXPECT_EQ(handle->Position(), 0);
    handle->SetPixelPosition(9);
    // 9 is clamped to the range, 1, and 1 / 1 is reported as 1.0. The SetPosition before it
    // reported nothing, so this is the sole entry.
    EXPECT_EQ(handle->Position(), 1);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_FLOAT_EQ(g_reported[0], 1.0f);
}

class TextLabelTest : public ControlTest {};

TEST_F(TextLabelTest, LooksFollowStateAndFonts)
{
    FixtureFontTable fonts;
    CFont* normal = &fonts.Plain();
    CFont* disabled = &fonts.Tall();
    // The third font is left null on purpose: it is the one missing when the label is hovered
    // below.
    CBMTextLabelControl label("Hello", normal, normal, nullptr, disabled);
    label.MouseMove(-5, -5);
    SpriteRecorder recorder;
    int depth = 0;
    label.Draw(&recorder, 0, 0, &depth, 0, 0);
    ASSERT_GT(label.Width(), 0);
    EXPECT_TRUE(label.HitTest(1, 1));
    label.MouseMove(1, 1);
    EXPECT_EQ(label.State(), CBMTextLabelControl::kHovered);
    // State and look are separate: the state does become hovered, and just the choice of font
    // falls back.
    EXPECT_EQ(label.ChosenLook(), CBMTextLabelControl::kNormal) << "no hovered font: the normal look";
    label.SetEnabled(0);
    EXPECT_EQ(label.ChosenLook(), CBMTextLabelControl::kDisabled);
    // A disabled label refuses input in each method's own terms: -1 from the mouse handlers, 0
    // hits from HitTest.
    EXPECT_EQ(label.MouseDown(0, 1, 1), -1);
    EXPECT_EQ(label.MouseMove(1, 1), -1);
    EXPECT_EQ(label.HitTest(1, 1), 0);

    CBMTextLabelControl plain("x", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(plain.ChosenLook(), CBMTextLabelControl::kNormal) << "font 21 stands in";
}

TEST_F(TextLabelTest, CentredLabelsDrawAndHitAroundTheirCentre)
{
    FixtureFontTable fonts;
    CBMTextLabelControl label("HOTAWL", &fonts.Plain(), nullptr, nullptr, nullptr);
    label.SetValues(320, -1);
    SpriteRecorder recorder;
    int depth = 0;
    label.Draw(&recorder, 10, 20, &depth, 0, 0);
    const int width = label.Width();
    ASSERT_GT(width, 0);
    ASSERT_FALSE(recorder.draws.empty());
    // The half width is an integer division, so an odd width puts the extra pixel on the right. A
    // label 37 wide would start 18 pixels left of its centre.
    EXPECT_EQ(recorder.draws[0].x, 10 + 320 - width / 2);
    EXPECT_EQ(recorder.draws[0].y, 20);
    // Hit positions are relative to the label, so the draw offset of 10 is absent here. With a
    // width of 37 the columns 302 to 338 would hit, while 301 and 339 would miss.
    EXPECT_EQ(label.HitTest(320 - width / 2, 1), 1);
    EXPECT_EQ(label.HitTest(320 - width / 2 + width - 1, 1), 1);
    EXPECT_EQ(label.HitTest(320 - width / 2 - 1, 1), 0);
    EXPECT_EQ(label.HitTest(320 - width / 2 + width, 1), 0);
}

TEST_F(TextLabelTest, ClicksPlayTheSoundAndKeysCallBack)
{
    FixtureFontTable fonts;
    // A static can be used by a lambda without a capture, which keeps the lambda convertible to a
    // plain function pointer. It outlives the test body, so it is set back to 0 for repeated runs.
    static int calls = 0;
    calls = 0;
    CBMTextLabelControl label("Hello", &fonts.Plain(), nullptr, nullptr, nullptr);
    SpriteRecorder recorder;
    int depth = 0;
    label.Draw(&recorder, 0, 0, &depth, 0, 0);
    label.SetCallback([](void*, int32_t, intptr_t) { ++calls; }, nullptr, 0, 0);
    g_SoundManager->DefineSound(1, 2, 3);
    label.SetClickSound(1, 2, 3, 4);
    ASSERT_EQ(label.MouseDown(0, 1, 1), 0);
    EXPECT_EQ(label.State(), CBMTextLabelControl::kPressed);
    EXPECT_EQ(label.MouseUp(0, 1, 1), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(label.State(), CBMTextLabelControl::kNormal);
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds().back().variant, 4);

    label.SetHotkey(0, 0, 'h');
    EXPECT_EQ(label.KeyChar('h', 0), 1);
    EXPECT_EQ(label.KeyChar('j', 0), -1);
    label.SetHotkey(0x74, kHotkeyCtrl, 0);
    EXPECT_EQ(label.KeyBindingInput(0x74, kHotkeyCtrl), 1);
    // The modifiers have to match as well: the same key without Ctrl is refused.
    EXPECT_EQ(label.KeyBindingInput(0x74, 0), -1);
    // One call each from the click, the character h and the Ctrl combination; the two refused keys
    // added none.
    EXPECT_EQ(calls, 3);
}

std::vector<int> g_menuIds;

class SubMenuTest : public ControlTest {
protected:
    // This also runs after tests that never build the tree, so freeing has to accept that there is
    // none. The tree goes before the base class takes down what the controls rely on.
    void TearDown() override
    {
        FreeSubMenuTestTree();
        ControlTest::TearDown();
    }
};

TEST_F(SubMenuTest, ClicksReachTheEntryUnderThePointer)
{
    FixtureFontTable fonts;
    CFont* font = GuiFont(21);
    ASSERT_NE(font, nullptr);
    const int line = font->LineHeight();
    // Measures the text in the same font as the menu, so the pointer positions below follow the
    // font instead of fixed pixel numbers. The limit of 1024 is wide enough for these short texts
    // to stay on one line.
    auto width = [&](const char* text) {
        const char* cursor = nullptr;
        return font->BreakLine(text, 1024, &cursor, nullptr);
    };
    g_menuIds.clear();
    auto keep = [](int id) { g_menuIds.push_back(id); };
    CSubMenu top("Top", 1, 0, keep);
    // Keeps the root open without the pointer on it, so that Top2 can be reached by the very first
    // update.
    top.m_alwaysOpen = 1;
    CSubMenu top2("Top2", 11, 1, keep);
    CSubMenu a1("A1", 2, 1, keep), a2("A2", 3, 1, keep), a3("A3", 4, 1, keep);
    top.AddChild(&top2);
    top2.AddChild(&a1);
    top2.AddChild(&a2);
    top2.AddChild(&a3);

    // Top2 starts one width of "Top" to the right of 100. A1 and A2 are reached at the same x, one
    // and two line heights further down.
    const int top2X = 100 + width("Top");
    top.Update(100, 100, top2X + 1, 101, 0);
    EXPECT_TRUE(top2.IsOpen());
    // Onto A1, one line below Top2: Top2 stays open on the next update.
    top.Update(100, 100, top2X + 1, 100 + line + 1, 0);
    EXPECT_TRUE(a1.IsOpen());
    top.Update(100, 100, top2X + 1, 100 + line + 1, 0);
    EXPECT_TRUE(top2.IsOpen());
    // A click on A2 while Top2 is open.
    top.Update(100, 100, top2X + 1, 100 + 2 * line + 1, 1);
    // Just the entry under the pointer reports its id. Its open ancestors, with ids 11 and 1, stay
    // silent, and the earlier updates passed 0 for the click.
    EXPECT_EQ(g_menuIds, std::vector<int>{3});
}

TEST_F(SubMenuTest, TestTreeAndPointer)
{
    CSubMenu* root = BuildSubMenuTestTree();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Text(), "Top");
    ASSERT_NE(root->FirstChild(), nullptr);
    EXPECT_STREQ(root->FirstChild()->Text(), "Top2");
    EXPECT_STREQ(root->FirstChild()->NextSibling()->Text(), "Top3");
    EXPECT_EQ(root->FirstChild()->FirstChild()->NextSibling()->Id(), 3);
    // The same pointer comes back while the tree exists, so a caller must not delete it;
    // FreeSubMenuTestTree does that in TearDown.
    EXPECT_EQ(BuildSubMenuTestTree(), root) << "built once";

    CAnimatedPointer pointer;
    pointer.Select(1);
    EXPECT_EQ(pointer.Selected(), 1);
    pointer.Select(3);
    EXPECT_EQ(pointer.Selected(), 1) << "index 3 changes nothing";
}

TEST_F(SubMenuTest, CoverageNeedsAWideSpanInEveryRow)
{
    std::vector<uint16_t> pixels(size_t(80 * 70), 0x1234);
    TSprite* full = CreateSprite16(pixels.data(), 80, 70);
    EXPECT_EQ(SpriteCoversBlock(full, 0, 0), 1);
    // From row 6 exactly 70 - 6 = 64 rows remain, the smallest number that passes; from row 7
    // there are 63.
    EXPECT_EQ(SpriteCoversBlock(full, 0, 6), 1);
    EXPECT_EQ(SpriteCoversBlock(full, 0, 7), 0) << "fewer than 64 rows left";
    // Clears column 40 of row 30. That row is split into runs of 40 and 39 pixels, neither wide
    // enough, and one such row fails the whole block.
    pixels[size_t(30 * 80 + 40)] = 0;
    TSprite* holed = CreateSprite16(pixels.data(), 80, 70);
    EXPECT_EQ(SpriteCoversBlock(holed, 0, 0), 0);
    FreeSprite(&full);
    FreeSprite(&holed);
}

} // namespace

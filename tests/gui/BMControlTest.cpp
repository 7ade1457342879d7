// The control base: clicks, hotkeys, hotkey capture, callbacks by id,
// names and tooltips.
#include "GuiTestUtil.h"

#include "gui/BMGui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a bare control through mouse, key and character input and counts the clicks that reach
// its callback. The callback's data pointer is a Clicks record, so a test can tell both how often
// and with which argument and value it was called. Input calls answer 0 when the control takes the
// event and -1 when it does not. Hotkey capture and the tooltip live in the global GUI manager,
// which the fixture creates for each test. Most tests walk a table of cases with a new control for
// each row, so no press, hover or hotkey carries over.
struct Clicks {
    int count = 0;
    void* data = nullptr;
    int32_t argument = 0;
    intptr_t value = 0;
};

// The count adds up over calls, while argument and value keep just the last call's.
void CountControlClick(void* data, int32_t argument, intptr_t value)
{
    auto* clicks = static_cast<Clicks*>(data);
    ++clicks->count;
    clicks->data = data;
    clicks->argument = argument;
    clicks->value = value;
}

int g_refusals = 0;
// Returning 0 refuses the hotkey. The counter shows whether the check was asked at all, and how
// often.
int RefuseKeys(CBMControl*, int, int, int)
{
    ++g_refusals;
    return 0;
}

// A GUI manager for the test's duration.
class BMControlTest : public testing::Test {
protected:
    void SetUp() override { g_BMGui = new CBMGui(0); }
    void TearDown() override
    {
        // The check is set for all controls, not for one. Left in place, RefuseKeys would make
        // SetHotkey fail in the tests that follow.
        SetHotkeyAssignCheck(nullptr);
        delete g_BMGui;
    }

    // Constructed before SetUp runs, so creating a control must not need the GUI manager.
    TestControl m_control;
    Clicks m_clicks;
};

} // namespace

TEST_F(BMControlTest, ClicksArePressAndReleaseOfTheLeftButton)
{
    // Each event carries the answer expected of it. A Reset uses neither button nor position.
    struct Event {
        enum Kind { Down, Up, Move, Reset } kind;
        int button;
        int x, y;
        int result;
    };
    // A click is a press and a release of button 0, and the release counts wherever it happens. A
    // release without a matching press answers -1. Button 3 is taken on the press but not
    // remembered, so its release answers -1 too. Releasing the right button leaves a left press
    // standing, which can still become a click.
    struct Case {
        const char* name;
        std::vector<Event> events;
        int clicks;
    } cases[] = {
        {"press, move off, release elsewhere",
         {{Event::Down, 0, 1, 1, 0}, {Event::Move, 0, -10000, -10000, 0}, {Event::Up, 0, 50, 50, 0}}, 1},
        {"the right button", {{Event::Down, 1, 1, 1, 0}, {Event::Up, 1, 1, 1, 0}}, 0},
        {"the middle button", {{Event::Down, 2, 1, 1, 0}, {Event::Up, 2, 1, 1, 0}}, 0},
        {"a release without press", {{Event::Up, 0, 1, 1, -1}}, 0},
        {"a second release", {{Event::Down, 0, 1, 1, 0}, {Event::Up, 0, 1, 1, 0}, {Event::Up, 0, 1, 1, -1}}, 1},
        {"a reset between", {{Event::Down, 0, 1, 1, 0}, {Event::Reset, 0, 0, 0, 0}, {Event::Up, 0, 1, 1, -1}}, 0},
        {"an unknown button", {{Event::Down, 3, 1, 1, 0}, {Event::Up, 3, 1, 1, -1}}, 0},
        {"the right button released after a left press",
         {{Event::Down, 0, 1, 1, 0}, {Event::Up, 1, 1, 1, -1}, {Event::Up, 0, 1, 1, 0}}, 1},
    };
    for (const Case& c : cases) {
        TestControl control;
        Clicks clicks;
        control.SetCallback(CountControlClick, &clicks, 3, 4);
        for (const Event& e : c.events) {
            int result = 0;
            switch (e.kind) {
            case Event::Down:
                result = control.MouseDown(e.button, e.x, e.y);
                break;
            case Event::Up:
                result = control.MouseUp(e.button, e.x, e.y);
                break;
            case Event::Move:
                result = control.MouseMove(e.x, e.y);
                break;
            case Event::Reset:
                result = control.ResetMouseState();
                break;
            }
            EXPECT_EQ(result, e.result) << c.name;
        }
        EXPECT_EQ(clicks.count, c.clicks) << c.name;
        // Without a click the callback never ran, so argument and value are still 0 and there is
        // nothing to compare.
        if (c.clicks) {
            EXPECT_EQ(clicks.argument, 3) << c.name;
            EXPECT_EQ(clicks.value, 4) << c.name;
        }
    }
    // Presses of the middle button are recorded with their position although they never become
    // clicks.
    m_control.MouseDown(2, 7, 9);
    EXPECT_TRUE(m_control.IsPressed(2));
    EXPECT_EQ(m_control.PressX(2), 7);
    EXPECT_EQ(m_control.PressY(2), 9);
    EXPECT_EQ(m_control.MouseWheel(1), -1);
    // The reset has to undo both kinds of state, so the control is hovered as well as pressed
    // before it.
    m_control.MouseMove(3, 3);
    EXPECT_TRUE(m_control.Hovered());
    m_control.ResetMouseState();
    EXPECT_FALSE(m_control.Hovered());
    EXPECT_FALSE(m_control.IsPressed(2));
}

TEST_F(BMControlTest, HotkeysOfBothKinds)
{
    // Tests and key input compare key and modifiers, character input compares the character. A
    // control without a hotkey stores zeros, so a test of (0, 0) matches it. A character hotkey
    // also stores key 0, but there the test refuses (0, 0) while KeyBindingInput accepts it and
    // clicks.
    struct Case {
        const char* name;
        int key, modifiers, character; // the control's hotkey
        enum Kind { Test, Binding, Char } kind;
        // Key and modifiers for Test and Binding. For Char, a is the character and b is not used.
        int a, b;
        int result;
        int clicks;
    } cases[] = {
        {"no hotkey: a test of (0, 0) answers 0", 0, 0, 0, Case::Test, 0, 0, 0, 0},
        {"no hotkey: a key", 0, 0, 0, Case::Test, 'A', 0, -1, 0},
        {"a key hotkey", 'A', kHotkeyCtrl, 0, Case::Test, 'A', kHotkeyCtrl, 0, 0},
        {"a key hotkey without its modifier", 'A', kHotkeyCtrl, 0, Case::Test, 'A', 0, -1, 0},
        {"a key hotkey clicks on key input", 'A', kHotkeyCtrl, 0, Case::Binding, 'A', kHotkeyCtrl, 0, 1},
        {"a key hotkey ignores characters", 'A', kHotkeyCtrl, 0, Case::Char, 'A', 0, -1, 0},
        {"a character hotkey fails the key test", 0, 0, 'a', Case::Test, 0, 0, -1, 0},
        {"a character hotkey clicks on its character", 0, 0, 'a', Case::Char, 'a', 0, 0, 1},
        {"a character hotkey ignores others", 0, 0, 'a', Case::Char, 'b', 0, -1, 0},
        {"a character hotkey ignores other keys", 0, 0, 'a', Case::Binding, 'A', 0, -1, 0},
        {"... but not its stored key 0", 0, 0, 'a', Case::Binding, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TestControl control;
        Clicks clicks;
        control.SetCallback(CountControlClick, &clicks, 0, 0);
        // The rows below mean nothing unless the hotkey was accepted, so a refusal stops the test
        // here.
        ASSERT_EQ(control.SetHotkey(c.key, c.modifiers, c.character), 1) << c.name;
        int result = 0;
        if (c.kind == Case::Test)
            result = control.HotkeyTest(c.a, c.b);
        else if (c.kind == Case::Binding)
            result = control.KeyBindingInput(c.a, c.b);
        else
            result = control.KeyChar(c.a, 0);
        EXPECT_EQ(result, c.result) << c.name;
        // HotkeyTest answers without clicking, so its rows expect 0 clicks even where the hotkey
        // matches.
        EXPECT_EQ(clicks.count, c.clicks) << c.name;
    }
}

TEST_F(BMControlTest, CaptureGivesTheHoveredControlItsHotkey)
{
    // While capture is on, the next input to the hovered control becomes its hotkey instead of a
    // click. A new character clears key and modifiers, and a new key clears the character, so 'q'
    // disappears in both cases. Tab, line feed and backspace are taken with answer 0 but change
    // nothing.
    struct Case {
        const char* name;
        bool hovered;
        bool refuse;
        bool binding; // KeyBindingInput, else KeyChar
        int a, b;
        int result;
        bool captureAfter;
        int key, modifiers, character; // the hotkey after ('?' stands for unchanged 'q')
    } cases[] = {
        {"a character", true, false, false, 'x', 0, 0, false, 0, 0, 'x'},
        {"tab keeps the capture on", true, false, false, '\t', 0, 0, true, 0, 0, 'q'},
        {"line feed keeps it on", true, false, false, '\n', 0, 0, true, 0, 0, 'q'},
        {"backspace keeps it on", true, false, false, '\b', 0, 0, true, 0, 0, 'q'},
        {"character 0 clears the hotkey", true, false, false, 0, 0, 0, false, 0, 0, 0},
        {"a key with modifiers", true, false, true, 0x70, kHotkeyShift, 0, false, 0x70, kHotkeyShift, 0},
        {"key (0, 0) clears the hotkey", true, false, true, 0, 0, 0, false, 0, 0, 0},
        {"a key for a control not hovered", false, false, true, 0x70, 0, -1, true, 0, 0, 'q'},
        {"a refused character", true, true, false, 'x', 0, 0, true, 0, 0, 'q'},
        {"a refused key", true, true, true, 0x70, 0, 0, true, 0, 0, 'q'},
    };
    for (const Case& c : cases) {
        TestControl control;
        Clicks clicks;
        control.SetCallback(CountControlClick, &clicks, 0, 0);
        // The row before may have left RefuseKeys in place, which would keep 'q' from being set.
        SetHotkeyAssignCheck(nullptr);
        control.SetHotkey(0, 0, 'q');
        if (c.hovered)
            control.MouseMove(1, 1);
        // Installed after 'q' is set and before the counter is cleared, so just the captured input
        // is counted.
        SetHotkeyAssignCheck(c.refuse ? RefuseKeys : nullptr);
        g_refusals = 0;
        // Switched on anew for each row, because a successful capture turns it off.
        g_BMGui->m_hotkeyCapture = 1;
        const int result = c.binding ? control.KeyBindingInput(c.a, c.b) : control.KeyChar(c.a, 0);
        EXPECT_EQ(result, c.result) << c.name;
        // Capture ends when a hotkey has been set or cleared. After a refusal, an ignored
        // character or input to a control that is not hovered it goes on, so the user can try
        // again.
        EXPECT_EQ(g_BMGui->m_hotkeyCapture != 0, c.captureAfter) << c.name;
        EXPECT_EQ(control.HotkeyVirtualKey(), c.key) << c.name;
        EXPECT_EQ(control.HotkeyModifiers(), c.modifiers) << c.name;
        EXPECT_EQ(control.HotkeyCharacter(), char(c.character)) << c.name;
        EXPECT_EQ(clicks.count, 0) << c.name;
        // The check is asked once per attempt, not again when the input has been refused.
        EXPECT_EQ(g_refusals, c.refuse ? 1 : 0) << c.name;
    }
    // Clearing is never refused.
    SetHotkeyAssignCheck(RefuseKeys);
    // SetHotkey answers 1 when the hotkey is in place and 0 when the check refused it.
    EXPECT_EQ(m_control.SetHotkey(0, 0, 0), 1);
    EXPECT_EQ(m_control.SetHotkey(0, 0, 'z'), 0);
}

TEST_F(BMControlTest, CallbacksByIdKeepDataAndValueWhenMissing)
{
    Clicks registered;
    g_BMGui->RegisterCallback(12, CountControlClick, &registered, 77);
    // Gives the control data and a value that the lookups below must leave alone.
    m_control.SetCallback(CountControlClick, &m_clicks, 1, 5);

    // An id without a registration, be it -1 or 13, takes away the function and sets the new
    // argument, while data and value stay as they were.
    m_control.SetCallbackById(-1, 7);
    EXPECT_EQ(m_control.Callback(), nullptr);
    EXPECT_EQ(m_control.CallbackArgument(), 7);
    EXPECT_EQ(m_control.CallbackData(), &m_clicks);
    EXPECT_EQ(m_control.CallbackValue(), 5);
    m_control.SetCallbackById(13, 8);
    EXPECT_EQ(m_control.Callback(), nullptr);
    EXPECT_EQ(m_control.CallbackArgument(), 8);

    // For a registered id, function, data and value come from the registration, and just the
    // argument comes from this call. The click below therefore reaches registered with argument 9,
    // not m_clicks.
    m_control.SetCallbackById(12, 9);
    EXPECT_EQ(m_control.Callback(), &CountControlClick);
    EXPECT_EQ(m_control.CallbackData(), &registered);
    EXPECT_EQ(m_control.CallbackValue(), 77);
    m_control.MouseDown(0, 0, 0);
    m_control.MouseUp(0, 0, 0);
    EXPECT_EQ(registered.count, 1);
    EXPECT_EQ(registered.argument, 9);
}

TEST_F(BMControlTest, NamesTooltipsAndDrawing)
{
    // MatchName answers the control itself or null. Case does not matter, and neither an unnamed
    // control nor a null name ever matches.
    EXPECT_EQ(m_control.MatchName("ok"), nullptr);
    m_control.SetName("ok");
    EXPECT_EQ(m_control.MatchName("OK"), &m_control);
    EXPECT_EQ(m_control.MatchName("Cancel"), nullptr);
    EXPECT_EQ(m_control.MatchName(nullptr), nullptr);
    m_control.SetName(nullptr);
    EXPECT_EQ(m_control.Name(), nullptr);

    // The tooltip shows the control's own copy; replacing it clears the tooltip.
    const char* tip = m_control.SetTooltipText("Opens the door");
    EXPECT_STREQ(m_control.GetTooltipText(), "Opens the door");
    g_BMGui->Tooltip().SetText(tip);
    m_control.SetTooltipText("Closes it");
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
    {
        // The tooltip keeps a pointer to the control's text. When the control dies its text goes
        // too, so the destructor has to clear the tooltip or it would point at freed memory.
        TestControl doomed;
        g_BMGui->Tooltip().SetText(doomed.SetTooltipText("bye"));
    }
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
    const char other[] = "someone else's";
    // This text does not belong to the control. The addresses are compared, so dropping the
    // control's own text must leave the tooltip as it is.
    g_BMGui->Tooltip().SetText(other);
    m_control.SetTooltipText(nullptr);
    EXPECT_EQ(g_BMGui->Tooltip().Text(), other);

    int depth = 10;
    // The offset is subtracted from the position: 50 - 5 = 45 and 60 - 7 = 53. The draw takes one
    // step of depth, from 10 to 9.
    m_control.DrawAt(nullptr, 50, 60, 5, 7, 0, 0, &depth, kDrawDisabled, 3);
    EXPECT_EQ(m_control.drawnX, 45);
    EXPECT_EQ(m_control.drawnY, 53);
    EXPECT_EQ(m_control.drawnState, kDrawDisabled);
    EXPECT_EQ(m_control.drawnLast, 3);
    EXPECT_EQ(depth, 9);
}

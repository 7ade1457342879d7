// The key-bindings window on the sample layout: opened and closed by the
// event-1 handler, its rows, the capture of a key and "keylist.txt".
#include "support/TestSupport.h"

#include "core/EventKeyTable.h"
#include "core/Persist.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMListControl.h"
#include "plates/ControlPlate.h"
#include "plates/KeyAssignment.h"
#include "plates/KeyBindingPlate.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Windows virtual-key codes, as used in the second field of a TKey and by KeyDown and KeyUp.
constexpr int kScrollLock = 0x91;
constexpr int kF5 = 0x74;

class KeyBindingPlateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        // The layouts must be on disk before a test opens the window, because the rows and their
        // buttons are looked up by the names the layout gives them.
        ASSERT_TRUE(WriteSampleLayouts("."));
        g_BMGui = new CBMGui(0);
        g_PlateManager = new CPlateManager;
        InstallKeyAssignment();
        CEventKeyTable* table = GetEventKeyTable();
        table->SetName(1, "Key bindings");
        table->SetName(9, "Character status");
    }
    void TearDown() override
    {
        SetHotkeyAssignCheck(nullptr);
        SetIconKeyClearedHook(nullptr);
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        delete g_EventKeyTable;
        g_EventKeyTable = nullptr;
        delete g_IconKeyList;
        g_IconKeyList = nullptr;
        DeletePersist();
    }

    // The lookup is repeated on each call because the plate does not last: after a close it is
    // still found, marked as closing, until the manager's next Update removes it. From then on the
    // result is null.
    static CControlPlate* OpenPlate()
    {
        return dynamic_cast<CControlPlate*>(g_PlateManager->FindPlate(kKeyBindingsPlateName, nullptr));
    }
    static CKeyBindingPlate* Content()
    {
        CControlPlate* plate = OpenPlate();
        return plate ? dynamic_cast<CKeyBindingPlate*>(plate->GetForm()) : nullptr;
    }
    // Goes from the plate to its form, on to the form's layout and there to the control named "Key
    // Rows". A step that finds nothing gives null, so a test has to assert the result before using
    // it.
    static CBMListControl* Rows()
    {
        CKeyBindingPlate* content = Content();
        return content && content->Layout()
                   ? dynamic_cast<CBMListControl*>(content->Layout()->MatchName("Key Rows"))
                   : nullptr;
    }
    // Presses the row's button as its click would.
    static void Press(CKeyBindingRow* row, const char* button)
    {
        // A fixed event's row has no interface and so no button to press. A failed assertion
        // leaves only this helper, and the calling test goes on.
        ASSERT_NE(row->Interface(), nullptr);
        CBMControl* control = row->Interface()->MatchName(button);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->Callback(), nullptr);
        // Calls the callback directly with the values stored in the control, so neither the
        // pointer's position nor a previous draw matters.
        control->Callback()(control->CallbackData(), control->CallbackArgument(), control->CallbackValue());
    }

    TempDir m_dir;
};

TEST_F(KeyBindingPlateTest, OpensWithNineRowsAndClosesWritingTheKeys)
{
    ToggleKeyBindingsPlate();
    CControlPlate* plate = OpenPlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->m_width, 415);
    EXPECT_EQ(plate->m_height, 381);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &x, &y));
    // Centred with whole-number division: (640 - 415) / 2 is 112 and (480 - 381) / 2 is 49.
    EXPECT_EQ(x, (640 - 415) / 2);
    EXPECT_EQ(y, (480 - 381) / 2);
    EXPECT_EQ(g_PlateManager->PlateCount(kKeyBindingsLayer), 1);
    EXPECT_EQ(GetEventKeyTable()->m_enabled, 0) << "events 4-19 rest while the window is open";
    EXPECT_TRUE(std::filesystem::exists("keylist.txt"));

    CBMListControl* rows = Rows();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->Count(), 9);
    // The expected events in row order. The first four are below 4 and fixed; the row at index 4
    // is event 9, the first that can be changed, and the other tests use it for that reason.
    const int events[] = {0, 1, 2, 3, 9, 10, 13, 15, 19};
    for (int i = 0; i < 9; ++i) {
        auto* row = dynamic_cast<CKeyBindingRow*>(rows->Child(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Event(), events[i]);
        EXPECT_EQ(row->Interface() != nullptr, events[i] >= 4) << "fixed events show no buttons";
    }
    plate->Paint();

    // Opening has already written the file, so it is removed here; if it exists again after the
    // second toggle, the close wrote it.
    std::filesystem::remove("keylist.txt");
    ToggleKeyBindingsPlate();
    EXPECT_TRUE(plate->IsClosing());
    EXPECT_EQ(GetEventKeyTable()->m_enabled, 1);
    EXPECT_TRUE(std::filesystem::exists("keylist.txt"));
    // The close wrote the file; taking the rows down writes it no more.
    WriteTextFile("keylist.txt", "written by the close\n");
    // This Update destroys the closed plate together with its rows. A second write during that
    // would replace the marker text, which is compared below.
    g_PlateManager->Update(0);
    EXPECT_EQ(OpenPlate(), nullptr);
    EXPECT_EQ(ReadWholeFile("keylist.txt"), "written by the close\n");
}

// The sample's window shows all nine rows at once, the last ones (the
// minimap and fight mode) too, within the window.
TEST_F(KeyBindingPlateTest, TheSampleWindowShowsEveryRowWithoutScrolling)
{
    ToggleKeyBindingsPlate();
    CControlPlate* plate = OpenPlate();
    ASSERT_NE(plate, nullptr);
    plate->Paint();
    CBMListControl* rows = Rows();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->Count(), 9);
    // A row is at least as high as its buttons' pictures (not loaded here);
    // five pixels stand between rows.
    const int pitch = std::max(rows->Child(4)->Height(), DrawSampleGuiPictures()[kGuiAssignNormal].Height()) + 5;
    // A pitch of 5 would mean rows of no height, and the fit check below would then pass without
    // proving anything.
    EXPECT_GT(pitch, 5);
    // Nine rows have eight gaps between them, so the gap after the last row is taken off again.
    // With a pitch of 30, for example, the rows need 9 * 30 - 5 = 265 pixels.
    EXPECT_LE(rows->Count() * pitch - 5, kSampleKeyRowsView) << "rows hidden below the fold";
    EXPECT_LE(kSampleKeyRowsTop + kSampleKeyRowsView, plate->m_height);
}

TEST_F(KeyBindingPlateTest, CaptureBindsACharacterAndEscapeClosesStepByStep)
{
    ToggleKeyBindingsPlate();
    CBMListControl* rows = Rows();
    ASSERT_NE(rows, nullptr);
    auto* status = dynamic_cast<CKeyBindingRow*>(rows->Child(4));
    ASSERT_EQ(status->Event(), 9);

    Press(status, "Assign");
    ASSERT_NE(Content()->Capture(), nullptr);
    // A space does not end the capture; a letter binds its character.
    EXPECT_EQ(g_PlateManager->KeyDown(' ', 0), 1);
    EXPECT_EQ(g_PlateManager->Char(' '), 1) << "the window's modal layer keeps it";
    EXPECT_FALSE(Content()->Capture()->IsClosing());
    // A typed letter arrives twice, as the virtual key 'K' and then as the character 'k'. The
    // binding keeps the character and leaves the virtual key at 0, so the press alone must not
    // settle it.
    EXPECT_EQ(g_PlateManager->KeyDown('K', 0), 1) << "every key goes to the capture";
    EXPECT_EQ(g_PlateManager->Char('k'), 1);
    EXPECT_EQ(GetEventKeyTable()->EventKey(9), (TKey{'k', 0, 0}));
    // A finished capture is still returned by Content() and only marked as closing. It disappears
    // when the form is refreshed in the Update below.
    EXPECT_TRUE(Content()->Capture()->IsClosing());
    g_PlateManager->KeyUp('K', 0);
    EXPECT_EQ(GetEventKeyTable()->EventKey(9), (TKey{'k', 0, 0})) << "the release is no second key";
    // The window's form is refreshed once per game tick.
    g_PlateManager->Update(1);
    EXPECT_EQ(Content()->Capture(), nullptr);

    // Escape during a capture closes only the capture.
    Press(status, "Assign");
    ASSERT_NE(Content()->Capture(), nullptr);
    // The capture has to keep both the press and the release of Escape. If either got through to
    // the window, that would start closing too, as it does further down when no capture is open.
    EXPECT_EQ(g_PlateManager->KeyDown(27, 0), 1);
    EXPECT_EQ(g_PlateManager->KeyUp(27, 0), 1);
    g_PlateManager->Update(1);
    EXPECT_EQ(Content()->Capture(), nullptr);
    EXPECT_FALSE(OpenPlate()->IsClosing());
    EXPECT_EQ(GetEventKeyTable()->EventKey(9), (TKey{'k', 0, 0}));

    // Again: the window closes, and keylist.txt holds the character.
    std::filesystem::remove("keylist.txt");
    // Without a capture the press alone closes the window. The release is not needed.
    EXPECT_EQ(g_PlateManager->KeyDown(27, 0), 1);
    EXPECT_TRUE(OpenPlate()->IsClosing());
    EXPECT_EQ(GetEventKeyTable()->m_enabled, 1);
    // The line looked for carries event 9 as -10, with dashes in the two columns before the
    // character.
    EXPECT_NE(ReadWholeFile("keylist.txt").find("-10\t-\t-\tk"), std::string::npos);
}

TEST_F(KeyBindingPlateTest, ACapturedCharacterLeavesTheQuickBarIconThatHeldIt)
{
    ToggleKeyBindingsPlate();
    auto* status = dynamic_cast<CKeyBindingRow*>(Rows()->Child(4));
    // Written straight into the list, without the conflict check and without a control for icon 7,
    // so only the list entry can show the loss.
    GetIconKeyList()->Assign(7, TKey{'q', 0, 0});
    Press(status, "Assign");
    EXPECT_EQ(g_PlateManager->Char('q'), 1);
    EXPECT_EQ(GetEventKeyTable()->EventKey(9), (TKey{'q', 0, 0}));
    EXPECT_FALSE(GetIconKeyList()->Find(7).IsBound()) << "an event and an icon never share a key";
    // Looked up by key as well as by icon: a negative index means that no entry holds 'q' any
    // longer.
    EXPECT_LT(GetIconKeyList()->FindByKey(TKey{'q', 0, 0}), 0);
}

TEST_F(KeyBindingPlateTest, FixedKeysAreRefusedAndClearEmptiesARow)
{
    ToggleKeyBindingsPlate();
    auto* status = dynamic_cast<CKeyBindingRow*>(Rows()->Child(4));
    // Ctrl with F5 serves as the old binding, so that a refused key which overwrote or emptied it
    // would be noticed.
    GetEventKeyTable()->SetEventKey(9, TKey{0, kF5, kHotkeyCtrl});
    Press(status, "Assign");
    // Scroll Lock types no character, so the capture gets it only as a press and a release,
    // without a Char call.
    g_PlateManager->KeyDown(kScrollLock, 0);
    g_PlateManager->KeyUp(kScrollLock, 0);
    EXPECT_EQ(GetEventKeyTable()->EventKey(9), (TKey{0, kF5, kHotkeyCtrl})) << "the old binding stays";
    EXPECT_EQ(g_PlateManager->PlateCount(kMessagePlateLayer), 1) << "the refusal is shown";
    g_PlateManager->Update(1);
    EXPECT_EQ(Content()->Capture(), nullptr) << "the capture ends anyway";

    // Clear works on the row's event at once, without opening a capture.
    Press(status, "Clear");
    EXPECT_FALSE(GetEventKeyTable()->EventKey(9).IsBound());
}

TEST_F(KeyBindingPlateTest, KeyTexts)
{
    // The text is the modifiers in words followed by the key in lower case. The order of the words
    // is fixed: the flags given as Shift and Ctrl still read "ctrl shift f5". A key that has a
    // character shows just that character.
    struct Case {
        TKey key;
        const char* text;
    } cases[] = {
        {TKey{}, "<none>"},
        {TKey{'k', 0, 0}, "k"},
        {TKey{0, kF5, kHotkeyShift | kHotkeyCtrl}, "ctrl shift f5"},
        {TKey{0, kF5, kHotkeyAlt | kHotkeyShift}, "alt shift f5"},
        // Letters and digits held with Ctrl or Alt type nothing: their keys.
        {TKey{0, 'P', kHotkeyCtrl}, "ctrl p"},
        {TKey{0, '7', kHotkeyAlt}, "alt 7"},
    };
    for (const Case& c : cases) {
        char text[100];
        KeyBindingText(c.key, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(KeyBindingPlateTest, TheMainMenuHostsTheWindowWhenActive)
{
    // Static so that the lambda can read it without capturing it. Changing the variable later
    // changes the hook's answer without installing the hook again.
    static bool active = true;
    SetKeyBindingsMenuHook([] { return active; });
    ToggleKeyBindingsPlate();
    EXPECT_EQ(OpenPlate(), nullptr);
    active = false;
    ToggleKeyBindingsPlate();
    EXPECT_NE(OpenPlate(), nullptr);
    // TearDown does not reset this hook, so it is taken out here. Otherwise it would go on
    // answering for the tests that follow.
    SetKeyBindingsMenuHook(nullptr);
}

} // namespace

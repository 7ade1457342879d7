// Giving keys to events and quick-bar icons: conflicts refused with a
// message box, keys taken from icons when an event gets them, and hotkeys
// captured by quick-bar icons going through the same check.
#include "support/TestSupport.h"

#include "core/EventKeyTable.h"
#include "core/Persist.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMGui.h"
#include "plates/KeyAssignment.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A control with no picture of its own: the drawing overrides do nothing, and HitTest answers 1
// for whatever point it gets, so a single MouseMove is enough to hover it.
class IconButton : public CBMControl {
public:
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface*, int, int, int) override {}
    int Refresh() override { return 0; }
    int HitTest(int, int) override { return 1; }
};

class KeyAssignmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        g_BMGui = new CBMGui(0);
        g_PlateManager = new CPlateManager;
        g_QuickBarForm = new CBMFloatFormControl;
        InstallKeyAssignment();
        GetEventKeyTable()->SetName(13, "Pause");
    }
    void TearDown() override
    {
        // Both hooks are global and would outlive the fixture. They come out before the deletes,
        // so nothing that happens while the form and its icons go down can reach the key tables
        // through them.
        SetHotkeyAssignCheck(nullptr);
        SetIconKeyClearedHook(nullptr);
        delete g_QuickBarForm;
        delete g_PlateManager;
        delete g_BMGui;
        g_BMGui = nullptr;
        // Set to null after the delete because GetEventKeyTable() in the next SetUp has to start
        // from a fresh table. Otherwise a key bound in one test would still be taken in the next.
        delete g_EventKeyTable;
        g_EventKeyTable = nullptr;
        delete g_IconKeyList;
        g_IconKeyList = nullptr;
        DeletePersist();
    }
    IconButton* AddIcon(int key)
    {
        auto* icon = new IconButton;
        g_QuickBarForm->AddControl(icon, 0, 0, key, 0, -1);
        return icon;
    }
    // Text of the box at the given place in the message layer, or an empty string when fewer boxes
    // are open. The static_cast relies on that layer holding message plates only.
    std::string MessageShown(int entry = 0) const
    {
        const int count = g_PlateManager->PlateCount(kMessagePlateLayer);
        if (entry >= count)
            return "";
        return static_cast<CMessagePlate*>(g_PlateManager->PlateAt(kMessagePlateLayer, entry))->Text();
    }
    TempDir m_folder;
};

} // namespace

TEST_F(KeyAssignmentTest, AnEventsKeyIsRefusedToIcons)
{
    CEventKeyTable* table = GetEventKeyTable();
    // A TKey lists the character, the virtual key and the modifier flags in that order, so this
    // binds a virtual key without a character.
    table->SetEventKey(13, {0, 0x74, 0});
    EXPECT_EQ(AssignIconKey(3, {0, 0x74, 0}), 0);
    EXPECT_EQ(MessageShown(), "This key is assigned to Pause");
    EXPECT_EQ(GetIconKeyList()->IndexOfIcon(3), -1) << "nothing changed";
    EXPECT_EQ(AssignIconKey(3, {0, 0x75, 0}), 1);
    EXPECT_EQ(GetIconKeyList()->Find(3), (TKey{0, 0x75, 0}));
    // Still the one box from the refusal: an assignment that succeeds adds none.
    EXPECT_EQ(g_PlateManager->PlateCount(kMessagePlateLayer), 1);
}

TEST_F(KeyAssignmentTest, EventsTakeKeysFromIconsButNotFromFixedEvents)
{
    IconButton* icon = AddIcon(3);
    ASSERT_EQ(AssignIconKey(3, {0, 0x75, 0}), 1);
    // SetHotkey takes the virtual key first and the character last, unlike TKey. The control gets
    // the key as well as the list, so that the loss can be checked in both places.
    icon->SetHotkey(0x75, 0, 0);

    EXPECT_EQ(AssignEventKey(5, {0, 0x2A, 0}), 0) << "event 0's fixed key";
    EXPECT_EQ(g_PlateManager->PlateCount(kMessagePlateLayer), 1);
    EXPECT_EQ(GetEventKeyTable()->EventKey(5), TKey{});

    EXPECT_EQ(AssignEventKey(5, {0, 0x75, 0}), 1);
    EXPECT_EQ(GetEventKeyTable()->GetEventOfKey({0, 0x75, 0}), 5);
    EXPECT_EQ(GetIconKeyList()->Find(3), TKey{}) << "the icon lost the key";
    EXPECT_EQ(icon->HotkeyVirtualKey(), 0) << "and its control the hotkey";

    // Another assignable event's key moves.
    EXPECT_EQ(AssignEventKey(6, {0, 0x75, 0}), 1);
    // Event 5's key can be taken, unlike event 0's, and its old owner ends unbound, so the two
    // events do not share the key.
    EXPECT_EQ(GetEventKeyTable()->EventKey(5), TKey{});
}

TEST_F(KeyAssignmentTest, ACapturedCharacterGoesThroughTheConflictCheck)
{
    GetEventKeyTable()->SetEventKey(13, {'p', 0, 0});
    IconButton* icon = AddIcon(4);
    icon->MouseMove(1, 1); // hovered
    // With the capture flag set, a character sent to the hovered icon becomes its hotkey. KeyChar
    // returns 0 for a refused character and for an accepted one, so the hotkey and the flag tell
    // them apart.
    g_BMGui->m_hotkeyCapture = 1;
    EXPECT_EQ(icon->KeyChar('p', 0), 0);
    EXPECT_EQ(icon->HotkeyCharacter(), 0) << "an event's character is refused";
    EXPECT_EQ(g_BMGui->m_hotkeyCapture, 1) << "the capture goes on";
    EXPECT_EQ(MessageShown(), "This key is assigned to Pause");
    EXPECT_EQ(icon->KeyChar('k', 0), 0);
    EXPECT_EQ(icon->HotkeyCharacter(), 'k');
    EXPECT_EQ(GetIconKeyList()->Find(4), (TKey{'k', 0, 0}));
    EXPECT_EQ(g_BMGui->m_hotkeyCapture, 0);

    // A control outside the quick bar takes any key.
    IconButton other;
    // Event 13 still holds 'p', so the 1 comes from this control not being in g_QuickBarForm and
    // not from the key being free.
    EXPECT_EQ(other.SetHotkey(0, 0, 'p'), 1);
}

TEST_F(KeyAssignmentTest, MessagePlateNeedsAButton)
{
    // A box without buttons is refused, not the program's end: it closes.
    CMessagePlate refused(320, "text", nullptr);
    EXPECT_EQ(refused.m_width, 320);
    // Starts as true so that the false below can only come from Layout having returned it.
    bool laidOut = true;
    const FatalResult result = CatchFatal([&] { laidOut = refused.Layout(); });
    EXPECT_FALSE(result.raised) << result.text;
    EXPECT_FALSE(laidOut);
    EXPECT_TRUE(refused.IsClosing());

    CMessagePlate plate(320, "text", nullptr);
    // Static because the callback is a lambda without captures. It starts at -1, since 0 is the
    // value expected from the button.
    static int pressed = -1;
    // Only index 2 gets a callback, yet Enter finds it, and the value passed is 0 and not the
    // button's index.
    plate.SetButton(2, [](void*, int32_t value, intptr_t) { pressed = value; }, nullptr);
    EXPECT_TRUE(plate.Layout());
    EXPECT_FALSE(plate.IsClosing());
    plate.KeyDown(13, 0);
    EXPECT_EQ(plate.KeyUp(13, 0), 1);
    EXPECT_EQ(pressed, 0) << "Enter calls the first button with value 0";
    EXPECT_TRUE(plate.IsClosing());
}

// The quick bar's floating form: counted icons, entries that hide and
// disable icons, the right click that hides an entry, icons pulled back on
// screen, the order of selected icons, and positions left in the persistent
// store.
#include "ControlTestSupport.h"

#include "support/FontFixture.h"

#include "core/EventKeyTable.h"
#include "core/Persist.h"
#include "gui/BMFloatFormControl.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers presses and moves only inside its 20 × 20 box.
class IconControl : public TestControl {
public:
    IconControl()
    {
        m_width = 20;
        m_height = 20;
    }
    // The right and bottom edges are exclusive: 19 is inside, 20 is not. Neighbouring icons in
    // these tests are 30 pixels apart, so a point never falls on two of them.
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < 20 && y < 20; }
    int MouseDown(int button, int x, int y) override
    {
        return Inside(x, y) ? CBMControl::MouseDown(button, x, y) : -1;
    }
    int MouseUp(int button, int x, int y) override { return Inside(x, y) ? CBMControl::MouseUp(button, x, y) : -1; }
    // Answers directly without the base class, so a move over an icon does none of the base
    // control's own move handling.
    int MouseMove(int x, int y) override { return Inside(x, y) ? 0 : -1; }
    int HitTest(int x, int y) override { return Inside(x, y) ? 1 : 0; }
};

class FloatFormTest : public ControlTest {
protected:
    // The key tables and the store are global, so hotkeys or saved positions would carry over into
    // the next test. The forms are locals of the test bodies and are gone by now. The pointers are
    // set to null so that nothing follows them after the delete.
    void TearDown() override
    {
        delete g_EventKeyTable;
        g_EventKeyTable = nullptr;
        delete g_IconKeyList;
        g_IconKeyList = nullptr;
        DeletePersist();
        ControlTest::TearDown();
    }
    // The form takes over the icon, so the returned pointer is valid while the icon is in the
    // form, not after RemoveIcon has deleted it. An entry of -1 means the icon belongs to none.
    IconControl* Add(CBMFloatFormControl& form, int key, int x, int y, int counted = 0, int entry = -1)
    {
        auto* icon = new IconControl;
        form.AddControl(icon, x, y, key, counted, entry);
        return icon;
    }
    int Drawn(const IconControl* icon) const { return icon->surfaceDraws; }
    // The pixels are thrown away; tests call this for its effect on the icons' draw counters.
    void DrawForm(CBMFloatFormControl& form)
    {
        std::vector<uint16_t> pixels(size_t(640 * 480));
        CBMSurface surface;
        surface.Init(pixels.data(), 0, 0, 640, 480, 640 * 2, 1);
        form.DrawToSurface(&surface, 0, 0, 0);
    }
    FixtureFontTable fonts;
};

} // namespace

TEST_F(FloatFormTest, CountedIconsRiseFallAndDrawDisabledAtZero)
{
    CBMFloatFormControl form;
    // Four looks of three values each. Their images have different plain colours, so reading one
    // pixel tells which look was drawn: 0x001F for the normal one, 0x8410 for the disabled one.
    const int32_t looks[12] = {kLookImage, AddImage(20, 20, 0x001F), kImages, kLookImage, AddImage(20, 20, 0x07E0),
                               kImages,    kLookImage, AddImage(20, 20, 0xF800), kImages, kLookImage,
                               AddImage(20, 20, 0x8410), kImages};
    form.AddIcon(5, 10, 10, looks, "Potion", 1, -1);
    // Adding key 5 again raises the count of the existing icon instead of making a second one.
    form.AddIcon(5, 10, 10, looks, "Potion", 1, -1);
    ASSERT_EQ(form.IconCount(), 1);
    EXPECT_EQ(form.IconCountOf(0), 2);
    EXPECT_STREQ(form.IconControl(0)->GetTooltipText(), "Potion");

    // Drawn with its count "2" in font 4 over it.
    std::vector<uint16_t> pixels(size_t(640 * 480), 0);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, 640, 480, 640 * 2, 1);
    form.DrawToSurface(&surface, 0, 0, 0);
    // (11, 11) is inside the icon at (10, 10) but above and left of the count, which starts at
    // (12, 12), so it shows the plain look.
    EXPECT_EQ(pixels[size_t(11 * 640 + 11)], 0x001F);
    int ink = 0;
    for (int y = 12; y < 21; ++y)
        for (int x = 12; x < 18; ++x)
            ink += pixels[size_t(y * 640 + x)] != 0x001F;
    EXPECT_GT(ink, 3) << "the count is written at (+2, +2)";

    form.RemoveIcon(5);
    form.RemoveIcon(5);
    // The count went 2, 1, 0; this third removal finds it at 0 and must not take it below.
    form.RemoveIcon(5);
    ASSERT_EQ(form.IconCount(), 1) << "a counted icon stays at 0";
    EXPECT_EQ(form.IconCountOf(0), 0);
    // Wipes the previous picture, so that the colour checked next can only come from the new draw.
    std::fill(pixels.begin(), pixels.end(), uint16_t(0));
    form.DrawToSurface(&surface, 0, 0, 0);
    EXPECT_EQ(pixels[size_t(11 * 640 + 11)], 0x8410) << "drawn disabled";
    EXPECT_EQ(form.MouseUp(0, 15, 15), -1) << "and not clicked";

    form.SetIconCount(5, 3);
    EXPECT_EQ(form.IconCountOf(0), 3);
    Add(form, 6, 50, 50);
    form.RemoveIcon(6);
    EXPECT_EQ(form.FindIcon(6), -1) << "an uncounted icon is deleted";
}

TEST_F(FloatFormTest, EntriesShowHideAndDisable)
{
    CBMFloatFormControl form;
    IconControl* a = Add(form, 1, 0, 0, 0, 6);
    IconControl* b = Add(form, 2, 30, 0, 0, 6);
    IconControl* c = Add(form, 3, 60, 0, 0, 7);
    EXPECT_EQ(form.GetEntryValue(6), 1) << "an entry never set counts as shown";
    EXPECT_EQ(form.GetEntryValue(-1), 1);
    form.SetEntryValue(6, 0);
    // An override of -1 leaves the decision to the entry. Entry 7 was never set and so counts as
    // shown, which is why icon 3 is drawn.
    form.SetIconOverride(3, -1);
    DrawForm(form);
    EXPECT_EQ(Drawn(a), 1) << "only the measuring draw";
    EXPECT_EQ(Drawn(b), 1);
    EXPECT_EQ(Drawn(c), 2);
    form.SetEntryValue(6, 1);
    DrawForm(form);
    EXPECT_EQ(Drawn(a), 2);
    // Entry 6 is shown again at this point, yet an override of 0 hides icon 1.
    form.SetIconOverride(1, 0);
    DrawForm(form);
    EXPECT_EQ(Drawn(a), 2) << "an override decides over the entry";

    // States are found by taking the entry id as a position.
    form.SetEntryValue(0, 1); // appended second: position 1
    // Entries keep the order in which they were first set, so id 6 is at position 0 and id 0 at
    // position 1.
    EXPECT_EQ(form.FindEntry(6), 0);
    EXPECT_EQ(form.FindEntry(0), 1);
    // This icon's entry id is 1, which as a position means the second entry. Setting the state
    // there disables the icon, while id 6 lies past the two entries and disables nothing.
    Add(form, 4, 90, 0, 0, 1);
    form.SetEntryState(1, 1);
    EXPECT_TRUE(form.IsIconDisabled(form.FindIcon(4)));
    EXPECT_FALSE(form.IsIconDisabled(form.FindIcon(2))) << "entry id 6 names no position";
}

TEST_F(FloatFormTest, RightClickHidesTheEntryWithinOnePixel)
{
    CBMFloatFormControl form;
    Add(form, 1, 0, 0, 0, 6);
    Add(form, 2, 30, 0, 0, 6);
    Add(form, 3, 60, 0, 0, -1);
    struct Case {
        int pressX, releaseX, releaseY;
        // Presses are at (5, 5). A release at (6, 6) is one pixel off on both axes and still hides
        // the entry; two pixels on either axis alone is too far.
        int entry6;
    } cases[] = {{5, 6, 6, 0}, {5, 7, 5, 1}, {5, 5, 7, 1}};
    for (const Case& c : cases) {
        // An earlier row may have hidden the entry, and a hidden icon would not give the next
        // press something to hit.
        form.SetEntryValue(6, 1);
        ASSERT_EQ(form.MouseDown(1, c.pressX, 5), 0);
        EXPECT_EQ(form.MouseUp(1, c.releaseX, c.releaseY), 0);
        EXPECT_EQ(form.GetEntryValue(6), c.entry6) << c.releaseX << "," << c.releaseY;
    }
    // An icon without an entry hides nothing.
    form.SetEntryValue(6, 1);
    form.MouseDown(1, 65, 5);
    form.MouseUp(1, 65, 5);
    EXPECT_EQ(form.GetEntryValue(6), 1);
    EXPECT_TRUE(form.IsIconVisible(form.FindIcon(3)));
}

TEST_F(FloatFormTest, IconsArePulledBackOnScreen)
{
    CBMFloatFormControl form;
    Add(form, 1, -30, 470);
    EXPECT_EQ(form.IconX(0), 0);
    // An icon 20 high on a screen of 480 rows can start at 460 at most.
    EXPECT_EQ(form.IconY(0), 460);
    g_ScreenWidth = 320;
    form.Draw(nullptr, 0, 0, nullptr, 0, 0);
    Add(form, 2, 630, 10);
    // With the screen now 320 wide the limit is 320 - 20 = 300.
    EXPECT_EQ(form.IconX(1), 300);
}

TEST_F(FloatFormTest, PressOnEmptySpaceBringsTheSelectionToTheFront)
{
    CBMFloatFormControl form;
    Add(form, 1, 0, 0, 0, -1);
    Add(form, 2, 30, 0, 0, 6);
    Add(form, 3, 60, 0, 0, 6);
    Add(form, 4, 90, 0, 0, -1);
    form.MouseDown(1, 65, 5); // right press on icon 3
    // The press hits no icon and is answered with -1, but it still reorders. Icon 3 is selected
    // and icon 2 shares its entry 6, so 1, 2, 3, 4 becomes 2, 3, 1, 4.
    EXPECT_EQ(form.MouseDown(0, 300, 300), -1);
    std::vector<int> order;
    for (int i = 0; i < form.IconCount(); ++i)
        order.push_back(form.IconKey(i));
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4})) << "the icon and its entry, in their order";

    // With the control key held, only the pressed icon comes forward.
    form.MouseUp(0, 300, 300);
    form.MouseDown(1, 95, 5); // icon 4
    GetModuleHandleA(nullptr)->windowSystem->setKeyDown(VK_CONTROL, true);
    form.MouseDown(0, 300, 300);
    // The key state lives in the window system, outside the form, so it is released here rather
    // than left held for later tests.
    GetModuleHandleA(nullptr)->windowSystem->setKeyDown(VK_CONTROL, false);
    EXPECT_EQ(form.IconKey(0), 4);
    // Icon 1 has the same entry value as icon 4, -1, and still stays behind.
    EXPECT_EQ(form.IconKey(1), 2);
}

TEST_F(FloatFormTest, PositionsAreKeptInThePersistentStore)
{
    {
        // The inner block destroys the form before the store is read, so the position has to have
        // outlived it.
        CBMFloatFormControl form;
        Add(form, 7, 40, 50);
        Add(form, 0, 80, 90); // key 0: not kept
    }
    int32_t position[2] = {-1, -1};
    // The answer is the number of bytes read: two 32-bit coordinates make 8. For key 0 the size is
    // -1, as nothing was stored.
    EXPECT_EQ(GetPersist()->GetData(2, 7, 1, 0, position), 8);
    EXPECT_EQ(position[0], 40);
    EXPECT_EQ(position[1], 50);
    EXPECT_EQ(GetPersist()->GetSize(2, 0, 1, 0), -1);
}

TEST_F(FloatFormTest, IconsTakeTheirHotkeysFromTheIconKeyList)
{
    // The key is assigned before the icon is added, since the icon is expected to carry its hotkey
    // straight after Add.
    GetIconKeyList()->Assign(9, {0, 0x74, kHotkeyShift});
    CBMFloatFormControl form;
    IconControl* icon = Add(form, 9, 0, 0);
    EXPECT_EQ(icon->HotkeyVirtualKey(), 0x74);
    EXPECT_EQ(icon->HotkeyModifiers(), kHotkeyShift);
    EXPECT_EQ(form.KeyBindingInput(0x74, kHotkeyShift), 0);
    EXPECT_EQ(form.GetControlKey(icon), 9);
    g_QuickBarForm = &form;
    EXPECT_EQ(GetQuickBarKey(icon), 9);
    // The global points at a local form, so it must be cleared before that form goes out of scope.
    // Without a quick bar the lookup answers -1.
    g_QuickBarForm = nullptr;
    EXPECT_EQ(GetQuickBarKey(icon), -1);
}

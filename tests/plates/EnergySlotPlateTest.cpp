// The HUD bar on the sample layout: its twelve buttons by action, the strip
// a right click makes, the experience gauge's range, the actions without a
// party member, the creature-info gauge and the quick-item layout.
#include "PanelsFixture.h"
#include "support/NullRenderer.h"

#include "core/EventKeyTable.h"
#include "core/GameClock.h"
#include "gui/BMClipButtonControl.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMValueBarControl.h"
#include "plates/EnergySlotPlate.h"
#include "plates/QuickItemBar.h"
#include "plates/ResearchPlate.h"

namespace {

// Exercises the HUD bar and the gauges and quick-item code around it against a 640 by 480 screen.
// Tests of the bar itself get it through Open() and then read the plate's own state, while the
// others call free functions or build a plate or form locally. The plate manager is shared through
// a global, as are the game clock and the quick-bar form. Tests that point a global at a local
// object set it back to null before that object goes out of scope.
class EnergySlotPlateTest : public PanelsFixture {
protected:
    // Looks the plate up after opening it, so a failed open comes back as null; callers assert on
    // that before dereferencing.
    CEnergySlotPlate* Open()
    {
        OpenEnergySlotPlate();
        return FindEnergySlotPlate();
    }
};

} // namespace

TEST_F(EnergySlotPlateTest, OpensOnceAtTheBottomCentreWithItsButtonsByAction)
{
    CEnergySlotPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    // A second open must leave the existing plate alone, so the layer still counts one.
    OpenEnergySlotPlate();
    EXPECT_EQ(g_PlateManager->PlateCount(kEnergySlotPlateLayer), 1);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &x, &y));
    EXPECT_EQ(x, 640 - 660) << "the bar is wider than this screen: its right edge is kept on it";
    EXPECT_EQ(y, 480 - 101);
    const char* names[kEnergySlotCount] = {"Chest Button",   "Inventory Button", "Statistics Button",
                                           "Potions Button", "Weapons Button",   "Spells Button",
                                           "Automap Button", "Options Button",   "Pause Button",
                                           "Skills Button",  "Diary Button",     "Combat Button"};
    // The table is in action order: the same number picks the button, its expected name and its
    // callback argument. Renumbering an action means moving its name here too.
    for (int32_t action = 0; action < kEnergySlotCount; ++action) {
        CBMControl* button = plate->GetSlotButton(action);
        ASSERT_NE(button, nullptr) << action;
        EXPECT_STREQ(button->Name(), names[action]);
        EXPECT_EQ(button->CallbackArgument(), action) << "the click names its action";
    }
    // The first indices outside 0 to 11 on either side give null.
    EXPECT_EQ(plate->GetSlotButton(-1), nullptr);
    EXPECT_EQ(plate->GetSlotButton(12), nullptr);
}

TEST_F(EnergySlotPlateTest, SlotIconsAndStatesReachTheButtonOnlyForKnownActions)
{
    CEnergySlotPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    auto* status = dynamic_cast<CBMClipButtonControl*>(plate->GetSlotButton(kHudStatus));
    ASSERT_NE(status, nullptr);
    // The picture is compared by its sprite sum, taken before the icon change so that a different
    // sum proves the new picture reached the button.
    const uint32_t before = PanelSpriteSum(status->LookSprite(0));
    SetEnergySlotIcon(kHudStatus, 303, kEnergySlotList, 304, 305, -1);
    EXPECT_NE(PanelSpriteSum(status->LookSprite(0)), before) << "the attention pictures";
    plate->SetSlotState(kHudStatus, 0);
    EXPECT_EQ(status->Enabled(), 0);
    // Actions 40 and -3 have no button. Nothing is asserted afterwards; the calls only have to
    // return without touching a missing button.
    plate->SetSlotIcon(40, 1, 8, 1, 8, 1, 8, 1, 8);
    plate->SetSlotState(-3, 0);
}

TEST_F(EnergySlotPlateTest, ARightClickMakesAScreenWideStripAndAnotherRestoresTheBar)
{
    CEnergySlotPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    plate->MouseDown(1, 300, 50);
    EXPECT_TRUE(plate->IsMinimized());
    EXPECT_EQ(plate->m_width, 640);
    EXPECT_EQ(plate->m_height, kEnergySlotStripHeight);
    plate->MouseDown(1, 10, 2);
    EXPECT_FALSE(plate->IsMinimized());
    EXPECT_EQ(plate->m_width, kEnergySlotWidth);
    EXPECT_EQ(plate->m_height, kEnergySlotHeight);
}

TEST_F(EnergySlotPlateTest, TheExperienceThresholdGrowsWithTheCubeOfTheLevel)
{
    // The values follow 1000 * (n^3 - n) / 3: level 3 gives 1000 * 24 / 3 = 8000, and level 10
    // gives 1000 * 990 / 3 = 330000. Levels 0 and 1 both need nothing.
    const std::pair<int32_t, int64_t> cases[] = {{0, 0}, {1, 0}, {2, 2000}, {3, 8000}, {10, 330000}, {100, 333300000}};
    for (auto [level, experience] : cases)
        EXPECT_EQ(ExperienceThreshold(level), experience) << level;
    EXPECT_EQ(ExperienceThreshold(3) - ExperienceThreshold(2), 6000) << "level 2 shows 6000 to go";
}

TEST_F(EnergySlotPlateTest, ActionsAreIgnoredWithoutAPartyMember)
{
    CGameClock clock;
    // With a real clock installed, the unpaused check shows that the pause action was dropped.
    g_GameClock = &clock;
    CEnergySlotPlate::Action(nullptr, kHudPause, 0);
    CEnergySlotPlate::Action(nullptr, kHudResearch, 0);
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_EQ(g_PlateManager->FindPlate(kResearchPlateName, nullptr), nullptr);
    // The clock is a local, so the global must not outlive it. The checks above are EXPECTs, which
    // let the test run on to this line.
    g_GameClock = nullptr;
}

TEST_F(EnergySlotPlateTest, TheCreatureGaugeClampsItsValueAndANullTextClearsIt)
{
    // Values are held to 0 through 100, with both limits and their neighbours tried: 150 shows 100
    // and -3 shows 0.
    const std::pair<int32_t, int32_t> cases[] = {{150, 100}, {100, 100}, {99, 99}, {1, 1}, {0, 0}, {-3, 0}};
    for (auto [given, shown] : cases) {
        ShowMonsterInfo("Rat", given);
        ASSERT_NE(FindMonsterInfoPlate(), nullptr);
        EXPECT_EQ(FindMonsterInfoPlate()->Value(), shown) << given;
    }
    EXPECT_EQ(g_PlateManager->PlateCount(3), 1) << "one plate for every call";
    EXPECT_STREQ(FindMonsterInfoPlate()->Text(), "Rat");
    // Null text empties the gauge but keeps the plate, which can still be found and no longer
    // reports a hit at this point.
    ShowMonsterInfo(nullptr, 50);
    EXPECT_EQ(FindMonsterInfoPlate()->Text(), nullptr);
    EXPECT_EQ(FindMonsterInfoPlate()->HitTest(320, 30), 0);
}

TEST_F(EnergySlotPlateTest, QuickItemsSitInRowsOfFiveFromTheRightEdgeUpward)
{
    struct Case {
        int n, x, y;
    };
    // Cells are 49 pixels apart: x is 640 - 49 * (n % 5 + 1) and y is 480 - 128 - 49 * (n / 5).
    // Item 11 is column 1, row 2, giving 640 - 98 and 480 - 226.
    const Case cases[] = {{0, 640 - 49, 480 - 128}, {1, 640 - 98, 480 - 128}, {4, 640 - 245, 480 - 128},
                          {5, 640 - 49, 480 - 177}, {11, 640 - 98, 480 - 226}};
    for (const Case& c : cases) {
        int x = 0;
        int y = 0;
        QuickItemPosition(c.n, &x, &y);
        EXPECT_EQ(x, c.x) << c.n;
        EXPECT_EQ(y, c.y) << c.n;
    }
}

TEST_F(EnergySlotPlateTest, ResettingThePagesAddsTheFourFixedButtonsAndHidesEveryEntry)
{
    CBMFloatFormControl form;
    g_QuickBarForm = &form;
    // Entries start at 1 so that the zeros checked below can only come from the reset.
    for (int entry = 0; entry <= 6; ++entry)
        form.SetEntryValue(entry, 1);
    ResetQuickItemPages();
    for (int32_t key : {8763, 8764, 8765, 8766})
        EXPECT_GE(form.FindIcon(key), 0) << key;
    // The fixed buttons use the same 49 pixel step from the right edge: the second sits at 2 * 49
    // = 98 and the fourth at 4 * 49 = 196.
    EXPECT_EQ(form.IconX(form.FindIcon(8764)), 640 - 98);
    EXPECT_EQ(form.IconX(form.FindIcon(8766)), 640 - 196);
    for (int entry = 0; entry <= 6; ++entry)
        EXPECT_EQ(form.GetEntryValue(entry), 0) << entry;
    EXPECT_EQ(RefreshQuickItemPage2(), -1) << "no party member";
    g_QuickBarForm = nullptr;
    // The key list is a global too, so it is freed and cleared here to keep it from carrying over
    // into the next test.
    delete g_IconKeyList;
    g_IconKeyList = nullptr;
}

TEST_F(EnergySlotPlateTest, TheBarPlateReusesFreeEntriesAndIgnoresIndicesItDoesNotHold)
{
    CEnergyPlate plate;
    EXPECT_EQ(plate.AddBar(0), 0);
    EXPECT_EQ(plate.AddBar(1), 1);
    EXPECT_EQ(plate.Capacity(), 4) << "the entries grow by four";
    plate.SetBarPosition(1, 30, 40);
    plate.SetBarValue(1, 55);
    plate.SetBarVisible(1, 0);
    const CEnergyPlate::TBar* bar = plate.Bar(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->x, 30);
    EXPECT_EQ(bar->y, 40);
    EXPECT_EQ(bar->value, 55);
    EXPECT_EQ(bar->visible, 0);
    plate.RemoveBar(0);
    EXPECT_EQ(plate.Bar(0), nullptr);
    // With a capacity of 4, these are below the range, a freed entry, the first index past the end
    // and one far beyond. Each call must do nothing.
    for (int32_t index : {-1, 0, 4, 99}) {
        plate.SetBarPosition(index, 1, 1);
        plate.SetBarValue(index, 1);
        plate.SetBarVisible(index, 1);
        plate.RemoveBar(index);
    }
    EXPECT_EQ(plate.AddBar(0), 0) << "the first free entry";
    // A reused entry starts from defaults, with value 100 and position 0, not from what the
    // removed bar held.
    EXPECT_EQ(plate.Bar(0)->value, 100);
    EXPECT_EQ(plate.Bar(0)->x, 0);
    // Entries 0 and 1 are in use, so these take 2, 3 and 4; the last finds no free entry and grows
    // the capacity from 4 to 8.
    for (int i = 0; i < 3; ++i)
        plate.AddBar(0);
    EXPECT_EQ(plate.Capacity(), 8);
    EXPECT_EQ(plate.Bar(4)->visible, 1);
    int depth = 100;
    NullRenderer renderer;
    plate.Draw(&renderer, 0, 0, &depth);
    // Drawing lowers the depth by one per bar drawn. Five entries are in use and bar 1 is hidden,
    // so it ends at 96.
    EXPECT_EQ(depth, 100 - 4) << "every used and visible bar but the hidden one";
}

// The two-view plates: the shown view's close closes the plate, the toggle
// plates' sibling links and the positions they remember by view.
#include "support/InertPlate.h"
#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "core/Persist.h"
#include "graphics/VorskedBinding.h"
#include "plates/PlateManager.h"
#include "plates/TogglePlate.h"
#include "plates/TwoFormPlate.h"

#include <gtest/gtest.h>

namespace {

// A view of 120 by 80 that counts the keys and updates it gets, which lets a test see which view a
// call was passed to. It takes every key.
class ViewPlate final : public InertPlate {
public:
    ViewPlate()
    {
        m_width = 120;
        m_height = 80;
    }
    int HitTest(int x, int y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // The comma counts the key first and then returns 1, which marks it as taken.
    int KeyDown(int, int) override { return ++keys, 1; }
    void Update(int) override { ++updates; }
    int keys = 0;
    int updates = 0;
};

// The status composition: a two-form plate whose view 1 holds no plate.
CTwoFormPlate* StatusPages()
{
    return new CTwoFormPlate(new ViewPlate, nullptr, nullptr, nullptr, 0);
}

// Fixes the screen size, makes a plate manager and drops the remembered positions at the end, so
// that no test sees those of another. The screen size and the manager are globals and are put back
// in TearDown.
class TogglePlateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 1024;
        g_ScreenHeight = 768;
        g_PlateManager = new CPlateManager;
    }
    void TearDown() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        DeletePersist();
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    // View 0 is a plain view and view 1 a two-form plate, whose own inner view also counts for the
    // position key. The manager owns the plate and deletes it once it has closed.
    static CTogglePlate* OpenToggle(int view, int x = 100, int y = 100)
    {
        auto* plate = new CTogglePlate(new ViewPlate, StatusPages(), nullptr, nullptr, nullptr, nullptr, view);
        g_PlateManager->AddPlate(1, plate, x, y, 0);
        return plate;
    }
    static std::pair<int, int> Remembered(int key)
    {
        // A position is stored as two little-endian words, x and then y. Anything but 8 bytes
        // counts as not remembered and gives (-1, -1).
        uint8_t position[8] = {};
        if (GetPersist()->GetData(1, key, 1, 0, position) != 8)
            return {-1, -1};
        return {GetLE32(position), GetLE32(position + 4)};
    }

    TempDir m_folder;
};

} // namespace

TEST_F(TogglePlateTest, ATwoFormPlateClosesWithItsShownView)
{
    auto* shown = new ViewPlate;
    auto* plate = new CTwoFormPlate(shown, new ViewPlate, nullptr, nullptr, 0);
    EXPECT_EQ(plate->m_width, 120);
    g_PlateManager->AddPlate(1, plate, 10, 10, 1);
    EXPECT_EQ(g_PlateManager->KeyDown('A', 0), 1);
    EXPECT_EQ(shown->keys, 1);
    CTwoFormPlate::Switch(plate, 0, 0);
    EXPECT_EQ(plate->View(), 1);
    // The second switch returns to view 0, so the view closed next is the one being shown.
    CTwoFormPlate::Switch(plate, 0, 0);
    shown->Close();
    // The first update lets the plate notice that its view is closing and close as well; the
    // second removes it from the layer.
    g_PlateManager->Update(1);
    EXPECT_TRUE(plate->IsClosing()) << "closed with its view";
    g_PlateManager->Update(1);
    EXPECT_EQ(g_PlateManager->PlateCount(1), 0);

    // A view without a plate gets no calls.
    CTwoFormPlate* pages = StatusPages();
    pages->SetView(1);
    EXPECT_EQ(pages->HitTest(5, 5), 0);
    EXPECT_EQ(pages->KeyDown('A', 0), 0);
    int depth = -1000;
    pages->Draw(nullptr, 0, 0, &depth);
    // The depth still goes down by two although the view has nothing to draw.
    EXPECT_EQ(depth, -1002);
    pages->Update(1);
    // These pages were never added to the manager, so the test has to delete them.
    delete pages;
}

TEST_F(TogglePlateTest, TogglePlatesLinkAsSiblingsAndRememberTheirViewsPosition)
{
    CTogglePlate* first = OpenToggle(0);
    EXPECT_STREQ(first->Name(), kTogglePlateName);
    EXPECT_EQ(first->Sibling(0), nullptr);
    // Siblings are listed in the order they were opened, without the plate itself: the first sees
    // second and third, the second sees first and third.
    CTogglePlate* second = OpenToggle(1);
    EXPECT_EQ(second->Sibling(0), first);
    EXPECT_EQ(first->Sibling(0), second);
    CTogglePlate* third = OpenToggle(1);
    EXPECT_EQ(first->Sibling(1), third);
    EXPECT_EQ(second->Sibling(1), third);

    // Switching to view 1 beside a sibling on view 1 shows the other page.
    CTogglePlate::SwitchWithSibling(first, 0, 0);
    EXPECT_EQ(first->View(), 1);
    auto* firstPages = dynamic_cast<CTwoFormPlate*>(first->ViewPlate(1));
    auto* siblingPages = dynamic_cast<CTwoFormPlate*>(first->Sibling(0)->ViewPlate(1));
    ASSERT_NE(firstPages, nullptr);
    ASSERT_NE(siblingPages, nullptr);
    EXPECT_NE(firstPages->View(), siblingPages->View());
    // The key depends on both views: 3 for view 0, 4 for view 1 with inner view 0, and 6 here with
    // inner view 1.
    EXPECT_EQ(first->PositionKey(), 6);

    // Closing unlinks and remembers the position under the shown view.
    int32_t x = 0, y = 0;
    // The position is read before closing, because the update below deletes the plate.
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(second, &x, &y));
    second->Close();
    g_PlateManager->Update(0);
    EXPECT_EQ(Remembered(4), std::make_pair(int(x), int(y))) << "view 1, inner view 0";
    // The third plate moves up into the freed place, so no gap is left among the siblings.
    EXPECT_EQ(first->Sibling(0), third);
    EXPECT_EQ(first->Sibling(1), nullptr);
    EXPECT_EQ(third->Sibling(0), first);
    // The third plate goes from view 1 back to view 0, so the two plates closed below store under
    // different keys, 3 and 6.
    CTogglePlate::SwitchWithSibling(third, 0, 0);
    EXPECT_EQ(third->PositionKey(), 3);
    third->Close();
    first->Close();
    g_PlateManager->Update(0);
    EXPECT_NE(Remembered(3).first, -1);
    EXPECT_NE(Remembered(6).first, -1);
    // A toggle plate in no layer stores nothing.
    DeletePersist();
    // The store has just been emptied, so a position under key 3 could only come from this plate.
    delete new CTogglePlate(new ViewPlate, StatusPages(), nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(Remembered(3).first, -1);
}

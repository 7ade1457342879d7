// The plate base and the plate manager's layers: placing, finding,
// closing, hit tests by layer and remembered positions.
#include "support/InertPlate.h"
#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "core/Persist.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "plates/Plate.h"
#include "plates/PlateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Stands in for a real plate and records what the manager does to it: how it was updated, where it
// was drawn and whether it was deleted. The tests add such plates to numbered layers, act through
// the manager alone and then read the records. The manager owns a plate once it is in a layer, so
// a test must not touch its pointer after an Update that follows Close.
class TestPlate : public InertPlate {
public:
    // The counter may be null when a test does not care about deletions. Otherwise it must outlive
    // the plate, since the destructor writes to it.
    TestPlate(int width, int height, int* deletions = nullptr) : m_deletions(deletions)
    {
        m_width = width;
        m_height = height;
    }
    ~TestPlate() override
    {
        if (m_deletions)
            ++*m_deletions;
    }
    // Coordinates are relative to the plate, and the right and bottom limits are outside: a plate
    // 100 wide is hit at x 0 to 99. A width of 0 makes it impossible to hit.
    int HitTest(int x, int y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Ticked updates add 100 and others 1, so one sum tells both kinds apart: 101 means one of
    // each.
    void Update(int ticked) override { updates += ticked ? 100 : 1; }
    // Lowering the depth by one per drawing lets a test count the drawn plates from the final
    // depth as well as from the positions.
    void Draw(VorskedRenderer*, int x, int y, int* depth) override
    {
        drawnAt.push_back({x, y});
        --*depth;
    }

    int updates = 0;
    std::vector<std::pair<int, int>> drawnAt;

private:
    int* m_deletions;
};

// Gives each test a fresh manager on a 1024 by 768 screen, the size the clamped positions below
// are worked out from.
class PlateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 1024;
        g_ScreenHeight = 768;
        g_PlateManager = new CPlateManager;
    }
    // The manager goes before the remembered positions are dropped, since plates with keys store
    // their positions when they are closed and removed. A test that deletes the manager itself
    // must null or replace the pointer, or it would be deleted twice.
    void TearDown() override
    {
        delete g_PlateManager;
        DeletePersist();
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    CPlateManager& Manager() { return *g_PlateManager; }
    // The starting values stay visible when no position is found, so (-1, -1) stands for a plate
    // that is in no layer.
    std::pair<int, int> Position(const CPlate* plate)
    {
        int32_t x = -1;
        int32_t y = -1;
        Manager().GetPlatePosition(plate, &x, &y);
        return {x, y};
    }

    TempDir m_folder;
};

} // namespace

TEST_F(PlateTest, PlatesCascadeAndStayOnTheScreen)
{
    // One row adds as many equal plates as it has positions. In "clamped", y 900 becomes 768 - 200
    // = 568 and x -5 becomes 0; the next plate moves 30 right but cannot go lower. In "wider than
    // the screen" the right edge wins over the left: 1024 - 1100 = -76.
    struct Case {
        const char* name;
        int width, height;
        int x, y;
        int noCascade;
        std::vector<std::pair<int, int>> positions;
    } cases[] = {
        {"cascading", 50, 50, 100, 100, 0, {{100, 100}, {130, 130}, {160, 160}}},
        {"without cascading", 50, 50, 100, 100, 1, {{100, 100}, {100, 100}, {100, 100}}},
        {"only the low byte counts", 50, 50, 100, 100, 0x100, {{100, 100}, {130, 130}, {160, 160}}},
        // A cascade that leaves the screen is pulled back and ends there.
        {"clamped", 300, 200, -5, 900, 0, {{0, 568}, {30, 568}, {30, 568}}},
        {"cascading stops at the right edge", 300, 100, 700, 100, 0, {{700, 100}, {724, 130}, {724, 130}}},
        {"wider than the screen", 1100, 100, 10, 10, 1, {{-76, 10}}},
    };
    for (const Case& c : cases) {
        // A new manager per row keeps the plates of the row before from shifting the cascade.
        delete g_PlateManager;
        g_PlateManager = new CPlateManager;
        std::vector<TestPlate*> plates;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            plates.push_back(new TestPlate(c.width, c.height));
            Manager().AddPlate(1, plates.back(), c.x, c.y, c.noCascade);
        }
        for (size_t i = 0; i < plates.size(); ++i)
            EXPECT_EQ(Position(plates[i]), c.positions[i]) << c.name << " plate " << i;
        // The last added is in front and alone focused.
        EXPECT_EQ(Manager().PlateAt(1, 0), plates.back()) << c.name;
        for (TestPlate* plate : plates)
            EXPECT_EQ(plate->m_focused, plate == plates.back() ? 1 : 0) << c.name;
    }
    // A layer outside 0 to 14 leaves the plate with the caller.
    TestPlate outside(10, 10);
    // The plate lives on the stack, so it must be refused: a manager that accepted it would later
    // delete it.
    Manager().AddPlate(15, &outside, 0, 0, 0);
    Manager().AddPlate(-1, &outside, 0, 0, 0);
    EXPECT_EQ(Position(&outside), std::make_pair(-1, -1));
}

TEST_F(PlateTest, FindingByName)
{
    auto* a = new TestPlate(10, 10);
    auto* b = new TestPlate(10, 10);
    auto* c = new TestPlate(10, 10);
    auto* unnamed = new TestPlate(10, 10);
    a->SetName("Inventory");
    b->SetName("Inventory");
    c->SetName("inventory");
    Manager().AddPlate(1, a, 0, 0, 1);
    Manager().AddPlate(1, b, 0, 0, 1); // in front of a
    // The lower-case name sits in another layer, so the searches below also show that letter case
    // counts.
    Manager().AddPlate(0, c, 0, 0, 1);
    Manager().AddPlate(2, unnamed, 0, 0, 1);
    EXPECT_EQ(Manager().FindPlate("Inventory", nullptr), b);
    // Passing the last find continues the search behind it, so repeated calls walk through the
    // plates of one name from front to back until null comes back.
    EXPECT_EQ(Manager().FindPlate("Inventory", b), a);
    EXPECT_EQ(Manager().FindPlate("Inventory", a), nullptr);
    EXPECT_EQ(Manager().FindPlate("inventory", nullptr), c);
    // `after` must bear the name.
    EXPECT_EQ(Manager().FindPlate("Inventory", c), nullptr);
    EXPECT_EQ(Manager().FindPlate("Chat", nullptr), nullptr);
    // A null name finds nothing, even though a plate without a name is in layer 2.
    EXPECT_EQ(Manager().FindPlate(nullptr, nullptr), nullptr);
}

TEST_F(PlateTest, ClosedPlatesGoAtTheNextUpdateOfAVisibleLayer)
{
    int deletions = 0;
    auto* open = new TestPlate(10, 10, &deletions);
    auto* closing = new TestPlate(10, 10, &deletions);
    auto* hidden = new TestPlate(10, 10, &deletions);
    Manager().AddPlate(3, open, 0, 0, 1);
    Manager().AddPlate(3, closing, 50, 0, 1);
    Manager().AddPlate(4, hidden, 0, 0, 1);
    // Close only marks a plate. It stays in its layer until an Update reaches it, so the pointer
    // is still good here.
    closing->Close();
    hidden->Close();
    Manager().SetLayerVisible(4, 0);
    // Layer 4 is hidden and skipped, so of the two closed plates just the one in layer 3 is
    // deleted, while the open one gets its ticked update.
    Manager().Update(1);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Manager().PlateCount(3), 1);
    EXPECT_EQ(open->updates, 100);
    // Kept, neither drawn nor deleted, until the layer is shown again.
    int depth = -1000;
    Manager().Draw(nullptr, &depth);
    EXPECT_TRUE(hidden->drawnAt.empty());
    EXPECT_EQ(open->drawnAt, (std::vector<std::pair<int, int>>{{0, 0}}));
    // A single step down from -1000 confirms that exactly one plate was drawn.
    EXPECT_EQ(depth, -1001);
    Manager().SetLayerVisible(4, 1);
    Manager().Update(0);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(open->updates, 101);
    delete g_PlateManager;
    // Deleting the manager deleted the last open plate with it. The pointer is nulled so that
    // TearDown's delete does nothing.
    g_PlateManager = nullptr;
    EXPECT_EQ(deletions, 3);
}

TEST_F(PlateTest, HitTestsByLayerAndVisibility)
{
    g_BMGui = new CBMGui(0);
    Manager().AddPlate(kQuickBarLayer, new TestPlate(100, 40), 200, 700, 1);
    Manager().AddPlate(2, new TestPlate(10, 10), 0, 0, 1);
    // The bar covers x 200 to 299 and y 700 to 739, so x 199 in the next check is the first column
    // outside it.
    EXPECT_TRUE(Manager().IsOverLayer(kQuickBarLayer, 250, 710));
    EXPECT_FALSE(Manager().IsOverLayer(kQuickBarLayer, 199, 710));
    EXPECT_FALSE(Manager().IsOverLayer(2, 250, 710));
    // A layer number that does not exist is answered with false.
    EXPECT_FALSE(Manager().IsOverLayer(99, 250, 710));
    EXPECT_TRUE(Manager().IsOverPlate(5, 5));
    EXPECT_FALSE(Manager().IsOverPlate(500, 5));
    // Hiding a layer also clears the tooltip.
    const char text[] = "tip";
    g_BMGui->Tooltip().SetText(text);
    Manager().SetLayerVisible(kQuickBarLayer, 0);
    EXPECT_FALSE(Manager().IsLayerVisible(kQuickBarLayer));
    EXPECT_FALSE(Manager().IsOverLayer(kQuickBarLayer, 250, 710));
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
    delete g_BMGui;
    // Modal layers: 4, 5, 7, 9, 10, 12 and 13.
    std::string modal;
    // One letter per layer, M for modal, lets a single string comparison show which layer has
    // changed its kind.
    for (int layer = 0; layer < kPlateLayerCount; ++layer)
        modal += Manager().IsPassThrough(layer) ? '.' : 'M';
    EXPECT_EQ(modal, "....MM.M.MM.MM.");
}

TEST_F(PlateTest, PositionsAreRememberedUnderThePlatesKeys)
{
    auto* remembered = new TestPlate(10, 10);
    // The four numbers together name the stored entry; the same four read it back below. A plate
    // that never gets them is simply forgotten.
    remembered->SetPersistKeys(1, 15, 1, 0);
    auto* forgotten = new TestPlate(10, 10);
    Manager().AddPlate(1, remembered, 50, 60, 1);
    Manager().AddPlate(1, forgotten, 70, 80, 1);
    // The position is stored as the plate goes, so the Update after Close is needed before the
    // entry can be read.
    remembered->Close();
    Manager().Update(0);
    uint8_t position[8] = {};
    // The entry is 8 bytes, x and then y, each a 32-bit little-endian number; the call returns the
    // size.
    ASSERT_EQ(GetPersist()->GetData(1, 15, 1, 0, position), 8);
    EXPECT_EQ(GetLE32(position), 50);
    EXPECT_EQ(GetLE32(position + 4), 60);
    // A plate in no layer stores nothing.
    {
        TestPlate loose(10, 10);
        loose.SetPersistKeys(1, 16, 1, 0);
    }
    // The loose plate had keys but was destroyed without ever being in a layer; a size of -1 means
    // there is no such entry.
    EXPECT_EQ(GetPersist()->GetSize(1, 16, 1, 0), -1);
    EXPECT_EQ(forgotten->MouseWheel(1), 0);
}

namespace {

// A plate that records the input it gets and answers as told.
class RoutePlate : public TestPlate {
public:
    // The answer is what the input handlers return: 0 leaves the input unhandled, so that the
    // manager may pass it on, and 1 takes it.
    RoutePlate(int width, int height, int answer = 0) : TestPlate(width, height), m_answer(answer) {}
    // A title strip inside the resize edges.
    int IsDragArea(int x, int y) override { return y >= 5 && y < 10 && x >= 5 && x < m_width - 5; }
    // Numbers run clockwise from 1 at the top-left corner to 8 at the left edge, with 0 for the
    // inside. The edges are 5 pixels thick, so on a 100 by 100 plate (98, 1) is top and right and
    // gives 3, while (50, 7) gives 0 and falls in the drag strip.
    int GetResizeDirection(int x, int y) override
    {
        const bool left = x < 5, right = x >= m_width - 5, top = y < 5, bottom = y >= m_height - 5;
        if (top)
            return left ? 1 : right ? 3 : 2;
        if (bottom)
            return left ? 7 : right ? 5 : 6;
        return left ? 8 : right ? 4 : 0;
    }
    int MouseMove(int x, int y) override
    {
        log += "m" + std::to_string(x) + "," + std::to_string(y) + " ";
        return m_answer;
    }
    int MouseDown(int button, int x, int y) override
    {
        log += "d" + std::to_string(button) + ":" + std::to_string(x) + "," + std::to_string(y) + " ";
        return m_answer;
    }
    // Writes button, held state and position, so "u0/0:-1,-1 " is a release of button 0 that
    // missed the plate.
    int MouseUp(int button, int held, int x, int y) override
    {
        log += "u" + std::to_string(button) + "/" + std::to_string(held) + ":" + std::to_string(x) + "," +
               std::to_string(y) + " ";
        return m_answer;
    }
    // The key is written as its number, so 'A' appears as "k65 ". The second argument is left out
    // of the log.
    int KeyDown(int key, int) override
    {
        log += "k" + std::to_string(key) + " ";
        return m_answer;
    }
    // Grows by the amounts, never below 20 x 20.
    void Resize(int* dx, int* dy) override
    {
        *dx = std::max(*dx, 20 - m_width);
        *dy = std::max(*dy, 20 - m_height);
        // The amounts were first cut in place, so the caller learns what was really applied. Asked
        // for -96 at width 100, the plate reports -80 and ends 20 wide, and the manager needs that
        // -80 to place the plate when its left edge is dragged.
        m_width += *dx;
        m_height += *dy;
    }

    std::string log;

private:
    int m_answer;
};

} // namespace

TEST_F(PlateTest, PressesPassThroughOrStopAtALayerByItsKind)
{
    // Layer 1 passes input through, layer 13 is modal.
    auto* below = new RoutePlate(1024, 768, 1);
    // Covers the whole screen and takes what reaches it, so its log shows whether the layers above
    // let an input through.
    Manager().AddPlate(0, below, 0, 0, 1);
    auto* window = new RoutePlate(100, 100);
    Manager().AddPlate(1, window, 100, 100, 1);
    EXPECT_EQ(Manager().MouseDown(0, 500, 500), 1);
    EXPECT_EQ(below->log, "d0:500,500 ") << "a pass-through layer passes a press that hits none of its plates";
    EXPECT_EQ(Manager().MouseUp(0, 0, 500, 500), 1);
    EXPECT_EQ(window->log, "u0/0:-1,-1 ") << "plates the release missed are told so";

    below->log.clear();
    window->log.clear();
    auto* message = new RoutePlate(100, 50);
    Manager().AddPlate(13, message, 300, 300, 1);
    EXPECT_EQ(Manager().MouseDown(0, 500, 500), 1) << "the modal layer swallows a press on its empty area";
    EXPECT_EQ(Manager().MouseDown(1, 500, 500), 1);
    EXPECT_EQ(Manager().MouseUp(0, 0, 500, 500), 1);
    EXPECT_EQ(below->log + window->log, "") << "no lower layer sees it";
    EXPECT_EQ(Manager().MouseMove(500, 500), 1);
    // The log still holds the release from above, which was sent to the modal layer's plate too,
    // followed by the move that missed it.
    EXPECT_EQ(message->log, "u0/0:-1,-1 m-10000,-10000 ") << "the plates the mouse is not over are told so";
    // The layers below the one that took the move see it at (-9999, -9999),
    // which misses their plates.
    EXPECT_EQ(below->log, "m-10000,-10000 ");
    EXPECT_EQ(window->log, "m-10000,-10000 ");
    // Keys go to the front plate of a layer only; the modal layer stops them.
    auto* second = new RoutePlate(100, 50);
    // Cascading puts this plate at (330, 330) in front of the first message, so it alone should
    // get the key.
    Manager().AddPlate(13, second, 300, 300, 0);
    message->log.clear();
    window->log.clear();
    below->log.clear();
    // The front plate answers 0, so the 1 comes from the modal layer itself, which keeps the key
    // from going further down.
    EXPECT_EQ(Manager().KeyDown('A', 0), 1);
    EXPECT_EQ(second->log, "k65 ");
    EXPECT_EQ(message->log + window->log + below->log, "");
    // An empty modal layer passes everything on.
    second->Close();
    message->Close();
    // Deletes both messages, so their pointers must not be used from here on. Layer 13 is now
    // empty and no longer blocks.
    Manager().Update(0);
    EXPECT_EQ(Manager().MouseDown(0, 500, 500), 1);
    EXPECT_EQ(below->log, "d0:500,500 ");
    EXPECT_EQ(Manager().KeyDown('B', 0), 1);
    EXPECT_EQ(window->log, "k66 ") << "unhandled by layer 1's front plate, the key goes on down";
    // The log was not cleared between the press and the key, so it holds both in order.
    EXPECT_EQ(below->log, "d0:500,500 k66 ");
}

TEST_F(PlateTest, APressBringsAPlateForwardAndTheFrontPlateKeepsTheFocus)
{
    auto* back = new RoutePlate(100, 100);
    auto* front = new RoutePlate(100, 100);
    Manager().AddPlate(1, back, 100, 100, 0);
    Manager().AddPlate(1, front, 100, 100, 0); // at (130, 130)
    // The point lies left of the front plate's x 130, so it hits just the one behind, at (10, 7)
    // within that plate. That is inside the drag strip and clear of the resize edges.
    EXPECT_EQ(Manager().MouseDown(0, 110, 107), 1);
    EXPECT_EQ(Manager().PlateAt(1, 0), back);
    EXPECT_EQ(back->m_focused, 1);
    EXPECT_EQ(front->m_focused, 0);
    EXPECT_TRUE(Manager().IsDragging(1)) << "the plate did not use the press, and it was on its drag area";
    // Ends the drag begun by the press, so that it does not carry over into the steps below.
    Manager().MouseUp(0, 0, 110, 107);
    // Closing the front plate gives the focus to the one that comes forward.
    back->Close();
    Manager().Update(0);
    EXPECT_EQ(Manager().PlateAt(1, 0), front);
    EXPECT_EQ(front->m_focused, 1);
    // Removing at once does the same.
    auto* third = new RoutePlate(100, 100);
    Manager().AddPlate(1, third, 0, 0, 0);
    EXPECT_EQ(front->m_focused, 0);
    // Takes effect without an Update, unlike Close, so the focus is back on the other plate at
    // once.
    Manager().RemovePlate(1, third);
    EXPECT_EQ(front->m_focused, 1);
    EXPECT_EQ(Manager().PlateCount(1), 1);
}

TEST_F(PlateTest, DragAndResizeInEightDirections)
{
    // A grabbed edge ends up exactly under the mouse. Pressing (1, 1) and moving (-10, -20) puts
    // the corner at (191, 181), so the plate grows by 9 and 19. In the first clamped row the mouse
    // asks for a width of 4, the plate stops at 20, and its corner stops at 280 so that the far
    // edge stays at 300.
    struct Case {
        int pressX, pressY; // relative to the plate at (200, 200), 100 x 100
        int moveX, moveY;   // mouse movement from the press
        int direction;
        int x, y, width, height;
    } cases[] = {
        {50, 7, 30, -20, 0, 230, 180, 100, 100},  // drag area
        // The grabbed edges go to the mouse.
        {1, 1, -10, -20, 1, 191, 181, 109, 119},  // top-left
        {50, 1, 0, -20, 2, 200, 181, 100, 119},   // top
        {98, 1, 10, 20, 3, 200, 221, 108, 79},    // top-right
        {98, 50, 15, 0, 4, 200, 200, 113, 100},   // right
        {98, 98, -10, -10, 5, 200, 200, 88, 88},  // bottom-right
        {50, 98, 0, 25, 6, 200, 200, 100, 123},   // bottom
        {1, 98, 10, 10, 7, 211, 200, 89, 108},    // bottom-left
        {1, 50, -30, 0, 8, 171, 200, 129, 100},   // left
        {1, 1, 95, 95, 1, 280, 280, 20, 20},      // clamped by the plate
        {98, 98, -95, -95, 5, 200, 200, 20, 20},  // clamped by the plate
    };
    for (const Case& c : cases) {
        delete g_PlateManager;
        g_PlateManager = new CPlateManager;
        auto* plate = new RoutePlate(100, 100);
        Manager().AddPlate(1, plate, 200, 200, 1);
        // A plate above that would take the moves.
        auto* above = new RoutePlate(1024, 768, 1);
        Manager().AddPlate(3, above, 0, 0, 1);
        // With no width the covering plate lets the press through to layer 1. Its full width comes
        // back right after, so it would take the moves if the drag did not capture them.
        above->m_width = 0; // not hit by the press
        Manager().MouseDown(0, 200 + c.pressX, 200 + c.pressY);
        above->m_width = 1024;
        EXPECT_EQ(Manager().ResizeDirection(1), c.direction) << c.direction;
        EXPECT_TRUE(Manager().IsMouseCaptured());
        // The way is split into two moves to show that the result depends on where the mouse ends,
        // not on how many steps it took.
        Manager().MouseMove(200 + c.pressX + c.moveX / 2, 200 + c.pressY + c.moveY / 2);
        EXPECT_EQ(Manager().MouseMove(200 + c.pressX + c.moveX, 200 + c.pressY + c.moveY), 1);
        EXPECT_EQ(above->log, "") << "moves go to the dragging layer alone";
        // This plate answers 1 to whatever it gets, so it has to go before the release, or it
        // could hide that the release is left unhandled.
        above->Close();
        Manager().Update(0);
        EXPECT_EQ(Manager().MouseUp(0, 1, 200 + c.pressX + c.moveX, 200 + c.pressY + c.moveY), 0)
            << "the release that ends a drag on a pass-through layer is unhandled";
        EXPECT_FALSE(Manager().IsMouseCaptured());
        EXPECT_EQ(Position(plate), std::make_pair(c.x, c.y)) << c.direction;
        EXPECT_EQ(plate->m_width, c.width) << c.direction;
        EXPECT_EQ(plate->m_height, c.height) << c.direction;
    }
    // Only adding to a modal layer below ends a drag.
    delete g_PlateManager;
    g_PlateManager = new CPlateManager;
    auto* plate = new RoutePlate(100, 100);
    Manager().AddPlate(1, plate, 200, 200, 1);
    // The press lands at (50, 7) within the plate, in its drag strip, so it starts a drag and not
    // a resize.
    Manager().MouseDown(0, 250, 207);
    ASSERT_TRUE(Manager().IsDragging(1));
    Manager().AddPlate(4, new RoutePlate(10, 10), 0, 0, 1);
    EXPECT_TRUE(Manager().IsDragging(1)) << "a modal layer above does not end it";
    Manager().AddPlate(0, new RoutePlate(10, 10), 0, 0, 1);
    EXPECT_TRUE(Manager().IsDragging(1)) << "nor a pass-through layer below";
}

TEST_F(PlateTest, AddingToAModalLayerEndsTheDragsAboveIt)
{
    auto* plate = new RoutePlate(100, 100);
    // Layer 11 passes input through and lies directly above the modal layer 10, the nearest pair
    // in which the new plate is below the dragged one.
    Manager().AddPlate(11, plate, 200, 200, 1);
    Manager().MouseDown(0, 250, 207);
    ASSERT_TRUE(Manager().IsDragging(11));
    Manager().AddPlate(10, new RoutePlate(10, 10), 0, 0, 1);
    EXPECT_FALSE(Manager().IsDragging(11));
    // The capture has to end with the drag; otherwise the moves would keep going to layer 11 and
    // miss the new modal plate.
    EXPECT_FALSE(Manager().IsMouseCaptured());
}

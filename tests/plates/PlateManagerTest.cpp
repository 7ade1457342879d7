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

#include <string>
#include <vector>

namespace {

class TestPlate : public InertPlate {
public:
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
    int HitTest(int x, int y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    void Update(int ticked) override { updates += ticked ? 100 : 1; }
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

class PlateTest : public testing::Test {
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
        DeletePersist();
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    CPlateManager& Manager() { return *g_PlateManager; }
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
    Manager().AddPlate(0, c, 0, 0, 1);
    Manager().AddPlate(2, unnamed, 0, 0, 1);
    EXPECT_EQ(Manager().FindPlate("Inventory", nullptr), b);
    EXPECT_EQ(Manager().FindPlate("Inventory", b), a);
    EXPECT_EQ(Manager().FindPlate("Inventory", a), nullptr);
    EXPECT_EQ(Manager().FindPlate("inventory", nullptr), c);
    // `after` must bear the name.
    EXPECT_EQ(Manager().FindPlate("Inventory", c), nullptr);
    EXPECT_EQ(Manager().FindPlate("Chat", nullptr), nullptr);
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
    closing->Close();
    hidden->Close();
    Manager().SetLayerVisible(4, 0);
    Manager().Update(1);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Manager().PlateCount(3), 1);
    EXPECT_EQ(open->updates, 100);
    // Kept, neither drawn nor deleted, until the layer is shown again.
    int depth = -1000;
    Manager().Draw(nullptr, &depth);
    EXPECT_TRUE(hidden->drawnAt.empty());
    EXPECT_EQ(open->drawnAt, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(depth, -1001);
    Manager().SetLayerVisible(4, 1);
    Manager().Update(0);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(open->updates, 101);
    delete g_PlateManager;
    g_PlateManager = nullptr;
    EXPECT_EQ(deletions, 3);
}

TEST_F(PlateTest, HitTestsByLayerAndVisibility)
{
    g_BMGui = new CBMGui(0);
    Manager().AddPlate(kQuickBarLayer, new TestPlate(100, 40), 200, 700, 1);
    Manager().AddPlate(2, new TestPlate(10, 10), 0, 0, 1);
    EXPECT_TRUE(Manager().IsOverLayer(kQuickBarLayer, 250, 710));
    EXPECT_FALSE(Manager().IsOverLayer(kQuickBarLayer, 199, 710));
    EXPECT_FALSE(Manager().IsOverLayer(2, 250, 710));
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
    for (int layer = 0; layer < kPlateLayerCount; ++layer)
        modal += Manager().IsPassThrough(layer) ? '.' : 'M';
    EXPECT_EQ(modal, "....MM.M.MM.MM.");
}

TEST_F(PlateTest, PositionsAreRememberedUnderThePlatesKeys)
{
    auto* remembered = new TestPlate(10, 10);
    remembered->SetPersistKeys(1, 15, 1, 0);
    auto* forgotten = new TestPlate(10, 10);
    Manager().AddPlate(1, remembered, 50, 60, 1);
    Manager().AddPlate(1, forgotten, 70, 80, 1);
    remembered->Close();
    Manager().Update(0);
    uint8_t position[8] = {};
    ASSERT_EQ(GetPersist()->GetData(1, 15, 1, 0, position), 8);
    EXPECT_EQ(GetLE32(position), 50);
    EXPECT_EQ(GetLE32(position + 4), 60);
    // A plate in no layer stores nothing.
    {
        TestPlate loose(10, 10);
        loose.SetPersistKeys(1, 16, 1, 0);
    }
    EXPECT_EQ(GetPersist()->GetSize(1, 16, 1, 0), -1);
    EXPECT_EQ(forgotten->MouseWheel(1), 0);
}

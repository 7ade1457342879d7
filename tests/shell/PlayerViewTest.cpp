// The world built by the loading steps from the sample tree's working files,
// the view placed at the start position, the game frame's world steps drawing
// it through the headless render library, and the view's placement and edge
// scrolling.
#include "support/HookSupport.h"
#include "core/Hook.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectManager.h"
#include "support/SampleTree.h"
#include "shell/LoadingOrder.h"
#include "shell/PlayerView.h"
#include "shell/ShellTestSupport.h"
#include "shell/WorldLoading.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldView.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/RoofManager.h"
#include "world/TileManager.h"
#include "world/World.h"
#include "world/WorldView.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <typename Step>
void RunStep(std::span<Step> steps, const char* name)
{
    for (Step& step : steps) {
        if (std::strcmp(step.name, name) == 0) {
            ASSERT_NE(step.run, nullptr) << name;
            step.run();
            return;
        }
    }
    FAIL() << "no step " << name;
}

// The sample tree's world built by the loading steps, over the managers
// start-up makes before them.
class PlayerViewTest : public ShellTest {
protected:
    PlayerViewTest()
    {
        m_savedSettings = WorldViewSettings();
    }
    ~PlayerViewTest() override
    {
        FreeWorld();
        delete g_ObjectManager;
        g_ObjectManager = nullptr;
        delete g_AnimationManager;
        g_AnimationManager = nullptr;
        delete g_CubeManager;
        g_CubeManager = nullptr;
        delete g_ImageManager;
        g_ImageManager = nullptr;
        WorldViewSettings() = m_savedSettings;
    }

    void BuildWorld()
    {
        ASSERT_TRUE(PlaceSampleTree("."));
        g_ImageManager = MakeGameImageManager(0);
        g_CubeManager = MakeGameCubeManager(g_ImageManager);
        g_AnimationManager = MakeGameAnimationManager(g_ImageManager);
        g_ObjectManager = new CObjectManager(kParentsFile, g_ImageManager, g_CubeManager, g_AnimationManager);
        InstallObjectStoreHooks();
        RunStep(ManagerLoadingSteps(), "Loading tile manager");
        for (const char* name : {"Loading sprite sorter", "Loading cell manager", "World", "Loading shroud"})
            RunStep(GameDataLoadingSteps(), name);
        RunStep(StartGameSteps(), "Player view set");
    }

    CHookSnapshot m_hooks;
    TWorldViewSettings m_savedSettings;
};

TEST_F(PlayerViewTest, TheLoadingStepsBuildTheWorldAroundTheStartView)
{
    BuildWorld();
    ASSERT_NE(g_TileManager, nullptr);
    EXPECT_EQ(g_TileManager->TileCount(), kSampleTileCount);
    ASSERT_NE(g_World, nullptr);
    ASSERT_NE(g_CellManager, nullptr);
    EXPECT_EQ(g_CellManager->World(), g_World);
    ASSERT_NE(g_RoofManager, nullptr);
    // The house's roof on map 0; roofs.txt also holds the second game's
    // roof of its map 1, which this one-map game never shows.
    ASSERT_EQ(g_RoofManager->RoofCount(), 2);
    EXPECT_EQ(g_RoofManager->Roof(0).map, 0);
    EXPECT_EQ(g_RoofManager->Roof(1).map, 1);
    ASSERT_NE(g_PlayerView, nullptr);
    EXPECT_EQ(g_PlayerView->ViewX(), kStartViewX);
    EXPECT_EQ(g_PlayerView->ViewY(), kStartViewY);
    // The window holds the start view and every sample object in it.
    EXPECT_TRUE(g_World->WindowPopulated());
    EXPECT_EQ(g_World->ViewOriginX(), 0);
    EXPECT_EQ(g_World->ViewOriginY(), 0);
    EXPECT_EQ(g_ObjectManager->InstanceCount(), kSampleWorldObjects);
    // The back wall blocks the cell at the corner of its box.
    const int32_t wallFootX = kSampleHouseColumn * kTileUnits;
    const int32_t wallFootY = kSampleHouseRow * kTileUnits - 1;
    EXPECT_TRUE(g_CellManager->Cell(CellIndexAt(wallFootX, wallFootY)).flags & kCellBlocked);
}

TEST_F(PlayerViewTest, TheGameFrameDrawsTheWorldAroundTheView)
{
    BuildWorld();
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_EQ(ApplyScreen(800, 600, false), 1);
    TFrameStep* view = FindGameFrameStep("Player view");
    TFrameStep* sort = FindGameFrameStep("Sort sprites");
    ASSERT_TRUE(view && view->run && sort && sort->run);
    DllVorskedStartFrame(0);
    view->run();
    sort->run();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    EXPECT_EQ(WorldViewSettings().screenWidth, 800);
    const std::vector<uint16_t> screen = ReadScreen();
    auto at = [&](int32_t worldX, int32_t worldY) {
        return screen[size_t((worldY - kStartViewY) * 800 + (worldX - kStartViewX))];
    };
    // Grass outside the sample floor, a paved tile on it, the front wall of
    // the house (the roof starts its fade-in invisible).
    const int32_t grass = kStartViewX + 10;
    EXPECT_EQ(at(grass, grass), DrawSampleTile(0).At(grass % kTileUnits, grass % kTileUnits));
    const int32_t floorX = (kSampleFloorColumn + 3) * kTileUnits, floorY = kSampleFloorRow * kTileUnits;
    EXPECT_EQ(at(floorX + 3, floorY + 3), DrawSampleTile(1).At(3, 3));
    const int32_t wallX = kSampleHouseColumn * kTileUnits;
    const int32_t wallY = (kSampleHouseRow + kSampleHouseSize - 1) * kTileUnits;
    EXPECT_EQ(at(wallX + 5, wallY + 40), DrawSampleObject(3).At(5, 40));
}

TEST_F(PlayerViewTest, SetViewRecentresTheWindowOnlyWhenTheViewLeavesIt)
{
    BuildWorld();
    CPlayerView& view = *g_PlayerView;
    const int64_t rowsRead = g_World->CacheRowsRead();
    // Inside the drawn tiles: only the view moves.
    view.SetView(2000, 1500);
    EXPECT_EQ(view.ViewX(), 2000);
    EXPECT_EQ(g_World->ViewOriginX(), 0);
    EXPECT_EQ(g_World->CacheRowsRead(), rowsRead);
    // Beyond them: the window is loaded around the view.
    view.SetView(20000, 30000);
    EXPECT_EQ(view.ViewX(), 20000);
    EXPECT_EQ(g_World->ViewOriginX(), (20000 - (64 * kTileUnits - 800) / 2) / kTileUnits * kTileUnits);
    EXPECT_EQ(g_World->ViewOriginY(), (30000 - (64 * kTileUnits - 600) / 2) / kTileUnits * kTileUnits);
    EXPECT_EQ(g_ObjectManager->InstanceCount(), 0);
    // Below 0 clamps to 0, and the window comes back with the objects.
    view.SetView(-50, -70);
    EXPECT_EQ(view.ViewX(), 0);
    EXPECT_EQ(view.ViewY(), 0);
    EXPECT_EQ(g_World->ViewOriginX(), 0);
    EXPECT_EQ(g_ObjectManager->InstanceCount(), kSampleWorldObjects);
    // The same pair again changes nothing.
    const int64_t before = g_World->CacheRowsRead();
    view.SetView(0, 0);
    EXPECT_EQ(g_World->CacheRowsRead(), before);
}

TEST_F(ShellTest, EdgeScrollingSpeedsUpToItsMaximum)
{
    CPlayerView view;
    view.SetView(1000, 1000);
    struct Step {
        int32_t cursorX, cursorY;
        bool scrolled;
        int32_t viewX, viewY;
    } steps[] = {
        {400, 300, false, 1000, 1000}, {799, 300, true, 1001, 1000}, {799, 300, true, 1009, 1000},
        {799, 300, true, 1041, 1000},  {799, 300, true, 1073, 1000}, {0, 599, true, 1072, 1001},
        {0, 599, true, 1064, 1009},    {400, 300, false, 1064, 1009}, {400, 0, true, 1064, 1008},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(view.EdgeScroll(step.cursorX, step.cursorY), step.scrolled) << step.cursorX << "," << step.cursorY;
        EXPECT_EQ(view.ViewX(), step.viewX);
        EXPECT_EQ(view.ViewY(), step.viewY);
    }
    // Without SHIFT or caps lock the input step leaves the view alone.
    g_Mouse = new CMouse(nullptr);
    g_Mouse->m_x = 799;
    g_Mouse->m_y = 300;
    view.ProcessWorldInput();
    EXPECT_EQ(view.ViewX(), 1064);
    HoldKey(VK_SHIFT, true);
    view.ProcessWorldInput();
    HoldKey(VK_SHIFT, false);
    EXPECT_EQ(view.ViewX(), 1065);
}

} // namespace

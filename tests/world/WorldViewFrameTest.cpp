// The sample world's view through the headless render library: floor,
// objects and the roof of the house, compared with the golden picture.
#include "support/HookSupport.h"
#include "graphics/FloorRenderer.h"
#include "graphics/GoldenPng.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectManager.h"
#include "support/RenderTestSupport.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "tools/datawriters/SampleWorldView.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/RoofManager.h"
#include "world/World.h"
#include "world/WorldView.h"
#include "world/WorldViewFrame.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace {

TEST(WorldViewFrameTest, SampleWorldMatchesTheGoldenPicture)
{
    TempDir folder;
    RenderSession session;
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    const TWorldViewSettings saved = WorldViewSettings();
    TWorldViewSettings& settings = WorldViewSettings();
    settings.screenWidth = 640;
    settings.screenHeight = 480;
    settings.hour = 12;
    settings.altOverride = 0;
    {
        TSampleWorldManagers sample;
        const TWorldManagers managers = sample.World();
        CWorld world(kWorldFile, 16, 16, managers);
        // The sample floor from screen (128, 64) on.
        world.CenterOn((kSampleFloorColumn - 2) * kTileUnits, (kSampleFloorRow - 1) * kTileUnits);
        CSpriteSorter sorter;
        CRoofManager roofs;
        roofs.SetSources(sample.images.get(), &sorter);
        roofs.Load(kRoofTextFile);
        // The house's roof, then the second sample game's roof of its map 1,
        // which this map-0 view never draws.
        ASSERT_EQ(roofs.RoofCount(), 2);
        EXPECT_EQ(roofs.Roof(0).map, 0);
        EXPECT_EQ(roofs.Roof(1).map, 1);
        EXPECT_EQ(roofs.Roof(0).width, kSampleRoofWidth);
        EXPECT_EQ(roofs.Roof(0).splits.rowStarts.size(), std::size(kSampleRoofRowStarts));
        {
            // The quick start's binary roofs hold the same roof, its picture cut.
            CRoofManager quick;
            quick.LoadBinary(kRoofPictureFile, kRoofBinaryFile);
            ASSERT_EQ(quick.RoofCount(), 1);
            const CRoof& binary = quick.Roof(0);
            const CRoof& text = roofs.Roof(0);
            EXPECT_EQ(binary.x, text.x);
            EXPECT_EQ(binary.y, text.y);
            EXPECT_EQ(binary.height, text.height);
            EXPECT_EQ(binary.heightPixels, kSampleRoofHeight);
            EXPECT_EQ(binary.splits.diagonalStarts, text.splits.diagonalStarts);
            ASSERT_EQ(quick.Pictures().Index().size(), 1u);
            EXPECT_EQ(quick.Pictures().Index()[0].image, kSampleRoofImage);
        }
        CVorskedFloorRenderer floor;
        const TWorldViewFrame frame{&world, &roofs, &sorter, &floor};
        const int32_t scrollX = world.ViewOriginX(), scrollY = world.ViewOriginY();
        // Outside the house: the roof fades in over 15 frames.
        for (int i = 0; i <= kRoofFadeSteps; ++i) {
            roofs.SetClock(i);
            DllVorskedStartFrame(i);
            g_VorskedRenderer->SetViewPosition(scrollX, scrollY);
            DrawWorldView(frame, scrollX, scrollY, scrollX + 8, scrollY + 8);
            sorter.sortspr();
            g_VorskedRenderer->EndScene();
            g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
            DllVorskedEndFrame();
        }
        EXPECT_EQ(roofs.GetState(), kRoofsShown);
        EXPECT_EQ(roofs.Roof(0).lastAlpha, 255);
        const std::vector<uint16_t> screen = ReadScreen();
        auto at = [&](int x, int y) { return screen[size_t(y * 640 + x)]; };
        // Grass around the sample floor; the roof lies over the house.
        EXPECT_EQ(at(10, 10), DrawSampleTile(0).At(10, 10));
        const int32_t roofX = kSampleHouseColumn * kTileUnits - 16 - scrollX;
        const int32_t roofY = kSampleHouseRow * kTileUnits - 32 - scrollY;
        EXPECT_EQ(at(roofX + 5, roofY + 30) >> 11, DrawSampleRoof().At(5, 30) >> 11);
        EXPECT_TRUE(MatchesGolden("world_view_sample.png", screen, 640, 480));
        // Under the roof the roof fades out.
        DrawWorldView(frame, scrollX, scrollY, (kSampleHouseColumn + 1) * kTileUnits,
                      (kSampleHouseRow + 1) * kTileUnits);
        EXPECT_EQ(roofs.GetState(), kRoofsCovered);
        EXPECT_EQ(roofs.FadeCounter(), -kRoofFadeSteps + 1);
        sorter.sortspr();
    }
    WorldViewSettings() = saved;
}

} // namespace

// Pictures of the image lists drawn through the headless render library.
#include "ListTestUtil.h"

#include "support/RenderTestSupport.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"

#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kHeadless = 1;
constexpr int kObjectImages = 0;
constexpr int kFigures = 1;

void StartFrame()
{
    DllVorskedStartFrame(1);
    g_VorskedRenderer->SetViewPosition(0, 0);
}

void FinishFrame()
{
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
}

// The screen pixels of a box.
std::vector<uint16_t> ScreenBox(int x, int y, int width, int height)
{
    std::vector<uint16_t> box;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            box.push_back(*g_VorskedSurface->PixelAddress(column, row));
    return box;
}

std::vector<uint16_t> PicturePixels(const CPicture& picture, bool is565)
{
    std::vector<uint16_t> pixels(picture.Pixels(), picture.Pixels() + picture.Width() * picture.Height());
    if (!is565)
        PixelsTo555(pixels.data(), int(pixels.size()));
    return pixels;
}

class ImageRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlaceSampleTree("."));
        ASSERT_EQ(StartRenderLibrary(kHeadless), 1);
    }

    TempDir m_folder;
    RenderSession m_session;
};

} // namespace

TEST_F(ImageRenderTest, ListPicturesLandOnTheScreenAsDrawn)
{
    struct Case {
        const char* name;
        int compressed;
        bool is565;
    };
    const Case cases[] = {
        {"plain lists, 5-6-5", 0, true},
        {"compressed lists, 5-6-5", 1, true},
        {"compressed lists, 5-5-5", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayLayout layout(c.is565);
        ASSERT_NE(ApplyScreen(800, 600, !c.is565), 0);
        std::unique_ptr<CImageManager> images(MakeGameImageManager(c.compressed));
        const int32_t tree = images->RequestImage(0, kObjectImages);
        const int32_t walker = images->RequestImage(2, kFigures);

        StartFrame();
        g_VorskedRenderer->DrawSprite(images->GetImage(tree, kObjectImages)->Sprite(), 10, 20, 0, 0, 0, 0, 0);
        g_VorskedRenderer->DrawSprite(images->GetImage(walker, kFigures)->Sprite(), 700, 500, 0, 0, 0, 0, 0);
        FinishFrame();

        EXPECT_EQ(ScreenBox(10, 20, 64, 96), PicturePixels(DrawSampleObject(0), c.is565));
        EXPECT_EQ(ScreenBox(700, 500, 32, 64), PicturePixels(DrawSampleFigure(2), c.is565));
        EXPECT_EQ(ScreenBox(100, 300, 4, 4), std::vector<uint16_t>(16, 0));
        images->ReleaseImage(tree, kObjectImages);
        images->ReleaseImage(walker, kFigures);
    }
}

TEST_F(ImageRenderTest, AnImageFreedBeforeItIsDrawnLeavesTheFrame)
{
    std::unique_ptr<CImageManager> images(MakeGameImageManager(0));
    const int32_t barrel = images->RequestImage(1, kObjectImages);
    const int32_t chest = images->RequestImage(2, kObjectImages);
    StartFrame();
    g_VorskedRenderer->DrawSprite(images->GetImage(barrel, kObjectImages)->Sprite(), 50, 50, 0, 0, 0, 0, 0);
    g_VorskedRenderer->DrawSprite(images->GetImage(chest, kObjectImages)->Sprite(), 150, 50, 0, 0, 0, 0, 0);
    // Released and freed at once: its texture goes with it. The chest is only
    // released and stays loaded, so it is drawn.
    images->ReleaseImage(barrel, kObjectImages, 1);
    images->ReleaseImage(chest, kObjectImages);
    FinishFrame();
    EXPECT_EQ(ScreenBox(50, 50, 32, 40), std::vector<uint16_t>(32 * 40, 0));
    EXPECT_EQ(ScreenBox(150, 50, 40, 28), PicturePixels(DrawSampleObject(2), true));

    // Unloading the list frees the chest too.
    StartFrame();
    g_VorskedRenderer->DrawSprite(images->GetImage(chest, kObjectImages)->Sprite(), 150, 50, 0, 0, 0, 0, 0);
    images->UnloadList(kObjectImages);
    FinishFrame();
    EXPECT_EQ(ScreenBox(150, 50, 40, 28), std::vector<uint16_t>(40 * 28, 0));
}

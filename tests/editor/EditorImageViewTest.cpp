// The editor's single-image view: the image it holds, stepping with
// wrap-around, numbers the list lacks, and the blit into its surface.
#include "support/ManagerTestSupport.h"
#include "support/TestSupport.h"

#include "editor/EditorImageView.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "gui/BMSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the view on image managers built in memory. The first test walks one view through a chain
// of calls, so each expectation rests on the image the calls before it left. The second sends four
// known pixels through manager, view and surface, and looks for them in a plain buffer.
TEST(EditorImageView, StepsWrapAroundTheListAndBadNumbersShowNothing)
{
    std::unique_ptr<CImageManager> images = ImagesWithCounts({3});
    CEditorImageView view(images.get());
    EXPECT_EQ(view.Width(), 64);
    EXPECT_EQ(view.Height(), 64);
    EXPECT_EQ(view.NextImage(), -1) << "no list yet";
    view.SetImage(2, 0);
    EXPECT_NE(view.Slot(), -1);
    EXPECT_EQ(view.NextImage(), 0) << "past the last";
    EXPECT_EQ(view.PreviousImage(), 2) << "before the first";
    view.SetImage(-1, 0);
    EXPECT_EQ(view.Image(), 2) << "-1 is ignored";
    view.SetImage(7, 0);
    EXPECT_EQ(view.Slot(), -1) << "a number the list lacks";
    view.SetImage(0, 40);
    EXPECT_EQ(view.Slot(), -1) << "a list the manager lacks";

    CEditorImageView without(nullptr);
    without.SetImage(1, 0);
    EXPECT_EQ(without.Image(), -1);
    EXPECT_EQ(without.PreviousImage(), -1);

    // Here -1 is the hit and 0 the miss. The borders count as outside: x 0 misses, and so does y
    // 64 on a view 64 high.
    EXPECT_EQ(view.HitTest(10, 10), -1);
    EXPECT_EQ(view.HitTest(0, 10), 0);
    EXPECT_EQ(view.HitTest(10, 64), 0);
    EXPECT_EQ(view.MouseDown(0, 10, 10), -1);
}

TEST(EditorImageView, DrawsItsImageWithTheTopLeftAtThePlaceGiven)
{
    std::unique_ptr<CImageManager> images = ImagesWithCounts({});
    const uint16_t pixels[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    TSprite* sprite = CreateSprite16(pixels, 2, 2);
    images->AddImage(sprite, 0, nullptr, -1);
    // The test gives up its own sprite before drawing, so the pixels must reach the view through
    // the manager.
    FreeSprite(&sprite);
    CEditorImageView view(images.get());
    view.SetImage(0, 0);
    std::vector<uint16_t> buffer(size_t(8 * 8), 0);
    CBMSurface surface;
    surface.Init(buffer.data(), 0, 0, 8, 8, 16, 1);
    view.DrawToSurface(&surface, 3, 4, 0);
    // The buffer is 8 pixels wide, so (3, 4) is index 4 * 8 + 3 = 35.
    EXPECT_EQ(buffer[size_t(4 * 8 + 3)], 0x1111);
    EXPECT_EQ(buffer[size_t(5 * 8 + 4)], 0x4444);
    EXPECT_EQ(buffer[size_t(3 * 8 + 3)], 0);
}

} // namespace

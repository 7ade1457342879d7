/*
 * Builds glow animations from a small sprite and compares their frames with pictures made directly
 * by MakeOutlineGlow. The fixture writes two lists into a temporary folder, one sprite in list 0
 * and one raw tile in list 2, and only then opens the image and animation managers on them. The
 * tests pass both managers to MakeGlowAnimation, fetch the result through the animation manager
 * and check at the end that the image cache holds no used blocks.
 */
#include "ListTestUtil.h"

#include "support/TestSupport.h"

#include "core/IndMemMan.h"
#include "graphics/GlowAnimation.h"
#include "graphics/ImageFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kObjects = 0;
constexpr uint16_t kGlow = 0x07E0;

class GlowAnimationTest : public testing::Test {
protected:
    void SetUp() override
    {
        MakeListFolder();
        m_object = PatternSprite(9, 7, 3);
        WriteSpriteList(kObjects, false, {m_object.get()});
        const std::vector<uint16_t> tile(kRawTileSide * kRawTileSide, 0x1111);
        CImageListWriter(DataBase(false), IndexBase(false), 2, false).AddTile(tile.data());
        m_images = GameImages(false);
        m_animations = GameAnimations(m_images.get());
    }

    // Members are destroyed in reverse order, so the animation manager goes before the image
    // manager it was given, and the folder goes last.
    TempDir m_folder;
    SpritePtr m_object;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
};

} // namespace

TEST_F(GlowAnimationTest, FramesGrowByOnePixelOfRadiusEach)
{
    struct Case {
        int asked;
        int frames;
    };
    // The asked size gives max(1, asked - 2) frames here: 5 makes three, with radii 2, 3 and 4,
    // while 1 to 3 still make one frame of radius 2.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{5, 3}}) {
        const int32_t animation = MakeGlowAnimation(0, kObjects, c.asked, kGlow, m_images.get(), m_animations.get());
        ASSERT_GE(animation, 0) << c.asked;
        const int32_t slot = m_animations->RequestAnimation(animation, 7, 1);
        const TAnimationRecord* record = m_animations->GetAnimation(slot, 7);
        ASSERT_EQ(record->frameCount, c.frames) << c.asked;
        EXPECT_EQ(record->imageList, 13);
        for (int i = 0; i < c.frames; ++i) {
            const int radius = i + 2;
            const TAnimationFrame& frame = record->frames[i];
            EXPECT_EQ(frame.width, 9 + 2 * radius + 4) << c.asked << "," << i;
            EXPECT_EQ(frame.height, 7 + 2 * radius + 4) << c.asked << "," << i;
            // The offsets keep the frames centred on one another: for 5 the widths are 17, 19 and
            // 21 with offsets 2, 1 and 0, so width plus twice the offset stays 21.
            EXPECT_EQ(frame.offset1, 2 - i);
            EXPECT_EQ(frame.offset2, 2 - i);
            SpritePtr expected(MakeOutlineGlow(m_object.get(), radius, kGlow));
            EXPECT_EQ(ImagePixels(m_animations->GetFrame(slot, i, 7)), Decode<uint16_t>(expected.get()));
        }
        m_animations->ReleaseAnimationImages(m_animations->GetAnimation(slot, 7), 0);
        m_animations->ReleaseAnimation(slot, 7, 0);
    }
    // The source image was released again each time.
    EXPECT_FALSE(m_images->GetCache(kObjects)->AnyBlockInUse());
}

TEST_F(GlowAnimationTest, OnlySpritesGlow)
{
    // List 2 holds a raw tile, which is refused with -1, leaving neither a used block nor an
    // animation behind. An image number past the list's end is a fatal error instead.
    EXPECT_EQ(MakeGlowAnimation(0, 2, 4, kGlow, m_images.get(), m_animations.get()), -1);
    EXPECT_FALSE(m_images->GetCache(2)->AnyBlockInUse());
    EXPECT_EQ(m_animations->GetAnimationCount(7), 0);
    EXPECT_EQ(CatchFatal([&] { MakeGlowAnimation(1, kObjects, 4, kGlow, m_images.get(), m_animations.get()); }).text,
              "Image 1 out of range");
}

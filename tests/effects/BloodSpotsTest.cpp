// The blood spots: the ring of 128, a reused spot showing its last frame at
// once, the splash played to its last frame, and the screen test.
#include "effects/BloodSpotList.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The spot list is static, so it is emptied before and after a test. Spots take their frames from
// the global animation manager, which must be set before the first AddSpot.
class BloodSpotsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        // Animations 0..183 of list 1; the splashes (180..183) have 3 frames
        // of 10 × 20.
        std::vector<uint16_t> pixels(10 * 20, 0x1234);
        // The splashes need the numbers 180 to 183, so the ones before them are filled as well,
        // with the same three frames.
        for (int32_t n = 0; n < 184; ++n) {
            TSprite* sprites[3];
            for (TSprite*& sprite : sprites)
                sprite = CreateSprite16(pixels.data(), 10, 20);
            m_animations->AddGeneratedAnimation(sprites, 3, nullptr, nullptr, 1, 1, nullptr, nullptr, nullptr);
            for (TSprite*& sprite : sprites)
                FreeSprite(&sprite);
        }
        g_AnimationManager = m_animations.get();
        CBloodSpotList::FreeAll();
    }
    void TearDown() override
    {
        CBloodSpotList::FreeAll();
        g_AnimationManager = nullptr;
        // The drawing test points this at a sorter on its own stack, which is already gone when
        // TearDown runs.
        g_SpriteSorter = nullptr;
    }

    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
};

TEST_F(BloodSpotsTest, TheRingOf128ReusesTheOldestSpotAsItIs)
{
    CBloodSpotList::AddSpot(1, 2, 3);
    ASSERT_EQ(CBloodSpotList::Count(), 1);
    // Kept through the whole test: the 129th spot must reuse this very object, not a new one.
    const CBloodSpot* first = CBloodSpotList::At(0);
    EXPECT_EQ(first->m_frameCount, 3);
    std::vector<int32_t> frames;
    // The frame is read before each update, so four rounds give 0, 1, 2 and then 2 again.
    for (int i = 0; i < 4; ++i) {
        frames.push_back(first->m_frame);
        CBloodSpotList::Update();
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 2})) << "the splash plays once and stays";
    for (int32_t i = 1; i < kMostBloodSpots; ++i)
        CBloodSpotList::AddSpot(i, i, 0);
    EXPECT_EQ(CBloodSpotList::Count(), 128);
    EXPECT_EQ(CBloodSpotList::Newest(), 127);
    // The newest index wraps from 127 to 0. Only the position is replaced; m_frame keeps the 2 it
    // had reached, so the splash does not play again.
    CBloodSpotList::AddSpot(500, 600, 7);
    EXPECT_EQ(CBloodSpotList::Count(), 128);
    EXPECT_EQ(CBloodSpotList::Newest(), 0) << "the 129th spot replaces spot 0";
    EXPECT_EQ(CBloodSpotList::At(0), first);
    EXPECT_EQ((std::vector<int32_t>{first->m_x, first->m_y, first->m_z, first->m_frame}),
              (std::vector<int32_t>{500, 600, 7, 2}))
        << "moved, showing its last frame at once";
    CBloodSpotList::AddSpot(0, 0, 0);
    EXPECT_EQ(CBloodSpotList::Newest(), 1) << "the 130th spot 1";
}

TEST_F(BloodSpotsTest, ASpotPartlyAboveTheScreenIsStillDrawn)
{
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    struct Case {
        int32_t y;
        // The view starts at 1000, so y is the screen row. With pictures 20 high, -10 leaves ten
        // rows visible, while -30 ends above the screen.
        int32_t drawn;
    } cases[] = {{-10, 1}, {-30, 0}, {g_ScreenHeight - 1, 1}, {g_ScreenHeight, 0}};
    for (const Case& c : cases) {
        CBloodSpotList::FreeAll();
        CBloodSpotList::AddSpot(100, 1000 + c.y, 0);
        // The sorter is shared by the cases and its count keeps growing, so only the difference
        // tells whether this spot was drawn.
        const int32_t before = sorter.Count();
        CBloodSpotList::Draw(0, 1000);
        EXPECT_EQ(sorter.Count() - before, c.drawn) << c.y;
    }
}

} // namespace

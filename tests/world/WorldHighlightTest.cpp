// The mouse-over highlight of world objects on the sample world: one per
// frame, shown through the object's effect chain in the object pass, taken
// away by a second toggle; the glow's radius by the picture's size.
#include "support/HookSupport.h"
#include "effects/EffectGlow.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectManager.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/World.h"
#include "world/WorldView.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The expected radii fit half the picture's diagonal, held between 32 and 64: 100x60 gives 116.6 /
// 2 = 58, 40x40 gives 28 and is raised to 32, 200x200 gives 141 and is lowered to 64. The cut flag
// is expected just where the upper limit took something away, so 128x0, which comes to exactly 64,
// leaves it false.
TEST(WorldHighlightTest, TheGlowRadiusFollowsThePictureSize)
{
    struct Case {
        int32_t width, height;
        bool drawn;
        int32_t radius;
        bool cut;
    } cases[] = {{200, 200, true, 64, true}, {40, 40, true, 32, false}, {100, 60, true, 58, false},
                 {128, 0, true, 64, false},  {0, 0, false, 100, false}};
    for (const Case& c : cases) {
        // Starts as true so that the rows expecting false prove that the function writes the flag.
        bool cut = true;
        EXPECT_EQ(HighlightRadius(c.width, c.height, c.drawn, &cut), c.radius) << c.width << "x" << c.height;
        EXPECT_EQ(cut, c.cut) << c.width << "x" << c.height;
    }
}

TEST(WorldHighlightTest, OneHighlightPerFrameShownThroughTheObjectPass)
{
    TempDir folder;
    ASSERT_TRUE(PlaceSampleTree("."));
    // A copy, because WorldViewSettings() hands out the shared settings themselves; the copy is
    // put back once the world of the inner block is gone.
    const TWorldViewSettings saved = WorldViewSettings();
    WorldViewSettings().altOverride = 0;
    {
        TSampleWorldManagers sample;
        CObjectManager& objects = *sample.objects;
        const TWorldManagers managers = sample.World();
        CEffectProcessor effects;
        CWorld world(kWorldFile, 16, 16, managers);
        world.CenterOn((kSampleFloorColumn - 2) * kTileUnits, (kSampleFloorRow - 1) * kTileUnits);
        ASSERT_GE(objects.InstanceCount(), 2);
        CObjectInstance& first = *objects.Instance(0);
        CObjectInstance& second = *objects.Instance(1);
        // The highlight key is the object's external index plus 1000, and -1 stands for no
        // highlight.
        const int32_t key = first.externalIndex + 1000;

        world.HighlightObject(&effects, 0, 0, 1, 0.5f, 0.5f, 0.1f);
        world.HighlightObject(&effects, 1, 0, 1, 0.5f, 0.5f, 0.1f);
        EXPECT_EQ(world.HighlightKey(), key) << "only the first of one frame";
        EXPECT_TRUE(first.flags & kInstanceHighlighted);
        EXPECT_FALSE(second.flags & kInstanceHighlighted);
        EXPECT_EQ(effects.NodeCount(), 1);

        CSpriteSorter sorter;
        // The object pass separates the two frames: a highlight call after it counts as a new
        // request, so the same call that lit the object now takes the glow away.
        world.BuildVisibleObjects(0, 0, sorter, nullptr, &effects);
        ASSERT_NE(first.sortSprite->m_image, nullptr);
        EXPECT_NE(first.sortSprite->m_ownSprite, nullptr) << "the glow is drawn instead of the picture";
        EXPECT_EQ(second.sortSprite->m_ownSprite, nullptr);
        sorter.sortspr();

        // The next frame: asking again with toggle takes the glow away.
        world.HighlightObject(&effects, 0, 0, 1, 0.5f, 0.5f, 0.1f);
        EXPECT_EQ(world.HighlightKey(), -1);
        EXPECT_FALSE(first.flags & kInstanceHighlighted);
        // It was drawn since the last tick: it goes with the tick.
        effects.Tick(1);
        EXPECT_EQ(effects.NodeCount(), 0);
        // With the effect node gone, building the objects again must drop the glow sprite, so the
        // plain picture is drawn.
        world.BuildVisibleObjects(0, 0, sorter, nullptr, &effects);
        EXPECT_EQ(first.sortSprite->m_ownSprite, nullptr);
        sorter.sortspr();
    }
    WorldViewSettings() = saved;
}

} // namespace

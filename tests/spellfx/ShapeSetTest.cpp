// The cloud of animated shapes around a motion path: what a burst spawns
// (the random draws in their order), how the shapes age and wrap their
// frames, when the set ends, and how it is drawn.
#include "core/RandomTable.h"
#include "graphics/Sprite.h"
#include "effects/MotionPath.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ShapeSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Shape k has k + 2 frames; frame f of it is f + 1 pixels wide, 2k + 4 high.
std::vector<std::vector<TSprite*>> ShapeImages(int32_t shapes)
{
    // The sprites come from CreateSprite8 as raw pointers, so a caller that keeps an image back
    // from a set has to release it with FreeSprite.
    std::vector<std::vector<TSprite*>> sets;
    for (int32_t k = 0; k < shapes; ++k) {
        sets.emplace_back();
        for (int32_t f = 0; f < k + 2; ++f) {
            // The buffer holds width times height bytes: frame 3 of shape 2 is 4 × 8, so 32.
            std::vector<uint8_t> pixels(size_t(f + 1) * size_t(2 * k + 4), 200);
            sets.back().push_back(CreateSprite8(pixels.data(), f + 1, 2 * k + 4));
        }
    }
    return sets;
}

std::unique_ptr<CMotionPath> ShapePath()
{
    // x 10.7, 15.7, ...; y -3.2, -2.2, ...
    return std::make_unique<CBallisticPath>(10.7f, -3.2f, 0.0f, 5.0f, 1.0f, 0.0f);
}

CShapeSet::TParameters BaseShapeParameters()
{
    // Both ends of a range count: life 2 to 4 is drawn as 2 + Rand() % 3, and blue 255 to 255 as
    // 255 + Rand() % 1.
    CShapeSet::TParameters p;
    p.spawningUpdates = 3;
    p.xSpread = 9;
    p.ySpread = 4;
    p.redMinimum = 10;
    p.redMaximum = 30;
    p.greenMinimum = 0;
    p.greenMaximum = 255;
    p.blueMinimum = 255;
    p.blueMaximum = 255;
    p.lifeMinimum = 2;
    p.lifeMaximum = 4;
    p.burstMinimum = 2;
    p.burstMaximum = 3;
    return p;
}

// The name becomes the suffix of the generated test, so it must be unique and made of letters,
// digits or underscores.
struct TShapeFlagsCase {
    const char* name;
    bool randomStartFrame, samplePerShape, centred;
};

// The cases share one shape of parameters and images and differ in the flags.
class ShapeSetFlagsTest : public ::testing::TestWithParam<TShapeFlagsCase> {};

TEST_P(ShapeSetFlagsTest, TheFirstBurstDrawsItsValuesInOrderAndIsDrawnAtItsPoints)
{
    const TShapeFlagsCase& c = GetParam();
    CShapeSet::TParameters p = BaseShapeParameters();
    p.randomStartFrame = c.randomStartFrame;
    p.samplePerShape = c.samplePerShape;
    p.centred = c.centred;
    SeedRand(4242);
    // The constructor spawns the first burst itself, so the seed has to be set before it.
    // ShapePath and ShapeImages run after the seeding too and must not take a random number, or
    // the sequence below shifts.
    CShapeSet set(ShapePath(), p, ShapeImages(3));
    // Room for the longest life times the largest burst, since a burst comes at most once per
    // update and is gone after 4.
    EXPECT_EQ(set.Capacity(), 4 * 3);
    EXPECT_EQ(set.UpdatesDone(), 1);

    // The same draws by hand.
    SeedRand(4242);
    // Must start with the same numbers as ShapePath.
    CBallisticPath path(10.7f, -3.2f, 0.0f, 5.0f, 1.0f, 0.0f);
    int32_t centreX = 0, centreY = 0;
    auto sample = [&] {
        // The point is read before the step and truncated toward zero: 10.7, -3.2 gives 10, -3,
        // and the next sample 15, -2.
        centreX = int32_t(path.P(0));
        centreY = int32_t(path.P(1));
        path.Step();
    };
    if (!c.samplePerShape)
        sample();
    const int32_t burst = 2 + Rand() % 2;
    ASSERT_EQ(set.LiveCount(), burst);
    CRecordingScriptTarget target;
    // Draw runs between two draws of the hand-made sequence, so it must not use Rand itself.
    set.Draw(target, 300, 200, 17, 5000);
    ASSERT_EQ(target.effects.size(), size_t(burst));
    for (int32_t n = 0; n < burst; ++n) {
        SCOPED_TRACE(n);
        if (c.samplePerShape)
            sample();
        const CShapeSet::TShape& s = set.Shape(n);
        EXPECT_EQ(s.life, 2 + Rand() % 3);
        // Half the spread is subtracted in integers: 9 gives -4 to 4, while the even 4 below gives
        // -2 to 1.
        EXPECT_EQ(s.x, centreX + Rand() % 9 - 4);
        EXPECT_EQ(s.y, centreY + Rand() % 4 - 2);
        EXPECT_EQ(s.shape, Rand() % 3);
        // Without the flag no number is drawn at all, and red takes the one straight after the
        // shape.
        EXPECT_EQ(s.frame, c.randomStartFrame ? Rand() % (s.shape + 2) : 0);
        EXPECT_FLOAT_EQ(s.red, float(10 + Rand() % 21) / 255.0f);
        EXPECT_FLOAT_EQ(s.green, float(Rand() % 256) / 255.0f);
        // A range of one still draws.
        EXPECT_FLOAT_EQ(s.blue, float(255 + Rand() % 1) / 255.0f);

        const TRecordedEffect& e = target.effects[size_t(n)];
        const int32_t width = s.frame + 1, height = 2 * s.shape + 4;
        EXPECT_EQ(e.sprite->width, width);
        EXPECT_EQ(e.sprite->height, height);
        // Centring moves the picture by half its size, rounded down: a width of 3 moves it by 1.
        EXPECT_EQ(e.x, 300 + s.x - (c.centred ? width / 2 : 0));
        EXPECT_EQ(e.y, 200 + s.y - (c.centred ? height / 2 : 0));
        EXPECT_EQ(e.depth, 17);
        EXPECT_EQ(e.drawId, 5000 + n);
        EXPECT_EQ(e.mode, 4);
        EXPECT_EQ(e.flags, 0x8000);
        EXPECT_EQ(e.alpha, 255);
        // Computed from the stored floats, not the drawn integers, because the conversion
        // truncates and a product just under 30 would give 29. Blue is fixed at 255 by its range.
        EXPECT_EQ(e.colour, int32_t(s.red * 255.0f) * 65536 + int32_t(s.green * 255.0f) * 256 + 255);
    }
}

// Centred also sets the random start frame: frame 0 is 1 pixel wide and half of that is 0, so a
// fixed start frame would leave the horizontal shift untested.
INSTANTIATE_TEST_SUITE_P(Flags, ShapeSetFlagsTest,
                         ::testing::Values(TShapeFlagsCase{"Plain", false, false, false},
                                           TShapeFlagsCase{"RandomStartFrame", true, false, false},
                                           TShapeFlagsCase{"SamplePerShape", false, true, false},
                                           TShapeFlagsCase{"Centred", true, true, true}),
                         [](const ::testing::TestParamInfo<TShapeFlagsCase>& info) { return info.param.name; });

TEST(ShapeSetTest, ShapesSpawnDuringTheSpawningUpdatesAndTheSetEndsWhenTheLastDies)
{
    CShapeSet::TParameters p;
    p.spawningUpdates = 3;
    p.lifeMinimum = p.lifeMaximum = 2;
    p.burstMinimum = p.burstMaximum = 2;
    CShapeSet set(ShapePath(), p, ShapeImages(1));
    ASSERT_EQ(set.Capacity(), 4);
    struct TLifeCase {
        int32_t result, live;
    };
    // Constructed: 2 live. Each update ages them, then spawns 2 while the
    // spawning updates last; the end comes one update after the last died.
    const TLifeCase updates[] = {{0, 4}, {0, 4}, {0, 2}, {0, 0}, {1, 0}};
    EXPECT_EQ(set.LiveCount(), 2);
    int32_t n = 0;
    for (const TLifeCase& u : updates) {
        SCOPED_TRACE(++n);
        EXPECT_EQ(set.Update(), u.result);
        EXPECT_EQ(set.LiveCount(), u.live);
    }
}

TEST(ShapeSetTest, FramesWrapAtTheirShapesFrameCount)
{
    CShapeSet::TParameters p;
    // The constructor uses up the one spawning update, so shape 0 stays the same shape throughout.
    p.spawningUpdates = 1;
    p.lifeMinimum = p.lifeMaximum = 9;
    p.burstMinimum = p.burstMaximum = 1;
    // One shape of 3 frames.
    std::vector<std::vector<TSprite*>> images = ShapeImages(2);
    // These sprites must be freed before the erase below drops the last pointers to them.
    for (TSprite*& sprite : images[0])
        FreeSprite(&sprite);
    images.erase(images.begin());
    CShapeSet set(ShapePath(), p, std::move(images));
    const int32_t frames[] = {1, 2, 0, 1};
    for (int32_t expected : frames) {
        set.Update();
        EXPECT_EQ(set.Shape(0).frame, expected);
    }
    // 9 at birth less 4 updates.
    EXPECT_EQ(set.Shape(0).life, 5);
}

TEST(ShapeSetTest, ReversedRangesAndEmptySpreadsAreRaised)
{
    CShapeSet::TParameters p;
    p.spawningUpdates = 2;
    p.xSpread = 0;
    p.ySpread = -3;
    p.lifeMinimum = 3;
    p.lifeMaximum = 1;
    p.burstMinimum = 2;
    p.burstMaximum = 0;
    p.redMinimum = 40;
    p.redMaximum = 0;
    // No seed is needed: a maximum below its minimum is raised to it and a spread below 1 becomes
    // 1, so each value checked here has a single possible outcome. Rand() % 1 leaves the point at
    // the truncated path start, 10, -3.
    CShapeSet set(ShapePath(), p, ShapeImages(1));
    EXPECT_EQ(set.Capacity(), 3 * 2);
    ASSERT_EQ(set.LiveCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(set.Shape(i).life, 3);
        EXPECT_EQ(set.Shape(i).x, 10);
        EXPECT_EQ(set.Shape(i).y, -3);
        EXPECT_FLOAT_EQ(set.Shape(i).red, 40.0f / 255.0f);
    }
}

TEST(ShapeSetTest, ASetWithoutShapesSpawnsNothingAndEnds)
{
    CShapeSet::TParameters p;
    p.spawningUpdates = 1;
    // The null path is allowed here because no shape means no burst that would need a point.
    CShapeSet set(nullptr, p, {});
    EXPECT_EQ(set.LiveCount(), 0);
    CRecordingScriptTarget target;
    set.Draw(target, 0, 0, 0, 1);
    EXPECT_TRUE(target.effects.empty());
    EXPECT_EQ(set.Update(), 1);
}

} // namespace

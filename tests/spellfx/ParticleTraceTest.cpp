// The glow trace behind a motion path: its ring of points, the tail that
// follows after the delay, the gradient, the glow images and how the chain
// of discs is drawn.
#include "core/RandomTable.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "effects/MotionPath.h"
#include "spellfx/ParticleTrace.h"
#include "spellfx/RecordingScriptTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<CMotionPath> TracePath(float x, float y, float z, float vx, float vy, float vz)
{
    return std::make_unique<CBallisticPath>(x, y, z, vx, vy, vz);
}

// The byte at (row, column) of an 8-bit sprite; 0 where no span covers it.
int32_t TracePixel(const TSprite* sprite, int32_t row, int32_t column)
{
    const uint8_t* record = SpriteRowAt(sprite, row);
    for (int i = 0; i < RowSpanCount(record); ++i) {
        const int start = RowSpanStart(record, i);
        if (column >= start && column < start + RowSpanLength(record, i)) {
            int skipped = 0;
            for (int k = 0; k < i; ++k)
                skipped += RowSpanLength(record, k);
            return RowPixels(SpritePixelBase(sprite), record)[skipped + column - start];
        }
    }
    return 0;
}

TEST(ParticleTraceTest, TheTailFollowsAfterTheDelayAndMeetsTheHeadAfterTheLifetime)
{
    // x runs -1.5, -0.5, 0.5, ...: stored truncated toward zero.
    CParticleTrace trace(TracePath(-1.5f, 7.9f, 30.0f, 1.0f, 0.0f, -2.0f), 2, 3, 10);
    ASSERT_EQ(trace.RingSize(), 8);
    struct TStepCase {
        int32_t head, tail, result;
    };
    const TStepCase steps[] = {
        {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {0, 2, 0}, {2, 4, 0}, {4, 6, 0}, {6, 0, 0}, {0, 2, 0}, {2, 4, 0},
        // From the tenth update on nothing is sampled; the tail catches up.
        {2, 6, 0}, {2, 0, 0}, {2, 2, 1},
        // Updated once more, the tail stays with the head.
        {2, 2, 1},
    };
    int32_t update = 0;
    for (const TStepCase& step : steps) {
        ++update;
        SCOPED_TRACE(update);
        EXPECT_EQ(trace.Update(), step.result);
        EXPECT_EQ(trace.Head(), step.head);
        EXPECT_EQ(trace.Tail(), step.tail);
        if (update == 1) {
            // Read before the step, truncated toward zero.
            EXPECT_EQ(trace.Point(0).x, -1);
            EXPECT_EQ(trace.Point(1).x, 0);
        }
    }
    // The last two points sampled (the ninth update's, x 14.5 and 15.5)
    // and two of the eighth update's before them.
    EXPECT_EQ(trace.Point(0).x, 14);
    EXPECT_EQ(trace.Point(1).x, 15);
    EXPECT_EQ(trace.Point(1).y, 7);
    EXPECT_EQ(trace.Point(1).z, 30 - 2 * 17);
    EXPECT_EQ(trace.Point(2).x, 8);
    EXPECT_EQ(trace.Point(3).x, 9);
}

TEST(ParticleTraceTest, ValuesBelowTheirMinimumAreRaised)
{
    CParticleTrace trace(TracePath(0, 0, 0, 1, 0, 0), 0, -4, -1);
    EXPECT_EQ(trace.RingSize(), 1);
    // Lifetime 1: nothing is ever sampled and the first update ends it.
    EXPECT_EQ(trace.Update(), 1);
    EXPECT_EQ(trace.Head(), 0);
    ASSERT_EQ(trace.Colours().size(), 1u);
    EXPECT_EQ(trace.Colours()[0].red, 1.0f);
    EXPECT_FALSE(trace.HasGradient());
}

TEST(ParticleTraceTest, TheGradientStopsOneStepShortOfTheEndColour)
{
    CParticleTrace trace(TracePath(0, 0, 0, 0, 0, 0), 4, 1, 5);
    trace.SetColorGradient(0.0f, 1.0f, 0.2f, 1.0f, 0.0f, 0.2f);
    ASSERT_TRUE(trace.HasGradient());
    ASSERT_EQ(trace.Colours().size(), 4u);
    const float reds[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(trace.Colours()[i].red, reds[i]);
        EXPECT_FLOAT_EQ(trace.Colours()[i].green, 1.0f - reds[i]);
        EXPECT_FLOAT_EQ(trace.Colours()[i].blue, 0.2f);
    }
    trace.SetColor(0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(trace.HasGradient());
    EXPECT_EQ(trace.Colours().size(), 1u);
}

TEST(ParticleTraceTest, GlowImagesAreOddSizesDownToThree)
{
    struct TImageCase {
        int32_t largest;
        std::vector<int32_t> sizes;
    };
    const TImageCase cases[] = {{8, {7, 5, 3}}, {2, {3}}, {9, {9, 7, 5, 3}}, {-5, {3}}};
    // Ring of 2 × 4 = 8 points.
    CParticleTrace trace(TracePath(0, 0, 0, 0, 0, 0), 2, 3, 10);
    for (const TImageCase& c : cases) {
        SCOPED_TRACE(c.largest);
        // Made again over the old images, which go.
        trace.MakeGlowImages(c.largest);
        ASSERT_EQ(trace.ImageCount(), int32_t(c.sizes.size()));
        for (size_t j = 0; j < c.sizes.size(); ++j) {
            EXPECT_EQ(trace.Image(int32_t(j))->width, c.sizes[j]);
            EXPECT_EQ(trace.Image(int32_t(j))->height, c.sizes[j]);
        }
        EXPECT_EQ(trace.PointsPerImage(), 8 / int32_t(c.sizes.size()));
    }
    // The 3-pixel disc: only the centre lies within size² / 4 of the middle,
    // trunc((1 − √0.5 / 1.5) × 255 + 0.45).
    const TSprite* three = trace.Image(0);
    EXPECT_EQ(TracePixel(three, 0, 0), 0);
    EXPECT_EQ(TracePixel(three, 0, 1), 0);
    EXPECT_EQ(TracePixel(three, 1, 1), 135);
    trace.MakeGlowImages(7);
    // The 7-pixel disc at (3, 4): d = 0.5² + 0.5², h = 3.5.
    EXPECT_EQ(TracePixel(trace.Image(0), 3, 4), int32_t((1.0f - std::sqrt(0.5f) / 3.5f) * 255.0f + 0.45f));
    EXPECT_EQ(TracePixel(trace.Image(0), 0, 0), 0);
}

TEST(ParticleTraceTest, WithoutImagesNothingIsDrawn)
{
    CParticleTrace trace(TracePath(0, 0, 0, 1, 0, 0), 2, 1, 10);
    trace.Update();
    trace.Update();
    CRecordingScriptTarget target;
    trace.Draw(target, 0, 0, 5);
    EXPECT_TRUE(target.effects.empty());
}

TEST(ParticleTraceTest, AYoungTrailStartsWithALargerDiscThatGrowsTowardsTheHead)
{
    // x 100, 101, ...; y 20; z 50, 54, ...
    CParticleTrace trace(TracePath(100, 20, 50, 1, 0, 4), 2, 3, 10);
    trace.SetColorGradient(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    trace.MakeGlowImages(8); // 7, 5, 3; 2 points an image
    trace.Update();
    trace.Update();
    SeedRand(77);
    const int32_t firstId = 12345678 + (Rand() & 0xFFFF);
    SeedRand(77);
    CRecordingScriptTarget target;
    const int32_t cameraX = 90, cameraZ = 40;
    trace.Draw(target, cameraX, cameraZ, 300);
    ASSERT_EQ(target.effects.size(), 4u);
    // Age 2 of delay 3: one update short, so 2 × 1 / 2 images larger.
    const int32_t widths[] = {5, 5, 5, 7};
    const int32_t colours[] = {0xFF0000, 0x7F007F, 0xFF0000, 0x7F007F};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TRecordedEffect& e = target.effects[size_t(i)];
        const int32_t v = (50 + 4 * i - cameraZ) / 2;
        EXPECT_EQ(e.sprite->width, widths[i]);
        EXPECT_EQ(e.x, g_ScreenCentreX - widths[i] / 2 + 100 + i - cameraX + v);
        EXPECT_EQ(e.y, g_ScreenCentreY - widths[i] / 2 - 20 - v);
        EXPECT_EQ(e.depth, 300);
        EXPECT_EQ(e.drawId, firstId + i);
        EXPECT_EQ(e.mode, 4);
        EXPECT_EQ(e.flags, 0x8000);
        EXPECT_EQ(e.alpha, 255);
        EXPECT_EQ(e.colour, colours[i]);
    }
}

TEST(ParticleTraceTest, MoreImagesThanPointsGiveEachImageOnePoint)
{
    // Ring of 3 points, 5 images (11 down to 3): none would cover a point.
    CParticleTrace trace(TracePath(0, 0, 0, 1, 0, 0), 1, 2, 10);
    trace.MakeGlowImages(11);
    ASSERT_EQ(trace.PointsPerImage(), 0);
    CRecordingScriptTarget target;
    trace.Draw(target, 0, 0, 0);
    EXPECT_TRUE(target.effects.empty());
    trace.Update();
    trace.Draw(target, 0, 0, 0);
    ASSERT_EQ(target.effects.size(), 1u);
    // One update short of the delay: one image larger than the smallest.
    EXPECT_EQ(target.effects[0].sprite->width, 5);
}

TEST(ParticleTraceTest, SplitDepthPutsNearerPointsInFront)
{
    // z 0, 10, 20, 30 → v 0, 5, 10, 15 with the camera at z 0.
    CParticleTrace trace(TracePath(0, 0, 0, 0, 0, 10), 4, 1, 10);
    trace.MakeGlowImages(3);
    trace.Update();
    CRecordingScriptTarget target;
    trace.DrawSplitDepth(target, 0, 0, 20, 100);
    ASSERT_EQ(target.effects.size(), 4u);
    const int32_t depths[] = {99, 99, 107, 107};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(target.effects[i].depth, depths[i]) << i;
    // One colour for every point.
    for (const TRecordedEffect& e : target.effects)
        EXPECT_EQ(e.colour, 0xFFFFFF);
}

TEST(ParticleTraceTest, GlowColourPacksTruncatedChannels)
{
    EXPECT_EQ(GlowColour(1.0f, 0.5f, 0.25f), 0xFF7F3F);
    EXPECT_EQ(GlowColour(0.0f, 0.0f, 0.0f), 0);
    // Out of range stays in its own byte.
    EXPECT_EQ(GlowColour(2.0f, -1.0f, 0.5f), 0xFF007F);
}

} // namespace

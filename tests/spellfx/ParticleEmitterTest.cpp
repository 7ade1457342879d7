#include "core/RandomTable.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/ParticleEmitter.h"

#include "support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct TPlotted {
    int32_t x, y;
    uint16_t colour;
};

class CRecordingParticleTarget : public CParticleDrawTarget {
public:
    void ScreenBox(int32_t l, int32_t t, int32_t r, int32_t b) override { boxes.push_back({l, t, r, b}); }
    void DrawImage(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        ++images;
    }
    void PlotPixel(int32_t x, int32_t y, uint16_t colour) override { plotted.push_back({x, y, colour}); }

    std::vector<std::vector<int32_t>> boxes;
    std::vector<TPlotted> plotted;
    int32_t images = 0;
};

TEmitterSettings StillSettings(CMotionPath* path, int32_t count)
{
    TEmitterSettings s;
    s.count = count;
    s.source = path;
    s.damping = 1.0f;
    return s;
}

} // namespace

TEST(ParticleEmitterTest, FallingBurstSpawnsOnceOnTheSecondUpdateAndEndsOnTheTwentyThird)
{
    SeedRand(7);
    CParticleSystemList list;
    const int32_t handle = list.AddFallingBurst(0, 100, 0, 2.0f, 12, 0xFFFF);
    CParticleEmitter* emitter = list.GetAt(handle);
    ASSERT_NE(emitter, nullptr);
    std::vector<int32_t> live;
    for (int32_t update = 1; update <= 22; ++update) {
        ASSERT_FALSE(list.AdvanceAt(handle, 1)) << "update " << update;
        live.push_back(emitter->liveCount);
    }
    EXPECT_EQ(live[0], 0);
    EXPECT_EQ(live[1], 12);
    // No second burst: the live count only falls from there.
    for (size_t i = 2; i < live.size(); ++i)
        EXPECT_LE(live[i], live[i - 1]);
    EXPECT_TRUE(list.AdvanceAt(handle, 1));
    EXPECT_EQ(list.GetAt(handle), nullptr);
}

TEST(ParticleEmitterTest, ConstructorNormalisesCountsRangesAndLifetime)
{
    CBallisticPath path(5, 6, 7, 0, 0, 0);
    struct TCase {
        int32_t count, iMin, iMax, bMin, bMax, lMin, lMax, duration;
        int32_t wantCount, wantIntervalMin, wantIntervalRange, wantBurstMin, wantBurstRange, wantLifeMin,
            wantLifeRange, wantRemaining;
    };
    const TCase cases[] = {
        {-3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, -1},
        {0, 5, 2, 4, -2, 30, 10, 3, 0, 2, 4, 1, 4, 10, 21, 33},
        {8, 1, 1, 2, 3, 64, 64, -1, 8, 1, 1, 2, 2, 64, 1, -1},
    };
    for (const TCase& c : cases) {
        TEmitterSettings s = StillSettings(&path, c.count);
        s.intervalMin = c.iMin;
        s.intervalMax = c.iMax;
        s.burstMin = c.bMin;
        s.burstMax = c.bMax;
        s.lifeMin = c.lMin;
        s.lifeMax = c.lMax;
        s.duration = c.duration;
        s.releaseCountdown = -7;
        CParticleEmitter e(s);
        EXPECT_EQ(e.Count(), c.wantCount);
        EXPECT_EQ(e.intervalMin, c.wantIntervalMin);
        EXPECT_EQ(e.intervalRange, c.wantIntervalRange);
        EXPECT_EQ(e.burstMin, c.wantBurstMin);
        EXPECT_EQ(e.burstRange, c.wantBurstRange);
        EXPECT_EQ(e.lifeMin, c.wantLifeMin);
        EXPECT_EQ(e.lifeRange, c.wantLifeRange);
        EXPECT_EQ(e.remaining, c.wantRemaining);
        EXPECT_EQ(e.releaseCountdown, -1);
        EXPECT_EQ(e.lastSource[0], 5.0f);
        EXPECT_EQ(e.lastSource[2], 7.0f);
    }
}

TEST(ParticleEmitterTest, EmptyPoolNeverSpawnsAndLifeOneSlotIsReusedAtOnce)
{
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CParticleEmitter empty(StillSettings(&path, 0));
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(empty.Update(), 0);
    EXPECT_EQ(empty.liveCount, 0);

    TEmitterSettings s = StillSettings(&path, 1);
    CParticleEmitter one(s);
    one.Update();
    one.Update();
    ASSERT_EQ(one.liveCount, 1);
    ASSERT_EQ(one.Particle(0).life, 1);
    one.Particle(0).vx = 2.0f;
    const float before = one.Particle(0).x;
    // It moves once, dies, and its slot takes the next burst in the same update.
    one.Update();
    EXPECT_EQ(one.liveCount, 1);
    EXPECT_EQ(one.Particle(0).life, 1);
    EXPECT_NE(one.Particle(0).x, before + 2.0f);
}

TEST(ParticleEmitterTest, ReleasedSourceFliesOnWithItsLastStep)
{
    CBallisticPath path(0, 0, 0, 4, 0, 0);
    TEmitterSettings s = StillSettings(&path, 0);
    s.releaseCountdown = 3;
    s.releaseSpeed = 0.5f;
    s.releaseDamping = 0.5f;
    s.releaseAcceleration[1] = 2.0f;
    CParticleEmitter e(s);
    for (int32_t i = 0; i < 3; ++i)
        e.Update();
    EXPECT_EQ(e.releaseCountdown, 0);
    EXPECT_FLOAT_EQ(e.freePosition[0], 12.0f);
    EXPECT_FLOAT_EQ(e.freeVelocity[0], 2.0f);
    e.Update();
    EXPECT_FLOAT_EQ(e.lastSource[0], 14.0f);
    EXPECT_FLOAT_EQ(e.freeVelocity[0], 1.0f);
    EXPECT_FLOAT_EQ(e.freeVelocity[1], 1.0f);
    // The path is left for good.
    EXPECT_FLOAT_EQ(path.position[0], 12.0f);
}

TEST(ParticleEmitterTest, ImageFramePlaysForwardsAsLifeRunsDown)
{
    struct TCase {
        int32_t life, frame;
    };
    const TCase cases[] = {{32, 0}, {25, 0}, {24, 1}, {17, 1}, {16, 2}, {9, 2}, {8, 3}, {1, 3}, {33, 3}};
    for (const TCase& c : cases)
        EXPECT_EQ(CImageParticleEmitter::FrameOfLife(4, c.life, 8), c.frame) << "life " << c.life;
    // A period of 0 and an animation without frames never divide.
    EXPECT_EQ(CImageParticleEmitter::FrameOfLife(4, 3, 0), 1);
    EXPECT_EQ(CImageParticleEmitter::FrameOfLife(0, 3, 8), 0);
}

TEST(ParticleEmitterTest, ListGrowsByFourAndReusesFreedSlots)
{
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CParticleSystemList list;
    EXPECT_EQ(list.Capacity(), 0);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(list.Add(new CParticleEmitter(StillSettings(&path, 1)), 1), i);
        EXPECT_EQ(list.Capacity(), (i / 4 + 1) * 4);
    }
    list.RemoveAt(2);
    list.RemoveAt(2);
    list.RemoveAt(99);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.Add(new CParticleEmitter(StillSettings(&path, 1)), 1), 2);
    EXPECT_FALSE(list.AdvanceAt(-1, 5));
    EXPECT_FALSE(list.AdvanceAt(12, 5));
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_FALSE(list.Advance(nullptr, 1));
}

TEST(ParticleEmitterTest, BurstIsClampedToThePoolAndTravelsAtItsSpeed)
{
    SeedRand(3);
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    TEmitterSettings s = StillSettings(&path, 4);
    s.burstMin = s.burstMax = 10;
    s.lifeMin = s.lifeMax = 3;
    CParticleBurstEmitter e(s);
    TBurstParameters burst;
    burst.startDelay = 1;
    burst.speedMin = burst.speedMax = 2.0f;
    burst.redMin = burst.redMax = 31;
    e.SetBurst(burst);
    EXPECT_EQ(e.Update(), 0);
    EXPECT_EQ(e.liveCount, 0);
    EXPECT_EQ(e.Update(), 0);
    ASSERT_EQ(e.liveCount, 4);
    for (int32_t i = 0; i < 4; ++i) {
        const TParticle& p = e.Particle(i);
        EXPECT_NEAR(std::sqrt(p.vx * p.vx + p.vy * p.vy + p.vz * p.vz), 2.0f, 1e-4f);
    }
    // Three updates of life, then nothing is alive and the emitter is done.
    EXPECT_EQ(e.Update(), 0);
    EXPECT_EQ(e.Update(), 0);
    EXPECT_EQ(e.Update(), 1);
}

TEST(ParticleEmitterTest, SprayPixelPassSkipsPointsOffScreenWhenClipped)
{
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CParticleSprayEmitter e(StillSettings(&path, 3));
    const int32_t at[3][2] = {{g_ScreenWidth, 5}, {5, -1}, {0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        TParticle& p = e.Particle(i);
        p.life = 5;
        p.screenX = at[i][0];
        p.screenY = at[i][1];
        p.colour = 0x1234;
    }
    e.liveCount = 3;
    e.clipped = 1;
    CRecordingParticleTarget target;
    e.DrawPixels(target, 0, 0, 0, 0);
    ASSERT_EQ(target.plotted.size(), 1u);
    EXPECT_EQ(target.plotted[0].x, 0);
    EXPECT_EQ(target.plotted[0].colour, 0x1234);
}

TEST(ParticleEmitterTest, FirstPassHandsTheScreenBoxAndFadesColours)
{
    SeedRand(1);
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    TEmitterSettings s = StillSettings(&path, 2);
    s.lifeMin = s.lifeMax = 10;
    CParticleEmitter e(s);
    e.SetColor(0xFFFF);
    e.Update();
    e.Update();
    ASSERT_GT(e.liveCount, 0);
    CRecordingParticleTarget target;
    e.Draw(target, 0, 0, 0, 0);
    ASSERT_EQ(target.boxes.size(), 1u);
    EXPECT_EQ(e.clipped, 0);
    // White fades with the life left: f = life / 10 per channel.
    for (int32_t i = 0; i < e.Count(); ++i)
        if (e.Particle(i).life > 0) {
            const float f = float(e.Particle(i).life) / 10.0f;
            const int32_t want =
                PackParticleColour(int32_t(31.0f * f + 0.5f), int32_t(float(ParticleGreenMax()) * f + 0.5f),
                                   int32_t(31.0f * f + 0.5f));
            EXPECT_EQ(e.Particle(i).colour, want);
        }
    e.Update();
    e.Draw(target, 0, 0, 0, 0);
    int32_t faded = 0;
    for (int32_t i = 0; i < e.Count(); ++i)
        faded += e.Particle(i).life > 0 && e.Particle(i).colour < 0xFFFF ? 1 : 0;
    EXPECT_GT(faded, 0);
}

namespace {

struct TDrawnImage {
    int32_t x, y, depth, drawId, flags, tint;
};

class CImageRecordingTarget : public CParticleDrawTarget {
public:
    void ScreenBox(int32_t, int32_t, int32_t, int32_t) override {}
    void DrawImage(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t flags, int32_t,
                   int32_t, int32_t tint) override
    {
        drawn.push_back({x, y, depth, drawId, flags, tint});
    }
    void PlotPixel(int32_t, int32_t, uint16_t) override {}
    std::vector<TDrawnImage> drawn;
};

// Animations 0 to 5 of list 2 in memory, four frames each.
class ImageEmitterTest : public testing::Test {
protected:
    ImageEmitterTest()
    {
        m_images = std::make_unique<CImageManager>("", "", kTestImageLists, 0xFFFFu, 0, 0);
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        g_AnimationManager = m_animations.get();
        const uint16_t pixels[4] = {1, 2, 3, 4};
        for (int32_t a = 0; a < 6; ++a) {
            TSprite* frames[4];
            for (TSprite*& frame : frames)
                frame = CreateSprite16(pixels, 2, 2);
            m_animations->AddGeneratedAnimation(frames, 4, nullptr, nullptr, 2, 2, nullptr, nullptr, nullptr);
            for (TSprite*& frame : frames)
                FreeSprite(&frame);
        }
    }
    ~ImageEmitterTest() override { g_AnimationManager = nullptr; }

    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
};

TEST_F(ImageEmitterTest, TheHeadAndEachParticleDrawWithTheirIdsDepthsAndTints)
{
    SeedRand(5);
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    TEmitterSettings s = StillSettings(&path, 4);
    s.burstMin = s.burstMax = 2;
    s.lifeMin = s.lifeMax = 16;
    s.duration = 20;
    CImageParticleEmitter e(s);
        TImageEmitterParams d;
        d.animations = {1, 2};
        d.animationList = 2;
        d.drawFlags = 0x8200;
        d.depthOffset = -100;
        d.offsetX = d.offsetY = -8;
        d.drawId = 5000;
        d.headAnimation = 3;
        d.depthSwitch = -1;
        d.framePeriod = 4;
        d.tints = {0x112233};
        e.SetImageParameters(d);
        e.Update();
        e.Update();
        ASSERT_EQ(e.liveCount, 2);
        CImageRecordingTarget target;
        e.Draw(target, 0, 0, 0, 0);
        ASSERT_EQ(target.drawn.size(), 3u);
        EXPECT_EQ(target.drawn[0].drawId, 5000) << "the head first";
        EXPECT_EQ(target.drawn[0].tint, 0);
        std::vector<int32_t> ids;
        for (size_t i = 1; i < target.drawn.size(); ++i) {
            ids.push_back(target.drawn[i].drawId);
            EXPECT_EQ(target.drawn[i].flags, 0x8200);
            EXPECT_EQ(target.drawn[i].tint, 0x112233);
            EXPECT_LE(target.drawn[i].depth, -100 + 10) << "the offset applies";
        }
        EXPECT_EQ(ids, (std::vector<int32_t>{5001, 5002}));
        // Past the point where no particle may outlive it, the head is gone.
        for (int32_t n = 0; n < 18; ++n)
            e.Update();
        ASSERT_EQ(e.remaining, 16);
        target.drawn.clear();
        e.Draw(target, 0, 0, 0, 0);
        EXPECT_EQ(target.drawn.size(), size_t(e.liveCount));
}

} // namespace

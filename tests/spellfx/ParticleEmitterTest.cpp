/*
 * Steps particle emitters by hand and compares the particles, counters and recorded draw calls
 * they leave behind. A typical test sets up a source path that outlives the emitter, fixes the
 * random table with SeedRand where the outcome depends on it, calls Update a counted number of
 * times and hands Draw a recording target in place of a renderer. The image and sprite tests also
 * change global state, the animation manager or the pixel layout, through fixtures that clear or
 * restore it afterwards.
 */
#include "core/RandomTable.h"
#include "graphics/AnimationManager.h"
#include "graphics/EffectPixelFormat.h"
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

// Keeps boxes, pixels and glows in call order with their arguments, but only counts images. Tests
// that look at images use the other recording target further down.
class CRecordingParticleTarget : public CParticleDrawTarget {
public:
    void ScreenBox(int32_t l, int32_t t, int32_t r, int32_t b) override { boxes.push_back({l, t, r, b}); }
    void DrawImage(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        ++images;
    }
    void PlotPixel(int32_t x, int32_t y, uint16_t colour) override { plotted.push_back({x, y, colour}); }
    void DrawGlow(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t intensity,
                  int32_t colour) override
    {
        glows.push_back({sprite, x, y, depth, drawId, intensity, colour});
    }

    struct TGlowDraw {
        const TSprite* sprite;
        int32_t x, y, depth, drawId, intensity, colour;
    };
    std::vector<std::vector<int32_t>> boxes;
    std::vector<TPlotted> plotted;
    std::vector<TGlowDraw> glows;
    int32_t images = 0;
};

// Gives settings with a damping of 1.0, which takes no speed from the particles. Only the path's
// address is stored, so the path must live as long as the emitter built from it.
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
        // The assertion also protects the next line: once AdvanceAt returns true the list has
        // dropped the emitter, and the pointer may no longer be read.
        ASSERT_FALSE(list.AdvanceAt(handle, 1)) << "update " << update;
        live.push_back(emitter->liveCount);
    }
    // Entry 0 is the first update, which only waits; the whole burst of 12 appears in the second.
    EXPECT_EQ(live[0], 0);
    EXPECT_EQ(live[1], 12);
    // No second burst: the live count only falls from there.
    for (size_t i = 2; i < live.size(); ++i)
        EXPECT_LE(live[i], live[i - 1]);
    // This is update 23. It reports the end and empties the slot in the same call.
    EXPECT_TRUE(list.AdvanceAt(handle, 1));
    EXPECT_EQ(list.GetAt(handle), nullptr);
}

// Feeds the constructor bounds that are zero, negative or the wrong way round and checks the
// minimum and range it stores. A range is the number of possible values, so it is never 0 and can
// be used as a divisor.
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
    // Take the second case. Interval 5 to 2 is swapped to 2 to 5, so minimum 2 and range 4. Burst
    // 4 to -2 is swapped and raised to 1 to 4. Life 30 to 10 gives minimum 10 and range 21. The
    // remaining time is the duration 3 plus the longest life 30, which is 33. A duration of 0 or
    // less gives -1, no end.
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
        // A negative count becomes 1, but a count of 0 stays 0 and gives an empty pool.
        EXPECT_EQ(e.Count(), c.wantCount);
        EXPECT_EQ(e.intervalMin, c.wantIntervalMin);
        EXPECT_EQ(e.intervalRange, c.wantIntervalRange);
        EXPECT_EQ(e.burstMin, c.wantBurstMin);
        EXPECT_EQ(e.burstRange, c.wantBurstRange);
        EXPECT_EQ(e.lifeMin, c.wantLifeMin);
        EXPECT_EQ(e.lifeRange, c.wantLifeRange);
        EXPECT_EQ(e.remaining, c.wantRemaining);
        // Any negative countdown is stored as -1, the value for a source that is not released.
        EXPECT_EQ(e.releaseCountdown, -1);
        // The last source position is taken from the path at construction, before any update.
        EXPECT_EQ(e.lastSource[0], 5.0f);
        EXPECT_EQ(e.lastSource[2], 7.0f);
    }
}

TEST(ParticleEmitterTest, EmptyPoolNeverSpawnsAndLifeOneSlotIsReusedAtOnce)
{
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    // With no slots the update must neither spawn nor report an end, however often it is called.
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
    // The speed is set by hand to tell a moved particle from a new one: had the old particle
    // merely lived on, it would stand exactly 2 further along x.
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
    // No particles are needed here, as only the source's own motion is checked.
    TEmitterSettings s = StillSettings(&path, 0);
    s.releaseCountdown = 3;
    s.releaseSpeed = 0.5f;
    s.releaseDamping = 0.5f;
    s.releaseAcceleration[1] = 2.0f;
    CParticleEmitter e(s);
    for (int32_t i = 0; i < 3; ++i)
        e.Update();
    // The third update releases the source. The path has moved 3 x 4 = 12 by then, and the free
    // velocity is its last step times the release speed, 4 x 0.5 = 2.
    EXPECT_EQ(e.releaseCountdown, 0);
    EXPECT_FLOAT_EQ(e.freePosition[0], 12.0f);
    EXPECT_FLOAT_EQ(e.freeVelocity[0], 2.0f);
    e.Update();
    // The position moves by the old velocity first, 12 + 2 = 14. Then the acceleration is added
    // and the sum damped: x becomes (2 + 0) x 0.5 = 1 and y (0 + 2) x 0.5 = 1. Damping before
    // adding would leave y at 2.
    EXPECT_FLOAT_EQ(e.lastSource[0], 14.0f);
    EXPECT_FLOAT_EQ(e.freeVelocity[0], 1.0f);
    EXPECT_FLOAT_EQ(e.freeVelocity[1], 1.0f);
    // The path is left for good.
    EXPECT_FLOAT_EQ(path.P(0), 12.0f);
}

TEST(ParticleEmitterTest, ImageFramePlaysForwardsAsLifeRunsDown)
{
    struct TCase {
        int32_t life, frame;
    };
    // The table fits 3 - ((life - 1) / 8) % 4 in whole numbers. Life 24 gives 23 / 8 = 2 and so
    // frame 1; life 33 gives 32 / 8 = 4, which wraps to 0 and shows the last frame, 3, again.
    const TCase cases[] = {{32, 0}, {25, 0}, {24, 1}, {17, 1}, {16, 2}, {9, 2}, {8, 3}, {1, 3}, {33, 3}};
    for (const TCase& c : cases)
        EXPECT_EQ(CImageParticleEmitter::FrameOfLife(4, c.life, 8), c.frame) << "life " << c.life;
    // A period of 0 and an animation without frames never divide.
    EXPECT_EQ(CImageParticleEmitter::FrameOfLife(4, 3, 0), 1);
    // Without frames the result is 0. The line before treats a period of 0 as 1: life 3 gives 3 -
    // 2 = 1.
    EXPECT_EQ(CImageParticleEmitter::FrameOfLife(0, 3, 8), 0);
}

TEST(ParticleEmitterTest, ListGrowsByFourAndReusesFreedSlots)
{
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CParticleSystemList list;
    EXPECT_EQ(list.Capacity(), 0);
    for (int32_t i = 0; i < 9; ++i) {
        // The list takes over each new emitter. The path is declared before the list, so it is
        // still there when the list is destroyed.
        EXPECT_EQ(list.Add(new CParticleEmitter(StillSettings(&path, 1)), 1), i);
        // The ninth emitter, i = 8, brings the third block of four: (8 / 4 + 1) x 4 = 12.
        EXPECT_EQ(list.Capacity(), (i / 4 + 1) * 4);
    }
    list.RemoveAt(2);
    // Removing an empty slot or an index beyond the list has no effect.
    list.RemoveAt(2);
    list.RemoveAt(99);
    EXPECT_EQ(list.GetAt(2), nullptr);
    // Slots 9 to 11 are free too, so this shows that the lowest free slot is taken.
    EXPECT_EQ(list.Add(new CParticleEmitter(StillSettings(&path, 1)), 1), 2);
    EXPECT_FALSE(list.AdvanceAt(-1, 5));
    // The capacity is 12, so 12 is the first index outside. False means not finished, and a
    // missing emitter never counts as having just finished.
    EXPECT_FALSE(list.AdvanceAt(12, 5));
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_FALSE(list.Advance(nullptr, 1));
}

TEST(ParticleEmitterTest, BurstIsClampedToThePoolAndTravelsAtItsSpeed)
{
    SeedRand(3);
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    TEmitterSettings s = StillSettings(&path, 4);
    // Asks for ten particles from a pool of four; all four slots are filled and the rest of the
    // burst is dropped.
    s.burstMin = s.burstMax = 10;
    s.lifeMin = s.lifeMax = 3;
    CParticleBurstEmitter e(s);
    TBurstParameters burst;
    burst.startDelay = 1;
    burst.speedMin = burst.speedMax = 2.0f;
    burst.redMin = burst.redMax = 31;
    // The burst parameters are set after construction and must be in place before the first
    // update, which already counts down the start delay.
    e.SetBurst(burst);
    EXPECT_EQ(e.Update(), 0);
    EXPECT_EQ(e.liveCount, 0);
    EXPECT_EQ(e.Update(), 0);
    ASSERT_EQ(e.liveCount, 4);
    for (int32_t i = 0; i < 4; ++i) {
        const TParticle& p = e.Particle(i);
        // The direction is random but the length of the velocity is not, since both speed bounds
        // are 2.
        EXPECT_NEAR(std::sqrt(p.vx * p.vx + p.vy * p.vy + p.vz * p.vz), 2.0f, 1e-4f);
    }
    // Three updates of life, then nothing is alive and the emitter is done.
    EXPECT_EQ(e.Update(), 0);
    EXPECT_EQ(e.Update(), 0);
    EXPECT_EQ(e.Update(), 1);
}

// Calls the pixel pass directly, without Update or Draw, so the test must fill in by hand what
// those would leave: life, screen position, colour, live count and the clipped flag.
TEST(ParticleEmitterTest, SprayPixelPassSkipsPointsOffScreenWhenClipped)
{
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CParticleSprayEmitter e(StillSettings(&path, 3));
    // The first point is one column past the right edge and the second one row above the top. The
    // third is the corner pixel itself, which still counts as on screen.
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
    // White has every channel at its maximum, so the fade shows in all three.
    e.SetColor(0xFFFF);
    e.Update();
    e.Update();
    ASSERT_GT(e.liveCount, 0);
    CRecordingParticleTarget target;
    e.Draw(target, 0, 0, 0, 0);
    // One box is handed over per Draw, not one per particle.
    ASSERT_EQ(target.boxes.size(), 1u);
    EXPECT_EQ(e.clipped, 0);
    // White fades with the life left: f = life / 10 per channel.
    for (int32_t i = 0; i < e.Count(); ++i)
        if (e.Particle(i).life > 0) {
            // Recomputes the colour from the life the emitter reports. The added 0.5 rounds to
            // nearest: at life 5 a channel of 31 gives 15.5 + 0.5 = 16. Green uses its own maximum
            // because that depends on the pixel layout.
            const float f = float(e.Particle(i).life) / 10.0f;
            const int32_t want =
                PackParticleColour(int32_t(31.0f * f + 0.5f), int32_t(float(ParticleGreenMax()) * f + 0.5f),
                                   int32_t(31.0f * f + 0.5f));
            EXPECT_EQ(e.Particle(i).colour, want);
        }
    // One more update ages the first particle to at most 9 of 10, where its channels fall below
    // full.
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

// Keeps the image calls with the arguments the image tests compare and ignores the other kinds of
// drawing.
class CImageRecordingTarget : public CParticleDrawTarget {
public:
    void ScreenBox(int32_t, int32_t, int32_t, int32_t) override {}
    void DrawImage(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t flags, int32_t,
                   int32_t, int32_t tint) override
    {
        drawn.push_back({x, y, depth, drawId, flags, tint});
    }
    void PlotPixel(int32_t, int32_t, uint16_t) override {}
    void DrawGlow(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    std::vector<TDrawnImage> drawn;
};

// Animations 0 to 5 of list 2 in memory, four frames each.
class ImageEmitterTest : public testing::Test {
protected:
    // Builds both managers in memory and makes the animation manager the global one that the
    // emitters look animations up in. It is given the image manager's address, which must stay
    // valid.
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
            // The frames still belong to the fixture after the call, so they are freed here for
            // each animation.
            for (TSprite*& frame : frames)
                FreeSprite(&frame);
        }
    }
    // Clears the global before the members go, so it never points at a destroyed manager.
    ~ImageEmitterTest() override { g_AnimationManager = nullptr; }

    // The order matters: the animation manager is declared last and so destroyed first, while the
    // image manager it was given still exists.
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
        // One head and two live particles make three images.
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
        // A particle's id is the emitter's id plus its slot number plus 1, which leaves the plain
        // id, 5000, to the head.
        EXPECT_EQ(ids, (std::vector<int32_t>{5001, 5002}));
        // Past the point where no particle may outlive it, the head is gone.
        for (int32_t n = 0; n < 18; ++n)
            e.Update();
        // The time starts at 20 + 16 = 36, and 2 + 18 updates bring it to 16. That equals the
        // longest life, so a particle born later could outlive the emitter, and the head stops
        // drawing.
        ASSERT_EQ(e.remaining, 16);
        target.drawn.clear();
        e.Draw(target, 0, 0, 0, 0);
        EXPECT_EQ(target.drawn.size(), size_t(e.liveCount));
}

// Animations beyond the list's six (and a list that does not exist) are
// skipped: the particles that chose them and the head draw nothing, the
// others draw as ever.
TEST_F(ImageEmitterTest, AnimationsTheDataLackDrawNothing)
{
    // The seed serves the first pass, with list 2, which is the one that needs a mixture of both
    // animations among its eight particles.
    SeedRand(5);
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    TEmitterSettings s = StillSettings(&path, 8);
    s.burstMin = s.burstMax = 8;
    s.lifeMin = s.lifeMax = 16;
    s.duration = 20;
    // The number of lists is itself the first index past the end, and -1 lies before the start.
    for (const int32_t list : {2, kTestAnimationLists, -1}) {
        SCOPED_TRACE(list);
        CImageParticleEmitter e(s);
        TImageEmitterParams d;
        d.animations = {1, 44};
        d.animationList = list;
        d.headAnimation = 61;
        d.drawId = 100;
        d.framePeriod = 4;
        e.SetImageParameters(d);
        e.Update();
        e.Update();
        // A missing animation does not stop spawning; the particles live as usual and only their
        // drawing is left out.
        ASSERT_EQ(e.liveCount, 8);
        CImageRecordingTarget target;
        e.Draw(target, 0, 0, 0, 0);
        // Without a valid list even animation 1 cannot be found, so nothing at all is drawn.
        if (list != 2) {
            EXPECT_TRUE(target.drawn.empty());
            continue;
        }
        ASSERT_FALSE(target.drawn.empty()) << "the particles of animation 1";
        EXPECT_LT(target.drawn.size(), 8u) << "not those of animation 44";
        for (const TDrawnImage& image : target.drawn)
            EXPECT_NE(image.drawId, 100) << "no head";
    }
}

} // namespace

namespace {

// A 16-bit sprite of width x height with the given opaque pixels.
class CEmitterSprite {
public:
    struct TDot {
        int32_t x, y;
        uint16_t pixel;
    };
    // Starts with every pixel 0, which counts as transparent, and sets the dots row by row: dot
    // (2, 1) in a sprite 3 wide goes to index 1 x 3 + 2 = 5. Dots must lie inside the sprite, as
    // nothing checks them.
    CEmitterSprite(int32_t width, int32_t height, const std::vector<TDot>& dots)
    {
        std::vector<uint16_t> pixels(size_t(width * height), 0);
        for (const TDot& d : dots)
            pixels[size_t(d.y * width + d.x)] = d.pixel;
        m_sprite = CreateSprite16(pixels.data(), width, height);
    }
    ~CEmitterSprite() { FreeSprite(&m_sprite); }
    // The destructor frees the sprite, so a copy would free it a second time.
    CEmitterSprite(const CEmitterSprite&) = delete;
    CEmitterSprite& operator=(const CEmitterSprite&) = delete;
    const TSprite* Get() const { return m_sprite; }

private:
    TSprite* m_sprite = nullptr;
};

// Holds the pixel layout at 5-6-5 for the emitters that read it.
class SpriteEmitterTest : public testing::Test {
protected:
    // Remembers the previous layout, which the destructor puts back for the tests that follow.
    SpriteEmitterTest() : m_layout(g_EffectIs565) { g_EffectIs565 = 1; }
    ~SpriteEmitterTest() override { g_EffectIs565 = m_layout; }

    int32_t m_layout;
};

// Counts from 1 and includes the update that reports the end; -1 means the limit was reached
// first. Updates made earlier are not included, so a test that has already made five of fourteen
// expects 9.
int32_t UpdatesUntilFinished(CParticleEmitter& e, int32_t limit)
{
    for (int32_t n = 1; n <= limit; ++n)
        if (e.Update() == 1)
            return n;
    return -1;
}

} // namespace

TEST_F(SpriteEmitterTest, TrailEndsAtTwiceItsLengthAndLengthOrStepZeroNeverDivide)
{
    CEmitterSprite sprite(3, 2, {{0, 0, 0xF800}, {2, 1, 0x07E0}});
    struct TCase {
        int32_t length, step, updates;
    };
    // Elapsed grows by the step; the update that finds it at 2 x length ends.
    const TCase cases[] = {{4, 1, 9}, {4, 3, 4}, {4, 8, 2}, {0, 0, 3}, {-2, -5, 3}, {1, 1, 3}};
    // Length 4 and step 3: the updates find 0, 3, 6 and then 9, which has reached 8, so the fourth
    // ends it. Length or step below 1 is raised to 1, so {0, 0} and {-2, -5} both end at the
    // third.
    for (const TCase& c : cases) {
        SeedRand(11);
        CBallisticPath path(0, 0, 0, 1, 0, 0);
        CSpriteTrailEmitter e(&path);
        e.SetTrail(sprite.Get(), c.length, c.step);
        ASSERT_EQ(e.Count(), 2);
        const int32_t length = e.Length();
        EXPECT_EQ(length, std::max(c.length, 1));
        for (int32_t i = 0; i < e.Count(); ++i) {
            // Each pixel waits at least one length and less than two, so every delay has run out
            // by the time the trail ends.
            EXPECT_GE(e.Delay(i), length);
            EXPECT_LT(e.Delay(i), 2 * length);
        }
        EXPECT_EQ(UpdatesUntilFinished(e, 50), c.updates) << "length " << c.length << " step " << c.step;
    }
}

TEST_F(SpriteEmitterTest, TrailPixelsFollowTheHistoryAsTheirDelaysRunOut)
{
    SeedRand(4);
    CEmitterSprite sprite(3, 2, {{0, 0, 0xF800}, {2, 1, 0x07E0}});
    CBallisticPath path(10, 20, 30, 1, 0, 0);
    CSpriteTrailEmitter e(&path);
    e.SetTrail(sprite.Get(), 4, 1);
    ASSERT_EQ(e.liveCount, 2);
    // Particles hold the pixel's place within the sprite, not in the world; the source position is
    // added when drawing.
    EXPECT_EQ(e.Particle(1).x, 2.0f);
    EXPECT_EQ(e.Particle(1).y, 1.0f);
    CRecordingParticleTarget target;
    const int32_t columns[2] = {0, 2}, rows[2] = {0, 1};
    for (int32_t update = 0; update < 8; ++update) {
        e.Draw(target, 0, 0, 0, 0);
        for (int32_t i = 0; i < 2; ++i) {
            // A delay of 3 or more picks entry 0, the oldest position, and a delay of 0 picks
            // entry 3, the newest. The same four entries serve all eight rounds, so only the
            // shrinking delay moves a pixel.
            const TParticle& p = e.Particle(i);
            // The history holds x = 10, 11, 12, 13.
            const int32_t entry = 4 - std::clamp(e.Delay(i), 0, 3) - 1;
            // Half the depth, 30 / 2 = 15, shifts the pixel in both directions. At entry 3 and
            // column 2, x is 15 + 10 + 3 + 2 = 30 right of the centre. World y points up and
            // sprite rows run down, so the row is subtracted.
            EXPECT_EQ(p.screenX, int32_t(15.0f + float(10 + entry + columns[i])) + g_ScreenWidth / 2);
            EXPECT_EQ(p.screenY, g_ScreenHeight / 2 - int32_t(15.0f + float(20 - rows[i])));
            EXPECT_EQ(p.depth, 30);
        }
        // Comes after the checks, so the first round sees the untouched delays. They start from 4
        // to 7, and eight updates of step 1 bring each to 0, where it stays.
        e.Update();
    }
    // Every delay has run out: both pixels stand at the newest position.
    EXPECT_EQ(e.Delay(0), 0);
    EXPECT_EQ(e.Delay(1), 0);
    // One box came from each of the eight draws. Draw itself plots no pixels.
    EXPECT_EQ(target.boxes.size(), 8u);
    EXPECT_TRUE(target.plotted.empty());
    // The colours stay the sprite's own.
    EXPECT_EQ(e.Particle(0).colour, 0xF800);
    EXPECT_EQ(e.Particle(1).colour, 0x07E0);
}

// The pool takes the pixel count of the fuller sprite, and the pixels of the other are shared out
// to match. Position and colour then move in equal steps over MoveUpdates() updates, here 2 x 4 /
// 2 = 4.
TEST_F(SpriteEmitterTest, MorphWalksEachPixelToItsPartnerAndStopsThere)
{
    SeedRand(8);
    CEmitterSprite a(1, 1, {{0, 0, 0xF800}});
    CEmitterSprite b(4, 2, {{2, 0, 0x001F}, {3, 1, 0x001F}});
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CSpriteMorphEmitter e(&path);
    e.SetMorph(a.Get(), b.Get(), 4, 2, true);
    // A's one pixel starts both particles.
    ASSERT_EQ(e.Count(), 2);
    ASSERT_EQ(e.MoveUpdates(), 4);
    EXPECT_EQ(e.Particle(1).x, 0.0f);
    EXPECT_EQ(e.Particle(0).colour, 0xF800);
    e.Update();
    e.Update();
    EXPECT_FLOAT_EQ(e.Particle(0).x, 1.0f);
    EXPECT_FLOAT_EQ(e.Particle(1).y, 0.5f);
    // Halfway, red falls from 31 to 15.5 and blue rises to 15.5; both round to 16.
    EXPECT_EQ(e.Particle(0).colour, (16 << 11) | 16);
    e.Update();
    e.Update();
    EXPECT_FLOAT_EQ(e.Particle(0).x, 2.0f);
    EXPECT_FLOAT_EQ(e.Particle(1).x, 3.0f);
    EXPECT_FLOAT_EQ(e.Particle(1).y, 1.0f);
    EXPECT_EQ(e.Particle(0).colour, 0x001F);
    // Twice the length is 8 and the step 2: four updates are done, the fifth ends it.
    EXPECT_EQ(e.Update(), 1);
    // The update that reports the end must not carry the pixel past its partner.
    EXPECT_FLOAT_EQ(e.Particle(1).x, 3.0f);
}

TEST_F(SpriteEmitterTest, MorphStepCountNeverDividesByZero)
{
    CEmitterSprite a(2, 1, {{0, 0, 0x7C00}, {1, 0, 0x7C00}});
    CEmitterSprite b(2, 1, {{1, 0, 0x001F}});
    struct TCase {
        int32_t length, step, moveUpdates;
        bool is565;
        int32_t endColour;
    };
    const TCase cases[] = {
        {4, 1, 8, false, 0x001F}, {1, 5, 1, false, 0x001F}, {0, 0, 2, false, 0x001F}, {3, -1, 6, true, 0x001F},
    };
    // The number of moves is twice the length over the step, at least 1, with length and step
    // raised to 1 first. Length 1 and step 5 give 2 / 5 = 0 and so 1; length 0 and step 0 give 2 /
    // 1 = 2.
    for (const TCase& c : cases) {
        CBallisticPath path(0, 0, 0, 0, 0, 0);
        CSpriteMorphEmitter e(&path);
        e.SetMorph(a.Get(), b.Get(), c.length, c.step, c.is565);
        EXPECT_EQ(e.MoveUpdates(), c.moveUpdates) << "length " << c.length << " step " << c.step;
        // Runs through the ending update as well, so the checks below see the final state.
        while (e.Update() == 0) {
        }
        EXPECT_FLOAT_EQ(e.Particle(0).x, 1.0f);
        EXPECT_EQ(e.Particle(0).colour, c.endColour);
    }
    // An empty end: the pixels stay where the other sprite has them.
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CSpriteMorphEmitter e(&path);
    // With no first sprite the second one's two pixels serve as both start and goal, so neither
    // place nor colour changes.
    e.SetMorph(nullptr, a.Get(), 2, 1, true);
    ASSERT_EQ(e.Count(), 2);
    e.Update();
    EXPECT_FLOAT_EQ(e.Particle(1).x, 1.0f);
    EXPECT_EQ(e.Particle(1).colour, 0x7C00);
}

TEST_F(SpriteEmitterTest, GlowMorphFadesInMovesCellsAndFadesOut)
{
    SeedRand(2);
    // A: cells (0, 0) and (1, 0) white; B: cell (0, 1) pure blue.
    CEmitterSprite a(16, 8, {{1, 1, 0xFFFF}, {9, 2, 0xFFFF}});
    CEmitterSprite b(8, 16, {{3, 9, 0x001F}});
    CEmitterSprite glow(4, 6, {{0, 0, 1}});
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CGlowMorphEmitter e(&path);
    TGlowMorphParams d;
    d.fadeIn = 2;
    d.fadeOut = 2;
    d.spriteA = a.Get();
    d.spriteB = b.Get();
    d.length = 4;
    d.step = 2;
    d.glow = glow.Get();
    e.SetGlowMorph(d);
    ASSERT_EQ(e.Count(), 2);
    // Particles sit at the centres of cells eight pixels wide: cell (1, 0) gives 1 x 8 + 4 = 12
    // and 0 x 8 + 4 = 4.
    EXPECT_EQ(e.Particle(1).x, 12.0f);
    EXPECT_EQ(e.Particle(1).y, 4.0f);
    // Counter 0 of a fade-in of 2: half.
    EXPECT_EQ(e.GlowColour(0), 0x7F7F7F);
    // One row holds what is expected after one update: the counter, the second particle's position
    // and the first one's colour.
    struct TStep {
        int32_t counter;
        float x1, y1;
        int32_t colour0;
    };
    // Fade-in (no movement), four movement updates of which two move (4 / 2),
    // then the fade-out.
    const TStep steps[] = {
        {1, 12, 4, 0xFFFFFF}, {2, 12, 4, 0xFFFFFF}, {3, 8, 8, 0x7F7FFF}, {4, 4, 12, 0x0000FF},
        {5, 4, 12, 0x0000FF}, {6, 4, 12, 0x0000FF}, {7, 4, 12, 0x00007F}, {8, 4, 12, 0x000000},
    };
    // Both cells of A go to B's only cell, with its centre at (4, 12), so the second particle
    // passes (8, 8) halfway. White to blue is 0x7F7FFF there. Counters 5 and 6 hold still, then 7
    // shows half brightness, 255 / 2 = 127 or 0x7F, and 8 shows none.
    for (const TStep& s : steps) {
        ASSERT_EQ(e.Update(), 0);
        EXPECT_EQ(e.Counter(), s.counter);
        EXPECT_FLOAT_EQ(e.Particle(1).x, s.x1) << "counter " << s.counter;
        EXPECT_FLOAT_EQ(e.Particle(1).y, s.y1) << "counter " << s.counter;
        EXPECT_EQ(e.GlowColour(0), s.colour0) << "counter " << s.counter;
    }
    // The counter has reached 2 + 4 + 2 = 8, so the ninth update finds nothing left to do.
    EXPECT_EQ(e.Update(), 1);
}

TEST_F(SpriteEmitterTest, GlowMorphDrawsTheGlowCentredAndMirrorsCells)
{
    SeedRand(6);
    CEmitterSprite a(16, 16, {{1, 1, 0xFFFF}});
    CEmitterSprite glow(4, 6, {{0, 0, 1}});
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    CGlowMorphEmitter e(&path);
    TGlowMorphParams d;
    d.spriteA = a.Get();
    d.glow = glow.Get();
    d.flags = kGlowMirrorX | kGlowMirrorY;
    d.length = 0;
    d.step = 0;
    e.SetGlowMorph(d);
    ASSERT_EQ(e.Count(), 1);
    // The pixel lies in cell (0, 0) of a 2 x 2 grid. Mirrored both ways it becomes cell (1, 1),
    // with its centre at 8 + 4 = 12.
    EXPECT_EQ(e.Particle(0).x, 12.0f);
    EXPECT_EQ(e.Particle(0).y, 12.0f);
    // No fades and a length of 1: one update, then finished; nothing divides.
    EXPECT_EQ(e.Update(), 0);
    EXPECT_EQ(e.GlowColour(0), 0xFFFFFF);
    CRecordingParticleTarget target;
    e.Draw(target, 0, 0, 0, 0);
    ASSERT_EQ(target.glows.size(), 1u);
    const auto& g = target.glows[0];
    EXPECT_EQ(g.sprite, glow.Get());
    // Half the glow sprite's size, 4 / 2 and 6 / 2, is taken off so that the sprite's middle, not
    // its corner, lands on the cell centre.
    EXPECT_EQ(g.x, 12 + g_ScreenWidth / 2 - 2);
    EXPECT_EQ(g.y, g_ScreenHeight / 2 + 12 - 3);
    EXPECT_EQ(g.depth, -10000);
    EXPECT_EQ(g.intensity, 255);
    EXPECT_EQ(g.colour, 0xFFFFFF);
    EXPECT_EQ(e.Update(), 1);
}

TEST_F(SpriteEmitterTest, ShellSpawnsARingPerUpdateOnItsSphereAroundTheSource)
{
    SeedRand(9);
    CBallisticPath path(100, 50, 0, 0, 0, 0);
    TEmitterSettings s = StillSettings(&path, 3);
    s.lifeMin = s.lifeMax = 4;
    s.duration = 10;
    CSpinningShellEmitter e(s);
    ASSERT_EQ(e.Arms(), 3);
    // The pool is sized as arms times life, 3 x 4 = 12, just enough for the rings alive at once
    // when one is born per update.
    ASSERT_EQ(e.Count(), 12);
    EXPECT_FLOAT_EQ(e.colour[0], 0.3f);
    // Places the arms at random on a sphere of this radius, so it has to come before the first
    // update spawns from them.
    e.SetRadius(5.0f);
    for (int32_t arm = 0; arm < 3; ++arm) {
        const float* p = e.Arm(arm);
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 5.0f, 1e-4f);
    }
    EXPECT_EQ(e.Update(), 0);
    // Unlike the burst emitters, the shell spawns in its very first update.
    EXPECT_EQ(e.liveCount, 3);
    // The first ring is the arms themselves (all angles still 0).
    for (int32_t arm = 0; arm < 3; ++arm) {
        EXPECT_FLOAT_EQ(e.Particle(arm).x, e.Arm(arm)[0]);
        EXPECT_EQ(e.Particle(arm).life, 4);
    }
    for (int32_t n = 0; n < 4; ++n)
        e.Update();
    // The fifth ring reused the first one's slots.
    EXPECT_EQ(e.liveCount, 12);
    // The angle grows by a fixed step in each of the five updates, and turning an arm must not
    // change its distance from the source.
    EXPECT_FLOAT_EQ(e.angle[1], 5 * 0.025f);
    for (int32_t i = 0; i < 12; ++i) {
        const TParticle& p = e.Particle(i);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 5.0f, 1e-3f);
    }
    CRecordingParticleTarget target;
    e.Draw(target, 0, 0, 0, 0);
    // Slot 0 was refilled by the fifth ring and is at full life. Slot 3 opens the second ring,
    // born three updates earlier, so it is down to life 1.
    const TParticle& fresh = e.Particle(0);
    EXPECT_EQ(fresh.screenX, int32_t(fresh.z * 0.5f + (fresh.x + 100.0f)) + g_ScreenWidth / 2);
    EXPECT_EQ(fresh.screenY, g_ScreenHeight / 2 - int32_t(fresh.z * 0.5f + (fresh.y + 50.0f)));
    // Life 4 of 4: red 31, green 0, blue 0.4 x 31.
    EXPECT_EQ(fresh.colour, PackParticleColour(31, 0, 12));
    const TParticle& old = e.Particle(3);
    ASSERT_EQ(old.life, 1);
    // At a quarter of its life red has dropped to 0.4 while green and blue have risen. The
    // products are cut, not rounded: 12.4 becomes 12, 33.075 becomes 33 and 26.35 becomes 26.
    // Green uses 63 because the fixture holds the layout at 5-6-5.
    EXPECT_EQ(old.colour, PackParticleColour(int32_t(0.4f * 31.0f), int32_t(0.525f * 63.0f), int32_t(0.85f * 31.0f)));
    // Duration 10 plus a life of 4: the fourteenth update ends it.
    EXPECT_EQ(UpdatesUntilFinished(e, 30), 14 - 5);
}

TEST_F(SpriteEmitterTest, ShellArmsOutsideTheOutlineComeBackOntoTheSphere)
{
    // Many arms: some of x and y fall outside the circle of the radius.
    CBallisticPath path(0, 0, 0, 0, 0, 0);
    TEmitterSettings s = StillSettings(&path, 64);
    CSpinningShellEmitter e(s);
    SeedRand(21);
    e.SetRadius(3.0f);
    int32_t flat = 0;
    for (int32_t arm = 0; arm < 64; ++arm) {
        const float* p = e.Arm(arm);
        // With x² + y² above 9, a z taken as the root of what is left would be no number. Such an
        // arm must come back with z at 0 and still be 3 from the centre.
        ASSERT_FALSE(std::isnan(p[2]));
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 3.0f, 1e-4f);
        flat += p[2] == 0.0f ? 1 : 0;
    }
    // Makes sure the seed produced at least one such arm; otherwise the loop would pass without
    // having tried the case.
    EXPECT_GT(flat, 0);
    // With no arms the pool is empty, and setting the radius and updating must still work; the
    // update reports no end.
    CSpinningShellEmitter none(StillSettings(&path, 0));
    none.SetRadius(3.0f);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Update(), 0);
}

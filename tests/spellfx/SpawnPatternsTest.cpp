// The spawn patterns: where each effect stands, its start delay and repeats,
// the pain points attached, and the delays the patterns hand on; lines of
// spacing 0 and empty scatter boxes make nothing rather than loop or divide.
#include "effects/AnimEffects.h"
#include "effects/PainPoints.h"
#include "graphics/DrawCommands.h"
#include "spellfx/SpawnPatterns.h"
#include "support/EffectLists.h"
#include "support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The list number given both to the generated animations and to the patterns that spawn effects.
constexpr int32_t kSpawnTestList = 2;

// The patterns work through globals: they read g_AnimationManager and add to the live effect and
// pain point lists. Each test therefore gets its own manager and starts and ends with both lists
// empty, so that counts and indices refer to its own spawns.
class SpawnPatternsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        g_AnimationManager = m_animations.get();
        CAnimEffectList::Clear();
        CPainPointList::Clear();
    }
    void TearDown() override
    {
        // The lists are emptied while the manager still exists; the fixture's members are
        // destroyed after TearDown returns.
        CAnimEffectList::Clear();
        CPainPointList::Clear();
        g_AnimationManager = nullptr;
    }

    // An animation of `frames` pictures of 10 × 6 drawn at offset (1, 2).
    int32_t AddFrames(int32_t frames)
    {
        // Returns the number under which the patterns find the animation. Its frame count matters
        // to the tests, since pain point passes and the delays of looped effects are derived from
        // it.
        std::vector<uint16_t> pixels(10 * 6, 0x1234);
        std::vector<TSprite*> sprites;
        std::vector<int32_t> offsetX(size_t(frames), 1), offsetY(size_t(frames), 2);
        for (int32_t i = 0; i < frames; ++i)
            sprites.push_back(CreateSprite16(pixels.data(), 10, 6));
        const int32_t n = m_animations->AddGeneratedAnimation(sprites.data(), frames, offsetX.data(), offsetY.data(),
                                                              kSpawnTestList, 1, nullptr, nullptr, nullptr);
        // The sprites stay with this function, which releases them once the animation has been
        // made.
        for (TSprite*& sprite : sprites)
            FreeSprite(&sprite);
        return n;
    }

    // Builds a new vector on each call, in the order of spawning. The pointers in it are not to be
    // used after the list is cleared.
    static std::vector<CAnimEffect*> Effects() { return LiveAnimEffects(); }
    static std::vector<CPainPoint*> Pains() { return LivePainPoints(); }

    // The world point of an effect's map point.
    static std::array<int32_t, 3> World(const CAnimEffect* effect)
    {
        // MapToWorld converts its arguments in place. Index 1 of the result is the height.
        std::array<int32_t, 3> p = MadeAt(*effect);
        MapToWorld(p[0], p[1], p[2]);
        return p;
    }

    std::unique_ptr<CImageManager> m_images;
    // Declared after m_images so that it is destroyed first, as it was given a plain pointer to
    // that manager.
    std::unique_ptr<CAnimationManager> m_animations;
};

TEST_F(SpawnPatternsTest, ALineLaysOneEffectASpacingApartWithGrowingDelays)
{
    const int32_t animation = AddFrames(3);
    CPainPointInfo info;
    info.kind = 1;
    info.amount = 7;
    info.reaction = 2;
    // The line is 100 long, so spacing 32 fits three times: effects at 32, 64 and 96, none at the
    // start point. Their delays are 5, 6 and 7, and the returned 8 is the delay a following
    // pattern would go on with.
    EXPECT_EQ(SpawnLinePattern(0, 0, 0, 100, 0, 0, animation, kSpawnTestList, 32.0f, 5, &info, 2), 8);
    ASSERT_EQ(Effects().size(), 3u);
    ASSERT_EQ(Pains().size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        const CAnimEffect* effect = Effects()[size_t(i)];
        EXPECT_EQ(World(effect)[0], 32 * (i + 1));
        EXPECT_EQ(effect->m_startDelay, 5 + i);
        EXPECT_EQ(effect->m_repeats, 2);
        EXPECT_EQ(effect->m_kind, kAnimKindUncovered);
        EXPECT_EQ(effect->m_flags, 3);
        EXPECT_EQ(effect->m_frameCount, 3);
        const CPainPoint* pain = Pains()[size_t(i)];
        EXPECT_EQ(pain->m_kind, kPainKindDamage);
        // The pain point holds world coordinates while the effect holds map ones, hence the
        // conversion before comparing.
        EXPECT_EQ(pain->m_x, World(effect)[0]);
        // One pass lasts as long as the animation, here the 3 frames added above.
        EXPECT_EQ(pain->m_ticksPerPass, 3);
        EXPECT_EQ(pain->m_startDelay, 5 + i);
        EXPECT_EQ(pain->m_actingTick, 0) << "strikes on its first update";
        EXPECT_EQ(pain->m_painAnimation, 2);
        EXPECT_EQ(pain->m_amount, 7);
    }
}

TEST_F(SpawnPatternsTest, AVerticalLineStepsTheHeightEitherWay)
{
    struct Case {
        int32_t y0, y1;
        // The start height is left out and the end height included, in both directions: 96 down to
        // 0 gives 64, 32 and 0.
        std::vector<int32_t> heights;
    } cases[] = {{0, 96, {32, 64, 96}}, {96, 0, {64, 32, 0}}};
    for (const Case& c : cases) {
        // Without this the second case would count the first one's effects as well.
        CAnimEffectList::Clear();
        EXPECT_EQ(SpawnLinePattern(0, c.y0, 0, 0, c.y1, 0, 1, kSpawnTestList, 32.0f, 0, nullptr, 0), 3);
        ASSERT_EQ(Effects().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(World(Effects()[i])[1], c.heights[i]) << c.y0;
    }
    EXPECT_TRUE(Pains().empty()) << "no info, no pain points";
}

TEST_F(SpawnPatternsTest, LinesOfSpacingZeroMakeNothing)
{
    CPainPointInfo info;
    // A line that lays nothing hands back the delay it was given, so a chain of patterns carries
    // on unchanged. The second call also has no length, which would make 0 / 0.
    EXPECT_EQ(SpawnLinePattern(0, 0, 0, 100, 0, 0, 1, kSpawnTestList, 0.0f, 4, &info, 0), 4);
    EXPECT_EQ(SpawnLinePattern(0, 0, 0, 0, 0, 0, 1, kSpawnTestList, 0.0f, 4, &info, 0), 4);
    EXPECT_EQ(SpawnLinePatternAtOnce(0, 0, 0, 100, 0, 0, 1, kSpawnTestList, 0.0f, 4, &info, 0), 4);
    // A negative spacing is treated like 0.
    EXPECT_EQ(SpawnLinePattern2(0, 0, 0, 0, 90, 0, 1, kSpawnTestList, -3.0f, 4, &info, 0), 4);
    EXPECT_EQ(SpawnArchedLinePattern(0, 0, 0, 100, 0, 0, 1, kSpawnTestList, 0.0f, 4, 20.0f, 0.0f, &info), 4);
    EXPECT_EQ(SpawnWallPattern(0, 0, 0, 100, 90, 0, 1, kSpawnTestList, 0.0f, 4, &info, 0), 4);
    // The sine wave differs from the lines: it returns 0, not the delay of 4.
    EXPECT_EQ(SpawnSineWavePattern(0, 0, 0, 100, 0, 0, 1, kSpawnTestList, 0.0f, 4, 0.5f, 9.0f, &info, 0), 0);
    // Here the angle step is 0, not the radius step. The rings at 64, 48 and 32 stay empty but
    // each still takes one delay, so 4 becomes 7.
    EXPECT_EQ(SpawnRingPattern(0, 0, 0, 1, kSpawnTestList, 16.0f, 4, 64, 32, 0.0f, &info), 7);
    EXPECT_TRUE(Effects().empty());
    SpawnPainPointLine(0, 0, 0, 100, 0, 0, 0.0f, 4, &info, 9);
    // The list has not been cleared since the start of the test, so a count of 1 also shows that
    // none of the patterns above attached a pain point despite being given info.
    EXPECT_EQ(Pains().size(), 1u) << "only the point at p0";
}

TEST_F(SpawnPatternsTest, AnArcAtAnAngleOfIntegerSlopeZeroStartsAtAngleZero)
{
    // The slope is divided in integers: 50 / 100 is 0, so the arc starts at angle 0 although the
    // line to the second point is not level. With a start delay of 0 and one delay per effect, the
    // result equals the number of effects.
    const int32_t next = SpawnArcPattern(1000, 10, 2000, 1100, 10, 2050, 1, kSpawnTestList, 0, nullptr);
    EXPECT_EQ(next, int32_t(Effects().size()));
    ASSERT_GE(Effects().size(), 10u);
    const auto first = World(Effects()[0]);
    // The offset is subtracted, so angle 0 lies on the side of smaller x, 50 units from the
    // centre.
    EXPECT_EQ(first[0], 1000 - 50) << "cos 0";
    EXPECT_EQ(first[2], 2000);
    EXPECT_EQ(first[1], 10);
    for (size_t i = 0; i < Effects().size(); ++i)
        EXPECT_EQ(Effects()[i]->m_startDelay, int32_t(i));
    // Nine steps of 0.5 make 4.5. There 50 cos is about -10.5 and 50 sin about -48.9; truncation
    // toward zero gives -10 and -48, so the point is 1010, 2048.
    const auto tenth = World(Effects()[9]);
    EXPECT_EQ(tenth[0], 1000 - int32_t(50 * std::cos(4.5f)));
    EXPECT_EQ(tenth[2], 2000 - int32_t(50 * std::sin(4.5f)));
}

TEST_F(SpawnPatternsTest, AnArcOnItsOwnCentreLoopsAndRunsOnFiftyUnitsOut)
{
    // Both points coincide, so there is no slope to divide. The arc still gets a start angle, a
    // little over a quarter turn, where 50 cos is about -0.1 and truncates to 0.
    const int32_t next = SpawnArcPattern(1000, 0, 2000, 1000, 0, 2000, 1, kSpawnTestList, 3, nullptr);
    ASSERT_GE(Effects().size(), 10u);
    const auto first = World(Effects()[0]);
    EXPECT_EQ(first[0], 1000 - int32_t(50 * std::cos(1.5729632f)));
    EXPECT_EQ(next, 3 + int32_t(Effects().size()));
}

TEST_F(SpawnPatternsTest, RingsShrinkOneDelayAtATime)
{
    // Radii 64, 48 and 32 make three rings with delays 2, 3 and 4. An angle step of 1.6 fits the
    // angles 0, 1.6, 3.2 and 4.8 into a full turn, so four effects each; index 4 and index 8 are
    // the first effects of the second and third ring.
    EXPECT_EQ(SpawnRingPattern(0, 0, 0, 1, kSpawnTestList, 16.0f, 2, 64, 32, 1.6f, nullptr), 5);
    ASSERT_EQ(Effects().size(), 12u) << "three rings of four";
    EXPECT_EQ(World(Effects()[0])[0], -64);
    EXPECT_EQ(World(Effects()[4])[0], -48);
    EXPECT_EQ(World(Effects()[8])[0], -32);
    EXPECT_EQ(Effects()[8]->m_startDelay, 4);
    // The start radius 30 is already below the end radius 32, so no ring is laid and the delay
    // comes back as it was.
    EXPECT_EQ(SpawnRingPattern2(0, 0, 0, 1, kSpawnTestList, 16.0f, 2, 30, 32, 1.6f, nullptr), 2);
    CAnimEffectList::Clear();
    // Outward the radii run 32, 48, 64 and the delay goes from 0 to 3. The last argument, also 3,
    // is the repeat count checked below.
    EXPECT_EQ(SpawnRingsOutward(0, 0, 0, 1, kSpawnTestList, 16.0f, 0, 32, 64, 1.6f, nullptr, 3), 3);
    EXPECT_EQ(World(Effects()[0])[0], -32);
    EXPECT_EQ(Effects()[0]->m_repeats, 3);
}

TEST_F(SpawnPatternsTest, ALoopedEffectPlaysStartLoopAndEndWithAPainPointOnEveryCycle)
{
    const int32_t start = AddFrames(4);
    const int32_t loop = AddFrames(6);
    const int32_t end = AddFrames(5);
    CPainPointInfo info;
    info.kind = 0;
    info.cooldown = 9;
    info.reaction = 1;
    // The start takes 4 of the 30 ticks; the remaining 26 hold four whole loops of 6, which is one
    // play and 3 repeats. The end follows at 4 + 4 * 6 = 28 and, with its 5 frames, the result is
    // 33, so the whole may run past the duration asked for.
    EXPECT_EQ(SpawnLoopedEffect(start, loop, end, kSpawnTestList, 300, 20, 900, 30, &info, 0), 33);
    ASSERT_EQ(Effects().size(), 3u);
    EXPECT_EQ(Effects()[0]->m_startDelay, 0);
    EXPECT_EQ(Effects()[1]->m_startDelay, 4);
    EXPECT_EQ(Effects()[1]->m_repeats, 3);
    EXPECT_EQ(Effects()[2]->m_startDelay, 28);
    for (const CAnimEffect* effect : Effects()) {
        EXPECT_EQ(effect->m_flags, 8);
        // Half the picture size less the frame's own drawing offset: 5 - 1 and 3 - 2.
        EXPECT_EQ(effect->m_offsetX, 10 / 2 - 1);
        EXPECT_EQ(effect->m_offsetY, 6 / 2 - 2);
    }
    ASSERT_EQ(Pains().size(), 1u);
    const CPainPoint* pain = Pains()[0];
    EXPECT_EQ(pain->m_kind, kPainKindRepeating);
    // The pain point goes with the loop alone: it shares the loop's delay and repeats, lasts its 6
    // frames per pass and acts halfway through, at tick 3.
    EXPECT_EQ(pain->m_startDelay, 4);
    EXPECT_EQ(pain->m_ticksPerPass, 6);
    EXPECT_EQ(pain->m_actingTick, 3);
    EXPECT_EQ(pain->m_repeats, 3);
    // The cooldown belongs to the derived class, so the cast depends on info.kind 0 having made a
    // repeating pain point.
    EXPECT_EQ(static_cast<const CRepeatingPainPoint*>(pain)->m_cooldown, 9);
    EXPECT_EQ(pain->m_painAnimation, 1);
}

TEST_F(SpawnPatternsTest, ALoopedEffectWithoutLoopFramesRepeatsNothing)
{
    const int32_t start = AddFrames(4);
    // Number 999 was not added and counts as 0 frames, which must not become a divisor when the
    // repeats are worked out. The middle effect is still made, and the delays add up to 10.
    EXPECT_EQ(SpawnLoopedEffect(start, 999, start, kSpawnTestList, 0, 0, 0, 30, nullptr, 2), 2 + 4 + 0 + 4);
    EXPECT_EQ(Effects()[1]->m_repeats, 0);
}

TEST_F(SpawnPatternsTest, AScatterOfAnEmptyBoxStaysAtTheOriginAndAZeroDelayBecomesOne)
{
    const int32_t animation = AddFrames(2);
    TImageRecord image{};
    // The rest of the box stays 0, so there is no extent to scatter over and each effect lands on
    // the corner 3, 4.
    image.box[0] = 3;
    image.box[1] = 4;
    // Without an image nothing is spawned and 0 is returned; the count of 5 below comes from the
    // second call alone.
    EXPECT_EQ(SpawnScatterOnSprite(0, 0, 0, nullptr, animation, kSpawnTestList, 5, 0), 0);
    // The result is the animation's 2 frames plus the delay, which was passed as 0 and counts as
    // 1.
    EXPECT_EQ(SpawnScatterOnSprite(0, 0, 0, &image, animation, kSpawnTestList, 5, 0), 2 + 1);
    ASSERT_EQ(Effects().size(), 5u);
    int32_t mx = 0, my = 0, h = 0;
    WorldToMap(mx, my, h);
    for (const CAnimEffect* effect : Effects()) {
        EXPECT_EQ(MadeAt(*effect)[0], mx + 3);
        EXPECT_EQ(MadeAt(*effect)[1], my + 4);
        EXPECT_EQ(effect->m_startDelay, 0);
    }
}

TEST_F(SpawnPatternsTest, AnOutlineMarksTheEdgesOfEachChosenRow)
{
    const int32_t animation = AddFrames(2);
    // Rows of 4, 1 and 0 opaque pixels.
    const uint16_t pixels[] = {1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0};
    TSprite* sprite = CreateSprite16(pixels, 4, 3);
    TImageRecord image{};
    image.width = 4;
    image.height = 3;
    image.data = sprite;
    int32_t mx = 0, my = 0, h = 0;
    // The pattern takes a world point, so map point 0, 0 is converted first; the expected
    // positions below can then be read as offsets from 0.
    MapToWorld(mx, my, h);
    EXPECT_EQ(SpawnOutlinePattern(mx, my, h, &image, animation, kSpawnTestList, 1, 1, 6), 8);
    ASSERT_EQ(Effects().size(), 3u);
    // The sprite is centred on the point: half the width, 2, is subtracted and the column added,
    // so column 3 ends at 2 and column 2 at 1. Vertically, half the height is 3 / 2 = 1, and row 1
    // brings it back to 0.
    EXPECT_EQ(MadeAt(*Effects()[0])[0], 0 - 2 + 0 + 1);
    EXPECT_EQ(MadeAt(*Effects()[1])[0], 0 - 2 + 3 + 1);
    EXPECT_EQ(MadeAt(*Effects()[2])[0], 0 - 2 + 2 + 1);
    EXPECT_EQ(MadeAt(*Effects()[2])[1], 0 - 1 + 1);
    // The image record just points at the sprite, so it is released after the pattern has read its
    // pixels.
    FreeSprite(&sprite);
}

TEST_F(SpawnPatternsTest, PatternsOfAnyStepOrLengthRunABoundedNumberOfSteps)
{
    // 1000 divided by this is 1e33, far beyond int32_t, and adding it to a float such as 1000
    // changes nothing, so neither a converted step count nor a running position can be relied on
    // to end a loop.
    const float tiny = 1e-30f;
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons such as < and >= are false for NaN, so a loop that waits for one to become true
    // would not end.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CPainPointInfo info;
    info.kind = 1;
    struct Case {
        const char* what;
        // The lambdas capture the locals above by reference and run later, in the loop below, so
        // those locals must outlive the cases.
        std::function<void()> lay;
    };
    const Case cases[] = {
        {"line of a tiny spacing",
         [&] { SpawnLinePattern(0, 0, 0, 1000, 0, 0, 1, kSpawnTestList, tiny, 0, &info, 0); }},
        {"vertical line of a tiny spacing",
         [&] { SpawnLinePatternAtOnce(0, 0, 0, 0, 90, 0, 1, kSpawnTestList, tiny, 0, &info, 0); }},
        {"line across the whole range",
         [&] {
             // The distance between these ends does not fit in int32_t, and the delay has room for
             // just two more increments before it would overflow.
             SpawnLinePattern(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 1, kSpawnTestList,
                              1.0f, INT32_MAX - 2, &info, 0);
         }},
        {"ring of a tiny angle step",
         [&] { SpawnRingPattern(0, 0, 0, 1, kSpawnTestList, 16.0f, 0, 64, 32, tiny, &info); }},
        {"rings of a tiny radius step",
         [&] { SpawnRingPattern2(0, 0, 0, 1, kSpawnTestList, tiny, 0, 64, 32, 1.6f, &info); }},
        {"rings outward of a tiny radius step",
         [&] { SpawnRingsOutward(0, 0, 0, 1, kSpawnTestList, tiny, 0, 0, 64, 1.6f, &info, 0); }},
        {"rings of the whole range",
         [&] {
             // The radius shrinks from the largest value through 0 to the smallest, so its range
             // is also too wide for int32_t.
             SpawnRingPattern(INT32_MAX, 0, INT32_MIN, 1, kSpawnTestList, 1.0f, 0, INT32_MAX, INT32_MIN, 0.5f, &info);
         }},
        {"rings of steps that are no number",
         [&] { SpawnRingPattern(0, 0, 0, 1, kSpawnTestList, nan, 0, 64, 32, nan, &info); }},
        {"arc to the far corner",
         [&] { SpawnArcPattern(INT32_MIN, 0, INT32_MAX, INT32_MAX, 0, INT32_MIN, 1, kSpawnTestList, 0, &info); }},
        {"arched line of a tiny spacing and an endless amplitude",
         [&] { SpawnArchedLinePattern(0, 0, 0, 1000, 0, 0, 1, kSpawnTestList, tiny, 0, inf, 0.5f, &info); }},
        {"wall of a tiny spacing",
         [&] { SpawnWallPattern(0, 0, 0, 1000, 90, 0, 1, kSpawnTestList, tiny, 0, &info, 0); }},
        {"flat wall of a tiny spacing",
         [&] { SpawnWallPattern(0, 0, 0, 1000, 0, 0, 1, kSpawnTestList, tiny, 0, &info, 0); }},
        {"sine wave of a tiny spacing and a huge amplitude",
         [&] {
             // The NaN reaches every height through the sine, and an amplitude of 1e30 is too
             // large to convert to int32_t.
             SpawnSineWavePattern(0, 0, 0, 1000, INT32_MAX, 0, 1, kSpawnTestList, tiny, 0, nan, 1e30f, &info, 0);
         }},
        {"pain points of a tiny spacing", [&] { SpawnPainPointLine(0, 0, 0, 1000, 0, 0, tiny, 0, &info, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bound applies to a single call, so both lists start empty for each case.
        CAnimEffectList::Clear();
        CPainPointList::Clear();
        c.lay();
        // An upper bound only: a pattern may also lay nothing for such input.
        EXPECT_LE(Effects().size(), size_t(kSpawnMostSteps));
        EXPECT_LE(Pains().size(), size_t(kSpawnMostSteps));
        // A delay that wrapped past INT32_MAX would show up as a negative number.
        for (const CAnimEffect* effect : Effects())
            EXPECT_GE(effect->m_startDelay, 0);
    }
}

TEST_F(SpawnPatternsTest, ALoopedEffectOfTheLargestDurationAndDelayHoldsItsDelays)
{
    const int32_t start = AddFrames(4);
    const int32_t loop = AddFrames(1);
    // The start animation's 4 frames would take the delay past INT32_MAX, so it stops there, and
    // the loop and the result both hold that value.
    EXPECT_EQ(SpawnLoopedEffect(start, loop, start, kSpawnTestList, 0, 0, 0, INT32_MAX, nullptr, INT32_MAX - 2),
              INT32_MAX);
    ASSERT_EQ(Effects().size(), 3u);
    EXPECT_EQ(Effects()[1]->m_startDelay, INT32_MAX);
    EXPECT_EQ(Effects()[1]->m_repeats, 0) << "no time is left for a repeat";
    // Needed so that index 1 below is the loop of the second call.
    CAnimEffectList::Clear();
    EXPECT_EQ(SpawnLoopedEffect(start, loop, start, kSpawnTestList, 0, 0, 0, INT32_MAX, nullptr, 0), INT32_MAX);
    // After the 4 start frames INT32_MAX - 4 ticks remain, each holding one pass of the one-frame
    // loop; the first pass is the play itself, which leaves INT32_MAX - 5 repeats. The end frames
    // no longer fit, so the result stays at INT32_MAX.
    EXPECT_EQ(Effects()[1]->m_repeats, INT32_MAX - 5);
}

} // namespace

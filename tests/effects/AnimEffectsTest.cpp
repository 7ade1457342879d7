// The animated effects: how the kinds step and end, the start delay, the
// line flight's arrival rule, and the save block's slots.
#include "effects/AnimEffects.h"
#include "core/SaveStream.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "support/ManagerTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The list AddFrames fills and the simple effects play from. It must not be list 0: the line
// flight test needs that one empty so its flights move without waiting.
constexpr int32_t kAnimTestList = 2;

// The effect list is static and outlives a test, so the fixture empties it on both sides of a test
// and gives each test fresh managers. Effects enter the list by being constructed: the tests never
// add one, they read its slot from m_index and let the list delete it.
class AnimEffectsTest : public testing::Test {
protected:
    // The image manager comes first because the animation manager is built with its raw pointer.
    // The global is set before a test creates effects, which take their frame count from the
    // animation.
    void SetUp() override
    {
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        g_AnimationManager = m_animations.get();
        CAnimEffectList::Clear();
    }
    // The effects go while the manager is still reachable. The global is then nulled before the
    // fixture's members free the manager, so it is not left dangling.
    void TearDown() override
    {
        CAnimEffectList::Clear();
        g_AnimationManager = nullptr;
    }

    // An animation of `frames` 8 × 4 pictures.
    int32_t AddFrames(int32_t frames)
    {
        std::vector<uint16_t> pixels(8 * 4, 0x1234);
        std::vector<TSprite*> sprites;
        for (int32_t i = 0; i < frames; ++i)
            sprites.push_back(CreateSprite16(pixels.data(), 8, 4));
        // What callers get is only the animation's number within kAnimTestList. The local sprites
        // are freed right after this call, so nothing may rely on them later.
        const int32_t n = m_animations->AddGeneratedAnimation(sprites.data(), frames, nullptr, nullptr,
                                                              kAnimTestList, 1, nullptr, nullptr, nullptr);
        for (TSprite*& sprite : sprites)
            FreeSprite(&sprite);
        return n;
    }

    // Ticks until the list deleted the effect in `slot`; -1 when it lives on.
    static int32_t TicksUntilGone(int32_t slot, int32_t most = 200)
    {
        // Counting from 1 makes the result the number of Update calls. The slot is looked up anew
        // after each call, since a pointer to the effect would dangle once the list has deleted
        // it.
        for (int32_t tick = 1; tick <= most; ++tick) {
            CAnimEffectList::Update();
            if (!CAnimEffectList::At(slot))
                return tick;
        }
        return -1;
    }

    // Declared before m_animations so that it is destroyed after it: the animation manager holds a
    // pointer to this object.
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
};

TEST_F(AnimEffectsTest, ASimpleEffectPlaysOnceOrLoopsForItsTicks)
{
    const int32_t animation = AddFrames(10);
    struct Case {
        int32_t ticks, repeats, flags, gone;
    } cases[] = {
        {-1, 0, 0, 10},                    // shows frames 0..9, deleted on the tick after frame 9
        {25, 0, 0, 26},                    // loops for 25 steps, ends on the next
        {-1, 2, 0, 30},                    // two extra passes
        {-1, 0, kAnimEffectBackwards, 10}, // from frame 9 down to 0
    };
    for (const Case& c : cases) {
        auto* effect = new CSimpleAnimEffect(0, 0, 0, animation, kAnimTestList, 0, 0, c.flags, c.ticks);
        // Repeats are extra passes on top of the first: 2 gives (1 + 2) × 10 frames = 30 ticks.
        effect->m_repeats = c.repeats;
        EXPECT_EQ(effect->m_frameCount, 10);
        EXPECT_EQ(effect->m_frame, (c.flags & kAnimEffectBackwards) ? 9 : 0);
        EXPECT_EQ(TicksUntilGone(effect->m_index), c.gone) << c.ticks << " " << c.repeats << " " << c.flags;
    }
}

TEST_F(AnimEffectsTest, AStartDelayLeavesTheEffectUnsteppedAndItsSpeedMovesIt)
{
    auto* effect = new CSimpleAnimEffect(10, 20, 0, AddFrames(4), kAnimTestList, 0, 0, 0, -1);
    // The five updates only count the delay from 5 to 0. The sixth is the first real step, so z
    // ends at one step's 2.0 and not at 12.0.
    effect->m_startDelay = 5;
    effect->m_vz = 2.0f;
    for (int i = 0; i < 5; ++i)
        CAnimEffectList::Update();
    EXPECT_EQ(effect->m_frame, 0);
    EXPECT_EQ(effect->m_startDelay, 0);
    CAnimEffectList::Update();
    EXPECT_EQ(effect->m_frame, 1);
    EXPECT_EQ(effect->m_z, 2.0f);
    EXPECT_EQ(effect->m_x, 10.0f);
}

TEST_F(AnimEffectsTest, ABoltOfEightFramesEndsOnItsEighthTick)
{
    // Start point, end point and colour come first; the last number, 8, is the frame count that
    // decides when the bolt ends.
    auto* bolt = new CBoltEffect(0, 0, 0, 10, 10, 0, 0x1234, 5, 8);
    EXPECT_EQ(bolt->m_above, 1);
    EXPECT_EQ(TicksUntilGone(bolt->m_index), 8);
}

TEST_F(AnimEffectsTest, ALineFlightEndsOnlyOnItsExactEndPointAndHeight)
{
    // No animation in list 0: the flight moves at once.
    auto* arriving = new CLineAnimEffect(0, 0, 0, 10, 0, 0, 1.0f);
    // Copied out now, because the list deletes the effect while the ticks are counted.
    const int32_t slot = arriving->m_index;
    // It rises 32 ticks, takes ten steps to x 10, then sinks 32 to its height.
    EXPECT_EQ(TicksUntilGone(slot), 32 + 10 + 32);
    // A step of 3 jumps over x 10 and keeps flying.
    auto* overshooting = new CLineAnimEffect(0, 0, 0, 10, 0, 0, 3.0f);
    // x goes 0, 3, 6, 9, 12 and is never exactly 10, so arrival is never seen. The flight is still
    // alive here and TearDown clears it.
    EXPECT_EQ(TicksUntilGone(overshooting->m_index, 300), -1);
}

TEST_F(AnimEffectsTest, SavingKeepsTheSlotsAndLoadingPutsTheEffectsBack)
{
    const int32_t animation = AddFrames(6);
    auto* first = new CSimpleAnimEffect(1, 2, 3, animation, kAnimTestList, 4, 5, 0, 7);
    auto* gap = new CSimpleAnimEffect(0, 0, 0, animation, kAnimTestList, 0, 0, 0, -1);
    auto* bolt = new CBoltEffect(1, 2, 3, 4, 5, 6, 0x7BEF, 5, 8);
    // Changing the kind shows that the saved slot id follows m_kind and that loading brings that
    // kind back.
    first->SetKind(kAnimKindUncovered);
    first->m_frame = 2;
    ASSERT_EQ(gap->m_index, 1);
    // Deleting an effect directly empties its slot without moving the others: slots 0 and 2 stay
    // taken around an empty slot 1.
    delete gap;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    CAnimEffectList::Save(stream);
    const long size = std::ftell(file);
    // The count, 16 slot ids, and the two records.
    EXPECT_EQ(size, 4 + 16 * 4 + (112 - 4) + (144 - 4));
    // Besides going back to the start, C requires a repositioning between writing and reading the
    // same stream.
    std::rewind(file);
    int32_t words[4] = {};
    ASSERT_EQ(std::fread(words, 4, 4, file), 4u);
    EXPECT_EQ(words[0], 16);
    EXPECT_EQ(words[1], kAnimKindUncovered);
    (void)bolt;

    std::rewind(file);
    // The list must be empty before Check, or the count of 0 below would not show that Check
    // created nothing. Check reads to the block's end, so Load needs another rewind.
    CAnimEffectList::Clear();
    CAnimEffectList::Check(stream);
    EXPECT_EQ(std::ftell(file), size);
    EXPECT_EQ(CAnimEffectList::Count(), 0) << "the check keeps nothing";
    std::rewind(file);
    CAnimEffectList::Load(stream);
    EXPECT_EQ(std::ftell(file), size);
    std::fclose(file);
    ASSERT_EQ(CAnimEffectList::SlotCount(), 16);
    EXPECT_EQ(CAnimEffectList::At(1), nullptr);
    const CAnimEffect* loaded = CAnimEffectList::At(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_kind, kAnimKindUncovered);
    EXPECT_EQ(loaded->m_frame, 2);
    EXPECT_EQ(loaded->m_frameCount, 6) << "rebuilt from the animation";
    EXPECT_EQ(loaded->m_slot >= 0, true);
    // The downcast relies on the kind compared above; m_remaining is the 7 ticks given at
    // construction.
    EXPECT_EQ(static_cast<const CSimpleAnimEffect*>(loaded)->m_remaining, 7);
    EXPECT_EQ(loaded->m_offsetX, 4);
    const auto* loadedBolt = static_cast<const CBoltEffect*>(CAnimEffectList::At(2));
    ASSERT_NE(loadedBolt, nullptr);
    EXPECT_EQ(loadedBolt->m_kind, kAnimKindBolt);
    EXPECT_EQ(loadedBolt->m_colour, 0x7BEF);
    EXPECT_EQ(loadedBolt->m_to[2], 6);
    // A new effect takes the free slot.
    auto* again = new CBoltEffect(0, 0, 0, 0, 0, 0, 0, 0, 2);
    // Slots 0 and 2 are filled by the load, so the gap at 1 is used before the list would grow.
    EXPECT_EQ(again->m_index, 1);
}

TEST_F(AnimEffectsTest, ABlockOfImpossibleSizeIsRefused)
{
    // The first two counts fail by themselves. {3, 0} promises three slot ids, 12 bytes, with only
    // 4 there. The last has a complete id, but its bolt record needs 140 bytes and finds 4.
    struct Case {
        std::vector<int32_t> words;
        const char* text;
    } cases[] = {
        {{-2}, "-2 animated effect slots"},
        {{1 << 24}, "16777216 animated effect slots"},
        {{3, 0}, "bytes follow"},
        {{1, kAnimKindBolt, 0}, "cut short"},
    };
    for (const Case& c : cases) {
        FILE* file = std::tmpfile();
        std::fwrite(c.words.data(), 4, c.words.size(), file);
        std::rewind(file);
        TSaveStream stream;
        stream.SetFile(file);
        // CatchFatal turns the fatal error into a result, so the loop can close the file and go on
        // to the next case.
        const FatalResult result = CatchFatal([&] { CAnimEffectList::Check(stream); });
        std::fclose(file);
        EXPECT_TRUE(result.raised) << c.text;
        EXPECT_NE(result.text.find(c.text), std::string::npos) << result.text;
    }
}

} // namespace

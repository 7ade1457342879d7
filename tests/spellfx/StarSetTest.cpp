// Groups of twinkling stars: the shared star images and the count of live
// sets that keeps them, what a group's updates spawn, when a group ends, slot
// reuse, indices outside the groups, and how a group is drawn.
#include "core/RandomTable.h"
#include "graphics/GlowSprites.h"
#include "graphics/Sprite.h"
#include "spellfx/ParticleTrace.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/StarSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Counts the slots of a group whose star still has life left. The slot vector keeps its full size
// and dead stars stay in it, so its size says nothing about how many are showing. The group must
// exist, since Group() gives null for a removed or unknown index and the result is dereferenced
// here.
int32_t LiveStars(const CStarSet& set, int32_t group)
{
    int32_t live = 0;
    for (const CStarSet::TStar& star : *set.Group(group))
        live += star.life > 0 ? 1 : 0;
    return live;
}

TEST(StarSetTest, TheStarImagesAreSharedWhileAnySetLives)
{
    // The count and the images are static, so a set left alive by another test in the same process
    // would show here first.
    ASSERT_EQ(CStarSet::LiveSets(), 0);
    EXPECT_EQ(CStarSet::StarImage(0), nullptr);
    auto first = std::make_unique<CStarSet>(100, 50);
    EXPECT_EQ(CStarSet::LiveSets(), 1);
    const TSprite* image = CStarSet::StarImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 48);
    EXPECT_EQ(image->height, 48);
    ASSERT_NE(CStarSet::StarImage(8), nullptr);
    EXPECT_EQ(CStarSet::StarImage(9), nullptr);
    {
        // The inner scope destroys the second set while the first lives, which must lower the
        // count without freeing the images.
        CStarSet second(10, 10);
        EXPECT_EQ(CStarSet::LiveSets(), 2);
        // The same pointer proves that a second set reuses the images and does not build them
        // again.
        EXPECT_EQ(CStarSet::StarImage(0), image);
    }
    // The first set still draws with them.
    EXPECT_EQ(CStarSet::LiveSets(), 1);
    EXPECT_EQ(CStarSet::StarImage(0), image);
    first.reset();
    EXPECT_EQ(CStarSet::LiveSets(), 0);
    EXPECT_EQ(CStarSet::StarImage(0), nullptr);
    // Made and freed by hand, the count stays as it is.
    CStarSet::CreateStarImages();
    EXPECT_NE(CStarSet::StarImage(4), nullptr);
    EXPECT_EQ(CStarSet::LiveSets(), 0);
    CStarSet::FreeStarImages();
    EXPECT_EQ(CStarSet::StarImage(4), nullptr);
}

TEST(StarSetTest, TheNineImagesAreOneTurnOfAFourPointedStar)
{
    // This set is only here to keep the shared images alive while they are compared.
    CStarSet set(1, 1);
    for (int32_t frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame);
        std::vector<uint8_t> map(48 * 48, 0);
        // Nine steps of 10 give the angles 0 to 80. The next step, 90, is a quarter turn, after
        // which a four-pointed star looks as it did at 0, so frame 8 leads back into frame 0
        // without a jump.
        MakeStarAlpha(map.data(), 48, 4, 10.0f, float(frame * 10));
        TSprite* expected = CreateSprite8(map.data(), 48, 48);
        const TSprite* actual = CStarSet::StarImage(frame);
        // The sizes must agree before the bytes are compared, or memcmp could read past the end of
        // the smaller sprite.
        ASSERT_EQ(actual->size, expected->size);
        EXPECT_EQ(std::memcmp(actual, expected, size_t(expected->size)), 0);
        FreeSprite(&expected);
    }
}

TEST(StarSetTest, AddingAGroupPlacesItsFirstStarsAtOnce)
{
    CStarSet set(300, 200);
    SeedRand(99);
    const int32_t index = set.AddGroup();
    EXPECT_EQ(index, 0);
    ASSERT_EQ(set.GroupCount(), 1);
    // 84 slots are room for 7 stars an update, the largest burst, over 12 updates, the longest
    // life.
    ASSERT_EQ(set.Group(0)->size(), 84u);

    // Seeding again with 99 replays the numbers AddGroup drew. The Rand calls below must therefore
    // keep its order exactly: budget, count, then life, x, y, frame, red, green and blue for each
    // star. One draw more or less shifts all that follow.
    SeedRand(99);
    const int32_t budget = 10 + Rand() % 11;
    // One less than the 10 to 20 drawn, because AddGroup already runs the group's first update.
    EXPECT_EQ(set.SpawnBudget(0), budget - 1);
    const int32_t count = Rand() % 3 + 5;
    ASSERT_GE(count, 5);
    ASSERT_LE(count, 7);
    EXPECT_EQ(LiveStars(set, 0), count);
    for (int32_t n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        const CStarSet::TStar& star = (*set.Group(0))[size_t(n)];
        EXPECT_EQ(star.life, Rand() % 7 + 6);
        EXPECT_EQ(star.x, Rand() % 300);
        EXPECT_EQ(star.y, Rand() % 200);
        EXPECT_EQ(star.frame, Rand() % 9);
        EXPECT_FLOAT_EQ(star.red, float(Rand() % 3) * 0.01f);
        EXPECT_FLOAT_EQ(star.green, float(Rand() % 21) * 0.01f);
        EXPECT_FLOAT_EQ(star.blue, float(Rand() % 11 + 10) * 0.01f);
    }

    CRecordingScriptTarget target;
    set.DrawGroup(0, target, 40, 30, -6, 900);
    // Only live stars are drawn. They fill the first slots of a new group, so effect n belongs to
    // slot n.
    ASSERT_EQ(target.effects.size(), size_t(count));
    for (int32_t n = 0; n < count; ++n) {
        const CStarSet::TStar& star = (*set.Group(0))[size_t(n)];
        const TRecordedEffect& e = target.effects[size_t(n)];
        EXPECT_EQ(e.sprite, CStarSet::StarImage(star.frame));
        EXPECT_EQ(e.x, 40 + star.x);
        EXPECT_EQ(e.y, 30 + star.y);
        EXPECT_EQ(e.depth, -6);
        EXPECT_EQ(e.drawId, 900 + n);
        EXPECT_EQ(e.mode, 4);
        EXPECT_EQ(e.flags, 0x8000);
        EXPECT_EQ(e.alpha, 255);
        EXPECT_EQ(e.colour, GlowColour(star.red, star.green, star.blue));
    }
}

TEST(StarSetTest, AGroupSpawnsForItsBudgetAndEndsWhenItsLastStarDies)
{
    CStarSet set(64, 64);
    SeedRand(5);
    set.AddGroup();
    // Starts at 1 to count the update that AddGroup made.
    int32_t updates = 1;
    int32_t lastSpawn = 1;
    int32_t previousLive = LiveStars(set, 0);
    int32_t result = 0;
    // The limit of 100 ends the loop if a group never reports its end. A group that works needs at
    // most 20 + 13 updates.
    while (result == 0 && updates < 100) {
        const int32_t budget = set.SpawnBudget(0);
        // Taken as a copy, because the update overwrites the slot.
        const CStarSet::TStar before = (*set.Group(0))[0];
        result = set.UpdateGroup(0);
        ++updates;
        if (budget > 0)
            lastSpawn = updates;
        const CStarSet::TStar& star = (*set.Group(0))[0];
        // A star with life 1 dies in this update and its slot may take a new star at once, so only
        // a star with more life can be followed from one update to the next.
        if (before.life > 1) {
            // A star that lives on turns one frame, 8 wrapping to 0.
            EXPECT_EQ(star.life, before.life - 1);
            EXPECT_EQ(star.frame, (before.frame + 1) % 9);
        }
        // Never more than a group holds.
        EXPECT_LE(LiveStars(set, 0), 84);
        previousLive = LiveStars(set, 0);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(previousLive, 0);
    EXPECT_EQ(set.SpawnBudget(0), 0);
    // Budget 10 to 20 updates; stars live 6 to 12 more; one more to tell.
    EXPECT_GE(lastSpawn, 10);
    EXPECT_LE(lastSpawn, 20);
    EXPECT_LE(updates - lastSpawn, 13);
    // Once ended it stays ended.
    EXPECT_EQ(set.UpdateGroup(0), 1);
}

TEST(StarSetTest, RemovedSlotsAreReusedAndIndicesOutsideTheGroupsAreIgnored)
{
    CStarSet set(50, 50);
    EXPECT_EQ(set.AddGroup(), 0);
    EXPECT_EQ(set.AddGroup(), 1);
    EXPECT_EQ(set.AddGroup(), 2);
    set.RemoveGroup(1);
    EXPECT_EQ(set.Group(1), nullptr);
    struct TIndexCase {
        int32_t index;
    };
    // Below the range, the slot just removed, one past the last slot, and far beyond it.
    const TIndexCase ignored[] = {{-1}, {1}, {3}, {1000}};
    for (const TIndexCase& c : ignored) {
        SCOPED_TRACE(c.index);
        // A missing group gives 0, the same answer as a group still running, and not the 1 of an
        // ended group.
        EXPECT_EQ(set.UpdateGroup(c.index), 0);
        set.RemoveGroup(c.index);
        CRecordingScriptTarget target;
        set.DrawGroup(c.index, target, 0, 0, 0, 1);
        EXPECT_TRUE(target.effects.empty());
    }
    // The count is of slots, so the emptied slot 1 is still in it.
    EXPECT_EQ(set.GroupCount(), 3);
    EXPECT_NE(set.Group(0), nullptr);
    EXPECT_EQ(set.AddGroup(), 1);
    EXPECT_GE(LiveStars(set, 1), 5);
    // With slot 1 filled again there is no gap left, and the new group goes to the end.
    EXPECT_EQ(set.AddGroup(), 3);
    EXPECT_EQ(set.GroupCount(), 4);
}

TEST(StarSetTest, AnEmptyAreaBecomesOnePixel)
{
    // Positions are drawn as Rand() % width and Rand() % height. A width of 0 would divide by
    // zero, so both sizes are raised to 1, where the remainder can only be 0.
    CStarSet set(0, -5);
    set.AddGroup();
    for (const CStarSet::TStar& star : *set.Group(0))
        if (star.life > 0) {
            EXPECT_EQ(star.x, 0);
            EXPECT_EQ(star.y, 0);
        }
}

} // namespace

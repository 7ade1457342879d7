// The projectile pictures' choices: the direction of motion, play once, and
// start, loop and end by the projectile's life.
#include "ProjectileFixture.h"

#include "core/SaveStream.h"
#include "spells/ProjectileSprite.h"

#include <cstdint>
#include <cstdio>

namespace {

using ProjectileSpriteTest = ProjectileFixture;

TEST_F(ProjectileSpriteTest, ADirectionalSpriteInModeOneOfNineDirectionsMirrorsByQuarter)
{
    // A direction angle of exactly zero counts with the positive side and gives frame 0 flipped
    // top to bottom. A hair below zero, -0.01, drops the flip, so the sign of the angle alone
    // decides the mirror here.
    CProjectileDirectionalSprite sprite(74, 2, 9, 1, 1.5707964f);
    sprite.ChooseFrame(0.0);
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.mirror, kMirrorTopBottom);
    sprite.ChooseFrame(-0.01);
    EXPECT_EQ(sprite.mirror, 0);
}

TEST_F(ProjectileSpriteTest, ADirectionalSpriteNeverDrawnAtTwoPlacesShowsNothing)
{
    CProjectile owner;
    CProjectileDirectionalSprite sprite(1, 3, 16, 0, 1.5707964f);
    // Direction comes from the change between two drawn places. The first call has no earlier
    // place and the second repeats it, so neither gives a direction and both frame fields stay at
    // -1.
    sprite.Draw(owner, 10, 20, 30);
    sprite.Draw(owner, 10, 20, 30);
    EXPECT_EQ(sprite.currentFrame, -1);
    EXPECT_EQ(sprite.drawnFrame, -1);
    // Moving x from 10 to 42 gives the first real direction, so a frame is chosen and drawn.
    sprite.Draw(owner, 42, 20, 30);
    EXPECT_EQ(sprite.drawnFrame, 0);
}

TEST_F(ProjectileSpriteTest, AnAnimationPlayedOnceShowsNothingOnceItsCounterReachesTheEnd)
{
    CProjectile owner;
    CProjectileAnimSprite sprite(111, 2, kSpriteNotCovered, 0, true, 7);
    // With no animations loaded the picture has a single frame, so one Update is enough to bring
    // the counter to the end.
    sprite.Draw(owner, 0, 0, 0);
    EXPECT_EQ(sprite.drawnFrame, 0);
    sprite.Update();
    // The first draw left 0 here. Resetting it by hand shows that the second draw writes nothing,
    // since a stale 0 would look like a drawn frame.
    sprite.drawnFrame = -1;
    sprite.Draw(owner, 0, 0, 0);
    EXPECT_EQ(sprite.drawnFrame, -1);
}

TEST_F(ProjectileSpriteTest, APhasedSpriteChoosesByLifeAndShowsTheEndFrameByFrame)
{
    // One frame each without loaded animations.
    CProjectilePhasedSprite sprite(175, 2, 175, 2, 189, 2, kSpriteNotCovered, 0, 1, 0, 0, 0);
    // Starting from -1 lets the checks tell a written frame 0 from an untouched variable.
    int32_t frame = -1;
    EXPECT_EQ(sprite.Choose(5, &frame), 0);
    EXPECT_EQ(frame, 0);
    sprite.Update();
    // The result names the phase: 0 start, 1 loop, 2 end, -1 nothing. One pulse uses up the single
    // start frame, so life 5 now loops. Life 0 shows the end's only frame, and life -1 is already
    // past it.
    EXPECT_EQ(sprite.Choose(5, &frame), 1);
    EXPECT_EQ(sprite.Choose(0, &frame), 2);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(sprite.Choose(-1, &frame), -1);
}

// A saved counter at the largest value reads back and stays there as the
// pulses go on; a negative one is a damaged save.
TEST_F(ProjectileSpriteTest, ASpritesCounterIsHeldAtItsLargestValue)
{
    TempDir dir;
    std::unique_ptr<CProjectileSprite> sprites[] = {
        std::make_unique<CProjectileDirectionalSprite>(1, 3, 16, 0, 1.5707964f),
        std::make_unique<CProjectileAnimSprite>(111, 2, kSpriteNotCovered, 0, false, 7),
        std::make_unique<CProjectilePhasedSprite>(175, 2, 175, 2, 189, 2, kSpriteNotCovered, 0, 1, 0, 0, 0)};
    // Each concrete class has its own counter, so the base type must be cast down to reach it. The
    // reference returned lets the test both set and read the value. The last cast is to a
    // reference, so an unknown type throws instead of yielding null.
    auto counterOf = [](CProjectileSprite& sprite) -> int32_t& {
        if (auto* directional = dynamic_cast<CProjectileDirectionalSprite*>(&sprite))
            return directional->counter;
        if (auto* anim = dynamic_cast<CProjectileAnimSprite*>(&sprite))
            return anim->counter;
        return dynamic_cast<CProjectilePhasedSprite&>(sprite).counter;
    };
    for (auto& sprite : sprites) {
        for (const int32_t saved : {INT32_MAX, -5}) {
            counterOf(*sprite) = saved;
            FILE* file = std::fopen("sprite.bin", "wb");
            TSaveStream stream;
            stream.SetFile(file);
            sprite->Save(stream);
            std::fclose(file);
            file = std::fopen("sprite.bin", "rb");
            stream.SetFile(file);
            std::unique_ptr<CProjectileSprite> loaded;
            // A damaged save ends in a fatal report, which is caught here as a value so that the
            // file can still be closed and the loop can go on.
            const FatalResult fatal = CatchFatal([&] { loaded = ReadProjectileSprite(stream); });
            std::fclose(file);
            if (saved < 0) {
                EXPECT_TRUE(fatal.raised) << sprite->Kind();
                continue;
            }
            ASSERT_FALSE(fatal.raised) << sprite->Kind() << fatal.text;
            ASSERT_NE(loaded, nullptr);
            // One more than INT32_MAX would overflow a signed integer, so the counter has to stop
            // rising and not wrap to a negative value, which would itself read as a damaged save.
            loaded->Update();
            loaded->Update();
            EXPECT_EQ(counterOf(*loaded), INT32_MAX) << sprite->Kind();
        }
    }
}

} // namespace

// The projectile pictures' choices: the direction of motion, play once, and
// start, loop and end by the projectile's life.
#include "ProjectileFixture.h"

namespace {

using ProjectileSpriteTest = ProjectileFixture;

TEST_F(ProjectileSpriteTest, ADirectionalSpriteInModeOneOfNineDirectionsMirrorsByQuarter)
{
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
    sprite.Draw(owner, 10, 20, 30);
    sprite.Draw(owner, 10, 20, 30);
    EXPECT_EQ(sprite.currentFrame, -1);
    EXPECT_EQ(sprite.drawnFrame, -1);
    sprite.Draw(owner, 42, 20, 30);
    EXPECT_EQ(sprite.drawnFrame, 0);
}

TEST_F(ProjectileSpriteTest, AnAnimationPlayedOnceShowsNothingOnceItsCounterReachesTheEnd)
{
    CProjectile owner;
    CProjectileAnimSprite sprite(111, 2, kSpriteNotCovered, 0, true, 7);
    sprite.Draw(owner, 0, 0, 0);
    EXPECT_EQ(sprite.drawnFrame, 0);
    sprite.Update();
    sprite.drawnFrame = -1;
    sprite.Draw(owner, 0, 0, 0);
    EXPECT_EQ(sprite.drawnFrame, -1);
}

TEST_F(ProjectileSpriteTest, APhasedSpriteChoosesByLifeAndShowsTheEndFrameByFrame)
{
    // One frame each without loaded animations.
    CProjectilePhasedSprite sprite(175, 2, 175, 2, 189, 2, kSpriteNotCovered, 0, 1, 0, 0, 0);
    int32_t frame = -1;
    EXPECT_EQ(sprite.Choose(5, &frame), 0);
    EXPECT_EQ(frame, 0);
    sprite.Update();
    EXPECT_EQ(sprite.Choose(5, &frame), 1);
    EXPECT_EQ(sprite.Choose(0, &frame), 2);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(sprite.Choose(-1, &frame), -1);
}

} // namespace

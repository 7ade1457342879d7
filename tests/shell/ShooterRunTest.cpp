// The hidden shooter game played in the running program on the sample tree:
// Ctrl+Alt+S starts it over the world, the right arrow held for four frames
// moves the ship 64 pixels, Shift fires a shot that flies up from it and
// shoots an enemy down, and then the ship stands still under the bombs,
// which take two of its three lives (drawn at the bottom right). The game
// plays a step a game tick. Every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kShooterGoldenFile = "shooter_frames.txt";
constexpr int kShooterCtrlAlt = 1 | 2;
constexpr int kShooterRight = 0x27;
constexpr int kShooterShift = 0x10;
constexpr int kShooterShiftHeld = 4;
constexpr int kShooterStartFrame = 4;
constexpr int kShooterRightFrame = 6;
constexpr int kShooterRightFrames = 4;
constexpr int kShooterFireFrame = 12;
constexpr int kShooterRunFrames = 130;

// The sample ship's green (60, 220, 90).
bool ShooterGreenAt(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const uint8_t* pixel = &picture.rgb[(size_t(y) * picture.width + x) * 3];
    return std::abs(pixel[0] - 60) < 9 && std::abs(pixel[1] - 220) < 5 && std::abs(pixel[2] - 90) < 9;
}

// The ship at x, its widest row at y 431.
bool ShowsShipAt(const RgbPicture& picture, uint32_t shipX)
{
    return ShooterGreenAt(picture, shipX + 16, 431) && ShooterGreenAt(picture, shipX + 2, 431);
}

// The middle of life j's picture (the ship's, half through), at
// (640 - 48 j, 440).
uint32_t LifePixel(const RgbPicture& picture, int life)
{
    const uint32_t x = uint32_t(640 - 48 * life + 16), y = 440 + 31;
    const uint8_t* pixel = &picture.rgb[(size_t(y) * picture.width + x) * 3];
    return uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
}

TEST_F(ShellTest, TheHiddenShooterIsPlayedUntilTheBombsTakeTwoLives)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{kShooterStartFrame, 'S', kShooterCtrlAlt}};
    for (int n = 0; n < kShooterRightFrames; ++n)
        keys.push_back({kShooterRightFrame + n, kShooterRight, 0});
    keys.push_back({kShooterFireFrame, kShooterShift, kShooterShiftHeld});
    playback::WritePlayback(
        "shooter.rec", kShooterRunFrames, [](int) { return playback::RestingAt(playback::kCentreX, 100); }, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "shooter.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<RgbPicture> frames = playback::GameFrames(SortedFrameFiles("frames"));
    // The ship appears where it starts, then stands 64 pixels to the right.
    size_t started = frames.size();
    for (size_t i = 0; i < frames.size() && started == frames.size(); ++i)
        if (ShowsShipAt(frames[i], 320))
            started = i;
    ASSERT_LT(started, frames.size()) << "the shooter's ship is not shown";
    size_t moved = frames.size();
    for (size_t i = started; i < frames.size() && moved == frames.size(); ++i)
        if (ShowsShipAt(frames[i], 384))
            moved = i;
    ASSERT_LT(moved, frames.size()) << "the right arrow did not move the ship";
    EXPECT_LE(moved - started, size_t(kShooterRightFrames + 3));

    // Shift fires: the shot (the ship's picture) flies up above the ship.
    bool shot = false;
    for (size_t i = moved; i < moved + 16 && i < frames.size(); ++i)
        for (uint32_t y = 200; y < 390 && !shot; ++y)
            shot = ShooterGreenAt(frames[i], 400, y);
    EXPECT_TRUE(shot) << "Shift fired no shot";

    // Standing still, the ship is hit twice: of the three lives drawn half
    // through at the bottom right only the first is left (the ground under
    // them stands still).
    ASSERT_LT(moved + 8, frames.size());
    const RgbPicture& allLives = frames[moved + 8];
    EXPECT_EQ(LifePixel(frames.back(), 1), LifePixel(allLives, 1)) << "the last life is gone";
    for (int life = 2; life <= 3; ++life)
        EXPECT_NE(LifePixel(frames.back(), life), LifePixel(allLives, life)) << "life " << life << " not taken";
    EXPECT_TRUE(ShowsShipAt(frames.back(), 384));
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kShooterGoldenFile);
}

} // namespace

// The hidden screens in the running program on the sample tree: in the
// started game Ctrl+Alt+S starts the shooter game over the world (its green
// ship at the bottom), Ctrl+Alt+C opens the credits, whose column scrolls
// over their background under the overlay's frame, and Escape ends them;
// the recording runs out in the game. Every shown frame is compared with
// golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr const char* kCreditsGoldenFile = "credits_frames.txt";
constexpr int kCreditsCtrlAlt = 1 | 2;
constexpr int kCreditsEscape = 27;
constexpr int kShooterKeyFrame = 4;
constexpr int kCreditsKeyFrame = 20;
constexpr int kCreditsEndFrame = 130;
constexpr int kCreditsRunFrames = 140;

bool PixelIs(const RgbPicture& picture, uint32_t x, uint32_t y, int red, int green, int blue)
{
    const uint8_t* pixel = &picture.rgb[(size_t(y) * picture.width + x) * 3];
    return std::abs(pixel[0] - red) < 9 && std::abs(pixel[1] - green) < 5 && std::abs(pixel[2] - blue) < 9;
}

TEST_F(ShellTest, HiddenKeysStartTheShooterGameAndTheScrollingCredits)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{kShooterKeyFrame, 'S', kCreditsCtrlAlt},
                                                {kCreditsKeyFrame, 'C', kCreditsCtrlAlt},
                                                {kCreditsEndFrame, kCreditsEscape, 0}};
    playback::WritePlayback(
        "credits.rec", kCreditsRunFrames, [](int) { return playback::RestingAt(playback::kCentreX, 100); }, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "credits.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    // The ship's last row at (336, 431); the overlay's frame along the top.
    const std::vector<bool> ship = playback::FramesShowing(
        files, [](const RgbPicture& picture) { return PixelIs(picture, 336, 431, 60, 220, 90); });
    const std::vector<bool> credits = playback::FramesShowing(
        files, [](const RgbPicture& picture) { return PixelIs(picture, 400, 5, 120, 90, 40); });
    int shipFrames = 0, creditFrames = 0;
    for (bool shown : ship)
        shipFrames += shown ? 1 : 0;
    for (bool shown : credits)
        creditFrames += shown ? 1 : 0;
    EXPECT_GT(shipFrames, 10) << "the shooter's ship is not shown";
    EXPECT_GT(creditFrames, 100) << "the credits are not shown";
    ASSERT_FALSE(credits.empty());
    EXPECT_FALSE(credits.back()) << "Escape did not end the credits";

    // The credits' frames differ from each other: the column scrolls.
    const FrameHashList hashes = HashFrameFiles(files);
    std::set<std::string> creditHashes;
    for (size_t i = 0; i < credits.size() && i < hashes.size(); ++i)
        if (credits[i])
            creditHashes.insert(hashes[i].second);
    EXPECT_GT(creditHashes.size(), size_t(creditFrames) * 9 / 10);
    playback::ExpectGoldenFrames(hashes, kCreditsGoldenFile);
}

} // namespace

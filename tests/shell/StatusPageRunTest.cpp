// The status page on the sample game as a player sees it: a click on the
// HUD's statistics button opens the hero's character window on its status
// page at (100, 100), with the hero's thirty lines; a second click closes
// it. Every shown frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"

#include "support/SampleTree.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStatusGoldenFile = "status_frames.txt";
// The statistics button is the bar's third (object id 2).
constexpr int kStatusBarLeft = (800 - 660) / 2;
constexpr int kStatusBarTop = 600 - 101;
constexpr int kStatusButtonX = kStatusBarLeft + 18 + 52 * 2 + 16;
constexpr int kStatusButtonY = kStatusBarTop + 56 + 16;
constexpr int kStatusOpenClick = 6;
constexpr int kStatusCloseClick = 20;
constexpr int kStatusFrames = 28;

TMouseState StatusMouse(int frame)
{
    if (frame == kStatusOpenClick || frame == kStatusCloseClick)
        return playback::ClickAt(kStatusButtonX, kStatusButtonY);
    return playback::RestingAt(kStatusButtonX, kStatusButtonY - 40);
}

// The status background's fill (36, 30, 44) inside its right edge, clear
// of the lines.
bool ShowsStatusPage(const RgbPicture& picture)
{
    const size_t at = (size_t(100 + 200) * picture.width + 100 + 292) * 3;
    const int r = picture.rgb[at];
    const int g = picture.rgb[at + 1];
    const int b = picture.rgb[at + 2];
    return r >= 30 && r < 42 && g >= 24 && g < 36 && b >= 38 && b < 50;
}

} // namespace

TEST_F(ShellTest, TheStatisticsButtonOpensTheHerosStatusPageAndClosesItAgain)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("status.rec", kStatusFrames, StatusMouse, {});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "status.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> shown = playback::FramesShowing(files, ShowsStatusPage);
    ASSERT_GE(shown.size(), size_t(kStatusFrames));
    const size_t start = shown.size() - size_t(kStatusFrames);
    EXPECT_FALSE(shown[start + kStatusOpenClick - 1]);
    EXPECT_TRUE(shown[start + kStatusOpenClick + 3]) << "the button opens the status page";
    EXPECT_FALSE(shown[start + kStatusCloseClick + 3]) << "and closes it again";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kStatusGoldenFile);
}

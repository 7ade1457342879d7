// The main menu's View intro in the running program on the sample tree:
// Escape opens the menu over the game, a click on VIEW INTRO plays the
// sample's "static\qo.bik" (640 x 480 frames of its test picture) and the
// menu shows again.
#include "WorldPlayback.h"

#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kIntroEscape = 27;
constexpr int kIntroClick = 10;
constexpr int kIntroFrames = 30;
// The menu's VIEW INTRO entry on the 800 x 600 screen.
constexpr int32_t kIntroEntryX = 400, kIntroEntryY = 455;

TMouseState IntroMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(frame >= kIntroClick - 2 && frame <= kIntroClick + 1 ? kIntroEntryX : 600,
                                            frame >= kIntroClick - 2 && frame <= kIntroClick + 1 ? kIntroEntryY : 100);
    if (frame == kIntroClick) {
        mouse.leftDown = 1;
        mouse.leftDownX = kIntroEntryX;
        mouse.leftDownY = kIntroEntryY;
    }
    return mouse;
}

} // namespace

TEST_F(ShellTest, TheMenusViewIntroPlaysTheSamplesIntroVideo)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    if (!std::filesystem::exists("static/qo.bik"))
        GTEST_SKIP() << "the sample tree was written without ffmpeg: it has no intro";
    playback::WritePlayback("intro.rec", kIntroFrames, IntroMouse, {{4, kIntroEscape, 0}});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "intro.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // The start-up videos come first (640 wide), then the game's and the
    // menu's frames; the intro's follow them.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    std::vector<uint32_t> widths;
    std::vector<bool> pictured;
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        widths.push_back(picture.width);
        pictured.push_back(picture.width == 640u && playback::PixelAt(picture, 320, 240) != 0);
    }
    const auto started = std::find(std::find(widths.begin(), widths.end(), 640u), widths.end(), 800u);
    ASSERT_NE(started, widths.end());
    const auto intro = std::find(started, widths.end(), 640u);
    ASSERT_NE(intro, widths.end()) << "no intro frame after the menu";
    EXPECT_TRUE(pictured[size_t(intro - widths.begin())]) << "the intro shows its picture";
    EXPECT_EQ(widths.back(), 800u) << "the menu shows again";
}

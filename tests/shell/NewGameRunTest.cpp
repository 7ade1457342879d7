// NEW in the main menu during a game. Without a start set named by
// "quickstart" the entry is grey and a click on it does nothing; with one
// (written first by a "compile start" run) it asks, and Ok starts a new game
// from the set over the running one: the new-hero screen opens. Every shown
// frame of the second run is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kNewGameGoldenFile = "new_game_frames.txt";
constexpr int kNewGameEscape = 27;
constexpr int kNewGameFrames = 40;
constexpr int kNewGameEscapeFrame = 6;
constexpr int kNewGameConfirmFrame = 16;

// NEW on the 800 × 600 menu, pressed in one frame and let go in the next.
constexpr playback::TMouseStep kNewGameSteps[] = {
    {0, false, 400, 300},
    {10, false, 400, 296},
    {11, true, 400, 296},
    {12, false, 400, 296},
    {13, false, 600, 100},
};

TMouseState NewGameMouse(int frame)
{
    return playback::StepMouse(kNewGameSteps, frame);
}

// Escape opens the menu; Enter answers the question with Ok.
std::vector<playback::TPlaybackKey> NewGameKeys()
{
    return {{kNewGameEscapeFrame, kNewGameEscape, 0}, {kNewGameConfirmFrame, playback::kEnter, 0}};
}

bool NewGameAny(const std::vector<bool>& frames)
{
    return std::find(frames.begin(), frames.end(), true) != frames.end();
}

} // namespace

TEST_F(ShellTest, NewGameDuringAGameNeedsAStartSetAndThenStartsOverTheRunningOne)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("newgame.rec", kNewGameFrames, NewGameMouse, NewGameKeys());

    // Without a start set, NEW is grey: the click and Enter do nothing and
    // the menu stays open over the game.
    std::filesystem::remove_all("frames");
    const ProgramResult plain = playback::RunPlayback(m_dir.Path(), "newgame.rec", "", "plain.err");
    ASSERT_TRUE(plain.exited) << "the program did not end by itself";
    EXPECT_EQ(plain.exitCode, 0) << ReadWholeFile("plain.err");
    const std::vector<std::filesystem::path> plainFiles = SortedFrameFiles("frames");
    const std::vector<bool> plainHud = playback::FramesShowing(plainFiles, playback::ShowsHud);
    ASSERT_GE(plainHud.size(), size_t(kNewGameFrames));
    EXPECT_TRUE(NewGameAny(plainHud)) << "the game ran";
    EXPECT_FALSE(plainHud.back()) << "the menu is still open";
    EXPECT_FALSE(NewGameAny(playback::FramesShowing(plainFiles, playback::ShowsHeroScreen)));

    // The start set, then the same input on a quick start.
    playback::WritePlayback("compile.rec", 20, [](int) { return playback::RestingAt(400, 300); }, {});
    const ProgramResult compile = playback::RunPlayback(m_dir.Path(), "compile.rec", "compile start\n");
    ASSERT_TRUE(compile.exited) << "the compile start did not end by itself";
    EXPECT_EQ(compile.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists("main/startup/data.000")) << "no start set was written";

    std::filesystem::remove_all("frames");
    const ProgramResult quick =
        playback::RunPlayback(m_dir.Path(), "newgame.rec", "quickstart \"main\\startup\"\n", "quick.err");
    ASSERT_TRUE(quick.exited) << "the quick start did not end by itself";
    EXPECT_EQ(quick.exitCode, 0) << ReadWholeFile("quick.err");
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> hud = playback::FramesShowing(files, playback::ShowsHud);
    const std::vector<bool> heroScreen = playback::FramesShowing(files, playback::ShowsHeroScreen);
    ASSERT_GE(hud.size(), size_t(kNewGameFrames));
    const size_t firstHeroScreen = size_t(std::find(heroScreen.begin(), heroScreen.end(), true) - heroScreen.begin());
    ASSERT_LT(firstHeroScreen, heroScreen.size()) << "the new-hero screen never opened";
    EXPECT_TRUE(NewGameAny(std::vector<bool>(hud.begin(), hud.begin() + long(firstHeroScreen))))
        << "the quick start's game ran first";
    EXPECT_TRUE(heroScreen.back()) << "the new-hero screen stays open";
    playback::ExpectGoldenFrames(HashFrameFiles(files), kNewGameGoldenFile);
}

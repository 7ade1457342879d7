// The hero runs on the held left button in the running program on the
// sample tree, as a player holds it: the pointer rests on the ground up to
// the right of the hero, far from the screen's middle, and the button goes
// down in the game's first frames and stays down for a few seconds. The
// hero runs out of the village with the view following, and every frame of
// the run shows its figure (the warrior's red tunic) in the middle of
// the view, where the view puts the hero; once the button is let go it
// stops. The save at the end holds where it stopped. Every shown frame is
// compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kHeroRunGoldenFile = "hero_run_frames.txt";
// Far from the middle: the hero runs.
constexpr int32_t kHeroRunHoldX = 640, kHeroRunHoldY = 120;
// The pointer rests on the spot from the start; the button goes down in
// the game's first frames and is held for about two and a half seconds.
constexpr int kHeroRunPress = 3;
constexpr int kHeroRunRelease = kHeroRunPress + 54;
constexpr int kHeroRunSave = kHeroRunRelease + 4;
constexpr int kHeroRunFrames = kHeroRunSave + 10;
// The game's first frames fade in from the dark.
constexpr size_t kHeroRunFadeIn = 16;

TMouseState HeroRunMouse(int frame)
{
    if (frame == kHeroRunPress)
        return playback::PressedAt(kHeroRunHoldX, kHeroRunHoldY);
    if (frame > kHeroRunPress && frame < kHeroRunRelease)
        return playback::DraggedTo(kHeroRunHoldX, kHeroRunHoldY, kHeroRunHoldX, kHeroRunHoldY);
    if (frame == kHeroRunRelease)
        return playback::ReleasedAt(kHeroRunHoldX, kHeroRunHoldY, kHeroRunHoldX, kHeroRunHoldY);
    return playback::RestingAt(kHeroRunHoldX, kHeroRunHoldY);
}

} // namespace

TEST_F(ShellTest, TheHeroRunsOnTheHeldButtonWithItsFigureInTheView)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kHeroRunSave, "r1");
    playback::WritePlayback("run.rec", kHeroRunFrames, HeroRunMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "run.rec", "", "run.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("run.err");

    // The hero ran up to the right, many cells away.
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/r1/data.000", hero)) << "no save";
    const int32_t startX = kSampleFloorColumn * 64 + 2 * 64, startY = kSampleFloorRow * 64 + 2 * 64 + 16;
    EXPECT_GT(hero.agent.TrueX() - startX, 192) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_GT(startY - hero.agent.TrueY(), 160) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_EQ(hero.agent.StateFlags & SF_Walking, 0u) << "the hero still walks after the button was let go";

    // Once the hero has faded in, every game frame up to the save window
    // shows it where the view is centred, the run's frames among them.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> hud = playback::FramesShowing(files, playback::ShowsHud);
    const std::vector<bool> figure = playback::FramesShowing(files, playback::ShowsHeroInTheMiddle);
    ASSERT_EQ(hud.size(), figure.size());
    const auto first = std::find(hud.begin(), hud.end(), true);
    ASSERT_NE(first, hud.end()) << "the game never shows";
    const size_t start = size_t(first - hud.begin());
    ASSERT_GE(hud.size(), start + kHeroRunSave);
    for (size_t i = start + kHeroRunFadeIn; i < start + kHeroRunSave; ++i)
        EXPECT_TRUE(figure[i]) << "game frame " << i - start << " shows no hero in the middle of the view";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kHeroRunGoldenFile);
}

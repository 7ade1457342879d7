// NEW in the main menu during a game. Without a start set named by
// "quickstart" the entry is grey and a click on it does nothing; with one
// (written first by a "compile start" run) it asks, and Ok starts a new game
// from the set over the running one: the new-hero screen opens. Every shown
// frame of the second run is compared with golden/. A new game started so
// leaves the running game's fight mode behind, and the blood the running
// game's fight spilt.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleLoot.h"
#include "tools/datawriters/SampleTraps.h"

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

// The traces run: the HUD's fight button, a walk through the pit west of the
// start, a save, then NEW over the running game, the first hero type and
// START, and a save of the new game.
constexpr int32_t kTracesFightX = 676, kTracesFightY = 571;
constexpr int32_t kTracesPitAimX = playback::kCentreX + (kSamplePitX - kSamplePitHalf - 24) - 22 * 64;
constexpr int32_t kTracesPitAimY = playback::kCentreY;
constexpr int kTracesWalk = 12;
constexpr int kTracesOldSave = 44;
constexpr int kTracesEscape = 60;
constexpr int kTracesNew = 70;
constexpr int kTracesConfirm = 76;
constexpr int kTracesType = 84;
constexpr int kTracesStart = 104;
constexpr int kTracesNewSave = 124;
constexpr int kTracesFrames = kTracesNewSave + 14;

constexpr playback::TMouseStep kTracesSteps[] = {
    {0, false, kTracesFightX, kTracesFightY},
    {3, true, kTracesFightX, kTracesFightY},
    {4, false, kTracesFightX, kTracesFightY},
    {8, false, kTracesPitAimX, kTracesPitAimY},
    {14, false, 400, 100},
    {kTracesNew - 2, false, 400, 296},
    {kTracesNew, true, 400, 296},
    {kTracesNew + 1, false, 400, 296},
    {kTracesType - 2, false, 157, 200},
    {kTracesType, true, 157, 200},
    {kTracesType + 1, false, 157, 200},
    {kTracesStart - 2, false, 747, 555},
    {kTracesStart, true, 747, 555},
    {kTracesStart + 1, false, 747, 555},
    {kTracesStart + 3, false, 400, 100},
};

TMouseState TracesMouse(int frame)
{
    if (frame == kTracesWalk)
        return playback::ClickAt(kTracesPitAimX, kTracesPitAimY);
    return playback::StepMouse(kTracesSteps, frame);
}

// Writes the start set as a "compile start" run does.
void CompileStartSet(const std::string& folder)
{
    playback::WritePlayback("compile.rec", 20, [](int) { return playback::RestingAt(400, 300); }, {});
    const ProgramResult compile = playback::RunPlayback(folder, "compile.rec", "compile start\n");
    ASSERT_TRUE(compile.exited) << "the compile start did not end by itself";
    EXPECT_EQ(compile.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists("main/startup/data.000")) << "no start set was written";
}

// The blood run: a click on the dummy beside the house (it bleeds pools) sets
// the hero on it until its blood lies on the ground, then NEW over the running game,
// the first hero type and START.
constexpr int32_t kBloodDummyX = 460, kBloodDummyY = 275;
constexpr int kBloodAttack = 4;
constexpr int kBloodEscape = 100;
constexpr int kBloodNew = 110;
constexpr int kBloodConfirm = 116;
constexpr int kBloodType = 124;
constexpr int kBloodStart = 144;
constexpr int kBloodFrames = kBloodStart + 16;

constexpr playback::TMouseStep kBloodSteps[] = {
    {0, false, kBloodDummyX, kBloodDummyY},
    {kBloodAttack + 1, false, 400, 100},
    {kBloodNew - 2, false, 400, 296},
    {kBloodNew, true, 400, 296},
    {kBloodNew + 1, false, 400, 296},
    {kBloodType - 2, false, 157, 200},
    {kBloodType, true, 157, 200},
    {kBloodType + 1, false, 157, 200},
    {kBloodStart - 2, false, 747, 555},
    {kBloodStart, true, 747, 555},
    {kBloodStart + 1, false, 747, 555},
    {kBloodStart + 3, false, 400, 100},
};

TMouseState BloodMouse(int frame)
{
    if (frame == kBloodAttack)
        return playback::ClickAt(kBloodDummyX, kBloodDummyY);
    return playback::StepMouse(kBloodSteps, frame);
}

// The blood's strong reds, whatever the day's light makes of them, on the
// ground round the dummy's place, right of where the hero stands.
int32_t BloodPixels(const RgbPicture& picture)
{
    int32_t count = 0;
    for (int32_t y = kBloodDummyY - 60; y < kBloodDummyY + 80; ++y)
        for (int32_t x = kBloodDummyX - 15; x < kBloodDummyX + 100; ++x) {
            const uint32_t c = playback::PixelAt(picture, x, y);
            count += (c >> 16) >= 150 && ((c >> 8) & 0xFF) < 40 && (c & 0xFF) < 40;
        }
    return count;
}

// Pixels of the view round the hero (the screen's centre) that are not the
// shroud's black.
int32_t LitPixelsRoundTheHero(const RgbPicture& picture)
{
    int32_t count = 0;
    for (int32_t y = playback::kCentreY - 120; y < playback::kCentreY + 120; ++y)
        for (int32_t x = playback::kCentreX - 160; x < playback::kCentreX + 160; ++x)
            count += playback::PixelAt(picture, x, y) != 0;
    return count;
}

} // namespace

TEST_F(ShellTest, AQuickStartShowsTheWorldRoundTheHero)
{
    // The start set comes from a single-map game; started from it, the game
    // lifts the shroud round the hero as a game started from the game file
    // does.
    ASSERT_TRUE(PlaceSampleTree("."));
    CompileStartSet(m_dir.Path());
    if (HasFatalFailure())
        return;
    playback::WritePlayback("quick.rec", 12, [](int) { return playback::RestingAt(400, 100); }, {});
    std::filesystem::remove_all("frames");
    const ProgramResult result =
        playback::RunPlayback(m_dir.Path(), "quick.rec", "quickstart \"main\\startup\"\n", "quick.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("quick.err");
    const std::vector<RgbPicture> game = playback::GameFrames(SortedFrameFiles("frames"));
    ASSERT_FALSE(game.empty());
    EXPECT_GT(LitPixelsRoundTheHero(game.back()), 160 * 120) << "the world round the hero is black";
}

TEST_F(ShellTest, ANewGameLeavesTheRunningGamesBloodBehind)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleDummy("."));
    CompileStartSet(m_dir.Path());
    if (HasFatalFailure())
        return;
    const std::vector<playback::TPlaybackKey> keys = {{kBloodEscape, kNewGameEscape, 0},
                                                      {kBloodConfirm, playback::kEnter, 0}};
    playback::WritePlayback("blood.rec", kBloodFrames, BloodMouse, keys);
    std::filesystem::remove_all("frames");
    const ProgramResult result =
        playback::RunPlayback(m_dir.Path(), "blood.rec", "quickstart \"main\\startup\"\n", "blood.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("blood.err");

    const std::vector<RgbPicture> game = playback::GameFrames(SortedFrameFiles("frames"));
    ASSERT_GE(game.size(), size_t(kBloodFrames));
    // The run's first frame is the game's first; the new game's loading
    // draws frames of its own later on.
    const size_t start = size_t(std::find_if(game.begin(), game.end(), playback::ShowsHud) - game.begin());
    ASSERT_LT(start + size_t(kBloodEscape), game.size());
    EXPECT_GT(BloodPixels(game[start + kBloodEscape - 1]), 20) << "the dummy spilt no blood";
    EXPECT_EQ(BloodPixels(game.back()), 0) << "the new game shows the last game's blood";
}

TEST_F(ShellTest, ANewGameLeavesTheRunningGamesFightModeBehind)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    CompileStartSet(m_dir.Path());
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kTracesOldSave, "f0");
    keys.push_back({kTracesEscape, kNewGameEscape, 0});
    keys.push_back({kTracesConfirm, playback::kEnter, 0});
    playback::AddSaveKeys(keys, kTracesNewSave, "f1");
    playback::WritePlayback("traces.rec", kTracesFrames, TracesMouse, keys);
    std::filesystem::remove_all("frames");
    const ProgramResult result =
        playback::RunPlayback(m_dir.Path(), "traces.rec", "quickstart \"main\\startup\"\n", "traces.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("traces.err");

    playback::TSavedHero old, fresh;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/f0/data.000", old));
    ASSERT_TRUE(playback::ReadSavedHero("savegames/f1/data.000", fresh));
    EXPECT_NE(old.agent.StateFlags & SF_FightMode, 0u) << "the fight button set no fight mode";
    EXPECT_EQ(fresh.agent.StateFlags & SF_FightMode, 0u) << "the new game's hero is in fight mode";
}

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

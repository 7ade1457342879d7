// The wanderer's talks and the story's end of the game in the running
// program on the sample tree: a click on the wanderer opens its
// conversation, the keys 1 and 1 ask its question and take leave; a second
// click talks with it again (key 1 takes leave), and a third takes the way
// down the well that the answer opened (keys 2 and 1): the end of that talk
// makes the story end the game, and the main menu opens over it. The game is
// saved as "e1" and "e2" after the first two talks; every shown frame is
// compared with the hashes kept in golden/. After the end, NEW starts a
// fresh game.
#include "WorldPlayback.h"
#include "story/Zandre.h"
#include "tools/datawriters/SampleDialogs.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// The wanderer by the well, where the sixth frame shows it.
constexpr int kEndWandererX = 264 + 3 * 64 - 4;
constexpr int kEndWandererY = 156 + 3 * 64 - 13;
constexpr int kEndAimFrame = 3;
constexpr int kEndFirstTalkFrame = 6;
constexpr int kEndFirstSaveFrame = 24;
constexpr int kEndSecondTalkFrame = 36;
constexpr int kEndSecondSaveFrame = 48;
constexpr int kEndThirdTalkFrame = 60;
constexpr int kEndFrames = 84;

struct TEndSave {
    const char* name;
    int talks;
    int patrols;
};

TEST_F(ShellTest, TheWandererTalksAgainAndTheWayDownTheWellEndsTheGameIntoTheMainMenu)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{12, '1', 0}, {18, '1', 0}, {42, '1', 0}, {66, '2', 0}, {72, '1', 0}};
    playback::AddSaveKeys(keys, kEndFirstSaveFrame, "e1");
    playback::AddSaveKeys(keys, kEndSecondSaveFrame, "e2");
    playback::WritePlayback(
        "end.rec", kEndFrames,
        [](int frame) {
            if (frame == kEndFirstTalkFrame || frame == kEndSecondTalkFrame || frame == kEndThirdTalkFrame)
                return playback::ClickAt(kEndWandererX, kEndWandererY);
            return frame >= kEndAimFrame ? playback::RestingAt(kEndWandererX, kEndWandererY)
                                         : playback::RestingAt(playback::kCentreX, playback::kCentreY);
        },
        keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "end.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    for (const TEndSave& save : {TEndSave{"e1", 1, 0}, TEndSave{"e2", 2, 1}}) {
        SCOPED_TRACE(save.name);
        CZandre engine;
        ASSERT_TRUE(engine.Compile("storyeditor\\nostory.kel", "r"));
        ASSERT_TRUE(engine.Load((std::string("savegames/") + save.name + "/story.000").c_str()));
        EXPECT_EQ(engine.Global(kSampleStoryTalked)->value, save.talks) << "each click talks";
        EXPECT_EQ(engine.Global(kSampleStoryTalksEnded)->value, save.talks);
        EXPECT_EQ(engine.Global(kSampleStoryDescents)->value, 0) << "the game goes on after a plain farewell";
        // The sentry is still on its way at the first save; only the first
        // talk sends it out.
        EXPECT_EQ(engine.Global(kSampleStoryPatrols)->value, save.patrols);
        // The dialog state keeps the one flag of the question.
        const Bytes dialogs = ReadBinaryFile(std::string("savegames/") + save.name + "/dialogs.000");
        ASSERT_EQ(dialogs.size(), 16u) << "one flag";
        EXPECT_EQ(Int32At(dialogs, 12), kSampleDialogFlag);
    }

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "story_end_frames.txt");
}

// After the end: NEW on the menu (pressed in one frame, let go in the
// next), Enter answers its question, the first hero type and START on the
// new-hero screen, and the new game is saved.
constexpr int kAfterEndSecondTalkFrame = 36;
constexpr int kAfterEndFrames = 112;
constexpr int kAfterEndSaveFrame = 96;
constexpr playback::TMouseStep kAfterEndSteps[] = {
    {0, false, playback::kCentreX, playback::kCentreY},
    {kEndAimFrame, false, kEndWandererX, kEndWandererY},
    {54, false, 400, 296},  {56, true, 400, 296},  {57, false, 400, 296},  // NEW
    {58, false, 600, 100},
    {74, false, 157, 200},  {75, true, 157, 200},  {76, false, 157, 200},  // the first type
    {78, false, 747, 555},  {79, true, 747, 555},  {80, false, 747, 555},  // START
    {81, false, playback::kCentreX, playback::kCentreY},
};

TMouseState AfterEndMouse(int frame)
{
    if (frame == kEndFirstTalkFrame || frame == kAfterEndSecondTalkFrame)
        return playback::ClickAt(kEndWandererX, kEndWandererY);
    return playback::StepMouse(kAfterEndSteps, frame);
}

// The story ends the game (the wanderer asked what lies below, then the way
// down the well taken) into the main menu; NEW asks and starts a new game
// there: the new-hero screen opens, START makes the hero, and the new game
// is the game as it began, its story with no talk and no descent.
TEST_F(ShellTest, AfterTheStoryEndsTheGameNewGameStartsAFreshOne)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{12, '1', 0}, {18, '1', 0}, {42, '2', 0}, {48, '1', 0},
                                                {62, playback::kEnter, 0}};
    playback::AddSaveKeys(keys, kAfterEndSaveFrame, "n1");
    playback::WritePlayback("afterend.rec", kAfterEndFrames, AfterEndMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "afterend.rec", "", "afterend.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("afterend.err");

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> heroScreen = playback::FramesShowing(files, playback::ShowsHeroScreen);
    EXPECT_NE(std::find(heroScreen.begin(), heroScreen.end(), true), heroScreen.end())
        << "the new-hero screen never opened";

    CZandre engine;
    ASSERT_TRUE(engine.Compile("storyeditor\\nostory.kel", "r"));
    ASSERT_TRUE(engine.Load("savegames/n1/story.000")) << "the new game was not saved";
    EXPECT_EQ(engine.Global(kSampleStoryDescents)->value, 0) << "the new game's story has not ended";
    EXPECT_EQ(engine.Global(kSampleStoryTalked)->value, 0) << "nobody has talked in the new game";
    EXPECT_EQ(engine.Global(kSampleStoryStarted)->value, 1) << "the new game's story began";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/n1/data.000", hero));
    EXPECT_GT(hero.statistics.Hp, 0);
    playback::ExpectGoldenFrames(HashFrameFiles(files), "story_end_new_game_frames.txt");
}

} // namespace

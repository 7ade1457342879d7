// The wanderer's talks and the story's end of the game in the running
// program on the sample tree: a click on the wanderer opens its
// conversation, the keys 1 and 1 ask its question and take leave; a second
// click talks with it again (key 1 takes leave), and a third takes the way
// down the well that the answer opened (keys 2 and 1): the end of that talk
// makes the story end the game, and the main menu opens over it. The game is
// saved as "e1" and "e2" after the first two talks; every shown frame is
// compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "story/Zandre.h"
#include "tools/datawriters/SampleDialogs.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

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

} // namespace

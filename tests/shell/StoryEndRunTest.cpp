// The story's end of the game in the running program on the sample tree: a
// click on the wanderer opens its conversation, the keys 1 and 1 ask its
// question and take leave; a second click on it after the conversation
// makes the story end the game, and the main menu opens over it. The game is
// saved as "e1" between the two clicks; every shown frame is compared with
// the hashes kept in golden/.
#include "WorldPlayback.h"
#include "story/Zandre.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The wanderer by the well, where the sixth frame shows it.
constexpr int kEndWandererX = 264 + 3 * 64 - 4;
constexpr int kEndWandererY = 156 + 3 * 64 - 13;
constexpr int kEndAimFrame = 3;
constexpr int kEndTalkFrame = 6;
constexpr int kEndSaveFrame = 24;
constexpr int kEndFarewellFrame = 36;
constexpr int kEndFrames = 48;

TEST_F(ShellTest, AddressingTheWandererAfterItsConversationEndsTheGameIntoTheMainMenu)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{12, '1', 0}, {18, '1', 0}};
    playback::AddSaveKeys(keys, kEndSaveFrame, "e1");
    playback::WritePlayback(
        "end.rec", kEndFrames,
        [](int frame) {
            if (frame == kEndTalkFrame || frame == kEndFarewellFrame)
                return playback::ClickAt(kEndWandererX, kEndWandererY);
            return frame >= kEndAimFrame ? playback::RestingAt(kEndWandererX, kEndWandererY)
                                         : playback::RestingAt(playback::kCentreX, playback::kCentreY);
        },
        keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "end.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    CZandre engine;
    ASSERT_TRUE(engine.Compile("storyeditor\\nostory.kel", "r"));
    ASSERT_TRUE(engine.Load("savegames/e1/story.000"));
    EXPECT_EQ(engine.Global(kSampleStoryTalked)->value, 1);
    EXPECT_EQ(engine.Global(kSampleStoryTalksEnded)->value, 1);
    EXPECT_EQ(engine.Global(kSampleStoryFarewells)->value, 0) << "saved before the second click";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "story_end_frames.txt");
}

} // namespace

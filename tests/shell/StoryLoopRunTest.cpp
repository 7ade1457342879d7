// A story fault in the running program on the sample tree: the sample story
// gets a handler that echoes the game's first echo again, so that the
// story's events raise each other without end. The first tick stops the
// loop with a message naming the story file and the line of the echo's call,
// and the game goes on: a click walks the hero into the village, where the
// story greets it, and the game is saved as "l1". Every shown frame is
// compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "core/StoryEvents.h"
#include "story/Zandre.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The view centred on the hero: a click one cell down-left of it.
constexpr int kLoopWalkX = playback::kCentreX - 64;
constexpr int kLoopWalkY = playback::kCentreY + 32;
constexpr int kLoopAimFrame = 3;
constexpr int kLoopWalkFrame = 6;
constexpr int kLoopSaveFrame = 30;
constexpr int kLoopFrames = 40;

constexpr char kLoopStoryFile[] = "storyeditor/nostory.kel";
constexpr char kLoopCall[] = "    call Echo(game, text)\n";

TEST_F(ShellTest, AStoryWhoseEventsRaiseEachOtherIsStoppedWithAMessageAndTheGameGoesOn)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::string story = ReadWholeFile(kLoopStoryFile);
    ASSERT_FALSE(story.empty());
    story += std::string("\nvar loops = 0\n"
                         "on 12:7 (game, text) where text == \"") +
             kSampleStoryBegins + "\" {\n    loops = loops + 1\n" + kLoopCall + "}\n";
    WriteTextFile(kLoopStoryFile, story);
    const std::string beforeCall = story.substr(0, story.find(kLoopCall));
    const int callLine = int(std::count(beforeCall.begin(), beforeCall.end(), '\n')) + 1;

    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kLoopSaveFrame, "l1");
    playback::WritePlayback(
        "loop.rec", kLoopFrames,
        [](int frame) {
            if (frame == kLoopWalkFrame)
                return playback::ClickAt(kLoopWalkX, kLoopWalkY);
            return frame >= kLoopAimFrame ? playback::RestingAt(kLoopWalkX, kLoopWalkY)
                                          : playback::RestingAt(playback::kCentreX, playback::kCentreY);
        },
        keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "loop.rec", "", "loop.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("loop.err");

    const std::string errors = ReadWholeFile("loop.err");
    const std::string message = "Zandre error is storyeditor\\nostory.kel(" + std::to_string(callLine) +
                                "): event 12:7 raised again and again: stopped after " +
                                std::to_string(CZandreEventQueue::kMaxCascadeDeliveries) + " events in one tick";
    const size_t at = errors.find(message);
    EXPECT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.find(message, at + 1), std::string::npos) << "one message";

    CZandre engine;
    ASSERT_TRUE(engine.Compile("storyeditor\\nostory.kel", "r"));
    ASSERT_TRUE(engine.Load("savegames/l1/story.000"));
    ASSERT_NE(engine.Global("loops"), nullptr);
    EXPECT_EQ(engine.Global("loops")->value, CZandreEventQueue::kMaxCascadeDeliveries - 1)
        << "the game's start and the echoes of one tick";
    EXPECT_EQ(engine.Global(kSampleStoryEntered)->value, 1) << "the story went on: the hero entered the village";
    EXPECT_EQ(engine.Global(kSampleStoryEchoed)->text, kSampleStoryVillage);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "story_loop_frames.txt");
}

} // namespace

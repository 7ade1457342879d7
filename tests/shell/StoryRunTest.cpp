// The sample story in the running program on the sample tree: the start of
// the game makes the hero raise region events, a recorded click walks it a
// cell inside the village, and the story counts the entry. The game is
// saved as "t1", loaded again and saved as "t2": the story's file of the two
// is the same, and read back into the engine it holds what the story did.
// Before the walk a click on the wanderer opens its conversation; the keys 1
// and 1 ask its question and take leave, which ends it: the story counted
// the conversation's flag and end events, and the dialog state holds the
// flag the answer set. The conversation's end sends the sentry on its
// patrol: it walks four cells from the gate, and the story keeps where its
// frame ended. Every shown frame is compared with the hashes kept in
// golden/.
#include "WorldPlayback.h"
#include "core/RandomTable.h"
#include "core/InputRecorder.h"
#include "shell/ShellTestSupport.h"
#include "story/Zandre.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "world/CellManager.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleDialogs.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kStoryCtrl = 1;
constexpr int kStoryF5 = 0x74;
constexpr int kStoryF6 = 0x75;
constexpr int kStoryEnter = 13;
// First a click on the wanderer by the well, where the sixth frame shows it
// (three tiles into the floor from its corner at (264, 156)), opens its
// conversation; the keys 1 and 1 ask its question and take leave.
constexpr int kStoryTalkX = 264 + 3 * 64 - 4;
constexpr int kStoryTalkY = 156 + 3 * 64 - 13;
constexpr int kStoryTalkAimFrame = 3;
constexpr int kStoryTalkFrame = 6;
// Then, the view centred on the hero, a click one cell down-left of it.
constexpr int kStoryClickX = 400 - 64;
constexpr int kStoryClickY = 300 + 32;
constexpr int kStoryAimFrame = 22;
constexpr int kStoryClickFrame = 25;

struct TStoryKey {
    int frame;
    int key;
    int modifiers;
};
// Save t1 once the short walk is over, load it (with the running game's
// question), save t2.
constexpr TStoryKey kStoryKeys[] = {
    {12, '1', 0}, {18, '1', 0},                                                                         // talk
    {44, kStoryF5, kStoryCtrl}, {48, 'T', 0}, {49, '1', 0}, {50, kStoryEnter, 0},                       // save t1
    {54, kStoryF6, kStoryCtrl}, {57, 'T', 0}, {58, '1', 0}, {59, kStoryEnter, 0}, {62, kStoryEnter, 0}, // load
    {66, kStoryF5, kStoryCtrl}, {70, 'T', 0}, {71, '2', 0}, {72, kStoryEnter, 0},                       // save t2
};
constexpr int kStoryFrames = 78;

void WriteStoryPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kStoryFrames; ++frame) {
        TMouseState mouse;
        const bool aimed = frame >= kStoryAimFrame;
        const bool talking = frame >= kStoryTalkAimFrame;
        mouse.x = aimed ? kStoryClickX : talking ? kStoryTalkX : 400;
        mouse.y = aimed ? kStoryClickY : talking ? kStoryTalkY : 300;
        if (frame == kStoryClickFrame || frame == kStoryTalkFrame) {
            mouse.leftClick = 1;
            mouse.leftDownX = mouse.x;
            mouse.leftDownY = mouse.y;
        }
        recorder.RecordMouse(mouse);
        for (const TStoryKey& key : kStoryKeys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        recorder.NextFrame();
    }
    recorder.Close();
}

TEST_F(ShellTest, TheSampleStoryReactsToTheStartTheVillageAndAConversationAndKeepsItsStateOverASaveAndALoad)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteStoryPlayback("story.rec");
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "story.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const Bytes first = ReadBinaryFile("savegames/t1/story.000");
    const Bytes second = ReadBinaryFile("savegames/t2/story.000");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(second, first) << "the loaded story saves as it was saved";

    CZandre engine;
    ASSERT_TRUE(engine.Compile("storyeditor\\nostory.kel", "r"));
    ASSERT_TRUE(engine.Load("savegames/t1/story.000"));
    ASSERT_NE(engine.Global(kSampleStoryStarted), nullptr);
    EXPECT_EQ(engine.Global(kSampleStoryStarted)->value, 1);
    EXPECT_EQ(engine.Global(kSampleStoryEntered)->value, 1) << "the hero entered the village once";
    EXPECT_EQ(engine.Global(kSampleStoryEchoed)->text, kSampleStoryVillage);

    // The conversation with the wanderer, as the story and the dialog state
    // keep it.
    EXPECT_EQ(engine.Global(kSampleStoryTalked)->value, 1) << "the click addressed the wanderer";
    EXPECT_EQ(engine.Global(kSampleStoryFlagsSet)->value, 1) << "6:1 of the answer's flag";
    EXPECT_EQ(engine.Global(kSampleStoryFlagsEchoed)->value, 1) << "6:4 behind it";
    EXPECT_EQ(engine.Global(kSampleStoryTalksEnded)->value, 1) << "6:2 of the conversation's end";
    EXPECT_EQ(engine.Global(kSampleStoryTalksEchoed)->value, 1) << "6:5 behind it";
    // The sentry's walk, started by the story, ended where its frame sends it.
    EXPECT_EQ(engine.Global(kSampleStoryPatrols)->value, 1) << "4:4 of the patrol's end";
    EXPECT_EQ(CellU(engine.Global(kSampleStoryPatrolX)->value, engine.Global(kSampleStoryPatrolY)->value),
              CellU(kSamplePatrolX, kSamplePatrolY));
    EXPECT_EQ(CellV(engine.Global(kSampleStoryPatrolY)->value), CellV(kSamplePatrolY));

    const Bytes dialogs = ReadBinaryFile("savegames/t1/dialogs.000");
    ASSERT_EQ(dialogs.size(), 16u) << "one flag";
    EXPECT_EQ(Int32At(dialogs, 12), kSampleDialogFlag);
    EXPECT_EQ(ReadBinaryFile("savegames/t2/dialogs.000"), dialogs) << "the loaded flag saves as it was saved";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "story_frames.txt");
}

} // namespace

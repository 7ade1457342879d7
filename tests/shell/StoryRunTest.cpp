// The sample story in the running program on the sample tree: the start of
// the game makes the hero raise region events, a recorded click walks it a
// cell inside the village, and the story counts the entry. The game is
// saved as "t1", loaded again and saved as "t2": the story's file of the two
// is the same, and read back into the engine it holds what the story did.
#include "core/RandomTable.h"
#include "core/InputRecorder.h"
#include "shell/ShellTestSupport.h"
#include "story/Zandre.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kStoryCtrl = 1;
constexpr int kStoryF5 = 0x74;
constexpr int kStoryF6 = 0x75;
constexpr int kStoryEnter = 13;
// The view is centred on the hero: the click lands one cell down-left of it.
constexpr int kStoryClickX = 400 - 64;
constexpr int kStoryClickY = 300 + 32;
constexpr int kStoryAimFrame = 3;
constexpr int kStoryClickFrame = 6;

struct TStoryKey {
    int frame;
    int key;
    int modifiers;
};
// Save t1 once the short walk is over, load it (with the running game's
// question), save t2; all before the villagers' first own random draw.
constexpr TStoryKey kStoryKeys[] = {
    {24, kStoryF5, kStoryCtrl}, {28, 'T', 0}, {29, '1', 0}, {30, kStoryEnter, 0},                       // save t1
    {34, kStoryF6, kStoryCtrl}, {37, 'T', 0}, {38, '1', 0}, {39, kStoryEnter, 0}, {42, kStoryEnter, 0}, // load
    {46, kStoryF5, kStoryCtrl}, {50, 'T', 0}, {51, '2', 0}, {52, kStoryEnter, 0},                       // save t2
};
constexpr int kStoryFrames = 58;

void WriteStoryPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kStoryFrames; ++frame) {
        TMouseState mouse;
        const bool aimed = frame >= kStoryAimFrame;
        mouse.x = aimed ? kStoryClickX : 400;
        mouse.y = aimed ? kStoryClickY : 300;
        if (frame == kStoryClickFrame) {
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

TEST_F(ShellTest, TheSampleStoryReactsToTheStartAndTheVillageAndKeepsItsStateOverASaveAndALoad)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteStoryPlayback("story.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file story.rec\n");
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path());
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
    EXPECT_EQ(engine.Global(kSampleStoryTalked)->value, 0);
    EXPECT_EQ(engine.Global(kSampleStoryEchoed)->text, kSampleStoryVillage);
}

} // namespace

// The new game starts under the shroud, and the party's sight lifts it: a
// recorded playback on the sample tree starts the hero, lets the fog clear
// around it, walks it a few cells and saves the game as "f1". The saved
// shroud is fully shrouded far away, clear around the start and clear
// where only the walk could see. A second run starts a new game, loads
// "f1" and saves it again as "f2": the shroud comes back as it was saved.
#include "FrameHashes.h"
#include "core/RandomTable.h"
#include "graphics/GoldenPng.h"
#include "graphics/ShroudMap.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFogCtrl = 1;
constexpr int kFogF5 = 0x74;
constexpr int kFogF6 = 0x75;
constexpr int kFogEnter = 13;
// The screen is 800 × 600 with the view centred on the hero.
constexpr int32_t kFogCentreX = 400;
constexpr int32_t kFogCentreY = 300;
constexpr int32_t kFogClickDx = -128;
constexpr int32_t kFogClickDy = 96;
constexpr int kFogAimFrame = 3;
constexpr int kFogClickFrame = 6;
// The walk is over by frame 50; the recording ends before the sample
// villagers' first own random draw (frame 71).
constexpr int kFogSaveFrame = 52;
constexpr int kFogFrames = kFogSaveFrame + 12;
// The hero's sight (10 cells) in pixels.
constexpr int32_t kFogSightRadius = 10 * 32;

struct TFogKey {
    int frame;
    int key;
    int modifiers;
};
constexpr TFogKey kFogWalkKeys[] = {
    {kFogSaveFrame, kFogF5, kFogCtrl},
    {kFogSaveFrame + 4, 'F', 0},
    {kFogSaveFrame + 5, '1', 0},
    {kFogSaveFrame + 6, kFogEnter, 0},
};
// Load "f1" over the new game (with the question a running game asks),
// then save it as "f2".
constexpr TFogKey kFogReloadKeys[] = {
    {4, kFogF6, kFogCtrl},  {7, 'F', 0},  {8, '1', 0},  {9, kFogEnter, 0}, {12, kFogEnter, 0},
    {20, kFogF5, kFogCtrl}, {24, 'F', 0}, {25, '2', 0}, {26, kFogEnter, 0},
};
constexpr int kFogReloadFrames = 36;

void WriteFogPlayback(const char* path, int frames, bool walk, std::span<const TFogKey> keys)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < frames; ++frame) {
        TMouseState mouse;
        const bool aimed = walk && frame >= kFogAimFrame;
        mouse.x = kFogCentreX + (aimed ? kFogClickDx : 0);
        mouse.y = kFogCentreY + (aimed ? kFogClickDy : 0);
        if (walk && frame == kFogClickFrame) {
            mouse.leftClick = 1;
            mouse.leftDownX = mouse.x;
            mouse.leftDownY = mouse.y;
        }
        recorder.RecordMouse(mouse);
        for (const TFogKey& key : keys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        recorder.NextFrame();
    }
    recorder.Close();
}

struct TFogPoint {
    int32_t x, y;
};

bool FogReaches(TFogPoint from, int32_t column, int32_t row)
{
    const int64_t dx = int64_t(column) * 64 + 32 - from.x;
    const int64_t dy = int64_t(row) * 64 + 32 - from.y;
    return dx * dx + dy * dy <= int64_t(kFogSightRadius) * kFogSightRadius;
}

uint8_t FogCell(const std::vector<unsigned char>& file, int32_t column, int32_t row)
{
    return file[1 + size_t(column) + size_t(row) * kShroudColumns];
}

TEST_F(ShellTest, ANewGameStartsShroudedAndTheHerosSightLiftsItAsItWalks)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteFogPlayback("walk.rec", kFogFrames, true, kFogWalkKeys);
    WriteTextFile("walk.cfg",
                  "width 800\nheight 600\nstartthrough 0\nfog speed 4\nmacro play\nmacro file walk.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult walked = RunHeadlessProgram(KEL_PROGRAM, {"walk.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(walked.exited) << "the program did not end by itself";
    EXPECT_EQ(walked.exitCode, 0);

    const std::vector<unsigned char> saved = ReadBinaryFile("savegames/f1/shroud.x0");
    ASSERT_EQ(saved.size(), size_t(kShroudGridSize) + 1) << "no shroud saved";
    EXPECT_EQ(saved[0], 0) << "no dungeon mask in the sample";

    // The hero starts on the centre of the "Hero start" cell and walks to
    // the clicked point.
    const int32_t locationX = kSampleFloorColumn * 64 + 2 * 64, locationY = kSampleFloorRow * 64 + 2 * 64;
    const TFogPoint start{locationX, locationY + kCellUnits / 2};
    const TFogPoint goal{start.x + kFogClickDx, start.y + kFogClickDy};
    const int32_t startColumn = start.x / 64, startRow = start.y / 64;
    EXPECT_EQ(FogCell(saved, startColumn, startRow) & kShroudLevel, 0) << "the start is still shrouded";
    EXPECT_EQ(FogCell(saved, goal.x / 64, goal.y / 64) & kShroudLevel, 0) << "the goal is still shrouded";
    // Far from both, the new game's shroud stands untouched.
    EXPECT_EQ(FogCell(saved, 0, 0), 0x2F);
    EXPECT_EQ(FogCell(saved, startColumn + 12, startRow), 0x2F);
    EXPECT_EQ(FogCell(saved, startColumn, startRow - 12), 0x2F);
    // Every cell the goal sees and the start does not was lifted by the walk.
    int walkedOnly = 0;
    for (int32_t row = startRow - 8; row <= startRow + 8; ++row) {
        for (int32_t column = startColumn - 8; column <= startColumn + 8; ++column) {
            const uint8_t cell = FogCell(saved, column, row);
            if (FogReaches(start, column, row) || FogReaches(goal, column, row)) {
                EXPECT_EQ(cell, 0x20) << column << "," << row;
                walkedOnly += !FogReaches(start, column, row);
            } else if (std::abs(column * 64 + 32 - start.x) > 640 && std::abs(column * 64 + 32 - goal.x) > 640) {
                EXPECT_EQ(cell, 0x2F) << column << "," << row;
            }
        }
    }
    EXPECT_GT(walkedOnly, 3) << "the walk saw no new cells";

    ExpectGoldenFrameHashes(HashFrameFiles(SortedFrameFiles("frames")), "shroud_frames.txt");

    // A new game loads "f1": the saved shroud comes back, not the new
    // game's, and saved again it is the same to the byte.
    WriteFogPlayback("reload.rec", kFogReloadFrames, false, kFogReloadKeys);
    WriteTextFile("reload.cfg",
                  "width 800\nheight 600\nstartthrough 0\nfog speed 4\nmacro play\nmacro file reload.rec\n");
    const ProgramResult reloaded = RunHeadlessProgram(KEL_PROGRAM, {"reload.cfg"}, m_dir.Path(), nullptr);
    ASSERT_TRUE(reloaded.exited) << "the program did not end by itself";
    EXPECT_EQ(reloaded.exitCode, 0);
    const std::vector<unsigned char> again = ReadBinaryFile("savegames/f2/shroud.x0");
    ASSERT_EQ(again.size(), saved.size()) << "no shroud saved after the load";
    EXPECT_TRUE(again == saved) << "the loaded shroud differs from the saved one";
}

} // namespace

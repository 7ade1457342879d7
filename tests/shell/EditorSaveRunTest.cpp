// The editor's saves in the running program on the sample tree, driven as
// a world builder clicks.
//
// A blocked save: a folder stands where the game file's temporary file must
// be made (the game's folder is unwritable for the editor). A sand stroke
// is painted and File, Save is refused with a message naming that file; its
// Ok closes it and the editor goes on. The playback halts while the test
// frees the folder, then File, Save writes the game file. A second stroke
// follows and File, Exit asks before dropping it; Ok saves and ends the
// program before its playback does. A new game then unpacks both strokes.
//
// A camera movement: Mode, "Cameras", Extra, "New Movement" and two clicks
// make its steps; File, Save writes it to dat\camera.dat with the map. The
// next start of the editor lists it in the camera plate (space).
#include "PausedPlayback.h"
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSaveVkNumpad1 = 0x61;
constexpr int32_t kSaveSampleSand = 3;
// The command bar's File with Save and Exit, Mode with Cameras, Extra with
// New Movement; the terrain palette's sand.
constexpr int32_t kSaveBarY = 7, kSaveFileX = 18, kSaveModeX = 108, kSaveExtraX = 158;
constexpr int32_t kSaveItemX = 30, kSaveSaveY = 21, kSaveExitY = 267, kSaveCamerasY = 177, kSaveNewMovementY = 21;
constexpr int32_t kSavePaletteX = 40, kSaveSandY = 3 * 64 + 24;
// The message plates' Ok: "Map NOT saved ..." (three lines), "Map
// compressed ..." (one line) and the exit question (four lines).
constexpr int32_t kSaveRefusedOkX = 418, kSaveRefusedOkY = 345;
constexpr int32_t kSaveDoneOkX = 418, kSaveDoneOkY = 333;
constexpr int32_t kSaveQuestionOkX = 386, kSaveQuestionOkY = 351;
// The strokes: tiles 4 to 7 of rows 7 and 2 (the view starts at world 0, 0).
constexpr int32_t kSaveStrokeX1 = 290, kSaveStrokeX2 = 470;
constexpr int32_t kSaveFirstY = 450, kSaveSecondY = 130;
constexpr int32_t kSaveFirstRow = 7, kSaveSecondRow = 2;
constexpr int kSavePauseFrame = 46;
constexpr int kSaveFrames = 110;
// The exit question's Ok.
constexpr int kSaveExitFrame = 84;

struct TSaveStep {
    int frame;
    int32_t x, y;
    // 0 rest, 1 press, 2 held since (pressX, pressY), 3 released there.
    int act;
    int32_t pressX = 0, pressY = 0;
};

void AddSaveClick(std::vector<TSaveStep>& steps, int frame, int32_t x, int32_t y)
{
    steps.push_back({frame - 1, x, y, 0});
    steps.push_back({frame, x, y, 1});
    steps.push_back({frame + 1, x, y, 0});
}

void AddSaveStroke(std::vector<TSaveStep>& steps, int frame, int32_t y)
{
    steps.push_back({frame - 1, kSaveStrokeX1, y, 0});
    steps.push_back({frame, kSaveStrokeX1, y, 1});
    for (int step = 1; step <= 4; ++step)
        steps.push_back(
            {frame + step, kSaveStrokeX1 + (kSaveStrokeX2 - kSaveStrokeX1) * step / 4, y, 2, kSaveStrokeX1, y});
    steps.push_back({frame + 6, kSaveStrokeX2, y, 3, kSaveStrokeX1, y});
    steps.push_back({frame + 7, kSaveStrokeX2, y, 0});
}

TMouseState SaveMouse(const std::vector<TSaveStep>& steps, int frame)
{
    const TSaveStep* step = &steps[0];
    for (const TSaveStep& s : steps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    if (step->act == 1 && step->frame == frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    } else if (step->act == 2) {
        mouse = playback::DraggedTo(step->pressX, step->pressY, step->x, step->y);
    } else if (step->act == 3 && step->frame == frame) {
        mouse = playback::ReleasedAt(step->pressX, step->pressY, step->x, step->y);
    }
    return mouse;
}

std::vector<TSaveStep> BlockedSaveSteps()
{
    std::vector<TSaveStep> steps = {{0, 400, 300, 0}};
    AddSaveClick(steps, 10, kSavePaletteX, kSaveSandY);
    AddSaveStroke(steps, 16, kSaveFirstY);
    AddSaveClick(steps, 28, kSaveFileX, kSaveBarY);
    AddSaveClick(steps, 32, kSaveItemX, kSaveSaveY);
    AddSaveClick(steps, 40, kSaveRefusedOkX, kSaveRefusedOkY);
    // The pause: the folder is freed.
    AddSaveClick(steps, 50, kSaveFileX, kSaveBarY);
    AddSaveClick(steps, 54, kSaveItemX, kSaveSaveY);
    AddSaveClick(steps, 62, kSaveDoneOkX, kSaveDoneOkY);
    AddSaveStroke(steps, 66, kSaveSecondY);
    AddSaveClick(steps, 76, kSaveFileX, kSaveBarY);
    AddSaveClick(steps, 79, kSaveItemX, kSaveExitY);
    AddSaveClick(steps, kSaveExitFrame - 1, kSaveQuestionOkX, kSaveQuestionOkY);
    return steps;
}

// The floors of tiles 4 to 7 of a row of the unpacked world.
std::vector<int32_t> SaveRowFloors(int32_t row)
{
    TSampleWorldManagers sample;
    CWorld world("dynamic\\world.000", 64, 64, sample.World());
    std::vector<int32_t> floors;
    for (int32_t column = 4; column <= 7; ++column) {
        TileRecord tile;
        world.ReadTile(column, row, &tile);
        floors.push_back(tile.floor);
    }
    return floors;
}

TEST_F(ShellTest, TheEditorsBlockedSaveIsRefusedAndTheEditorKeepsTheWorkForALaterSave)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::vector<int32_t> before = SaveRowFloors(kSaveFirstRow);
    const std::string game = "local/Anybody/game.sav";
    const std::string oldGame = ReadWholeFile(game);
    ASSERT_TRUE(std::filesystem::create_directory(game + ".tmp"));
    const std::vector<TSaveStep> steps = BlockedSaveSteps();
    playback::WritePlayback(
        "save.rec", kSaveFrames, [&](int frame) { return SaveMouse(steps, frame); }, {{5, kSaveVkNumpad1, 0}});
    bool refusedWhole = false;
    const ProgramResult result = playback::RunPausedEditorPlayback(
        m_dir.Path(), "save.rec", kSavePauseFrame,
        [&] {
            refusedWhole = ReadWholeFile(game) == oldGame;
            std::filesystem::remove(game + ".tmp");
        },
        "save.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("save.err");
    EXPECT_TRUE(refusedWhole) << "the refused save left the old game file whole";
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "editor_blocked_save_frames.txt");

    // A new game unpacks the game file: both strokes are there, the second
    // saved by the exit question's Ok (the playback's end saves nothing).
    std::filesystem::remove_all("frames");
    playback::WritePlayback("game.rec", 4, [](int) { return playback::RestingAt(20, 20); }, {});
    const ProgramResult next = playback::RunPlayback(m_dir.Path(), "game.rec", "", "game.err");
    ASSERT_TRUE(next.exited);
    EXPECT_EQ(next.exitCode, 0) << ReadWholeFile("game.err");
    for (const int32_t row : {kSaveFirstRow, kSaveSecondRow}) {
        const std::vector<int32_t> floors = SaveRowFloors(row);
        EXPECT_EQ(floors[1], kSaveSampleSand) << "row " << row;
        EXPECT_EQ(floors[2], kSaveSampleSand) << "row " << row;
    }
    EXPECT_NE(before[1], kSaveSampleSand);
}

TEST_F(ShellTest, ACameraMovementSavedWithFileSaveIsThereAtTheNextStart)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<TSaveStep> steps = {{0, 400, 300, 0}};
    AddSaveClick(steps, 6, kSaveModeX, kSaveBarY);
    AddSaveClick(steps, 10, kSaveItemX + 95, kSaveCamerasY);
    AddSaveClick(steps, 14, kSaveExtraX, kSaveBarY);
    AddSaveClick(steps, 18, kSaveExtraX + 30, kSaveNewMovementY);
    AddSaveClick(steps, 22, 300, 200);
    AddSaveClick(steps, 26, 500, 250);
    AddSaveClick(steps, 30, kSaveFileX, kSaveBarY);
    AddSaveClick(steps, 34, kSaveItemX, kSaveSaveY);
    AddSaveClick(steps, 42, kSaveDoneOkX, kSaveDoneOkY);
    playback::WritePlayback("camera.rec", 50, [&](int frame) { return SaveMouse(steps, frame); }, {});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "camera.rec", "", "camera.err");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("camera.err");
    const std::string cameras = ReadWholeFile("dat/camera.dat");
    EXPECT_NE(cameras.find("new movement \"camera 3\"\n new step\n  position 300 200\n  speed -1\n\n new step\n"
                           "  position 500 250\n"),
              std::string::npos)
        << cameras;
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "editor_camera_save_frames.txt");

    // The next start: the camera plate lists it.
    std::filesystem::remove_all("frames");
    std::vector<TSaveStep> again = {{0, 600, 450, 0}};
    AddSaveClick(again, 6, kSaveModeX, kSaveBarY);
    AddSaveClick(again, 10, kSaveItemX + 95, kSaveCamerasY);
    again.push_back({14, 600, 450, 0});
    playback::WritePlayback("again.rec", 24, [&](int frame) { return SaveMouse(again, frame); }, {{16, ' ', 0}});
    const ProgramResult next = playback::RunEditorPlayback(m_dir.Path(), "again.rec", "", "again.err");
    ASSERT_TRUE(next.exited);
    EXPECT_EQ(next.exitCode, 0) << ReadWholeFile("again.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "editor_camera_next_start_frames.txt");
}

} // namespace

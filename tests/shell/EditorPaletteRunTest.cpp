// The camera and property editors in the running program on the sample
// tree, started with "-editor": Mode, "Cameras" selects the camera editor,
// Extra, "New Movement" starts a movement and two clicks on the map append
// its steps; space opens the camera plate with the movement and its steps
// listed and closes it again; Extra, "Save movements" writes
// "dat\camera.dat", which the game's reader takes back. Mode, "Properties"
// then selects the property editor and space opens the property dialog.
// Every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "core/GlobalVars.h"
#include "effects/CameraList.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kPaletteRunGoldenFile = "editor_palette_frames.txt";
constexpr int kPaletteRunFrames = 64;
constexpr int kPaletteRunSpace = 0x20;

struct TPaletteRunStep {
    int frame;
    int32_t x, y;
    bool left;
};

// The command bar's "Mode" and "Extra", the items of their menus, and two
// points on the map.
constexpr int32_t kRunModeX = 108, kRunBarY = 8;
constexpr int32_t kRunExtraX = 150;
constexpr int32_t kRunMenuItemX = 20;
constexpr int32_t kRunCamerasY = 168, kRunPropertiesY = 216;
constexpr int32_t kRunNewMovementY = 24, kRunSaveMovementsY = 80;
constexpr int32_t kRunStepX[2] = {560, 680}, kRunStepY[2] = {300, 420};

// A click: over the point, pressed, released, one frame each.
void AddRunClick(std::vector<TPaletteRunStep>& steps, int frame, int32_t x, int32_t y)
{
    steps.push_back({frame, x, y, false});
    steps.push_back({frame + 1, x, y, true});
    steps.push_back({frame + 2, x, y, false});
}

std::vector<TPaletteRunStep> PaletteRunSteps()
{
    std::vector<TPaletteRunStep> steps = {{0, 400, 300, false}};
    AddRunClick(steps, 4, kRunModeX, kRunBarY);
    AddRunClick(steps, 8, kRunModeX + kRunMenuItemX, kRunCamerasY);
    AddRunClick(steps, 12, kRunExtraX, kRunBarY);
    AddRunClick(steps, 16, kRunExtraX + kRunMenuItemX, kRunNewMovementY);
    AddRunClick(steps, 20, kRunStepX[0], kRunStepY[0]);
    AddRunClick(steps, 24, kRunStepX[1], kRunStepY[1]);
    steps.push_back({27, 760, 560, false});
    AddRunClick(steps, 36, kRunExtraX, kRunBarY);
    AddRunClick(steps, 40, kRunExtraX + kRunMenuItemX, kRunSaveMovementsY);
    AddRunClick(steps, 46, kRunModeX, kRunBarY);
    AddRunClick(steps, 50, kRunModeX + kRunMenuItemX, kRunPropertiesY);
    steps.push_back({53, 760, 560, false});
    return steps;
}

TMouseState PaletteRunMouse(int frame)
{
    static const std::vector<TPaletteRunStep> steps = PaletteRunSteps();
    const TPaletteRunStep* step = &steps[0];
    for (const TPaletteRunStep& s : steps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    if (step->left && step->frame == frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

TEST_F(ShellTest, TheCameraEditorAddsAndSavesAMovementAndThePropertyEditorOpensItsDialog)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kPaletteRunFrames, PaletteRunMouse,
                            {{29, kPaletteRunSpace, 0}, {33, kPaletteRunSpace, 0}, {56, kPaletteRunSpace, 0}});
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file editor.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result =
        RunHeadlessProgram(KEL_PROGRAM, {"-editor", "ci.cfg"}, m_dir.Path(), frames.c_str(), 240, "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");

    // The steps are the view origin plus the clicked points.
    const std::string text = ReadWholeFile("dat/camera.dat");
    EXPECT_NE(text.find("new movement \"camera 1\"\n new step\n"), std::string::npos) << text;
    TGlobalVars names;
    ASSERT_EQ(names.LoadCameraFile(kCameraFile), 1);
    EXPECT_STREQ(names.GetName("Cameras", 0), "camera 1");
    CCameraList cameras(kCameraFile);
    ASSERT_EQ(cameras.Count(), 1);
    const TCameraMovement& movement = cameras.Movement(0);
    ASSERT_EQ(movement.steps.size(), 2u);
    EXPECT_EQ(movement.steps[1].targetX - movement.steps[0].targetX, kRunStepX[1] - kRunStepX[0]);
    EXPECT_EQ(movement.steps[1].targetY - movement.steps[0].targetY, kRunStepY[1] - kRunStepY[0]);
    EXPECT_EQ(movement.steps[0].speed, -1);

    if (getenv("KEL_KEEP_FRAMES"))
        std::filesystem::copy("frames", getenv("KEL_KEEP_FRAMES"), std::filesystem::copy_options::recursive);
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kPaletteRunGoldenFile);
}

} // namespace

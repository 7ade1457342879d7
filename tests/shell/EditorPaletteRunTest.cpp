// The camera and property editors in the running program on the sample
// tree, started with "-editor": Mode, "Cameras" selects the camera editor,
// Extra, "New Movement" starts a movement and two clicks on the map append
// its steps; space opens the camera plate with the movements and their
// steps listed, a click there shows the new step's fields, and space closes
// it again; Extra, "Save movements" writes
// "dat\camera.dat", which the game's reader takes back. Mode, "Properties"
// then selects the property editor and space opens the property dialog.
// Every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "core/GlobalVars.h"
#include "effects/CameraList.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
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
constexpr int32_t kRunExtraX = 158;
constexpr int32_t kRunMenuItemX = 20;
constexpr int32_t kRunCamerasY = 180, kRunPropertiesY = 232;
constexpr int32_t kRunNewMovementY = 23, kRunSaveMovementsY = 89;
constexpr int32_t kRunListX = 56, kRunListStepY = 154;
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
    // In the camera plate's list: the new movement's second step.
    AddRunClick(steps, 30, kRunListX, kRunListStepY);
    steps.push_back({33, 760, 560, false});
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

// A camera file read as the game starts: the names and events first, then
// the movements.
struct TReadCameras {
    TGlobalVars names;
    std::unique_ptr<CCameraList> list;
};

bool ReadCamerasAsTheGame(const char* path, TReadCameras& read)
{
    if (read.names.LoadCameraFile(path) != 1)
        return false;
    g_GlobalVars.Swap(read.names);
    read.list = std::make_unique<CCameraList>(path);
    g_GlobalVars.Swap(read.names);
    return true;
}

std::string CameraEventName(const TReadCameras& read, int32_t event)
{
    const char* name = event == -1 ? "" : read.names.GetName("CameraEvents", event);
    return name ? name : "?";
}

TEST_F(ShellTest, TheCameraEditorAddsAndSavesAMovementAndThePropertyEditorOpensItsDialog)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::filesystem::copy_file("dat/camera.dat", "dat/camera.dat.sample");
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kPaletteRunFrames, PaletteRunMouse,
                            {{29, kPaletteRunSpace, 0}, {35, kPaletteRunSpace, 0}, {56, kPaletteRunSpace, 0}});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");

    // The sample's movements come back as they were; the new one follows
    // them, its steps the view origin plus the clicked points.
    TReadCameras before;
    ASSERT_TRUE(ReadCamerasAsTheGame("dat/camera.dat.sample", before));
    TReadCameras after;
    ASSERT_TRUE(ReadCamerasAsTheGame(kCameraFile, after));
    const int32_t kept = before.list->Count();
    ASSERT_GE(kept, 1) << "the sample has camera movements";
    ASSERT_EQ(after.list->Count(), kept + 1);
    for (int32_t m = 0; m < kept; ++m) {
        EXPECT_STREQ(after.names.GetName("Cameras", m), before.names.GetName("Cameras", m));
        const TCameraMovement& was = before.list->Movement(m);
        const TCameraMovement& is = after.list->Movement(m);
        ASSERT_EQ(is.steps.size(), was.steps.size()) << m;
        for (size_t n = 0; n < was.steps.size(); ++n) {
            SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(n));
            EXPECT_EQ(is.steps[n].targetX, was.steps[n].targetX);
            EXPECT_EQ(is.steps[n].targetY, was.steps[n].targetY);
            EXPECT_EQ(is.steps[n].speed, was.steps[n].speed);
            EXPECT_EQ(is.steps[n].delay, was.steps[n].delay);
            EXPECT_EQ(is.steps[n].speed == 0 ? is.steps[n].multiplier : 0,
                      was.steps[n].speed == 0 ? was.steps[n].multiplier : 0);
            EXPECT_EQ(is.steps[n].text ? *is.steps[n].text : "-", was.steps[n].text ? *was.steps[n].text : "-");
            EXPECT_EQ(CameraEventName(after, is.steps[n].event), CameraEventName(before, was.steps[n].event));
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "camera %d", int(kept + 1));
    EXPECT_STREQ(after.names.GetName("Cameras", kept), name);
    const TCameraMovement& added = after.list->Movement(kept);
    ASSERT_EQ(added.steps.size(), 2u);
    EXPECT_EQ(added.steps[1].targetX - added.steps[0].targetX, kRunStepX[1] - kRunStepX[0]);
    EXPECT_EQ(added.steps[1].targetY - added.steps[0].targetY, kRunStepY[1] - kRunStepY[0]);
    EXPECT_EQ(added.steps[0].speed, -1);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kPaletteRunGoldenFile);
}

} // namespace

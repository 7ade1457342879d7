// The edit mode's region dialog in the program on the sample tree, over a
// started game: the test starts the program in a process of its own the way
// the program's main does, sets the editor flag and the editor kind 1 and
// runs the main loop over a recorded input. Shift+Z opens the region dialog for the story regions;
// the game loop waits in the dialog's frames, which play the recording on:
// the first region is selected and named in the title, a click into the
// name field and four keys type "MOOR", OK renames the region and saves
// "dat\region.000", Cancel ends the dialog and the edit mode goes on. Then
// L opens the location dialog: a click selects the first location, the
// Delete key let go frees its name, and after Cancel the edit mode saves the
// list. The saved region set and location list are read back by the game's
// readers and the frames from the edit mode's first on are compared with
// golden/.
#include "EditModeProgram.h"
#include "WorldPlayback.h"

#include "core/ShellState.h"
#include "shell/EditMode.h"
#include "shell/MainLoop.h"
#include "shell/ProgramEntry.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleEditDialogLayouts.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditDialogGoldenFile = "edit_dialog_frames.txt";
constexpr char kEdLoadingFile[] = "loading.txt";
constexpr int kEditDialogFrames = 48;
constexpr int kEdOlderEditorKind = 1;
// A played key with Shift.
constexpr int kEdShift = 4;

// The region dialog stands in the middle of the 800 × 600 screen.
constexpr int32_t kEdDialogX = (800 - 373) / 2;
constexpr int32_t kEdDialogY = (600 - 329) / 2;
constexpr int32_t kEdButtonY = kEdDialogY + kSampleEditDialogButtonY + kSampleEditDialogRowPitch + 10;
constexpr int32_t kEdOkX = kEdDialogX + kSampleEditDialogButtonX[0] + 20;
constexpr int32_t kEdCancelX = kEdDialogX + kSampleEditDialogButtonX[2] + 20;
constexpr int32_t kEdNameX = kEdDialogX + 40, kEdNameY = kEdDialogY + 228 + 12;
// The first row of the location list.
constexpr int32_t kEdRowX = kEdDialogX + kSampleEditDialogListX + 40;
constexpr int32_t kEdRowY = kEdDialogY + kSampleEditDialogListY + 6;
constexpr int kEdDeleteKey = 0x2E;

struct TDialogStep {
    int frame;
    int32_t x, y;
    bool down;
};
constexpr TDialogStep kDialogSteps[] = {
    {0, 420, 260, false},
    {6, kEdNameX, kEdNameY, false},     {7, kEdNameX, kEdNameY, true},     {8, kEdNameX, kEdNameY, false},
    {18, kEdOkX, kEdButtonY, false},    {19, kEdOkX, kEdButtonY, true},    {20, kEdOkX, kEdButtonY, false},
    {26, kEdCancelX, kEdButtonY, false}, {27, kEdCancelX, kEdButtonY, true}, {28, kEdCancelX, kEdButtonY, false},
    {30, 420, 260, false},
    {33, kEdRowX, kEdRowY, false},      {34, kEdRowX, kEdRowY, true},      {35, kEdRowX, kEdRowY, false},
    {41, kEdCancelX, kEdButtonY, false}, {42, kEdCancelX, kEdButtonY, true}, {43, kEdCancelX, kEdButtonY, false},
    {45, 420, 260, false},
};

std::vector<playback::TPlaybackKey> DialogKeys()
{
    return {
        {2, 'Z', kEdShift},
        {10, 'M', kEdShift},
        {11, 'O', kEdShift},
        {12, 'O', kEdShift},
        {13, 'R', kEdShift},
        {31, 'L', 0},
        {37, kEdDeleteKey, 0},
    };
}

// The program as its main runs it, with the older edit mode: never returns.
[[noreturn]] void RunProgramWithDialog(const std::string& runtimeFolder, const std::string& framesFolder)
{
    StartProgramForEditMode(runtimeFolder, framesFolder);
    // The loading screen's frames are not the edit mode's.
    std::ofstream(kEdLoadingFile) << SortedFrameFiles(framesFolder.c_str()).size() << '\n';
    g_EditorFlag = 1;
    g_EditorSubMode = kEdOlderEditorKind;
    RunMainLoop();
    ShutdownProgram();
    std::_Exit(g_ExitCode);
}

std::vector<std::string> RegionNames(const char* path)
{
    CRegionSet set;
    set.Load(path);
    std::vector<std::string> names;
    for (int32_t n = 0; n < set.Count(); ++n)
        names.push_back(set.At(n).deleted ? std::string() : set.At(n).name);
    return names;
}

TEST_F(ShellTest, TheEditModesRegionDialogRunsInNestedFramesOnTheSampleTree)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::vector<std::string> before = RegionNames("dat/region.000");
    ASSERT_FALSE(before.empty()) << "the sample story regions";
    {
        const CLocationList locations(kLocationStory, "dat\\location.000");
        ASSERT_GE(locations.Count(), 2);
        ASSERT_TRUE(locations.At(0).named);
    }
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("dialog.rec", kEditDialogFrames,
                            [](int frame) { return playback::StepMouse(kDialogSteps, frame); }, DialogKeys());
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file dialog.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    EXPECT_EXIT(RunProgramWithDialog(m_dir.Path(), frames), testing::ExitedWithCode(0), "");

    std::vector<std::string> expected = before;
    expected[0] = "MOOR";
    EXPECT_EQ(RegionNames("dat/region.000"), expected);
    const CLocationList locations(kLocationStory, "dat\\location.000");
    ASSERT_GE(locations.Count(), 2);
    EXPECT_FALSE(locations.At(0).named) << "the Delete key freed the first location's name";
    EXPECT_TRUE(locations.At(1).named);
    size_t loading = 0;
    std::ifstream(kEdLoadingFile) >> loading;
    std::vector<std::filesystem::path> shown = SortedFrameFiles("frames");
    ASSERT_GT(loading, 0u);
    ASSERT_GT(shown.size(), loading);
    shown.erase(shown.begin(), shown.begin() + std::ptrdiff_t(loading));
    // One frame a played frame, the dialog's and the edit mode's alike.
    EXPECT_EQ(shown.size(), size_t(kEditDialogFrames));
    ExpectGoldenFrameHashes(HashFrameFiles(shown), kEditDialogGoldenFile);
}

} // namespace

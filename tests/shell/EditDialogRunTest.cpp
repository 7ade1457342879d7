// The edit mode's region dialog in the real program on the sample tree,
// started in this process with the editor flag set and the older edit
// mode's editor kind: the dialog opens over the edit mode's frame and waits
// in nested frames that play recorded input. The first region is selected
// and named in the title; a click into the name field and four keys type
// "MOOR", OK renames the region and saves "dat\region.000", Cancel ends the
// dialog. The saved set is read back by the game's reader and every
// shown frame is compared with golden/.
#include "FrameHashes.h"
#include "ShellTestSupport.h"
#include "WorldPlayback.h"

#include "core/InputRecorder.h"
#include "core/ShellState.h"
#include "editor/EditDialogs.h"
#include "plates/EditorWindow.h"
#include "plates/PlateManager.h"
#include "shell/GameWiring.h"
#include "shell/ProgramEntry.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleEditDialogLayouts.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditDialogGoldenFile = "edit_dialog_frames.txt";
constexpr int kEditDialogFrames = 40;
constexpr int kDialogEditModeKind = 1;
// A played key with Shift types a capital.
constexpr int kDialogShift = 4;

// The region dialog stands in the middle of the 800 × 600 screen.
constexpr int32_t kDialogX = (800 - 373) / 2;
constexpr int32_t kDialogY = (600 - 329) / 2;
constexpr int32_t kDialogButtonY = kDialogY + kSampleEditDialogButtonY + kSampleEditDialogRowPitch + 10;
constexpr int32_t kDialogOkX = kDialogX + kSampleEditDialogButtonX[0] + 20;
constexpr int32_t kDialogCancelX = kDialogX + kSampleEditDialogButtonX[2] + 20;
constexpr int32_t kDialogNameX = kDialogX + 40, kDialogNameY = kDialogY + 228 + 12;

struct TDialogStep {
    int frame;
    int32_t x, y;
    bool down;
};
constexpr TDialogStep kDialogSteps[] = {
    {0, 400, 300, false},
    {6, kDialogNameX, kDialogNameY, false},  {7, kDialogNameX, kDialogNameY, true},  {8, kDialogNameX, kDialogNameY, false},
    {18, kDialogOkX, kDialogButtonY, false}, {19, kDialogOkX, kDialogButtonY, true}, {20, kDialogOkX, kDialogButtonY, false},
    {26, kDialogCancelX, kDialogButtonY, false}, {27, kDialogCancelX, kDialogButtonY, true}, {28, kDialogCancelX, kDialogButtonY, false},
};

void WriteDialogPlayback(const char* path)
{
    const std::vector<playback::TPlaybackKey> keys = {
        {10, 'M', kDialogShift}, {11, 'O', kDialogShift}, {12, 'O', kDialogShift}, {13, 'R', kDialogShift},
    };
    playback::WritePlayback(path, kEditDialogFrames,
                            [](int frame) { return playback::StepMouse(kDialogSteps, frame); }, keys);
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

} // namespace

TEST_F(ShellTest, TheEditModesRegionDialogRunsInNestedFramesOnTheSampleTree)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::vector<std::string> before = RegionNames("dat/region.000");
    ASSERT_FALSE(before.empty()) << "the sample story regions";
    WriteImplementation(kHeadlessLibrary);
    WriteDialogPlayback("dialog.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file dialog.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", m_dir.Path().c_str());
    ScopedEnvironment framesFolder("KEL_HEADLESS_FRAMES", frames.c_str());

    // As the program's main does.
    InstallGameWiring();
    int exitCode = 0;
    ASSERT_TRUE(StartProgram(GetModuleHandleA(nullptr), "ci.cfg", exitCode));
    g_EditorFlag = 1;
    g_EditorSubMode = kDialogEditModeKind;
    ASSERT_NE(g_RegionSets[kRegionStory], nullptr);
    // The loading screen's frames are not the dialog's.
    const size_t loadingFrames = SortedFrameFiles("frames").size();
    const int result = ShowRegionDialog(g_RegionSets[kRegionStory]);
    const std::string renamed = g_RegionSets[kRegionStory]->At(0).name;
    const int platesLeft = g_PlateManager ? g_PlateManager->PlateCount(kEditorPlateLayer) : -1;
    ShutdownProgram();

    EXPECT_EQ(result, -1) << "Cancel ends the dialog";
    EXPECT_EQ(renamed, "MOOR");
    EXPECT_EQ(platesLeft, 0);
    std::vector<std::string> expected = before;
    expected[0] = "MOOR";
    EXPECT_EQ(RegionNames("dat/region.000"), expected);
    std::vector<std::filesystem::path> shown = SortedFrameFiles("frames");
    ASSERT_GT(shown.size(), loadingFrames);
    shown.erase(shown.begin(), shown.begin() + std::ptrdiff_t(loadingFrames));
    EXPECT_LT(shown.size(), size_t(kEditDialogFrames)) << "Cancel ends the dialog before the recording ends";
    ExpectGoldenFrameHashes(HashFrameFiles(shown), kEditDialogGoldenFile);
}

// The editor's command bar in the running program on the sample tree,
// started with "-editor" and driven by recorded input: World, Goto... and
// Location open the lookup of the story locations (at the editor windows'
// default place), the well is picked and chosen, and the view moves to it;
// File and Export Regions write the
// region exports. The exports are read back; every shown frame is
// compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditorCommandsGoldenFile = "editor_commands_frames.txt";
constexpr int kEditorCommandsFrames = 40;

struct TCommandBarStep {
    int frame;
    bool down;
    int32_t x, y;
};
// Menu entries and buttons react to the button going down and up in two
// frames.
constexpr int32_t kBarWorldX = 60, kBarFileX = 18, kBarRowY = 7;
constexpr int32_t kBarGotoX = 70, kBarGotoY = 102, kBarLocationX = 230, kBarLocationY = 115;
constexpr int32_t kLookupWellX = 100, kLookupWellY = 52;
constexpr int32_t kLookupChooseX = 75, kLookupChooseY = 337;
constexpr int32_t kBarExportRegionsY = 150;
constexpr TCommandBarStep kCommandBarSteps[] = {
    {0, false, 400, 300},
    {4, false, kBarWorldX, kBarRowY},       {5, true, kBarWorldX, kBarRowY},       {6, false, kBarWorldX, kBarRowY},
    {8, false, kBarGotoX, kBarGotoY},           {9, true, kBarGotoX, kBarGotoY},           {10, false, kBarGotoX, kBarGotoY},
    {12, false, kBarLocationX, kBarLocationY},  {13, true, kBarLocationX, kBarLocationY},  {14, false, kBarLocationX, kBarLocationY},
    {17, false, kLookupWellX, kLookupWellY},    {18, true, kLookupWellX, kLookupWellY},    {19, false, kLookupWellX, kLookupWellY},
    {21, false, kLookupChooseX, kLookupChooseY},      {22, true, kLookupChooseX, kLookupChooseY},      {23, false, kLookupChooseX, kLookupChooseY},
    {27, false, kBarFileX, kBarRowY},       {28, true, kBarFileX, kBarRowY},       {29, false, kBarFileX, kBarRowY},
    {31, false, kBarFileX, kBarExportRegionsY}, {32, true, kBarFileX, kBarExportRegionsY},
    {33, false, kBarFileX, kBarExportRegionsY}, {35, false, 400, 300},
};

TMouseState EditorCommandsMouse(int frame)
{
    return playback::StepMouse(kCommandBarSteps, frame);
}

TEST_F(ShellTest, TheEditorsCommandBarOpensTheLocationLookupAndExportsTheRegions)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kEditorCommandsFrames, EditorCommandsMouse, {});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    const std::string regions = ReadWholeFile("regions.txt");
    EXPECT_NE(regions.find("Monster regions\n" + std::string(79, '*') + "\nobject {REGION_Meadow,7,(7,0,0,0)}\n"),
              std::string::npos)
        << regions;
    EXPECT_NE(regions.find("Trap regions\n"), std::string::npos) << regions;
    EXPECT_TRUE(std::filesystem::exists("sound/musicregions.dat"));
    EXPECT_TRUE(std::filesystem::exists("sound/reverbregions.dat"));

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEditorCommandsGoldenFile);
}

} // namespace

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

struct TEditorStep {
    int frame;
    bool down;
    int32_t x, y;
};
// Menu entries and buttons react to the button going down and up in two
// frames.
constexpr int32_t kWorldMenuX = 60, kFileMenuX = 18, kBarY = 7;
constexpr int32_t kGotoX = 70, kGotoY = 102, kLocationX = 230, kLocationY = 115;
constexpr int32_t kWellRowX = 100, kWellRowY = 52;
constexpr int32_t kChooseX = 75, kChooseY = 337;
constexpr int32_t kExportRegionsY = 150;
constexpr TEditorStep kEditorSteps[] = {
    {0, false, 400, 300},
    {4, false, kWorldMenuX, kBarY},       {5, true, kWorldMenuX, kBarY},       {6, false, kWorldMenuX, kBarY},
    {8, false, kGotoX, kGotoY},           {9, true, kGotoX, kGotoY},           {10, false, kGotoX, kGotoY},
    {12, false, kLocationX, kLocationY},  {13, true, kLocationX, kLocationY},  {14, false, kLocationX, kLocationY},
    {17, false, kWellRowX, kWellRowY},    {18, true, kWellRowX, kWellRowY},    {19, false, kWellRowX, kWellRowY},
    {21, false, kChooseX, kChooseY},      {22, true, kChooseX, kChooseY},      {23, false, kChooseX, kChooseY},
    {27, false, kFileMenuX, kBarY},       {28, true, kFileMenuX, kBarY},       {29, false, kFileMenuX, kBarY},
    {31, false, kFileMenuX, kExportRegionsY}, {32, true, kFileMenuX, kExportRegionsY},
    {33, false, kFileMenuX, kExportRegionsY}, {35, false, 400, 300},
};

TMouseState EditorCommandsMouse(int frame)
{
    const TEditorStep* step = &kEditorSteps[0];
    for (const TEditorStep& s : kEditorSteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    if (step->down && step->frame == frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

TEST_F(ShellTest, TheEditorsCommandBarOpensTheLocationLookupAndExportsTheRegions)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kEditorCommandsFrames, EditorCommandsMouse, {});
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file editor.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result =
        RunHeadlessProgram(KEL_PROGRAM, {"-editor", "ci.cfg"}, m_dir.Path(), frames.c_str(), 240, "editor.err");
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

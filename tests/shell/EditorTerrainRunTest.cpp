// The Terrain Editor in the running program on the sample tree, started
// with "-editor": keypad 1 selects it and its Tile Group Window shows the
// sample's terrains; a click on the fifth picture chooses water, a right
// click closes the window; a stroke with the left button across four tiles
// paints water, whose shores the brush turns to sand; File and Save write
// the world. Every shown frame is compared with golden/, and the saved
// world file holds the painted tiles.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include "tools/datawriters/SampleWorldManagers.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kTerrainGoldenFile = "editor_terrain_frames.txt";
constexpr int kTerrainFrames = 40;
constexpr int kTerrainVkNumpad1 = 0x61;
// The palette's items lie 64 pixels apart: water is terrain 4.
constexpr int32_t kPaletteX = 40, kWaterY = 4 * 64 + 24;
constexpr int32_t kStrokeY = 300;
constexpr int32_t kStrokeX[4] = {400, 464, 528, 592};
constexpr int32_t kStrokeRow = kStrokeY / 64;
constexpr int32_t kFileX = 18, kBarY = 7, kSaveY = 22;

struct TTerrainStep {
    int frame;
    int32_t x, y;
    bool left;
    bool right;
};
constexpr TTerrainStep kTerrainSteps[] = {
    {0, 400, 200, false, false},
    {6, kPaletteX, kWaterY, false, false},
    {7, kPaletteX, kWaterY, true, false},
    {8, kPaletteX, kWaterY, false, false},
    {10, kPaletteX, kWaterY, false, true},
    {11, kPaletteX, kWaterY, false, false},
    {13, kStrokeX[0], kStrokeY, false, false},
    {14, kStrokeX[0], kStrokeY, true, false},
    {16, kStrokeX[1], kStrokeY, true, false},
    {18, kStrokeX[2], kStrokeY, true, false},
    {20, kStrokeX[3], kStrokeY, true, false},
    {22, kStrokeX[3], kStrokeY, false, false},
    {25, kFileX, kBarY, false, false},
    {26, kFileX, kBarY, true, false},
    {27, kFileX, kBarY, false, false},
    {29, kFileX, kSaveY, false, false},
    {30, kFileX, kSaveY, true, false},
    {31, kFileX, kSaveY, false, false},
    {33, 400, 200, false, false},
};

TMouseState TerrainMouse(int frame)
{
    const TTerrainStep* step = &kTerrainSteps[0];
    for (const TTerrainStep& s : kTerrainSteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    mouse.rightHeld = step->right ? 1 : 0;
    if (step->left) {
        mouse.leftDown = 1;
        mouse.leftHeld = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

// The floor pictures of the stroke's row, columns 4 to 11, in the world file.
std::vector<int32_t> StrokeRowFloors()
{
    TSampleWorldManagers sample;
    CWorld world(kWorldFile, 64, 64, sample.World());
    std::vector<int32_t> floors;
    for (int32_t column = 4; column < 12; ++column) {
        TileRecord tile;
        world.ReadTile(column, kStrokeRow, &tile);
        floors.push_back(tile.floor);
    }
    return floors;
}

// Sample floors: 2 water, 3 sand, 4 to 17 water with sandy sides.
bool IsWaterPicture(int32_t picture)
{
    return picture == 2 || (picture >= 4 && picture <= 17);
}

TEST_F(ShellTest, TheTerrainEditorPaintsWaterWithTheMouseAndSavesTheWorld)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::vector<int32_t> before = StrokeRowFloors();
    for (const int32_t picture : before)
        ASSERT_FALSE(IsWaterPicture(picture)) << "the sample's row has no water yet";
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kTerrainFrames, TerrainMouse, {{3, kTerrainVkNumpad1, 0}});
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file editor.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result =
        RunHeadlessProgram(KEL_PROGRAM, {"-editor", "ci.cfg"}, m_dir.Path(), frames.c_str(), 240, "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    // Columns 6 to 9 were painted; the brush's repair may reach one more
    // tile each side, never further.
    const std::vector<int32_t> after = StrokeRowFloors();
    for (int32_t column = 6; column <= 9; ++column)
        EXPECT_TRUE(IsWaterPicture(after[size_t(column - 4)])) << "column " << column << ": " << after[size_t(column - 4)];
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[7], before[7]);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kTerrainGoldenFile);
}

} // namespace

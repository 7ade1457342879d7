// The Terrain Editor in the running program on the sample tree, started
// with "-editor": keypad 1 selects it and its Tile Group Window shows the
// sample's terrains. Sand is chosen in the window and painted with a 4 × 4
// brush (keypad '*'); then water is chosen, a right click closes the window,
// and a stroke of the 2 × 2 brush (keypad '/') paints water into the sand,
// whose edges the brush turns into shore tiles; File and Save write the world. Every
// shown frame is compared with golden/, and the saved world file holds the
// painted tiles.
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
constexpr int kTerrainFrames = 52;
constexpr int kTerrainVkNumpad1 = 0x61;
constexpr int kTerrainVkMultiply = 0x6A;
constexpr int kTerrainVkDivide = 0x6F;
// The palette's items lie 64 pixels apart: sand is terrain 3, water 4.
constexpr int32_t kPaletteX = 40, kSandY = 3 * 64 + 24, kWaterY = 4 * 64 + 24;
// A 4 × 4 sand stroke over tiles 6 to 11 of rows 4 to 7, then a 2 × 2
// water stroke over tiles 7 to 9 of rows 5 and 6.
constexpr int32_t kSandStrokeY = 300;
constexpr int32_t kWaterStrokeY = 330;
constexpr int32_t kWaterRow = kWaterStrokeY / 64;
constexpr int32_t kFileX = 18, kTerrainBarY = 7, kSaveY = 22;

struct TTerrainStep {
    int frame;
    int32_t x, y;
    bool left;
    bool right;
};
constexpr TTerrainStep kTerrainSteps[] = {
    {0, 400, 200, false, false},
    {5, kPaletteX, kSandY, false, false},
    {6, kPaletteX, kSandY, true, false},
    {7, kPaletteX, kSandY, false, false},
    {8, 400, 200, false, false},
    {12, 400, kSandStrokeY, false, false},
    {13, 400, kSandStrokeY, true, false},
    {15, 464, kSandStrokeY, true, false},
    {17, 528, kSandStrokeY, true, false},
    {19, 528, kSandStrokeY, false, false},
    {23, kPaletteX, kWaterY, false, false},
    {24, kPaletteX, kWaterY, true, false},
    {25, kPaletteX, kWaterY, false, false},
    {27, kPaletteX, kWaterY, false, true},
    {28, kPaletteX, kWaterY, false, false},
    {30, 464, kWaterStrokeY, false, false},
    {31, 464, kWaterStrokeY, true, false},
    {33, 528, kWaterStrokeY, true, false},
    {35, 528, kWaterStrokeY, false, false},
    {39, kFileX, kTerrainBarY, false, false},
    {40, kFileX, kTerrainBarY, true, false},
    {41, kFileX, kTerrainBarY, false, false},
    {43, kFileX, kSaveY, false, false},
    {44, kFileX, kSaveY, true, false},
    {45, kFileX, kSaveY, false, false},
    {47, 400, 200, false, false},
};

// Keypad 1 selects the module; keypad '*' three times makes the brush
// 4 × 4 and '/' twice 2 × 2, with the pointer over the map.
const std::vector<playback::TPlaybackKey> kTerrainKeys = {
    {3, kTerrainVkNumpad1, 0},  {9, kTerrainVkMultiply, 0}, {10, kTerrainVkMultiply, 0},
    {11, kTerrainVkMultiply, 0}, {21, kTerrainVkDivide, 0}, {22, kTerrainVkDivide, 0},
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

// The floor pictures of the water stroke's row, columns 4 to 12, in the
// world file.
std::vector<int32_t> StrokeRowFloors()
{
    TSampleWorldManagers sample;
    CWorld world(kWorldFile, 64, 64, sample.World());
    std::vector<int32_t> floors;
    for (int32_t column = 4; column <= 12; ++column) {
        TileRecord tile;
        world.ReadTile(column, kWaterRow, &tile);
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
    playback::WritePlayback("editor.rec", kTerrainFrames, TerrainMouse, kTerrainKeys);
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    // Row 5: sand at columns 6 and 10, water between them with sandy
    // shores; the columns beyond the strokes as they were.
    const std::vector<int32_t> after = StrokeRowFloors();
    const auto at = [&](int32_t column) { return after[size_t(column - 4)]; };
    EXPECT_EQ(at(6), 3);
    EXPECT_EQ(at(10), 3);
    bool shore = false;
    for (int32_t column = 7; column <= 9; ++column) {
        EXPECT_TRUE(IsWaterPicture(at(column))) << "column " << column << ": " << at(column);
        shore = shore || at(column) != 2;
    }
    EXPECT_TRUE(shore) << "the water meets sand";
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[8], before[8]);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kTerrainGoldenFile);
}

} // namespace

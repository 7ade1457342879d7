// Terrain from a sketch in the running program on the sample tree, started
// with "-editor": keypad 1 selects the Terrain Editor and a right click
// closes its Tile Group Window; World, Goto... and Position take the view to
// the lower world by a position typed into its window and "OK"; Extra and
// "Generate Terrain" paint the sample's sketch "editor\map_sketch.tga" (a
// small dungeon) there, and File and Save write the world. Every shown frame
// is compared with golden/, and the saved world file holds the dungeon's
// floors.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include "editor/TerrainSketch.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kSketchGoldenFile = "editor_sketch_frames.txt";
constexpr int kSketchFrames = 66;
constexpr int kSketchVkNumpad1 = 0x61;
// The Tile Group Window's first item (a right click closes the window).
constexpr int32_t kSkPaletteX = 40, kSkPaletteY = 24;
constexpr int32_t kSkBarY = 7, kSkFileX = 18, kSkWorldX = 56, kSkExtraX = 158;
constexpr int32_t kSkGotoX = 70, kSkGotoY = 102, kSkPositionX = 230, kSkPositionY = 102;
// The input window's text field.
constexpr int32_t kSkInputX = 200, kSkInputY = 54, kSkInputOkX = 75, kSkInputOkY = 89;
constexpr int32_t kSkGenerateX = 190, kSkGenerateY = 128;
constexpr int32_t kSkSaveY = 22;
// The typed position: the dungeon fills tiles 1 to 10 of rows 513 to 519;
// the view's origin becomes (0, 32756).
constexpr char kSkPosition[] = "400X33056";
constexpr int kSkTypeFrame = 26;
// The tiles the sketch may paint: its dungeon lies in pixel columns 1 to 9
// and rows 1 to 6, and each pixel paints 2 × 2 tiles.
constexpr int32_t kSkColumns = 16, kSkRows = 12;

struct TSketchStep {
    int frame;
    bool down;
    int32_t x, y;
    bool right = false;
};

constexpr TSketchStep kSketchSteps[] = {
    {0, false, 400, 300},
    {5, false, kSkPaletteX, kSkPaletteY},
    {7, false, kSkPaletteX, kSkPaletteY, true},
    {8, false, kSkPaletteX, kSkPaletteY},
    {10, false, kSkWorldX, kSkBarY},    {11, true, kSkWorldX, kSkBarY},    {12, false, kSkWorldX, kSkBarY},
    {14, false, kSkGotoX, kSkGotoY},    {15, true, kSkGotoX, kSkGotoY},    {16, false, kSkGotoX, kSkGotoY},
    {18, false, kSkPositionX, kSkPositionY}, {19, true, kSkPositionX, kSkPositionY},
    {20, false, kSkPositionX, kSkPositionY},
    {22, false, kSkInputX, kSkInputY}, {23, true, kSkInputX, kSkInputY}, {24, false, kSkInputX, kSkInputY},
    {36, false, kSkInputOkX, kSkInputOkY}, {37, true, kSkInputOkX, kSkInputOkY}, {38, false, kSkInputOkX, kSkInputOkY},
    {42, false, kSkExtraX, kSkBarY},    {43, true, kSkExtraX, kSkBarY},    {44, false, kSkExtraX, kSkBarY},
    {46, false, kSkGenerateX, kSkGenerateY}, {47, true, kSkGenerateX, kSkGenerateY},
    {48, false, kSkGenerateX, kSkGenerateY},
    {52, false, kSkFileX, kSkBarY},     {53, true, kSkFileX, kSkBarY},     {54, false, kSkFileX, kSkBarY},
    {56, false, kSkFileX, kSkSaveY},    {57, true, kSkFileX, kSkSaveY},    {58, false, kSkFileX, kSkSaveY},
    {60, false, 400, 560},
};

std::vector<playback::TPlaybackKey> SketchRunKeys()
{
    std::vector<playback::TPlaybackKey> keys = {{3, kSketchVkNumpad1, 0}};
    int frame = kSkTypeFrame;
    for (const char* c = kSkPosition; *c; ++c)
        keys.push_back({frame++, *c, 0});
    return keys;
}

// The floor pictures of the tiles the sketch may paint, a row a line.
std::string SketchAreaFloors(const char* file)
{
    TSampleWorldManagers sample;
    CWorld world(file, 64, 64, sample.World());
    std::string text;
    for (int32_t row = 0; row < kSkRows; ++row) {
        for (int32_t column = 0; column < kSkColumns; ++column) {
            TileRecord tile;
            world.ReadTile(column, kSketchFirstRow + row, &tile);
            text += std::to_string(tile.floor) + " ";
        }
        text += "\n";
    }
    return text;
}

// What the sketch paints over `before`: pixels are painted row by row, each
// with a brush of 2 × 2 from its tile, and the dungeon's terrains meet
// without transitions, so a tile shows the last of the pixels (x - 1 to x,
// y - 1 to y) in painting order that has a sketch colour: its terrain's one
// floor picture.
std::string PaintedFloors(const std::string& before)
{
    const std::vector<uint8_t> pixels = SampleSketchPixels();
    const auto colourAt = [&](int32_t column, int32_t row) {
        if (column < 0 || row < 0 || row >= kSampleSketchRows)
            return -1;
        const uint8_t* pixel = &pixels[(size_t(row) * kSketchWidth + size_t(column)) * 3];
        for (int n = 0; n < kSketchColourCount; ++n)
            if (pixel[0] == kSketchColourTable[n].blue && pixel[1] == kSketchColourTable[n].green &&
                pixel[2] == kSketchColourTable[n].red)
                return n;
        return -1;
    };
    std::vector<std::string> floors;
    size_t at = 0;
    while (at < before.size()) {
        const size_t end = before.find_first_of(" \n", at);
        if (end > at)
            floors.push_back(before.substr(at, end - at));
        at = end + 1;
    }
    std::string text;
    for (int32_t row = 0; row < kSkRows; ++row) {
        for (int32_t column = 0; column < kSkColumns; ++column) {
            std::string floor = floors[size_t(row * kSkColumns + column)];
            for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}) {
                const int colour = colourAt(column + dx, row + dy);
                if (colour >= 0) {
                    floor = std::to_string(kSampleDungeonTileFirst + colour);
                    break;
                }
            }
            text += floor + " ";
        }
        text += "\n";
    }
    return text;
}

TEST_F(ShellTest, TheTerrainEditorPaintsTheLowerWorldFromTheSketchAndSavesIt)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::string before = SketchAreaFloors(kWorldFile);
    const std::string painted = PaintedFloors(before);
    ASSERT_NE(painted, before) << "the sketch paints the area";
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback(
        "editor.rec", kSketchFrames, [](int frame) { return playback::StepMouse(kSketchSteps, frame); },
        SketchRunKeys());
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    EXPECT_EQ(SketchAreaFloors(kNewWorldFile), painted);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kSketchGoldenFile);
}

} // namespace

// A world builder's first map, in the running program on the sample tree:
// the editor ("-editor") scrolls to the village with a right drag; keypad 1
// selects the Terrain Editor, sand is chosen in its Tile Group Window (a
// right click closes it) and a stroke paints a sand path west of the village;
// the brush re-fits the village's tiles and finds each fitting as it is, so
// none changes and none gets the error cover. Keypad 0 leaves each module:
// keypad 5 and + take the tree in hand and a click plants it south of the
// path; keypad 2, + and P drag a stone wall north of it; keypad 6 and a
// level drag select a row of cells south of the hero's start, which keypad +
// raises three steps; File, Save writes the world. A new game on the same
// tree then unpacks that world: its working files hold the path, the tree,
// the wall and the raised cells, and its first frames show them. Every shown
// frame of both runs is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/CellManager.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kBuildEditorGoldenFile = "editor_builds_frames.txt";
constexpr const char* kBuildGameGoldenFile = "editor_builds_game_frames.txt";
constexpr int kBuildEditorFrames = 92;
constexpr int kBuildGameFrames = 12;
constexpr int kBuildVkNumpad0 = 0x60;
constexpr int kBuildVkNumpad1 = 0x61;
constexpr int kBuildVkNumpad2 = 0x62;
constexpr int kBuildVkNumpad5 = 0x65;
constexpr int kBuildVkNumpad6 = 0x66;
constexpr int kBuildVkAdd = 0x6B;

// After the right drag the view's origin is world (1000, 1000): a screen
// point is the world point less 1000 in both directions.
constexpr int32_t kBuildOrigin = 1000;
// The sand stroke along tiles 17 to 19 of row 22; the tree's click; the
// wall's drag; the level drag over the cells south of the hero's start.
constexpr int32_t kBuildPathY = 460, kBuildPathX1 = 150, kBuildPathX2 = 278;
constexpr int32_t kBuildPathRow = 22, kBuildPathFirst = 17, kBuildPathLast = 19;
constexpr int32_t kBuildTreeX = 200, kBuildTreeY = 540;
constexpr int32_t kBuildWallY = 330, kBuildWallX1 = 100, kBuildWallX2 = 292;
constexpr int32_t kBuildRaiseY = 520, kBuildRaiseX1 = 430, kBuildRaiseX2 = 490;
// The palette's sand; the command bar's File and its Save.
constexpr int32_t kBuildPaletteX = 40, kBuildSandY = 3 * 64 + 24;
constexpr int32_t kBuildBarY = 7, kBuildFileX = 18;
constexpr int32_t kBuildSaveY = 22;
constexpr int32_t kBuildSampleSand = 3;
constexpr int32_t kBuildSampleTree = 0;
constexpr int32_t kBuildSampleWallRun = 3;

enum class EBuildAct { Rest, Press, Held, Released, RightHeld };
struct TBuildStep {
    int frame;
    EBuildAct act;
    int32_t x, y;
    // Where the left button went down, for a held or released button.
    int32_t pressX = 0, pressY = 0;
};

void AddBuildPress(std::vector<TBuildStep>& steps, int frame, int32_t x, int32_t y)
{
    steps.push_back({frame - 2, EBuildAct::Rest, x, y});
    steps.push_back({frame, EBuildAct::Press, x, y});
    steps.push_back({frame + 1, EBuildAct::Rest, x, y});
}

// A drag of the left button from x1 to x2 along a row, in steps of a
// quarter, from `frame` on.
void AddBuildDrag(std::vector<TBuildStep>& steps, int frame, int32_t x1, int32_t x2, int32_t y, bool release)
{
    for (int step = 0; step <= 4; ++step)
        steps.push_back({frame + step, EBuildAct::Held, x1 + (x2 - x1) * step / 4, y, x1, y});
    if (release)
        steps.push_back({frame + 6, EBuildAct::Released, x2, y, x1, y});
    steps.push_back({frame + 7, EBuildAct::Rest, x2, y});
}

std::vector<TBuildStep> BuildSteps()
{
    std::vector<TBuildStep> steps = {{0, EBuildAct::Rest, 400, 300},
                                     {1, EBuildAct::RightHeld, 400, 300},
                                     {2, EBuildAct::RightHeld, 600, 500},
                                     {4, EBuildAct::Rest, 400, 300}};
    AddBuildPress(steps, 10, kBuildPaletteX, kBuildSandY);
    steps.push_back({13, EBuildAct::RightHeld, kBuildPaletteX, kBuildSandY});
    steps.push_back({14, EBuildAct::Rest, kBuildPathX1, kBuildPathY});
    AddBuildDrag(steps, 18, kBuildPathX1, kBuildPathX2, kBuildPathY, false);
    steps.push_back({35, EBuildAct::Rest, kBuildTreeX, kBuildTreeY});
    AddBuildPress(steps, 40, kBuildTreeX, kBuildTreeY);
    steps.push_back({43, EBuildAct::Rest, kBuildWallX1, kBuildWallY});
    AddBuildDrag(steps, 50, kBuildWallX1, kBuildWallX2, kBuildWallY, true);
    steps.push_back({63, EBuildAct::Rest, kBuildRaiseX1, kBuildRaiseY});
    steps.push_back({64, EBuildAct::Press, kBuildRaiseX1, kBuildRaiseY});
    steps.push_back(
        {65, EBuildAct::Held, (kBuildRaiseX1 + kBuildRaiseX2) / 2, kBuildRaiseY, kBuildRaiseX1, kBuildRaiseY});
    steps.push_back({66, EBuildAct::Held, kBuildRaiseX2, kBuildRaiseY, kBuildRaiseX1, kBuildRaiseY});
    steps.push_back({67, EBuildAct::Rest, kBuildRaiseX2, kBuildRaiseY});
    AddBuildPress(steps, 76, kBuildFileX, kBuildBarY);
    AddBuildPress(steps, 81, kBuildFileX, kBuildSaveY);
    steps.push_back({86, EBuildAct::Rest, 400, 150});
    return steps;
}

TMouseState BuildMouse(const std::vector<TBuildStep>& steps, int frame)
{
    const TBuildStep* step = &steps[0];
    for (const TBuildStep& s : steps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    switch (step->act) {
    case EBuildAct::Rest:
        break;
    case EBuildAct::Press:
        if (step->frame == frame) {
            mouse.leftDown = 1;
            mouse.leftDownX = step->x;
            mouse.leftDownY = step->y;
        }
        break;
    case EBuildAct::Held:
        mouse = playback::DraggedTo(step->pressX, step->pressY, step->x, step->y);
        break;
    case EBuildAct::Released:
        if (step->frame == frame)
            mouse = playback::ReleasedAt(step->pressX, step->pressY, step->x, step->y);
        break;
    case EBuildAct::RightHeld:
        mouse.rightHeld = 1;
        break;
    }
    return mouse;
}

// Keypad 0 leaves a module before the next is chosen.
const std::vector<playback::TPlaybackKey> kBuildKeys = {
    {5, kBuildVkNumpad1, 0},  {36, kBuildVkNumpad0, 0}, {37, kBuildVkNumpad5, 0}, {38, kBuildVkAdd, 0},
    {44, kBuildVkNumpad0, 0}, {45, kBuildVkNumpad2, 0}, {46, kBuildVkAdd, 0},     {47, 'P', 0},
    {60, kBuildVkNumpad0, 0}, {62, kBuildVkNumpad6, 0}, {70, kBuildVkAdd, 0},     {71, kBuildVkAdd, 0},
    {72, kBuildVkAdd, 0},
};

// What the world files of the working folder hold where the map was built.
struct TBuiltMap {
    std::vector<int32_t> pathFloors;
    std::vector<int32_t> trees;
    std::vector<int32_t> walls;
    std::vector<int32_t> raised;
    // Floor and cover of the village's tiles, row by row.
    std::vector<std::pair<int32_t, int32_t>> village;
};

int32_t BuildWorldX(int32_t screenX)
{
    return kBuildOrigin + screenX;
}

int32_t BuildWorldY(int32_t screenY)
{
    return kBuildOrigin + screenY;
}

// The floors of the stroke's tiles, the trees near the tree's point and
// every wall piece (the objects' positions, x and y packed in one word), and
// the floor heights of the raised row's cells.
TBuiltMap ReadBuiltMap(const char* suffix)
{
    TBuiltMap map;
    TSampleWorldManagers sample;
    CWorld world((std::string("dynamic\\world.") + suffix).c_str(), 64, 64, sample.World());
    for (int32_t column = kBuildPathFirst - 1; column <= kBuildPathLast + 1; ++column) {
        TileRecord tile;
        world.ReadTile(column, kBuildPathRow, &tile);
        map.pathFloors.push_back(tile.floor);
    }
    for (int32_t row = kSampleFloorRow; row < kSampleFloorRow + kSampleFloorSize; ++row)
        for (int32_t column = kSampleFloorColumn; column < kSampleFloorColumn + kSampleFloorSize; ++column) {
            TileRecord tile;
            world.ReadTile(column, row, &tile);
            map.village.emplace_back(tile.floor, tile.cover);
        }
    for (const ExternalObjectInfo& record : playback::ReadSavedObjects(std::string("dynamic/objects.") + suffix)) {
        if (IsFreeRecord(record))
            continue;
        const int32_t x = record.x, y = record.y;
        if (record.parent == kBuildSampleTree && std::abs(x - BuildWorldX(kBuildTreeX)) < 100 &&
            std::abs(y - BuildWorldY(kBuildTreeY)) < 140)
            map.trees.push_back(x << 16 | y);
        if (record.parent == kBuildSampleWallRun)
            map.walls.push_back(x << 16 | y);
    }
    CCellManager& cells = *sample.cells;
    cells.Load((std::string("dynamic\\height.") + suffix).c_str());
    const int32_t y = BuildWorldY(kBuildRaiseY);
    for (int32_t x = BuildWorldX(kBuildRaiseX1) - 64; x <= BuildWorldX(kBuildRaiseX2) + 64; x += 32)
        map.raised.push_back(cells.CellAt(CellU(x, y), CellV(y)).floorHeight);
    return map;
}

TEST_F(ShellTest, TheEditorBuildsAMapThatTheNewGameLoadsAndShows)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const TBuiltMap before = ReadBuiltMap("000");
    WriteImplementation(kHeadlessLibrary);
    const std::vector<TBuildStep> steps = BuildSteps();
    playback::WritePlayback(
        "build.rec", kBuildEditorFrames, [&](int frame) { return BuildMouse(steps, frame); }, kBuildKeys);
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "build.rec", "", "build.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("build.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kBuildEditorGoldenFile);

    // A new game on the tree: the world it unpacks from the game file.
    std::filesystem::remove_all("frames");
    playback::WritePlayback("game.rec", kBuildGameFrames, [](int) { return playback::RestingAt(20, 20); }, {});
    const ProgramResult game = playback::RunPlayback(m_dir.Path(), "game.rec", "", "game.err");
    ASSERT_TRUE(game.exited) << "the game did not end by itself";
    EXPECT_EQ(game.exitCode, 0) << ReadWholeFile("game.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kBuildGameGoldenFile);

    const TBuiltMap after = ReadBuiltMap("000");
    // The path: sand on the stroke's tiles, where there was none.
    ASSERT_EQ(after.pathFloors.size(), before.pathFloors.size());
    for (size_t n = 1; n + 1 < after.pathFloors.size(); ++n) {
        EXPECT_NE(before.pathFloors[n], kBuildSampleSand) << "tile " << kBuildPathFirst + int32_t(n) - 1;
        EXPECT_EQ(after.pathFloors[n], kBuildSampleSand) << "tile " << kBuildPathFirst + int32_t(n) - 1;
    }
    // The stroke re-fitted the village's tiles: each fitted as it was.
    EXPECT_EQ(after.village, before.village);
    for (const auto& [floor, cover] : after.village)
        EXPECT_NE(cover, kSampleErrorTile) << "floor " << floor;
    EXPECT_EQ(after.trees.size(), before.trees.size() + 1) << "the planted tree";
    // The wall's pieces: new records of the wall piece in a row along the
    // drag (the pieces snap to the grid, up and left of the pointer).
    std::vector<int32_t> pieces;
    for (const int32_t piece : after.walls)
        if (std::find(before.walls.begin(), before.walls.end(), piece) == before.walls.end())
            pieces.push_back(piece);
    ASSERT_GE(pieces.size(), 3u) << "the wall's pieces";
    for (const int32_t piece : pieces) {
        EXPECT_EQ(piece & 0xFFFF, pieces[0] & 0xFFFF) << "one row";
        EXPECT_GE(piece >> 16, BuildWorldX(kBuildWallX1) - 64);
        EXPECT_LE(piece >> 16, BuildWorldX(kBuildWallX2) + 64);
        EXPECT_LE(std::abs((piece & 0xFFFF) - BuildWorldY(kBuildWallY)), 128);
    }
    int32_t raised = 0;
    for (size_t n = 0; n < after.raised.size(); ++n) {
        EXPECT_EQ(before.raised[n], 0);
        raised += after.raised[n] == 3 ? 1 : 0;
    }
    EXPECT_GE(raised, 2) << "the raised cells";
}

} // namespace

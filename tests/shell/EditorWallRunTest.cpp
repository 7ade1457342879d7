// The wall editor and the roof editor in the running program on the sample
// tree. Walls: keypad 2 selects the wall editor, numpad + the sample's
// "stone" wall type, P the draw mode; a wall is dragged with the mouse and
// File, Save writes the world. The stone runs (two double runs of the wall
// piece, each piece 64 long) and the barrel posts at both ends stand in the
// saved world.
// Roofs: on the two-map game, Mode, "Roof Mode" selects the roof editor; the
// sample roof is selected with a click, raised by one with M and Page Down,
// and Extra, "Save roofs" writes dat\roofs.txt with it. Every shown frame is compared with
// golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "objects/ObjectManager.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kEditorWallGoldenFile = "editor_wall_frames.txt";
constexpr const char* kEditorRoofGoldenFile = "editor_roof_frames.txt";
constexpr int kEditorWallFrames = 34;
constexpr int kEditorRoofFrames = 34;
constexpr int kWallVkNumpad2 = 0x62;
constexpr int kWallVkAdd = 0x6B;
constexpr int kWallVkNext = 0x22;
constexpr int32_t kWallRunPiece = 3;
constexpr int32_t kSampleBarrel = 1;

// The drag from (300, 300) to (556, 300), then File and Save.
constexpr int32_t kWallDragX1 = 300, kWallDragX2 = 556, kWallDragY = 300;
constexpr int32_t kWallBarFileX = 18, kWallBarRowY = 7, kWallBarSaveX = 30, kWallBarSaveY = 22;
constexpr int kWallPress = 10, kWallRelease = 16;

struct TWallStep {
    int frame;
    int32_t x, y;
    bool left;
    bool right = false;
};
constexpr TWallStep kWallMenuSteps[] = {
    {20, kWallBarFileX, kWallBarRowY, false}, {21, kWallBarFileX, kWallBarRowY, true}, {22, kWallBarFileX, kWallBarRowY, false},
    {24, kWallBarSaveX, kWallBarSaveY, false}, {25, kWallBarSaveX, kWallBarSaveY, true}, {26, kWallBarSaveX, kWallBarSaveY, false},
    {28, 400, 450, false},
};

TMouseState WallStepMouse(const TWallStep* steps, size_t count, int frame, TMouseState before)
{
    const TWallStep* step = nullptr;
    for (size_t i = 0; i < count; ++i)
        if (steps[i].frame <= frame)
            step = &steps[i];
    if (!step)
        return before;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    mouse.rightHeld = step->right ? 1 : 0;
    if (step->left && step->frame == frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

TMouseState EditorWallMouse(int frame)
{
    if (frame < kWallPress)
        return playback::RestingAt(kWallDragX1, kWallDragY);
    if (frame < kWallRelease) {
        const int32_t step = std::min(frame - kWallPress, 4);
        const int32_t x = kWallDragX1 + (kWallDragX2 - kWallDragX1) * step / 4;
        TMouseState mouse = playback::DraggedTo(kWallDragX1, kWallDragY, x, kWallDragY);
        return mouse;
    }
    return WallStepMouse(kWallMenuSteps, std::size(kWallMenuSteps), frame,
                     playback::RestingAt(kWallDragX2, kWallDragY));
}

// The objects of a type in the saved world's window round a point:
// absolute positions, sorted. The save's world and object files (the
// ".001" set) take the place of the working files first.
std::vector<std::pair<int32_t, int32_t>> SavedObjectsOfType(int32_t type, int32_t x, int32_t y)
{
    for (const char* name : {"world", "objects", "extfree"})
        std::filesystem::copy_file(std::string("dynamic/") + name + ".001", std::string("dynamic/") + name + ".000",
                                   std::filesystem::copy_options::overwrite_existing);
    TSampleWorldManagers sample;
    CWorld world(kWorldFile, 64, 64, sample.World());
    world.CenterOn(std::max(0, x - 1024), std::max(0, y - 1024));
    std::vector<std::pair<int32_t, int32_t>> found;
    for (int32_t i = 0; i < sample.objects->InstanceCount(); ++i) {
        const CObjectInstance* instance = sample.objects->Instance(i);
        if (instance->parent == type)
            found.emplace_back(world.ViewOriginX() + instance->x, world.ViewOriginY() + instance->y);
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(ShellTest, TheWallEditorBuildsADraggedWallAndTheWorldKeepsIt)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    const std::vector<playback::TPlaybackKey> keys = {{3, kWallVkNumpad2, 0}, {5, kWallVkAdd, 0}, {7, 'P', 0}};
    const std::vector<ExternalObjectInfo> before =
        playback::RecordsOfType(playback::ReadSavedObjects("dynamic/objects.000"), kWallRunPiece);
    playback::WritePlayback("wall.rec", kEditorWallFrames, EditorWallMouse, keys);
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "wall.rec", "", "wall.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("wall.err");

    // The new wall pieces' records: four on one row, one after another
    // (the sample's piece is 64 long: each starts 64 after the last).
    std::vector<ExternalObjectInfo> pieces =
        playback::RecordsOfType(playback::ReadSavedObjects("dynamic/objects.000"), kWallRunPiece);
    ASSERT_EQ(pieces.size(), before.size() + 4);
    pieces.erase(pieces.begin(), pieces.begin() + std::ptrdiff_t(before.size()));
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    for (size_t n = 1; n < pieces.size(); ++n) {
        EXPECT_EQ(pieces[n].y, pieces[0].y);
        EXPECT_EQ(pieces[n].x, pieces[0].x + 64 * n);
    }

    // The saved world holds them, with a barrel post at each end.
    const int32_t x = pieces[0].x;
    const int32_t y = pieces[0].y;
    const auto walls = SavedObjectsOfType(kWallRunPiece, x, y);
    for (const ExternalObjectInfo& piece : pieces)
        EXPECT_NE(std::find(walls.begin(), walls.end(), std::pair<int32_t, int32_t>(piece.x, piece.y)), walls.end())
            << piece.x << "," << piece.y;
    // A post at each end, on the pieces' row: one ending where the first
    // piece starts, one starting where the last piece ends (the drag's
    // end). A barrel's box lies 4 right of its picture and 38 below it,
    // 24 long; a piece's 63 below its picture.
    std::vector<std::pair<int32_t, int32_t>> posts;
    for (const auto& [bx, by] : SavedObjectsOfType(kSampleBarrel, x, y))
        if (by >= y - 32 && by <= y + 32 && bx >= x - 64 && bx <= x + 320)
            posts.emplace_back(bx, by);
    const int32_t row = y + 63 - 38;
    EXPECT_EQ(posts, (std::vector<std::pair<int32_t, int32_t>>{{x - 1 - 24 - 4, row}, {x + 4 * 64 - 4, row}}));

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEditorWallGoldenFile);
}

// Mode, "Roof Mode"; a right drag moves the view 1000 units right and
// down (500 a frame); a click on the sample roof selects it; M, Page Down
// and A raise it by one; Extra, "Save roofs".
constexpr int32_t kWallBarModeX = 108, kRoofModeX = 130, kRoofModeY = 166;
constexpr int32_t kWallBarExtraX = 158, kSaveRoofsX = 180, kSaveRoofsY = 37;
// The sample roof's corner (1328, 1312) less the view's (1000, 1000), and a
// point inside it.
constexpr int32_t kRoofClickX = 328 + 20, kRoofClickY = 312 + 20;
constexpr TWallStep kRoofSteps[] = {
    {0, 400, 450, false},
    {4, kWallBarModeX, kWallBarRowY, false}, {5, kWallBarModeX, kWallBarRowY, true}, {6, kWallBarModeX, kWallBarRowY, false},
    {8, kRoofModeX, kRoofModeY, false},  {9, kRoofModeX, kRoofModeY, true},  {10, kRoofModeX, kRoofModeY, false},
    {12, 400, 300, false, true}, {13, 600, 500, false, true}, {15, 600, 500, false},
    {17, kRoofClickX, kRoofClickY, false}, {18, kRoofClickX, kRoofClickY, true}, {19, kRoofClickX, kRoofClickY, false},
    {26, kWallBarExtraX, kWallBarRowY, false},   {27, kWallBarExtraX, kWallBarRowY, true},   {28, kWallBarExtraX, kWallBarRowY, false},
    {30, kSaveRoofsX, kSaveRoofsY, false}, {31, kSaveRoofsX, kSaveRoofsY, true}, {32, kSaveRoofsX, kSaveRoofsY, false},
    {34, 400, 450, false},
};

TMouseState EditorRoofMouse(int frame)
{
    return WallStepMouse(kRoofSteps, std::size(kRoofSteps), frame, playback::RestingAt(400, 450));
}

TEST_F(ShellTest, TheRoofEditorRaisesTheSampleRoofAndSavesTheRoofFile)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    const std::string before = ReadWholeFile("dat/roofs.txt");
    const std::vector<playback::TPlaybackKey> keys = {{21, 'M', 0}, {22, kWallVkNext, 0}, {23, 'A', 0}};
    playback::WritePlayback("roof.rec", kEditorRoofFrames, EditorRoofMouse, keys);
    WriteTextFile("ci.cfg", std::string("width 800\nheight 600\nmacro play\nmacro file roof.rec\ngame ") +
                                kSampleMapSwitchGame + "\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result =
        RunHeadlessProgram(KEL_PROGRAM, {"-editor", "ci.cfg"}, m_dir.Path(), frames.c_str(), 240, "roof.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("roof.err");

    // The sample roof one higher, the other roofs as they were.
    const std::string after = ReadWholeFile("dat/roofs.txt");
    const std::string was = "worldx 1328 worldy 1312 worldheight 64 map 0";
    const std::string now = "worldx 1328 worldy 1312 worldheight 65 map 0";
    ASSERT_NE(before.find(was), std::string::npos) << before;
    EXPECT_NE(after.find(now), std::string::npos) << after;
    std::string expected = before;
    expected.replace(expected.find(was), was.size(), now);
    EXPECT_EQ(after, expected);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEditorRoofGoldenFile);
}

} // namespace

// The region editor in the running program on the sample tree, started with
// "-editor" and driven by recorded input: keypad 7 selects the region
// module; "Create Region" from the command bar's "Extra" menu, three clicks
// outline a region and "Select Region" makes it; "Save Regions" writes
// "dat\region.000"; a click selects the new region and "Region Screenshot"
// at low quality writes its picture. The region file is read back by the
// game's reader, the picture by libpng; every shown frame is compared with
// golden/. Then, on the same tree, the egg editor places and saves an egg.
#include "WorldPlayback.h"
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "editor/EditorMapView.h"
#include "editor/EggEditor.h"
#include "graphics/GoldenPng.h"
#include "shell/GameWiring.h"
#include "support/SampleTree.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kRegionGoldenFile = "editor_region_frames.txt";
constexpr int kRegionFrames = 60;
constexpr int kVkNumpad7 = 0x67;

// The bar's "Extra" and the rows of its menu.
constexpr int32_t kExtraX = 150, kBarY = 8;
constexpr int32_t kMenuX = 170;
constexpr int32_t RowY(int row)
{
    return 19 + 13 * row;
}
constexpr int kCreateRow = 0, kSelectRow = 3, kShotRow = 12, kSaveRow = 21;
constexpr int32_t kShotLowX = 330;
// The outline's corners on the screen, and a point inside.
constexpr int32_t kCorners[3][2] = {{300, 250}, {470, 260}, {380, 390}};
constexpr int32_t kInsideX = 380, kInsideY = 300;

struct TRegionStep {
    int frame;
    int32_t x, y;
    bool press;
};
constexpr TRegionStep kRegionSteps[] = {
    {0, 400, 300, false},
    {4, kExtraX, kBarY, false},       {5, kExtraX, kBarY, true},         {6, kExtraX, kBarY, false},
    {8, kMenuX, RowY(kCreateRow), false}, {9, kMenuX, RowY(kCreateRow), true}, {10, kMenuX, RowY(kCreateRow), false},
    {12, kCorners[0][0], kCorners[0][1], false}, {13, kCorners[0][0], kCorners[0][1], true},
    {14, kCorners[1][0], kCorners[1][1], false}, {15, kCorners[1][0], kCorners[1][1], true},
    {16, kCorners[2][0], kCorners[2][1], false}, {17, kCorners[2][0], kCorners[2][1], true},
    {18, kCorners[2][0], kCorners[2][1], false},
    {20, kExtraX, kBarY, false},      {21, kExtraX, kBarY, true},        {22, kExtraX, kBarY, false},
    {24, kMenuX, RowY(kSelectRow), false}, {25, kMenuX, RowY(kSelectRow), true}, {26, kMenuX, RowY(kSelectRow), false},
    {28, kExtraX, kBarY, false},      {29, kExtraX, kBarY, true},        {30, kExtraX, kBarY, false},
    {32, kMenuX, RowY(kSaveRow), false}, {33, kMenuX, RowY(kSaveRow), true}, {34, kMenuX, RowY(kSaveRow), false},
    {36, kInsideX, kInsideY, false},  {37, kInsideX, kInsideY, true},    {38, kInsideX, kInsideY, false},
    {40, kExtraX, kBarY, false},      {41, kExtraX, kBarY, true},        {42, kExtraX, kBarY, false},
    {44, kMenuX, RowY(kShotRow), false}, {45, kMenuX, RowY(kShotRow), true}, {46, kMenuX, RowY(kShotRow), false},
    {48, kShotLowX, RowY(kShotRow), false}, {49, kShotLowX, RowY(kShotRow), true},
    {50, kShotLowX, RowY(kShotRow), false}, {52, 400, 300, false},
};

TMouseState RegionMouse(int frame)
{
    const TRegionStep* step = &kRegionSteps[0];
    for (const TRegionStep& s : kRegionSteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    if (step->press && step->frame == frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

// The shell lets the egg editor start only in a world of several maps; the
// sample world is one map, so the module is made here on the sample tree
// with the program's wiring: a class is chosen, an egg placed with a click
// and saved with "Save Eggs", and the files are read back by the game's
// readers.
void PlaceAndSaveAnEgg()
{
    InstallGameWiring();
    CEggManager eggs;
    ASSERT_TRUE(eggs.Load(kEggsFile, false, false));
    const int32_t before = eggs.Count();
    CEggManager* const oldEggs = std::exchange(g_EggManager, &eggs);
    CLocationList points(kLocationGeneration, "dat\\location.002");
    CLocationList* const oldPoints = std::exchange(g_LocationLists[kLocationGeneration], &points);
    g_MonsterGenerator.Clear();
    g_MonsterGenerator.ReadFile(kMonsterGenFile);
    {
        CEditorMapView view(nullptr);
        view.SetOrigin(1000, 2000);
        CEggEditor editor(&view);
        editor.OnCommand(kEggCmdAddManual);
        editor.SetChosenClass(1);
        EditorMouseRecord mouse;
        mouse.x = 300;
        mouse.y = 200;
        mouse.leftPressed = mouse.leftDown = true;
        editor.OnMouse(mouse);
        editor.OnCommand(kEggCmdSave);
    }
    g_LocationLists[kLocationGeneration] = oldPoints;
    g_EggManager = oldEggs;
    g_MonsterGenerator.Clear();

    CEggManager read;
    ASSERT_TRUE(read.Load(kEggsFile, false, false));
    ASSERT_EQ(read.Count(), before + 1);
    const TEgg& egg = read.Egg(before);
    EXPECT_EQ(egg.x, 1300);
    EXPECT_EQ(egg.y, 2200);
    EXPECT_EQ(egg.classIndex, 1);
    EXPECT_EQ(egg.flags & kEggGenerated, 0u);
}

TEST_F(ShellTest, TheRegionAndEggEditorsSaveTheirFilesOnTheSampleTree)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    CRegionSet before(kRegionStory);
    before.Load("dat\\region.000");
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kRegionFrames, RegionMouse, {{2, kVkNumpad7, 0}});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    // The game's reader finds the new region with its three corners.
    CRegionSet after(kRegionStory);
    after.Load("dat\\region.000");
    ASSERT_EQ(after.Count(), before.Count() + 1);
    const int32_t n = after.Count() - 1;
    EXPECT_EQ(after.At(n).name, "Region " + std::to_string(n));
    EXPECT_EQ(after.VertexCount(n), 3);
    double cx = 0, cy = 0;
    for (int32_t i = 0; i < after.VertexCount(n); ++i) {
        double x = 0, y = 0;
        after.VertexAt(n, i, &x, &y);
        cx += x / 3;
        cy += y / 3;
    }
    EXPECT_TRUE(after.Contains(n, int32_t(cx), int32_t(cy), after.At(n).map));

    const std::string picture = "capture/Region_" + std::to_string(n) + ".png";
    ASSERT_TRUE(std::filesystem::exists(picture));
    const RgbPicture png = ReadPng(picture);
    EXPECT_GT(png.width, 0u);
    EXPECT_GT(png.height, 0u);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kRegionGoldenFile);

    PlaceAndSaveAnEgg();
}

} // namespace

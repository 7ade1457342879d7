// The older edit mode in the program on the sample tree, over a started
// game: the test starts the program in a process of its own the way the
// program's main does, sets the editor flag and the editor kind 1 and runs
// the main loop over a recorded input. Space takes
// the barrel into the mouse, a click places it and a right click lets go; F1 switches to tiles,
// Space paints the cursor tile's floor, a drag and a right click copy a
// block of tiles as a macro that Ctrl+F1 saves as "TileMac.1" and Ctrl + a
// click pastes; back in
// object mode Insert raises the cell under the mouse twice and F10 writes
// the world. The saved macro, world and heights are read back and every
// shown frame is compared with golden/.
#include "EditModeProgram.h"
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include "core/ByteOrder.h"
#include "core/ShellState.h"
#include "shell/EditMode.h"
#include "shell/MainLoop.h"
#include "shell/ProgramEntry.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/CellManager.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditModeGoldenFile = "edit_mode_frames.txt";
constexpr int kEditModeFrames = 40;
constexpr int kEmOlderEditorKind = 1;
// The exit code of a run whose edit mode outlived the shutdown.
constexpr int kEmEditModeKept = 3;
constexpr int kEmBarrel = 1;
constexpr int kEmPaintedTile = 1;
constexpr char kEmSavedWorld[] = "dynamic\\world.001";
constexpr char kEmSavedHeights[] = "dynamic\\height.001";
constexpr char kEmViewFile[] = "view.txt";

struct TEditModeStep {
    int frame;
    bool down;
    int32_t x, y;
    bool held = false;
    bool right = false;
};

// The barrel at (300, 320); the macro's drag over the village from (330,
// 200) to (460, 330), pasted at (74, 330); the raised cell under (400, 400).
constexpr int32_t kEmPlaceX = 300, kEmPlaceY = 320;
constexpr int32_t kEmDragX = 330, kEmDragY = 200, kEmDragEndX = 460, kEmDragEndY = 330;
constexpr int32_t kEmPasteX = 74, kEmPasteY = 330;
constexpr int32_t kEmRaiseX = 400, kEmRaiseY = 400;
constexpr int kEmVkControl = 0x11;
constexpr TEditModeStep kEditModeSteps[] = {
    {0, false, 420, 260},
    {4, true, kEmPlaceX, kEmPlaceY},
    {5, false, kEmPlaceX, kEmPlaceY},
    {6, false, kEmPlaceX, kEmPlaceY, false, true},
    {7, false, 420, 260},
    {14, true, kEmDragX, kEmDragY, true},
    {15, true, 400, 270, true},
    {16, true, kEmDragEndX, kEmDragEndY, true},
    {17, false, kEmDragEndX, kEmDragEndY},
    {19, false, kEmDragEndX, kEmDragEndY, false, true},
    {20, false, 420, 260},
    {23, false, kEmPasteX, kEmPasteY},
    {24, true, kEmPasteX, kEmPasteY},
    {25, false, kEmPasteX, kEmPasteY},
    {27, false, kEmRaiseX, kEmRaiseY},
};

TMouseState EditModeMouse(int frame)
{
    const TEditModeStep* step = &kEditModeSteps[0];
    for (const TEditModeStep& s : kEditModeSteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    if (step->held) {
        mouse.leftDown = 1;
        mouse.leftHeld = 1;
        mouse.leftDownX = kEmDragX;
        mouse.leftDownY = kEmDragY;
    }
    if (step->frame == frame && step->down && !step->held)
        mouse.leftClick = 1;
    if (step->frame == frame && step->right)
        mouse.rightClick = 1;
    return mouse;
}

std::vector<playback::TPlaybackKey> EditModeKeys()
{
    return {
        {2, VK_NUMPAD1, 0},
        {3, VK_SPACE, 0},
        {7, VK_F1, 0},
        {9, VK_NUMPAD1, 0},
        {11, VK_SPACE, 0},
        {21, VK_F1, playback::kCtrl},
        // Ctrl is down for the click that pastes the macro.
        {24, kEmVkControl, playback::kCtrl},
        {26, VK_F1, 0},
        {28, VK_INSERT, 0},
        {30, VK_INSERT, 0},
        {34, VK_F10, 0},
    };
}

// The program as its main runs it, with the older edit mode: never returns.
[[noreturn]] void RunProgramInEditMode(const std::string& runtimeFolder, const std::string& framesFolder)
{
    StartProgramForEditMode(runtimeFolder, framesFolder);
    g_EditorFlag = 1;
    g_EditorSubMode = kEmOlderEditorKind;
    RunMainLoop();
    if (g_EditMode) {
        std::ofstream view(kEmViewFile);
        view << g_EditMode->ViewX() << ' ' << g_EditMode->ViewY() << '\n';
    }
    ShutdownProgram();
    // A later start in this process must not find the old edit mode.
    std::_Exit(g_EditMode ? kEmEditModeKept : g_ExitCode);
}

TEST_F(ShellTest, TheOlderEditModePlacesAnObjectPaintsATileSavesAMacroAndRaisesACell)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editmode.rec", kEditModeFrames, EditModeMouse, EditModeKeys());
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file editmode.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    EXPECT_EXIT(RunProgramInEditMode(m_dir.Path(), frames), testing::ExitedWithCode(0), "");

    int32_t viewX = -1, viewY = -1;
    std::ifstream(kEmViewFile) >> viewX >> viewY;
    ASSERT_GE(viewX, 0) << "the edit mode ran";

    // The macro: the 2 x 2 tiles of the drag, as the saved world has them.
    const Bytes macro = ReadBinaryFile("TileMac.1");
    ASSERT_EQ(macro.size(), 8u + 4u * 136u);
    EXPECT_EQ(GetLE32(&macro[0]), 2);
    EXPECT_EQ(GetLE32(&macro[4]), 2);

    TSampleWorldManagers sample;
    CWorld world(kEmSavedWorld, 64, 64, sample.World());
    TileRecord tile;
    std::vector<int16_t> floors;
    for (int32_t i = 0; i < 4; ++i) {
        world.ReadTile((viewX + kEmDragX) / 64 + i % 2, (viewY + kEmDragY) / 64 + i / 2, &tile);
        EXPECT_EQ(GetLE16(&macro[8 + 136 * size_t(i)]), tile.floor) << "macro tile " << i;
        floors.push_back(tile.floor);
    }
    EXPECT_NE(floors[0], floors[1]) << "the village's tiles differ";
    // The pasted copy.
    for (int32_t i = 0; i < 4; ++i) {
        world.ReadTile((viewX + kEmPasteX) / 64 + i % 2, (viewY + kEmPasteY) / 64 + i / 2, &tile);
        EXPECT_EQ(tile.floor, floors[size_t(i)]) << "pasted tile " << i;
    }
    // The painted floor of the cursor tile (the view's top-left tile).
    world.ReadTile(viewX / 64, viewY / 64, &tile);
    EXPECT_EQ(tile.floor, kEmPaintedTile);
    // The barrel on the tile of the click.
    int32_t barrels = 0;
    world.ReadTile((viewX + kEmPlaceX) / 64, (viewY + kEmPlaceY) / 64, &tile);
    for (int32_t slot = 0; slot < tile.count; ++slot)
        barrels += !EntryDeleted(tile.entries[slot].b) && EntryParent(tile.entries[slot].b) == kEmBarrel;
    EXPECT_EQ(barrels, 1);
    // The cell under the mouse raised twice by 4.
    CCellManager& cells = *sample.cells;
    cells.Load(kEmSavedHeights);
    const int32_t x = viewX + kEmRaiseX, y = viewY + kEmRaiseY;
    EXPECT_EQ(4 * cells.CellAt(CellU(x, y), CellV(y)).floorHeight, 8);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEditModeGoldenFile);
}

} // namespace

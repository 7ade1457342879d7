// The height and plateau editors in the running program on the sample tree,
// started with "-editor" and driven by recorded input: a right drag scrolls
// the view away from the cell grid's border, keypad 6 selects the
// height editor, a level drag selects a row of cells and keypad plus raises
// them three steps; the command bar's "Mode" and "Plateau Mode" select the
// plateau editor, whose "Extra" commands draw an outline of four clicks,
// choose the wall type "stone" in the lookup window and generate the
// plateau; "File" and "Save" save the world. The saved height file and
// world file are read back; every shown frame is compared with golden/. A
// second run changes tile heights with the tile-height editor.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include "tools/datawriters/SampleWorldManagers.h"
#include "world/CellManager.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kEditorHeightGoldenFile = "editor_height_frames.txt";
constexpr int kEditorHeightFrames = 80;
constexpr int kVkNumpad6 = 0x66;
constexpr int kVkKeypadPlusKey = 0x6B;

struct THeightRunStep {
    int frame;
    bool down;
    int32_t x, y;
    bool right = false;
};

constexpr int32_t kHrBarRowY = 7;
constexpr int32_t kHrBarFileX = 18, kHrBarModeX = 108, kHrBarExtraX = 157;
constexpr int32_t kHrModePlateauX = 140, kHrModePlateauY = 154;
constexpr int32_t kHrExtraItemX = 190;
constexpr int32_t kHrExtraCreateY = 22, kHrExtraWallTypeY = 89, kHrExtraGenerateY = 102;
constexpr int32_t kHrLookupStoneX = 82, kHrLookupStoneY = 75;
constexpr int32_t kHrLookupChooseX = 115, kHrLookupChooseY = 377;
constexpr int32_t kHrFileSaveY = 22;
// The view's origin is (500, 500). The drag from (800, 836) to (928, 836)
// snaps to cells 51 to 55 of row 26; the plateau's outline snaps to
// (768, 960), (1024, 960), (1152, 832), (896, 832), its raised outline to
// (800, 928), (1024, 928), (1136, 816), (912, 816), which holds cells 54 and
// up of row 26 and leaves 51 to 53.
constexpr int32_t kHrRaisedFirst = 51, kHrRaisedLast = 53, kHrRaisedRow = 26;
constexpr int32_t kHrPlateauS = 58, kHrPlateauRow = 28, kHrOutsideS = 75;
constexpr int32_t kHrBottomWallX = 768, kHrBottomWallY = 959;
constexpr int32_t kSampleWallPiece = 3;
constexpr char kHrSavedWorld[] = "dynamic\\world.001";
constexpr char kHrSavedHeights[] = "dynamic\\height.001";

constexpr THeightRunStep kHeightRunSteps[] = {
    {0, false, 400, 300},
    // A right drag scrolls the view by (500, 500), away from the grid's border.
    {1, false, 400, 300, true},
    {2, false, 600, 500, true},
    {3, false, 400, 300},
    // A level drag over a row of cells.
    {4, true, 300, 336},
    {5, true, 360, 336},
    {6, true, 428, 336},
    {7, false, 428, 336},
    {12, false, kHrBarModeX, kHrBarRowY},   {13, true, kHrBarModeX, kHrBarRowY},   {14, false, kHrBarModeX, kHrBarRowY},
    {16, false, kHrModePlateauX, kHrModePlateauY}, {17, true, kHrModePlateauX, kHrModePlateauY},
    {18, false, kHrModePlateauX, kHrModePlateauY},
    {20, false, kHrBarExtraX, kHrBarRowY},  {21, true, kHrBarExtraX, kHrBarRowY},  {22, false, kHrBarExtraX, kHrBarRowY},
    {24, false, kHrExtraItemX, kHrExtraCreateY}, {25, true, kHrExtraItemX, kHrExtraCreateY},
    {26, false, kHrExtraItemX, kHrExtraCreateY},
    // The outline: bottom, right diagonal, top, left diagonal.
    {28, false, 250, 450}, {29, true, 250, 450}, {30, false, 250, 450},
    {31, false, 506, 450}, {32, true, 506, 450}, {33, false, 506, 450},
    {34, false, 634, 322}, {35, true, 634, 322}, {36, false, 634, 322},
    {37, false, 378, 322}, {38, true, 378, 322}, {39, false, 378, 322},
    {41, false, kHrBarExtraX, kHrBarRowY},  {42, true, kHrBarExtraX, kHrBarRowY},  {43, false, kHrBarExtraX, kHrBarRowY},
    {45, false, kHrExtraItemX, kHrExtraWallTypeY}, {46, true, kHrExtraItemX, kHrExtraWallTypeY},
    {47, false, kHrExtraItemX, kHrExtraWallTypeY},
    {49, false, kHrLookupStoneX, kHrLookupStoneY}, {50, true, kHrLookupStoneX, kHrLookupStoneY},
    {51, false, kHrLookupStoneX, kHrLookupStoneY},
    {53, false, kHrLookupChooseX, kHrLookupChooseY}, {54, true, kHrLookupChooseX, kHrLookupChooseY},
    {55, false, kHrLookupChooseX, kHrLookupChooseY},
    {57, false, kHrBarExtraX, kHrBarRowY},  {58, true, kHrBarExtraX, kHrBarRowY},  {59, false, kHrBarExtraX, kHrBarRowY},
    {61, false, kHrExtraItemX, kHrExtraGenerateY}, {62, true, kHrExtraItemX, kHrExtraGenerateY},
    {63, false, kHrExtraItemX, kHrExtraGenerateY},
    {66, false, kHrBarFileX, kHrBarRowY},   {67, true, kHrBarFileX, kHrBarRowY},   {68, false, kHrBarFileX, kHrBarRowY},
    {70, false, kHrBarFileX, kHrFileSaveY}, {71, true, kHrBarFileX, kHrFileSaveY}, {72, false, kHrBarFileX, kHrFileSaveY},
    {74, false, 400, 300},
};

TMouseState HeightRunMouse(int frame)
{
    const THeightRunStep* step = &kHeightRunSteps[0];
    for (const THeightRunStep& s : kHeightRunSteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    mouse.rightHeld = step->right ? 1 : 0;
    if (step->down) {
        mouse.leftDown = 1;
        mouse.leftHeld = step->frame != frame ? 1 : 0;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

std::vector<playback::TPlaybackKey> HeightRunKeys()
{
    return {
        {3, kVkNumpad6, 0},
        {9, kVkKeypadPlusKey, 0},
        {10, kVkKeypadPlusKey, 0},
        {11, kVkKeypadPlusKey, 0},
    };
}

TEST_F(ShellTest, TheHeightEditorRaisesCellsAndThePlateauEditorBuildsAPlateauThatIsSaved)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kEditorHeightFrames, HeightRunMouse, HeightRunKeys());
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    // The saved world read back (the save writes the working files ".001"):
    // its heights and the tiles of the bottom wall.
    TSampleWorldManagers sample;
    CWorld world(kHrSavedWorld, 64, 64, sample.World());
    CCellManager& cells = *sample.cells;
    cells.Load(kHrSavedHeights);
    for (int32_t s = kHrRaisedFirst; s <= kHrRaisedLast; ++s)
        EXPECT_EQ(4 * cells.CellAt(s, kHrRaisedRow).floorHeight, 3 * 4) << "raised cell " << s;
    EXPECT_EQ(cells.CellAt(kHrRaisedFirst - 1, kHrRaisedRow).floorHeight, 0);
    const int32_t plateau = cells.CellAt(kHrPlateauS, kHrPlateauRow).floorHeight;
    EXPECT_GT(plateau, 0);
    EXPECT_EQ(cells.CellAt(kHrPlateauS + 1, kHrPlateauRow).floorHeight, plateau);
    EXPECT_EQ(cells.CellAt(kHrOutsideS, kHrPlateauRow).floorHeight, 0);
    int32_t wallPieces = 0;
    TileRecord tile;
    for (int32_t column = kHrBottomWallX / kTileUnits; column <= (kHrBottomWallX + 256) / kTileUnits; ++column) {
        world.ReadTile(column, kHrBottomWallY / kTileUnits, &tile);
        for (int32_t slot = 0; slot < tile.count; ++slot)
            wallPieces += !EntryDeleted(tile.entries[slot].b) && EntryParent(tile.entries[slot].b) == kSampleWallPiece;
    }
    EXPECT_EQ(wallPieces, 4) << "the bottom run of 256 in pieces of 64";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEditorHeightGoldenFile);
}

// The tile-height editor: the command bar's "Mode" and "Tile Height" select
// it and the warning it shows once a run is closed with its "Ok". With the
// pointer over tile A, Ctrl + Page Up raises its floor height by 16 and
// Home twice its cover height by 2; 'C' copies both and 'V' pastes them on
// tile B, where Ctrl + Page Down lowers the floor again to 0 and Page Up
// raises it to 1; on tile C Page Up twice, Home and End. "File" and "Save"
// save the world. The view's origin is (0, 0); the sample's tiles start at
// heights 0.
constexpr const char* kTileHeightGoldenFile = "editor_tileheight_frames.txt";
constexpr int kTileHeightFrames = 58;
constexpr int kThVkPageUp = 0x21, kThVkPageDown = 0x22, kThVkEnd = 0x23, kThVkHome = 0x24;
constexpr int32_t kThModeTileHeightX = 140, kThModeTileHeightY = 141;
constexpr int32_t kThOkX = 418, kThOkY = 340;
constexpr int32_t kThTileAX = 420, kThTileBX = 548, kThTileCX = 292, kThTileY = 340;
constexpr int32_t kThRow = kThTileY / kTileUnits;
constexpr int32_t kThColumnA = kThTileAX / kTileUnits, kThColumnB = kThTileBX / kTileUnits,
                  kThColumnC = kThTileCX / kTileUnits;

constexpr THeightRunStep kTileHeightRunSteps[] = {
    {0, false, 400, 300},
    {3, false, kHrBarModeX, kHrBarRowY}, {4, true, kHrBarModeX, kHrBarRowY}, {5, false, kHrBarModeX, kHrBarRowY},
    {7, false, kThModeTileHeightX, kThModeTileHeightY}, {8, true, kThModeTileHeightX, kThModeTileHeightY},
    {9, false, kThModeTileHeightX, kThModeTileHeightY},
    {12, false, kThOkX, kThOkY}, {13, true, kThOkX, kThOkY}, {14, false, kThOkX, kThOkY},
    {16, false, kThTileAX, kThTileY},
    {28, false, kThTileBX, kThTileY},
    {37, false, kThTileCX, kThTileY},
    {45, false, kHrBarFileX, kHrBarRowY}, {46, true, kHrBarFileX, kHrBarRowY}, {47, false, kHrBarFileX, kHrBarRowY},
    {49, false, kHrBarFileX, kHrFileSaveY}, {50, true, kHrBarFileX, kHrFileSaveY},
    {51, false, kHrBarFileX, kHrFileSaveY},
    {53, false, 400, 200},
};

std::vector<playback::TPlaybackKey> TileHeightRunKeys()
{
    return {
        {18, kThVkPageUp, playback::kCtrl}, {20, kThVkHome, 0},      {22, kThVkHome, 0},
        {24, 'C', 0},                       {31, 'V', 0},            {33, kThVkPageDown, playback::kCtrl},
        {35, kThVkPageUp, 0},               {39, kThVkPageUp, 0},    {40, kThVkPageUp, 0},
        {41, kThVkHome, 0},                 {42, kThVkEnd, 0},
    };
}

TEST_F(ShellTest, TheTileHeightEditorChangesTileHeightsWithTheMouseAndKeysAndSavesThem)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const auto heights = [](const char* file, int32_t column) {
        TSampleWorldManagers sample;
        CWorld world(file, 64, 64, sample.World());
        TileRecord tile;
        world.ReadTile(column, kThRow, &tile);
        // Floor height (word 6) and cover height (word 5).
        return std::pair<int32_t, int32_t>(tile.word6, tile.word5);
    };
    for (const int32_t column : {kThColumnA, kThColumnB, kThColumnC})
        ASSERT_EQ(heights(kWorldFile, column), std::make_pair(0, 0)) << column;
    const std::pair<int32_t, int32_t> neighbour = heights(kWorldFile, kThColumnA + 1);
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback(
        "editor.rec", kTileHeightFrames, [](int frame) { return playback::StepMouse(kTileHeightRunSteps, frame); },
        TileHeightRunKeys());
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    EXPECT_EQ(heights(kHrSavedWorld, kThColumnA), std::make_pair(16, 2));
    EXPECT_EQ(heights(kHrSavedWorld, kThColumnB), std::make_pair(1, 2));
    EXPECT_EQ(heights(kHrSavedWorld, kThColumnC), std::make_pair(2, 0));
    EXPECT_EQ(heights(kHrSavedWorld, kThColumnA + 1), neighbour);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kTileHeightGoldenFile);
}

} // namespace

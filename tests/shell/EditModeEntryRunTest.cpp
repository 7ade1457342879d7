// The older edit mode in the running program on the sample tree, started as
// a world builder starts it ("kel -editmode ci.cfg") and driven by recorded
// input: keypad 1 and Space take a barrel into the mouse, a click places it
// beside the village well and a right click lets go; 'K' checks the meta
// object of the barrel under the pointer (the sample's barrels come in
// pairs, so the answer is "incomplete"); F4 opens the object property form
// on it, closed with its button; F2 opens the NPC chooser, whose second row
// and OK make Gorth the NPC of the owner keys; F3 opens the tool box, whose
// fourth button opens the file open dialog, closed with its button; F10
// writes the world. The saved world holds the barrel, and a new game
// started on it shows it. Every shown frame of both runs is compared with
// golden/.
#include "WorldPlayback.h"

#include "shell/EditorEntry.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleEditDialogLayouts.h"
#include "tools/datawriters/SampleOlderEditorLayouts.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kEntryGoldenFile = "edit_mode_entry_frames.txt";
constexpr const char* kEntryGameGoldenFile = "edit_mode_entry_game_frames.txt";
constexpr int kEntryFrames = 72;
constexpr int kEntryGameFrames = 12;
constexpr int kEntryBarrel = 1;
// The sample's barrels, and where the click puts the new one's entry.
constexpr int kSampleBarrels = 3;
constexpr std::pair<int32_t, int32_t> kEntryPlaced = {1380, 1568};
constexpr int kEntryVkNumpad1 = 0x61;
constexpr int kEntryVkSpace = 0x20;
constexpr int kEntryVkF2 = 0x71;
constexpr int kEntryVkF3 = 0x72;
constexpr int kEntryVkF4 = 0x73;
constexpr int kEntryVkF10 = 0x79;

// The barrel's point on the screen; the windows stand in the middle of the
// 800 x 600 screen.
constexpr int32_t kEntryPlaceX = 420, kEntryPlaceY = 480;
// The middle of the placed barrel's picture.
constexpr int32_t kEntryBarrelX = 437, kEntryBarrelY = 468;
constexpr int32_t kEntryFormX = (800 - 500) / 2, kEntryFormY = (600 - 400) / 2;
constexpr int32_t kEntryFormCloseX = kEntryFormX + kSampleOlderCloseX + 20;
constexpr int32_t kEntryFormCloseY = kEntryFormY + kSampleOlderButtonY + 10;
constexpr int32_t kEntryNpcX = (800 - 373) / 2, kEntryNpcY = (600 - 329) / 2;
// On the name: a row takes the pointer only over its text.
constexpr int32_t kEntryNpcRowX = kEntryNpcX + kSampleEditDialogListX + 10;
// The second row, the first NPC after the hero.
constexpr int32_t kEntryNpcRowY = kEntryNpcY + kSampleEditDialogListY + 6 + 17;
constexpr int32_t kEntryNpcOkX = kEntryNpcX + kSampleEditDialogButtonX[0] + 20;
constexpr int32_t kEntryNpcOkY = kEntryNpcY + kSampleEditDialogButtonY + kSampleEditDialogRowPitch + 10;
constexpr int32_t kEntryToolX = (800 - 240) / 2 + kSampleToolBoxButtonX[3] + 20, kEntryToolY = (600 - 50) / 2 + 23;
constexpr int32_t kEntryFileCloseX = (800 - 300) / 2 + kSampleFileCloseX + 20;
constexpr int32_t kEntryFileCloseY = (600 - 200) / 2 + kSampleFileButtonY + 10;

// What a step does in its frame: the edit mode reads the mouse's clicks,
// the windows the buttons' presses and releases.
enum EEntryInput {
    kEntryRest,
    kEntryClick,
    kEntryRightClick,
    kEntryPress,
};

struct TEntryStep {
    int frame;
    EEntryInput input;
    int32_t x, y;
};
constexpr TEntryStep kEntrySteps[] = {
    {0, kEntryRest, 420, 260},
    {4, kEntryRest, kEntryPlaceX, kEntryPlaceY},
    {6, kEntryClick, kEntryPlaceX, kEntryPlaceY},
    {7, kEntryRest, kEntryPlaceX, kEntryPlaceY},
    {8, kEntryRightClick, kEntryPlaceX, kEntryPlaceY},
    {9, kEntryRest, kEntryBarrelX, kEntryBarrelY},
    {16, kEntryRest, kEntryFormCloseX, kEntryFormCloseY},
    {17, kEntryPress, kEntryFormCloseX, kEntryFormCloseY},
    {18, kEntryRest, kEntryFormCloseX, kEntryFormCloseY},
    {24, kEntryRest, kEntryNpcRowX, kEntryNpcRowY},
    {25, kEntryPress, kEntryNpcRowX, kEntryNpcRowY},
    {26, kEntryRest, kEntryNpcRowX, kEntryNpcRowY},
    {28, kEntryRest, kEntryNpcOkX, kEntryNpcOkY},
    {29, kEntryPress, kEntryNpcOkX, kEntryNpcOkY},
    {30, kEntryRest, kEntryNpcOkX, kEntryNpcOkY},
    {36, kEntryRest, kEntryToolX, kEntryToolY},
    {37, kEntryPress, kEntryToolX, kEntryToolY},
    {38, kEntryRest, kEntryToolX, kEntryToolY},
    {44, kEntryRest, kEntryFileCloseX, kEntryFileCloseY},
    {45, kEntryPress, kEntryFileCloseX, kEntryFileCloseY},
    {46, kEntryRest, kEntryFileCloseX, kEntryFileCloseY},
    {52, kEntryRest, 420, 260},
};

TMouseState EntryMouse(int frame)
{
    const TEntryStep* step = &kEntrySteps[0];
    for (const TEntryStep& s : kEntrySteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    if (step->frame != frame)
        return mouse;
    switch (step->input) {
    case kEntryClick: mouse.leftClick = 1; break;
    case kEntryRightClick: mouse.rightClick = 1; break;
    case kEntryPress:
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
        break;
    default: break;
    }
    return mouse;
}

std::vector<playback::TPlaybackKey> EntryKeys()
{
    return {
        {2, kEntryVkNumpad1, 0}, {3, kEntryVkSpace, 0}, {11, 'K', 0}, {13, kEntryVkF4, 0},
        {21, kEntryVkF2, 0},     {33, kEntryVkF3, 0},   {56, kEntryVkF10, 0},
    };
}

// The barrels (type 1) of the saved world's tiles around the village.
std::vector<std::pair<int32_t, int32_t>> SavedBarrels()
{
    std::vector<std::pair<int32_t, int32_t>> barrels;
    CWorld world("dynamic\\world.001", 64, 64, TWorldManagers{});
    TileRecord tile;
    for (int32_t row = 0; row < 64; ++row)
        for (int32_t column = 0; column < 64; ++column) {
            if (world.TileSlotCount(column, row) == 0)
                continue;
            world.ReadTile(column, row, &tile);
            for (int32_t i = 0; i < tile.count; ++i)
                if (!EntryDeleted(tile.entries[i].b) && EntryParent(tile.entries[i].b) == kEntryBarrel)
                    barrels.emplace_back(column * kTileUnits + EntryX(tile.entries[i].a),
                                         row * kTileUnits + EntryY(tile.entries[i].a));
        }
    std::sort(barrels.begin(), barrels.end());
    return barrels;
}

TEST_F(ShellTest, TheEditModeStartedWithItsOptionPlacesABarrelThatTheNewGameShows)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editmode.rec", kEntryFrames, EntryMouse, EntryKeys());
    const ProgramResult result =
        playback::RunEditorPlayback(m_dir.Path(), "editmode.rec", "", "editmode.err", kEditModeOption);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editmode.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEntryGoldenFile);

    const std::vector<std::pair<int32_t, int32_t>> barrels = SavedBarrels();
    EXPECT_EQ(barrels.size(), size_t(kSampleBarrels) + 1);
    EXPECT_NE(std::find(barrels.begin(), barrels.end(), kEntryPlaced), barrels.end());

    // A new game on the saved world.
    std::filesystem::remove_all("frames");
    playback::WritePlayback("game.rec", kEntryGameFrames, [](int) { return playback::RestingAt(20, 20); }, {});
    const ProgramResult game = playback::RunPlayback(m_dir.Path(), "game.rec", "", "game.err");
    ASSERT_TRUE(game.exited) << "the game did not end by itself";
    EXPECT_EQ(game.exitCode, 0) << ReadWholeFile("game.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEntryGameGoldenFile);
    EXPECT_EQ(SavedBarrels(), barrels) << "the game keeps the saved world";
}

} // namespace

// A wall a world builder drags in the editor, met in the game. The editor
// ("-editor") scrolls to the village with a right drag; keypad 2, + and P
// take the sample's stone wall type in draw mode and a drag along the
// village's north edge builds a wall of two pieces, with a post at each end;
// File, Save writes the world. A new game on the same tree shows the wall's
// bricks, and a click beyond the wall sends the hero across its line: it
// leaves the house and goes north, and where it would have crossed the line
// by now, it has not (the save made then tells where it stands). Every shown
// frame of both runs is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SamplePictures.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kWallGameEditorGoldenFile = "editor_wall_game_editor_frames.txt";
constexpr const char* kWallGameGoldenFile = "editor_wall_game_frames.txt";
constexpr int kWallGameEditorFrames = 40;
constexpr int kWallGameVkNumpad2 = 0x62;
constexpr int kWallGameVkAdd = 0x6B;

// After the right drag the editor's view origin is world (1000, 1000). The
// drag runs 10 right and 12 below grid points: from (1418, 1292) to (1546,
// 1292), a wall 128 long whose foot lies on the grid line above.
constexpr int32_t kWigEditorOrigin = 1000;
constexpr int32_t kWigFirstX = 1408, kWigEndX = 1536, kWigFootY = 1279;
constexpr int32_t kWigDragY = kWigFootY + 1 + 12 - kWigEditorOrigin;
constexpr int32_t kWigDragX1 = kWigFirstX + 10 - kWigEditorOrigin, kWigDragX2 = kWigEndX + 10 - kWigEditorOrigin;
constexpr int32_t kWigBarY = 7, kWigFileX = 18, kWigSaveY = 22;

enum class EWigAct { Rest, Press, Held, Released, RightHeld };
struct TWigEditorStep {
    int frame;
    EWigAct act;
    int32_t x, y;
};

// The drag in quarters from frame 12 on, released in frame 18; File and
// Save.
constexpr TWigEditorStep kWigEditorSteps[] = {
    {0, EWigAct::Rest, 400, 300},
    {1, EWigAct::RightHeld, 400, 300},
    {2, EWigAct::RightHeld, 600, 500},
    {4, EWigAct::Rest, kWigDragX1, kWigDragY},
    {10, EWigAct::Press, kWigDragX1, kWigDragY},
    {11, EWigAct::Held, kWigDragX1 + (kWigDragX2 - kWigDragX1) / 4, kWigDragY},
    {12, EWigAct::Held, kWigDragX1 + (kWigDragX2 - kWigDragX1) / 2, kWigDragY},
    {13, EWigAct::Held, kWigDragX1 + (kWigDragX2 - kWigDragX1) * 3 / 4, kWigDragY},
    {14, EWigAct::Held, kWigDragX2, kWigDragY},
    {16, EWigAct::Released, kWigDragX2, kWigDragY},
    {17, EWigAct::Rest, kWigDragX2, kWigDragY},
    {24, EWigAct::Rest, kWigFileX, kWigBarY},
    {26, EWigAct::Press, kWigFileX, kWigBarY},
    {27, EWigAct::Rest, kWigFileX, kWigBarY},
    {29, EWigAct::Rest, kWigFileX, kWigSaveY},
    {31, EWigAct::Press, kWigFileX, kWigSaveY},
    {32, EWigAct::Rest, kWigFileX, kWigSaveY},
    {35, EWigAct::Rest, 400, 450},
};

TMouseState WigEditorMouse(int frame)
{
    const TWigEditorStep* step = &kWigEditorSteps[0];
    for (const TWigEditorStep& s : kWigEditorSteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    switch (step->act) {
    case EWigAct::Rest: break;
    case EWigAct::Press:
        if (step->frame == frame)
            mouse = playback::PressedAt(step->x, step->y);
        break;
    case EWigAct::Held: mouse = playback::DraggedTo(kWigDragX1, kWigDragY, step->x, step->y); break;
    case EWigAct::Released:
        if (step->frame == frame)
            mouse = playback::ReleasedAt(kWigDragX1, kWigDragY, step->x, step->y);
        break;
    case EWigAct::RightHeld: mouse.rightHeld = 1; break;
    }
    return mouse;
}

// The game: the view starts centred on the hero at "Hero start" (1408,
// 1424), its origin at (1008, 1124). The click aims north of the wall's
// middle, beyond its line; the game is saved when the hero, walking freely,
// would have crossed it.
constexpr int32_t kWigHeroX = 1408, kWigHeroY = 1424;
constexpr int32_t kWigViewX = kWigHeroX - playback::kCentreX, kWigViewY = kWigHeroY - playback::kCentreY;
constexpr int32_t kWigGoalX = 1472, kWigGoalY = 1200;
constexpr int kWigClick = 14;
constexpr int kWigSave = 60;
constexpr int kWallGameFrames = kWigSave + 12;

struct TWigGameStep {
    int frame;
    bool click;
    int32_t x, y;
};
constexpr TWigGameStep kWigGameSteps[] = {
    {0, false, kWigGoalX - kWigViewX, kWigGoalY - kWigViewY},
    {kWigClick, true, kWigGoalX - kWigViewX, kWigGoalY - kWigViewY},
    {kWigClick + 1, false, 20, 20},
};

TMouseState WigGameMouse(int frame)
{
    const TWigGameStep* step = &kWigGameSteps[0];
    for (const TWigGameStep& s : kWigGameSteps)
        if (s.frame <= frame)
            step = &s;
    if (step->click && step->frame == frame)
        return playback::ClickAt(step->x, step->y);
    return playback::RestingAt(step->x, step->y);
}

// Brick pixels (red well above green and blue) in a rectangle of a frame.
int32_t WigBrickPixels(const RgbPicture& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int32_t bricks = 0;
    for (int32_t y = std::max(y1, 0); y < std::min(y2, int32_t(picture.height)); ++y)
        for (int32_t x = std::max(x1, 0); x < std::min(x2, int32_t(picture.width)); ++x) {
            const uint32_t c = playback::PixelAt(picture, x, y);
            const int32_t r = int32_t(c >> 16), g = int32_t(c >> 8 & 0xFF), b = int32_t(c & 0xFF);
            bricks += r > g + 40 && r > b + 60 ? 1 : 0;
        }
    return bricks;
}

TEST_F(ShellTest, AWallDraggedInTheEditorStandsInTheGameAndTheHeroWalksRoundIt)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    const std::vector<playback::TPlaybackKey> editorKeys = {
        {5, kWallGameVkNumpad2, 0}, {6, kWallGameVkAdd, 0}, {7, 'P', 0}};
    const size_t piecesBefore =
        playback::RecordsOfType(playback::ReadSavedObjects("dynamic/objects.000"), kSampleWallPieceType).size();
    playback::WritePlayback("editor.rec", kWallGameEditorFrames, WigEditorMouse, editorKeys);
    const ProgramResult editor = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(editor.exited) << "the editor did not end by itself";
    EXPECT_EQ(editor.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kWallGameEditorGoldenFile);

    // The saved world holds the wall: pieces from the drag's start to its
    // end, their feet on the grid line.
    std::vector<ExternalObjectInfo> pieces =
        playback::RecordsOfType(playback::ReadSavedObjects("dynamic/objects.000"), kSampleWallPieceType);
    ASSERT_GT(pieces.size(), piecesBefore);
    pieces.erase(pieces.begin(), pieces.begin() + std::ptrdiff_t(piecesBefore));
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().x, kWigFirstX + 1);
    EXPECT_EQ(pieces.back().x, kWigEndX - 64 + 1);
    for (const ExternalObjectInfo& piece : pieces)
        EXPECT_EQ(piece.y + 63, kWigFootY) << piece.x;

    // The game on the saved world.
    std::filesystem::remove_all("frames");
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kWigSave, "s1");
    playback::WritePlayback("game.rec", kWallGameFrames, WigGameMouse, keys);
    const ProgramResult game = playback::RunPlayback(m_dir.Path(), "game.rec", "", "game.err");
    ASSERT_TRUE(game.exited) << "the game did not end by itself";
    EXPECT_EQ(game.exitCode, 0) << ReadWholeFile("game.err");
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    playback::ExpectGoldenFrames(HashFrameFiles(files), kWallGameGoldenFile);

    // Up to the click, once the game has faded in and while the view is on
    // the hero's start, the wall's bricks stand over its foot.
    const std::vector<RgbPicture> frames = playback::GameFrames(files);
    const auto first = std::find_if(frames.begin(), frames.end(), playback::ShowsHud);
    ASSERT_LT(kWigClick, frames.end() - first);
    const int32_t left = kWigFirstX + 1 - kWigViewX, right = kWigEndX - kWigViewX;
    const int32_t top = kWigFootY - 63 - kWigViewY, bottom = kWigFootY - kWigViewY;
    int32_t bricks = 0;
    for (auto frame = first; frame != first + kWigClick; ++frame)
        bricks = std::max(bricks, WigBrickPixels(*frame, left, top, right, bottom));
    EXPECT_GT(bricks, (right - left) * (bottom - top) / 2) << "the wall's bricks at " << left << "," << top;

    // The hero has not crossed the wall's line between its posts (24 beyond
    // its ends): it stands south of it or has gone round an end.
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/s1/data.000", hero));
    const int32_t x = hero.agent.TrueX(), y = hero.agent.TrueY();
    EXPECT_NE(std::pair(x, y), std::pair(kWigHeroX, kWigHeroY)) << "the hero walks";
    EXPECT_TRUE(y > kWigFootY || x < kWigFirstX - 24 || x > kWigEndX + 24) << x << "," << y;
}

} // namespace

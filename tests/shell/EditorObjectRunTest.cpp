// The object editor in the running program on the sample tree, started
// with "-editor" and driven by recorded input: keypad 5 selects it, keypad +
// takes the first meta object of the first group (the tree) in hand, a right
// drag scrolls to the village, a click places the tree behind the house, and
// File, Save compresses and saves the world. The
// saved world holds the tree, and a new game started on the result shows it
// where the editor put it. Every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "world/TileRecord.h"
#include "world/ExternalObjectInfo.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kObjectEditorGoldenFile = "editor_object_frames.txt";
constexpr const char* kObjectGameGoldenFile = "editor_object_game_frames.txt";
constexpr int kObjectEditorFrames = 36;
constexpr int kObjectGameFrames = 12;
constexpr int kVkNumpad5 = 0x65;
constexpr int kVkAdd = 0x6B;
// The sample's trees, the tiles around the village, and where the tree's
// entry lands for the click at world (1470, 1330).
constexpr int kSampleTrees = 3;
constexpr int32_t kObjScanFirst = 0;
constexpr int32_t kObjScanEnd = 64;
constexpr int32_t kObjPlacedX = 1441;
constexpr int32_t kObjPlacedY = 1235;

struct TObjectStep {
    int frame;
    bool down;
    int32_t x, y;
    bool right = false;
};
// The view's point where the tree goes; then the command bar's File and
// its "Save".
constexpr int32_t kObjPlaceX = 470, kObjPlaceY = 330;
constexpr int32_t kObjBarFileX = 18, kObjBarRowY = 7;
constexpr int32_t kObjBarSaveY = 24;
constexpr TObjectStep kObjectSteps[] = {
    {0, false, 300, 200},
    // A right drag scrolls 500 world units a frame in both directions.
    {6, false, 400, 300, true}, {7, false, 600, 500, true}, {9, false, 600, 500},
    {10, false, kObjPlaceX, kObjPlaceY},   {12, true, kObjPlaceX, kObjPlaceY},   {13, false, kObjPlaceX, kObjPlaceY},
    {18, false, kObjBarFileX, kObjBarRowY}, {19, true, kObjBarFileX, kObjBarRowY}, {20, false, kObjBarFileX, kObjBarRowY},
    {23, false, kObjBarFileX, kObjBarSaveY}, {24, true, kObjBarFileX, kObjBarSaveY}, {25, false, kObjBarFileX, kObjBarSaveY},
    {30, false, 300, 200},
};

TMouseState ObjectEditorMouse(int frame)
{
    return playback::StepMouse(kObjectSteps, frame);
}

struct TSavedTree {
    int32_t x, y;
    bool operator==(const TSavedTree&) const = default;
};

// The trees (object type 0) of the saved world's tiles near the village
// whose object records agree with their entries.
std::vector<TSavedTree> SavedTrees()
{
    std::vector<TSavedTree> trees;
    CWorld world("dynamic\\world.001", 64, 64, TWorldManagers{});
    const std::string records = ReadWholeFile("dynamic/objects.001");
    const auto field = [&](uint32_t index, size_t offset) {
        const size_t at = size_t(index) * kExternalRecordSize + offset;
        return at + 2 <= records.size() ? int32_t(uint8_t(records[at]) | uint8_t(records[at + 1]) << 8) : -1;
    };
    TileRecord tile;
    for (int32_t row = kObjScanFirst; row < kObjScanEnd; ++row)
        for (int32_t column = kObjScanFirst; column < kObjScanEnd; ++column) {
            if (world.TileSlotCount(column, row) == 0)
                continue;
            world.ReadTile(column, row, &tile);
            for (int32_t i = 0; i < tile.count; ++i)
                if (!EntryDeleted(tile.entries[i].b) && EntryParent(tile.entries[i].b) == 0) {
                    const int32_t x = column * kTileUnits + EntryX(tile.entries[i].a);
                    const int32_t y = row * kTileUnits + EntryY(tile.entries[i].a);
                    const uint32_t record = EntryExternal(tile.entries[i].a);
                    if (field(record, 20) == x && field(record, 22) == y && field(record, 26) == 0)
                        trees.push_back({x, y});
                }
        }
    return trees;
}

TEST_F(ShellTest, TheObjectEditorPlacesATreeThatTheNewGameShows)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kObjectEditorFrames, ObjectEditorMouse,
                            {{3, kVkNumpad5, 0}, {5, kVkAdd, 0}});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kObjectEditorGoldenFile);

    // The saved world: the tree's tile entry and its record, where the
    // click put it (the type's box lies to the left of and above the point).
    const std::vector<TSavedTree> trees = SavedTrees();
    const TSavedTree placed = {kObjPlacedX, kObjPlacedY};
    EXPECT_EQ(trees.size(), size_t(kSampleTrees) + 1);
    EXPECT_NE(std::find(trees.begin(), trees.end(), placed), trees.end());

    // A new game on the saved world.
    std::filesystem::remove_all("frames");
    playback::WritePlayback("game.rec", kObjectGameFrames, [](int) { return playback::RestingAt(20, 20); }, {});
    const ProgramResult game = playback::RunPlayback(m_dir.Path(), "game.rec", "", "game.err");
    ASSERT_TRUE(game.exited) << "the game did not end by itself";
    EXPECT_EQ(game.exitCode, 0) << ReadWholeFile("game.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kObjectGameGoldenFile);
    // The game keeps the saved world.
    EXPECT_EQ(SavedTrees(), trees);
}

} // namespace

// A chest the world builder locks in the editor, opened in the game with its
// key. The editor ("-editor") takes the object editor (keypad 5), scrolls to
// the village with a right drag, and 'K' with the pointer on the village
// chest locks it with the next free key number and hands out the key, which
// a click lays on the paving north of the chest; File, Save writes the
// world. The saved world holds the chest locked with the key's number, which
// the door does not have. A new game on that world: the hero runs out of the
// house and a click on the key takes it; the game is saved. Loaded again, a
// click on the chest opens its window, the key is spent and the chest is
// unlocked. Every shown frame of the three runs is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleDoor.h"
#include "tools/datawriters/SampleInventories.h"
#include "world/ObjectSemantics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kChestKeyEditorGoldenFile = "editor_chest_key_editor_frames.txt";
constexpr const char* kChestKeyTakeGoldenFile = "editor_chest_key_take_frames.txt";
constexpr const char* kChestKeyOpenGoldenFile = "editor_chest_key_open_frames.txt";
constexpr int kChestKeyEditorFrames = 40;
constexpr int kCkVkNumpad5 = 0x65;
constexpr int32_t kCkChestType = 2;

// After the right drag the view's origin is world (1000, 1000): the chest
// shows at (442..482, 532..562); the key goes to world (1430, 1510).
constexpr int32_t kCkChestX = 458, kCkChestY = 546;
constexpr int32_t kCkKeyX = 430, kCkKeyY = 510;
constexpr int32_t kCkBarFileX = 18, kCkBarRowY = 7, kCkBarSaveY = 24;
constexpr int kCkKeyFrame = 14;
constexpr playback::TMouseStep kCkEditorSteps[] = {
    {0, false, 300, 200},
    {6, false, 400, 300, true}, {7, false, 600, 500, true}, {9, false, 600, 500},
    {11, false, kCkChestX, kCkChestY},
    {17, false, kCkKeyX, kCkKeyY}, {19, true, kCkKeyX, kCkKeyY}, {20, false, kCkKeyX, kCkKeyY},
    {24, false, kCkBarFileX, kCkBarRowY}, {25, true, kCkBarFileX, kCkBarRowY}, {26, false, kCkBarFileX, kCkBarRowY},
    {29, false, kCkBarFileX, kCkBarSaveY}, {30, true, kCkBarFileX, kCkBarSaveY}, {31, false, kCkBarFileX, kCkBarSaveY},
    {35, false, 300, 200},
};

// The game, in two runs, each short of the villagers' first own random
// draw after a start or a load (a playback the test writes goes out of step
// there). The first starts as the village chest run does: a hold on the
// ground to the south-east sets the hero running out of the house, and a
// click on the key, where the view shows it then, sends it there to take
// it; the game is saved. The second loads that save and clicks the chest
// beside the hero.
constexpr int32_t kCkGroundKeyX = 399, kCkGroundKeyY = 383;
constexpr int32_t kCkHoldX = 560, kCkHoldY = 480;
constexpr int32_t kCkNearChestX = 420, kCkNearChestY = 340;
constexpr int32_t kCkAsideX = 120, kCkAsideY = 120;
constexpr int kCkHold = 6;
constexpr int kCkKeyClick = 11;
constexpr int kCkTakeSave = 58;
constexpr int kCkTakeFrames = 68;
constexpr int kCkLoad = 2;
constexpr int kCkChestClick = 24;
constexpr int kCkOpenFrames = 70;

TMouseState CkTakeMouse(int frame)
{
    if (frame < kCkHold)
        return playback::RestingAt(kCkAsideX, kCkAsideY);
    if (frame == kCkHold)
        return playback::PressedAt(kCkHoldX, kCkHoldY);
    if (frame == kCkHold + 1)
        return playback::DraggedTo(kCkHoldX, kCkHoldY, kCkHoldX, kCkHoldY);
    if (frame == kCkHold + 2)
        return playback::ReleasedAt(kCkHoldX, kCkHoldY, kCkHoldX, kCkHoldY);
    // A press in the frame before the click, as in the village chest run.
    if (frame == kCkKeyClick - 1)
        return playback::PressedAt(kCkGroundKeyX, kCkGroundKeyY);
    if (frame == kCkKeyClick)
        return playback::ClickAt(kCkGroundKeyX, kCkGroundKeyY);
    if (frame < kCkKeyClick)
        return playback::RestingAt(kCkGroundKeyX, kCkGroundKeyY);
    return playback::RestingAt(kCkAsideX, kCkAsideY);
}

TMouseState CkOpenMouse(int frame)
{
    if (frame == kCkChestClick - 1)
        return playback::PressedAt(kCkNearChestX, kCkNearChestY);
    if (frame == kCkChestClick)
        return playback::ClickAt(kCkNearChestX, kCkNearChestY);
    if (frame > kCkChestClick - 6 && frame < kCkChestClick)
        return playback::RestingAt(kCkNearChestX, kCkNearChestY);
    return playback::RestingAt(kCkAsideX, kCkAsideY);
}

int32_t HeroKeys()
{
    const std::vector<TInventoryItem> items = playback::ItemsAtExit(kSampleHeroInventory);
    return int32_t(std::count_if(items.begin(), items.end(),
                                 [](const TInventoryItem& item) { return item.objectType == kSampleKeyType; }));
}

// The chest's window: its tan frame at the corners around its dark inside.
bool CkShowsChestWindow(const RgbPicture& picture)
{
    const uint32_t frame = playback::Widened565(150, 130, 90);
    return playback::PixelAt(picture, 100, 100) == frame && playback::PixelAt(picture, 431, 369) == frame &&
           playback::PixelAt(picture, 250, 300) == playback::Widened565(35, 40, 25);
}

int32_t Value(const ExternalObjectInfo& record, int semantic)
{
    return HasSemantic(record.semantics, semantic) ? GetObjectSemantic(record.semantics, semantic) : -1;
}

TEST_F(ShellTest, AChestTheEditorLocksOpensInTheGameWithTheKeyItHandsOut)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback(
        "editor.rec", kChestKeyEditorFrames, [](int frame) { return playback::StepMouse(kCkEditorSteps, frame); },
        {{3, kCkVkNumpad5, 0}, {kCkKeyFrame, 'K', 0}});
    const ProgramResult editor = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(editor.exited) << "the editor did not end by itself";
    EXPECT_EQ(editor.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kChestKeyEditorGoldenFile);

    // The saved world: the chest locked with a number, one key with that
    // number where the click laid it, and the door's number another.
    const std::vector<ExternalObjectInfo> records = playback::ReadSavedObjects("dynamic/objects.000");
    const std::vector<ExternalObjectInfo> chests = playback::RecordsOfType(records, kCkChestType);
    const std::vector<ExternalObjectInfo> keys = playback::RecordsOfType(records, kSampleKeyType);
    const std::vector<ExternalObjectInfo> doors = playback::RecordsOfType(records, kSampleDoorType);
    ASSERT_EQ(chests.size(), 1u);
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(doors.size(), 1u);
    const int32_t number = Value(chests[0], kSemChest);
    EXPECT_GE(number, 1);
    EXPECT_TRUE(HasSemantic(chests[0].semantics, kSemLocked));
    EXPECT_EQ(Value(keys[0], kSemKey), number);
    EXPECT_NE(Value(doors[0], kSemDoor), number) << "the door shares the chest's number";
    EXPECT_LT(std::abs(keys[0].x - (kCkKeyX + 1000)), 32) << keys[0].x;

    // The game on the saved world: the key taken and the game saved.
    std::filesystem::remove_all("frames");
    std::vector<playback::TPlaybackKey> takeKeys;
    playback::AddSaveKeys(takeKeys, kCkTakeSave, "k");
    playback::WritePlayback("take.rec", kCkTakeFrames, CkTakeMouse, takeKeys);
    const ProgramResult take = playback::RunPlayback(m_dir.Path(), "take.rec", "", "take.err");
    ASSERT_TRUE(take.exited) << "the game did not end by itself";
    EXPECT_EQ(take.exitCode, 0) << ReadWholeFile("take.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kChestKeyTakeGoldenFile);
    EXPECT_EQ(HeroKeys(), 1) << "the hero did not take the key";

    // The save loaded; the chest opens with the key.
    std::filesystem::remove_all("frames");
    std::vector<playback::TPlaybackKey> openKeys;
    playback::AddLoadKeys(openKeys, kCkLoad, "k");
    playback::WritePlayback("open.rec", kCkOpenFrames, CkOpenMouse, openKeys);
    const ProgramResult open = playback::RunPlayback(m_dir.Path(), "open.rec", "", "open.err");
    ASSERT_TRUE(open.exited) << "the game did not end by itself";
    EXPECT_EQ(open.exitCode, 0) << ReadWholeFile("open.err");
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    playback::ExpectGoldenFrames(HashFrameFiles(files), kChestKeyOpenGoldenFile);
    const std::vector<RgbPicture> frames = playback::GameFrames(files);
    ASSERT_GE(frames.size(), size_t(kCkOpenFrames));
    const size_t start = frames.size() - size_t(kCkOpenFrames);
    const auto opened = [&](int from, int to) {
        for (int frame = from; frame < to; ++frame)
            if (CkShowsChestWindow(frames[start + size_t(frame)]))
                return true;
        return false;
    };
    EXPECT_FALSE(opened(0, kCkChestClick)) << "the chest opened before the click";
    EXPECT_TRUE(opened(kCkChestClick, kCkOpenFrames)) << "the key did not open the chest";
    // The key is spent on its lock.
    EXPECT_EQ(HeroKeys(), 0);

    // The world the game leaves: the key taken from the ground, the chest
    // unlocked.
    const std::vector<ExternalObjectInfo> after = playback::ReadSavedObjects("dynamic/objects.000");
    EXPECT_TRUE(playback::RecordsOfType(after, kSampleKeyType).empty()) << "the key still lies on the ground";
    const std::vector<ExternalObjectInfo> chestsAfter = playback::RecordsOfType(after, kCkChestType);
    ASSERT_EQ(chestsAfter.size(), 1u);
    EXPECT_FALSE(HasSemantic(chestsAfter[0].semantics, kSemLocked));
}

} // namespace

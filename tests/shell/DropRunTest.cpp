// A carried object in the running program on the sample tree: the hero
// stands in the house; a recorded drag lifts the barrel that stands before
// its front wall, lets it go on the free ground beside it, and Ctrl+F5
// saves as "d1"; a second drag lifts it from there (beside the figure that
// stands by the house) and puts it back, and the game is saved as "d2". The
// saved objects' records tell where the barrel lies each time; every shown
// frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kDropGoldenFile = "drop_frames.txt";
constexpr int32_t kDropBarrelType = 1;
// The sample world's second barrel, and where the view of the hero puts it.
constexpr int32_t kDropBarrelX = kSampleFloorColumn * 64 + 64 + 50;
constexpr int32_t kDropBarrelY = kSampleFloorRow * 64 + 2 * 64 + 40;
constexpr int32_t kDropViewX = kSampleFloorColumn * 64 + 2 * 64 - playback::kCentreX;
constexpr int32_t kDropViewY = kSampleFloorRow * 64 + 2 * 64 + 16 - playback::kCentreY;
// The press lands on the barrel's picture; the barrel moves with the mouse.
constexpr int32_t kDropPressX = kDropBarrelX - kDropViewX + 9;
constexpr int32_t kDropPressY = kDropBarrelY - kDropViewY + 21;
// Down beside its place, within the hero's reach and clear of the figure
// standing by the house.
constexpr int32_t kDropDx = 26, kDropDy = 22;

struct TDropStep {
    int frame;
    int kind; // 0 rest, 1 drag from the press point, 2 release
    int32_t pressX, pressY, x, y;
};
constexpr int32_t kDropX = kDropPressX + kDropDx, kDropY = kDropPressY + kDropDy;
// What lies under the cursor is looked up in the frame drawn before: the
// cursor rests on the barrel before the press.
constexpr TDropStep kDropSteps[] = {
    {0, 0, 0, 0, playback::kCentreX, playback::kCentreY},
    {3, 0, 0, 0, kDropPressX, kDropPressY},
    {5, 1, kDropPressX, kDropPressY, kDropPressX + 1, kDropPressY + 1},
    {6, 1, kDropPressX, kDropPressY, kDropPressX + kDropDx / 2, kDropPressY + kDropDy / 2},
    {7, 1, kDropPressX, kDropPressY, kDropX, kDropY},
    {9, 2, kDropPressX, kDropPressY, kDropX, kDropY},
    {10, 0, 0, 0, kDropX, kDropY},
    // The second drag waits for the save window to close.
    {40, 1, kDropX, kDropY, kDropX - 1, kDropY - 1},
    {41, 1, kDropX, kDropY, kDropX - kDropDx / 2, kDropY - kDropDy / 2},
    {42, 1, kDropX, kDropY, kDropPressX, kDropPressY},
    {44, 2, kDropX, kDropY, kDropPressX, kDropPressY},
    {45, 0, 0, 0, kDropPressX, kDropPressY},
};
constexpr int kDropSave = 26;
constexpr int kDropSave2 = 54;
constexpr int kDropFrames = kDropSave2 + 10;

TMouseState DropMouse(int frame)
{
    const TDropStep* step = &kDropSteps[0];
    for (const TDropStep& s : kDropSteps)
        if (s.frame <= frame)
            step = &s;
    if (step->kind == 1)
        return playback::DraggedTo(step->pressX, step->pressY, step->x, step->y);
    if (step->kind == 2 && step->frame == frame)
        return playback::ReleasedAt(step->pressX, step->pressY, step->x, step->y);
    return playback::RestingAt(step->x, step->y);
}

// The barrels of a save, and whether one lies at (x, y).
bool BarrelAt(const std::vector<ExternalObjectInfo>& barrels, int32_t x, int32_t y)
{
    for (const ExternalObjectInfo& barrel : barrels)
        if (barrel.x == x && barrel.y == y)
            return true;
    return false;
}

TEST_F(ShellTest, ABarrelLiftedAndLetGoLiesWhereItFellAndIsLiftedAgainFromThere)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kDropSave, "d1");
    playback::AddSaveKeys(keys, kDropSave2, "d2");
    playback::WritePlayback("drop.rec", kDropFrames, DropMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "drop.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // Three barrels: the carried one where it was let go, none where it stood.
    const auto barrels = playback::RecordsOfType(playback::ReadSavedObjects("savegames/d1/objects.x0"), kDropBarrelType);
    ASSERT_EQ(barrels.size(), 3u);
    EXPECT_TRUE(BarrelAt(barrels, kDropBarrelX + kDropDx, kDropBarrelY + kDropDy));
    EXPECT_FALSE(BarrelAt(barrels, kDropBarrelX, kDropBarrelY)) << "the barrel was not lifted";

    // Lifted again where it landed and put back in its place.
    const auto back = playback::RecordsOfType(playback::ReadSavedObjects("savegames/d2/objects.x0"), kDropBarrelType);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(BarrelAt(back, kDropBarrelX, kDropBarrelY)) << "the landed barrel was not lifted again";
    EXPECT_FALSE(BarrelAt(back, kDropBarrelX + kDropDx, kDropBarrelY + kDropDy));

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kDropFrames));
    playback::ExpectGoldenFrames(made, kDropGoldenFile);
}

} // namespace

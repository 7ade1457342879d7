// A save taken while the hero walks, loaded over the running game: the
// hero goes on from where it was and ends its walk on the clicked cell, as
// it does without the save. A left click on free ground down to the left
// starts the walk, the game is saved as "w0" halfway and loaded at once,
// and saved as "w1" once the walk is over. Every shown frame is compared
// with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char* kWalkSaveGoldenFile = "walk_save_frames.txt";
// The view is centred on the hero: a click at the centre plus (dx, dy) aims
// at the hero's point plus (dx, dy).
constexpr int32_t kWalkSaveClickDx = -128, kWalkSaveClickDy = 96;
constexpr int32_t kWalkSaveClickX = playback::kCentreX + kWalkSaveClickDx, kWalkSaveClickY = playback::kCentreY + kWalkSaveClickDy;
constexpr int kWalkSaveAimFrame = 3;
constexpr int kWalkSaveClickFrame = 6;
constexpr int kWalkSaveWalkingSave = kWalkSaveClickFrame + 10;
constexpr int kWalkSaveWalkingLoad = kWalkSaveWalkingSave + 12;
constexpr int kWalkSaveStandingSave = kWalkSaveWalkingLoad + 45;
constexpr int kWalkSaveFrames = kWalkSaveStandingSave + 10;

TMouseState WalkSaveMouse(int frame)
{
    if (frame == kWalkSaveClickFrame)
        return playback::ClickAt(kWalkSaveClickX, kWalkSaveClickY);
    return frame >= kWalkSaveAimFrame ? playback::RestingAt(kWalkSaveClickX, kWalkSaveClickY)
                              : playback::RestingAt(playback::kCentreX, playback::kCentreY);
}

TEST_F(ShellTest, ASaveTakenWhileTheHeroWalksLoadsWithTheHeroWhereItWas)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kWalkSaveWalkingSave, "w0");
    playback::AddLoadKeys(keys, kWalkSaveWalkingLoad, "w0");
    playback::AddSaveKeys(keys, kWalkSaveStandingSave, "w1");
    playback::WritePlayback("walksave.rec", kWalkSaveFrames, WalkSaveMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "walksave.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // The hero started on the centre of the sample's "Hero start" cell.
    const int32_t startX = kSampleFloorColumn * 64 + 2 * 64;
    const int32_t startY = kSampleFloorRow * 64 + 2 * 64 + kCellUnits / 2;
    const int32_t column = CellU(startX + kWalkSaveClickDx, startY + kWalkSaveClickDy), row = CellV(startY + kWalkSaveClickDy);

    playback::TSavedHero walking;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/w0/data.000", walking));
    EXPECT_NE(walking.agent.StateFlags & SF_Walking, 0u) << "saved while walking";
    EXPECT_GT(walking.agent.Walkcount, 0) << "saved within a step";
    EXPECT_FALSE(walking.agent.CellX() == column && walking.agent.CellY() == row) << "saved on the way";

    playback::TSavedHero standing;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/w1/data.000", standing));
    const CAgent& hero = standing.agent;
    EXPECT_EQ(hero.StateFlags & SF_Walking, 0u) << "the walk is over";
    EXPECT_EQ(hero.CellX(), column) << hero.TrueX() << "," << hero.TrueY();
    EXPECT_EQ(hero.CellY(), row) << hero.TrueX() << "," << hero.TrueY();
    // Standing on the middle of the cell, not beside it by the figure's offset.
    EXPECT_EQ(hero.TrueX(), CellCornerX(column, row));
    EXPECT_EQ(hero.TrueY(), CellCentreY(row));

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kWalkSaveGoldenFile);
}

} // namespace

// The village chest in the running program on the sample tree: the pointer
// resting on it shows its description; a short hold on the ground to the
// south-east sets the hero running out of the house, and a click on the
// chest sends it there (around the house's front wall and the barrel), where
// the chest opens its window with the two barrels it holds. The window's
// close button closes it again. The chest's inventory in the lists written
// at the end still holds the two barrels; every shown frame is compared with
// the hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "WorldPlayback.h"

#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleInventories.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kChestGoldenFile = "village_chest_frames.txt";
// The chest (40 × 28) as the view centred on the hero shows it at the
// start, and again when the hero has run 36 pixels east.
constexpr int32_t kChestX = 452, kChestY = 426;
constexpr int32_t kChestRunX = kChestX - 36;
// Free ground down to the right, far enough from the centre to run.
constexpr int32_t kChestHoldX = 560, kChestHoldY = 480;
// The chest's window at (100, 100), 332 × 270, and its close button.
constexpr int32_t kChestWindowLeft = 100, kChestWindowTop = 100;
constexpr int32_t kChestWindowRight = 431, kChestWindowBottom = 369;
constexpr int32_t kChestCloseX = 414, kChestCloseY = 117;
// Somewhere dark, over nobody.
constexpr int32_t kChestAsideX = 120, kChestAsideY = 120;

constexpr int kChestHold = 6;
constexpr int kChestClick = 11;
constexpr int kChestOpened = 64;
constexpr int kChestClose = 65;
// The playback ends before the villagers' first own random draw (frame 71).
constexpr int kChestFrames = 70;

// A press in the frame before each click: the replayed press clears the
// hold the ground took, as a player's does.
TMouseState ChestMouse(int frame)
{
    if (frame < kChestHold)
        return playback::RestingAt(kChestX, kChestY);
    if (frame == kChestHold)
        return playback::PressedAt(kChestHoldX, kChestHoldY);
    if (frame == kChestHold + 1)
        return playback::DraggedTo(kChestHoldX, kChestHoldY, kChestHoldX, kChestHoldY);
    if (frame == kChestHold + 2)
        return playback::ReleasedAt(kChestHoldX, kChestHoldY, kChestHoldX, kChestHoldY);
    if (frame == kChestClick - 1)
        return playback::PressedAt(kChestRunX, kChestY);
    if (frame == kChestClick)
        return playback::ClickAt(kChestRunX, kChestY);
    if (frame < kChestClick)
        return playback::RestingAt(kChestRunX, kChestY);
    if (frame < kChestOpened)
        return playback::RestingAt(kChestAsideX, kChestAsideY);
    // Plate buttons take the button going down in one frame and up in the next.
    if (frame == kChestClose)
        return playback::PressedAt(kChestCloseX, kChestCloseY);
    return playback::RestingAt(kChestCloseX, kChestCloseY);
}

bool ShowsChestWindow(const RgbPicture& picture)
{
    return playback::ShowsContainerWindow(picture);
}

// A barrel's wood inside the window.
bool ShowsBarrelInTheWindow(const RgbPicture& picture)
{
    const uint32_t wood = playback::Widened565(150, 95, 45);
    for (int32_t y = kChestWindowTop + 10; y < kChestWindowBottom - 10; ++y)
        for (int32_t x = kChestWindowLeft + 10; x < kChestWindowRight - 10; ++x)
            if (playback::PixelAt(picture, x, y) == wood)
                return true;
    return false;
}

// The sample's barrel type.
constexpr int32_t kSampleBarrelType = 1;

// The barrels of the chest's inventory in the lists written at the end.
int32_t BarrelsInTheChest()
{
    TInventoryManager list(nullptr, kInventoryListNames[kContainerList], kContainerList);
    TInventory* chest = list.GetInventory(kSampleChestContents);
    if (!chest)
        return -1;
    const int32_t barrels = chest->CountItemsOfType(kSampleBarrelType);
    ReleaseInventory(chest, false);
    return barrels;
}

// The blessing armed: the sample game saved with it as the hero's spell,
// loaded through the load window; the HUD's fight button puts the hero in
// fight mode, as a blow at the wolf does (the sample hero wears no weapon),
// then a click on the chest from the start, and a save.
constexpr const char* kArmedChestGoldenFile = "armed_chest_frames.txt";
constexpr int32_t kArmedBlessCost = 4;
constexpr int32_t kArmedFightX = 676, kArmedFightY = 571;
constexpr int kArmedFight = 18;
constexpr int kArmedChestClick = 26;
constexpr int kArmedChestSave = kArmedChestClick + 80;
constexpr int kArmedChestFrames = kArmedChestSave + 12;

TMouseState ArmedChestMouse(int frame)
{
    if (frame >= kArmedFight - 2 && frame <= kArmedFight + 1) {
        TMouseState mouse = playback::RestingAt(kArmedFightX, kArmedFightY);
        if (frame == kArmedFight) {
            mouse.leftDown = 1;
            mouse.leftDownX = kArmedFightX;
            mouse.leftDownY = kArmedFightY;
        }
        return mouse;
    }
    if (frame == kArmedChestClick - 1)
        return playback::PressedAt(kChestX, kChestY);
    if (frame == kArmedChestClick)
        return playback::ClickAt(kChestX, kChestY);
    if (frame < kArmedChestClick)
        return playback::RestingAt(kChestX, kChestY);
    return playback::RestingAt(kChestAsideX, kChestAsideY);
}

} // namespace

TEST_F(ShellTest, WithTheBlessingArmedAndTheHeroFightingAClickOnTheVillageChestStillOpensIt)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kSampleHeroSpell, kArmedBlessCost, before);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kArmedChestSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("armed_chest.rec", kArmedChestFrames, ArmedChestMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "armed_chest.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<RgbPicture> game = playback::GameFrames(files);
    ASSERT_GE(game.size(), size_t(kArmedChestFrames));
    const size_t start = game.size() - size_t(kArmedChestFrames);
    bool opened = false;
    for (int frame = kArmedChestClick; frame < kArmedChestSave && !opened; ++frame)
        opened = ShowsChestWindow(game[start + size_t(frame)]);
    EXPECT_TRUE(opened) << "with the blessing armed and in fight mode the chest did not open";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/m2/data.000", after));
    EXPECT_NE(after.agent.StateFlags & SF_FightMode, 0u) << "the fight button set no fight mode";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kArmedChestGoldenFile);
}

TEST_F(ShellTest, TheVillageChestDescribesItselfAndAClickWalksTheHeroThereAndOpensIt)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_EQ(BarrelsInTheChest(), 2);
    playback::WritePlayback("chest.rec", kChestFrames, ChestMouse, {});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "chest.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<RgbPicture> game = playback::GameFrames(files);
    ASSERT_GE(game.size(), size_t(kChestFrames));
    const size_t start = game.size() - size_t(kChestFrames);
    const auto at = [&](int frame) -> const RgbPicture& { return game[start + size_t(frame)]; };

    EXPECT_FALSE(playback::ShowsDescriptionAt(at(0), kChestX, kChestY));
    EXPECT_TRUE(playback::ShowsDescriptionAt(at(kChestHold - 1), kChestX, kChestY)) << "the chest shows no description";
    EXPECT_FALSE(ShowsChestWindow(at(kChestOpened - 1))) << "the chest opened before the hero came";
    EXPECT_TRUE(ShowsChestWindow(at(kChestClose))) << "the chest's window did not open";
    EXPECT_TRUE(ShowsBarrelInTheWindow(at(kChestClose))) << "the window does not show the barrels";
    EXPECT_FALSE(ShowsChestWindow(at(kChestFrames - 1))) << "the close button did not close the window";
    EXPECT_EQ(BarrelsInTheChest(), 2) << "the chest lost its barrels";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kChestGoldenFile);
}

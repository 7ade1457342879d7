// An item let go on the ground and taken back, in the running program on the
// sample tree: the hero carries a small chest; it walks out before the
// house, the inventory key opens its inventory, the chest is dragged out of
// the window and let go on the ground beside the hero, and the key closes
// the window again. The chest lies there, and the pointer over it shows its
// name; a click on it takes it (the sample's configuration sets direct
// move) back into the hero's inventory, which the lists written at the end
// hold. Every shown frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"

#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleMap.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kPickUpGoldenFile = "pickup_frames.txt";
// Free ground down-left of the hero, where the walk goes.
constexpr int32_t kPickUpWalkX = playback::kCentreX - 64, kPickUpWalkY = playback::kCentreY + 32;
// The window at (100, 100); the tab of category page 4; the chest (32 × 22)
// at (40, 40) of the page, which lies at (30, 60).
constexpr int32_t kPickUpTabX = 100 + 20 + 4 * 44 + 20, kPickUpTabY = 100 + 12 + 10;
constexpr int32_t kPickUpPressX = 100 + 30 + 40 + 16, kPickUpPressY = 100 + 60 + 40 + 11;
// Let go on the ground right of the window, beside the hero; the chest
// lands within the hero's reach, its picture's corner where the grab put
// it.
constexpr int32_t kPickUpDropX = 452, kPickUpDropY = 325;
constexpr int32_t kPickUpChestX = 416, kPickUpChestY = 314;

constexpr int kPickUpWalk = 3;
constexpr int kPickUpOpenKey = 28;
constexpr int kPickUpTab = 30;
constexpr int kPickUpDrop = 38;
constexpr int kPickUpCloseKey = 40;
constexpr int kPickUpClick = 56;
constexpr int kPickUpFrames = 66;

struct TPickUpStep {
    int frame;
    int kind; // 0 rest, 1 click, 2 press and hold, 3 drag from the press point, 4 release there
    int32_t x, y;
};
constexpr TPickUpStep kPickUpSteps[] = {
    {0, 0, 600, 400},
    {kPickUpWalk - 1, 0, kPickUpWalkX, kPickUpWalkY},
    {kPickUpWalk, 1, kPickUpWalkX, kPickUpWalkY},
    {kPickUpWalk + 1, 0, 600, 400},
    {kPickUpTab - 1, 0, kPickUpTabX, kPickUpTabY},
    {kPickUpTab, 1, kPickUpTabX, kPickUpTabY},
    {kPickUpTab + 1, 0, kPickUpPressX, kPickUpPressY},
    {kPickUpTab + 3, 2, kPickUpPressX, kPickUpPressY},
    {kPickUpTab + 4, 3, kPickUpPressX + 4, kPickUpPressY},
    {kPickUpTab + 5, 3, 300, 280},
    {kPickUpTab + 6, 3, 440, 320},
    {kPickUpTab + 7, 3, kPickUpDropX, kPickUpDropY},
    {kPickUpDrop, 4, kPickUpDropX, kPickUpDropY},
    {kPickUpDrop + 1, 0, 600, 480},
    {kPickUpCloseKey + 10, 0, kPickUpChestX + 16, kPickUpChestY + 11},
    {kPickUpClick, 1, kPickUpChestX + 16, kPickUpChestY + 11},
    {kPickUpClick + 1, 0, kPickUpChestX + 16, kPickUpChestY + 11},
};

TMouseState PickUpMouse(int frame)
{
    const TPickUpStep* step = &kPickUpSteps[0];
    for (const TPickUpStep& s : kPickUpSteps)
        if (s.frame <= frame)
            step = &s;
    const bool now = step->frame == frame;
    switch (step->kind) {
    case 1: return now ? playback::ClickAt(step->x, step->y) : playback::RestingAt(step->x, step->y);
    case 2: {
        TMouseState mouse = playback::RestingAt(step->x, step->y);
        mouse.leftDown = 1;
        mouse.leftHeld = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
        return mouse;
    }
    case 3: return playback::DraggedTo(kPickUpPressX, kPickUpPressY, step->x, step->y);
    case 4:
        return now ? playback::ReleasedAt(kPickUpPressX, kPickUpPressY, step->x, step->y)
                   : playback::RestingAt(step->x, step->y);
    default: return playback::RestingAt(step->x, step->y);
    }
}

// The small chests of the hero's inventory in the lists written at the end.
int32_t HeroSmallChests()
{
    TInventoryManager list(nullptr, kInventoryListNames[0], 0);
    TInventory* hero = list.GetInventory(kSampleHeroInventory);
    const int32_t count = hero->CountItemsOfType(kSampleSmallChestType);
    ReleaseInventory(hero, false);
    return count;
}

// The small chest's brass lock in its place on the ground.
bool ShowsChestOnTheGround(const RgbPicture& picture)
{
    for (int32_t y = kPickUpChestY; y < kPickUpChestY + 22; ++y)
        for (int32_t x = kPickUpChestX; x < kPickUpChestX + 32; ++x)
            if (playback::PixelAt(picture, x, y) == playback::Widened565(230, 200, 60))
                return true;
    return false;
}

} // namespace

TEST_F(ShellTest, AnItemLetGoOnTheGroundNamesItselfAndAClickTakesItBack)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    {
        // The chest as the wanderer hands it over: with its type's defaults.
        TInventoryManager list(nullptr, kInventoryListNames[0], 0);
        TInventory* hero = list.GetInventory(kSampleHeroInventory);
        hero->AddItem(40, 40, kSampleSmallChestType, SampleCarriedItemType(kSampleSmallChestType).defaults, -1, 0,
                      true);
        ReleaseInventory(hero, true);
    }
    // A start unpacks the inventories of the game file.
    ASSERT_TRUE(PackSampleGameFile());
    ASSERT_EQ(HeroSmallChests(), 1);
    // The player's own key list binds I to the inventory (event 10).
    WriteTextFile("keylist.txt", "-11\t-\t-\ti\n");
    playback::WritePlayback("pickup.rec", kPickUpFrames, PickUpMouse,
                            {{kPickUpOpenKey, 'I', 0}, {kPickUpCloseKey, 'I', 0}});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "pickup.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> lying = playback::FramesShowing(files, ShowsChestOnTheGround);
    const std::vector<bool> described = playback::FramesShowing(files, [](const RgbPicture& picture) {
        return playback::ShowsDescriptionAt(picture, kPickUpChestX + 16, kPickUpChestY + 11);
    });
    ASSERT_GE(lying.size(), size_t(kPickUpFrames));
    const size_t start = lying.size() - size_t(kPickUpFrames);
    EXPECT_FALSE(lying[start + kPickUpDrop - 2]) << "the chest is in the hero's inventory";
    // Before the pointer comes over it and it is highlighted.
    EXPECT_TRUE(lying[start + kPickUpCloseKey + 9]) << "the chest let go lies on the ground";
    EXPECT_TRUE(described[start + kPickUpClick - 1]) << "the pointer over it shows no description";
    EXPECT_FALSE(lying[start + kPickUpFrames - 1]) << "the click did not take the chest";
    EXPECT_EQ(HeroSmallChests(), 1) << "the chest is not back in the hero's inventory";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kPickUpGoldenFile);
}

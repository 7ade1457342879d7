// The hero's inventory in the running program on the sample tree: a barrel
// lies loose in the hero's inventory; a recorded playback presses I (the
// inventory's key), opens the page of the barrel's category, drags the
// barrel to another place of the panel and lets it go. The inventory list
// written at the exit holds the barrel at its new place, and a frame shows
// the window.
#include "WorldPlayback.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleMap.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kInventoryRunBarrel = 1;
constexpr int kInventoryRunFrames = 24;
constexpr int kInventoryRunKeyFrame = 2;
// The window at (100, 100); its tabs from (20, 12), 44 pixels apart; the
// pages at (30, 60). The barrel (32 × 40) lies at (40, 40) of the panel.
constexpr int32_t kInventoryRunTabX = 100 + 20 + 4 * 44 + 20;
constexpr int32_t kInventoryRunTabY = 100 + 12 + 10;
constexpr int32_t kInventoryRunPressX = 100 + 30 + 40 + 16;
constexpr int32_t kInventoryRunPressY = 100 + 60 + 40 + 20;
constexpr int32_t kInventoryRunDropX = kInventoryRunPressX + 90;
constexpr int32_t kInventoryRunDropY = kInventoryRunPressY + 50;

TMouseState InventoryRunMouse(int frame)
{
    using namespace playback;
    if (frame < 4)
        return RestingAt(600, 500);
    if (frame == 4)
        return ClickAt(kInventoryRunTabX, kInventoryRunTabY);
    if (frame < 8)
        return RestingAt(kInventoryRunPressX, kInventoryRunPressY);
    if (frame == 8)
        return DraggedTo(kInventoryRunPressX, kInventoryRunPressY, kInventoryRunPressX, kInventoryRunPressY);
    if (frame < 14)
        return DraggedTo(kInventoryRunPressX, kInventoryRunPressY, kInventoryRunPressX + 4 * (frame - 8),
                         kInventoryRunPressY);
    if (frame < 17)
        return DraggedTo(kInventoryRunPressX, kInventoryRunPressY, kInventoryRunDropX, kInventoryRunDropY);
    return RestingAt(kInventoryRunDropX, kInventoryRunDropY);
}

// The loose barrels of the hero's inventory in the list files of the
// working folder: their places.
std::vector<std::pair<int32_t, int32_t>> HeroBarrels()
{
    std::vector<std::pair<int32_t, int32_t>> places;
    TInventoryManager list(nullptr, kInventoryListNames[0], 0);
    TInventory* hero = list.GetInventory(kSampleHeroInventory);
    for (int32_t i = 0; i < hero->EntryCount(); ++i)
        if (hero->Item(i).objectType == kInventoryRunBarrel && hero->Item(i).slot == -1)
            places.emplace_back(hero->Item(i).x, hero->Item(i).y);
    ReleaseInventory(hero, false);
    return places;
}

TEST_F(ShellTest, TheInventoryKeyOpensTheHerosInventoryAndADragMovesABarrel)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    {
        TInventoryManager list(nullptr, kInventoryListNames[0], 0);
        TInventory* hero = list.GetInventory(kSampleHeroInventory);
        hero->AddItem(40, 40, kInventoryRunBarrel, ObjectSemantics{}, -1, 0, true);
        ReleaseInventory(hero, true);
    }
    // A start unpacks the inventories of the game file.
    ASSERT_TRUE(PackSampleGameFile());
    ASSERT_EQ(HeroBarrels(), (std::vector<std::pair<int32_t, int32_t>>{{40, 40}}));
    // The player's own key list binds I to the inventory (event 10).
    WriteTextFile("keylist.txt", "-11\t-\t-\ti\n");
    playback::WritePlayback("inventory.rec", kInventoryRunFrames, InventoryRunMouse,
                            {{kInventoryRunKeyFrame, 'I', 0}});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "inventory.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // Grabbed 16, 20 inside the picture, let go 90, 50 further.
    EXPECT_EQ(HeroBarrels(), (std::vector<std::pair<int32_t, int32_t>>{{40 + 90, 40 + 50}}));

    // A frame shows the window's panel below its tabs.
    bool shown = false;
    for (const auto& entry : std::filesystem::directory_iterator("frames")) {
        const RgbPicture picture = ReadPng(entry.path().string());
        if (picture.width != 800 || picture.rgb.empty())
            continue;
        const size_t at = (size_t(100 + 300) * 800 + 100 + 10) * 3;
        // The panel's fill, 5-6-5 (40, 34, 28) widened.
        shown = shown || (picture.rgb[at] == 41 && picture.rgb[at + 1] == 32 && picture.rgb[at + 2] == 24);
    }
    EXPECT_TRUE(shown) << "no frame shows the inventory window";
}

} // namespace

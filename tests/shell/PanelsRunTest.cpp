// The HUD's windows on the sample game as a player opens them: the first
// button opens the hero's equipment window, whose slots show with the
// amulet worn in its own, a second click closes it; the
// chest button opens the hero's inventory, its close button closes it;
// the pause button stops the game and starts it again; the automap button
// shows the minimap and hides it again. Every shown frame is compared with
// the hashes kept in golden/.
#include "WorldPlayback.h"

#include "plates/ShieldPlate.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleInventories.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kPanelsGoldenFile = "panels_frames.txt";
// The bar on the 800 × 600 screen and the centre of its n-th button.
constexpr int kPanelsBarLeft = (800 - 660) / 2;
constexpr int kPanelsBarTop = 600 - 101;
constexpr int kPanelsButtonY = kPanelsBarTop + 56 + 16;
constexpr int PanelsButtonX(int n)
{
    return kPanelsBarLeft + 18 + 52 * n + 16;
}
constexpr int kPanelsEquipmentButton = 0;
constexpr int kPanelsChestButton = 1;
constexpr int kPanelsMinimapButton = 6;
constexpr int kPanelsPauseButton = 8;

constexpr int kPanelsEquipmentOpen = 4;
constexpr int kPanelsEquipmentClose = 12;
constexpr int kPanelsInventoryOpen = 18;
constexpr int kPanelsInventoryClose = 26;
constexpr int kPanelsPause = 32;
constexpr int kPanelsResume = 38;
constexpr int kPanelsMinimapOpen = 44;
constexpr int kPanelsMinimapClose = 52;
constexpr int kPanelsFrames = 58;
// The inventory's close button, at (306, 10) of the window.
constexpr int kPanelsInventoryCloseX = 100 + 306 + 6;
constexpr int kPanelsInventoryCloseY = 100 + 10 + 6;
// A point inside the windows opened at (100, 100), clear of the bar.
constexpr int kPanelsWindowX = 100 + 60;
constexpr int kPanelsWindowY = 100 + 150;

TMouseState PanelsMouse(int frame)
{
    switch (frame) {
    case kPanelsEquipmentOpen:
    case kPanelsEquipmentClose: return playback::ClickAt(PanelsButtonX(kPanelsEquipmentButton), kPanelsButtonY);
    case kPanelsInventoryOpen: return playback::ClickAt(PanelsButtonX(kPanelsChestButton), kPanelsButtonY);
    case kPanelsInventoryClose: return playback::ClickAt(kPanelsInventoryCloseX, kPanelsInventoryCloseY);
    case kPanelsPause:
    case kPanelsResume: return playback::ClickAt(PanelsButtonX(kPanelsPauseButton), kPanelsButtonY);
    case kPanelsMinimapOpen:
    case kPanelsMinimapClose: return playback::ClickAt(PanelsButtonX(kPanelsMinimapButton), kPanelsButtonY);
    default: break;
    }
    if (frame > kPanelsInventoryOpen && frame < kPanelsInventoryClose)
        return playback::RestingAt(kPanelsInventoryCloseX, kPanelsInventoryCloseY);
    return playback::RestingAt(PanelsButtonX(4), kPanelsBarTop - 60);
}

} // namespace

TEST_F(ShellTest, TheHudOpensAndClosesTheEquipmentInventoryPauseAndMinimap)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("panels.rec", kPanelsFrames, PanelsMouse, {});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "panels.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<RgbPicture> game = playback::GameFrames(files);
    ASSERT_GE(game.size(), size_t(kPanelsFrames));
    const size_t start = game.size() - size_t(kPanelsFrames);
    const auto at = [&](int frame) -> const RgbPicture& { return game[start + size_t(frame)]; };
    const auto window = [&](int frame) { return playback::PixelAt(at(frame), kPanelsWindowX, kPanelsWindowY); };
    const uint32_t before = window(kPanelsEquipmentOpen - 1);
    EXPECT_NE(window(kPanelsEquipmentOpen + 3), before) << "the equipment window opens";
    EXPECT_NE(window(kPanelsEquipmentClose + 3), window(kPanelsEquipmentClose - 1)) << "and closes";
    // The window at (100, 100) shows its eleven slots as framed boxes, and
    // the amulet the hero wears (its blue stone) in the necklace slot.
    const RgbPicture& equipment = at(kPanelsEquipmentOpen + 3);
    for (int32_t slot = 0; slot < kShieldSlotCount; ++slot) {
        const TShieldSlotBox& box = kShieldSlotBoxes[slot];
        EXPECT_EQ(playback::PixelAt(equipment, 100 + box.x - 1, 100 + box.y + box.height / 2),
                  playback::Widened565(110, 100, 80))
            << "slot " << slot << "'s frame";
    }
    const TShieldSlotBox& neck = kShieldSlotBoxes[kSampleHeroAmuletSlot];
    const uint32_t blue = playback::Widened565(50, 90, 220);
    bool stone = false;
    for (int32_t y = 0; y < neck.height; ++y)
        for (int32_t x = 0; x < neck.width; ++x)
            stone = stone || playback::PixelAt(equipment, 100 + neck.x + x, 100 + neck.y + y) == blue;
    EXPECT_TRUE(stone) << "no amulet in its slot";
    EXPECT_EQ(window(kPanelsEquipmentClose + 3), window(kPanelsInventoryOpen - 1));
    EXPECT_NE(window(kPanelsInventoryOpen + 3), window(kPanelsInventoryOpen - 1)) << "the inventory opens";
    EXPECT_NE(window(kPanelsInventoryOpen + 3), window(kPanelsEquipmentOpen + 3)) << "another window";
    EXPECT_NE(window(kPanelsInventoryClose + 3), window(kPanelsInventoryClose - 1)) << "its close button closes it";
    EXPECT_EQ(window(kPanelsInventoryClose + 3), window(kPanelsPause - 1));
    // The minimap at the screen's top right corner.
    const auto minimap = [&](int frame) { return playback::PixelAt(at(frame), 800 - 232 + 10, 32 + 10); };
    EXPECT_NE(minimap(kPanelsMinimapOpen + 3), minimap(kPanelsMinimapOpen - 1)) << "the minimap shows";
    EXPECT_EQ(minimap(kPanelsMinimapClose + 3), minimap(kPanelsMinimapOpen - 1)) << "and goes again";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kPanelsGoldenFile);
}

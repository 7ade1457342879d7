// The shooter game in the game frame plays a step per game tick, however
// many frames come between, and Ctrl+Alt+S ends it again.
#include "core/GameClock.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "menus/ShooterGame.h"
#include "shell/HiddenScreens.h"

#include "support/NullRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kHiddenTestCtrlAlt = 1 | 2;

TEST(HiddenScreensTest, TheShooterPlaysAStepAGameTickAndIsDrawnEveryFrame)
{
    CImageManager images("none_data", "none_index", 1, 0u, 1u, 0);
    std::vector<uint16_t> pixels(32 * 32, 0xFFFF);
    for (int32_t image = 0; image <= CShooterGame::kRowPictures[4]; ++image)
        images.AddImage(CreateSprite16(pixels.data(), 32, 32), 0, nullptr, image);
    CImageManager* const imagesBefore = g_ImageManager;
    CGameClock* const clockBefore = g_GameClock;
    VorskedRenderer* const rendererBefore = g_VorskedRenderer;
    NullRenderer renderer;
    g_VorskedRenderer = &renderer;
    g_ImageManager = &images;
    CGameClock clock;
    clock.Record().gameTicks = 100;
    g_GameClock = &clock;

    ASSERT_TRUE(HiddenScreenKey('S', kHiddenTestCtrlAlt));
    ASSERT_NE(g_ShooterGame, nullptr);
    // Frames without a tick: the formation stands.
    StepShooterGame();
    StepShooterGame();
    EXPECT_EQ(g_ShooterGame->FormationX(), 0);
    clock.Record().gameTicks = 101;
    StepShooterGame();
    EXPECT_EQ(g_ShooterGame->FormationX(), 4);
    StepShooterGame();
    EXPECT_EQ(g_ShooterGame->FormationX(), 4);
    clock.Record().gameTicks = 102;
    StepShooterGame();
    EXPECT_EQ(g_ShooterGame->FormationX(), 8);
    // A paused clock ticks no more: the game stands with it.
    clock.Pause();
    StepShooterGame();
    EXPECT_EQ(g_ShooterGame->FormationX(), 8);

    EXPECT_TRUE(HiddenScreenKey('S', kHiddenTestCtrlAlt));
    EXPECT_EQ(g_ShooterGame, nullptr);
    g_GameClock = clockBefore;
    g_ImageManager = imagesBefore;
    g_VorskedRenderer = rendererBefore;
}

} // namespace

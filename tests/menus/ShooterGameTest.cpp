// The shooter game: the formation's sideways speed, a whole first wave shot
// down, the waves' starting heights, one shot at a time and never a fifth
// bomb, with the ship's keys read from the platform's key state.
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "menus/ShooterGame.h"
#include "platform/win32/WinUser.h"

#include "support/NullRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Image list 0 without file: 32 x 32 pictures at 130 to 140 whose boxes the
// test chooses.
class ShooterGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWindowSystem();
        m_images = std::make_unique<CImageManager>("none_data", "none_index", 1, 0u, 1u, 0);
        std::vector<uint16_t> pixels(32 * 32, 0xFFFF);
        for (int32_t image = 0; image <= CShooterGame::kRowPictures[4]; ++image)
            m_images->AddImage(CreateSprite16(pixels.data(), 32, 32), 0, nullptr, image);
        m_renderer = g_VorskedRenderer;
        g_VorskedRenderer = &m_null;
    }
    void TearDown() override
    {
        g_VorskedRenderer = m_renderer;
        ResetWindowSystem();
    }

    void SetBox(int32_t image, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        TImageRecord* record = m_images->GetImage(image, 0);
        record->box[0] = left;
        record->box[1] = top;
        record->box[2] = right;
        record->box[3] = bottom;
    }

    static void Hold(int key, bool down) { GetModuleHandleA(nullptr)->windowSystem->setKeyDown(key, down); }

    std::unique_ptr<CImageManager> m_images;
    NullRenderer m_null;
    VorskedRenderer* m_renderer = nullptr;
};

TEST_F(ShooterGameTest, TheFormationTurnsAtTheEdgesAlternatingItsSpeed)
{
    CShooterGame game(m_images.get());
    EXPECT_EQ(game.Speed(), 4);
    // 256 is the right edge with every column alive: 64 steps of 4 reach it.
    for (int n = 0; n < 64; ++n)
        game.Step();
    EXPECT_EQ(game.FormationX(), 256);
    EXPECT_EQ(game.FormationY(), 0);
    game.Step();
    EXPECT_EQ(game.FormationX(), 256);
    EXPECT_EQ(game.FormationY(), 16);
    EXPECT_EQ(game.Speed(), -3);
    while (game.FormationY() == 16)
        game.Step();
    EXPECT_EQ(game.Speed(), 4);
    EXPECT_EQ(game.FormationY(), 32);
}

TEST_F(ShooterGameTest, ShootingDownTheFirstWaveScoresFiveHundredAndStartsTheNext)
{
    // Every box spans the screen: each shot hits the next enemy on the
    // frame after it was fired (and each bomb the ship).
    for (int32_t image : CShooterGame::kRowPictures)
        SetBox(image, -1000, -1000, 1000, 1000);
    CShooterGame game(m_images.get());
    Hold(VK_SHIFT, true);
    int frames = 0;
    int32_t livesBefore = 0;
    while (game.Level() == 1 && frames++ < 100) {
        livesBefore = game.Lives();
        game.Step();
    }
    EXPECT_EQ(frames, 41);
    EXPECT_EQ(game.Score(), 500);
    EXPECT_EQ(game.Level(), 2);
    EXPECT_EQ(game.Lives(), livesBefore + 1);
    EXPECT_EQ(game.Alive(), 40);
    EXPECT_FALSE(game.CellDestroyed(0));
    EXPECT_EQ(game.FormationY(), 32);
    EXPECT_EQ(game.Speed(), 5);
    EXPECT_EQ(game.FormationX(), 5);
    EXPECT_EQ(game.MaximumSpeed(), 13);
    EXPECT_EQ(game.BaseSpeed(), 5);
    EXPECT_EQ(game.BombInterval(), 18);
    for (int32_t n = 0; n < CShooterGame::kBombs; ++n)
        EXPECT_FALSE(game.Bomb(n).active);
}

TEST_F(ShooterGameTest, LaterWavesStartLowerUpToEighty)
{
    SetBox(CShooterGame::kRowPictures[4], -1000, -1000, 1000, 1000);
    CShooterGame game(m_images.get());
    Hold(VK_SHIFT, true);
    const int32_t starts[] = {32, 48, 64, 80, 80};
    for (int32_t level = 2; level <= 6; ++level) {
        // One bottom-row cell left: the next shot ends the wave.
        for (int32_t cell = 0; cell < CShooterGame::kCells - CShooterGame::kColumns; ++cell)
            game.DestroyCell(cell);
        for (int32_t cell = CShooterGame::kCells - CShooterGame::kColumns + 1; cell < CShooterGame::kCells; ++cell)
            game.DestroyCell(cell);
        for (int n = 0; n < 4 && game.Level() < level; ++n)
            game.Step();
        ASSERT_EQ(game.Level(), level);
        EXPECT_EQ(game.FormationY(), starts[level - 2]) << level;
    }
}

TEST_F(ShooterGameTest, TheArrowsAndShiftAreReadFromTheHeldKeys)
{
    CShooterGame game(m_images.get());
    Hold(VK_RIGHT, true);
    game.Step();
    EXPECT_EQ(game.ShipX(), 336);
    Hold(VK_RIGHT, false);
    Hold(VK_LEFT, true);
    game.Step();
    game.Step();
    EXPECT_EQ(game.ShipX(), 304);
    Hold(VK_LEFT, false);
    // The ship stops at the screen's sides.
    for (int n = 0; n < 50; ++n)
        game.MoveRight();
    EXPECT_EQ(game.ShipX(), 592);
    for (int n = 0; n < 50; ++n)
        game.MoveLeft();
    EXPECT_EQ(game.ShipX(), 0);
    game.Step();
    EXPECT_FALSE(game.ShotActive());

    // Held Shift fires once; the shot flies until it leaves the top.
    Hold(VK_SHIFT, true);
    game.Step();
    ASSERT_TRUE(game.ShotActive());
    EXPECT_EQ(game.ShotX(), 0);
    EXPECT_EQ(game.ShotY(), 352);
    game.Step();
    EXPECT_EQ(game.ShotY(), 336);
    // With the shot beside the formation it flies to the top: 352 / 16 steps.
    int frames = 1;
    while (game.ShotActive() && frames < 100) {
        game.Step();
        ++frames;
    }
    EXPECT_GT(frames, 20);
    // The step that ended it fired the next one.
    game.Step();
    EXPECT_TRUE(game.ShotActive());
    Hold(VK_SHIFT, false);
}

TEST_F(ShooterGameTest, NoFifthBombDropsWhileFourFall)
{
    SetBox(CShooterGame::kRowPictures[4], -1000, -1000, 1000, 1000);
    CShooterGame game(m_images.get());
    // Eight waves bring the bomb interval down to 4, faster than a bomb falls.
    Hold(VK_SHIFT, true);
    for (int32_t level = 2; level <= 9; ++level) {
        for (int32_t cell = 0; cell < CShooterGame::kCells - CShooterGame::kColumns; ++cell)
            game.DestroyCell(cell);
        for (int32_t cell = CShooterGame::kCells - CShooterGame::kColumns + 1; cell < CShooterGame::kCells; ++cell)
            game.DestroyCell(cell);
        for (int n = 0; n < 4 && game.Level() < level; ++n)
            game.Step();
    }
    Hold(VK_SHIFT, false);
    ASSERT_EQ(game.BombInterval(), 4);
    int32_t most = 0;
    bool waitedAtZero = false;
    for (int n = 0; n < 60 && !game.GameOver(); ++n) {
        game.Step();
        int32_t active = 0;
        for (int32_t b = 0; b < CShooterGame::kBombs; ++b)
            active += game.Bomb(b).active;
        most = std::max(most, active);
        waitedAtZero = waitedAtZero || (active == CShooterGame::kBombs && game.BombCountdown() == 0);
    }
    EXPECT_EQ(most, CShooterGame::kBombs);
    EXPECT_TRUE(waitedAtZero);
}

TEST_F(ShooterGameTest, TheFormationReachingTheShipEndsTheGame)
{
    CShooterGame game(m_images.get());
    game.SetFormation(-1, 400 - 48 - 200 + 1);
    // The step down at the left edge brings the bottom row to the ship.
    game.Step();
    int frames = 0;
    while (!game.GameOver() && frames++ < 200)
        game.Step();
    EXPECT_TRUE(game.GameOver());
    EXPECT_EQ(game.Lives(), 0);
    // After the end the arrows still move the hidden ship, Shift fires nothing.
    Hold(VK_LEFT, true);
    Hold(VK_SHIFT, true);
    const int32_t x = game.ShipX();
    game.Step();
    EXPECT_EQ(game.ShipX(), x - 16);
    EXPECT_FALSE(game.ShotActive());
    Hold(VK_LEFT, false);
    Hold(VK_SHIFT, false);
}

} // namespace

// The shooter game: the formation's sideways speed, a whole first wave shot
// down, the waves' starting heights, one shot at a time and never a fifth
// bomb, with the ship's keys read from the platform's key state or a
// playback; the end when the lowest row reaches the ship; frames that only
// draw; the bombs' and lives' looks.
#include "core/ShellState.h"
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
        TearDownPlayed();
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

    void TearDownPlayed()
    {
        g_PlayedKeyHeld = 0;
        g_PlayedKeyModifiers = 0;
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

// The effect draws of a frame: where, with which flags and how opaque.
class EffectRecorder : public NullRenderer {
public:
    struct TEffect {
        int32_t x, y, mode, flags, alpha;
    };
    void DrawEffectSprite(const TSprite*, int32_t x, int32_t y, int32_t, int32_t, int32_t mode, int32_t flags,
                          int32_t alpha, int32_t) override
    {
        effects.push_back({x, y, mode, flags, alpha});
    }
    std::vector<TEffect> effects;
};

TEST_F(ShooterGameTest, TheLowestLivingRowReachingTheShipEndsTheGameAtEitherEdge)
{
    // The ship stands at y 400: a row lower than 352 has reached it. The
    // step down (16) comes at the left edge from x -5, at the right from 257.
    struct Case {
        const char* what;
        int32_t x;
        int32_t y;
        int32_t lowestRow;
        bool over;
    };
    const Case cases[] = {
        {"left edge, bottom row one below", -5, 352 - 192 - 16 + 1, 4, true},
        {"left edge, bottom row just above", -5, 352 - 192 - 16, 4, false},
        {"right edge, bottom row one below", 257, 352 - 192 - 16 + 1, 4, true},
        {"right edge, bottom row just above", 257, 352 - 192 - 16, 4, false},
        {"left edge, rows 3 and 4 shot, row 2 one below", -5, 352 - 96 - 16 + 1, 2, true},
        {"left edge, rows 3 and 4 shot, row 2 just above", -5, 352 - 96 - 16, 2, false},
    };
    for (const Case& c : cases) {
        CShooterGame game(m_images.get());
        for (int32_t cell = (c.lowestRow + 1) * CShooterGame::kColumns; cell < CShooterGame::kCells; ++cell)
            game.DestroyCell(cell);
        game.SetFormation(c.x, c.y);
        game.Step();
        EXPECT_EQ(game.FormationY(), c.y + 16) << c.what;
        EXPECT_EQ(game.GameOver(), c.over) << c.what;
        EXPECT_EQ(game.Lives(), c.over ? 0 : 3) << c.what;
    }
}

TEST_F(ShooterGameTest, AFrameWithoutPlayOnlyDrawsAndKeepsTheKeysHeldMeanwhile)
{
    CShooterGame game(m_images.get());
    game.Frame(false);
    game.Frame(false);
    EXPECT_EQ(game.FormationX(), 0);
    EXPECT_EQ(game.BombCountdown(), 20);
    // Shift and an arrow held only in frames between steps still act at the
    // next step.
    Hold(VK_SHIFT, true);
    Hold(VK_LEFT, true);
    game.Frame(false);
    Hold(VK_SHIFT, false);
    Hold(VK_LEFT, false);
    EXPECT_FALSE(game.ShotActive());
    EXPECT_EQ(game.ShipX(), 320);
    game.Frame(true);
    EXPECT_EQ(game.FormationX(), 4);
    EXPECT_TRUE(game.ShotActive());
    EXPECT_EQ(game.ShipX(), 304);
    // Taken once: the next step moves nothing.
    game.Frame(true);
    EXPECT_EQ(game.ShipX(), 304);
}

TEST_F(ShooterGameTest, APlaybacksKeysMoveAndFire)
{
    CShooterGame game(m_images.get());
    g_PlayedKeyHeld = VK_RIGHT;
    game.Step();
    EXPECT_EQ(game.ShipX(), 336);
    g_PlayedKeyHeld = VK_SHIFT;
    game.Step();
    EXPECT_TRUE(game.ShotActive());
    EXPECT_EQ(game.ShotX(), 336);
}

TEST_F(ShooterGameTest, BombsPointDownAndTheLivesAreDimmer)
{
    EffectRecorder recorder;
    g_VorskedRenderer = &recorder;
    CShooterGame game(m_images.get());
    // The first bomb drops after 20 steps.
    for (int n = 0; n < 21; ++n)
        game.Step();
    bool bomb = false;
    for (int32_t b = 0; b < CShooterGame::kBombs; ++b)
        bomb = bomb || game.Bomb(b).active;
    ASSERT_TRUE(bomb);
    recorder.effects.clear();
    game.Frame(false);
    int bombs = 0, lives = 0;
    for (const EffectRecorder::TEffect& effect : recorder.effects) {
        if (effect.mode == CShooterGame::kBombEffect) {
            ++bombs;
            EXPECT_NE(effect.flags & CShooterGame::kUpsideDown, 0);
            EXPECT_EQ(effect.alpha, 255);
        } else {
            ++lives;
            EXPECT_EQ(effect.mode, CShooterGame::kLifeEffect);
            EXPECT_EQ(effect.flags & CShooterGame::kUpsideDown, 0);
            EXPECT_LT(effect.alpha, 255);
            EXPECT_EQ(effect.y, 440);
        }
    }
    EXPECT_EQ(bombs, 1);
    EXPECT_EQ(lives, 3);
    g_VorskedRenderer = &m_null;
}

} // namespace

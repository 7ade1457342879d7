/*
 * Runs a shooting game of 40 enemy cells frame by frame, with one shot and up to four bombs in
 * flight. Frame gathers the held keys, calls Play when asked to, then draws whatever state
 * results. Play picks a free bomb slot, walks the living cells once to settle shot hits, place the
 * bomb and find the formation's outermost cells, and then moves formation, shot and bombs, so a
 * shot's hit is judged before anything moves. Hitting the last living cell starts the next wave
 * from inside that walk. Game over stops the bombs and firing, while the formation keeps moving.
 */
#include "menus/ShooterGame.h"

#include "core/ShellState.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"
#include "platform/win32/WinUser.h"

#include <algorithm>

CShooterGame* g_ShooterGame = nullptr;

namespace {

constexpr int32_t kShooterWidth = 640;
constexpr int32_t kShooterHeight = 480;
// The largest x of the ship: 640 less one cell side of 48. Starting at 320 and moving by 16, the
// ship lands exactly on both 0 and 592.
constexpr int32_t kShooterShipRight = 592;
constexpr int32_t kShooterShipStep = 16;
constexpr int32_t kShooterShotStep = 16;
constexpr int32_t kShooterBombStep = 16;
constexpr int32_t kShooterRowStep = 16;
constexpr int32_t kShooterLowestWaveY = 64;
constexpr int32_t kShooterLateWaveY = 80;
constexpr int32_t kShooterShortestInterval = 4;
constexpr int32_t kShooterHitScore = 10;
constexpr int32_t kShooterWaveScore = 100;
constexpr int32_t kShooterLivesY = 440;
// The lives are drawn half through.
constexpr int32_t kShooterLifeAlpha = 128;
constexpr int32_t kShooterPlayedShift = 4;
constexpr int32_t kShooterGameOverX = 272;
constexpr int32_t kShooterGameOverY = 232;

// A playback holds its keys through the played key of the frame.
bool ShooterKeyHeld(int key)
{
    // Shift can be played back either as the key itself or as a bit of the modifiers, so both are
    // tested.
    if (g_PlayedKeyHeld == key || (key == VK_SHIFT && (g_PlayedKeyModifiers & kShooterPlayedShift)))
        return true;
    // The high bit tells that the key is down now; the other bits of the result are ignored.
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

} // namespace

// The image manager is kept but not owned, and it must outlive the game because the destructor
// releases through it. With a null manager nothing is requested, Picture returns null and the game
// still plays without pictures.
CShooterGame::CShooterGame(CImageManager* images) : m_images(images)
{
    if (!m_images)
        return;
    m_shipPicture = m_images->RequestImage(kShipPicture, kPictureList);
    // Each cell makes its own request, even where a row shares a picture, and the destructor makes
    // one release per cell to match. Cell 17 is in row 17 / 8 = 2 and gets picture 138.
    for (int32_t cell = 0; cell < kCells; ++cell)
        m_cellPictures[cell] = m_images->RequestImage(kRowPictures[cell / kColumns], kPictureList);
}

CShooterGame::~CShooterGame()
{
    if (!m_images)
        return;
    m_images->ReleaseImage(m_shipPicture, kPictureList);
    for (int32_t slot : m_cellPictures)
        m_images->ReleaseImage(slot, kPictureList);
}

const TImageRecord* CShooterGame::Picture(int32_t slot) const
{
    return m_images ? m_images->GetImage(slot, kPictureList) : nullptr;
}

// The picture's box holds offsets from its top left corner, so they are shifted by the position.
// Without a picture the box shrinks to the single point (x, y), which can still collide.
CShooterGame::TBox CShooterGame::BoxAt(int32_t slot, int32_t x, int32_t y) const
{
    const TImageRecord* picture = Picture(slot);
    if (!picture)
        return {x, y, x, y};
    return {x + picture->box[0], y + picture->box[1], x + picture->box[2], y + picture->box[3]};
}

// The edges are inclusive: boxes that merely share an edge or a corner collide.
bool CShooterGame::Collide(const TBox& a, const TBox& b) const
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// True when some part of the picture lies inside the area. A missing picture counts as 0 x 0, so
// at x = 0 or y = 0 it is already off screen.
bool CShooterGame::OnScreen(int32_t slot, int32_t x, int32_t y) const
{
    const TImageRecord* picture = Picture(slot);
    const int32_t width = picture ? picture->width : 0;
    const int32_t height = picture ? picture->height : 0;
    return x + width > 0 && x < kShooterWidth && y + height > 0 && y < kShooterHeight;
}

void CShooterGame::DrawPicture(int32_t slot, int32_t x, int32_t y) const
{
    const TImageRecord* picture = Picture(slot);
    if (picture && picture->Sprite() && g_VorskedRenderer)
        g_VorskedRenderer->DrawSprite(picture->Sprite(), x, y, kCellDepth, 0, 0, 0, 0);
}

// The ship's picture stands for the bombs too: they fall upside down; the
// lives show it half through.
void CShooterGame::DrawEffect(int32_t slot, int32_t x, int32_t y, int32_t effect) const
{
    const TImageRecord* picture = Picture(slot);
    const bool bomb = effect == kBombEffect;
    if (picture && picture->Sprite() && g_VorskedRenderer)
        g_VorskedRenderer->DrawEffectSprite(picture->Sprite(), x, y, kCellDepth, 0, effect, bomb ? kUpsideDown : 0,
                                            bomb ? 255 : kShooterLifeAlpha, 0);
}

// The check for an already destroyed cell keeps m_alive equal to the number of living cells.
// Reaching zero here starts no new wave; only HitCell does that.
void CShooterGame::DestroyCell(int32_t cell)
{
    if (cell < 0 || cell >= kCells || m_destroyed[cell])
        return;
    m_destroyed[cell] = 1;
    --m_alive;
}

// The bomb that drops this frame, or -1.
void CShooterGame::TimeBomb(int32_t* dropping)
{
    *dropping = -1;
    if (m_gameOver)
        return;
    if (m_bombCountdown > 0) {
        --m_bombCountdown;
        return;
    }
    // The countdown restarts only when a slot is free. With all four bombs falling it stays at 0,
    // and each following frame tries again.
    for (int32_t n = 0; n < kBombs; ++n) {
        if (!m_bombs[n].active) {
            *dropping = n;
            m_bombCountdown = m_bombInterval;
            return;
        }
    }
}

// Raises the difficulty and revives the formation. The bomb countdown is left running, and the
// shot needs no reset because HitCell has already ended it.
void CShooterGame::NextWave()
{
    m_score += kShooterWaveScore;
    ++m_level;
    ++m_lives;
    for (TBomb& bomb : m_bombs)
        bomb.active = 0;
    std::fill(std::begin(m_destroyed), std::end(m_destroyed), 0);
    m_bombInterval = std::max(m_bombInterval - 2, kShooterShortestInterval);
    // Set before m_baseSpeed is raised, so the wave starts at the new base speed: from a base of
    // 4, both become 5.
    m_speed = m_baseSpeed + 1;
    ++m_maximumSpeed;
    ++m_baseSpeed;
    m_formationX = 0;
    // Level 2 starts at y = 32, level 3 at 48 and level 4 at 64; from level 5 on it is always 80.
    // The 64-bit product cannot overflow at high levels.
    const int64_t y = int64_t(m_level) * kShooterRowStep;
    m_formationY = y > kShooterLowestWaveY ? kShooterLateWaveY : int32_t(y);
    m_alive = kCells;
}

void CShooterGame::HitCell(int32_t cell)
{
    m_destroyed[cell] = 1;
    // The shot ends here so that it cannot hit a second cell later in the same pass.
    m_shotActive = 0;
    --m_alive;
    m_score += kShooterHitScore;
    if (m_alive == 0)
        NextWave();
}

// Goes from the bottom row up, so of several overlapping cells the shot takes the lowest. The
// outermost columns and lowest row also count cells that are off screen or hit in this pass, since
// they are updated before those tests.
void CShooterGame::PassFormation(int32_t dropping, int32_t* leftmost, int32_t* rightmost, int32_t* lowest)
{
    *leftmost = kColumns;
    *rightmost = -1;
    *lowest = -1;
    int32_t rememberedX = 0, rememberedY = 0;
    bool remembered = false;
    for (int32_t row = kRows - 1; row >= 0; --row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            const int32_t cell = row * kColumns + column;
            if (m_destroyed[cell])
                continue;
            *leftmost = std::min(*leftmost, column);
            *rightmost = std::max(*rightmost, column);
            *lowest = std::max(*lowest, row);
            const int32_t slot = m_cellPictures[cell];
            const int32_t x = m_formationX + kCellSide * column;
            const int32_t y = m_formationY + kCellSide * row;
            if (!OnScreen(slot, x, y))
                continue;
            if (m_shotActive && Collide(BoxAt(m_shipPicture, m_shotX, m_shotY), BoxAt(slot, x, y))) {
                HitCell(cell);
                continue;
            }
            const TImageRecord* picture = Picture(slot);
            const int32_t width = picture ? picture->width : 0;
            // The first on-screen cell found above the ship drops the bomb, which means the lowest
            // one. If there is none, the last cell remembered drops it.
            if (dropping >= 0 && m_shipX > x && m_shipX < x + width) {
                m_bombs[dropping] = {1, x, y};
                dropping = -1;
            } else {
                rememberedX = x;
                rememberedY = y;
                remembered = true;
            }
        }
    }
    // Only cells on screen are remembered.
    if (dropping >= 0 && remembered)
        m_bombs[dropping] = {1, rememberedX, rememberedY};
}

// The game ends when the lowest living row has come down to the ship, at
// whichever edge it stepped down.
void CShooterGame::MoveFormation(int32_t leftmost, int32_t rightmost, int32_t lowest)
{
    // The limits follow the living columns: with column 7 alive the right limit is 592 - 336 =
    // 256, and with columns 0 and 1 gone the left limit is -96.
    m_rightLimit = kShooterShipRight - kCellSide * rightmost;
    m_leftLimit = 0 - kCellSide * leftmost;
    m_formationX += m_speed;
    const bool right = m_formationX > m_rightLimit;
    const bool left = m_formationX < m_leftLimit;
    if (!right && !left)
        return;
    // A step past a limit is taken back, so the formation goes down from its last valid x. The
    // speed then becomes 1 - speed: 4 turns into -3, and -3 into 4.
    m_formationX -= m_speed;
    m_formationY += kShooterRowStep;
    m_speed = std::clamp(1 - m_speed, -m_maximumSpeed, m_maximumSpeed);
    if (m_formationY + kCellSide * std::max(lowest, 0) > m_shipY - kCellSide) {
        m_lives = 0;
        m_gameOver = 1;
    }
}

void CShooterGame::MoveShot()
{
    if (!m_shotActive)
        return;
    m_shotY -= kShooterShotStep;
    if (m_shotY < 0)
        m_shotActive = 0;
}

void CShooterGame::MoveBombs()
{
    const TBox ship = BoxAt(m_shipPicture, m_shipX, m_shipY);
    // Hits are tested for all bombs before any of them moves, so a bomb counts where it stood at
    // the start of this call.
    for (TBomb& bomb : m_bombs) {
        if (bomb.active && Collide(BoxAt(m_shipPicture, bomb.x, bomb.y), ship)) {
            bomb.active = 0;
            if (--m_lives <= 0) {
                m_lives = 0;
                m_gameOver = 1;
            }
        }
    }
    for (TBomb& bomb : m_bombs) {
        if (!bomb.active)
            continue;
        bomb.y += kShooterBombStep;
        if (bomb.y >= kShooterHeight)
            bomb.active = 0;
    }
}

// Keys add up over frames until ReadKeys clears them, so a key tapped between two steps of play is
// not lost.
void CShooterGame::NoteHeldKeys()
{
    m_heldRight = m_heldRight || ShooterKeyHeld(VK_RIGHT);
    m_heldLeft = m_heldLeft || ShooterKeyHeld(VK_LEFT);
    m_heldFire = m_heldFire || ShooterKeyHeld(VK_SHIFT);
}

// Right is handled before left, so holding both cancels out, except at x = 592, where only the
// left step applies.
void CShooterGame::ReadKeys()
{
    if (m_heldRight && m_shipX < kShooterShipRight)
        m_shipX += kShooterShipStep;
    if (m_heldLeft && m_shipX > 0)
        m_shipX -= kShooterShipStep;
    if (m_heldFire)
        Fire();
    m_heldRight = m_heldLeft = m_heldFire = false;
}

void CShooterGame::MoveLeft()
{
    if (m_shipX > 0)
        m_shipX -= kShooterShipStep;
}

void CShooterGame::MoveRight()
{
    if (m_shipX < kShooterShipRight)
        m_shipX += kShooterShipStep;
}

// One shot exists at a time: a new one has to wait until the last has hit or left the top. It
// starts one cell side above the ship, at y = 352.
void CShooterGame::Fire()
{
    if (m_gameOver || m_shotActive)
        return;
    m_shotActive = 1;
    m_shotX = m_shipX;
    m_shotY = m_shipY - kCellSide;
}

void CShooterGame::Play()
{
    int32_t dropping = -1;
    TimeBomb(&dropping);
    int32_t leftmost = kColumns, rightmost = -1, lowest = -1;
    PassFormation(dropping, &leftmost, &rightmost, &lowest);
    MoveFormation(leftmost, rightmost, lowest);
    MoveShot();
    if (!m_gameOver)
        MoveBombs();
    // Keys come last, so a new shot is drawn at its starting place before MoveShot first moves it.
    ReadKeys();
}

void CShooterGame::Draw() const
{
    for (int32_t cell = 0; cell < kCells; ++cell) {
        const int32_t x = m_formationX + kCellSide * (cell % kColumns);
        const int32_t y = m_formationY + kCellSide * (cell / kColumns);
        if (!m_destroyed[cell] && OnScreen(m_cellPictures[cell], x, y))
            DrawPicture(m_cellPictures[cell], x, y);
    }
    if (!m_gameOver)
        DrawPicture(m_shipPicture, m_shipX, m_shipY);
    if (m_shotActive)
        DrawPicture(m_shipPicture, m_shotX, m_shotY);
    if (!m_gameOver) {
        for (const TBomb& bomb : m_bombs)
            if (bomb.active)
                DrawEffect(m_shipPicture, bomb.x, bomb.y, kBombEffect);
        // Lives are laid out from the right edge inwards: the first at x = 592, the second at 544.
        for (int32_t life = 1; life <= m_lives; ++life)
            DrawEffect(m_shipPicture, kShooterWidth - kCellSide * life, kShooterLivesY, kLifeEffect);
    }
    ScreenPrintf(0, 450, "Score=%d", m_score);
    if (m_gameOver)
        ScreenPrintf(kShooterGameOverX, kShooterGameOverY, "Game over");
}

void CShooterGame::Frame(bool play)
{
    NoteHeldKeys();
    if (play)
        Play();
    Draw();
}

void CShooterGame::Step()
{
    Frame(true);
}

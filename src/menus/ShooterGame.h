// A small arcade game drawn over the game screen: a formation of 5 rows of
// 8 enemies moves sideways and steps down, drops bombs on the player's ship
// and is shot at. It reads the held keys itself. Coordinates are pixels of a
// 640 x 480 area; the pictures come from image list 0.
#pragma once

#include <cstdint>

class CImageManager;
struct TImageRecord;

class CShooterGame {
public:
    static constexpr int32_t kRows = 5;
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kCells = kRows * kColumns;
    static constexpr int32_t kBombs = 4;
    static constexpr int32_t kCellSide = 48;
    static constexpr int32_t kShipPicture = 130;
    static constexpr int32_t kRowPictures[kRows] = {130, 133, 138, 139, 140};
    static constexpr int32_t kPictureList = 0;
    static constexpr int32_t kCellDepth = -10000;
    static constexpr int32_t kBombEffect = 12;
    static constexpr int32_t kLifeEffect = 9;
    // The render flag that draws a picture upside down.
    static constexpr int32_t kUpsideDown = 0x40;

    struct TBomb {
        int32_t active = 0;
        int32_t x = 0;
        int32_t y = 0;
    };

    // Requests the ship picture and the 40 cell pictures.
    explicit CShooterGame(CImageManager* images);
    ~CShooterGame();
    CShooterGame(const CShooterGame&) = delete;
    CShooterGame& operator=(const CShooterGame&) = delete;

    // One frame of play and drawing.
    void Step();
    // One frame: the held keys are noted; with `play` a step of play, then
    // the drawing. The keys held in frames between steps act at the next.
    void Frame(bool play);
    // Everything as it stands: the cells, the ship, the shot, the bombs, the
    // lives and the score (and the end, once over).
    void Draw() const;
    void MoveLeft();
    void MoveRight();
    void Fire();

    int32_t FormationX() const { return m_formationX; }
    int32_t FormationY() const { return m_formationY; }
    void SetFormation(int32_t x, int32_t y)
    {
        m_formationX = x;
        m_formationY = y;
    }
    int32_t ShipX() const { return m_shipX; }
    int32_t ShipY() const { return m_shipY; }
    int32_t ShotX() const { return m_shotX; }
    int32_t ShotY() const { return m_shotY; }
    bool ShotActive() const { return m_shotActive != 0; }
    const TBomb& Bomb(int32_t n) const { return m_bombs[n]; }
    int32_t BombCountdown() const { return m_bombCountdown; }
    int32_t BombInterval() const { return m_bombInterval; }
    bool CellDestroyed(int32_t cell) const { return m_destroyed[cell] != 0; }
    // Marks a cell destroyed without scoring (tests set up a formation).
    void DestroyCell(int32_t cell);
    int32_t Lives() const { return m_lives; }
    bool GameOver() const { return m_gameOver != 0; }
    int32_t Alive() const { return m_alive; }
    int32_t Level() const { return m_level; }
    int32_t Score() const { return m_score; }
    int32_t Speed() const { return m_speed; }
    int32_t MaximumSpeed() const { return m_maximumSpeed; }
    int32_t BaseSpeed() const { return m_baseSpeed; }

private:
    struct TBox {
        int32_t left, top, right, bottom;
    };
    const TImageRecord* Picture(int32_t slot) const;
    TBox BoxAt(int32_t slot, int32_t x, int32_t y) const;
    bool Collide(const TBox& a, const TBox& b) const;
    bool OnScreen(int32_t slot, int32_t x, int32_t y) const;
    void DrawPicture(int32_t slot, int32_t x, int32_t y) const;
    void DrawEffect(int32_t slot, int32_t x, int32_t y, int32_t effect) const;
    void TimeBomb(int32_t* dropping);
    void PassFormation(int32_t dropping, int32_t* leftmost, int32_t* rightmost, int32_t* lowest);
    void HitCell(int32_t cell);
    void NextWave();
    void MoveFormation(int32_t leftmost, int32_t rightmost, int32_t lowest);
    void MoveShot();
    void MoveBombs();
    void NoteHeldKeys();
    void ReadKeys();
    void Play();

    int32_t m_formationX = 0;
    int32_t m_formationY = 0;
    int32_t m_shipX = 320;
    int32_t m_shipY = 400;
    int32_t m_shipPicture = -1;
    int32_t m_shotX = 0;
    int32_t m_shotY = 0;
    int32_t m_shotActive = 0;
    TBomb m_bombs[kBombs];
    int32_t m_bombCountdown = 20;
    int32_t m_bombInterval = 20;
    int32_t m_cellPictures[kCells] = {};
    int32_t m_destroyed[kCells] = {};
    int32_t m_lives = 3;
    int32_t m_gameOver = 0;
    int32_t m_alive = kCells;
    int32_t m_level = 1;
    int32_t m_score = 0;
    CImageManager* m_images;
    int32_t m_leftLimit = 0;
    int32_t m_rightLimit = 256;
    int32_t m_speed = 4;
    int32_t m_maximumSpeed = 12;
    int32_t m_baseSpeed = 4;
    // The keys held in some frame since the last step.
    bool m_heldLeft = false;
    bool m_heldRight = false;
    bool m_heldFire = false;
};

extern CShooterGame* g_ShooterGame;

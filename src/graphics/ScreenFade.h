// Screen effects around the world frame: the fade of the visible world to
// black and back (worked on the shroud grid), the grabbed frame handed to
// the renderer for a timed transition, and the pause screen that fades the
// frozen frame into a dimmed, tinted copy.
#pragma once

#include <cstdint>

struct TSprite;

constexpr int32_t kFadeSteps = 20;
constexpr int32_t kGrabPeriod = 36;

class CFadeBlack {
public:
    CFadeBlack() = default;
    ~CFadeBlack();
    CFadeBlack(const CFadeBlack&) = delete;
    CFadeBlack& operator=(const CFadeBlack&) = delete;

    // Starts a fade that stays black for `hold` extra frames; ignored while
    // one runs.
    void Start(int32_t hold);
    // One step per drawn frame; the view position is the player's, in
    // map-plane pixels.
    void Step(int32_t viewX, int32_t viewY);
    bool Running() const { return m_outCounter != -1 || m_inCounter != -1; }

    int32_t m_outCounter = -1;
    int32_t m_inCounter = -1;
    int32_t m_hold = 0;
    uint8_t* m_savedGrid = nullptr; // the whole grid while a fade runs

private:
    struct TWindow {
        int32_t firstRow, endRow, firstColumn, endColumn;
    };
    // The cells around the view, kept inside the grid.
    static TWindow Window(int32_t viewX, int32_t viewY);
};

class CFrameGrabber {
public:
    CFrameGrabber() = default;
    ~CFrameGrabber();
    CFrameGrabber(const CFrameGrabber&) = delete;
    CFrameGrabber& operator=(const CFrameGrabber&) = delete;

    // A new grab period from this time-of-day tick; the old picture goes.
    void Release(int32_t tick);
    // Frees the picture and goes idle (a game was loaded).
    void Free();
    // After the GUI is drawn: grabs the screen once per period, and drops
    // the picture once the period is over.
    void Grab(int32_t tick);
    // After the frame's sprites are in the surface: the renderer draws the
    // transition by the picture's age (operation 67).
    void Tick(int32_t tick);

    int32_t m_start = -kGrabPeriod;
    TSprite* m_sprite = nullptr;

private:
    void DropSprite();
};

class CPauser {
public:
    // Copies the screen's rows (width + extraPitch pixels apart).
    CPauser(const uint16_t* pixels, int32_t width, int32_t height, int32_t extraPitch);
    ~CPauser();
    CPauser(const CPauser&) = delete;
    CPauser& operator=(const CPauser&) = delete;

    // One more blend step of the frozen frame towards the dimmed picture
    // into the screen; after the last step the screen keeps the dimmed one.
    void Tick(uint16_t* pixels);
    // 16 steps with MMX, else 8.
    static int32_t StepCount();

    uint16_t* m_frameCopy;
    int32_t m_extraPitch;
    int32_t m_width, m_height;
    uint16_t* m_dimmed;
    int32_t m_step = 0;

private:
    void MakeDimmed();
};

extern CFadeBlack g_FadeBlack;
extern CFrameGrabber g_FrameGrabber;

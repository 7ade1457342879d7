// The player's mouse: window mouse messages turned into a polled state
// (position, buttons, clicks, press times, holds), the object carried in the
// mouse, and the cursor drawn every frame. The controller interprets it.
#pragma once

#include "gui/PolledMouse.h"
#include "world/ObjectSemantics.h"
#include "platform/win32/WinUser.h"

#include <cstdint>

struct TImageRecord;
struct TMouseState;
class VorskedSurface;

// A full-screen 16-bit surface of a menu that the cursor is drawn onto:
// rows width + extra pixels apart; the offset is added to the cursor.
struct TMouseSurfaceTarget {
    uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t extra = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// Carrying states; 8, 9 and 10 belong to the automap.
enum ECarrying : int32_t {
    kCarryNothing = 0,
    kCarryObject = 1,
    kCarryTargeting = 2,
    kCarryUseOn = 3,
    kCursorWalk = 4,
    kCursorRun = 5,
    kCarryCustom = 7,
    kCarryNotePlace = 8,
    kCarryNoteDelete = 9,
    kCarryNoteHover = 10,
    kCarryStateCount = 11,
};

constexpr int32_t kCursorAnimationList = 4;
constexpr int32_t kCursorDirections = 8;
constexpr int32_t kDropMarkerImage = 408;
constexpr int32_t kDropMarkerList = 8;
constexpr int32_t kCarriedPictureList = 0;
// The leader's reach of an object, the same for the carried object's marker
// and for what the controller then does with it.
constexpr int32_t kReachPixels = 64;

// A spell's own cursor layer.
struct TCursorOverlay {
    int32_t slot = -1;
    int32_t list = 0;
    int32_t frame = 0;
    int32_t parameter[3] = {0, 0, 1};
};


class CMouse : public CPolledMouse {
public:
    explicit CMouse(HWND window);
    ~CMouse() override;
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    void SetObjectInMouse(int32_t parent, const ObjectSemantics& semantics, int32_t sourceList,
                          int32_t sourceInventory, int32_t amount, int32_t sourceX, int32_t sourceY,
                          int32_t sourceExtra);
    void ClearObjectInMouse();
    void SetCursorPicture(int32_t block, int32_t list);
    // The cursor and the carried object on the game screen.
    void Draw();
    // The same onto a menu's surface.
    void DrawOnSurface(const TMouseSurfaceTarget& target);
    // The carried parent's collision box at the cursor and raised by the
    // carried height (the editor's frame).
    void DrawCarriedBox(VorskedSurface* surface);

    // The cursor's direction from the screen centre, 0..7.
    int32_t Direction() const;

    TImageRecord* m_lastPicture = nullptr;
    int32_t m_lastBlock = -1;
    int32_t m_lastList = 0;
    int32_t m_carrying = kCarryNothing;
    int32_t m_cursorOverride = 0;
    int32_t m_carriedParent = 0;
    ObjectSemantics m_carriedSemantics{};
    int32_t m_carriedBlock = -1;
    int32_t m_sourceList = -1, m_amount = -1, m_sourceInventory = -1;
    int32_t m_sourceX = -1, m_sourceY = -1, m_sourceExtra = -1;
    int32_t m_worldOriginX = -1, m_worldOriginY = -1, m_worldKey = -1, m_worldFrame = -1;
    int32_t m_customBlock = -1, m_customList = -1;
    int32_t m_cursorAnimations[kCarryStateCount][kCursorDirections];
    int32_t m_animationFrame = 0;
    int32_t m_carriedHeight = 0;
    int32_t m_grabOffsetX = 0, m_grabOffsetY = 0;
    TCursorOverlay m_primaryOverlay;
    TCursorOverlay m_secondaryOverlay;
    int32_t m_leaderScreenOffset[2] = {};
    uint32_t m_animationFrameTime = 125;
    uint32_t m_lastFrameTime = 0;
    int32_t m_liftedInstanceValue = -1;
    int32_t m_dropMarkerBlock = -1;

private:
    // The steps both draws share; a null target draws on the game screen.
    void DrawSteps(const TMouseSurfaceTarget* target);
    void DrawCarried(const TMouseSurfaceTarget* target, int32_t state);
    void DrawAnimation(const TMouseSurfaceTarget* target, int32_t state);
    void DrawOverlays();
    void DrawPicture(const TMouseSurfaceTarget* target, int32_t block, int32_t list, int32_t x, int32_t y,
                     int32_t depth);
};

// The controller's mouse; null until the controller is made.
extern CMouse* g_Mouse;

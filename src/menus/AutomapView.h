// The automap: a full-screen picture of the explored map area with the
// leader's position, the player's notes and the story's map notes. While it
// is open the main loop runs the automap frame instead of the game frame.
// Bitmap pixel of world (x, y): (x * Wmap / 32768, y * Hmap / 65536); on the
// screen at (pixel - scroll + 64).
#pragma once

#include "core/Hook.h"
#include "menus/TiledBitmap.h"

#include <cstdint>
#include <memory>

class CPlate;
class CAutomapView;
class CBMEditControl;
class CControlPlate;
struct KelSoundInstance;
class VorskedRenderer;
class VorskedSurface;

// What the automap asks of the program around it; the shell installs them.
struct TAutomapHooks {
    static constexpr char kHookTable[] = "automap";
    // The mouse cursor's shape (its carrying state).
    KEL_HOOK(cursorShape, int32_t());
    KEL_HOOK(setCursorShape, void(int32_t shape));
    // The player's view position in world pixels.
    KEL_HOOK(viewPosition, void(int32_t* x, int32_t* y));
};
extern TAutomapHooks g_AutomapHooks;

enum : int32_t {
    kAutomapBrowse = 0,
    kAutomapAddNote = 1,
    kAutomapDeleteNote = 2,
};

enum : int32_t {
    kCursorNormal = 0,
    kCursorPlaceNote = 8,
    kCursorDeleteNote = 9,
    kCursorOverMap = 10,
};

// The small holder of a plate over a form: every operation goes to the plate.
class CPlateInterface {
public:
    virtual ~CPlateInterface();
    virtual int MouseDown(int button, int x, int y);
    virtual int MouseUp(int button, int x, int y);
    virtual int MouseMove(int x, int y);
    virtual int MouseWheel(int step);
    virtual int KeyDown(int virtualKey, int modifiers);
    virtual int Char(int character, intptr_t keyData);
    virtual int KeyUp(int virtualKey, int modifiers);
    virtual int HitTest(int x, int y);
    virtual void Draw(VorskedRenderer* renderer, int x, int y, int* depth);
    virtual void Update(int ticked);

    CControlPlate* Plate() const { return m_plate.get(); }

protected:
    std::unique_ptr<CControlPlate> m_plate;
};

// The bar of zoom, note and page buttons at the bottom of the automap.
class CAutomapInterface : public CPlateInterface {
public:
    explicit CAutomapInterface(CAutomapView* view);

    CAutomapView* View() const { return m_view; }
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;

private:
    CAutomapView* m_view;
};

// The plate that shows one note or takes the text of a new one.
class CUserNoteInterface : public CPlateInterface {
public:
    // With a note: shows it read-only. Without: a new note at world x and
    // y / 2.
    CUserNoteInterface(CAutomapView* view, int32_t list, int32_t index, int32_t x, int32_t halfY);
    // Keeps a new note with text, then tells the automap the plate is gone.
    ~CUserNoteInterface() override;

    // Enter: a new note with text is added and written; the plate closes.
    void Commit();
    bool IsNew() const { return m_new; }
    CBMEditControl* Edit() const { return m_edit; }

private:
    void Keep();

    CAutomapView* m_view;
    bool m_new;
    int32_t m_x;
    int32_t m_halfY;
    CBMEditControl* m_edit = nullptr;
};

class CAutomapView {
public:
    // The screen it covers.
    CAutomapView(int32_t mapWidth, int32_t mapHeight, int32_t screenWidth, int32_t screenHeight);
    virtual ~CAutomapView();
    CAutomapView(const CAutomapView&) = delete;
    CAutomapView& operator=(const CAutomapView&) = delete;

    void Open();
    void Close();
    bool IsOpen() const { return m_open != 0; }
    virtual void Draw(VorskedSurface* surface);
    virtual void Update();
    // Button 0 left, 1 right; 1 when the press was taken by a window.
    virtual int MouseDown(int button, int x, int y);
    virtual int MouseUp(int button, int x, int y);
    virtual int MouseMove(int x, int y);
    // Non-zero when the automap took the key or character.
    virtual bool KeyDown(int virtualKey, int modifiers);
    virtual bool Char(int character);
    virtual bool KeyUp(int virtualKey, int modifiers);
    void OnCommand(int command);

    void ApplyZoom();
    void UpdateHover(int x, int y);
    void CloseNotePlate(bool destroy);

    int32_t Mode() const { return m_mode; }
    int32_t Zoom() const { return m_zoom; }
    void SetZoom(int32_t zoom) { m_zoom = zoom; }
    int32_t ScrollX() const { return m_scrollX; }
    int32_t ScrollY() const { return m_scrollY; }
    void SetScroll(int32_t x, int32_t y)
    {
        m_scrollX = x;
        m_scrollY = y;
    }
    int32_t FocusX() const { return m_focusX; }
    int32_t FocusY() const { return m_focusY; }
    void SetFocus(int32_t x, int32_t y)
    {
        m_focusX = x;
        m_focusY = y;
    }
    bool UserMoved() const { return m_userMoved; }
    int32_t HoveredIndex() const { return m_hoveredIndex; }
    int32_t HoveredList() const { return m_hoveredList; }
    CAutomapInterface* Interface() const { return m_interface.get(); }
    CUserNoteInterface* NotePlate() const { return m_notePlate; }
    // The bug-report window the B key opened, or null.
    CPlate* BugReport() const { return m_bugReport.get(); }
    CTiledBitmap& Background() { return m_background; }
    // The map area the automap shows.
    static int32_t ShownMap();

    int32_t m_mapWidth;
    int32_t m_mapHeight;
    int32_t m_screenWidth;
    int32_t m_screenHeight;

private:
    void ClampScroll(int32_t leaderY);
    void DrawBackground(VorskedRenderer* renderer, bool upperHalf);
    void DrawNotes(VorskedRenderer* renderer, int32_t list, int* depth);
    void ReleaseImages();
    // The screen point of a world point.
    int32_t ScreenX(int32_t worldX) const;
    int32_t ScreenY(int32_t worldY) const;
    bool LeaderPosition(int32_t& x, int32_t& y) const;
    void DeleteNotePlate();
    void DropRetiredNotePlate();
    void ZoomBy(int32_t step);
    // The bug-report window's top-left corner: centred on the screen.
    int32_t BugReportX() const;
    int32_t BugReportY() const;

    int32_t m_open = 0;
    int32_t m_mode = kAutomapBrowse;
    int32_t m_hoveredIndex = -1;
    int32_t m_hoveredList = 0;
    int32_t m_focusX = 0;
    int32_t m_focusY = 0;
    int32_t m_scrollX = 0;
    int32_t m_scrollY = 0;
    int32_t m_zoom = 4;
    bool m_userMoved = false;
    bool m_tooltipReset = false;
    std::unique_ptr<CAutomapInterface> m_interface;
    CUserNoteInterface* m_notePlate = nullptr;
    // A closed note plate, deleted at the next draw or update.
    CUserNoteInterface* m_retiredNotePlate = nullptr;
    std::unique_ptr<CPlate> m_bugReport;
    CTiledBitmap m_background;
    int32_t m_frameImages[4] = {-1, -1, -1, -1};
    int32_t m_leaderMarker = -1;
    int32_t m_noteMarker = -1;
    int32_t m_savedCursor = -1;
    KelSoundInstance* m_sound = nullptr;
    int32_t m_dragX = -1;
    int32_t m_dragY = -1;
};

extern CAutomapView* g_AutomapView;

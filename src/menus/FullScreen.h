// The base of the full-screen menus: a list of controls placed at fixed
// screen points, the player's mouse and keys passed to them, drawing, and a
// two-step close (a close is requested, the next tick carries it out).
#pragma once

#include <cstdint>
#include <vector>

class CBMControl;

// One placed control; the control belongs to the derived menu.
struct TFullScreenEntry {
    CBMControl* control = nullptr;
    const char* name = nullptr;
    int32_t x = 0;
    int32_t y = 0;
};

// The millisecond clock the menus' timed updates read.
using TFullScreenClock = uint32_t (*)();
TFullScreenClock SetFullScreenClock(TFullScreenClock clock);
// The clock's reading now.
uint32_t FullScreenNow();
// Forgets the stamp of the shared timer (the next tick takes a new one).
void ResetFullScreenTimer();

class CFullScreen {
public:
    CFullScreen() = default;
    virtual ~CFullScreen() = default;
    CFullScreen(const CFullScreen&) = delete;
    CFullScreen& operator=(const CFullScreen&) = delete;

    // The input operations answer 0 while the menu is closed and 1 while it
    // is open, whether a control reacted or not. Modifiers: bit 0 Ctrl,
    // bit 1 Alt, bit 2 Shift.
    virtual int MouseDown(int button, int x, int y);
    virtual int MouseUp(int button, int x, int y);
    virtual int MouseMove(int x, int y);
    virtual int KeyDown(int virtualKey, int modifiers);
    virtual int Char(int character, intptr_t keyData);
    virtual int KeyUp(int virtualKey, int modifiers);
    virtual void Draw();
    // The controls' timed update, then a requested close.
    virtual void Tick(int arg);
    virtual void Build() = 0;
    virtual void Teardown() = 0;

    bool IsActive() const { return m_active; }
    // Builds the first page unless the menu is open already.
    bool Open();
    // False, and nothing requested, when the menu is closed.
    bool RequestClose();
    bool CloseRequested() const { return m_closeRequested; }
    bool JustOpened() const { return m_justOpened; }
    int AddControl(CBMControl* control, int32_t x, int32_t y, const char* name);
    TFullScreenEntry* FindEntryByName(const char* name);
    const std::vector<TFullScreenEntry>& Entries() const { return m_entries; }

protected:
    // Draws the entries from `*depth` on.
    void DrawEntries(int* depth);
    // Destroys every entry's control and forgets the entries.
    void DestroyEntries();

    std::vector<TFullScreenEntry> m_entries;
    bool m_active = false;
    bool m_closeRequested = false;
    bool m_justOpened = false;
};

// Made by the loading order; null before.
extern CFullScreen* g_MainMenu;

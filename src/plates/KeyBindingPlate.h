// The "Key bindings" window: one row per game event that does something,
// with its name and key, and for the events that may change an assign and
// a clear button. Assigning opens an overlay that asks for the key. The key
// of event 1 (scroll lock) opens and closes the window; every close writes
// "keylist.txt".
#pragma once

#include "gui/BMControl.h"
#include "plates/Plate.h"

#include <memory>

class MessageBMC;
class CKeyCapturePlate;

constexpr const char* kKeyBindingsPlateName = "Key bindings";
constexpr const char* kKeyPlateLayout = "keyplate.bmg";
constexpr int kKeyBindingsLayer = 12;
constexpr int kKeyBindingsWidth = 415;
constexpr int kKeyBindingsHeight = 381;

class CKeyBindingPlate : public CBMControl {
public:
    CKeyBindingPlate();
    ~CKeyBindingPlate() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int MouseWheel(int direction) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    // Opens the capture overlay for the event unless one runs.
    void StartKeyCapture(int event);

    CKeyCapturePlate* Capture() const { return m_capture.get(); }
    CBMControl* Layout() const { return m_layout.get(); }

private:
    std::unique_ptr<CBMControl> m_layout;
    std::unique_ptr<CKeyCapturePlate> m_capture;
};

class CKeyBindingRow : public CBMControl {
public:
    CKeyBindingRow(CKeyBindingPlate* owner, int event);
    // Writes "keylist.txt".
    ~CKeyBindingRow() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    CKeyBindingPlate* Owner() const { return m_owner; }
    int Event() const { return m_event; }
    CBMControl* Interface() const { return m_interface.get(); }

private:
    CKeyBindingPlate* m_owner;
    int m_event;
    std::unique_ptr<CBMControl> m_interface;
};

class CKeyCaptureControl : public CBMControl {
public:
    explicit CKeyCaptureControl(int event);

    int MouseDown(int, int, int) override { return -1; }
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    int HotkeyTest(int, int) override { return 0; }
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 1; }

private:
    void End();

    int m_event;
};

class CKeyCapturePlate : public CPlate {
public:
    // Owns the message control.
    explicit CKeyCapturePlate(MessageBMC* message);
    ~CKeyCapturePlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    void Draw(VorskedRenderer*, int, int, int*) override {}

    MessageBMC* Message() const { return m_message; }
    // Where the overlay stands in the content control.
    int m_x = 0;
    int m_y = 0;

private:
    MessageBMC* m_message;
};

struct TKey;
// A row's key text: "alt ", "ctrl ", "shift " and the key's name; the
// character; or "<none>" (at most size - 1 characters).
void KeyBindingText(const TKey& key, char* text, int size);

// The handler of event 1: opens or closes the window.
void ToggleKeyBindingsPlate();
// Callbacks of the rows' buttons (data: the row) and of the capture.
void StartKeyCapture(void* row, int32_t argument, intptr_t value);
void ClearEventKey(void* row, int32_t argument, intptr_t value);
void EndKeyCapture(void* overlay, int32_t argument, intptr_t value);

// The main menu's part: true when the menu is active (it then hosts the
// window itself and nothing else happens). Installed by the program.
using KeyBindingsMenuHook = bool (*)();
void SetKeyBindingsMenuHook(KeyBindingsMenuHook hook);

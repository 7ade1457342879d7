// The abstract base of every control of the bitmap GUI: mouse button and
// hover state, an optional hotkey, the size, one click callback, a tooltip
// text and a name, and the virtual operations through which containers,
// plates and the GUI manager pass input to controls and draw them.
//
// Event results: 0 or more when taken, -1 when not. Mouse coordinates are
// relative to the receiving control. Buttons: 0 left, 1 right, 2 middle;
// other numbers are ignored. A click is a press and a release of button 0
// on the same control.
#pragma once

#include <cstdint>

class VorskedRenderer;
struct CBMSurface;

// Called as (data, argument, value); its result is not read.
using TBMCallback = void (*)(void* data, int32_t argument, intptr_t value);

// Hotkey modifier bits.
enum : int32_t {
    kHotkeyCtrl = 1,
    kHotkeyAlt = 2,
    kHotkeyShift = 4,
};

// Drawing states passed down by parents.
enum : int32_t {
    kDrawNormal = 0,
    kDrawHighlighted = 1,
    kDrawDisabled = 2,
};

class CBMControl;

// The quick-bar check before a control takes a hotkey: 1 when the key may
// be given (recording it for a quick-bar icon), 0 when a game event uses it.
// The in-game panels install it; without one every key is accepted.
using HotkeyAssignCheck = int (*)(CBMControl* control, int character, int virtualKey, int modifiers);
void SetHotkeyAssignCheck(HotkeyAssignCheck check);

class CBMControl {
public:
    CBMControl() = default;
    virtual ~CBMControl();
    CBMControl(const CBMControl&) = delete;
    CBMControl& operator=(const CBMControl&) = delete;

    virtual void SetViewSize(int width, int height);
    // Replaces the tooltip text with a copy (null: none); returns the copy.
    virtual const char* SetTooltipText(const char* text);
    virtual const char* GetTooltipText();
    virtual void SetName(const char* name);
    // This control when both names exist and match without regard to case.
    virtual CBMControl* MatchName(const char* name);
    virtual int MouseDown(int button, int x, int y);
    virtual int MouseUp(int button, int x, int y);
    virtual int MouseWheel(int direction);
    virtual int MouseMove(int x, int y);
    virtual int HotkeyTest(int virtualKey, int modifiers);
    virtual int KeyChar(int character, int second);
    virtual int KeyBindingInput(int virtualKey, int modifiers);
    virtual int Width();
    virtual int Height();
    virtual void DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int farX, int farY,
                        int* depth, int state, int last);
    // `depth` is the running depth: each sprite drawn takes it and lowers it.
    virtual void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) = 0;
    virtual void DrawToSurface(CBMSurface* surface, int x, int y, int state) = 0;
    virtual void SetCallback(TBMCallback function, void* data, int32_t argument, intptr_t value);
    // The function, data and value registered with the GUI manager under
    // `id`; an id that is negative or not registered leaves no function.
    virtual void SetCallbackById(int id, int32_t argument);
    virtual int ResetMouseState();
    // Non-zero when the control changed its picture; containers sum them.
    virtual int Refresh() = 0;
    virtual int HitTest(int x, int y) = 0;
    // Whether the control takes the typed keys now: a text field with the
    // focus.
    virtual bool HoldsKeyFocus() { return false; }

    // All three 0 clears the hotkey. 1 when set or cleared, 0 when the
    // quick-bar check refused it (the old hotkey stays).
    int SetHotkey(int virtualKey, int modifiers, int character);

    bool IsPressed(int button) const { return button >= 0 && button < 3 && m_press[button].down; }
    int PressX(int button) const { return m_press[button].x; }
    int PressY(int button) const { return m_press[button].y; }
    bool IsHovered() const { return m_hover != 0; }
    int HotkeyVirtualKey() const { return m_hotkeyKey; }
    int HotkeyModifiers() const { return m_hotkeyModifiers; }
    char HotkeyCharacter() const { return m_hotkeyCharacter; }
    const char* Name() const { return m_name; }
    TBMCallback Callback() const { return m_callback; }
    void* CallbackData() const { return m_callbackData; }
    int32_t CallbackArgument() const { return m_callbackArgument; }
    intptr_t CallbackValue() const { return m_callbackValue; }

protected:
    void Click();
    // A container's answer to a mouse move its children saw: -1 (none took
    // it) clears this control's tooltip; anything else hovers and shows it.
    int ChildrenMouseMoveResult(int result);

    struct Press {
        int32_t down = 0;
        int32_t x = 0;
        int32_t y = 0;
    };
    Press m_press[3];
    int32_t m_hover = 0;
    int32_t m_hotkeyKey = 0;
    int32_t m_hotkeyModifiers = 0;
    char m_hotkeyCharacter = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    TBMCallback m_callback = nullptr;
    intptr_t m_callbackValue = 0;
    void* m_callbackData = nullptr;
    int32_t m_callbackArgument = 0;
    char* m_tooltip = nullptr;
    char* m_name = nullptr;
};

// The window procedure the render library installs on the game window: keys
// and characters go through the open screens in a fixed order, mouse
// messages to the player's mouse; inactivity pauses the game clock.
#pragma once

#include "core/Hook.h"
#include "platform/win32/WinUser.h"

#include <span>

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Closes the main window without asking the editor (a playback's end).
void CloseMainWindowUnasked();

// A full-screen screen that is offered keys while it is open; each handler
// returns true when it took the key. Screens not built yet have no handlers.
struct TKeyScreen {
    const char* name;
    bool (*isOpen)();
    bool (*keyDown)(int key, int modifiers);
    bool (*keyUp)(int key, int modifiers);
    bool (*character)(int character);
};

// In order: "Start screen", "Diary", "New-hero screen", "Main menu", "Automap".
std::span<TKeyScreen> KeyScreens();

// What the procedure calls of the mouse device; the wiring installs them
// (an empty one does nothing). The plates and the diary are called
// directly.
struct TWindowProcLinks {
    static constexpr char kHookTable[] = "window procedure";
    // The mouse device.
    KEL_HOOK(setMouseAcquired, void(bool acquired));
    KEL_HOOK(destroyMouseDevice, void());
};
extern TWindowProcLinks g_WindowProcLinks;
// Activation sets the device's active flag and acquires or lets it go; the
// window's end releases and frees it.
void InstallMouseDeviceLinks();

// 1 Ctrl, 2 Alt, 4 Shift, from the keys held now.
int ModifierMask();

// The player controller holds its input (no save request then).
bool PlayerInputLocked();

// The window procedure the render library installs on the game window: keys
// and characters go through the open screens in a fixed order, mouse
// messages to the player's mouse; inactivity pauses the game clock.
#pragma once

#include "platform/win32/WinUser.h"

#include <span>

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

// What the procedure calls of the plates, the GUI manager, the player and the
// mouse, whose subsystems install them; null does nothing (and takes no key).
struct TWindowProcLinks {
    bool (*plateKeyDown)(int key, int modifiers) = nullptr;
    bool (*plateKeyUp)(int key, int modifiers) = nullptr;
    bool (*plateChar)(int character) = nullptr;
    void (*plateMouseWheel)(int step) = nullptr;
    // Whether the mouse is over a visible plate of the layer.
    bool (*mouseOverPlateLayer)(int layer) = nullptr;
    void (*destroyPlates)() = nullptr;
    // The GUI manager's hotkey-capture flag.
    bool (*hotkeyCapture)() = nullptr;
    void (*setHotkeyCapture)(bool capture) = nullptr;
    // The player controller: its input lock and its save request (Ctrl+F5).
    bool (*playerInputLocked)() = nullptr;
    void (*requestSave)() = nullptr;
    // A load/save plate (mode 1 load) added to a plate layer at (x, y).
    void (*addLoadSavePlate)(int mode, int layer, int x, int y) = nullptr;
    // Escape into the main menu: the screen to "dynamic\shot.xxx" and the
    // save-game picture, with the surface locked.
    void (*captureMenuScreenshot)() = nullptr;
    bool (*diaryMouseWheel)(int step) = nullptr;
    // The player's mouse and the mouse device.
    void (*mouseMessage)(UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
    void (*setMouseAcquired)(bool acquired) = nullptr;
    void (*destroyMouseDevice)() = nullptr;
    void (*destroyInventoryManagers)() = nullptr;
};
extern TWindowProcLinks g_WindowProcLinks;

// 1 Ctrl, 2 Alt, 4 Shift, from the keys held now.
int ModifierMask();

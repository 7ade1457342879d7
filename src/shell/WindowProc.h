// The window procedure the render library installs on the game window: keys
// and characters go through the open screens in a fixed order, mouse
// messages to the player's mouse; inactivity pauses the game clock.
#pragma once

#include "core/Hook.h"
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
// mouse; the wiring installs them (an empty one does nothing and takes no key).
struct TWindowProcLinks {
    static constexpr char kHookTable[] = "window procedure";
    KEL_HOOK(plateKeyDown, bool(int key, int modifiers));
    KEL_HOOK(plateKeyUp, bool(int key, int modifiers));
    KEL_HOOK(plateChar, bool(int character));
    KEL_HOOK(plateMouseWheel, void(int step));
    // Whether the mouse is over a visible plate of the layer.
    KEL_HOOK(mouseOverPlateLayer, bool(int layer));
    KEL_HOOK(destroyPlates, void());
    // The GUI manager's hotkey-capture flag.
    KEL_HOOK(hotkeyCapture, bool());
    KEL_HOOK(setHotkeyCapture, void(bool capture));
    // The player controller: its input lock and its save request (Ctrl+F5).
    KEL_HOOK(playerInputLocked, bool());
    KEL_HOOK(requestSave, void());
    // A load/save plate (mode 1 load) added to a plate layer at (x, y).
    KEL_HOOK(addLoadSavePlate, void(int mode, int layer, int x, int y));
    // Escape into the main menu: the screen to "dynamic\shot.xxx" and the
    // save-game picture, with the surface locked.
    KEL_HOOK(captureMenuScreenshot, void());
    KEL_HOOK(diaryMouseWheel, bool(int step));
    // The player's mouse and the mouse device.
    KEL_HOOK(mouseMessage, void(UINT message, WPARAM wParam, LPARAM lParam));
    KEL_HOOK(setMouseAcquired, void(bool acquired));
    KEL_HOOK(destroyMouseDevice, void());
    KEL_HOOK(destroyInventoryManagers, void());
};
extern TWindowProcLinks g_WindowProcLinks;

// 1 Ctrl, 2 Alt, 4 Shift, from the keys held now.
int ModifierMask();

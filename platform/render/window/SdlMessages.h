// SDL's events as the window messages and virtual keys the program's window
// procedure expects.
#pragma once

#include "platform/win32/WinUser.h"

#include <SDL.h>

// The virtual key of a key: side-neutral for Shift, Ctrl and Alt as in key
// messages, 0 for keys without one.
int VirtualKeyOf(const SDL_Keysym& key);
// The same with Shift, Ctrl and Alt told apart by side, for the key state.
int SidedVirtualKeyOf(const SDL_Keysym& key);

// Posts (or, for activation, sends) the messages of one event to the window
// and keeps the program's key state. `mouse` is the last pointer position in
// screen pixels, which wheel messages carry.
void DeliverSdlEvent(const SDL_Event& event, const WindowSystem& windows, HWND window, POINT& mouse);

// The hotkey label that buttons draw over their picture: "?" while the GUI
// manager waits for a key for the hovered control, else the assigned key
// while the GUI manager shows hotkeys.
#pragma once

class CBMControl;
class CFont;
struct CBMSurface;

enum HotkeyLabelKind {
    kNoHotkeyLabel = 0,
    kHotkeyQuestionLabel = 1,
    kHotkeyKeyLabel = 2,
};

constexpr int kHotkeyLabelSize = 100;
// The font that labels are measured with (and most are written in).
constexpr int kDefaultLabelFont = 21;

// The label in words ("alt ", "ctrl ", "shift ", then the key's name, or
// the hotkey character alone) into `text` of kHotkeyLabelSize bytes; keys
// are shown while the GUI manager shows hotkeys or, unless `onlyWhenShown`,
// while it waits for a key.
HotkeyLabelKind MakeHotkeyLabel(const CBMControl& control, char* text, bool onlyWhenShown = false);
// The same in the system's form: "Shift+", "Ctrl+", "Alt+", then the
// system's name of the key; no label for a character hotkey.
HotkeyLabelKind MakeSystemHotkeyLabel(const CBMControl& control, char* text);
// The system's name of a key: the key-name table's, or the character of
// a letter or digit key; empty when it has none.
void SystemKeyName(int virtualKey, char* text, int size);

// Font n of the GUI manager's table (as it hands it to the drawing code),
// null when it has none.
CFont* GuiFont(int n);

// The label with its bottom at y + pictureHeight, at x + 5 through the
// renderer; with `clampToScreen` kept inside the screen. Takes a depth.
void DrawLabel(CFont* font, const char* text, int x, int y, int pictureHeight, int* depth, bool clampToScreen);
// The label into the surface's clip rectangle at x + 3.
void DrawLabelToSurface(CBMSurface* surface, CFont* font, const char* text, int x, int y, int pictureHeight);
// A sprite into the surface's clip rectangle with the orientation flags
// (0x20 mirrored, 0x40 upside down).
struct TSprite;
void BlitToSurface(CBMSurface* surface, const TSprite* sprite, int left, int top, int flags);

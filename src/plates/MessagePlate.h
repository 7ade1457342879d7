// The message box plate, in its least form: a text broken to the plate's
// width in a font, and up to five buttons ("Yes", "No", "Ok", "Cancel",
// "Close") of which the opener enables some. Any enabled button closes the
// box after calling its callback; Enter presses the first one.
#pragma once

#include "gui/BMControl.h"
#include "plates/Plate.h"

#include <string>

class CFont;

constexpr int kMessageButtonCount = 5;
// The plate layer message boxes are put on.
constexpr int kMessagePlateLayer = 13;

class CMessagePlate : public CPlate {
public:
    CMessagePlate(int width, const char* text, CFont* font);

    // Slots 0 to 4; with no callback the button only closes the box.
    void SetButton(int slot, TBMCallback callback, void* data);
    // Places the enabled buttons 65 pixels apart and widens the box to fit
    // them; a box without buttons is a fatal error.
    void Layout();
    // The button under the point, -1 when none.
    int ButtonAt(int x, int y) const;
    // Calls the button's callback and closes the box.
    void Press(int slot);

    const char* Text() const { return m_text.c_str(); }
    bool HasButton(int slot) const { return slot >= 0 && slot < kMessageButtonCount && m_buttons[slot].present; }

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int, int) override { return 1; }
    int MouseDown(int, int, int) override { return 1; }
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int, int) override { return 1; }
    int Char(int, intptr_t) override { return 1; }
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    struct Button {
        int present = 0;
        int x = 0;
        TBMCallback callback = nullptr;
        void* data = nullptr;
    };
    std::string m_text;
    CFont* m_font;
    Button m_buttons[kMessageButtonCount];
};

// The box most openers show: `width` wide in font 21 of the GUI manager,
// the Ok button (slot 2) without a callback, laid out and put on layer 13
// of the plate manager. The plate, or null without a plate manager.
CMessagePlate* ShowMessagePlate(int width, const char* text);

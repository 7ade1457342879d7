// A plate around one GUI form: input goes to the form at the plate's
// coordinates (its "not handled" -1 becomes 0, any other answer 1), the
// form's hit test is the plate's, and a right click the form does not use
// closes the plate.
#pragma once

#include "plates/Plate.h"

#include <cstdint>

class CBMControl;

class CFormPlate : public CPlate {
public:
    CFormPlate() = default;
    // The first object of the layout file.
    explicit CFormPlate(const char* file);
    // Deletes the form.
    ~CFormPlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return m_wholeDrag; }
    // A step the form does not use goes on to the layers below.
    int MouseWheel(int step) override;
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    // Hotkey test, character and key-binding input of the form.
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    bool HoldsKeyFocus() override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    // Refreshes the form once per tick.
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    CBMControl* GetForm() const { return m_form; }
    // Deletes the form it replaces.
    void SetForm(CBMControl* form);

    // Passed as the last argument of the form's draw; 2 for the root plate.
    int32_t m_drawMode = 0;
    // The answer of IsDragArea everywhere.
    int32_t m_wholeDrag = 0;
    int32_t m_closeOnUnhandledRightClick = 1;
    int32_t m_closeOnAnyRightClick = 0;
    // Added to every key result (1 claims all keys).
    int32_t m_keyCapture = 0;
    // Added to the hit test and every mouse result (1 covers the screen).
    int32_t m_mouseCapture = 0;

protected:
    CBMControl* m_form = nullptr;
};

class CBMFormControl;

// A form with the content at (0, 0) and the "Close Button" of "plate.bmg"
// at the plate's top right corner; a click on the button closes the plate.
// Owns the content.
CBMFormControl* MakeCloseButtonForm(CPlate* plate, CBMControl* content);
// Negative coordinates become 0, then the position is pulled in so that the
// form fits the screen.
void ClampFormToScreen(int* x, int* y, CBMControl* form);

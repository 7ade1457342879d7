// A plate that shows one of two plates (its views) and switches between
// them; it closes together with the view it shows. The switch buttons are
// loaded and bound but stay inactive; an overlay control, when set, gets
// every input first.
#pragma once

#include "plates/Plate.h"

#include <cstdint>

class CBMControl;

class CTwoFormPlate : public CPlate {
public:
    // One switch button for both views, object `name` of layout `file`.
    CTwoFormPlate(CPlate* plate0, CPlate* plate1, const char* file, const char* name, int index);
    // One switch button per view.
    CTwoFormPlate(CPlate* plate0, CPlate* plate1, const char* file0, const char* name0, const char* file1,
                  const char* name1, int index);
    // Deletes both plates, the buttons (once when shared) and the overlay.
    ~CTwoFormPlate() override;

    int GetResizeDirection(int x, int y) override;
    int HitTest(int x, int y) override;
    int IsDragArea(int x, int y) override;
    int MouseWheel(int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int* dx, int* dy) override;
    void RestoreSize() override;
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // Flips the shown view; the click callback of the switch buttons.
    static void Switch(void* plate, int32_t, intptr_t);
    int View() const { return m_view; }
    void SetView(int view) { m_view = view ? 1 : 0; }
    // Null when the view holds no plate.
    CPlate* ViewPlate(int view) const { return m_plates[view ? 1 : 0]; }
    CPlate* Current() const { return m_plates[m_view]; }
    // Owned from now on; replaces (deletes) the one before.
    void SetOverlay(CBMControl* overlay);

protected:
    using TSwitchCallback = void (*)(void*, int32_t, intptr_t);
    // The view-0 button bound to its own callback.
    CTwoFormPlate(CPlate* plate0, CPlate* plate1, const char* file0, const char* name0, const char* file1,
                  const char* name1, int index, TSwitchCallback switch0);
    // The overlay's and, while active, the current button's sum of handled
    // answers to one input; each answer other than -1 counts.
    template <class Event>
    int PassToControls(Event&& event);
    // Drops the two-form plate's depth by this much after drawing.
    virtual int DepthStep() const { return 2; }
    // Whether the switch buttons get input.
    virtual bool ButtonsTakeInput() const { return true; }
    void LoadButton(int view, const char* file, const char* name, TSwitchCallback callback);

    int32_t m_buttonsActive = 0;
    CBMControl* m_buttons[2] = {};
    CPlate* m_plates[2] = {};
    int32_t m_view = 0;
    CBMControl* m_overlay = nullptr;
};

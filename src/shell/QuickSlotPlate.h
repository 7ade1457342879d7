// The quick bar's plate (the quick-slot plate): its float form spread over the screen on
// plate layer 6, taking the mouse only over its icons. Its icons call the
// quick-slot action through GUI callback 2000000.
#pragma once

#include "plates/Plate.h"

#include <cstdint>

class CBMFloatFormControl;

constexpr int kQuickSlotPlateLayer = 6;
constexpr int32_t kQuickSlotPlateLayerField = 2;
constexpr int kQuickSlotPlateEntries = 128;

class CQuickBarPlate : public CPlate {
public:
    // Owns the form from now on.
    explicit CQuickBarPlate(CBMFloatFormControl* form);
    ~CQuickBarPlate() override;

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
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    CBMFloatFormControl* Form() const { return m_form; }

    int32_t m_layerField = kQuickSlotPlateLayerField;

private:
    CBMFloatFormControl* m_form;
};

// Makes the plate with an empty form (entries 0 to 127 cleared), adds it to
// the plate manager's layer 6 at (0, 0) and registers the quick-slot action
// with the GUI. Null without a plate manager.
CQuickBarPlate* CreateQuickSlotPlate();
// The plate on layer 6, null when there is none.
CQuickBarPlate* FindQuickSlotPlate();

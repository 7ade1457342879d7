/*
 * Puts the quick bar on the screen as a plate that wraps a float form. The plate hands mouse,
 * keys, refresh and drawing to the form and turns the form's answers into 1 for handled and 0 for
 * not. An icon's action comes back through the callback registered with the GUI, which passes it
 * to QuickSlotAction.
 */
#include "shell/QuickSlotPlate.h"

#include "gui/BMFloatFormControl.h"
#include "gui/BMGui.h"
#include "plates/PlateManager.h"
#include "shell/QuickSlotAction.h"
#include "core/ShellState.h"

namespace {

constexpr char kQuickSlotPlateName[] = "QuickSlotPlate";

// The two numbers change places on the way: the argument is the action number, and the value goes
// first as the callback value.
void QuickSlotPlateCallback(void*, int32_t argument, intptr_t value)
{
    QuickSlotAction(int32_t(value), argument);
}

} // namespace

// The plate spans the whole screen and owns the form, which its destructor deletes.
CQuickBarPlate::CQuickBarPlate(CBMFloatFormControl* form) : m_form(form)
{
    m_width = g_ScreenWidth;
    m_height = g_ScreenHeight;
    SetName(kQuickSlotPlateName);
}

CQuickBarPlate::~CQuickBarPlate()
{
    delete m_form;
}

// A hit needs a result above 0, while the input methods below take anything but -1 as handled, so
// a result of 0 counts there.
int CQuickBarPlate::HitTest(int x, int y)
{
    return m_form && m_form->HitTest(x, y) > 0 ? 1 : 0;
}

int CQuickBarPlate::MouseMove(int x, int y)
{
    return m_form && m_form->MouseMove(x, y) != -1 ? 1 : 0;
}

int CQuickBarPlate::MouseDown(int button, int x, int y)
{
    return m_form && m_form->MouseDown(button, x, y) != -1 ? 1 : 0;
}

int CQuickBarPlate::MouseUp(int button, int, int x, int y)
{
    return m_form && m_form->MouseUp(button, x, y) != -1 ? 1 : 0;
}

int CQuickBarPlate::KeyDown(int virtualKey, int modifiers)
{
    return m_form && m_form->HotkeyTest(virtualKey, modifiers) != -1 ? 1 : 0;
}

int CQuickBarPlate::Char(int character, intptr_t)
{
    return m_form && m_form->KeyChar(character, 0) != -1 ? 1 : 0;
}

int CQuickBarPlate::KeyUp(int virtualKey, int modifiers)
{
    return m_form && m_form->KeyBindingInput(virtualKey, modifiers) != -1 ? 1 : 0;
}

void CQuickBarPlate::Update(int)
{
    if (m_form)
        m_form->Refresh();
}

void CQuickBarPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // Only the icons show; the rest of the screen stays the world's.
    if (m_form && renderer && depth)
        m_form->Draw(renderer, x, y, depth, kDrawNormal, 0);
}

CQuickBarPlate* CreateQuickSlotPlate()
{
    if (!g_PlateManager)
        return nullptr;
    auto* form = new CBMFloatFormControl;
    // Each entry starts at 0, a number that ClassifyQuickSlotAction maps to None.
    for (int entry = 0; entry < kQuickSlotPlateEntries; ++entry)
        form->SetEntryValue(entry, 0);
    auto* plate = new CQuickBarPlate(form);
    // The quick bar the hotkeys and key assignments find; it goes with its plate.
    g_QuickBarForm = form;
    g_PlateManager->AddPlate(kQuickSlotPlateLayer, plate, 0, 0, 1);
    if (g_BMGui)
        g_BMGui->RegisterCallback(kQuickSlotCallback, QuickSlotPlateCallback, nullptr, kQuickSlotCallback);
    return plate;
}

// Finds the plate by the name its constructor set; a plate of another class under that name gives
// null.
CQuickBarPlate* FindQuickSlotPlate()
{
    return g_PlateManager ? dynamic_cast<CQuickBarPlate*>(g_PlateManager->FindPlate(kQuickSlotPlateName, nullptr))
                          : nullptr;
}

/*
 * Forwards plate calls to whichever of two owned plates m_view selects. Input goes to the overlay
 * and the active switch button first and then to the shown plate as well; the answers are added,
 * so a control that handles an event does not keep it from the plate. The hidden plate gets
 * neither input nor updates until a switch makes it current. A view without a plate adds 0 to the
 * answer.
 */
#include "plates/TwoFormPlate.h"

#include "gui/BMControl.h"
#include "gui/BMGui.h"
#include "gui/BmgLayout.h"

namespace {

constexpr int kSwitchCallbackId = 0;

// An answer of 0 still counts as handled: two controls answering 0 and -1 add up to 1.
int Handled(int result)
{
    return result == -1 ? 0 : 1;
}

} // namespace

CTwoFormPlate::CTwoFormPlate(CPlate* plate0, CPlate* plate1, const char* file, const char* name, int index)
    : m_plates{plate0, plate1}, m_view(index ? 1 : 0)
{
    LoadButton(0, file, name, Switch);
    // Both views share one object; the destructor recognises this case by the equal pointers.
    m_buttons[1] = m_buttons[0];
    // The size is taken from plate 0 even when index starts on plate 1.
    if (plate0) {
        m_width = plate0->m_width;
        m_height = plate0->m_height;
    }
}

CTwoFormPlate::CTwoFormPlate(CPlate* plate0, CPlate* plate1, const char* file0, const char* name0,
                             const char* file1, const char* name1, int index)
    : CTwoFormPlate(plate0, plate1, file0, name0, file1, name1, index, Switch)
{
}

CTwoFormPlate::CTwoFormPlate(CPlate* plate0, CPlate* plate1, const char* file0, const char* name0,
                             const char* file1, const char* name1, int index, TSwitchCallback switch0)
    : m_plates{plate0, plate1}, m_view(index ? 1 : 0)
{
    LoadButton(0, file0, name0, switch0);
    // Both buttons use callback id 0, so this registration must follow the reading of the first
    // button, or that one would bind Switch instead of switch0.
    LoadButton(1, file1, name1, Switch);
    if (plate0) {
        m_width = plate0->m_width;
        m_height = plate0->m_height;
    }
}

CTwoFormPlate::~CTwoFormPlate()
{
    delete m_plates[0];
    delete m_plates[1];
    if (m_buttons[1] != m_buttons[0])
        delete m_buttons[1];
    delete m_buttons[0];
    delete m_overlay;
}

// Switch casts the registered void pointer straight back to CTwoFormPlate, so that exact pointer
// type has to be registered, also for derived classes. A null file or name leaves the view without
// a button.
void CTwoFormPlate::LoadButton(int view, const char* file, const char* name, TSwitchCallback callback)
{
    // The button binds callback id 0 as it is read.
    if (g_BMGui)
        g_BMGui->RegisterCallback(kSwitchCallbackId, callback, static_cast<CTwoFormPlate*>(this), 0);
    if (file && name)
        m_buttons[view] = LoadBmgObject(file, name, 0);
}

void CTwoFormPlate::Switch(void* plate, int32_t, intptr_t)
{
    // The flip relies on m_view being 0 or 1, as the constructors and SetView ensure; it indexes
    // two-element arrays.
    if (auto* twoForm = static_cast<CTwoFormPlate*>(plate))
        twoForm->m_view ^= 1;
}

void CTwoFormPlate::SetOverlay(CBMControl* overlay)
{
    // Without this return, setting the same overlay again would delete the control that is then
    // kept. Passing null just removes the old overlay.
    if (overlay == m_overlay)
        return;
    delete m_overlay;
    m_overlay = overlay;
}

template <class Event>
int CTwoFormPlate::PassToControls(Event&& event)
{
    int handled = 0;
    if (m_overlay)
        handled += Handled(event(m_overlay));
    if (m_buttonsActive && ButtonsTakeInput() && m_buttons[m_view])
        handled += Handled(event(m_buttons[m_view]));
    return handled;
}

int CTwoFormPlate::GetResizeDirection(int x, int y)
{
    return Current() ? Current()->GetResizeDirection(x, y) : 0;
}

int CTwoFormPlate::HitTest(int x, int y)
{
    // Controls are probed through MouseMove, so a hit test also runs their move handling.
    const int controls = PassToControls([&](CBMControl* control) { return control->MouseMove(x, y); });
    return controls + (Current() ? Current()->HitTest(x, y) : 0);
}

int CTwoFormPlate::IsDragArea(int x, int y)
{
    return Current() ? Current()->IsDragArea(x, y) : 0;
}

int CTwoFormPlate::MouseMove(int x, int y)
{
    const int controls = PassToControls([&](CBMControl* control) { return control->MouseMove(x, y); });
    return controls + (Current() ? Current()->MouseMove(x, y) : 0);
}

int CTwoFormPlate::MouseDown(int button, int x, int y)
{
    const int controls = PassToControls([&](CBMControl* control) { return control->MouseDown(button, x, y); });
    return controls + (Current() ? Current()->MouseDown(button, x, y) : 0);
}

int CTwoFormPlate::MouseUp(int button, int held, int x, int y)
{
    // Current() is read after the controls have run, so if one of them flips the view during this
    // call, the newly shown plate receives the same release.
    const int controls = PassToControls([&](CBMControl* control) { return control->MouseUp(button, x, y); });
    return controls + (Current() ? Current()->MouseUp(button, held, x, y) : 0);
}

int CTwoFormPlate::KeyDown(int virtualKey, int modifiers)
{
    const int controls =
        PassToControls([&](CBMControl* control) { return control->HotkeyTest(virtualKey, modifiers); });
    return controls + (Current() ? Current()->KeyDown(virtualKey, modifiers) : 0);
}

int CTwoFormPlate::Char(int character, intptr_t lParam)
{
    const int controls =
        PassToControls([&](CBMControl* control) { return control->KeyChar(character, int(lParam)); });
    return controls + (Current() ? Current()->Char(character, lParam) : 0);
}

int CTwoFormPlate::KeyUp(int virtualKey, int modifiers)
{
    const int controls =
        PassToControls([&](CBMControl* control) { return control->KeyBindingInput(virtualKey, modifiers); });
    return controls + (Current() ? Current()->KeyUp(virtualKey, modifiers) : 0);
}

void CTwoFormPlate::Resize(int* dx, int* dy)
{
    if (Current())
        Current()->Resize(dx, dy);
}

void CTwoFormPlate::RestoreSize()
{
    if (Current())
        Current()->RestoreSize();
}

void CTwoFormPlate::Update(int ticked)
{
    if (ticked) {
        if (m_overlay)
            m_overlay->Refresh();
        if (m_buttonsActive && ButtonsTakeInput() && m_buttons[m_view])
            m_buttons[m_view]->Refresh();
    }
    // The local keeps the closing test on the plate just updated, even if its update switches the
    // view.
    if (CPlate* current = Current()) {
        current->Update(ticked);
        if (current->IsClosing())
            Close();
    }
}

void CTwoFormPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // The step below applies even without a plate: at the default of 2, a view that leaves the
    // depth at 7 ends at 5.
    if (Current())
        Current()->Draw(renderer, x, y, depth);
    *depth -= DepthStep();
}

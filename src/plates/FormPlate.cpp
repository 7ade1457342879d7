/*
 * Passes a plate's input, refresh and drawing on to the one form it owns, and adds the capture
 * fields to the answers, so a plate can claim input its form did not use. Two helpers build a form
 * with a close button and keep a form on the screen; both first draw a control to learn its size.
 */
#include "plates/FormPlate.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "plates/PlateManager.h"

#include <algorithm>

namespace {

constexpr int kFormRightButton = 1;

int FormAnswer(int result)
{
    return result == -1 ? 0 : 1;
}

// The size of a control is known once it was drawn.
void MeasureOnScratch(CBMControl* control)
{
    // The target is a single 16-bit pixel, 1 by 1 with a row of 2 bytes: the draw matters for the
    // size it sets, not for the picture.
    uint16_t pixel = 0;
    CBMSurface scratch;
    scratch.Init(&pixel, 0, 0, 1, 1, 2, g_VorskedDisplay565);
    control->DrawToSurface(&scratch, 0, 0, 0);
}

constexpr int kCloseCallbackId = 0;

} // namespace

CFormPlate::CFormPlate(const char* file) : m_form(LoadBmgObject(file)) {}

CFormPlate::~CFormPlate()
{
    delete m_form;
}

void CFormPlate::SetForm(CBMControl* form)
{
    // Without this, setting the current form again would delete it and keep the dead pointer.
    if (form == m_form)
        return;
    delete m_form;
    m_form = form;
}

int CFormPlate::HitTest(int x, int y)
{
    // The form's own value counts here as it is, without FormAnswer.
    return (m_form ? m_form->HitTest(x, y) : 0) + m_mouseCapture;
}

int CFormPlate::MouseWheel(int step)
{
    return m_form ? FormAnswer(m_form->MouseWheel(step)) : 0;
}

int CFormPlate::MouseMove(int x, int y)
{
    return (m_form ? FormAnswer(m_form->MouseMove(x, y)) : 0) + m_mouseCapture;
}

int CFormPlate::MouseDown(int button, int x, int y)
{
    return (m_form ? FormAnswer(m_form->MouseDown(button, x, y)) : 0) + m_mouseCapture;
}

int CFormPlate::MouseUp(int button, int, int x, int y)
{
    int result = m_form ? FormAnswer(m_form->MouseUp(button, x, y)) : 0;
    // With the default flags a right release closes the plate only if the form answered -1;
    // m_closeOnAnyRightClick closes it either way. The capture is added afterwards, so it does not
    // keep the plate open.
    if (button == kFormRightButton && (m_closeOnAnyRightClick || (!result && m_closeOnUnhandledRightClick))) {
        Close();
        result = 1;
    }
    return result + m_mouseCapture;
}

int CFormPlate::KeyDown(int virtualKey, int modifiers)
{
    return (m_form ? FormAnswer(m_form->HotkeyTest(virtualKey, modifiers)) : 0) + m_keyCapture;
}

int CFormPlate::Char(int character, intptr_t lParam)
{
    return (m_form ? FormAnswer(m_form->KeyChar(character, int(lParam))) : 0) + m_keyCapture;
}

bool CFormPlate::HoldsKeyFocus()
{
    return m_form && m_form->HoldsKeyFocus();
}

int CFormPlate::KeyUp(int virtualKey, int modifiers)
{
    return (m_form ? FormAnswer(m_form->KeyBindingInput(virtualKey, modifiers)) : 0) + m_keyCapture;
}

void CFormPlate::Update(int ticked)
{
    if (ticked && m_form)
        m_form->Refresh();
}

void CFormPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (m_form)
        m_form->Draw(renderer, x, y, depth, 0, m_drawMode);
}

CBMFormControl* MakeCloseButtonForm(CPlate* plate, CBMControl* content)
{
    auto* form = new CBMFormControl;
    if (content)
        form->AddChild(content, 0, 0);
    // The button binds callback id 0 as it is read.
    if (g_BMGui)
        g_BMGui->RegisterCallback(kCloseCallbackId, ClosePlateCallback, plate, 0);
    if (CBMControl* button = LoadBmgObject("plate.bmg", "Close Button", 0)) {
        // Width() is needed for the position, so the measuring comes first: a button 24 wide on a
        // plate 400 wide goes to x = 376.
        MeasureOnScratch(button);
        form->AddChild(button, (plate ? plate->m_width : 0) - button->Width(), 0);
    }
    return form;
}

void ClampFormToScreen(int* x, int* y, CBMControl* form)
{
    if (!x || !y)
        return;
    *x = std::max(*x, 0);
    *y = std::max(*y, 0);
    if (!form)
        return;
    // The size must be known before the edges are tested. A form 200 wide asked for at x = 700 on
    // a screen 800 wide moves to 600.
    MeasureOnScratch(form);
    if (*x + form->Width() > g_ScreenWidth)
        *x = g_ScreenWidth - form->Width();
    if (*y + form->Height() > g_ScreenHeight)
        *y = g_ScreenHeight - form->Height();
}

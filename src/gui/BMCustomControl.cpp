/*
 * Stands in for a control chosen at run time: SetObjectById fetches and owns it, and the other
 * methods pass their arguments on to it unchanged. Without a child, input is answered with -1
 * while Refresh and HitTest give 0, so an empty hole takes no events and adds nothing to a
 * container's sums. Each draw copies the child's size into this control, which Width and Height
 * fall back on once there is no child.
 */
#include "gui/BMCustomControl.h"

#include "gui/BMGui.h"

CBMCustomControl::~CBMCustomControl()
{
    delete m_child;
}

CBMControl* CBMCustomControl::SetObjectById(int id)
{
    // The cast is not checked, so the object registered under the id must be a CBMControl. It must
    // also be on the heap and have no other owner, because this control deletes it.
    CBMControl* next = g_BMGui ? static_cast<CBMControl*>(g_BMGui->FindObject(id)) : nullptr;
    // Taking the child it already holds must not free it first.
    if (next != m_child)
        delete m_child;
    m_child = next;
    return m_child;
}

void CBMCustomControl::SetChildTooltipText(const char* text)
{
    if (m_child)
        m_child->SetTooltipText(text);
}

void CBMCustomControl::SetViewSize(int width, int height)
{
    if (m_child)
        m_child->SetViewSize(width, height);
}

CBMControl* CBMCustomControl::MatchName(const char* name)
{
    // The hole's own name counts only while it is empty; with a child, only the child's answer is
    // given.
    return m_child ? m_child->MatchName(name) : CBMControl::MatchName(name);
}

int CBMCustomControl::MouseDown(int button, int x, int y)
{
    return m_child ? m_child->MouseDown(button, x, y) : -1;
}

int CBMCustomControl::MouseUp(int button, int x, int y)
{
    return m_child ? m_child->MouseUp(button, x, y) : -1;
}

int CBMCustomControl::MouseWheel(int direction)
{
    return m_child ? m_child->MouseWheel(direction) : -1;
}

int CBMCustomControl::MouseMove(int x, int y)
{
    return m_child ? m_child->MouseMove(x, y) : -1;
}

int CBMCustomControl::HotkeyTest(int virtualKey, int modifiers)
{
    return m_child ? m_child->HotkeyTest(virtualKey, modifiers) : -1;
}

int CBMCustomControl::KeyChar(int character, int second)
{
    return m_child ? m_child->KeyChar(character, second) : -1;
}

int CBMCustomControl::KeyBindingInput(int virtualKey, int modifiers)
{
    return m_child ? m_child->KeyBindingInput(virtualKey, modifiers) : -1;
}

int CBMCustomControl::Width()
{
    return m_child ? m_child->Width() : m_width;
}

int CBMCustomControl::Height()
{
    return m_child ? m_child->Height() : m_height;
}

void CBMCustomControl::TakeChildSize()
{
    // Runs after the child has drawn, because containers such as CBMCycleControl work out their
    // size while drawing. The caller must have checked m_child.
    m_width = m_child->Width();
    m_height = m_child->Height();
}

void CBMCustomControl::DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int farX, int farY,
                              int* depth, int state, int last)
{
    if (!m_child)
        return;
    m_child->DrawAt(renderer, x, y, offsetX, offsetY, farX, farY, depth, state, last);
    TakeChildSize();
}

void CBMCustomControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    if (!m_child)
        return;
    m_child->Draw(renderer, x, y, depth, state, last);
    TakeChildSize();
}

void CBMCustomControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!m_child)
        return;
    m_child->DrawToSurface(surface, x, y, state);
    TakeChildSize();
}

void CBMCustomControl::SetCallbackById(int id, int32_t argument)
{
    // Without a child the id is dropped, not kept for a later one, so call this after
    // SetObjectById.
    if (m_child)
        m_child->SetCallbackById(id, argument);
}

int CBMCustomControl::ResetMouseState()
{
    return m_child ? m_child->ResetMouseState() : 0;
}

int CBMCustomControl::Refresh()
{
    return m_child ? m_child->Refresh() : 0;
}

int CBMCustomControl::HitTest(int x, int y)
{
    return m_child ? m_child->HitTest(x, y) : 0;
}

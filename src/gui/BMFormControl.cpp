/*
 * Holds child controls in parallel lists (pointer, x, y, visible flag) that share one index and
 * stay the same length. An event goes through one of two private loops: one folds the children's
 * answers into a single result where -1 means nobody took it, the other adds them up. Positions
 * are moved into the child's own coordinates on the way in, and drawing adds the same offsets on
 * the way out. Drawing also recomputes the form's size, so the size follows what was visible in
 * the last draw.
 */
#include "gui/BMFormControl.h"

#include "gui/BMGui.h"

#include <algorithm>
#include <strings.h>

CBMFormControl::~CBMFormControl()
{
    for (CBMControl* child : m_children)
        delete child;
}

// Returns the new count, so the child's index is one less: the first child gives 1 and is
// Child(0). A null control is accepted and keeps its index, and the loops skip it.
int CBMFormControl::AddChild(CBMControl* control, int x, int y)
{
    m_children.push_back(control);
    m_x.push_back(x);
    m_y.push_back(y);
    m_visible.push_back(1);
    return ++m_count;
}

CBMControl* CBMFormControl::Child(int index) const
{
    return index >= 0 && index < m_count ? m_children[size_t(index)] : nullptr;
}

int CBMFormControl::ChildX(int index) const
{
    return index >= 0 && index < m_count ? m_x[size_t(index)] : 0;
}

int CBMFormControl::ChildY(int index) const
{
    return index >= 0 && index < m_count ? m_y[size_t(index)] : 0;
}

void CBMFormControl::SetChildVisible(int index, int visible)
{
    if (index >= 0 && index < m_count)
        m_visible[size_t(index)] = visible;
}

template <class Event>
int CBMFormControl::PassToChildren(Event&& event)
{
    // The event does not stop at the first taker. Without m_reportIndex the highest answer wins:
    // -1, 3, 0 gives 3. With it the same answers give 2, the index of the last child that did not
    // answer -1.
    int result = -1;
    for (int i = 0; i < m_count; ++i) {
        const size_t n = size_t(i);
        if (!m_visible[n] || !m_children[n])
            continue;
        const int r = event(m_children[n], m_x[n], m_y[n]);
        if (r != -1 && m_reportIndex)
            result = i;
        else if (r > result)
            result = r;
    }
    return result;
}

template <class Event>
int CBMFormControl::PassToChildrenSum(Event&& event)
{
    int sum = 0;
    for (int i = 0; i < m_count; ++i) {
        const size_t n = size_t(i);
        if (m_visible[n] && m_children[n])
            sum += event(m_children[n], m_x[n], m_y[n]);
    }
    return sum;
}

// Tries the form itself, then searches depth first in the order of adding. Hidden children are
// searched too, so a control can be found by name before it is shown.
CBMControl* CBMFormControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    for (CBMControl* child : m_children)
        if (CBMControl* found = child ? child->MatchName(name) : nullptr)
            return found;
    return nullptr;
}

bool CBMFormControl::HoldsKeyFocus()
{
    for (int i = 0; i < m_count; ++i)
        if (m_visible[size_t(i)] && m_children[size_t(i)] && m_children[size_t(i)]->HoldsKeyFocus())
            return true;
    return false;
}

// With a child at (40, 10), a press at (45, 12) reaches it as (5, 2). Children get presses outside
// their bounds too, possibly with negative coordinates, and must test them themselves. The base
// class hears of the press, in form coordinates, only after a child took it.
int CBMFormControl::MouseDown(int button, int x, int y)
{
    const int result =
        PassToChildren([&](CBMControl* c, int cx, int cy) { return c->MouseDown(button, x - cx, y - cy); });
    if (result == -1)
        return -1;
    CBMControl::MouseDown(button, x, y);
    return result;
}

int CBMFormControl::MouseUp(int button, int x, int y)
{
    const int result =
        PassToChildren([&](CBMControl* c, int cx, int cy) { return c->MouseUp(button, x - cx, y - cy); });
    if (result == -1)
        return -1;
    CBMControl::MouseUp(button, x, y);
    return result;
}

int CBMFormControl::MouseWheel(int direction)
{
    return PassToChildren([&](CBMControl* c, int, int) { return c->MouseWheel(direction); });
}

int CBMFormControl::MouseMove(int x, int y)
{
    return ChildrenMouseMoveResult(PassToChildren([&](CBMControl* c, int cx, int cy) { return c->MouseMove(x - cx, y - cy); }));
}

int CBMFormControl::HotkeyTest(int virtualKey, int modifiers)
{
    return PassToChildren([&](CBMControl* c, int, int) { return c->HotkeyTest(virtualKey, modifiers); });
}

int CBMFormControl::KeyChar(int character, int second)
{
    const int result = PassToChildren([&](CBMControl* c, int, int) { return c->KeyChar(character, second); });
    if (result != -1)
        CBMControl::KeyChar(character, second);
    return result;
}

int CBMFormControl::KeyBindingInput(int virtualKey, int modifiers)
{
    const int result =
        PassToChildren([&](CBMControl* c, int, int) { return c->KeyBindingInput(virtualKey, modifiers); });
    if (result != -1)
        CBMControl::KeyBindingInput(virtualKey, modifiers);
    return result;
}

void CBMFormControl::DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int farX, int farY,
                           int* depth, int state, int last)
{
    // Starting from zero lets the form shrink when a child is hidden.
    m_width = m_height = 0;
    for (int i = 0; i < m_count; ++i) {
        const size_t n = size_t(i);
        if (!m_visible[n] || !m_children[n])
            continue;
        m_children[n]->DrawAt(renderer, x + m_x[n], y + m_y[n], offsetX, offsetY, farX, farY, depth, state, last);
        // Measured after the child has drawn, because a nested form works out its own size while
        // drawing. Children at x 100, width 50 and x 20, width 200 give max(150, 220) = 220.
        m_width = std::max(m_width, m_x[n] + m_children[n]->Width());
        m_height = std::max(m_height, m_y[n] + m_children[n]->Height());
    }
}

void CBMFormControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    m_width = m_height = 0;
    for (int i = 0; i < m_count; ++i) {
        const size_t n = size_t(i);
        if (!m_visible[n] || !m_children[n])
            continue;
        m_children[n]->Draw(renderer, x + m_x[n], y + m_y[n], depth, state, last);
        m_width = std::max(m_width, m_x[n] + m_children[n]->Width());
        m_height = std::max(m_height, m_y[n] + m_children[n]->Height());
    }
}

void CBMFormControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    m_width = m_height = 0;
    for (int i = 0; i < m_count; ++i) {
        const size_t n = size_t(i);
        if (!m_visible[n] || !m_children[n])
            continue;
        m_children[n]->DrawToSurface(surface, x + m_x[n], y + m_y[n], state);
        m_width = std::max(m_width, m_x[n] + m_children[n]->Width());
        m_height = std::max(m_height, m_y[n] + m_children[n]->Height());
    }
}

// Unlike the events, this reaches hidden children as well, so one hidden in the middle of a press
// does not keep its mouse state.
int CBMFormControl::ResetMouseState()
{
    for (CBMControl* child : m_children)
        if (child)
            child->ResetMouseState();
    return 0;
}

int CBMFormControl::Refresh()
{
    return PassToChildrenSum([](CBMControl* c, int, int) { return c->Refresh(); });
}

// The answers are added, so -1 has no special meaning here and a form without visible children
// gives 0.
int CBMFormControl::HitTest(int x, int y)
{
    return PassToChildrenSum([&](CBMControl* c, int cx, int cy) { return c->HitTest(x - cx, y - cy); });
}

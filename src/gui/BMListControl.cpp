/*
 * Two containers that pass events, drawing and name searches on to the controls they own. The list
 * lays its children out in a grid, offers each event to every child and answers with a child's
 * index; a release that a child takes also selects that child. The tab asks its primary control
 * first and the current page only when the primary declines with -1. The primary's answer to a
 * release or a key binding becomes the page number, so with a list as primary, child n opens page
 * n. Both measure their own size while drawing.
 */
#include "gui/BMListControl.h"

#include "gui/BMGui.h"

#include <algorithm>

// ---- List --------------------------------------------------------------------------------

CBMListControl::~CBMListControl()
{
    for (CBMControl* child : m_children)
        delete child;
}

// Only stores the values; positions are worked out from them at each use, so a change shows at the
// next draw or event.
void CBMListControl::SetLayout(int xSpacing, int ySpacing, int interX, int interY, int size, int row, int showLast,
                               int showSelect)
{
    m_xSpacing = xSpacing;
    m_ySpacing = ySpacing;
    m_interX = interX;
    m_interY = interY;
    m_size = size;
    m_row = row;
    m_showLast = showLast;
    m_showSelect = showSelect;
}

// The list takes ownership and deletes the child in its destructor. A null child is skipped by the
// loops but still takes up a place in the grid. m_count has to grow together with m_children,
// because the loops index by it.
int CBMListControl::AddChild(CBMControl* control)
{
    m_children.push_back(control);
    return ++m_count;
}

// An index out of range, such as -1 for no selection, gives null.
CBMControl* CBMListControl::Child(int index) const
{
    return index >= 0 && index < m_count ? m_children[size_t(index)] : nullptr;
}

void CBMListControl::ChildOffset(int index, int* x, int* y) const
{
    const int stepX = m_interX + m_xSpacing;
    const int stepY = m_interY + m_ySpacing;
    const int line = m_size > 0 ? index / m_size : 0;
    const int place = m_size > 0 ? index % m_size : index;
    if (m_row) {
        *x = place * stepX;
        *y = line * stepY;
    } else {
        *x = line * stepX;
        *y = place * stepY;
    }
}

// Calls `event` for each child with the child's offset and returns the index of the last one that
// did not answer -1, or -1 when none did. The loop does not stop at the first taker, so the other
// children also learn of the event, for instance that the pointer has left them. Where children
// overlap, the later one wins.
template <class Event>
int CBMListControl::AskChildren(Event&& event)
{
    int result = -1;
    for (int i = 0; i < m_count; ++i) {
        int x = 0, y = 0;
        ChildOffset(i, &x, &y);
        if (m_children[size_t(i)] && event(m_children[size_t(i)], x, y) != -1)
            result = i;
    }
    return result;
}

// The list itself is tried first, then each child with all that it holds, in the order they were
// added; the first match wins.
CBMControl* CBMListControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    for (CBMControl* child : m_children)
        if (CBMControl* found = child ? child->MatchName(name) : nullptr)
            return found;
    return nullptr;
}

// The list's own handler runs only when a child took the press, and its result is dropped: callers
// get the child's index.
int CBMListControl::MouseDown(int button, int x, int y)
{
    const int index =
        AskChildren([&](CBMControl* c, int cx, int cy) { return c->MouseDown(button, x - cx, y - cy); });
    if (index != -1)
        CBMControl::MouseDown(button, x, y);
    return index;
}

int CBMListControl::MouseUp(int button, int x, int y)
{
    const int index = AskChildren([&](CBMControl* c, int cx, int cy) { return c->MouseUp(button, x - cx, y - cy); });
    if (index == -1)
        return -1;
    // The list's own callback still sees the previous selection.
    CBMControl::MouseUp(button, x, y);
    // The selection changes on release, not on press, and stays as it was when no child takes the
    // release.
    m_selected = index;
    return index;
}

int CBMListControl::MouseMove(int x, int y)
{
    return ChildrenMouseMoveResult(AskChildren([&](CBMControl* c, int cx, int cy) { return c->MouseMove(x - cx, y - cy); }));
}

// A hotkey reaches the children only; neither the list's own handler nor the selection is touched.
int CBMListControl::HotkeyTest(int virtualKey, int modifiers)
{
    return AskChildren([&](CBMControl* c, int, int) { return c->HotkeyTest(virtualKey, modifiers); });
}

int CBMListControl::KeyChar(int character, int second)
{
    const int index = AskChildren([&](CBMControl* c, int, int) { return c->KeyChar(character, second); });
    if (index != -1)
        CBMControl::KeyChar(character, second);
    return index;
}

int CBMListControl::KeyBindingInput(int virtualKey, int modifiers)
{
    const int index = AskChildren([&](CBMControl* c, int, int) { return c->KeyBindingInput(virtualKey, modifiers); });
    if (index != -1)
        CBMControl::KeyBindingInput(virtualKey, modifiers);
    return index;
}

// The size is rebuilt on each draw as the furthest right and bottom edge of the children. A child
// is measured after it is drawn, because a nested list or tab only knows its size by then.
void CBMListControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    m_width = m_height = 0;
    for (int i = 0; i < m_count; ++i) {
        CBMControl* child = m_children[size_t(i)];
        if (!child)
            continue;
        int cx = 0, cy = 0;
        ChildOffset(i, &cx, &cy);
        if (i != m_selected) {
            child->Draw(renderer, x + cx, y + cy, depth, state, 0);
        } else {
            // A smaller depth lies in front, so moving down by the number of children lifts the
            // selected one over its neighbours. Adding the same amount back, rather than restoring
            // a saved value, keeps the depth the child used up itself: from 1000 with 5 children
            // it starts at 995, and if it takes one, the next child starts at 999.
            const bool inFront = m_showLast && depth;
            if (inFront)
                *depth -= m_count;
            child->Draw(renderer, x + cx, y + cy, depth, m_showSelect ? kDrawHighlighted : state, last);
            if (inFront)
                *depth += m_count;
        }
        m_width = std::max(m_width, cx + child->Width());
        m_height = std::max(m_height, cy + child->Height());
    }
}

void CBMListControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    m_width = m_height = 0;
    const int selectedState = m_showSelect ? kDrawHighlighted : state;
    for (int i = 0; i < m_count; ++i) {
        CBMControl* child = m_children[size_t(i)];
        if (!child)
            continue;
        int cx = 0, cy = 0;
        ChildOffset(i, &cx, &cy);
        if (i != m_selected)
            child->DrawToSurface(surface, x + cx, y + cy, state);
        else if (!m_showLast)
            child->DrawToSurface(surface, x + cx, y + cy, selectedState);
        m_width = std::max(m_width, cx + child->Width());
        m_height = std::max(m_height, cy + child->Height());
    }
    // A surface has no depth and later drawing covers earlier, so the selected child is left out
    // of the loop above and drawn here, over the others.
    if (m_showLast) {
        if (CBMControl* selected = Child(m_selected)) {
            int cx = 0, cy = 0;
            ChildOffset(m_selected, &cx, &cy);
            selected->DrawToSurface(surface, x + cx, y + cy, selectedState);
        }
    }
}

int CBMListControl::ResetMouseState()
{
    for (CBMControl* child : m_children)
        if (child)
            child->ResetMouseState();
    return 0;
}

// The children's results are added up, so the sum covers all that the list holds.
int CBMListControl::Refresh()
{
    int sum = 0;
    for (CBMControl* child : m_children)
        if (child)
            sum += child->Refresh();
    return sum;
}

int CBMListControl::HitTest(int x, int y)
{
    int sum = 0;
    for (int i = 0; i < m_count; ++i) {
        int cx = 0, cy = 0;
        ChildOffset(i, &cx, &cy);
        if (m_children[size_t(i)])
            sum += m_children[size_t(i)]->HitTest(x - cx, y - cy);
    }
    return sum;
}

// ---- Tab ---------------------------------------------------------------------------------

CBMTabControl::CBMTabControl(CBMControl* primary) : m_primary(primary) {}

// The tab owns its primary control and all pages, shown or not.
CBMTabControl::~CBMTabControl()
{
    delete m_primary;
    for (CBMControl* page : m_pages)
        delete page;
}

// Pages are numbered from 0 in the order they are added; the result is the new count, so the page
// just added has that number less one.
int CBMTabControl::AddPage(CBMControl* control)
{
    m_pages.push_back(control);
    return ++m_count;
}

// The range check matters because m_current is taken unchecked from the primary's answer: a
// primary with more entries than there are pages simply shows no page.
CBMControl* CBMTabControl::CurrentPage() const
{
    return m_current >= 0 && m_current < m_count ? m_pages[size_t(m_current)] : nullptr;
}

CBMControl* CBMTabControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    if (CBMControl* found = m_primary ? m_primary->MatchName(name) : nullptr)
        return found;
    // Pages that are not showing are searched as well, so their controls can be found by name
    // before they are opened.
    for (CBMControl* page : m_pages)
        if (CBMControl* found = page ? page->MatchName(name) : nullptr)
            return found;
    return nullptr;
}

// Unlike the list, the tab stops at the first taker: the page hears of the press only when the
// primary declines it. All pages share the one secondary offset.
int CBMTabControl::MouseDown(int button, int x, int y)
{
    const int result = m_primary ? m_primary->MouseDown(button, x - m_primaryX, y - m_primaryY) : -1;
    if (result != -1)
        return result;
    CBMControl* page = CurrentPage();
    return page ? page->MouseDown(button, x - m_secondaryX, y - m_secondaryY) : -1;
}

int CBMTabControl::MouseUp(int button, int x, int y)
{
    const int result = m_primary ? m_primary->MouseUp(button, x - m_primaryX, y - m_primaryY) : -1;
    if (result != -1) {
        // The page switches here, on release; the page showing before does not get this release.
        m_current = result;
        return result;
    }
    CBMControl* page = CurrentPage();
    return page ? page->MouseUp(button, x - m_secondaryX, y - m_secondaryY) : -1;
}

int CBMTabControl::MouseMove(int x, int y)
{
    const int result = m_primary ? m_primary->MouseMove(x - m_primaryX, y - m_primaryY) : -1;
    CBMControl* page = CurrentPage();
    if (result != -1) {
        // With the pointer on the primary, the page is sent (-1, -1), a point outside it, so that
        // it does not go on showing a control as hovered.
        if (page)
            page->MouseMove(-1, -1);
        return result;
    }
    return page ? page->MouseMove(x - m_secondaryX, y - m_secondaryY) : -1;
}

// A hotkey that the primary takes does not change the page; only MouseUp and KeyBindingInput do
// that here.
int CBMTabControl::HotkeyTest(int virtualKey, int modifiers)
{
    const int result = m_primary ? m_primary->HotkeyTest(virtualKey, modifiers) : -1;
    if (result != -1)
        return result;
    CBMControl* page = CurrentPage();
    return page ? page->HotkeyTest(virtualKey, modifiers) : -1;
}

int CBMTabControl::KeyChar(int character, int second)
{
    const int result = m_primary ? m_primary->KeyChar(character, second) : -1;
    if (result != -1)
        return result;
    CBMControl* page = CurrentPage();
    return page ? page->KeyChar(character, second) : -1;
}

int CBMTabControl::KeyBindingInput(int virtualKey, int modifiers)
{
    const int result = m_primary ? m_primary->KeyBindingInput(virtualKey, modifiers) : -1;
    if (result != -1) {
        // The same switch as on a mouse release, with the primary's answer as page number.
        m_current = result;
        return result;
    }
    CBMControl* page = CurrentPage();
    return page ? page->KeyBindingInput(virtualKey, modifiers) : -1;
}

// The size spans the primary and the current page with their offsets, so it can change when the
// page does. Each is measured after drawing, as in the list.
void CBMTabControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    m_width = m_height = 0;
    if (m_primary) {
        m_primary->Draw(renderer, x + m_primaryX, y + m_primaryY, depth, state, last);
        m_width = std::max(m_width, m_primaryX + m_primary->Width());
        m_height = std::max(m_height, m_primaryY + m_primary->Height());
    }
    if (CBMControl* page = CurrentPage()) {
        page->Draw(renderer, x + m_secondaryX, y + m_secondaryY, depth, state, last);
        m_width = std::max(m_width, m_secondaryX + page->Width());
        m_height = std::max(m_height, m_secondaryY + page->Height());
    }
}

void CBMTabControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    m_width = m_height = 0;
    if (m_primary) {
        m_primary->DrawToSurface(surface, x + m_primaryX, y + m_primaryY, state);
        m_width = std::max(m_width, m_primaryX + m_primary->Width());
        m_height = std::max(m_height, m_primaryY + m_primary->Height());
    }
    if (CBMControl* page = CurrentPage()) {
        page->DrawToSurface(surface, x + m_secondaryX, y + m_secondaryY, state);
        m_width = std::max(m_width, m_secondaryX + page->Width());
        m_height = std::max(m_height, m_secondaryY + page->Height());
    }
}

// Hidden pages are reset too, so none comes back with mouse state from when it was last shown.
int CBMTabControl::ResetMouseState()
{
    if (m_primary)
        m_primary->ResetMouseState();
    for (CBMControl* page : m_pages)
        if (page)
            page->ResetMouseState();
    return 0;
}

// All pages are refreshed, not only the current one, while HitTest asks just the primary and the
// page showing.
int CBMTabControl::Refresh()
{
    int sum = m_primary ? m_primary->Refresh() : 0;
    for (CBMControl* page : m_pages)
        if (page)
            sum += page->Refresh();
    return sum;
}

int CBMTabControl::HitTest(int x, int y)
{
    int sum = m_primary ? m_primary->HitTest(x - m_primaryX, y - m_primaryY) : 0;
    if (CBMControl* page = CurrentPage())
        sum += page->HitTest(x - m_secondaryX, y - m_secondaryY);
    return sum;
}

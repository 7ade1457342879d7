/*
 * Two containers that own their contents and hand events and drawing on to them. The sub-window
 * shifts coordinates by its window's corner. The space-fill control lays out its two controls in
 * DrawToSurface and stores their positions, which the mouse handlers and the hit test subtract
 * afterwards; until the first drawing these are 0. Both containers set their own size while
 * drawing, so a size read earlier may be out of date.
 */
#include "gui/BMSubWindowControl.h"

#include "gui/BMSurface.h"

#include <algorithm>

// ---- Sub-window ------------------------------------------------------------------------

CBMSubWindowControl::CBMSubWindowControl(CBMControl* content) : m_content(content) {}

CBMSubWindowControl::~CBMSubWindowControl()
{
    delete m_content;
}

void CBMSubWindowControl::SetWindow(int x1, int y1, int x2, int y2)
{
    m_window[0] = std::min(x1, x2);
    m_window[1] = std::min(y1, y2);
    m_window[2] = std::max(x1, x2);
    m_window[3] = std::max(y1, y2);
}

void CBMSubWindowControl::TakeWindowSize()
{
    // The drawing methods run this last, with or without content; SetWindow alone leaves the
    // reported size as it was.
    m_width = m_window[2] - m_window[0];
    m_height = m_window[3] - m_window[1];
}

CBMControl* CBMSubWindowControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    return m_content ? m_content->MatchName(name) : nullptr;
}

// With the window's corner at 20, 10, a press at 50, 30 reaches the content as 30, 20. There is no
// bounds test, so a press left of or above the window arrives with negative coordinates.
int CBMSubWindowControl::MouseDown(int button, int x, int y)
{
    return m_content ? m_content->MouseDown(button, x - m_window[0], y - m_window[1]) : -1;
}

int CBMSubWindowControl::MouseUp(int button, int x, int y)
{
    return m_content ? m_content->MouseUp(button, x - m_window[0], y - m_window[1]) : -1;
}

int CBMSubWindowControl::MouseWheel(int direction)
{
    return m_content ? m_content->MouseWheel(direction) : -1;
}

int CBMSubWindowControl::MouseMove(int x, int y)
{
    return m_content ? m_content->MouseMove(x - m_window[0], y - m_window[1]) : -1;
}

int CBMSubWindowControl::HotkeyTest(int virtualKey, int modifiers)
{
    return m_content ? m_content->HotkeyTest(virtualKey, modifiers) : -1;
}

int CBMSubWindowControl::KeyChar(int character, int second)
{
    return m_content ? m_content->KeyChar(character, second) : -1;
}

int CBMSubWindowControl::KeyBindingInput(int virtualKey, int modifiers)
{
    return m_content ? m_content->KeyBindingInput(virtualKey, modifiers) : -1;
}

void CBMSubWindowControl::DrawAt(VorskedRenderer* renderer, int x, int y, int, int, int, int, int* depth, int state,
                                 int last)
{
    // The caller's offsets are ignored: the content gets the origin unshifted and the window's
    // corners as separate arguments, whereas Draw adds the corner to the origin itself.
    if (m_content)
        m_content->DrawAt(renderer, x, y, m_window[0], m_window[1], m_window[2], m_window[3], depth, state, last);
    TakeWindowSize();
}

void CBMSubWindowControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    if (m_content)
        m_content->Draw(renderer, x + m_window[0], y + m_window[1], depth, state, last);
    TakeWindowSize();
}

void CBMSubWindowControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (m_content && surface) {
        // Clipping a copy leaves the caller's surface as it was. An empty window, such as the
        // initial one of zeros, adds no clipping, and the content keeps the clip of the whole
        // surface.
        CBMSurface window = *surface;
        if (m_window[0] < m_window[2] && m_window[1] < m_window[3])
            window.IntersectClip(x + m_window[0], y + m_window[1], x + m_window[2], y + m_window[3]);
        m_content->DrawToSurface(&window, x + m_window[0], y + m_window[1], state);
    }
    TakeWindowSize();
}

int CBMSubWindowControl::ResetMouseState()
{
    return m_content ? m_content->ResetMouseState() : 0;
}

int CBMSubWindowControl::Refresh()
{
    return m_content ? m_content->Refresh() : 0;
}

int CBMSubWindowControl::HitTest(int x, int y)
{
    return m_content ? m_content->HitTest(x - m_window[0], y - m_window[1]) : 0;
}

// ---- Space fill ----------------------------------------------------------------------------

CBMSpaceFillControl::CBMSpaceFillControl(CBMControl* fixed, CBMControl* fill) : m_fixed(fixed), m_fill(fill) {}

CBMSpaceFillControl::~CBMSpaceFillControl()
{
    delete m_fixed;
    delete m_fill;
}

CBMControl* CBMSpaceFillControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    if (CBMControl* found = m_fixed ? m_fixed->MatchName(name) : nullptr)
        return found;
    return m_fill ? m_fill->MatchName(name) : nullptr;
}

// Hands the event each control's stored position, so that it can translate coordinates. The first
// answer other than -1 ends the round and is reported as 0. The template body stands in this
// source file, so its callers must too.
template <class Event>
int CBMSpaceFillControl::AskInTurn(Event&& event)
{
    if (m_fixed && event(m_fixed, m_fixedX, m_fixedY) != -1)
        return 0;
    if (m_fill && event(m_fill, m_fillX, m_fillY) != -1)
        return 0;
    return -1;
}

int CBMSpaceFillControl::MouseDown(int button, int x, int y)
{
    return AskInTurn([&](CBMControl* c, int cx, int cy) { return c->MouseDown(button, x - cx, y - cy); });
}

int CBMSpaceFillControl::MouseUp(int button, int x, int y)
{
    return AskInTurn([&](CBMControl* c, int cx, int cy) { return c->MouseUp(button, x - cx, y - cy); });
}

// Both controls are told of the move whatever the first one answers, so each can update its hover
// state. Only the fill control's answer is returned.
int CBMSpaceFillControl::MouseMove(int x, int y)
{
    if (m_fixed)
        m_fixed->MouseMove(x - m_fixedX, y - m_fixedY);
    return m_fill ? m_fill->MouseMove(x - m_fillX, y - m_fillY) : -1;
}

int CBMSpaceFillControl::HotkeyTest(int virtualKey, int modifiers)
{
    return AskInTurn([&](CBMControl* c, int, int) { return c->HotkeyTest(virtualKey, modifiers); });
}

int CBMSpaceFillControl::KeyChar(int character, int second)
{
    return AskInTurn([&](CBMControl* c, int, int) { return c->KeyChar(character, second); });
}

int CBMSpaceFillControl::KeyBindingInput(int virtualKey, int modifiers)
{
    return AskInTurn([&](CBMControl* c, int, int) { return c->KeyBindingInput(virtualKey, modifiers); });
}

void CBMSpaceFillControl::Draw(VorskedRenderer*, int, int, int*, int, int) {}

void CBMSpaceFillControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    // Without a fixed control the layout stops here, and the fill control is not drawn either.
    if (!surface || !m_fixed)
        return;
    const int W = surface->right - surface->left;
    const int H = surface->bottom - surface->top;
    int fw = m_fixed->Width();
    int fh = m_fixed->Height();
    m_fixedX = m_side == kDockRight ? W - fw : 0;
    m_fixedY = m_side == kDockBottom ? H - fh : 0;
    m_fixed->DrawToSurface(surface, x + m_fixedX, y + m_fixedY, state);
    // The size is read again because drawing can change it, as it does in CBMSubWindowControl. The
    // fixed control's position used the size from before, the fill area uses the new one.
    fw = m_fixed->Width();
    fh = m_fixed->Height();
    m_width = fw;
    m_height = fh;
    const bool across = m_side == kDockTop || m_side == kDockBottom;
    // On a surface of 200 by 100, a fixed control 50 wide docked at the right stands at 150 and
    // the fill runs from 0 to 150; docked at the left, the fill runs from 50 to 200. At the top or
    // bottom the fill keeps the full width and gives up height.
    const int extentX = across ? W : W - fw;
    const int extentY = across ? H - fh : H;
    m_fillX = m_side == kDockLeft ? fw : 0;
    m_fillY = m_side == kDockTop ? fh : 0;
    m_hitFillX = m_fillX;
    m_hitFillY = m_fillY;
    m_fillEndX = m_fillX + extentX;
    m_fillEndY = m_fillY + extentY;
    // Nothing left to fill shows no fill control (not one over the whole
    // surface).
    if (m_fill && m_fillX < m_fillEndX && m_fillY < m_fillEndY) {
        CBMSurface rest = *surface;
        rest.IntersectClip(x + m_fillX, y + m_fillY, x + m_fillEndX, y + m_fillEndY);
        m_fill->DrawToSurface(&rest, x + m_fillX, y + m_fillY, state);
    }
    // Along the docking axis the reported size is the fixed control's plus the set area, not the
    // space the fill was given: 50 wide with the default area of 1 reports 51.
    if (across)
        m_height = fh + m_areaHeight;
    else
        m_width = fw + m_areaWidth;
}

int CBMSpaceFillControl::ResetMouseState()
{
    if (m_fixed)
        m_fixed->ResetMouseState();
    if (m_fill)
        m_fill->ResetMouseState();
    return 0;
}

int CBMSpaceFillControl::Refresh()
{
    // A sum and not a logical or, so that the second control is refreshed even when the first
    // returns non-zero.
    return (m_fixed ? m_fixed->Refresh() : 0) + (m_fill ? m_fill->Refresh() : 0);
}

int CBMSpaceFillControl::HitTest(int x, int y)
{
    return (m_fixed ? m_fixed->HitTest(x - m_fixedX, y - m_fixedY) : 0) +
           (m_fill ? m_fill->HitTest(x - m_hitFillX, y - m_hitFillY) : 0);
}

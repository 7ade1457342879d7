/*
 * Turns pointer input into a clamped pixel offset of the knob and subtracts that offset to give
 * the knob its own coordinates. Track steps, SetPixelPosition and drags inside the range go
 * through MoveTo, which reports a change; a drag past either end reports from MouseMove itself,
 * and SetPosition stores the offset silently. A press either starts a drag, which later moves
 * follow, or marks a step beside the knob.
 */
#include "gui/BMDragHandleControl.h"

#include <algorithm>

namespace {

constexpr int kLeftButton = 0;
// How far the pointer may leave the track while dragging.
constexpr int kCancelX = 80;
constexpr int kCancelY = 40;

} // namespace

CBMDragHandleControl::CBMDragHandleControl(CBMControl* knob, int trackLength)
    : m_knob(knob), m_trackLength(trackLength)
{
}

CBMDragHandleControl::~CBMDragHandleControl()
{
    delete m_knob;
}

int CBMDragHandleControl::KnobWidth() const
{
    return m_knob ? m_knob->Width() : 0;
}

int CBMDragHandleControl::Range() const
{
    // At least 1, so that MoveTo can divide by it even when the knob fills the track or is wider
    // than it.
    return std::max(m_trackLength - KnobWidth(), 1);
}

void CBMDragHandleControl::Report(float fraction)
{
    m_fraction = fraction;
    if (m_changeCallback)
        m_changeCallback(m_changeData, 0, &m_fraction);
}

void CBMDragHandleControl::MoveTo(int position)
{
    // With a track of 100 and a knob of 20 the range is 80, so position 40 is reported as 0.5 and
    // 95 is cut to 80 and reported as 1.
    position = std::clamp(position, 0, Range());
    if (position == m_position)
        return;
    m_position = position;
    Report(float(m_position) / float(Range()));
}

void CBMDragHandleControl::SetPosition(float fraction)
{
    // Written as a negated test so that a NaN also becomes 0 before the conversion to int.
    if (!(fraction >= 0.0f))
        fraction = 0.0f;
    fraction = std::min(fraction, 1.0f);
    m_position = int(float(m_trackLength - KnobWidth()) * fraction);
}

void CBMDragHandleControl::SetPixelPosition(int x)
{
    MoveTo(x);
}

void CBMDragHandleControl::StepLeft()
{
    MoveTo(m_position - KnobWidth());
}

void CBMDragHandleControl::StepRight()
{
    MoveTo(m_position + KnobWidth());
}

CBMControl* CBMDragHandleControl::MatchName(const char* name)
{
    if (CBMControl* own = CBMControl::MatchName(name))
        return own;
    return m_knob ? m_knob->MatchName(name) : nullptr;
}

int CBMDragHandleControl::MouseDown(int button, int x, int y)
{
    if (m_dragging || !m_knob)
        return -1;
    if (m_knob->MouseDown(button, x - m_position, y) != -1) {
        m_dragging = 1;
        m_anchor = x;
        return 0;
    }
    if (button != kLeftButton || x < 0 || y < 0 || y >= m_knob->Height())
        return -1;
    // The step is only marked here; MouseUp carries it out.
    if (x < m_position)
        m_stepLeft = 1;
    else if (x > m_position + KnobWidth() && x < m_trackLength)
        m_stepRight = 1;
    return 0;
}

int CBMDragHandleControl::MouseUp(int button, int x, int y)
{
    if (m_dragging && m_knob) {
        m_knob->MouseUp(button, x - m_position, y);
        m_knob->ResetMouseState();
        m_dragging = 0;
    }
    if (m_stepLeft) {
        StepLeft();
    } else if (m_stepRight) {
        StepRight();
    } else {
        return -1;
    }
    m_stepLeft = 0;
    m_stepRight = 0;
    return 0;
}

int CBMDragHandleControl::MouseMove(int x, int y)
{
    if (x == m_lastX && y == m_lastY)
        return -1;
    m_lastX = x;
    m_lastY = y;
    if (!m_knob)
        return -1;
    if (!m_dragging)
        return m_knob->MouseMove(x - m_position, y);
    // Leaving the margin ends the drag where the knob stands; the position is kept and nothing is
    // reported.
    if (x < -kCancelX || x > m_trackLength + kCancelX || y < -kCancelY || y > m_height + kCancelY) {
        m_dragging = 0;
        m_knob->ResetMouseState();
        return 0;
    }
    // The anchor follows each accepted move, so this is the old position plus the pointer's travel
    // since then: position 10, anchor 50 and x 57 give 17.
    const int wanted = x + m_position - m_anchor;
    if (wanted < 0) {
        if (m_position != 0) {
            m_position = 0;
            Report(0.0f);
        }
    } else if (wanted > Range()) {
        if (m_position != Range()) {
            m_position = Range();
            Report(1.0f);
        }
    } else {
        m_anchor = x;
        MoveTo(wanted);
    }
    return 0;
}

int CBMDragHandleControl::HotkeyTest(int, int)
{
    return -1;
}

int CBMDragHandleControl::KeyChar(int, int)
{
    return -1;
}

int CBMDragHandleControl::KeyBindingInput(int, int)
{
    return -1;
}

void CBMDragHandleControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int)
{
    if (m_knob)
        m_knob->Draw(renderer, x + m_position, y, depth, state, 0);
}

void CBMDragHandleControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (m_knob)
        m_knob->DrawToSurface(surface, x + m_position, y, state);
}

int CBMDragHandleControl::ResetMouseState()
{
    return m_knob ? m_knob->ResetMouseState() : 0;
}

int CBMDragHandleControl::Refresh()
{
    return m_knob ? m_knob->Refresh() : 0;
}

int CBMDragHandleControl::HitTest(int x, int y)
{
    return m_knob ? m_knob->HitTest(x - m_position, y) : 0;
}

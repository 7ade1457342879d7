/*
 * Keeps a per-frame picture of the mouse built from window messages. OnMessage refreshes the
 * position first and then records button changes, and UpdateHeld later turns the age of a press
 * into a hold. State, ApplyState and ApplyHeld carry the same fields to and from the input
 * recorder. Click flags are only set by messages and replayed states, so they last until
 * ClearClicks, while SavePrevious keeps a copy to compare the next values with.
 */
#include "gui/PolledMouse.h"

#include "core/GameClock.h"
#include "core/ShellState.h"

#include <algorithm>

CPolledMouse::CPolledMouse(HWND window) : m_x(g_ScreenWidth / 2), m_y(g_ScreenHeight / 2), m_window(window) {}

void CPolledMouse::RefreshPosition(bool freezeHold)
{
    // Seeded with the old position, so a failed GetCursorPos leaves the pointer where it was.
    POINT point{m_x, m_y};
    if (GetCursorPos(&point))
        ScreenToClient(m_window, &point);
    m_x = point.x;
    m_y = point.y;
    // An unacknowledged hold pins the pointer to the point where the button went down.
    if (freezeHold && (m_leftHeld || m_rightHeld) && !m_holdAcknowledged) {
        m_x = m_pressX;
        m_y = m_pressY;
    }
    // Both ends are inclusive: the width itself is a valid position.
    m_x = std::clamp(m_x, 0, g_ScreenWidth);
    m_y = std::clamp(m_y, 0, g_ScreenHeight);
}

void CPolledMouse::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    // Must run before the switch, since a left press stores m_x and m_y as its start.
    RefreshPosition(true);
    const uint32_t now = ClockNow();
    switch (message) {
    case WM_MOUSEMOVE:
        if (m_leftDown)
            m_movedWhileLeftDown = 1;
        break;
    case WM_LBUTTONDOWN:
        // A second down without an up keeps the first press's time and place.
        if (m_leftDown)
            break;
        m_leftPressTime = now;
        m_leftPressPosition[0] = m_x;
        m_leftPressPosition[1] = m_y;
        m_leftHeld = 0;
        m_leftDown = 1;
        m_pressX = GET_X_LPARAM(lParam);
        m_pressY = GET_Y_LPARAM(lParam);
        break;
    case WM_LBUTTONUP:
        m_leftDown = 0;
        m_leftHeld = 0;
        m_movedWhileLeftDown = 0;
        m_leftClick = 1;
        break;
    case WM_LBUTTONDBLCLK:
        // Does not set m_leftDown, so this press starts no hold; the button-up that follows still
        // counts as a click.
        m_leftHeld = 0;
        break;
    case WM_RBUTTONDOWN:
        if (m_rightDown)
            break;
        m_rightPressTime = now;
        m_rightHeld = 0;
        m_rightDown = 1;
        m_pressX = GET_X_LPARAM(lParam);
        m_pressY = GET_Y_LPARAM(lParam);
        break;
    case WM_RBUTTONUP:
        m_rightDown = 0;
        m_rightClick = 1;
        m_rightHeld = 0;
        break;
    case WM_MBUTTONDOWN:
        m_middleDown = 1;
        break;
    case WM_MBUTTONUP:
        m_middleDown = 0;
        break;
    default:
        break;
    }
}

void CPolledMouse::UpdateHeld()
{
    if (g_InputRecorder && g_InputRecorder->IsPlaying()) {
        TMouseState state = State();
        // In playback the recorded flags replace the clock's verdict, hence the return below.
        if (g_InputRecorder->PlayMouseHold(&state))
            ApplyHeld(state);
        return;
    }
    const uint32_t now = ClockNow();
    if (m_leftDown) {
        const bool still = m_x == m_leftPressPosition[0] && m_y == m_leftPressPosition[1];
        // The unsigned difference stays right when the clock wraps. Moving off the press point
        // starts the hold before the delay is over.
        if (still && now - m_leftPressTime < m_holdDelay) {
            m_leftHeld = 0;
            m_holdAcknowledged = 0;
        } else if (!m_leftHeld) {
            m_leftHeld = 1;
            m_holdAcknowledged = 0;
        }
    }
    if (m_rightDown) {
        // Unlike the left button, movement does not matter here.
        if (now - m_rightPressTime < m_holdDelay) {
            m_rightHeld = 0;
            m_holdAcknowledged = 0;
        } else if (!m_rightHeld) {
            m_rightHeld = 1;
            m_holdAcknowledged = 0;
        }
    }
    if (g_InputRecorder && g_InputRecorder->GetMode() == CInputRecorder::kRecording)
        g_InputRecorder->RecordMouseHold(State());
}

void CPolledMouse::SavePrevious()
{
    m_previousX = m_x;
    m_previousY = m_y;
    m_previousLeft = m_leftDown;
    m_previousRight = m_rightDown;
    m_previousMiddle = m_middleDown;
    m_previousRightHeld = m_rightHeld;
}

// The right and middle down flags and the press times are not carried, so ApplyState leaves them
// alone.
TMouseState CPolledMouse::State() const
{
    TMouseState state;
    state.x = m_x;
    state.y = m_y;
    state.leftDown = m_leftDown;
    state.leftClick = m_leftClick;
    state.rightClick = m_rightClick;
    state.leftHeld = m_leftHeld;
    state.rightHeld = m_rightHeld;
    state.leftDownX = m_leftPressPosition[0];
    state.leftDownY = m_leftPressPosition[1];
    state.movedWhileLeftDown = m_movedWhileLeftDown;
    return state;
}

void CPolledMouse::ApplyState(const TMouseState& state)
{
    m_x = std::clamp(state.x, 0, g_ScreenWidth);
    m_y = std::clamp(state.y, 0, g_ScreenHeight);
    m_leftDown = state.leftDown;
    m_leftClick = state.leftClick;
    m_rightClick = state.rightClick;
    m_leftPressPosition[0] = state.leftDownX;
    m_leftPressPosition[1] = state.leftDownY;
    m_movedWhileLeftDown = state.movedWhileLeftDown;
    // Comes last because ApplyHeld reads the m_leftDown set above.
    ApplyHeld(state);
}

void CPolledMouse::ApplyHeld(const TMouseState& state)
{
    // As UpdateHeld does live: a press still within the hold delay, or a
    // hold that begins, is not acknowledged yet.
    if ((m_leftDown && (!state.leftHeld || !m_leftHeld)) || (state.rightHeld && !m_rightHeld))
        m_holdAcknowledged = 0;
    // Assigned after the test, which needs the old flags to see a hold begin.
    m_leftHeld = state.leftHeld;
    m_rightHeld = state.rightHeld;
}

void CPolledMouse::ClearClicks()
{
    m_leftClick = 0;
    m_rightClick = 0;
}

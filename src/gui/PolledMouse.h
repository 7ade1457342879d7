// Window mouse messages turned into a state polled once a frame: position,
// buttons, clicks, press times and holds. The game's mouse and the world
// editor's mouse each own one.
#pragma once

#include "core/InputRecorder.h"
#include "platform/win32/WinUser.h"

#include <cstdint>

class CPolledMouse {
public:
    explicit CPolledMouse(HWND window);
    virtual ~CPolledMouse() = default;
    CPolledMouse(const CPolledMouse&) = delete;
    CPolledMouse& operator=(const CPolledMouse&) = delete;

    // Window mouse messages; (0, 0, 0) only refreshes the position.
    void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateHeld();
    void SavePrevious();
    // The left-click and right-click completion flags.
    void ClearClicks();

    // The recorded and replayed fields.
    TMouseState State() const;
    void ApplyState(const TMouseState& state);
    void ApplyHeld(const TMouseState& state);

    int32_t m_previousX = 0, m_previousY = 0;
    int32_t m_previousLeft = 0, m_previousRight = 0, m_previousMiddle = 0;
    int32_t m_x = 0, m_y = 0;
    int32_t m_cursorWidth = 32, m_cursorHeight = 32;
    int32_t m_pressX = 0, m_pressY = 0;
    int32_t m_holdAcknowledged = 0;
    int32_t m_leftDown = 0, m_rightDown = 0, m_middleDown = 0;
    int32_t m_leftClick = 0, m_rightClick = 0;
    HWND m_window = nullptr;
    uint32_t m_leftPressTime = 0, m_rightPressTime = 0;
    int32_t m_movedWhileLeftDown = 0;
    uint32_t m_holdDelay = 0;
    int32_t m_leftHeld = 0, m_rightHeld = 0;
    int32_t m_previousRightHeld = 0;
    int32_t m_leftPressPosition[2] = {};

protected:
    // The pointer's client position, clamped; the hold freeze only for messages.
    void RefreshPosition(bool freezeHold);
};

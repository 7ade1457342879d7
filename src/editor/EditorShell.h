// The editor shell (editor sub-mode 2): its own input, view and world
// capture state, driven by the editor shell frame; the window procedure
// hands it the mouse messages while it runs.
#pragma once

#include "platform/win32/WinUser.h"

#include <cstdint>

class CEditorShell {
public:
    virtual ~CEditorShell() = default;

    virtual void UpdateInput() {}
    // Moves its view for this frame.
    virtual void OnFrame() {}
    virtual void UpdateCapture() {}
    virtual void ClearMouseEvents() {}
    virtual LRESULT OnWindowMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

    int32_t GetViewX() const { return m_viewX; }
    int32_t GetViewY() const { return m_viewY; }

protected:
    int32_t m_viewX = 0;
    int32_t m_viewY = 0;
};

extern CEditorShell* g_EditorShell;

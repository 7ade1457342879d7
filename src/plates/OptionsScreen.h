// The options screen: a full-screen page of its own frame while it exists.
// It closes itself; its frame then destroys it.
#pragma once

class VorskedSurface;

class COptionsScreen {
public:
    virtual ~COptionsScreen() = default;

    virtual void Draw(VorskedSurface*) {}
    // Button 0 left, 1 right.
    virtual void MouseDown(int, int, int) {}
    virtual void MouseUp(int, int, int) {}
    virtual void MouseMove(int, int) {}
    // Clears its controls' mouse state; once per frame.
    virtual void ResetControls() {}

    bool IsClosed() const { return m_closed; }
    void Close() { m_closed = true; }

private:
    bool m_closed = false;
};

// Set while the screen exists.
extern COptionsScreen* g_OptionsScreen;

// Containers that place one content in a rectangle: the sub-window shows
// its content through a window (clipped on the surface path); the
// space-fill control docks one control at a side of the surface it is drawn
// into and lets a second fill the rest.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>

class CBMSubWindowControl : public CBMControl {
public:
    // Takes the content over.
    explicit CBMSubWindowControl(CBMControl* content);
    ~CBMSubWindowControl() override;

    CBMControl* MatchName(const char* name) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseWheel(int direction) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    bool HoldsKeyFocus() override { return m_content && m_content->HoldsKeyFocus(); }
    void DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int farX, int farY, int* depth,
                int state, int last) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    // Relative to the control's origin; stored with the corners ordered.
    void SetWindow(int x1, int y1, int x2, int y2);
    CBMControl* Content() const { return m_content; }

private:
    void TakeWindowSize();

    CBMControl* m_content;
    int32_t m_window[4] = {};
};

enum : int32_t {
    kDockLeft = 0,
    kDockRight = 1,
    kDockTop = 2,
    kDockBottom = 3,
};

class CBMSpaceFillControl : public CBMControl {
public:
    // Takes both controls over.
    CBMSpaceFillControl(CBMControl* fixed, CBMControl* fill);
    ~CBMSpaceFillControl() override;

    CBMControl* MatchName(const char* name) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    bool HoldsKeyFocus() override { return (m_fixed && m_fixed->HoldsKeyFocus()) || (m_fill && m_fill->HoldsKeyFocus()); }
    // Only drawn into surfaces.
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    // Sides outside 0 to 3 dock at the left.
    void SetSide(int side) { m_side = side >= kDockLeft && side <= kDockBottom ? side : kDockLeft; }
    void SetArea(int width, int height) { m_areaWidth = width, m_areaHeight = height; }

    int FixedX() const { return m_fixedX; }
    int FixedY() const { return m_fixedY; }
    int FillX() const { return m_fillX; }
    int FillY() const { return m_fillY; }
    int FillEndX() const { return m_fillEndX; }
    int FillEndY() const { return m_fillEndY; }

private:
    // The fixed control at its place, then the fill control; 0 when one
    // answered, -1 when neither did.
    template <class Event>
    int AskInTurn(Event&& event);

    CBMControl* m_fixed;
    CBMControl* m_fill;
    int32_t m_side = kDockLeft;
    int32_t m_areaWidth = 1;
    int32_t m_areaHeight = 1;
    int32_t m_fixedX = 0, m_fixedY = 0;
    int32_t m_fillX = 0, m_fillY = 0;
    int32_t m_hitFillX = 0, m_hitFillY = 0;
    int32_t m_fillEndX = 0, m_fillEndY = 0;
};

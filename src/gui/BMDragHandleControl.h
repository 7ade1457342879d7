// A horizontal slider: one knob control moved along a track, its position
// reported as a fraction from 0 to 1 through the owner's change callback.
// Presses on the track beside the knob step it by one knob width.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>

// Called as (data, 0, pointer to the fraction).
using TBMDragCallback = void (*)(void* data, int32_t zero, float* fraction);

class CBMDragHandleControl : public CBMControl {
public:
    // Takes the knob over.
    CBMDragHandleControl(CBMControl* knob, int trackLength);
    ~CBMDragHandleControl() override;

    CBMControl* MatchName(const char* name) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;
    virtual void StepLeft();
    virtual void StepRight();

    // Clamped to 0..1; the change callback is not called.
    void SetPosition(float fraction);
    // Clamped to 0..range; the callback hears a change.
    void SetPixelPosition(int x);

    // The handle's own size, which its owner decides.
    void SetSize(int width, int height) { m_width = width, m_height = height; }

    int Position() const { return m_position; }
    int Range() const;
    bool Dragging() const { return m_dragging != 0; }
    CBMControl* Knob() const { return m_knob; }

    TBMDragCallback m_changeCallback = nullptr;
    void* m_changeData = nullptr;

private:
    int KnobWidth() const;
    // Moves to the position and reports the fraction when it changed.
    void MoveTo(int position);
    void Report(float fraction);

    CBMControl* m_knob;
    int32_t m_dragging = 0;
    int32_t m_trackLength;
    int32_t m_anchor = -1;
    int32_t m_position = 0;
    int32_t m_stepRight = 0;
    int32_t m_stepLeft = 0;
    int32_t m_lastX = -1;
    int32_t m_lastY = -1;
    float m_fraction = 0.0f;
};

// The container most layouts are made of: children at fixed offsets, every
// event passed to all visible children.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <vector>

class CBMFormControl : public CBMControl {
public:
    CBMFormControl() = default;
    ~CBMFormControl() override;

    CBMControl* MatchName(const char* name) override;
    bool HoldsKeyFocus() override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseWheel(int direction) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int farX, int farY, int* depth,
                int state, int last) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    // The form owns the control from now on; the new count.
    int AddChild(CBMControl* control, int x, int y);

    int Count() const { return m_count; }
    CBMControl* Child(int index) const;
    // Where a child stands in the form (0 for an index out of range).
    int ChildX(int index) const;
    int ChildY(int index) const;
    // A hidden child is neither drawn nor given events.
    void SetChildVisible(int index, int visible);

    // Set by a screen that must know which child took an event: results are
    // then the index of the last child that took it.
    uint8_t m_reportIndex = 0;

private:
    // The children's combined result of one event (see the class comment).
    template <class Event>
    int PassToChildren(Event&& event);
    // The sum of the visible children's results.
    template <class Event>
    int PassToChildrenSum(Event&& event);

    std::vector<CBMControl*> m_children;
    std::vector<int32_t> m_x;
    std::vector<int32_t> m_y;
    std::vector<int32_t> m_visible;
    int32_t m_count = 0;
};

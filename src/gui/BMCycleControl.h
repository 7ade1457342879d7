// Containers that show one child of several: the cycle tab steps through
// pages with an up and a down control, the cycle control moves to its next
// state whenever the shown one is clicked, and the multi-control shows the
// control that a weighted value chooses.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <vector>

class CBMCycleTabControl : public CBMControl {
public:
    // Takes both controls over.
    CBMCycleTabControl(CBMControl* up, CBMControl* down);
    ~CBMCycleTabControl() override;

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

    int AddPage(CBMControl* control);
    void SetUpPosition(int x, int y) { m_upX = x, m_upY = y; }
    void SetDownPosition(int x, int y) { m_downX = x, m_downY = y; }
    void SetPagePosition(int x, int y) { m_pageX = x, m_pageY = y; }

    int Current() const { return m_current; }
    CBMControl* CurrentPage() const;

private:
    void StepBack();
    void StepForward();

    CBMControl* m_up;
    CBMControl* m_down;
    std::vector<CBMControl*> m_pages;
    int32_t m_count = 0;
    int32_t m_current = 0;
    int32_t m_upX = 0, m_upY = 0;
    int32_t m_downX = 0, m_downY = 0;
    int32_t m_pageX = 0, m_pageY = 0;
};

class CBMCycleControl : public CBMControl {
public:
    CBMCycleControl() = default;
    ~CBMCycleControl() override;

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

    int AddState(CBMControl* control);
    int Current() const { return m_current; }
    CBMControl* CurrentState() const;

private:
    // Moves to the next state when the shown one answered; the answer.
    int StepOn(int answer);

    std::vector<CBMControl*> m_states;
    int32_t m_count = 0;
    int32_t m_current = 0;
};

class CBMMultiControl : public CBMControl {
public:
    CBMMultiControl() = default;
    ~CBMMultiControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    int AddControl(CBMControl* control, int weight);
    // The first control whose cumulative weight exceeds the value, or the
    // last one.
    void SelectByValue(int value);

    int Current() const { return m_current; }
    int TotalWeight() const { return m_total; }

private:
    CBMControl* CurrentControl() const;

    int32_t m_count = 0;
    std::vector<CBMControl*> m_controls;
    std::vector<int32_t> m_cumulative;
    int32_t m_current = 0;
    int32_t m_total = 0;
};

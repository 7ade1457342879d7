// Two containers: the list lays its children out on a fixed grid and
// remembers the child last released on (the selection); the tab control
// shows the page whose number its primary controller last reported.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <vector>

class CBMListControl : public CBMControl {
public:
    CBMListControl() = default;
    ~CBMListControl() override;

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

    // A size of 0 or less puts every child on one line.
    void SetLayout(int xSpacing, int ySpacing, int interX, int interY, int size, int row, int showLast,
                   int showSelect);
    // The list owns the control from now on; the new count.
    int AddChild(CBMControl* control);

    int Count() const { return m_count; }
    CBMControl* Child(int index) const;
    int Selected() const { return m_selected; }
    void SetSelected(int index) { m_selected = index; }
    int Size() const { return m_size; }
    // Child i's offset from the list's origin.
    void ChildOffset(int index, int* x, int* y) const;

private:
    // The highest index whose child did not answer -1, or -1.
    template <class Event>
    int AskChildren(Event&& event);

    std::vector<CBMControl*> m_children;
    int32_t m_count = 0;
    int32_t m_xSpacing = 0;
    int32_t m_ySpacing = 0;
    int32_t m_interX = 0;
    int32_t m_interY = 0;
    int32_t m_size = -1;
    int32_t m_row = 1;
    int32_t m_showLast = 1;
    int32_t m_showSelect = 0;
    int32_t m_selected = 0;
};

class CBMTabControl : public CBMControl {
public:
    // Takes the primary controller over.
    explicit CBMTabControl(CBMControl* primary);
    ~CBMTabControl() override;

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

    // The tab control owns the page from now on; the new count.
    int AddPage(CBMControl* control);
    void SetPrimaryPosition(int x, int y) { m_primaryX = x, m_primaryY = y; }
    void SetSecondaryPosition(int x, int y) { m_secondaryX = x, m_secondaryY = y; }

    int Current() const { return m_current; }
    void SetCurrent(int page) { m_current = page; }
    int PageCount() const { return m_count; }
    CBMControl* Primary() const { return m_primary; }
    // The page shown, null when the number names none.
    CBMControl* CurrentPage() const;

private:
    CBMControl* m_primary;
    std::vector<CBMControl*> m_pages;
    int32_t m_count = 0;
    int32_t m_current = 0;
    int32_t m_primaryX = 0;
    int32_t m_primaryY = 0;
    int32_t m_secondaryX = 0;
    int32_t m_secondaryY = 0;
};

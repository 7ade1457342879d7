// Scrolling containers: each owns one content control and shows a window
// onto it. The vertical bar has arrow buttons, a draggable thumb (one
// control, or top cap, tiled middle and bottom cap) and paging by presses
// on the track; the horizontal bar is the same turned on its side; the
// simple scroller has only the two arrows. A held arrow scrolls one pixel a
// tick for 14 ticks, then one more per tick every 15 ticks.
#pragma once

#include "gui/BMControl.h"

class CBMScrollBarControl : public CBMControl {
public:
    CBMScrollBarControl(CBMControl* up, CBMControl* thumb, CBMControl* down, CBMControl* content);
    CBMScrollBarControl(CBMControl* up, CBMControl* thumbTop, CBMControl* thumbMiddle, CBMControl* thumbBottom,
                        CBMControl* down, CBMControl* content);
    ~CBMScrollBarControl() override;

    // Tells the content its view size, then brings [first, first + length)
    // into view, or the end for (-1, -1). Returns the max scroll.
    int ContentMoved(int first, int length);
    virtual void PageUp();
    virtual void PageDown();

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

    // Layout attributes.
    void SetContentArea(int x1, int y1, int x2, int y2);
    void SetShift(int shift) { m_shift = shift; }
    void SetGap(int gap) { m_gap = gap < 0 ? 0 : gap; }
    void SetScrollSpeed(int speed) { m_step = speed; }
    void SetAutohide(int autohide) { m_autohide = autohide; }
    // Follows the end of growing content (a log); starts at the end.
    void SetFollowEnd(int follow)
    {
        m_followEnd = follow;
        m_atEnd = follow;
    }
    void SetAutoArea(int value) { m_autoArea = value; }
    void SetAutoDelay(int value) { m_autoDelay = value; }

    int MaxScroll();
    int ScrollOffset() const { return m_offset; }
    void SetScrollOffset(int offset) { m_offset = offset; }
    int IsAtEnd() const { return m_atEnd; }
    int IsVisible() const { return m_visible; }
    int IsDragging() const { return m_dragging; }
    int ThumbY() const { return m_thumbY; }
    int Travel() const { return m_travel; }
    int ViewHeight() const { return m_y2 - m_y1; }
    int ViewWidth() const { return m_x2 - m_x1; }
    CBMControl* Content() const { return m_content; }

protected:
    // The parts' positions for an area of w × h; `widest` measures the
    // column by every part (surfaces) or by the up arrow alone.
    void LayOut(int w, int h, bool widest, bool sixPartThumb);
    bool InContent(int x, int y) const { return x >= m_x1 && x < m_x2 && y >= m_y1 && y < m_y2; }
    void StartArrow(int state);
    // One tick's step of a held arrow.
    int ArrowStep();
    int ThumbHit(int button, int x, int y);
    // Releases the thumb's parts at the end of a drag.
    void EndThumbDrag(int button, int x, int y);
    void DrawParts(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last);
    void ThumbDraw(CBMSurface* surface, int x, int y, int state);
    template <class Each>
    void ForEachPart(Each&& each);

    CBMControl* m_up;
    CBMControl* m_down;
    CBMControl* m_thumb;
    CBMControl* m_content;
    CBMControl* m_thumbTop = nullptr;
    CBMControl* m_thumbBottom = nullptr;
    int m_shift = 0;
    int m_columnX = 0, m_upY = 0, m_thumbX = 0, m_thumbY = 0, m_downX = 0, m_downY = 0;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_step = 1;
    int m_arrow = 0;
    int m_offset = 0;
    int m_thumbLength = 0;
    int m_repeat = 0;
    int m_nextTick = 15;
    int m_dragging = 0;
    int m_travel = 0;
    int m_anchor = 0;
    int m_followEnd = 0;
    int m_atEnd = 0;
    int m_autohide = 0;
    int m_visible = 1;
    int m_gap = 0;
    int m_pageUp = 0;
    int m_pageDown = 0;
    int m_lastX = -1, m_lastY = -1;
    int m_autoArea = 0;
    int m_autoDelay = 0;
};

class CBMSimpleVScrollControl : public CBMControl {
public:
    CBMSimpleVScrollControl(CBMControl* up, CBMControl* down, CBMControl* content);
    ~CBMSimpleVScrollControl() override;

    void SetUpPosition(int x, int y) { m_upX = x, m_upY = y; }
    void SetDownPosition(int x, int y) { m_downX = x, m_downY = y; }
    void SetContentArea(int x1, int y1, int x2, int y2);
    void SetScrollSpeed(int speed) { m_step = speed; }
    int ScrollOffset() const { return m_offset; }

    CBMControl* MatchName(const char* name) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    bool HoldsKeyFocus() override { return m_content && m_content->HoldsKeyFocus(); }
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

private:
    void StartArrow(int state);

    CBMControl* m_up;
    CBMControl* m_down;
    CBMControl* m_content;
    int m_upX = 0, m_upY = 0, m_downX = 0, m_downY = 0;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_step = 1;
    int m_arrow = 0;
    int m_offset = 0;
    int m_repeat = 0;
    int m_nextTick = 15;
};

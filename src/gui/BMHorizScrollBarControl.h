// The vertical scroll bar turned on its side: left arrow, thumb and right
// arrow in a row, with its own horizontal scroll offset. A drag that leaves
// for (-1, -1) is cancelled and the offset it started from comes back.
#pragma once

#include "gui/BMScrollBarControl.h"

class CBMHorizScrollBarControl : public CBMScrollBarControl {
public:
    using CBMScrollBarControl::CBMScrollBarControl;

    void PageUp() override;
    void PageDown() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    int MaxHorizontalScroll();
    int HorizontalOffset() const { return m_hOffset; }
    void SetHorizontalOffset(int offset) { m_hOffset = offset; }
    int ThumbX() const { return m_thumbX; }

private:
    void LayOutRow(int w, int h, bool sixPartThumb);
    bool InRowContent(int x, int y) const { return x >= m_x1 && x < m_x2 && y >= m_y1 && y < m_y2; }

    int m_lastShift = 0;
    int m_dragStartOffset = 0;
    int m_hOffset = 0;
    int m_hTravel = 0;
    int m_anchorX = -1;
    int m_rowY = 0;
    int m_rightX = 0;
};

/*
 * Scrolls one content control sideways with a row of arrow, thumb and arrow. Both draw calls first
 * run LayOutRow, which places the parts and the content rectangle; the mouse handlers test against
 * those places, so they work from the last draw. Presses only note a drag, an arrow or a pending
 * page, which Refresh and MouseUp turn into a new m_hOffset. At rest the offset places the thumb;
 * during a drag the thumb sets the offset.
 */
#include "gui/BMHorizScrollBarControl.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMSurface.h"

#include <algorithm>

// How far the content can move left: 1000 wide in a view of 300 gives 700. The result is 0 without
// content or when it fits.
int CBMHorizScrollBarControl::MaxHorizontalScroll()
{
    return std::max(0, (m_content ? m_content->Width() : 0) - ViewWidth());
}

void CBMHorizScrollBarControl::PageUp()
{
    m_hOffset = std::max(0, m_hOffset - ViewWidth());
}

void CBMHorizScrollBarControl::PageDown()
{
    m_hOffset = std::min(m_hOffset + ViewWidth(), MaxHorizontalScroll());
}

void CBMHorizScrollBarControl::LayOutRow(int w, int h, bool sixPartThumb)
{
    m_lastShift = m_shift;
    const int arrowHeight = std::max(m_up->Height(), m_down->Height());
    // A negative shift counts from the bottom: h 200, shift -2 and a 16 high arrow put the row at
    // 182.
    m_rowY = m_shift >= 0 ? m_shift : h + m_shift - m_up->Height();
    m_columnX = 0;
    m_upY = m_rowY;
    m_rightX = m_downX = w - m_down->Width();
    m_downY = m_rowY;
    m_thumbY = m_rowY + (m_up->Height() - m_thumb->Height()) / 2;
    const int track = m_rightX - m_up->Width();
    if (sixPartThumb && m_thumbTop && m_thumbBottom) {
        const int caps = m_thumbTop->Width() + m_thumbBottom->Width();
        const int contentWidth = m_content ? m_content->Width() : 0;
        // The thumb takes the share of the track that the view takes of the content: track 200,
        // view 300 and content 600 give 100. Content that can scroll gets at least the length of
        // both caps; content that fits gets the whole track.
        m_thumbLength = contentWidth > ViewWidth() && contentWidth > 0
                            ? std::max(std::min(track * ViewWidth() / contentWidth, track), caps)
                            : track;
    } else {
        m_thumbLength = m_thumb->Width();
    }
    m_hTravel = track - m_thumbLength;
    // During a drag MouseMove owns m_thumbX and Refresh reads the offset from it, so placing the
    // thumb here would pull it from the pointer. At rest, travel 100, offset 150 of 300 and a 16
    // wide arrow give 66.
    if (!m_dragging) {
        const int max = MaxHorizontalScroll();
        m_thumbX = m_up->Width() + (max < 1 ? 0 : std::clamp(m_hTravel * m_hOffset / max, 0, std::max(m_hTravel, 0)));
    }
    // The content lies beside the row.
    m_x1 = 0;
    m_x2 = w;
    if (m_shift < 0) {
        m_y1 = 0;
        m_y2 = m_rowY;
    } else {
        m_y1 = arrowHeight + m_shift;
        m_y2 = h - arrowHeight - m_shift;
    }
    m_height = std::max({m_up->Height(), m_down->Height(), m_thumb->Height()});
    m_width = m_up->Width() + m_down->Width() +
              (m_thumbTop && m_thumbBottom ? m_thumbTop->Width() + m_thumbBottom->Width() : 2 * m_thumb->Width());
}

void CBMHorizScrollBarControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    LayOutRow(g_ScreenWidth - x, g_ScreenHeight - y, false);
    m_up->Draw(renderer, x, y + m_upY, depth, state, last);
    m_down->Draw(renderer, x + m_downX, y + m_downY, depth, state, last);
    m_thumb->Draw(renderer, x + m_thumbX, y + m_thumbY, depth, state, last);
    if (depth)
        --*depth;
    if (m_content)
        m_content->Draw(renderer, x + m_x1 - m_hOffset, y + m_y1, depth, state, last);
}

void CBMHorizScrollBarControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    LayOutRow(surface->right - surface->left, surface->bottom - surface->top, true);
    uint16_t pixel = 0;
    CBMSurface scratch;
    // While the bar is hidden its parts draw into this one-pixel surface, so nothing of the row
    // reaches the real one. The content uses the real surface either way.
    scratch.Init(&pixel, 0, 0, 1, 1, 2, g_VorskedDisplay565);
    CBMSurface* target = m_visible ? surface : &scratch;
    m_up->DrawToSurface(target, x, y + m_upY, state);
    m_down->DrawToSurface(target, x + m_downX, y + m_downY, state);
    if (m_thumbTop && m_thumbBottom) {
        m_thumbTop->DrawToSurface(target, x + m_thumbX, y + m_thumbY, state);
        CBMSurface clipped = *target;
        clipped.IntersectClip(x + m_thumbX, y + m_thumbY, x + m_thumbX + m_thumbLength,
                              y + m_thumbY + m_thumb->Height());
        const int right = m_thumbX + m_thumbLength - m_thumbBottom->Width();
        // With m_thumbX 16, length 100, caps of 8 and a middle 30 wide, tiles start at 24, 54 and
        // 84, and the right cap covers the end of the last from 108. The step of at least 1 keeps
        // a zero-width picture from looping forever.
        for (int px = m_thumbX + m_thumbTop->Width(); px < right; px += std::max(1, m_thumb->Width()))
            m_thumb->DrawToSurface(&clipped, x + px, y + m_thumbY, state);
        m_thumbBottom->DrawToSurface(target, x + right, y + m_thumbY, state);
    } else {
        m_thumb->DrawToSurface(target, x + m_thumbX, y + m_thumbY, state);
    }
    if (!m_content || m_x2 <= m_x1 || m_y2 <= m_y1)
        return;
    CBMSurface clipped = *surface;
    clipped.IntersectClip(x + m_x1, y + m_y1, x + m_x2, y + m_y2);
    m_content->DrawToSurface(&clipped, x + m_x1 - m_hOffset, y + m_y1, state);
}

int CBMHorizScrollBarControl::MouseDown(int button, int x, int y)
{
    if (m_dragging || !m_visible)
        return -1;
    const bool thumbHit = m_thumbTop && m_thumbBottom
                              ? button == 0 && x >= m_thumbX && x < m_thumbX + m_thumbLength && y >= m_thumbY &&
                                    y < m_thumbY + m_thumb->Height()
                              : m_thumb->MouseDown(button, x - m_thumbX, y - m_thumbY) >= 0;
    if (thumbHit) {
        m_dragging = 1;
        m_anchorX = x;
        m_dragStartOffset = m_hOffset;
        return 0;
    }
    if (m_up->MouseDown(button, x, y - m_upY) >= 0) {
        StartArrow(1);
        return 0;
    }
    if (m_down->MouseDown(button, x - m_downX, y - m_downY) >= 0) {
        StartArrow(2);
        return 0;
    }
    // A press on the bare track only notes the direction; MouseUp does the paging.
    if (button == 0 && y >= m_rowY && y < m_rowY + m_height && x >= m_up->Width()) {
        if (x < m_thumbX) {
            m_pageUp = 1;
            return 0;
        }
        if (x >= m_thumbX + m_thumbLength && x < m_rightX) {
            m_pageDown = 1;
            return 0;
        }
    }
    if (!m_content)
        return -1;
    // The content is drawn m_hOffset to the left, so the offset is added back to reach its own x.
    if (InRowContent(x, y))
        return m_content->MouseDown(button, x + m_hOffset - m_x1, y - m_y1);
    m_content->MouseDown(button, -1, -1);
    return -1;
}

int CBMHorizScrollBarControl::MouseUp(int button, int x, int y)
{
    if (m_dragging)
        EndThumbDrag(button, x, y);
    m_arrow = 0;
    if (m_visible) {
        // A pending page is carried out wherever the button comes up, and neither the arrows nor
        // the content see that release.
        if (m_pageUp || m_pageDown) {
            if (m_pageUp)
                PageUp();
            else
                PageDown();
            m_pageUp = m_pageDown = 0;
            return 0;
        }
        m_up->MouseUp(button, x, y - m_upY);
        m_down->MouseUp(button, x - m_downX, y - m_downY);
    }
    if (!m_content)
        return -1;
    if (InRowContent(x, y))
        return m_content->MouseUp(button, x + m_hOffset - m_x1, y - m_y1);
    m_content->MouseUp(button, -1, -1);
    return -1;
}

int CBMHorizScrollBarControl::MouseMove(int x, int y)
{
    if (x == m_lastX && y == m_lastY)
        return -1;
    m_lastX = x;
    m_lastY = y;
    if (m_visible && m_dragging) {
        if (x == -1 && y == -1) {
            m_dragging = 0;
            m_hOffset = m_dragStartOffset;
            return -1;
        }
        const int start = m_up->Width();
        const int moved = m_thumbX + (x - m_anchorX) - start;
        const int clamped = std::clamp(moved, 0, std::max(m_hTravel, 0));
        m_thumbX = start + clamped;
        // The anchor stays put while the thumb is held at an end, so the thumb leaves that end
        // only once the pointer has come back past the anchor.
        if (clamped == moved)
            m_anchorX = x;
        return 0;
    }
    if (m_visible) {
        for (CBMControl* part : {m_thumbTop, m_thumb, m_thumbBottom})
            if (part)
                part->MouseMove(x - m_thumbX, y - m_thumbY);
        m_up->MouseMove(x, y - m_upY);
        m_down->MouseMove(x - m_downX, y - m_downY);
    }
    if (!m_content)
        return -1;
    if (InRowContent(x, y))
        return m_content->MouseMove(x + m_hOffset - m_x1, y - m_y1);
    m_content->MouseMove(-1, -1);
    return -1;
}

int CBMHorizScrollBarControl::Refresh()
{
    int sum = 0;
    for (CBMControl* part : {m_up, m_down, m_thumbTop, m_thumb, m_thumbBottom, m_content})
        if (part)
            sum += part->Refresh();
    const int contentWidth = m_content ? m_content->Width() : 0;
    m_visible = m_autohide ? ViewWidth() < contentWidth : 1;
    const int max = MaxHorizontalScroll();
    if (!m_dragging) {
        if (m_arrow == 1) {
            m_hOffset = std::max(0, m_hOffset - ArrowStep());
        } else if (m_arrow == 2) {
            m_hOffset += ArrowStep();
            m_hOffset = std::min(m_hOffset, max);
        }
    } else if (m_hTravel != 0) {
        // The inverse of the placement in LayOutRow: max 300 and a thumb 50 into a travel of 100
        // give 150. A travel of 0 is left out because it would divide by zero.
        m_hOffset = std::min(max, max * (m_thumbX - m_up->Width()) / m_hTravel);
    }
    return sum;
}

int CBMHorizScrollBarControl::HitTest(int x, int y)
{
    int sum = m_up->HitTest(x, y - m_upY) + m_down->HitTest(x - m_downX, y - m_downY) +
              m_thumb->HitTest(x - m_thumbX, y - m_thumbY);
    if (m_content)
        sum += m_content->HitTest(x - m_x1, y - m_y1);
    return sum;
}

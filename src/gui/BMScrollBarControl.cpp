/*
 * Shows a movable window onto a taller content control, steered by arrows, a thumb, the track and
 * the wheel. Everything meets in m_offset, the content row at the top of the window. A held arrow
 * or a dragged thumb is only recorded by the input methods; Refresh, run once a tick, turns it
 * into a new m_offset. Drawing calls LayOut, which turns m_offset back into part positions, and
 * the mouse methods test against those, so a draw has to come before the first press. The simple
 * scroller uses the same arrow logic with arrow positions set from outside and no thumb.
 */
#include "gui/BMScrollBarControl.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMSurface.h"

#include <algorithm>

namespace {

constexpr int kAccelerationTicks = 15;

// Parts drawn while the bar is hidden go here, so that they keep their sizes.
struct ScratchSurface {
    uint16_t pixel = 0;
    CBMSurface surface;
    // Init gets the address of pixel, so the two live in one struct and end together.
    ScratchSurface() { surface.Init(&pixel, 0, 0, 1, 1, 2, g_VorskedDisplay565); }
};

// A null part counts as width 0.
int Widest(CBMControl* a, CBMControl* b, CBMControl* c)
{
    return std::max({a ? a->Width() : 0, b ? b->Width() : 0, c ? c->Width() : 0});
}

} // namespace

// Leaves both cap pointers null, which is what selects the one-piece thumb in the other methods.
CBMScrollBarControl::CBMScrollBarControl(CBMControl* up, CBMControl* thumb, CBMControl* down, CBMControl* content)
    : m_up(up), m_down(down), m_thumb(thumb), m_content(content)
{
}

CBMScrollBarControl::CBMScrollBarControl(CBMControl* up, CBMControl* thumbTop, CBMControl* thumbMiddle,
                                         CBMControl* thumbBottom, CBMControl* down, CBMControl* content)
    : m_up(up), m_down(down), m_thumb(thumbMiddle), m_content(content), m_thumbTop(thumbTop),
      m_thumbBottom(thumbBottom)
{
}

// Every part is deleted here, so each must come from new and be passed in only once; deleting a
// null cap does nothing.
CBMScrollBarControl::~CBMScrollBarControl()
{
    delete m_content;
    delete m_down;
    delete m_thumbTop;
    delete m_thumb;
    delete m_thumbBottom;
    delete m_up;
}

// Visits the parts in a fixed order and skips null ones, such as the caps of a one-piece thumb.
template <class Each>
void CBMScrollBarControl::ForEachPart(Each&& each)
{
    for (CBMControl* part : {m_up, m_down, m_thumbTop, m_thumb, m_thumbBottom, m_content})
        if (part)
            each(part);
}

// The corners may come in any order; sorting them keeps ViewWidth and ViewHeight from going
// negative.
void CBMScrollBarControl::SetContentArea(int x1, int y1, int x2, int y2)
{
    m_x1 = std::min(x1, x2);
    m_x2 = std::max(x1, x2);
    m_y1 = std::min(y1, y2);
    m_y2 = std::max(y1, y2);
}

int CBMScrollBarControl::MaxScroll()
{
    // Content shorter than the window gives 0 rather than a negative scroll: in a window of 100, a
    // height of 400 gives 300 and a height of 60 gives 0.
    return std::max(0, (m_content ? m_content->Height() : 0) - ViewHeight());
}

int CBMScrollBarControl::ContentMoved(int first, int length)
{
    // The view size goes out before MaxScroll reads the height, so a height that depends on it is
    // current.
    if (m_content)
        m_content->SetViewSize(ViewWidth(), ViewHeight());
    const int max = MaxScroll();
    if (first == -1 && length == -1) {
        m_offset = max;
    } else {
        // Scrolls just far enough to show the range: with offset 0 and a window of 100, rows 150
        // to 170 give offset 70. The end is tested second, so a range taller than the window shows
        // its last rows.
        if (first < m_offset)
            m_offset = first;
        if (first + length > m_offset + ViewHeight())
            m_offset = first + length - ViewHeight();
    }
    // A negative first can lead here. Content that fits is at its start and its end at once, so a
    // following bar goes on following.
    if (m_offset < 0) {
        m_offset = 0;
        if (m_followEnd && max == 0)
            m_atEnd = 1;
    }
    if (m_offset > max) {
        m_offset = max;
        m_atEnd = 1;
    }
    return max;
}

void CBMScrollBarControl::PageUp()
{
    // Cleared first, or Refresh would pull a following bar straight back to the end.
    m_atEnd = 0;
    m_offset -= ViewHeight();
    if (m_offset < 0) {
        m_offset = 0;
        if (m_followEnd && m_content && m_content->Height() <= ViewHeight())
            m_atEnd = 1;
    }
}

void CBMScrollBarControl::PageDown()
{
    m_offset += ViewHeight();
    const int max = MaxScroll();
    // Going past the end marks it as reached: with a window of 100 and a max of 300, offset 250
    // becomes 350, is cut to 300 and sets m_atEnd.
    if (m_offset > max) {
        m_offset = max;
        m_atEnd = 1;
    }
}

// Works out the parts' positions, relative to the control, from the area's size and m_offset. Both
// arrows and the thumb must exist; the caps and the content may be null. The mouse methods and
// Refresh use the results until the next layout.
void CBMScrollBarControl::LayOut(int w, int h, bool widest, bool sixPartThumb)
{
    const int columnWidth = widest ? Widest(m_up, m_down, m_thumb) : m_up->Width();
    // A shift of 0 or more counts from the left edge, a negative one from the right: w 200, shift
    // -2 and a column of 16 give 182.
    m_columnX = m_shift >= 0 ? m_shift : w + m_shift - columnWidth;
    m_upY = 0;
    m_downX = m_columnX;
    m_downY = h - m_down->Height();
    m_thumbX = m_columnX + (m_up->Width() - m_thumb->Width()) / 2;
    // The track lies between the arrows with a gap at each end: h 200, arrows 16 high and a gap of
    // 2 give a track from 18 to 182, 164 long.
    const int trackStart = m_upY + m_up->Height() + m_gap;
    const int track = m_downY - 2 * m_gap - m_upY - m_up->Height();
    if (sixPartThumb && m_thumbTop && m_thumbBottom) {
        const int caps = m_thumbTop->Height() + m_thumbBottom->Height();
        const int contentHeight = m_content ? m_content->Height() : 0;
        // The thumb takes the share of the track that the window takes of the content, but no less
        // than its caps need: 164 * 100 / 400 gives 41. Content that fits gives a thumb as long as
        // the track.
        if (contentHeight > ViewHeight() && contentHeight > 0)
            m_thumbLength = std::max(std::min(track * ViewHeight() / contentHeight, track), caps);
        else
            m_thumbLength = track;
    } else {
        m_thumbLength = m_thumb->Height();
    }
    m_travel = track - m_thumbLength;
    // During a drag the pointer sets m_thumbY and Refresh derives m_offset from it. Placing the
    // thumb from m_offset here would make it slip, since integer division loses pixels: with
    // travel 123 and max 300, offset 150 puts the thumb 61 down, but 61 maps back to 148.
    if (!m_dragging) {
        const int max = MaxScroll();
        // A max of 0 skips the division. The upper bound is held at 0 or more because std::clamp
        // needs its bounds in order, even when the thumb is longer than the track.
        const int d = max < 1 ? 0 : std::clamp(m_travel * m_offset / max, 0, std::max(m_travel, 0));
        m_thumbY = trackStart + d;
    }
    // The control's own size comes from its parts alone, not from the area passed in.
    m_width = Widest(m_up, m_down, m_thumb);
    m_height = m_up->Height() + m_down->Height() +
               (m_thumbTop && m_thumbBottom ? m_thumbTop->Height() + m_thumbBottom->Height() : 2 * m_thumb->Height());
}

void CBMScrollBarControl::DrawParts(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    m_up->Draw(renderer, x + m_columnX, y + m_upY, depth, state, last);
    m_down->Draw(renderer, x + m_downX, y + m_downY, depth, state, last);
    m_thumb->Draw(renderer, x + m_thumbX, y + m_thumbY, depth, state, last);
    // The content is drawn after this, so it starts one depth below where the three parts left
    // off.
    if (depth)
        --*depth;
}

void CBMScrollBarControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    // Lays out for the part of the screen right of and below (x, y).
    LayOut(g_ScreenWidth - x, g_ScreenHeight - y, false, false);
    DrawParts(renderer, x, y, depth, state, last);
    if (m_content)
        m_content->Draw(renderer, x + m_x1, y + m_y1 - m_offset, depth, state, last);
}

void CBMScrollBarControl::DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int farX,
                                 int farY, int* depth, int state, int last)
{
    LayOut(farX - x, farY - y, false, false);
    DrawParts(renderer, x - offsetX, y - offsetY, depth, state, last);
    // The scroll is passed as a negative offset along with the window's far corner, where Draw
    // moves y instead.
    if (m_content)
        m_content->DrawAt(renderer, x + m_x1, y + m_y1, 0, -m_offset, m_x2, m_y2, depth, state, last);
}

void CBMScrollBarControl::ThumbDraw(CBMSurface* surface, int x, int y, int state)
{
    if (!m_thumbTop || !m_thumbBottom) {
        m_thumb->DrawToSurface(surface, x + m_thumbX, y + m_thumbY, state);
        return;
    }
    // A dragged thumb with caps shows the disabled look in place of the normal one; other states
    // pass unchanged.
    if (m_dragging && state == kDrawNormal)
        state = kDrawDisabled;
    m_thumbTop->DrawToSurface(surface, x + m_thumbX, y + m_thumbY, state);
    const int bottomY = m_thumbY + m_thumbLength - m_thumbBottom->Height();
    // Clipping a copy leaves the caller's surface as it was.
    CBMSurface clipped = *surface;
    clipped.IntersectClip(x + m_thumbX, y + m_thumbY, x + m_thumbX + m_thumb->Width(), y + m_thumbY + m_thumbLength);
    const int step = std::max(1, m_thumb->Height());
    // Tiles the middle from below the top cap. The last tile may run over; it is cut at the
    // thumb's end and the bottom cap is drawn on top. With length 41, caps of 5 and a middle of
    // 10, tiles start at 5, 15, 25 and 35 and the bottom cap at 36. A step of 0 would never end
    // the loop, hence the minimum of 1.
    for (int py = m_thumbY + m_thumbTop->Height(); py < bottomY; py += step)
        m_thumb->DrawToSurface(&clipped, x + m_thumbX, y + py, state);
    m_thumbBottom->DrawToSurface(surface, x + m_thumbX, y + bottomY, state);
}

void CBMScrollBarControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    // Only this path sizes a thumb with caps by the content; Draw and DrawAt lay out with the
    // middle part's own height.
    LayOut(surface->right - surface->left, surface->bottom - surface->top, true, true);
    ScratchSurface scratch;
    CBMSurface* target = m_visible ? surface : &scratch.surface;
    m_up->DrawToSurface(target, x + m_columnX, y + m_upY, state);
    m_down->DrawToSurface(target, x + m_downX, y + m_downY, state);
    ThumbDraw(target, x, y, state);
    if (!m_content || m_x2 <= m_x1 || m_y2 <= m_y1)
        return;
    // The content is drawn moved up by m_offset, so this clip is what keeps its scrolled-out rows
    // off the rest of the surface. It goes to the real surface even when the bar is hidden.
    CBMSurface clipped = *surface;
    clipped.IntersectClip(x + m_x1, y + m_y1, x + m_x2, y + m_y2);
    m_content->DrawToSurface(&clipped, x + m_x1, y + m_y1 - m_offset, state);
}

int CBMScrollBarControl::ThumbHit(int button, int x, int y)
{
    // A thumb with caps is tested as one box for button 0, without telling its parts; a one-piece
    // thumb decides for itself.
    if (m_thumbTop && m_thumbBottom)
        return button == 0 && x >= m_thumbX && x < m_thumbX + m_thumb->Width() && y >= m_thumbY &&
               y < m_thumbY + m_thumbLength;
    return m_thumb->MouseDown(button, x - m_thumbX, y - m_thumbY) >= 0;
}

// The state is 1 for up and 2 for down, and 0 in m_arrow means none is held. Clearing m_repeat
// makes ArrowStep begin again at one pixel.
void CBMScrollBarControl::StartArrow(int state)
{
    m_arrow = state;
    m_repeat = 0;
    m_nextTick = kAccelerationTicks;
}

int CBMScrollBarControl::MouseDown(int button, int x, int y)
{
    // A second press during a drag is refused, so m_anchor stays with the first.
    if (m_dragging || !m_visible)
        return -1;
    if (ThumbHit(button, x, y)) {
        m_dragging = 1;
        m_anchor = y;
        return 0;
    }
    if (m_up->MouseDown(button, x - m_columnX, y - m_upY) >= 0) {
        StartArrow(1);
        return 0;
    }
    if (m_down->MouseDown(button, x - m_downX, y - m_downY) >= 0) {
        StartArrow(2);
        return 0;
    }
    const int columnWidth = Widest(m_up, m_down, m_thumb);
    // A press on the track only sets a flag; MouseUp turns the page. The gaps next to the arrows
    // do not count as track.
    if (button == 0 && x >= m_columnX && x < m_columnX + columnWidth && y >= m_upY + m_up->Height() + m_gap) {
        if (y < m_thumbY) {
            m_pageUp = 1;
            return 0;
        }
        if (y >= m_thumbY + m_thumbLength && y < m_downY - m_gap) {
            m_pageDown = 1;
            return 0;
        }
    }
    if (!m_content)
        return -1;
    // Adds the scroll to reach the content's own coordinates: with m_y1 10 and offset 50, a press
    // at y 30 arrives as 70.
    if (InContent(x, y))
        return m_content->MouseDown(button, x - m_x1, y + m_offset - m_y1);
    // The content still hears of a press elsewhere, as (-1, -1), but its answer is dropped.
    m_content->MouseDown(button, -1, -1);
    return -1;
}

void CBMScrollBarControl::EndThumbDrag(int button, int x, int y)
{
    // The parts' answers are ignored: the drag ends whatever they say.
    for (CBMControl* part : {m_thumbTop, m_thumb, m_thumbBottom}) {
        if (!part)
            continue;
        part->MouseUp(button, x - m_thumbX, y - m_thumbY);
        part->ResetMouseState();
    }
    m_dragging = 0;
}

int CBMScrollBarControl::MouseUp(int button, int x, int y)
{
    if (m_dragging)
        EndThumbDrag(button, x, y);
    // A pending page uses up the release, so neither the arrows nor the content get it.
    if (m_visible) {
        if (m_pageUp) {
            PageUp();
            m_pageUp = 0;
            m_arrow = 0;
            return 0;
        }
        if (m_pageDown) {
            PageDown();
            m_pageDown = 0;
            m_arrow = 0;
            return 0;
        }
        m_up->MouseUp(button, x - m_columnX, y - m_upY);
        m_down->MouseUp(button, x - m_downX, y - m_downY);
    }
    m_arrow = 0;
    if (!m_content)
        return -1;
    if (InContent(x, y))
        return m_content->MouseUp(button, x - m_x1, y + m_offset - m_y1);
    m_content->MouseUp(button, -1, -1);
    return -1;
}

int CBMScrollBarControl::MouseWheel(int direction)
{
    if (direction > 0)
        PageUp();
    else if (direction < 0)
        PageDown();
    // Answers 1 even when nothing moved.
    return 1;
}

int CBMScrollBarControl::MouseMove(int x, int y)
{
    // A repeated position goes no further, not even to the content.
    if (x == m_lastX && y == m_lastY)
        return -1;
    m_lastX = x;
    m_lastY = y;
    if (m_visible && m_dragging) {
        const int trackStart = m_upY + m_up->Height() + m_gap;
        // The thumb moves by the pointer's way since m_anchor; m_offset follows at the next
        // Refresh.
        const int moved = m_thumbY + (y - m_anchor) - trackStart;
        const int clamped = std::clamp(moved, 0, std::max(m_travel, 0));
        m_thumbY = trackStart + clamped;
        // Past either end the anchor stays put, so the thumb rests there until the pointer comes
        // back across the anchor.
        if (clamped == moved)
            m_anchor = y;
        return 0;
    }
    if (m_visible) {
        for (CBMControl* part : {m_thumbTop, m_thumb, m_thumbBottom})
            if (part)
                part->MouseMove(x - m_thumbX, y - m_thumbY);
        m_up->MouseMove(x - m_columnX, y - m_upY);
        m_down->MouseMove(x - m_downX, y - m_downY);
    }
    if (!m_content)
        return -1;
    if (InContent(x, y))
        return m_content->MouseMove(x - m_x1, y + m_offset - m_y1);
    m_content->MouseMove(-1, -1);
    return -1;
}

int CBMScrollBarControl::HotkeyTest(int virtualKey, int modifiers)
{
    // The arrows come before the content, and those of a hidden bar are not asked. The comma
    // starts the arrow and then answers 0.
    if (m_visible) {
        if (m_up->HotkeyTest(virtualKey, modifiers) >= 0)
            return StartArrow(1), 0;
        if (m_down->HotkeyTest(virtualKey, modifiers) >= 0)
            return StartArrow(2), 0;
    }
    return m_content ? m_content->HotkeyTest(virtualKey, modifiers) : -1;
}

int CBMScrollBarControl::KeyChar(int character, int second)
{
    if (m_visible) {
        if (m_up->KeyChar(character, second) >= 0)
            return StartArrow(1), 0;
        if (m_down->KeyChar(character, second) >= 0)
            return StartArrow(2), 0;
    }
    return m_content ? m_content->KeyChar(character, second) : -1;
}

int CBMScrollBarControl::KeyBindingInput(int virtualKey, int modifiers)
{
    // Ends a held arrow first, whoever goes on to answer the input.
    m_arrow = 0;
    if (m_visible && (m_up->KeyBindingInput(virtualKey, modifiers) >= 0 ||
                      m_down->KeyBindingInput(virtualKey, modifiers) >= 0))
        return 0;
    return m_content ? m_content->KeyBindingInput(virtualKey, modifiers) : -1;
}

int CBMScrollBarControl::ResetMouseState()
{
    ForEachPart([](CBMControl* part) { part->ResetMouseState(); });
    // With the drag over, the next LayOut places the thumb from m_offset again.
    m_dragging = 0;
    return CBMControl::ResetMouseState();
}

// Each call counts as one tick, so call it once per Refresh. The step grows at ticks 15, 30 and so
// on: 30 ticks scroll 14 * 1 + 15 * 2 + 3 = 47 pixels.
int CBMScrollBarControl::ArrowStep()
{
    if (m_repeat == 0)
        m_step = 1;
    if (++m_repeat == m_nextTick) {
        ++m_step;
        m_nextTick += kAccelerationTicks;
    }
    return m_step;
}

int CBMScrollBarControl::Refresh()
{
    int sum = 0;
    ForEachPart([&sum](CBMControl* part) { sum += part->Refresh(); });
    const int contentHeight = m_content ? m_content->Height() : 0;
    // The content has just been refreshed, so this is its current height. With autohide, content
    // exactly as tall as the window hides the bar.
    m_visible = m_autohide ? ViewHeight() < contentHeight : 1;
    const int max = MaxScroll();
    if (!m_dragging) {
        if (m_arrow == 1) {
            // Scrolling up also lets go of the end, or a following bar would jump back below.
            m_offset = std::max(0, m_offset - ArrowStep());
            m_atEnd = 0;
        } else if (m_arrow == 2) {
            m_offset += ArrowStep();
        }
        if (m_offset > max) {
            m_offset = max;
            m_atEnd = 1;
        }
        // The content may have grown since the last tick; a following bar at the end moves along
        // with it.
        if (m_followEnd && m_atEnd)
            m_offset = max;
    } else if (m_travel != 0) {
        // Reverses LayOut's formula: a thumb 61 below the track's start, with travel 123 and max
        // 300, gives 148. The test for a travel of 0 guards this division.
        m_offset = std::min(max, max * (m_thumbY - m_gap - m_upY - m_up->Height()) / m_travel);
        m_atEnd = 0;
    }
    return sum;
}

CBMControl* CBMScrollBarControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    for (CBMControl* part : {m_content, m_up, m_thumb, m_down})
        if (CBMControl* found = part ? part->MatchName(name) : nullptr)
            return found;
    return nullptr;
}

int CBMScrollBarControl::HitTest(int x, int y)
{
    int sum = m_up->HitTest(x - m_columnX, y - m_upY) + m_down->HitTest(x - m_downX, y - m_downY) +
              m_thumb->HitTest(x - m_thumbX, y - m_thumbY);
    if (m_content)
        sum += m_content->HitTest(x - m_x1, y - m_y1);
    return sum;
}

// ---- The simple scroller -------------------------------------------------------

CBMSimpleVScrollControl::CBMSimpleVScrollControl(CBMControl* up, CBMControl* down, CBMControl* content)
    : m_up(up), m_down(down), m_content(content)
{
}

CBMSimpleVScrollControl::~CBMSimpleVScrollControl()
{
    delete m_content;
    delete m_down;
    delete m_up;
}

void CBMSimpleVScrollControl::SetContentArea(int x1, int y1, int x2, int y2)
{
    m_x1 = std::min(x1, x2);
    m_x2 = std::max(x1, x2);
    m_y1 = std::min(y1, y2);
    m_y2 = std::max(y1, y2);
}

void CBMSimpleVScrollControl::StartArrow(int state)
{
    m_arrow = state;
    m_repeat = 0;
    m_nextTick = kAccelerationTicks;
}

CBMControl* CBMSimpleVScrollControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    // The parts are used without null tests in this class, so all three must exist.
    for (CBMControl* part : {m_content, m_up, m_down})
        if (CBMControl* found = part->MatchName(name))
            return found;
    return nullptr;
}

int CBMSimpleVScrollControl::MouseDown(int button, int x, int y)
{
    if (m_up->MouseDown(button, x - m_upX, y - m_upY) >= 0)
        return StartArrow(1), 0;
    if (m_down->MouseDown(button, x - m_downX, y - m_downY) >= 0)
        return StartArrow(2), 0;
    // There is no window test here, so the content is also asked about presses outside its area.
    return m_content->MouseDown(button, x - m_x1, y + m_offset - m_y1);
}

int CBMSimpleVScrollControl::MouseUp(int button, int x, int y)
{
    m_arrow = 0;
    m_up->MouseUp(button, x - m_upX, y - m_upY);
    m_down->MouseUp(button, x - m_downX, y - m_downY);
    return m_content->MouseUp(button, x - m_x1, y + m_offset - m_y1);
}

int CBMSimpleVScrollControl::MouseMove(int x, int y)
{
    m_up->MouseMove(x - m_upX, y - m_upY);
    m_down->MouseMove(x - m_downX, y - m_downY);
    return m_content->MouseMove(x - m_x1, y + m_offset - m_y1);
}

int CBMSimpleVScrollControl::HotkeyTest(int virtualKey, int modifiers)
{
    if (m_up->HotkeyTest(virtualKey, modifiers) >= 0)
        return StartArrow(1), 0;
    if (m_down->HotkeyTest(virtualKey, modifiers) >= 0)
        return StartArrow(2), 0;
    return m_content->HotkeyTest(virtualKey, modifiers);
}

int CBMSimpleVScrollControl::KeyChar(int character, int second)
{
    if (m_up->KeyChar(character, second) >= 0)
        return StartArrow(1), 0;
    if (m_down->KeyChar(character, second) >= 0)
        return StartArrow(2), 0;
    return m_content->KeyChar(character, second);
}

int CBMSimpleVScrollControl::KeyBindingInput(int virtualKey, int modifiers)
{
    m_arrow = 0;
    if (m_up->KeyBindingInput(virtualKey, modifiers) >= 0 || m_down->KeyBindingInput(virtualKey, modifiers) >= 0)
        return 0;
    return m_content->KeyBindingInput(virtualKey, modifiers);
}

void CBMSimpleVScrollControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    m_up->Draw(renderer, x + m_upX, y + m_upY, depth, state, last);
    m_down->Draw(renderer, x + m_downX, y + m_downY, depth, state, last);
    m_content->Draw(renderer, x + m_x1, y + m_y1 - m_offset, depth, state, last);
}

void CBMSimpleVScrollControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    m_up->DrawToSurface(surface, x + m_upX, y + m_upY, state);
    m_down->DrawToSurface(surface, x + m_downX, y + m_downY, state);
    CBMSurface clipped = *surface;
    // As in the full bar, only the copy is clipped; the arrows above were drawn without this clip.
    clipped.IntersectClip(x + m_x1, y + m_y1, x + m_x2, y + m_y2);
    m_content->DrawToSurface(&clipped, x + m_x1, y + m_y1 - m_offset, state);
}

int CBMSimpleVScrollControl::ResetMouseState()
{
    for (CBMControl* part : {m_up, m_down, m_content})
        part->ResetMouseState();
    return CBMControl::ResetMouseState();
}

int CBMSimpleVScrollControl::Refresh()
{
    const int sum = m_up->Refresh() + m_down->Refresh() + m_content->Refresh();
    if (m_arrow) {
        if (m_repeat == 0)
            m_step = 1;
        if (++m_repeat == m_nextTick) {
            ++m_step;
            m_nextTick += kAccelerationTicks;
        }
        // The offset is limited only while an arrow is held. The inner max keeps the limit at 0
        // for content shorter than the window.
        if (m_arrow == 1)
            m_offset = std::max(0, m_offset - m_step);
        else
            m_offset = std::min(m_offset + m_step, std::max(0, m_content->Height() - (m_y2 - m_y1)));
    }
    return sum;
}

int CBMSimpleVScrollControl::HitTest(int x, int y)
{
    return m_up->HitTest(x - m_upX, y - m_upY) + m_down->HitTest(x - m_downX, y - m_downY) +
           m_content->HitTest(x - m_x1, y - m_y1);
}

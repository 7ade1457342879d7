/*
 * Three containers own several controls but show one at a time, chosen by m_current. The tab adds
 * two permanent controls, m_up and m_down, whose answered releases or key bindings turn the page;
 * the cycle moves to its next state when the shown one answers such an event; the multi-control is
 * set from outside by a value measured against cumulative weights. Input goes only to what is
 * shown, and a null child counts as not answering. Sizes are taken from the children during
 * drawing, so they are current only after a draw.
 */
#include "gui/BMCycleControl.h"

#include <algorithm>

namespace {

// (x, y) relative to a child at (cx, cy); null children answer -1.
int MouseDownAt(CBMControl* c, int button, int x, int y, int cx, int cy)
{
    return c ? c->MouseDown(button, x - cx, y - cy) : -1;
}

int MouseUpAt(CBMControl* c, int button, int x, int y, int cx, int cy)
{
    return c ? c->MouseUp(button, x - cx, y - cy) : -1;
}

int MouseMoveAt(CBMControl* c, int x, int y, int cx, int cy)
{
    return c ? c->MouseMove(x - cx, y - cy) : -1;
}

void GrowBy(CBMControl* c, int cx, int cy, int32_t& width, int32_t& height)
{
    // Uses the child's far edge, so a child 25 wide at cx 40 needs a width of 65. The caller draws
    // the child first, since its size may change in that call.
    width = std::max(width, cx + c->Width());
    height = std::max(height, cy + c->Height());
}

} // namespace

// ---- Cycle tab ---------------------------------------------------------------------------

CBMCycleTabControl::CBMCycleTabControl(CBMControl* up, CBMControl* down) : m_up(up), m_down(down) {}

CBMCycleTabControl::~CBMCycleTabControl()
{
    // Takes in both permanent controls and each page, so none of them may be shared with another
    // owner or added twice.
    delete m_up;
    delete m_down;
    for (CBMControl* page : m_pages)
        delete page;
}

int CBMCycleTabControl::AddPage(CBMControl* control)
{
    m_pages.push_back(control);
    // m_count follows the size of m_pages, which lets CurrentPage check the index against it. The
    // result is the new count, so the first page gives 1 although its index is 0.
    return ++m_count;
}

CBMControl* CBMCycleTabControl::CurrentPage() const
{
    return m_current >= 0 && m_current < m_count ? m_pages[size_t(m_current)] : nullptr;
}

void CBMCycleTabControl::StepBack()
{
    // Wraps at the front: with 3 pages, 0 goes to 2 and 2 goes to 1.
    m_current = m_current == 0 ? m_count - 1 : m_current - 1;
}

void CBMCycleTabControl::StepForward()
{
    ++m_current;
    if (m_current >= m_count)
        m_current = 0;
}

CBMControl* CBMCycleTabControl::MatchName(const char* name)
{
    // The tab's own name wins, then m_up, m_down and the pages in order. Hidden pages are searched
    // too, so a control can be found before its page is shown.
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    if (CBMControl* found = m_up ? m_up->MatchName(name) : nullptr)
        return found;
    if (CBMControl* found = m_down ? m_down->MatchName(name) : nullptr)
        return found;
    for (CBMControl* page : m_pages)
        if (CBMControl* found = page ? page->MatchName(name) : nullptr)
            return found;
    return nullptr;
}

int CBMCycleTabControl::MouseDown(int button, int x, int y)
{
    // The first part to answer ends the search. CBMControl's own MouseDown answers 0 at any
    // position, so m_up and m_down must give -1 outside their area for the page to get the press.
    int r = MouseDownAt(m_up, button, x, y, m_upX, m_upY);
    if (r == -1)
        r = MouseDownAt(m_down, button, x, y, m_downX, m_downY);
    if (r == -1)
        r = MouseDownAt(CurrentPage(), button, x, y, m_pageX, m_pageY);
    return r;
}

int CBMCycleTabControl::MouseUp(int button, int x, int y)
{
    // The step follows the child's MouseUp, so a callback run inside it still sees the old page.
    // With CBMControl's MouseUp, buttons 1 and 2 also answer after a press, and so turn the page
    // although they run no callback.
    int r = MouseUpAt(m_up, button, x, y, m_upX, m_upY);
    if (r != -1) {
        StepBack();
        return r;
    }
    r = MouseUpAt(m_down, button, x, y, m_downX, m_downY);
    if (r != -1) {
        StepForward();
        return r;
    }
    return MouseUpAt(CurrentPage(), button, x, y, m_pageX, m_pageY);
}

int CBMCycleTabControl::MouseMove(int x, int y)
{
    int r = MouseMoveAt(m_up, x, y, m_upX, m_upY);
    if (r == -1)
        r = MouseMoveAt(m_down, x, y, m_downX, m_downY);
    if (r == -1)
        r = MouseMoveAt(CurrentPage(), x, y, m_pageX, m_pageY);
    return r;
}

int CBMCycleTabControl::HotkeyTest(int virtualKey, int modifiers)
{
    // A pure query: a match reports the answer and leaves the page where it is.
    for (CBMControl* c : {m_up, m_down, CurrentPage()})
        if (int r = c ? c->HotkeyTest(virtualKey, modifiers) : -1; r != -1)
            return r;
    return -1;
}

int CBMCycleTabControl::KeyChar(int character, int second)
{
    for (CBMControl* c : {m_up, m_down, CurrentPage()})
        if (int r = c ? c->KeyChar(character, second) : -1; r != -1)
            return r;
    return -1;
}

int CBMCycleTabControl::KeyBindingInput(int virtualKey, int modifiers)
{
    // A hotkey on m_up or m_down turns the page just as a release does. The page is asked last, so
    // on a shared key the two permanent controls win.
    int r = m_up ? m_up->KeyBindingInput(virtualKey, modifiers) : -1;
    if (r != -1) {
        StepBack();
        return r;
    }
    r = m_down ? m_down->KeyBindingInput(virtualKey, modifiers) : -1;
    if (r != -1) {
        StepForward();
        return r;
    }
    CBMControl* page = CurrentPage();
    return page ? page->KeyBindingInput(virtualKey, modifiers) : -1;
}

void CBMCycleTabControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    // Measured afresh on every draw, so turning to a smaller page shrinks the tab. With m_up 20
    // wide at 0 and a page 100 wide at 30, the width becomes 130. All parts share one running
    // depth, in the order m_up, m_down, page.
    m_width = m_height = 0;
    const struct {
        CBMControl* control;
        int x, y;
    } parts[] = {{m_up, m_upX, m_upY}, {m_down, m_downX, m_downY}, {CurrentPage(), m_pageX, m_pageY}};
    for (const auto& part : parts) {
        if (!part.control)
            continue;
        part.control->Draw(renderer, x + part.x, y + part.y, depth, state, last);
        GrowBy(part.control, part.x, part.y, m_width, m_height);
    }
}

void CBMCycleTabControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    m_width = m_height = 0;
    const struct {
        CBMControl* control;
        int x, y;
    } parts[] = {{m_up, m_upX, m_upY}, {m_down, m_downX, m_downY}, {CurrentPage(), m_pageX, m_pageY}};
    for (const auto& part : parts) {
        if (!part.control)
            continue;
        part.control->DrawToSurface(surface, x + part.x, y + part.y, state);
        GrowBy(part.control, part.x, part.y, m_width, m_height);
    }
}

int CBMCycleTabControl::ResetMouseState()
{
    if (m_up)
        m_up->ResetMouseState();
    if (m_down)
        m_down->ResetMouseState();
    // Hidden pages are included, because a page may have been turned away while still holding a
    // press or hover.
    for (CBMControl* page : m_pages)
        if (page)
            page->ResetMouseState();
    return 0;
}

int CBMCycleTabControl::Refresh()
{
    int sum = (m_up ? m_up->Refresh() : 0) + (m_down ? m_down->Refresh() : 0);
    // Hidden pages are refreshed as well, so the sum can be non-zero when nothing visible changed.
    for (CBMControl* page : m_pages)
        if (page)
            sum += page->Refresh();
    return sum;
}

int CBMCycleTabControl::HitTest(int x, int y)
{
    // Hits are added, so overlapping parts can give more than 1; hidden pages do not count.
    int sum = m_up ? m_up->HitTest(x - m_upX, y - m_upY) : 0;
    sum += m_down ? m_down->HitTest(x - m_downX, y - m_downY) : 0;
    if (CBMControl* page = CurrentPage())
        sum += page->HitTest(x - m_pageX, y - m_pageY);
    return sum;
}

// ---- Cycle -------------------------------------------------------------------------------

CBMCycleControl::~CBMCycleControl()
{
    for (CBMControl* state : m_states)
        delete state;
}

int CBMCycleControl::AddState(CBMControl* control)
{
    m_states.push_back(control);
    // Takes ownership and returns the new count, one more than the index of the state just added.
    return ++m_count;
}

CBMControl* CBMCycleControl::CurrentState() const
{
    return m_current >= 0 && m_current < m_count ? m_states[size_t(m_current)] : nullptr;
}

int CBMCycleControl::StepOn(int answer)
{
    // Passes the answer through and moves on only if the event was taken: with 3 states, 0, 1, 2,
    // then 0 again. The argument is evaluated first, so the clicked state's callback runs while
    // m_current still names it.
    if (answer != -1) {
        ++m_current;
        if (m_current >= m_count)
            m_current = 0;
    }
    return answer;
}

CBMControl* CBMCycleControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    for (CBMControl* state : m_states)
        if (CBMControl* found = state ? state->MatchName(name) : nullptr)
            return found;
    return nullptr;
}

int CBMCycleControl::MouseDown(int button, int x, int y)
{
    // States share the cycle's origin, so coordinates pass unchanged. A press does not step, which
    // lets the same state receive the release.
    CBMControl* shown = CurrentState();
    return shown ? shown->MouseDown(button, x, y) : -1;
}

int CBMCycleControl::MouseUp(int button, int x, int y)
{
    CBMControl* shown = CurrentState();
    return shown ? StepOn(shown->MouseUp(button, x, y)) : -1;
}

int CBMCycleControl::MouseMove(int x, int y)
{
    CBMControl* shown = CurrentState();
    return shown ? shown->MouseMove(x, y) : -1;
}

int CBMCycleControl::HotkeyTest(int virtualKey, int modifiers)
{
    CBMControl* shown = CurrentState();
    return shown ? shown->HotkeyTest(virtualKey, modifiers) : -1;
}

int CBMCycleControl::KeyChar(int character, int second)
{
    CBMControl* shown = CurrentState();
    return shown ? shown->KeyChar(character, second) : -1;
}

int CBMCycleControl::KeyBindingInput(int virtualKey, int modifiers)
{
    // Only the shown state's hotkey works, and using it steps like a click. Several states can
    // therefore share one key and take turns.
    CBMControl* shown = CurrentState();
    return shown ? StepOn(shown->KeyBindingInput(virtualKey, modifiers)) : -1;
}

void CBMCycleControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    // Stays 0 by 0 when there is no state to show.
    m_width = m_height = 0;
    if (CBMControl* shown = CurrentState()) {
        shown->Draw(renderer, x, y, depth, state, last);
        m_width = shown->Width();
        m_height = shown->Height();
    }
}

void CBMCycleControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    m_width = m_height = 0;
    if (CBMControl* shown = CurrentState()) {
        shown->DrawToSurface(surface, x, y, state);
        m_width = shown->Width();
        m_height = shown->Height();
    }
}

int CBMCycleControl::ResetMouseState()
{
    // The state left by a step may still be marked as hovered, so all states are reset, not just
    // the shown one.
    for (CBMControl* state : m_states)
        if (state)
            state->ResetMouseState();
    return 0;
}

int CBMCycleControl::Refresh()
{
    int sum = 0;
    // States out of sight are refreshed too and count in the sum.
    for (CBMControl* state : m_states)
        if (state)
            sum += state->Refresh();
    return sum;
}

int CBMCycleControl::HitTest(int x, int y)
{
    CBMControl* shown = CurrentState();
    return shown ? shown->HitTest(x, y) : 0;
}

// ---- Multi-control -------------------------------------------------------------------------

CBMMultiControl::~CBMMultiControl()
{
    for (CBMControl* control : m_controls)
        delete control;
}

int CBMMultiControl::AddControl(CBMControl* control, int weight)
{
    m_controls.push_back(control);
    // Stores the running total as the end of this control's range: weights 10, 20 and 30 give ends
    // 10, 30 and 60. Weights must not be negative, or the ends would no longer rise as
    // SelectByValue expects.
    m_total += weight;
    m_cumulative.push_back(m_total);
    return ++m_count;
}

void CBMMultiControl::SelectByValue(int value)
{
    // Without controls there is no first end to read below.
    if (m_count == 0)
        return;
    // Picks the first control whose end lies above the value. With ends 10, 30 and 60, 9 gives
    // index 0, 10 gives 1, and 60 or more gives 2, because the scan stops at the last control.
    // Negative values give 0, and a control of weight 0 between others is passed over.
    const int v = std::min(value, m_total);
    m_current = 0;
    while (m_cumulative[size_t(m_current)] <= v && m_current + 1 < m_count)
        ++m_current;
}

CBMControl* CBMMultiControl::CurrentControl() const
{
    return m_current >= 0 && m_current < m_count ? m_controls[size_t(m_current)] : nullptr;
}

int CBMMultiControl::MouseDown(int button, int x, int y)
{
    CBMControl* shown = CurrentControl();
    return shown ? shown->MouseDown(button, x, y) : -1;
}

int CBMMultiControl::MouseUp(int button, int x, int y)
{
    // Clicks never change the selection. If SelectByValue switches controls between press and
    // release, the release reaches the new one, which with CBMControl's MouseUp answers -1 because
    // it saw no press.
    CBMControl* shown = CurrentControl();
    return shown ? shown->MouseUp(button, x, y) : -1;
}

int CBMMultiControl::MouseMove(int x, int y)
{
    CBMControl* shown = CurrentControl();
    return shown ? shown->MouseMove(x, y) : -1;
}

void CBMMultiControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    // With nothing to show, the last size is kept, whereas the tab and the cycle start again from
    // 0.
    if (CBMControl* shown = CurrentControl()) {
        shown->Draw(renderer, x, y, depth, state, last);
        m_width = shown->Width();
        m_height = shown->Height();
    }
}

void CBMMultiControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (CBMControl* shown = CurrentControl()) {
        shown->DrawToSurface(surface, x, y, state);
        m_width = shown->Width();
        m_height = shown->Height();
    }
}

int CBMMultiControl::Refresh()
{
    // Only the shown control is refreshed; the others wait until a value selects them.
    CBMControl* shown = CurrentControl();
    return shown ? shown->Refresh() : 0;
}

int CBMMultiControl::HitTest(int x, int y)
{
    CBMControl* shown = CurrentControl();
    return shown ? shown->HitTest(x, y) : 0;
}

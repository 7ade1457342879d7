/*
 * Shows one of six animation sets and switches between them as the watched value, the requested
 * state and the mouse change. A new value or state replaces the current set, while hovering and
 * then selection cover it without replacing it. Refresh advances the set being shown, and its end
 * turns hovering into selection or a finished state back to normal. Input, drawing and hit tests
 * go to the shown set as well.
 */
#include "plates/PortraitControl.h"

#include "gui/BMCycleControl.h"
#include "gui/BmgLayout.h"

#include <cstdio>

namespace {

// Must stay in the order of the set enum, since the constructor loads set i under name i.
constexpr const char* kPortraitSetFormats[CPortraitControl::kSetCount] = {
    "%s Normal", "%s Healing", "%s Damage", "%s Cast", "%s Enter", "%s Selected"};
// Whether a state's animation returns to normal when it ends.
constexpr int32_t kPortraitBackToNormal[4] = {1, 1, 1, 1};
// More refreshes than any animation has frames.
constexpr int kPortraitRunLimit = 256;

} // namespace

CPortraitControl::CPortraitControl(const char* file, const char* baseName)
{
    for (int i = 0; i < kSetCount; ++i) {
        char name[256];
        std::snprintf(name, sizeof name, kPortraitSetFormats[i], baseName ? baseName : "");
        m_sets[i] = dynamic_cast<CBMMultiControl*>(LoadBmgObject(file, name, kBmgMultiControl));
    }
    // m_current only points at one of the sets, which own the animations; the destructor deletes
    // through the sets alone.
    m_current = m_sets[kNormalSet];
}

CPortraitControl::~CPortraitControl()
{
    for (CBMMultiControl*& set : m_sets) {
        delete set;
        set = nullptr;
    }
}

CBMMultiControl* CPortraitControl::Shown() const
{
    if (m_hovered)
        return m_sets[kEnterSet];
    if (m_selected)
        return m_sets[kSelectedSet];
    return m_current;
}

void CPortraitControl::RunToEnd(CBMMultiControl* animation)
{
    if (!animation)
        return;
    for (int i = 0; i < kPortraitRunLimit; ++i)
        if (animation->Refresh())
            return;
}

void CPortraitControl::Switch(CBMMultiControl* wanted)
{
    if (wanted == m_current)
        return;
    // Winds the outgoing animation on towards its end, so that it isn't left halfway for the next
    // time it is shown.
    RunToEnd(m_current);
    m_current = wanted;
}

void CPortraitControl::SetState(int32_t state)
{
    if (state < kNormal || state > kCast)
        return;
    m_state = state;
    // Relies on the first four sets standing in the order of the states: state 2, damage, picks
    // set 2.
    Switch(m_sets[kNormalSet + state]);
}

void CPortraitControl::SetValue(int32_t value)
{
    if (value == m_value)
        return;
    const int32_t previous = m_value;
    m_value = value;
    for (CBMMultiControl* set : m_sets)
        if (set)
            set->SelectByValue(value);
    // -1 means no value yet, so the first value only picks pictures. After that, 5 to 7 plays
    // healing and 7 to 4 damage.
    if (previous == -1)
        return;
    SetState(value > previous ? kHealing : kDamage);
}

int CPortraitControl::MouseMove(int x, int y)
{
    // A result of -1 is a miss. Entering is tested on the current set and leaving on the enter or
    // selected set, so the test follows the picture being shown.
    int result = -1;
    if (!m_hovered && !m_selected) {
        result = m_current ? m_current->MouseMove(x, y) : -1;
        if (result != -1) {
            RunToEnd(m_sets[kEnterSet]);
            m_hovered = 1;
        }
    } else if (m_hovered) {
        result = m_sets[kEnterSet] ? m_sets[kEnterSet]->MouseMove(x, y) : -1;
        if (result == -1) {
            m_hovered = 0;
            RunToEnd(m_sets[kEnterSet]);
            RunToEnd(m_sets[kSelectedSet]);
        }
    } else {
        result = m_sets[kSelectedSet] ? m_sets[kSelectedSet]->MouseMove(x, y) : -1;
        if (result == -1) {
            m_selected = 0;
            RunToEnd(m_sets[kSelectedSet]);
        }
    }
    // The base class gets every move, hit or miss, whereas presses and releases reach it only on a
    // hit.
    CBMControl::MouseMove(x, y);
    return result;
}

int CPortraitControl::MouseDown(int button, int x, int y)
{
    CBMMultiControl* shown = Shown();
    const int result = shown ? shown->MouseDown(button, x, y) : -1;
    if (result != -1)
        CBMControl::MouseDown(button, x, y);
    return result;
}

int CPortraitControl::MouseUp(int button, int x, int y)
{
    CBMMultiControl* shown = Shown();
    const int result = shown ? shown->MouseUp(button, x, y) : -1;
    if (result != -1)
        CBMControl::MouseUp(button, x, y);
    return result;
}

int CPortraitControl::Refresh()
{
    if (m_hovered) {
        // The end of the enter animation turns hovering into selection. While hovered, each
        // refresh returns 1, not just the last one.
        if (m_sets[kEnterSet] && m_sets[kEnterSet]->Refresh()) {
            m_hovered = 0;
            m_selected = 1;
        }
        return 1;
    }
    if (m_selected)
        return m_sets[kSelectedSet] ? m_sets[kSelectedSet]->Refresh() : 0;
    const int ended = m_current ? m_current->Refresh() : 0;
    if (ended && kPortraitBackToNormal[m_state]) {
        m_state = kNormal;
        m_current = m_sets[kNormalSet];
    }
    return ended;
}

void CPortraitControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    if (CBMMultiControl* shown = Shown())
        shown->Draw(renderer, x, y, depth, state, last);
    // The size comes from the current set even while the enter or selected set is drawn, so
    // hovering doesn't alter it.
    if (m_current) {
        m_width = m_current->Width();
        m_height = m_current->Height();
    }
}

void CPortraitControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (CBMMultiControl* shown = Shown())
        shown->DrawToSurface(surface, x, y, state);
    if (m_current) {
        m_width = m_current->Width();
        m_height = m_current->Height();
    }
}

int CPortraitControl::HitTest(int x, int y)
{
    CBMMultiControl* shown = Shown();
    return shown ? shown->HitTest(x, y) : 0;
}

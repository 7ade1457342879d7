/*
 * Links toggle plates to one another in both directions, so that a plate switching to view 1 can
 * look at its first sibling and choose the other inner page. Input goes to the overlay control
 * first and to the plate of the current view only if the overlay declines. On destruction a plate
 * takes itself out of its siblings' links, then stores its position under a key that depends on
 * the view it shows at that moment.
 */
#include "plates/TogglePlate.h"

#include "core/ByteOrder.h"
#include "core/Persist.h"
#include "gui/BMControl.h"
#include "plates/PlateManager.h"

namespace {

// Key 1 of the remembered positions by view and inner view.
constexpr int32_t kShieldViewKey = 3;
constexpr int32_t kStatusViewKey = 4;
constexpr int32_t kSecondStatusViewKey = 6;

} // namespace

CTogglePlate::CTogglePlate(CPlate* plate0, CPlate* plate1, const char* file0, const char* name0,
                           const char* file1, const char* name1, int index)
    : CTwoFormPlate(plate0, plate1, file0, name0, file1, name1, index, SwitchWithSibling)
{
    SetName(kTogglePlateName);
    if (!g_PlateManager)
        return;
    CPlate* first = g_PlateManager->FindPlate(kTogglePlateName, nullptr);
    // The second search goes on from the first hit. A null result passes through dynamic_cast as
    // null, so missing siblings simply leave empty slots.
    CPlate* second = first ? g_PlateManager->FindPlate(kTogglePlateName, first) : nullptr;
    m_siblings[0] = dynamic_cast<CTogglePlate*>(first);
    m_siblings[1] = dynamic_cast<CTogglePlate*>(second);
    for (CTogglePlate* sibling : m_siblings) {
        if (!sibling)
            continue;
        // The link back takes the sibling's first free slot; a sibling with both slots taken stays
        // as it is.
        if (!sibling->m_siblings[0])
            sibling->m_siblings[0] = this;
        else if (!sibling->m_siblings[1])
            sibling->m_siblings[1] = this;
    }
}

CTogglePlate::~CTogglePlate()
{
    // The siblings hold plain pointers to this plate, which would dangle if they were not cleared
    // here.
    for (CTogglePlate* sibling : m_siblings)
        if (sibling)
            sibling->Unlink(this);
    int32_t x = 0;
    int32_t y = 0;
    if (g_PlateManager && g_PlateManager->GetPlatePosition(this, &x, &y)) {
        uint8_t position[8];
        PutLE32(position, x);
        PutLE32(position + 4, y);
        GetPersist()->Set(1, PositionKey(), 1, 0, position, int32_t(sizeof position), 1, nullptr);
    }
}

void CTogglePlate::Unlink(CTogglePlate* other)
{
    // Moves the remaining sibling up, so slot 0 is empty only when slot 1 is too.
    // SwitchWithSibling relies on this, as it looks at slot 0 alone.
    if (m_siblings[0] == other) {
        m_siblings[0] = m_siblings[1];
        m_siblings[1] = nullptr;
    } else if (m_siblings[1] == other) {
        m_siblings[1] = nullptr;
    }
}

int CTogglePlate::PositionKey() const
{
    if (m_view == 0)
        return kShieldViewKey;
    const auto* inner = dynamic_cast<const CTwoFormPlate*>(ViewPlate(1));
    return inner && inner->View() == 1 ? kSecondStatusViewKey : kStatusViewKey;
}

void CTogglePlate::SwitchWithSibling(void* plate, int32_t, intptr_t)
{
    auto* toggle = static_cast<CTogglePlate*>(static_cast<CTwoFormPlate*>(plate));
    if (!toggle)
        return;
    toggle->m_view ^= 1;
    CTogglePlate* sibling = toggle->m_siblings[0];
    if (toggle->m_view != 1 || !sibling || sibling->m_view != 1)
        return;
    auto* own = dynamic_cast<CTwoFormPlate*>(toggle->ViewPlate(1));
    auto* theirs = dynamic_cast<CTwoFormPlate*>(sibling->ViewPlate(1));
    // A sibling on inner page 0 gives page 1 here, any other page gives 0.
    if (own && theirs)
        own->SetView(theirs->View() ? 0 : 1);
}

// Controls answer -1 for an event they did not take, plates answer 0. Both are turned into 1 for
// taken and 0 for not taken.
template <class Event>
int CTogglePlate::PassOn(Event&& event)
{
    if (m_overlay && event.control(m_overlay) != -1)
        return 1;
    return Current() && event.plate(Current()) ? 1 : 0;
}

namespace {

// Pairs the two forms of one event, since controls and plates differ in method names and
// arguments: MouseUp passes `held` to the plate only.
template <class OnControl, class OnPlate>
struct ToggleEvent {
    OnControl control;
    OnPlate plate;
};
template <class OnControl, class OnPlate>
ToggleEvent(OnControl, OnPlate) -> ToggleEvent<OnControl, OnPlate>;

} // namespace

int CTogglePlate::MouseMove(int x, int y)
{
    return PassOn(ToggleEvent{[&](CBMControl* c) { return c->MouseMove(x, y); },
                              [&](CPlate* p) { return p->MouseMove(x, y); }});
}

int CTogglePlate::MouseDown(int button, int x, int y)
{
    return PassOn(ToggleEvent{[&](CBMControl* c) { return c->MouseDown(button, x, y); },
                              [&](CPlate* p) { return p->MouseDown(button, x, y); }});
}

int CTogglePlate::MouseUp(int button, int held, int x, int y)
{
    return PassOn(ToggleEvent{[&](CBMControl* c) { return c->MouseUp(button, x, y); },
                              [&](CPlate* p) { return p->MouseUp(button, held, x, y); }});
}

int CTogglePlate::KeyDown(int virtualKey, int modifiers)
{
    return PassOn(ToggleEvent{[&](CBMControl* c) { return c->HotkeyTest(virtualKey, modifiers); },
                              [&](CPlate* p) { return p->KeyDown(virtualKey, modifiers); }});
}

int CTogglePlate::Char(int character, intptr_t lParam)
{
    return PassOn(ToggleEvent{[&](CBMControl* c) { return c->KeyChar(character, int(lParam)); },
                              [&](CPlate* p) { return p->Char(character, lParam); }});
}

int CTogglePlate::KeyUp(int virtualKey, int modifiers)
{
    return PassOn(ToggleEvent{[&](CBMControl* c) { return c->KeyBindingInput(virtualKey, modifiers); },
                              [&](CPlate* p) { return p->KeyUp(virtualKey, modifiers); }});
}

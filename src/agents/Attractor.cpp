/*
 * Keeps the live attractors in one list of slots that the constructor fills and the destructor
 * empties. Ticks, searches and the final clean-up walk that list in slot order and skip empty
 * slots. TickAll and FreeAll delete what they find, so an attractor must be created with new.
 */
#include "agents/Attractor.h"

#include "agents/Agent.h"

namespace {

constexpr size_t kSlotGrowth = 16;

std::vector<CAttractor*>& List()
{
    static std::vector<CAttractor*> list;
    return list;
}

} // namespace

CAttractor::CAttractor(int32_t x, int32_t y, int32_t height, int32_t ticks)
    : X(x), Y(y), Height(height), TicksLeft(ticks)
{
    std::vector<CAttractor*>& list = List();
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) {
            list[i] = this;
            Slot = int32_t(i);
            return;
        }
    // With all 16 slots taken, the next attractor gets slot 16 and the list grows to 32.
    Slot = int32_t(list.size());
    list.resize(list.size() + kSlotGrowth, nullptr);
    list[size_t(Slot)] = this;
}

CAttractor::~CAttractor()
{
    Unregister();
}

void CAttractor::Unregister()
{
    std::vector<CAttractor*>& list = List();
    // The identity check leaves a slot alone if it now holds another attractor.
    if (Slot >= 0 && size_t(Slot) < list.size() && list[size_t(Slot)] == this)
        list[size_t(Slot)] = nullptr;
    Slot = -1;
}

CAttractor* CAttractor::FindNear(int32_t x, int32_t y, int32_t height, int32_t radius)
{
    (void)height;
    // A negative radius matches nothing; unchecked, the cast would make it huge.
    for (CAttractor* attractor : List())
        if (attractor && radius >= 0 && OctagonalDistance(attractor->X - x, attractor->Y - y) <= uint32_t(radius))
            return attractor;
    return nullptr;
}

void CAttractor::TickAll()
{
    // A lifetime of 0 or less never ends by itself; it is not counted on,
    // so it cannot run past the lowest number.
    for (CAttractor* attractor : List())
        if (attractor && attractor->TicksLeft > 0 && --attractor->TicksLeft == 0)
            delete attractor;
}

void CAttractor::FreeAll()
{
    for (CAttractor* attractor : List())
        delete attractor;
    List().clear();
}

const std::vector<CAttractor*>& CAttractor::Slots()
{
    return List();
}

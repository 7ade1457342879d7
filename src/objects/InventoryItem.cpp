/*
 * Turns inventory entries into 40-byte records and back, compares the semantics of two items, and
 * settles an item's statistic. The comparisons run over two fixed lists of semantic numbers, one
 * for stacking and one for sameness. Settling a statistic either looks it up through the item
 * links or rolls it from the threat level around a party member, which comes through the hooks in
 * g_InventorySeams.
 */
#include "objects/InventoryItem.h"

#include "core/ByteOrder.h"
#include "objects/InventorySeams.h"
#include "objects/ItemLinkManager.h"

static_assert(sizeof(TInventoryItem) == kInventoryItemSize);

namespace {

// Number 0 is compared only here and number 3, the count, only in the list below: stacks of 5 and
// 7 may merge but are not the same item.
constexpr int kStackCompared[] = {2, 4, 8, 9, 10, 12, 14, 16, 17, 0, 19, 20, 21, 22, 30, 31};
constexpr int kSameCompared[] = {2, 4, 3, 8, 9, 10, 12, 14, 16, 17, 19, 20, 21, 22, 30, 31};

template <size_t N>
bool EqualValues(const ObjectSemantics& a, const ObjectSemantics& b, const int (&bits)[N])
{
    // Only values are compared; whether a semantic is present is not tested here.
    for (int bit : bits)
        if (GetObjectSemantic(a, bit) != GetObjectSemantic(b, bit))
            return false;
    return true;
}

// The threat level around the party member of the slot; 1 without one.
int32_t PartySlotLevel(int32_t partySlot)
{
    const TInventorySeams& seams = g_InventorySeams;
    if (partySlot < 1 || !seams.partyMemberAgent || !seams.agentPosition || !seams.threatLevel)
        return 1;
    int32_t x = 0;
    int32_t y = 0;
    const int32_t agent = seams.partyMemberAgent(partySlot);
    if (agent < 0 || !seams.agentPosition(agent, &x, &y))
        return 1;
    return seams.threatLevel(x, y);
}

} // namespace

int32_t ItemCount(const ObjectSemantics& semantics)
{
    // Presence is tested, so a stored count of 0 stays 0 and only an absent one becomes 1.
    return HasSemantic(semantics, kSemCount) ? GetObjectSemantic(semantics, kSemCount) : 1;
}

int32_t TInventoryItem::GetAmount() const
{
    return int32_t(counter) * ItemCount(semantics);
}

void TInventoryItem::ResolveLink(int32_t partySlot)
{
    RemoveObjectSemantic(semantics, kSemCanCarry);
    if (!HasSemantic(semantics, kSemItemClass) || HasSemantic(semantics, kSemItemStatistic))
        return;
    // Function 32 marks an item still to be rolled. It is removed before the roll, so a later call
    // does not roll again.
    if (!HasSemantic(semantics, kSemFunction) || GetObjectSemantic(semantics, kSemFunction) != 32) {
        g_ItemLinkManager.GetStatistic(semantics, true);
        return;
    }
    // A random item: its statistic is rolled now.
    RemoveObjectSemantic(semantics, kSemFunction);
    const int32_t level = PartySlotLevel(partySlot);
    int32_t quality = partySlot;
    if (HasSemantic(semantics, kSemFunctionParameter)) {
        const int parameter = GetObjectSemantic(semantics, kSemFunctionParameter);
        // Parameters 0 to 3 give quality 1 to 4 and others give 5: 2 becomes 3, 7 becomes 5.
        // Without a parameter the party slot serves as quality.
        quality = parameter >= 0 && parameter <= 3 ? parameter + 1 : 5;
        RemoveObjectSemantic(semantics, kSemFunctionParameter);
    }
    g_ItemLinkManager.CreateStatistic(semantics, level, quality, partySlot, objectType, true);
}

TInventoryItem ReadInventoryItem(const uint8_t* bytes)
{
    TInventoryItem item;
    item.x = GetLE32(bytes);
    item.y = GetLE32(bytes + 4);
    item.objectType = GetLE32(bytes + 8);
    item.slot = GetLE16(bytes + 12);
    item.state = GetLE16(bytes + 14);
    item.counter = GetLE16(bytes + 16);
    item.reserved = GetLE16(bytes + 18);
    // The fields before take 3 × 4 + 4 × 2 = 20 bytes, which leaves 20 for the semantics.
    // WriteInventoryItem must keep the same offsets.
    item.semantics = ReadSemanticsRecord(bytes + 20);
    return item;
}

void WriteInventoryItem(const TInventoryItem& item, uint8_t* bytes)
{
    PutLE32(bytes, item.x);
    PutLE32(bytes + 4, item.y);
    PutLE32(bytes + 8, item.objectType);
    PutLE16(bytes + 12, item.slot);
    PutLE16(bytes + 14, item.state);
    PutLE16(bytes + 16, item.counter);
    PutLE16(bytes + 18, item.reserved);
    WriteSemanticsRecord(item.semantics, bytes + 20);
}

bool CanStackSemantics(const ObjectSemantics& entry, const ObjectSemantics& other)
{
    if (!EqualValues(entry, other, kStackCompared))
        return false;
    // Items of these functions carry their own parameter and never stack.
    const int function = GetObjectSemantic(entry, kSemFunction);
    return !(HasSemantic(entry, kSemFunction) && HasSemantic(other, kSemFunction) &&
             HasSemantic(entry, kSemFunctionParameter) && HasSemantic(other, kSemFunctionParameter) &&
             (function == 10 || function == 31));
}

bool SameItemSemantics(const ObjectSemantics& entry, const ObjectSemantics& other)
{
    return EqualValues(entry, other, kSameCompared);
}

int CompareBySecondInt(const void* a, const void* b)
{
    // Compared rather than subtracted, because a difference of two int32 values can overflow.
    const int32_t first = GetLE32(static_cast<const uint8_t*>(a) + 4);
    const int32_t second = GetLE32(static_cast<const uint8_t*>(b) + 4);
    return first < second ? -1 : first > second ? 1 : 0;
}

// One entry of an inventory: an item or a stack of items with the place of
// its picture in the inventory panel, its slot, state mark and counter, and
// its own semantics. Stored in the list's data file as 40 bytes.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>

constexpr int kInventoryItemSize = 40;
// Stacks never grow beyond this count.
constexpr int32_t kMaxStackCount = 50000;

struct TInventoryItem {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectType = 0;
    // Equipment or quick slot; -1 loose in the panel.
    int16_t slot = -1;
    // The trade selection mark; 0 unmarked.
    int16_t state = 0;
    // Multiplier of the amount; -1 keeps the entry out of totals and stacks.
    int16_t counter = 1;
    int16_t reserved = 0;
    ObjectSemantics semantics{};

    // counter × semantic 3 (1 when absent).
    int32_t GetAmount() const;
    // Settles the item statistic through the item links (party slot or 0).
    void ResolveLink(int32_t partySlot);
};

TInventoryItem ReadInventoryItem(const uint8_t* bytes);
void WriteInventoryItem(const TInventoryItem& item, uint8_t* bytes);

// Whether two items may share a stack (the count is not compared).
bool CanStackSemantics(const ObjectSemantics& entry, const ObjectSemantics& other);
// Whether two items are the same item (the count is compared).
bool SameItemSemantics(const ObjectSemantics& entry, const ObjectSemantics& other);
// Semantic 3, or 1 when absent.
int32_t ItemCount(const ObjectSemantics& semantics);

// Orders records by their second int32 field (of two entries: by y).
int CompareBySecondInt(const void* a, const void* b);

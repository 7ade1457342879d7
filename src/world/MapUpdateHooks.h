// What the editor's update and check passes of the world ask of the item
// links, the inventories and the agents above it.
#pragma once

#include "core/Hook.h"
#include "world/ObjectSemantics.h"

#include <cstdint>

struct TMapUpdateHooks {
    static constexpr char kHookTable[] = "map update";
    // Releases the item's derived statistic and removes semantic 20.
    KEL_HOOK(dropDerivedStatistic, void(ObjectSemantics& item));
    // Every item of inventory `contents` of the containers' list gets owner
    // `owner` (semantic 26), or loses it for -1; the inventory is written.
    KEL_HOOK(setContentsOwner, void(int32_t contents, int32_t owner));
    // Whether the item links know a link of that item class.
    KEL_HOOK(hasItemLink, bool(int32_t itemClass));
    // The first agent, in index order, that carries the owner mark; -1 none
    // (keep the check: an empty hook answers 0).
    KEL_HOOK(ownerCandidate, int32_t());
};
extern TMapUpdateHooks g_MapUpdateHooks;

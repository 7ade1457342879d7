// What inventories and treasure rolls ask of subsystems built later: the
// agents and their inventory holders, the party, the quick-item bar, the
// object use engine, the cells and the dropping of objects into the world.
// Each seam may be unset; the code then does without.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>

class CObjectInstance;

struct TInventorySeams {
    // The agent whose inventory of the inventory type (list) is `index`, -1 none.
    int32_t (*findInventoryOwner)(int32_t inventoryType, int32_t index) = nullptr;
    bool (*isPartyMember)(int32_t agent) = nullptr;
    // Number of agent slots (owners at or above it are ignored).
    int32_t (*agentCount)() = nullptr;
    // The quick-item bar's icon of the key gets the count.
    void (*setQuickBarCount)(int32_t key, int32_t count) = nullptr;
    // The owner's inventory holder takes off the item: 2 when the worn look
    // changed; -1 when the agent has no holder.
    int32_t (*holderRemoveItem)(int32_t agent, int32_t slot, int32_t objectType,
                                const ObjectSemantics& semantics) = nullptr;
    // The agent's holder (a temporary one when it has none) checks the weight.
    bool (*checkWeight)(int32_t agent, int32_t objectType, const ObjectSemantics& semantics) = nullptr;
    // Whether the agent is promoted (its clothes are drawn), and the refresh.
    bool (*isPromoted)(int32_t agent) = nullptr;
    void (*refreshClothing)(int32_t agent) = nullptr;
    // The object use engine: the object left after the use, null when the
    // item was used up.
    CObjectInstance* (*useAndTransform)(int32_t inventoryId, int32_t entry, CObjectInstance* instance,
                                        int32_t agent, int32_t place, bool transformOnly) = nullptr;
    // Threat level at a world point; and the agent of a party slot's member.
    int32_t (*threatLevel)(int32_t x, int32_t y) = nullptr;
    int32_t (*partyMemberAgent)(int32_t partySlot) = nullptr;
    // Position of an agent, for the threat level; false when none.
    bool (*agentPosition)(int32_t agent, int32_t* x, int32_t* y) = nullptr;
    // The agent of the party's current member, -1 none.
    int32_t (*currentPartyAgent)() = nullptr;
    // Moves x, y to a free cell near the target; false when none was found.
    bool (*findFreeCell)(int32_t* x, int32_t* y, int32_t flagMask, int32_t targetX, int32_t targetY,
                         int32_t firstRing) = nullptr;
    // Plays the type's sound variant at a world point.
    void (*playObjectSound)(int32_t objectType, int32_t variant, int32_t x, int32_t y) = nullptr;
    // The height at which an object of the type fits at x, y.
    int32_t (*findPlaceForObject)(int32_t x, int32_t y, int32_t objectType) = nullptr;
    void (*dropObject)(int32_t x, int32_t y, int32_t height, int32_t objectType,
                       const ObjectSemantics& semantics) = nullptr;
};

// Installs the seams; returns the previous ones.
TInventorySeams SetInventorySeams(const TInventorySeams& seams);
const TInventorySeams& InventorySeams();

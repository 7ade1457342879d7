// What inventories and treasure rolls ask of the libraries above: the agents
// and their inventory holders, the party, the quick-item bar and the dropping
// of objects into the world through the message layer. An empty hook leaves
// the code to do without.
#pragma once

#include "core/Hook.h"
#include "world/ObjectSemantics.h"

#include <cstdint>

class CObjectInstance;

struct TInventorySeams {
    static constexpr char kHookTable[] = "inventories";
    // The agent whose inventory of the inventory type (list) is `index`, -1
    // none (keep the check: empty answers 0).
    KEL_HOOK(findInventoryOwner, int32_t(int32_t inventoryType, int32_t index));
    KEL_HOOK(isPartyMember, bool(int32_t agent));
    // Number of agent slots (owners at or above it are ignored).
    KEL_HOOK(agentCount, int32_t());
    // The quick-item bar's icon of the key gets the count.
    KEL_HOOK(setQuickBarCount, void(int32_t key, int32_t count));
    // The owner's inventory holder takes off the item: 2 when the worn look
    // changed; -1 when the agent has no holder (keep the check).
    KEL_HOOK(holderRemoveItem,
             int32_t(int32_t agent, int32_t slot, int32_t objectType, const ObjectSemantics& semantics));
    // The agent's holder (a temporary one when it has none) checks the weight.
    KEL_HOOK(checkWeight, bool(int32_t agent, int32_t objectType, const ObjectSemantics& semantics));
    // Whether the agent is promoted (its clothes are drawn), and the refresh.
    KEL_HOOK(isPromoted, bool(int32_t agent));
    KEL_HOOK(refreshClothing, void(int32_t agent));
    // Threat level at a world point; and the agent of a party slot's member.
    KEL_HOOK(threatLevel, int32_t(int32_t x, int32_t y));
    KEL_HOOK(partyMemberAgent, int32_t(int32_t partySlot));
    // Position of an agent, for the threat level; false when none.
    KEL_HOOK(agentPosition, bool(int32_t agent, int32_t* x, int32_t* y));
    // The agent of the party's current member, -1 none (keep the check).
    KEL_HOOK(currentPartyAgent, int32_t());
    // The message layer's drop of an object into the world.
    KEL_HOOK(dropObject,
             void(int32_t x, int32_t y, int32_t height, int32_t objectType, const ObjectSemantics& semantics));
};
extern TInventorySeams g_InventorySeams;

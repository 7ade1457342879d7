// What scripts and the story engine do to an agent's inventory as a whole:
// clear or regenerate its generated items, refill it from an item kit, add
// instances of an object type, or empty it. Each takes the inventory from
// its list and releases it afterwards; an agent without one is left alone.
#pragma once

#include <cstdint>

class CAgent;

// Gold and generated items go.
void ClearAgentInventory(CAgent& agent);
// Cleared, then rolled again from the agent's treasure table at its level;
// -1 when it has no treasure table, else 0.
int32_t RegenerateAgentInventory(CAgent& agent, int32_t value);
// Every entry replaced by the item kit `type`.
void ReplaceAgentInventory(CAgent& agent, int32_t level, int32_t type);
// `count` of the object type (times its default amount when it has one) as
// one entry without a slot.
void AddAgentInstances(CAgent& agent, int32_t count, int32_t objectType);
// Every entry goes, the equipped ones taken off first.
void EmptyAgentInventory(CAgent& agent);

/*
 * Changes an agent's inventory through a pointer opened from the global inventory lists, and hands
 * it back with ReleaseInventory once the change is made. When the agent's numbers lead to no
 * inventory, the opening step gives null and nothing is changed.
 */
#include "agents/AgentInventoryActions.h"

#include "agents/Agent.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "rules/Statistics.h"

namespace {

// Null for a list number out of range, a list without a manager or a negative inventory number.
// Callers test the result and release it when it isn't null.
TInventory* OpenAgentInventory(const CAgent& agent)
{
    const int32_t list = agent.InventoryList;
    if (list < 0 || list >= kInventoryListCount || !g_InventoryManagers[list] || agent.Inventory < 0)
        return nullptr;
    return g_InventoryManagers[list]->GetInventory(agent.Inventory);
}

} // namespace

void ClearAgentInventory(CAgent& agent)
{
    if (TInventory* inventory = OpenAgentInventory(agent)) {
        inventory->PurgeItems();
        ReleaseInventory(inventory, true);
    }
}

// The clearing comes before the table check, so -1 does not mean that the old items were kept. An
// agent without statistics rolls at level 0.
int32_t RegenerateAgentInventory(CAgent& agent, int32_t value)
{
    ClearAgentInventory(agent);
    const int32_t table = agent.ClassValues.TreasureType;
    if (table < 0)
        return -1;
    if (agent.Inventory >= 0) {
        const int32_t level = agent.m_statistics ? agent.m_statistics->Level : 0;
        g_TreasureManager.Generate(table, level, agent.InventoryList, agent.Inventory, false, agent.Index, value != 0);
    }
    return 0;
}

void ReplaceAgentInventory(CAgent& agent, int32_t level, int32_t type)
{
    if (TInventory* inventory = OpenAgentInventory(agent)) {
        inventory->ReplaceAllItems(level, type);
        ReleaseInventory(inventory, true);
    }
}

void AddAgentInstances(CAgent& agent, int32_t count, int32_t objectType)
{
    if (!g_ObjectManager || objectType < 0 || objectType >= g_ObjectManager->ParentCount())
        return;
    TInventory* inventory = OpenAgentInventory(agent);
    if (!inventory)
        return;
    ObjectSemantics semantics = g_ObjectManager->Parent(objectType).defaults;
    // Count 3 of a type with a default amount of 10 makes one entry of 30; without a default
    // amount it makes 3.
    const int32_t amount = HasSemantic(semantics, kSemCount) ? count * GetObjectSemantic(semantics, kSemCount) : count;
    SetObjectSemantic(semantics, kSemCount, amount);
    inventory->AddItem(0, 0, objectType, semantics, -1, 0, false);
    ReleaseInventory(inventory, true);
}

void EmptyAgentInventory(CAgent& agent)
{
    if (TInventory* inventory = OpenAgentInventory(agent)) {
        inventory->EmptyForAgent(agent.Index);
        ReleaseInventory(inventory, true);
    }
}

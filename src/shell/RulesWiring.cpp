/*
 * Connects the rules, party and object-use hooks to the live agents, inventories and messages, and
 * registers the handlers of the party block in a save. The hooks take an agent's number and look
 * it up through RulesAgent on each call, so they keep no agent pointer and do nothing, or answer 0
 * or null, when the agent is missing.
 */
#include "shell/RulesWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "agents/FightSeams.h"
#include "core/MessageManager.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectUseServices.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/Statistics.h"
#include "shell/Player.h"
#include "shell/SaveManager.h"

namespace {

CAgent* RulesAgent(int32_t index)
{
    return g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
}

void SavePartyBlock(TSaveStream& stream)
{
    // A temporary manager writes the block when there is no real one, so the party handler still
    // writes its data.
    if (g_PartyManager)
        g_PartyManager->Save(stream);
    else
        CPartyManager().Save(stream);
}

void LoadPartyBlock(TSaveStream& stream)
{
    // With no manager to fill, the block only passes through Check, the same function registered
    // below as the block's check.
    if (g_PartyManager)
        g_PartyManager->Load(stream);
    else
        CPartyManager::Check(stream);
}

} // namespace

void InstallRulesWiring()
{
    g_RulesHooks.noWear = [](int32_t agent) {
        const CAgent* a = RulesAgent(agent);
        return a && (a->ExtraFlags & XF_StatsMark) ? 1 : 0;
    };
    g_PartyHooks.localClientId = [] { return g_Player ? g_Player->m_clientNumber : 0; };
    // Opening and releasing a member's inventory once loads it.
    g_PartyHooks.touchInventory = [](int32_t agent) {
        const CAgent* a = RulesAgent(agent);
        // A negative number means no inventory. The list number is tested against its range before
        // it indexes the manager array, and the entry found there can still be null.
        if (!a || a->Inventory < 0 || a->InventoryList < 0 || a->InventoryList >= kInventoryListCount ||
            !g_InventoryManagers[a->InventoryList])
            return;
        if (TInventory* inventory = g_InventoryManagers[a->InventoryList]->GetInventory(a->Inventory))
            ReleaseInventory(inventory, false);
    };
    g_PartyHooks.setPeaceful = [](int32_t agent, int32_t on) {
        if (CAgent* a = RulesAgent(agent))
            a->SetPeaceful(on != 0);
    };
    // An agent can carry both flags, so each is tested by itself. The second test reads ExtraFlags
    // afresh, after the first cancellation may have changed it.
    g_PartyHooks.endHiding = [](int32_t agent) {
        CAgent* a = RulesAgent(agent);
        if (a && (a->ExtraFlags & XF_Invisible))
            FightAct::CancelInvisibility(*a);
        if (a && (a->ExtraFlags & XF_InShadows))
            FightAct::CancelShadows(*a);
    };
    // Unlike touchInventory, this hook passes the inventory on to its caller without releasing it.
    g_PartyHooks.memberInventory = [](int32_t agent) -> TInventory* {
        const CAgent* a = RulesAgent(agent);
        if (!a || a->Inventory < 0 || a->InventoryList < 0 || a->InventoryList >= kInventoryListCount ||
            !g_InventoryManagers[a->InventoryList])
            return nullptr;
        return g_InventoryManagers[a->InventoryList]->GetInventory(a->Inventory);
    };
    g_PartyHooks.moveIntoInventory = [](int32_t agent, int32_t itemClass, const ObjectSemantics& item, int32_t x,
                                        int32_t y, int32_t slot) {
        const CAgent* a = RulesAgent(agent);
        if (!a || !g_MessageManager)
            return;
        g_MessageManager->MoveBetweenInventoriesById(MakeInventoryId(a->InventoryList, a->Inventory), itemClass,
                                                     item.mask, item.values, x, y, slot, agent, a->InventoryList, 0);
    };
    // Potions and food: a boost on the agent's statistics.
    g_ObjectUseHooks.addBoost = [](int32_t agent, int32_t type, int32_t size, int32_t ticks) {
        CAgent* a = RulesAgent(agent);
        if (a && a->m_statistics)
            a->m_statistics->AddBoost(type, size, ticks, nullptr);
    };
    // The three handlers stand in the order save, load, check.
    SetSaveBlockHandlers(kBlockParty, {SavePartyBlock, LoadPartyBlock, CPartyManager::Check});
}

#include "shell/MessageWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/GameMessages.h"
#include "agents/MessageCodes.h"
#include "agents/MessageExecutors.h"
#include "core/MessageManager.h"
#include "rules/PartyManager.h"
#include "shell/QuickSlotAction.h"

void InstallMessageHandlers()
{
    g_QuickSlotHooks.leader = [] { return CurrentPartyMember(); };
    g_QuickSlotHooks.leaderBlocked = [](int32_t leader) {
        const CAgent* a = AgentAt(leader);
        return !a || (a->StateFlags & (SF_Dead | SF_Dying)) != 0;
    };
    g_QuickSlotHooks.leaderActionFree = [](int32_t leader) {
        const auto* npc = dynamic_cast<const CNpc*>(AgentAt(leader));
        return !npc || !npc->m_actionSequence;
    };
    g_QuickSlotHooks.leaderInventory = [](int32_t leader, int32_t* list, int32_t* index) {
        const CAgent* a = AgentAt(leader);
        if (!a || a->Inventory < 0)
            return false;
        *list = a->InventoryList;
        *index = a->Inventory;
        return true;
    };
    g_MessageHandlers = {&ExecuteMessage, &TransformMessage};
    InstallGameMessages();
    g_MessageDirectPaths.moveToInventory = &OnMoveToInventory;
    g_MessageDirectPaths.takeObject = &OnTakeObject;
    g_MessageDirectPaths.cancelHiding = [](int32_t agent) {
        if (CAgent* a = AgentAt(agent))
            a->ExtraFlags &= ~uint32_t(XF_Invisible | XF_InShadows);
    };
}

void InstallGameMessages()
{
    g_GameTransforms.transform = &TransformGameMessage;
    g_GameMessageDirect.spawnAgent = &OnSpawnAgent;
    g_GameMessageDirect.applyAttributeRaise = &ApplyAttributeRaise;
    g_GameMessageDirect.orderAttack = [](int32_t target, int32_t b) {
        if (g_PartyManager && g_GameMessageSeams.orderAttack)
            g_GameMessageSeams.orderAttack(*g_PartyManager, target, b);
    };
}

#include "shell/MessageWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AgentShellHooks.h"
#include "agents/GameMessages.h"
#include "agents/MessageCodes.h"
#include "agents/MessageExecutors.h"
#include "agents/Visualizer.h"
#include "core/GameClock.h"
#include "core/MessageManager.h"
#include "core/Translator.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "shell/QuickSlotAction.h"

namespace {

constexpr int32_t kQuickSlotTextGroup = 10000;

bool TakeIntoMouse(int32_t parent, const ObjectSemantics& semantics, int32_t sourceList, int32_t sourceInventory,
                   int32_t amount, int32_t sourceX, int32_t sourceY, int32_t sourceExtra)
{
    if (!g_Mouse)
        return false;
    g_Mouse->SetObjectInMouse(parent, semantics, sourceList, sourceInventory, amount, sourceX, sourceY, sourceExtra);
    return true;
}

void ClearMouseObject()
{
    if (g_Mouse)
        g_Mouse->ClearObjectInMouse();
}

} // namespace

void InstallAgentMouseHooks()
{
    g_AgentMouseHooks.takeIntoMouse = TakeIntoMouse;
    g_AgentMouseHooks.clearMouseObject = ClearMouseObject;
}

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
    g_QuickSlotHooks.noMagic = [] { return g_Player && g_Player->m_noMagic != 0; };
    g_QuickSlotHooks.floatGameText = [](int32_t agent, int32_t textId) {
        auto* npc = dynamic_cast<CNpc*>(AgentAt(agent));
        if (npc && npc->m_visualizer)
            npc->m_visualizer->FloatText("%s", g_Translator.GetText(kQuickSlotTextGroup, textId));
    };
    g_QuickSlotHooks.resumeClock = [] {
        if (g_GameClock && g_GameClock->IsPaused())
            g_GameClock->Resume();
    };
    InstallAgentMouseHooks();
    g_MessageHandlers.execute = &ExecuteMessage;
    g_MessageHandlers.transform = &TransformMessage;
    InstallGameMessages();
}

void InstallGameMessages()
{
    g_GameMessageHooks.selectLeader = [](int32_t agent) {
        if (g_Player)
            g_Player->SelectLeader(agent);
    };
    g_GameMessageHooks.applyDifficulty = [] {
        if (g_Player)
            g_Player->ApplyDifficulty();
    };
    g_GameMessageHooks.setPlayerClient = [](int32_t client) {
        if (g_Player)
            g_Player->m_clientNumber = client;
    };
}

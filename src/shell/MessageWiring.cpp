/*
 * Connects the message layer to the mouse and the player by storing functions in global hook
 * tables. InstallMessageHandlers runs the other two installers as well, so one call sets up
 * everything, while InstallAgentMouseHooks can also be used alone. The hooks test g_Mouse and
 * g_Player at each call, so they can be installed before either exists.
 */
#include "shell/MessageWiring.h"

#include "agents/AgentShellHooks.h"
#include "agents/GameMessages.h"
#include "agents/MessageCodes.h"
#include "agents/MessageExecutors.h"
#include "core/MessageManager.h"
#include "shell/Mouse.h"
#include "shell/Player.h"

namespace {

bool TakeIntoMouse(int32_t parent, const ObjectSemantics& semantics, int32_t sourceList, int32_t sourceInventory,
                   int32_t amount, int32_t sourceX, int32_t sourceY, int32_t sourceExtra)
{
    // False tells the caller that there was no mouse to take the object.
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
    InstallAgentMouseHooks();
    g_MessageHandlers.execute = &ExecuteMessage;
    g_MessageHandlers.transform = &TransformMessage;
    InstallGameMessages();
}

void InstallGameMessages()
{
    // Captures nothing and reads g_Player when called, so a replaced player is picked up without a
    // new install.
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

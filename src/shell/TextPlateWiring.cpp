/*
 * Ties the agents' debug texts and the chat key to the plates. A text is handed over with the
 * agent's index, and AgentPlaceOnView turns such an index into a place on the player's view.
 */
#include "shell/TextPlateWiring.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/Visualizer.h"
#include "core/EventKeyTable.h"
#include "plates/ChatPlate.h"
#include "plates/TextPlate.h"
#include "shell/PlayerView.h"

namespace {

void ShowDebugTextOverAgent(CAgent& agent, const char* text)
{
    ShowAgentDebugText(agent.Index, text);
}

// Where the agent's sprite stands on the player's view, as its visualizer
// draws it.
bool AgentPlaceOnView(int32_t index, int32_t* x, int32_t* y)
{
    auto* npc = dynamic_cast<CNpc*>(AgentAt(index));
    // On false, x and y stay untouched. An agent on another map than the current one has no place
    // on the view.
    if (!npc || !npc->m_visualizer || !g_PlayerView || npc->CurrentMap != CurrentMap())
        return false;
    // World position minus view position: extraX 500 and spriteX -20 with the view at 300 give
    // 180. Subtracting Height moves a raised agent up.
    const CVisualizer& visual = *npc->m_visualizer;
    *x = visual.extraX + visual.spriteX - g_PlayerView->ViewX();
    *y = visual.extraY - npc->Height + visual.spriteY - g_PlayerView->ViewY();
    return true;
}

} // namespace

void InstallTextPlateWiring()
{
    g_AgentActions.debugText = ShowDebugTextOverAgent;
    g_TextPlateHooks.agentScreenPlace = AgentPlaceOnView;
    g_GameEventHandlers[kChatKeyEvent] = ToggleChatPlate;
}

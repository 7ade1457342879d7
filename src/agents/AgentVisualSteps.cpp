/*
 * Passes the visual update on to CNpc and, after a load, creates visualizers in one pass over the
 * agents in index order. The first agent that meets the distance test switches creation on for
 * itself and for the promoted agents after it.
 */
#include "agents/AgentVisualSteps.h"

#include "agents/AgentManager.h"
#include "agents/AgentShellHooks.h"
#include "agents/Visualizer.h"

void UpdateAgentVisual(CAgent& agent, int32_t originX, int32_t originY)
{
    if (auto* npc = dynamic_cast<CNpc*>(&agent))
        npc->UpdateVisual(originX, originY);
}

void GiveLoadedAgentsVisualizers(CAgentManager& manager)
{
    const int32_t viewX = g_PlayerViewHooks.viewX();
    const int32_t viewY = g_PlayerViewHooks.viewY();
    bool reached = false;
    for (int32_t i = 0; i < manager.Count(); ++i) {
        CAgent* agent = manager.GetAgent(i);
        if (!agent || !agent->IsPromoted())
            continue;
        if (!reached) {
            const int32_t d = int32_t(OctagonalDistance(agent->X - viewX, agent->Y - viewY));
            const bool kept = (agent->StateFlags & SF_PartyMember) || (agent->ExtraFlags & XF_ScriptFrame);
            // Once true this stays true, so later agents skip the distance test.
            reached = d < manager.PromoteRadius || (kept && d > manager.DemoteRadius);
        }
        if (!reached)
            continue;
        // The saved (true) place stands: the visualizer is set up around it
        // and its midpoint offset taken off again.
        const TAgentRecord place = *agent;
        agent->CreateVisualizer();
        // CreateVisualizer snaps to the cell midpoint and changes Height. With a saved X of 100
        // and Mx 4, X becomes 96.
        agent->X = place.X - (agent->MidpointValid ? agent->Mx : 0);
        agent->Y = place.Y - (agent->MidpointValid ? agent->My : 0);
        agent->Fx = place.Fx;
        agent->Fy = place.Fy;
        agent->Height = place.Height;
    }
}

#include "agents/AgentVisualSteps.h"

#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSave.h"
#include "agents/AgentSeams.h"
#include "graphics/VorskedBinding.h"
#include "shell/FrameFunctions.h"
#include "shell/GamePulse.h"
#include "shell/NamedSteps.h"
#include "shell/PlayerView.h"
#include "world/World.h"

namespace {

void (*g_gameFlowNext)() = nullptr;
void (*g_worldEffectsNext)() = nullptr;

void VisualUpdate(CAgent& agent, int32_t originX, int32_t originY)
{
    if (auto* npc = dynamic_cast<CNpc*>(&agent))
        npc->UpdateVisual(originX, originY);
}

void AgentFlowStep()
{
    if (g_AgentManager && g_PlayerView && g_World) {
        int32_t centreX = 0, centreY = 0;
        g_PlayerView->GameFlowCentre(&centreX, &centreY);
        g_AgentManager->ProcessAgents(centreX, centreY, g_World->ViewOriginX(), g_World->ViewOriginY());
    }
    if (g_gameFlowNext)
        g_gameFlowNext();
}

void AgentDrawStep()
{
    if (g_AgentManager && g_PlayerView && g_World)
        g_AgentManager->DrawAgents(g_PlayerView->ViewX(), g_PlayerView->ViewY());
    if (g_worldEffectsNext)
        g_worldEffectsNext();
}

} // namespace

void GiveLoadedAgentsVisualizers(CAgentManager& manager)
{
    const int32_t viewX = g_PlayerView ? g_PlayerView->ViewX() : 0;
    const int32_t viewY = g_PlayerView ? g_PlayerView->ViewY() : 0;
    bool reached = false;
    for (int32_t i = 0; i < manager.Count(); ++i) {
        CAgent* agent = manager.GetAgent(i);
        if (!agent || !agent->IsPromoted())
            continue;
        if (!reached) {
            const int32_t d = int32_t(OctagonalDistance(agent->X - viewX, agent->Y - viewY));
            const bool kept = (agent->StateFlags & SF_PartyMember) || (agent->ExtraFlags & XF_ScriptFrame);
            reached = d < manager.PromoteRadius || (kept && d > manager.DemoteRadius);
        }
        if (!reached)
            continue;
        // The saved (true) place stands: the visualizer is set up around it
        // and its midpoint offset taken off again.
        const TAgentRecord place = *agent;
        agent->CreateVisualizer();
        agent->X = place.X - (agent->MidpointValid ? agent->Mx : 0);
        agent->Y = place.Y - (agent->MidpointValid ? agent->My : 0);
        agent->Fx = place.Fx;
        agent->Fy = place.Fy;
        agent->Height = place.Height;
    }
}

void InstallAgentVisualSteps()
{
    // Visualizers of a loaded game
    TAgentSaveSeams saveSeams = SetAgentSaveSeams(TAgentSaveSeams{});
    saveSeams.agentsLoaded = GiveLoadedAgentsVisualizers;
    SetAgentSaveSeams(saveSeams);

    TAgentSeams seams = AgentSeams();
    seams.visualUpdate = VisualUpdate;
    SetAgentSeams(seams);
    TAgentManagerHooks hooks = AgentManagerHooks();
    hooks.draw = [](CNpc& agent, int32_t viewX, int32_t viewY) { agent.m_visualizer->Render(viewX, viewY); };
    SetAgentManagerHooks(hooks);
    TPulseStep* flow = FindNamedStep(PulseTickSteps(), "Game flow");
    if (flow && flow->run != AgentFlowStep) {
        g_gameFlowNext = flow->run;
        flow->run = AgentFlowStep;
    }
    TFrameStep* effects = FindGameFrameStep("World effects");
    if (effects && effects->run != AgentDrawStep) {
        g_worldEffectsNext = effects->run;
        effects->run = AgentDrawStep;
    }
}

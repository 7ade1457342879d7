#include "agents/AgentVisualSteps.h"

#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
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

void InstallAgentVisualSteps()
{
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

#include "shell/ObjectFrameSteps.h"

#include "shell/FrameFunctions.h"
#include "shell/GamePulse.h"
#include "shell/Mouse.h"
#include "shell/NamedSteps.h"
#include "shell/PlayerView.h"
#include "objects/ObjectManager.h"
#include "objects/ThrownObject.h"
#include "world/MapManager.h"
#include "world/TrapManager.h"

#include <cstring>

namespace {

void (*g_gameFlowNext)() = nullptr;
void (*g_worldEffectsNext)() = nullptr;

void TrapStep()
{
    if (!g_TrapManager)
        return;
    g_TrapManager->Update();
    if (g_Mouse && g_PlayerView)
        g_TrapManager->HandleMouse(g_Mouse->m_x + g_PlayerView->ViewX(), g_Mouse->m_y + g_PlayerView->ViewY(),
                                   g_MapManager.GetCurrentMap(), 0);
}

void GameFlowStep()
{
    if (g_ObjectManager)
        g_ObjectManager->UpdateMovingObjects();
    if (g_gameFlowNext)
        g_gameFlowNext();
}

void WorldEffectsStep()
{
    g_ThrownObjects.Update();
    if (g_TrapManager && g_PlayerView)
        g_TrapManager->DrawRevealedTraps(g_PlayerView->ViewX(), g_PlayerView->ViewY());
    if (g_worldEffectsNext)
        g_worldEffectsNext();
}

} // namespace

void InstallObjectFrameSteps()
{
    if (TPulseStep* step = FindNamedStep(PulseTickSteps(), "Traps"))
        step->run = TrapStep;
    TPulseStep* flow = FindNamedStep(PulseTickSteps(), "Game flow");
    if (flow && flow->run != GameFlowStep) {
        g_gameFlowNext = flow->run;
        flow->run = GameFlowStep;
    }
    TFrameStep* effects = FindGameFrameStep("World effects");
    if (effects && effects->run != WorldEffectsStep) {
        g_worldEffectsNext = effects->run;
        effects->run = WorldEffectsStep;
    }
}

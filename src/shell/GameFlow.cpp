/*
 * Runs the world's part of a tick as a table of steps, handed to RunPulseSteps to be traced and
 * run in order. The Centre step stores a point that Eggs and Agents then read, so it must stay
 * ahead of both, or they would work around the previous tick's point. PlayerGameFlow enters only
 * when a player exists, which the steps that use g_Player unchecked rely on.
 */
#include "shell/GameFlow.h"

#include "agents/AgentManager.h"
#include "agents/EggPulse.h"
#include "shell/ObjectFrameSteps.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "shell/SoundWiring.h"
#include "world/World.h"

namespace {

// Where the eggs hatch and the agents are processed this tick.
int32_t g_flowCentreX = 0;
int32_t g_flowCentreY = 0;

void FindFlowCentre()
{
    g_Player->GameFlowCentre(&g_flowCentreX, &g_flowCentreY);
}

void HatchEggsAtCentre()
{
    HatchEggsAround(g_flowCentreX, g_flowCentreY);
}

void ProcessAgentsAtCentre()
{
    if (g_AgentManager && g_World)
        g_AgentManager->ProcessAgents(g_flowCentreX, g_flowCentreY, g_World->ViewOriginX(), g_World->ViewOriginY());
}

void LightFollowedAgent()
{
    g_Player->LightFollowedAgent();
}

// With slot -1 no step is profiled by itself; the pulse's "Game flow" step times them together.
TPulseStep g_flowSteps[] = {
    {"Moving objects", nullptr, -1, MoveObjectsToTargetHeight, nullptr},
    {"Agents back from eggs", "Gameflow - bury eggs", -1, RespawnAgentsFromEggs, nullptr},
    {"Centre", nullptr, -1, FindFlowCentre, nullptr},
    {"Eggs", nullptr, -1, HatchEggsAtCentre, nullptr},
    {"Agents", "Gameflow - process agents", -1, ProcessAgentsAtCentre, nullptr},
    {"Music region", nullptr, -1, FollowMusicRegion, nullptr},
    {"Follow light", nullptr, -1, LightFollowedAgent, nullptr},
};

} // namespace

std::span<TPulseStep> GameFlowSteps()
{
    return g_flowSteps;
}

void CPlayer::GameFlow()
{
    RunPulseSteps(g_flowSteps);
}

void PlayerGameFlow()
{
    if (g_Player)
        g_Player->GameFlow();
}

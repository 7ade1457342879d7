#include "agents/HeroStart.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "graphics/VorskedBinding.h"
#include "shell/PlayerView.h"
#include "shell/ProgramEntry.h"
#include "world/CellManager.h"

void StartThroughHero(int32_t type)
{
    if (!g_AgentManager)
        return;
    g_AgentManager->CreateHero(type, true);
    const CAgent* hero = g_AgentManager->GetAgent(0);
    if (hero && g_PlayerView)
        g_PlayerView->SetView(hero->TrueX() - g_ScreenWidth / 2,
                              hero->TrueY() - hero->GetHeight() - g_ScreenHeight / 2);
}

void InstallHeroStart()
{
    TAgentManagerHooks hooks = AgentManagerHooks();
    if (!hooks.createVisualizer)
        hooks.createVisualizer = [](CAgent& agent) { agent.CreateVisualizer(); };
    if (!hooks.setPosition)
        hooks.setPosition = [](CAgent& agent, int32_t x, int32_t y) {
            agent.SetPosition(CellU(x, y), CellV(y), agent.CurrentMap);
        };
    SetAgentManagerHooks(hooks);
    g_StartThroughHero = StartThroughHero;
}

/*
 * Creates the hero from agent 0, then centres the view on the top of its body, half a screen from
 * each edge.
 */
#include "agents/HeroStart.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentShellHooks.h"
#include "graphics/VorskedBinding.h"

void StartThroughHero(int32_t type)
{
    if (!g_AgentManager)
        return;
    g_AgentManager->CreateHero(type, true);
    const CAgent* hero = g_AgentManager->GetAgent(0);
    if (hero)
        g_PlayerViewHooks.setView(hero->TrueX() - g_ScreenWidth / 2,
                                  hero->TrueY() - hero->GetHeight() - g_ScreenHeight / 2);
}

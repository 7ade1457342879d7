/*
 * Defines the agents' hook table and answers two queries from the map and party managers.
 */
#include "agents/AgentSeams.h"

#include "rules/PartyManager.h"
#include "world/MapManager.h"

TAgentSeams g_AgentSeams;

int32_t CurrentMap()
{
    return g_MapManager.GetCurrentMap();
}

int32_t CurrentPartyMember()
{
    return g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
}

#include "agents/AgentSeams.h"

#include "rules/PartyManager.h"

TAgentSeams g_AgentSeams;

int32_t CurrentMap()
{
    return g_AgentSeams.currentMap ? g_AgentSeams.currentMap() : 0;
}

int32_t CurrentPartyMember()
{
    return g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
}

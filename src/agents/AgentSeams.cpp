#include "agents/AgentSeams.h"

namespace {

TAgentSeams g_agentSeams;

} // namespace

const TAgentSeams& AgentSeams()
{
    return g_agentSeams;
}

void SetAgentSeams(const TAgentSeams& seams)
{
    g_agentSeams = seams;
}

int32_t CurrentMap()
{
    return g_agentSeams.currentMap ? g_agentSeams.currentMap() : 0;
}

int32_t CurrentPartyMember()
{
    return g_agentSeams.currentPartyMember ? g_agentSeams.currentPartyMember() : -1;
}

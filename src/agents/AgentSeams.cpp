#include "agents/AgentSeams.h"

TAgentSeams g_AgentSeams;

namespace {


} // namespace



int32_t CurrentMap()
{
    return g_AgentSeams.currentMap ? g_AgentSeams.currentMap() : 0;
}

int32_t CurrentPartyMember()
{
    return g_AgentSeams.currentPartyMember ? g_AgentSeams.currentPartyMember() : -1;
}

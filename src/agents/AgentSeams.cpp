#include "agents/AgentSeams.h"

namespace {

TAgentSeams g_seams;

} // namespace

const TAgentSeams& AgentSeams()
{
    return g_seams;
}

void SetAgentSeams(const TAgentSeams& seams)
{
    g_seams = seams;
}

int32_t CurrentMap()
{
    return g_seams.currentMap ? g_seams.currentMap() : 0;
}

int32_t CurrentPartyMember()
{
    return g_seams.currentPartyMember ? g_seams.currentPartyMember() : -1;
}

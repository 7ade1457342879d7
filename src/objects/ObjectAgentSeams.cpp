#include "objects/ObjectAgentSeams.h"

namespace {

TObjectAgentSeams g_agentSeams;

} // namespace

TObjectAgentSeams SetObjectAgentSeams(const TObjectAgentSeams& seams)
{
    const TObjectAgentSeams previous = g_agentSeams;
    g_agentSeams = seams;
    return previous;
}

const TObjectAgentSeams& ObjectAgentSeams()
{
    return g_agentSeams;
}

/*
 * Keeps the agents' story values in one map that holds only nonzero entries, so a missing agent
 * reads as 0.
 */
#include "agents/AgentStoryValues.h"

#include <unordered_map>

namespace {

// Built on the first call, so it is ready even for callers that run during static initialisation.
std::unordered_map<int32_t, int32_t>& StoryValues()
{
    static std::unordered_map<int32_t, int32_t> values;
    return values;
}

} // namespace

int32_t AgentStoryValue(int32_t agent)
{
    const auto found = StoryValues().find(agent);
    return found == StoryValues().end() ? 0 : found->second;
}

void SetAgentStoryValue(int32_t agent, int32_t value)
{
    if (value == 0)
        StoryValues().erase(agent);
    else
        StoryValues()[agent] = value;
}

void ClearAgentStoryValues()
{
    StoryValues().clear();
}

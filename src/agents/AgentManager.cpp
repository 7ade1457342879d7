#include "agents/AgentManager.h"

#include "graphics/SpriteSorter.h"

CAgentManager* g_AgentManager = nullptr;

int32_t CAgentManager::AddAgent(std::unique_ptr<CAgent> agent)
{
    for (size_t i = 0; i < m_agents.size(); ++i) {
        if (!m_agents[i]) {
            m_agents[i] = std::move(agent);
            return int32_t(i);
        }
    }
    m_agents.push_back(std::move(agent));
    return int32_t(m_agents.size() - 1);
}

void CAgentManager::RemoveAgent(int32_t index)
{
    if (index >= 0 && index < Count())
        m_agents[size_t(index)].reset();
}

CAgent* CAgentManager::GetAgent(int32_t index) const
{
    return index >= 0 && index < Count() ? m_agents[size_t(index)].get() : nullptr;
}

namespace {

bool ReadPickAgent(int32_t index, TPickAgent* out)
{
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        return false;
    *out = {agent->m_alignment, agent->m_flags, agent->m_flags2};
    return true;
}

} // namespace

void InstallPickAgents()
{
    SorterWorld().agent = ReadPickAgent;
}

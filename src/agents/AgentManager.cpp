#include "agents/AgentManager.h"

#include "graphics/SpriteSorter.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectSeams.h"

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

void CAgentManager::RecomputePartyEquipment()
{
    for (const auto& agent : m_agents) {
        if (!agent || !(agent->m_flags & kAgentPartyMember))
            continue;
        for (int slot = 0; slot < kEquipmentSlotCount; ++slot) {
            ObjectSemantics& item = agent->m_worn[slot];
            agent->m_equipment[slot] = item.mask ? g_ItemLinkManager.GetStatistic(item, false) : nullptr;
        }
    }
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

bool AgentItemValues(int32_t index, int32_t values[6])
{
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        return false;
    const TAgentStatistics& s = agent->m_statistics;
    const int32_t taken[6] = {s.strength, s.dexterity, s.intelligence, s.stamina, s.maxStamina, s.level};
    for (int i = 0; i < 6; ++i)
        values[i] = taken[i];
    return true;
}

void RecomputeEquipment()
{
    if (g_AgentManager)
        g_AgentManager->RecomputePartyEquipment();
}

} // namespace

void InstallPickAgents()
{
    SorterWorld().agent = ReadPickAgent;
}

void InstallAgentItemSeams()
{
    TObjectSeams seams = ObjectSeams();
    seams.agentItemValues = AgentItemValues;
    seams.recomputePartyEquipment = RecomputeEquipment;
    SetObjectSeams(seams);
}

#include "agents/AgentManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectSeams.h"

CAgentManager* g_AgentManager = nullptr;

namespace {

bool AgentItemValues(int32_t index, int32_t values[6])
{
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        return false;
    const TAgentStatistics& s = agent->statistics;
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

CAgent* CAgentManager::AddAgent()
{
    m_agents.push_back(std::make_unique<CAgent>(int16_t(m_agents.size())));
    return m_agents.back().get();
}

CAgent* CAgentManager::GetAgent(int32_t index) const
{
    return index >= 0 && index < Count() ? m_agents[size_t(index)].get() : nullptr;
}

void CAgentManager::RecomputePartyEquipment()
{
    for (const auto& agent : m_agents) {
        if (!(agent->flags & kAgentPartyMember))
            continue;
        for (int slot = 0; slot < kEquipmentSlotCount; ++slot) {
            ObjectSemantics& item = agent->worn[slot];
            agent->equipment[slot] = item.mask ? g_ItemLinkManager.GetStatistic(item, false) : nullptr;
        }
    }
}

void InstallAgentItemSeams()
{
    TObjectSeams seams = ObjectSeams();
    seams.agentItemValues = AgentItemValues;
    seams.recomputePartyEquipment = RecomputeEquipment;
    SetObjectSeams(seams);
}

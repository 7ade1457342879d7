#include "spells/MagicSemantic.h"

CMagicSemantic* g_MagicSemantic = nullptr;

int32_t CMagicSemantic::Start(const TSpellInstance& instance)
{
    if (int32_t(m_instances.size()) >= kMaxInstances)
        return -1;
    m_instances.push_back(instance);
    return int32_t(m_instances.size() - 1);
}

int32_t CMagicSemantic::IsNpcInvolved(int32_t agent) const
{
    for (const TSpellInstance& instance : m_instances)
        if (!instance.finished && (instance.sourceAgent == agent || instance.targetAgent == agent))
            return 1;
    return 0;
}

int32_t CMagicSemantic::CastSpell(const TSpellRequest& request)
{
    m_requests.push_back(request);
    return int32_t(m_requests.size()) - 1;
}

int32_t CMagicSemantic::FindSpellOnTarget(int32_t type, int32_t agent) const
{
    for (size_t i = 0; i < m_instances.size(); ++i)
        if (!m_instances[i].finished && m_instances[i].type == type && m_instances[i].targetAgent == agent)
            return int32_t(i);
    for (size_t i = 0; i < m_requests.size(); ++i)
        if (m_requests[i].type == type && m_requests[i].targetId == agent)
            return int32_t(i);
    return -1;
}

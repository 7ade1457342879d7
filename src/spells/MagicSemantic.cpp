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

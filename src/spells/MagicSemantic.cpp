#include "spells/MagicSemantic.h"

#include <algorithm>

CMagicSemantic* g_MagicSemantic = nullptr;

int32_t CMagicSemantic::Start(const TSpellInstance& instance)
{
    if (int32_t(m_instances.size()) >= kMaxInstances)
        return -1;
    m_instances.reserve(kMaxInstances);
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

TSpellInstance* CMagicSemantic::CastSpell(const CSpellRequest& request)
{
    if (int32_t(m_instances.size()) >= kMaxInstances)
        return nullptr;
    CSpellRequest copy(request.Size());
    std::copy(request.words, request.words + request.WordCount(), copy.words);
    copy.Level() = std::clamp(copy.Level(), 0, 99);
    if (copy.WordCount() > kSpellRequestHeadWords)
        copy.P(0) = 0;
    m_castRequests.push_back(copy);
    TSpellInstance instance;
    instance.type = copy.Type();
    instance.sourceAgent = (copy.Flags() & kSpellSourceAgent) ? copy.SourceId() : -1;
    instance.targetAgent = (copy.Flags() & kSpellTargetAgent) ? copy.TargetId() : -1;
    instance.request = int32_t(m_castRequests.size()) - 1;
    // Pointers into the instances stay valid: they never grow past this.
    m_instances.reserve(kMaxInstances);
    m_instances.push_back(instance);
    return &m_instances.back();
}

int32_t CMagicSemantic::Cost(int32_t type) const
{
    return type >= 0 && type < kSpellTypeCount ? m_costs[type] : 0;
}

void CMagicSemantic::SetCost(int32_t type, int32_t cost)
{
    if (type >= 0 && type < kSpellTypeCount)
        m_costs[type] = cost;
}

void CMagicSemantic::CancelOnTarget(int32_t agent, int32_t type)
{
    cancels.push_back({agent, type});
    for (TSpellInstance& instance : m_instances)
        if (instance.type == type && instance.targetAgent == agent)
            instance.finished = true;
}

void InstallSpellEngineHooks()
{
    TSpellEngineHooks& hooks = g_SpellEngineHooks;
    hooks.castRequest = [](const TSpellRequest& request) {
        return g_MagicSemantic ? g_MagicSemantic->CastSpell(request) : -1;
    };
    hooks.castAgentSpell = [](const CSpellRequest& request) {
        return g_MagicSemantic ? g_MagicSemantic->CastSpell(request) : nullptr;
    };
    hooks.findSpellOnTarget = [](int32_t type, int32_t agent) {
        return g_MagicSemantic ? g_MagicSemantic->FindSpellOnTarget(type, agent) : -1;
    };
    hooks.isNpcInvolved = [](int32_t agent) { return g_MagicSemantic && g_MagicSemantic->IsNpcInvolved(agent) != 0; };
    hooks.cost = [](int32_t type) { return g_MagicSemantic ? g_MagicSemantic->Cost(type) : 0; };
    hooks.cancelOnTarget = [](int32_t agent, int32_t type) {
        if (g_MagicSemantic)
            g_MagicSemantic->CancelOnTarget(agent, type);
    };
    hooks.addSpecialCounter = [](int32_t delta) {
        if (g_MagicSemantic)
            g_MagicSemantic->SpecialCounter += delta;
    };
}

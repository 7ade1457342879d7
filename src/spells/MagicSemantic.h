// The spell engine as far as the agents ask it: the running spell instances
// with their source and target agents.
#pragma once

#include "core/SpellRequest.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMagicSemantic {
public:
    static constexpr int kMaxInstances = 128;

    // The instance's index, or -1 when all instances are in use.
    int32_t Start(const TSpellInstance& instance);
    void Clear() { m_instances.clear(); }
    // Records the request; its index, through which the caller may still
    // change it (the start delay).
    int32_t CastSpell(const TSpellRequest& request);
    TSpellRequest& Request(int32_t index) { return m_requests[size_t(index)]; }
    const std::vector<TSpellRequest>& Requests() const { return m_requests; }
    void ClearRequests()
    {
        m_requests.clear();
        m_castRequests.clear();
    }
    // 1 when the agent is the source or a target of a running instance.
    int32_t IsNpcInvolved(int32_t agent) const;
    // Agent spells: the running instance, else the pending request, of the
    // type laid on the agent; -1 none.
    int32_t FindSpellOnTarget(int32_t type, int32_t agent) const;

    // Agent casts (the agents' magic component): the request is copied by
    // its size word, its level clamped to 0..99 and P0 cleared, and kept as
    // a running instance until the spell issues. Null when all instances
    // are in use. The instance stays valid until `Clear`.
    TSpellInstance* CastSpell(const CSpellRequest& request);
    const std::vector<CSpellRequest>& CastRequests() const { return m_castRequests; }
    const std::vector<TSpellInstance>& Instances() const { return m_instances; }
    // The mana cost of a spell type (0 for types out of range).
    int32_t Cost(int32_t type) const;
    void SetCost(int32_t type, int32_t cost);
    // End the caster's invisibility (type 13) or hiding in shadows (type 39);
    // the calls are kept, oldest first, as (agent, type).
    void CancelInvisibility(int32_t agent) { CancelOnTarget(agent, kSpellInvisibility); }
    void CancelShadows(int32_t agent) { CancelOnTarget(agent, kSpellShadows); }
    struct TCancel {
        int32_t agent;
        int32_t type;
    };
    std::vector<TCancel> cancels;
    // Raised and lowered by the wizard's special; while above 0 the leader's
    // light fades the other way.
    int32_t SpecialCounter = 0;

    static constexpr int kSpellTypeCount = 83;

    void CancelOnTarget(int32_t agent, int32_t type);

private:

    std::vector<CSpellRequest> m_castRequests;
    int32_t m_costs[kSpellTypeCount] = {};
    std::vector<TSpellInstance> m_instances;
    std::vector<TSpellRequest> m_requests;
};

extern CMagicSemantic* g_MagicSemantic;

// Lets the world, the objects and the agents reach g_MagicSemantic.
void InstallSpellEngineHooks();

// A recording stand-in for the spell engine as the lower libraries reach it
// through the "spell engine" hooks: every request is kept, agent casts run
// as recorded instances until cleared. `Install` points the hooks at this
// one; the test's hook restorer puts them back.
#pragma once

#include "core/SpellRequest.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// One running or finished spell. Its position in the engine's instance list is the index that
// casts and hooks pass around.
struct TRecordedSpell {
    int32_t type = 0;
    int32_t sourceAgent = -1;
    int32_t targetAgent = -1;
    bool finished = false;
    int32_t startDelay = 0;
    // Index of its request in `CastRequests`, -1 none.
    int32_t request = -1;
};

// Keeps two separate records: plain requests are only stored, while agent casts are stored and
// also start an instance. The index a cast answers therefore belongs to the request list for the
// one kind and to the instance list for the other.
class CRecordingSpellEngine {
public:
    static constexpr int kMaxInstances = 128;
    static constexpr int kSpellTypeCount = 83;

    struct TCancel {
        int32_t agent;
        int32_t type;
    };

    ~CRecordingSpellEngine()
    {
        // Only the installed engine clears the pointer, so destroying an older one leaves a later
        // one in place.
        if (Current() == this)
            Current() = nullptr;
    }

    void Install()
    {
        // The hooks capture nothing and look up the engine through Current() at each call.
        // Installing another engine redirects them all, and they must not be called once the
        // installed one is gone.
        Current() = this;
        TSpellEngineHooks& hooks = g_SpellEngineHooks;
        hooks.castRequest = [](const TSpellRequest& request) { return Current()->CastSpell(request); };
        hooks.castAgentSpell = [](const CSpellRequest& request) { return Current()->CastSpell(request); };
        hooks.addStartDelay = [](int32_t index, int32_t pulses) {
            // Unknown indexes, such as the -1 of a refused cast, are ignored. Delays add up: 5
            // pulses and then 3 give 8.
            if (index >= 0 && index < int32_t(Current()->m_instances.size()))
                Current()->m_instances[size_t(index)].startDelay += pulses;
        };
        hooks.findSpellOnTarget = [](int32_t type, int32_t agent) {
            return Current()->FindSpellOnTarget(type, agent);
        };
        hooks.isNpcInvolved = [](int32_t agent) { return Current()->IsNpcInvolved(agent) != 0; };
        hooks.cost = [](int32_t type) { return Current()->Cost(type); };
        hooks.cancelOnTarget = [](int32_t agent, int32_t type) { Current()->CancelOnTarget(agent, type); };
        hooks.addSpecialCounter = [](int32_t delta) { Current()->SpecialCounter += delta; };
    }

    // Puts an instance in place without a cast, so no request is recorded; answers its index, or
    // -1 when 128 are held.
    int32_t Start(const TRecordedSpell& instance)
    {
        if (int32_t(m_instances.size()) >= kMaxInstances)
            return -1;
        m_instances.push_back(instance);
        return int32_t(m_instances.size() - 1);
    }
    void Clear() { m_instances.clear(); }

    int32_t CastSpell(const TSpellRequest& request)
    {
        m_requests.push_back(request);
        return int32_t(m_requests.size()) - 1;
    }
    const std::vector<TSpellRequest>& Requests() const { return m_requests; }
    // Instances survive this, and their request indexes then no longer match the emptied list.
    void ClearRequests()
    {
        m_requests.clear();
        m_castRequests.clear();
    }

    int32_t IsNpcInvolved(int32_t agent) const
    {
        for (const TRecordedSpell& instance : m_instances)
            if (!instance.finished && (instance.sourceAgent == agent || instance.targetAgent == agent))
                return 1;
        return 0;
    }

    // Unfinished instances are searched before plain requests, and the answer is an index into
    // whichever list matched. Plain requests have no finished mark, so they go on matching after a
    // cancel until ClearRequests.
    int32_t FindSpellOnTarget(int32_t type, int32_t agent) const
    {
        for (size_t i = 0; i < m_instances.size(); ++i)
            if (!m_instances[i].finished && m_instances[i].type == type && m_instances[i].targetAgent == agent)
                return int32_t(i);
        for (size_t i = 0; i < m_requests.size(); ++i)
            if (m_requests[i].type == type && m_requests[i].targetId == agent)
                return int32_t(i);
        return -1;
    }

    // As the engine takes it: the level clamped, the reserved word cleared.
    int32_t CastSpell(const CSpellRequest& request)
    {
        // Checked before anything is stored, so a refused cast leaves no request either. Finished
        // instances still count towards the limit.
        if (int32_t(m_instances.size()) >= kMaxInstances)
            return -1;
        // The caller's request is const, so the changes are made on a copy of the same size.
        CSpellRequest copy(request.Size());
        std::copy(request.words, request.words + request.WordCount(), copy.words);
        // A level of 120 is recorded as 99 and one of -3 as 0.
        copy.Level() = std::clamp(copy.Level(), 0, 99);
        if (copy.WordCount() > kSpellRequestHeadWords)
            copy.P(0) = 0;
        m_castRequests.push_back(copy);
        TRecordedSpell instance;
        instance.type = copy.Type();
        // An id counts as an agent only when its flag is set; otherwise -1 is kept, so other kinds
        // of source or target are not taken for agents.
        instance.sourceAgent = (copy.Flags() & kSpellSourceAgent) ? copy.SourceId() : -1;
        instance.targetAgent = (copy.Flags() & kSpellTargetAgent) ? copy.TargetId() : -1;
        instance.request = int32_t(m_castRequests.size()) - 1;
        m_instances.push_back(instance);
        return int32_t(m_instances.size()) - 1;
    }
    const std::vector<CSpellRequest>& CastRequests() const { return m_castRequests; }
    const std::vector<TRecordedSpell>& Instances() const { return m_instances; }

    // Costs are 0 until a test sets them, and also for types outside 0 to 82, which SetCost
    // ignores.
    int32_t Cost(int32_t type) const { return type >= 0 && type < kSpellTypeCount ? m_costs[type] : 0; }
    void SetCost(int32_t type, int32_t cost)
    {
        if (type >= 0 && type < kSpellTypeCount)
            m_costs[type] = cost;
    }

    // The call is recorded even when nothing matches. Matching instances are marked rather than
    // erased, so the indexes already handed out stay valid.
    void CancelOnTarget(int32_t agent, int32_t type)
    {
        cancels.push_back({agent, type});
        for (TRecordedSpell& instance : m_instances)
            if (instance.type == type && instance.targetAgent == agent)
                instance.finished = true;
    }

    std::vector<TCancel> cancels;
    int32_t SpecialCounter = 0;

private:
    // The pointer lives in a static inside the function, which gives this header a single shared
    // one without a separate definition.
    static CRecordingSpellEngine*& Current()
    {
        static CRecordingSpellEngine* current = nullptr;
        return current;
    }

    std::vector<CSpellRequest> m_castRequests;
    int32_t m_costs[kSpellTypeCount] = {};
    std::vector<TRecordedSpell> m_instances;
    std::vector<TSpellRequest> m_requests;
};

// The spell engine as far as the agents ask it: the running spell instances
// with their source and target agents.
#pragma once

#include <cstdint>
#include <vector>

struct TSpellInstance {
    int32_t type = 0;
    // Agent indices; -1 where the source or target is not an agent.
    int32_t sourceAgent = -1;
    int32_t targetAgent = -1;
    bool finished = false;
};

class CMagicSemantic {
public:
    static constexpr int kMaxInstances = 128;

    // The instance's index, or -1 when all instances are in use.
    int32_t Start(const TSpellInstance& instance);
    void Clear() { m_instances.clear(); }
    // 1 when the agent is the source or a target of a running instance.
    int32_t IsNpcInvolved(int32_t agent) const;

private:
    std::vector<TSpellInstance> m_instances;
};

extern CMagicSemantic* g_MagicSemantic;

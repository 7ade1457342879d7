// The agent manager, as far as the sprite sorter's pick reads it: agents by
// 16-bit index (none for a free index), each with its alignment and flag
// words.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Agent flags read outside the agents.
enum : uint32_t {
    kAgentPartyMember = 0x40,
    kAgentDying = 0x80,
    kAgentDead = 0x100,
};

class CAgent {
public:
    int32_t m_alignment = 0;
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 0;
};

class CAgentManager {
public:
    // Puts the agent at the first free index; that index.
    int32_t AddAgent(std::unique_ptr<CAgent> agent);
    void RemoveAgent(int32_t index);
    // Null for a free index or one outside the table.
    CAgent* GetAgent(int32_t index) const;
    // Slots of the table, free ones included.
    int32_t Count() const { return int32_t(m_agents.size()); }

private:
    std::vector<std::unique_ptr<CAgent>> m_agents;
};

extern CAgentManager* g_AgentManager;

// Lets the sprite sorter's pick read the agents of g_AgentManager.
void InstallPickAgents();

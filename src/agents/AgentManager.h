// The agents as far as the items reach them: agents by index with the
// statistics values a generated item is made with, party membership, and
// the equipment of party members taken from the item statistics.
#pragma once

#include "objects/ObjectSemantics.h"

#include <cstdint>
#include <memory>
#include <vector>

class CItemStatistic;

// Agent flag: the agent is a party member.
constexpr int32_t kAgentPartyMember = 0x40;
constexpr int kEquipmentSlotCount = 11;

struct TAgentStatistics {
    int32_t level = 0;
    int32_t strength = 0;
    int32_t dexterity = 0;
    int32_t intelligence = 0;
    int32_t stamina = 0;
    int32_t maxStamina = 0;
};

class CAgent {
public:
    explicit CAgent(int16_t index) : index(index) {}

    int16_t index;
    int32_t flags = 0;
    TAgentStatistics statistics;
    // The items worn in the equipment slots, as the agent's inventory will
    // hold them; a mask of 0 is an empty slot.
    ObjectSemantics worn[kEquipmentSlotCount] = {};
    // The statistics of the worn items, taken again whenever the item
    // statistics are rebuilt.
    CItemStatistic* equipment[kEquipmentSlotCount] = {};
};

class CAgentManager {
public:
    // A new agent under the next index.
    CAgent* AddAgent();
    // Null for an index without an agent.
    CAgent* GetAgent(int32_t index) const;
    int32_t Count() const { return int32_t(m_agents.size()); }
    // Every party member's equipment from the statistics of its worn items.
    void RecomputePartyEquipment();

private:
    std::vector<std::unique_ptr<CAgent>> m_agents;
};

extern CAgentManager* g_AgentManager;

// Lets the item links reach the agents of g_AgentManager and the party's
// equipment.
void InstallAgentItemSeams();

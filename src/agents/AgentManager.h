// The agent manager, as far as the sprite sorter's pick and the items read
// it: agents by 16-bit index (none for a free index), each with its
// alignment and flag words, the statistics values a generated item is made
// with, and the equipment of party members taken from the item statistics.
#pragma once

#include "objects/ObjectSemantics.h"

#include <cstdint>
#include <memory>
#include <vector>

class CItemStatistic;

// Agent flags read outside the agents.
enum : uint32_t {
    kAgentPartyMember = 0x40,
    kAgentDying = 0x80,
    kAgentDead = 0x100,
};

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
    int32_t m_alignment = 0;
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 0;
    TAgentStatistics m_statistics;
    // The items worn in the equipment slots, as the agent's inventory will
    // hold them; a mask of 0 is an empty slot.
    ObjectSemantics m_worn[kEquipmentSlotCount] = {};
    // The statistics of the worn items, taken again whenever the item
    // statistics are rebuilt.
    CItemStatistic* m_equipment[kEquipmentSlotCount] = {};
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
    // Every party member's equipment from the statistics of its worn items.
    void RecomputePartyEquipment();

private:
    std::vector<std::unique_ptr<CAgent>> m_agents;
};

extern CAgentManager* g_AgentManager;

// Lets the sprite sorter's pick read the agents of g_AgentManager.
void InstallPickAgents();
// Lets the item links reach the agents of g_AgentManager and the party's
// equipment.
void InstallAgentItemSeams();

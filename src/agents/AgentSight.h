// Sight and memory: every promoted agent looks around once per game tick
// and keeps up to 16 agents it sees; agents that drop out of sight are
// remembered for a while, and agents that ask for it raise story events when
// they start or stop seeing someone.
#pragma once

#include "agents/AgentComponents.h"

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int kSightSlots = 16;
constexpr int32_t kSightMemoryTime = 256;
// The extra-flag bits of the sight events: sighted (and lost with both),
// and remembering (with the lost-sight event on forgetting).
constexpr uint32_t kSightEventBit = 0x40000;
constexpr uint32_t kSightMemoryBit = 0x800000;

// Whether the hour (0-23) counts as day.
bool IsDayHour(int32_t hour);

class CAgentSight : public CAgentComponent {
public:
    void SetOwner(CAgent* owner) { agent = owner; }

    // The sight pass.
    virtual void Update();
    bool IsSeen(int32_t index) const;
    bool IsRemembered(int32_t index) const;
    // Whether the owner sees the agent as an enemy, or at all; both look
    // afresh and ignore the list.
    bool CanSeeEnemy(int32_t index) const;
    bool CanSeeAgent(int32_t index) const;
    void ForgetAll();
    // "Seen -" and "Memory -" with the agents' names.
    void Dump(char* text, size_t size) const;

    std::span<const int32_t> SeenList() const { return {Seen, size_t(SeenCount)}; }
    // Sets the list (tests and tools).
    void SetSeen(std::span<const int32_t> indices);

    struct TMemory {
        int32_t index;
        int32_t timeLeft;
    };

    int32_t Seen[kSightSlots] = {};
    int32_t SeenCount = 0;
    TMemory Memory[kSightSlots] = {};
    int32_t MemoryCount = 0;
    int32_t MemoryTime = kSightMemoryTime;

private:
    void Remember(int32_t index);
    // Lost-sight events for every listed agent of the list.
    void RaiseLostForAll() const;
    // Range (with its reduction), distance and line of sight.
    bool InSight(const CAgent& owner, const CAgent& target) const;
};

// Agent groups: monsters that come in packs share a numbered group whose
// group behaviour moves them together. The group table makes groups on
// demand and runs their behaviours once per agent-processing step, before
// the agents themselves; a member's own update neither walks nor searches
// (`XF_GroupControlled`).
#pragma once

#include "behaviour/GroupBehaviour.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAgent;
class CAgentManager;
class CEggManager;

class CAgentGroup {
public:
    CAgentGroup(int32_t number, int32_t kind);

    // Appends the agent and marks it group-controlled; its position. The
    // caller stores `Group` and `GroupIndex`.
    int32_t AddAgent(int32_t agentIndex);
    // Removes the member at the position; later members move forward and
    // get their new `GroupIndex`. The caller clears the agent's fields.
    void RemoveAt(int32_t position);

    const std::vector<int32_t>& Members() const { return m_members; }
    int32_t MemberCount() const { return int32_t(m_members.size()); }
    CGroupBehaviour& Behaviour() { return *m_behaviour; }

    int32_t Number;

private:
    std::vector<int32_t> m_members;
    std::unique_ptr<CGroupBehaviour> m_behaviour;
};

class CAgentGroupTable {
public:
    // The group of that number, made with a behaviour of the kind when it
    // does not exist yet (the kind is ignored otherwise); null for a
    // negative number.
    CAgentGroup* GetGroup(int32_t number, int32_t kind);
    // The group of that number, null when there is none.
    CAgentGroup* FindGroup(int32_t number) const;
    int32_t Length() const { return int32_t(m_groups.size()); }

    // Every existing group's behaviour in number order.
    void ProcessAll();

    // The names of kinds 0-4 as the monster generator knows them (case
    // ignored); -1 for other names, null for other kinds.
    static int32_t FindKind(const char* name);
    static const char* KindName(int32_t kind);

private:
    std::vector<std::unique_ptr<CAgentGroup>> m_groups;
};

extern CAgentGroupTable* g_AgentGroupTable;

// The group behaviours of one agent-processing step.
void ProcessGroupBehavior();
// The agent joins group `number` (made with the behaviour `kind`) and keeps
// its place; leaving clears both.
void JoinAgentGroup(CAgent& agent, int32_t number, int32_t kind);
void LeaveAgentGroup(CAgent& agent);
// After a load: the old groups go, and every agent with a group place joins
// its group again in the order of the places, the group of the kind its
// saved eggs give; a kind no group has is fatal, naming the agent.
void RejoinAgentGroups(CAgentManager& manager, const CEggManager& eggs);
// "Loading group manager": the group table made.
void CreateAgentGroupTable();

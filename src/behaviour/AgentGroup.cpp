/*
 * Keeps numbered groups of agents and runs each group's behaviour. Joining creates the table and
 * the group on demand, then stores the group number and list position in the agent, so the member
 * list and the agents' Group and GroupIndex must change together. Leaving closes the gap and
 * renumbers those behind. After a load, the table is rebuilt from the agents' saved places, with
 * behaviour kinds taken from the eggs.
 */
#include "behaviour/AgentGroup.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Error.h"

#include <algorithm>
#include <vector>

CAgentGroupTable* g_AgentGroupTable = nullptr;

void CreateAgentGroupTable()
{
    if (!g_AgentGroupTable)
        g_AgentGroupTable = new CAgentGroupTable;
}

CAgentGroup::CAgentGroup(int32_t number, int32_t kind) : Number(number)
{
    m_members.reserve(8);
    m_behaviour = CGroupBehaviour::Make(kind, *this);
}

int32_t CAgentGroup::AddAgent(int32_t agentIndex)
{
    m_members.push_back(agentIndex);
    // The index is listed even when no agent is found for it; only the flag is then skipped.
    if (CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(agentIndex) : nullptr)
        agent->ExtraFlags |= XF_GroupControlled;
    return int32_t(m_members.size()) - 1;
}

void CAgentGroup::RemoveAt(int32_t position)
{
    if (position < 0 || position >= MemberCount())
        return;
    m_members.erase(m_members.begin() + position);
    // Erasing shifts later members down: removing position 1 of {7, 9, 12} leaves 12 at position
    // 1, so its GroupIndex goes from 2 to 1. An agent whose Group names another group keeps its
    // index.
    for (int32_t i = position; i < MemberCount(); ++i)
        if (CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(m_members[size_t(i)]) : nullptr)
            if (agent->Group == Number)
                agent->GroupIndex = i;
}

CAgentGroup* CAgentGroupTable::GetGroup(int32_t number, int32_t kind)
{
    if (number < 0 || number > kMaxAgentGroup)
        return nullptr;
    // Growing fills the skipped numbers with null entries, which is why lookups and ProcessAll
    // test for null.
    if (number >= Length())
        m_groups.resize(size_t(number) + 1);
    // The kind counts only when the group is first made; a later call with another kind gets the
    // existing group unchanged.
    auto& group = m_groups[size_t(number)];
    if (!group)
        group = std::make_unique<CAgentGroup>(number, kind);
    return group.get();
}

CAgentGroup* CAgentGroupTable::FindGroup(int32_t number) const
{
    return number >= 0 && number < Length() ? m_groups[size_t(number)].get() : nullptr;
}

void CAgentGroupTable::ProcessAll()
{
    for (const auto& group : m_groups)
        if (group)
            group->Behaviour().Process();
}

int32_t CAgentGroupTable::FindKind(const char* name)
{
    return FindGroupBehaviour(name);
}

const char* CAgentGroupTable::KindName(int32_t kind)
{
    return kind >= 0 && kind < kNamedGroupKinds ? kGroupKindNames[kind] : nullptr;
}

void ProcessGroupBehavior()
{
    if (g_AgentGroupTable)
        g_AgentGroupTable->ProcessAll();
}

void JoinAgentGroup(CAgent& agent, int32_t number, int32_t kind)
{
    CreateAgentGroupTable();
    CAgentGroup* group = g_AgentGroupTable->GetGroup(number, kind);
    // A number outside 0 to kMaxAgentGroup leaves the agent's fields as they were.
    if (!group)
        return;
    agent.GroupIndex = group->AddAgent(agent.Index);
    agent.Group = number;
}

void LeaveAgentGroup(CAgent& agent)
{
    CAgentGroup* group = g_AgentGroupTable ? g_AgentGroupTable->FindGroup(agent.Group) : nullptr;
    // The slot must really hold this agent, or a stale GroupIndex would remove another member.
    if (group && agent.GroupIndex >= 0 && agent.GroupIndex < group->MemberCount() &&
        group->Members()[size_t(agent.GroupIndex)] == agent.Index)
        group->RemoveAt(agent.GroupIndex);
    agent.Group = agent.GroupIndex = -1;
}

namespace {

// The kind of a loaded member's group as the saved eggs hold it: its own
// egg's when that egg is of the group, else the first egg of the group;
// -1 when no egg holds the group.
int32_t SavedGroupKind(const CAgent& agent, const CEggManager& eggs)
{
    if (agent.SourceEgg >= 0 && agent.SourceEgg < eggs.Count() && eggs.Egg(agent.SourceEgg).group == agent.Group)
        return eggs.Egg(agent.SourceEgg).behaviour;
    return eggs.GetEggValue(agent.Group);
}

} // namespace

void RejoinAgentGroups(CAgentManager& manager, const CEggManager& eggs)
{
    CreateAgentGroupTable();
    *g_AgentGroupTable = CAgentGroupTable{};
    struct TGroupPlace {
        int32_t group, position, agent;
    };
    std::vector<TGroupPlace> places;
    for (int32_t i = 0; i < manager.Count(); ++i) {
        const CAgent* agent = manager.GetAgent(i);
        if (agent && agent->Group >= 0 && agent->GroupIndex >= 0)
            places.push_back({agent->Group, agent->GroupIndex, i});
    }
    // Joining appends, so members must come in saved order. Gaps close: saved positions 0, 2 and 5
    // become 0, 1 and 2.
    std::sort(places.begin(), places.end(), [](const TGroupPlace& a, const TGroupPlace& b) {
        return a.group != b.group ? a.group < b.group : a.position < b.position;
    });
    for (const TGroupPlace& place : places) {
        CAgent& agent = *manager.GetAgent(place.agent);
        const int32_t kind = SavedGroupKind(agent, eggs);
        // Every member's kind is checked, though the first one to join sets the group's behaviour;
        // -1 from the eggs also ends here.
        if (kind < kGroupStupid || kind > kGroupPatrol)
            FatalError("Agent %s (%d) is in group %d of unknown kind %d", agent.m_name.c_str(), place.agent,
                       place.group, kind);
        JoinAgentGroup(agent, place.group, kind);
    }
}

#include "behaviour/AgentGroup.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"

#include <algorithm>
#include <iterator>
#include <vector>
#include <strings.h>

CAgentGroupTable* g_AgentGroupTable = nullptr;

namespace {

constexpr const char* kAgentGroupKindNames[] = {"Stupid", "Surround", "Lockup", "Ambush", "War"};

} // namespace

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
    if (CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(agentIndex) : nullptr)
        agent->ExtraFlags |= XF_GroupControlled;
    return int32_t(m_members.size()) - 1;
}

void CAgentGroup::RemoveAt(int32_t position)
{
    if (position < 0 || position >= MemberCount())
        return;
    m_members.erase(m_members.begin() + position);
    for (int32_t i = position; i < MemberCount(); ++i)
        if (CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(m_members[size_t(i)]) : nullptr)
            if (agent->Group == Number)
                agent->GroupIndex = i;
}

CAgentGroup* CAgentGroupTable::GetGroup(int32_t number, int32_t kind)
{
    if (number < 0 || number > kMaxAgentGroup)
        return nullptr;
    if (number >= Length())
        m_groups.resize(size_t(number) + 1);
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
    for (int32_t kind = 0; name && kind < int32_t(std::size(kAgentGroupKindNames)); ++kind)
        if (strcasecmp(name, kAgentGroupKindNames[kind]) == 0)
            return kind;
    return -1;
}

const char* CAgentGroupTable::KindName(int32_t kind)
{
    return kind >= 0 && kind < int32_t(std::size(kAgentGroupKindNames)) ? kAgentGroupKindNames[kind] : nullptr;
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
    if (!group)
        return;
    agent.GroupIndex = group->AddAgent(agent.Index);
    agent.Group = number;
}

void LeaveAgentGroup(CAgent& agent)
{
    CAgentGroup* group = g_AgentGroupTable ? g_AgentGroupTable->FindGroup(agent.Group) : nullptr;
    if (group && agent.GroupIndex >= 0 && agent.GroupIndex < group->MemberCount() &&
        group->Members()[size_t(agent.GroupIndex)] == agent.Index)
        group->RemoveAt(agent.GroupIndex);
    agent.Group = agent.GroupIndex = -1;
}

void RejoinAgentGroups(CAgentManager& manager)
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
    std::sort(places.begin(), places.end(), [](const TGroupPlace& a, const TGroupPlace& b) {
        return a.group != b.group ? a.group < b.group : a.position < b.position;
    });
    for (const TGroupPlace& place : places) {
        CAgent& agent = *manager.GetAgent(place.agent);
        JoinAgentGroup(agent, place.group, agent.BehaviorId);
    }
}

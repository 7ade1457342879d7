#include "rules/PartyManager.h"

#include "objects/InventorySeams.h"

#include <cstddef>

CPartyManager* g_PartyManager = nullptr;

int32_t CPartyManager::AddMember(int32_t agent)
{
    if (FindMember(agent) < 0)
        m_members.push_back({agent, 0});
    if (m_current < 0)
        m_current = 0;
    return MemberCount();
}

void CPartyManager::RemoveMember(int32_t agent)
{
    const int32_t member = FindMember(agent);
    if (member < 0)
        return;
    m_members.erase(m_members.begin() + member);
    if (member == m_current)
        m_current = m_members.empty() ? -1 : 0;
    else if (member < m_current)
        --m_current;
}

int32_t CPartyManager::FindMember(int32_t agent) const
{
    for (size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i].agent == agent)
            return int32_t(i);
    return -1;
}

int32_t CPartyManager::GetMemberAgent(int32_t member) const
{
    return member >= 0 && member < MemberCount() ? m_members[size_t(member)].agent : -1;
}

void CPartyManager::SelectMember(int32_t member, int32_t flag)
{
    if (member < 0 || member >= MemberCount())
        return;
    if (!flag)
        for (TPartyMemberEntry& entry : m_members)
            entry.flags &= ~uint32_t(kMemberSelected);
    m_members[size_t(member)].flags |= kMemberSelected;
    m_current = member;
}

TPartyMemberEntry* CPartyManager::Member(int32_t member)
{
    return member >= 0 && member < MemberCount() ? &m_members[size_t(member)] : nullptr;
}

void CPartyManager::Release()
{
    m_members.clear();
    m_current = -1;
}

// Item pick-up.
bool CPartyManager::GiveItem(int32_t member, int32_t parent, const ObjectSemantics& semantics) const
{
    const int32_t agent = GetMemberAgent(member);
    if (agent < 0)
        return false;
    const auto& check = g_InventorySeams.checkWeight;
    return !check || check(agent, parent, semantics);
}

/*
 * Answers questions about the agent table and makes bulk changes to it: who threatens the party,
 * who sees a target, which fights end and which agents leave. Loops over the table walk the places
 * below m_agentCount and skip empty ones, while the search for a seeing agent goes through m_slots
 * instead. Start scripts run here too, in repeated passes until no agent is preprocessing or the
 * pass limit is reached.
 */
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "core/Error.h"
#include "rules/Statistics.h"

#include <algorithm>

// Place 0 is taken as the hero; an empty place, an agent that is no party member or a member
// without a special gives -1.
int32_t CAgentManager::GetHeroSpecialType() const
{
    const auto* hero = dynamic_cast<const CPartyMember*>(GetAgent(0));
    return hero && hero->m_special ? hero->m_special->type : -1;
}

// Gives the highest level among hostile agents within 512 of the current member. Hostiles of level
// 1, 4 and 7 give 7; a lone level 1 hostile never sets threat, so the member's own level is
// returned.
int32_t CAgentManager::GetThreatLevel() const
{
    const CAgent* member = GetAgent(CurrentPartyMember());
    if (!member)
        return 1;
    int32_t threat = 0;
    for (int32_t i = 0; i < m_agentCount; ++i) {
        const CAgent* agent = m_agents[size_t(i)].get();
        if (!agent || agent == member || (agent->StateFlags & SF_PartyMember) || !agent->m_statistics)
            continue;
        if (!AlignmentsHostile(agent->m_alignment, member->m_alignment))
            continue;
        if (OctagonalDistance(agent->TrueX() - member->TrueX(), agent->TrueY() - member->TrueY()) > 512)
            continue;
        const int32_t level = agent->m_statistics->Level;
        if (level > 1 && level > threat)
            threat = level;
    }
    if (threat)
        return threat;
    return member->m_statistics ? member->m_statistics->Level : 1;
}

// The caller keeps the cursor: it moves past a slot before that slot is tested, so the next call
// resumes behind the agent just returned. -1 means the cursor has left the slots.
int32_t CAgentManager::FindSeeingAgent(int32_t target, int32_t* position) const
{
    while (*position >= 0 && *position < int32_t(m_slots.size())) {
        const CAgent* agent = GetAgent(m_slots[size_t((*position)++)]);
        if (!agent || !agent->IsPromoted() || (agent->StateFlags & (SF_Dying | SF_Dead)) ||
            (agent->ExtraFlags & XF_Invisible) || !agent->m_sight)
            continue;
        for (int32_t seen : agent->m_sight->SeenList())
            if (seen == target)
                return agent->Index;
    }
    return -1;
}

void CAgentManager::SetGroupAlignment(int32_t group, int32_t alignment)
{
    for (int32_t i = 0; i < m_agentCount; ++i) {
        CAgent* agent = m_agents[size_t(i)].get();
        if (!agent || agent->Group != group)
            continue;
        agent->m_fight.reset();
        agent->m_alignment = alignment;
    }
}

void CAgentManager::StopFightsAgainst(int32_t index)
{
    for (int32_t i = 0; i < m_agentCount; ++i) {
        CAgent* agent = m_agents[size_t(i)].get();
        if (agent && i != index && !(agent->StateFlags & SF_Dead) && agent->m_fight && agent->m_fight->target == index)
            agent->m_fight.reset();
    }
}

void CAgentManager::RemoveGeneratedAgents()
{
    for (int32_t i = std::max(ListAgentCount, 0); i < m_agentCount; ++i)
        if (m_agents[size_t(i)] && m_agents[size_t(i)]->SourceEgg != -1)
            RemoveAgent(i);
}

// Stops at the first match, so one call removes at most one agent of the egg.
void CAgentManager::RemoveEggAgents(int32_t egg)
{
    for (int32_t i = std::max(ListAgentCount, 0); i < m_agentCount; ++i)
        if (m_agents[size_t(i)] && m_agents[size_t(i)]->SourceEgg == egg) {
            RemoveAgent(i);
            return;
        }
}

void CAgentManager::RunStartScripts()
{
    // Preprocess parts may wait a few frames; one that never ends its part
    // is given up after a bounded number of passes and named.
    bool pending = true;
    for (int32_t pass = 0; pending && pass < kStartScriptPasses; ++pass) {
        pending = false;
        for (int32_t i = 0; i < m_agentCount; ++i) {
            CAgent* agent = m_agents[size_t(i)].get();
            if (!agent || !(agent->ExtraFlags & XF_Preprocess))
                continue;
            agent->RunScript();
            // The script may have emptied this place, so the pointer is fetched again before its
            // flags are read.
            agent = m_agents[size_t(i)].get();
            pending = pending || (agent && (agent->ExtraFlags & XF_Preprocess));
        }
    }
    for (int32_t i = 0; i < m_agentCount && pending; ++i) {
        const CAgent* agent = m_agents[size_t(i)].get();
        if (agent && (agent->ExtraFlags & XF_Preprocess))
            Warning("%s is still preprocessing after %d passes", agent->m_name.c_str(), kStartScriptPasses);
    }
    for (int32_t i = 0; i < m_agentCount; ++i) {
        const CAgent* agent = m_agents[size_t(i)].get();
        if (agent && agent->X == kAgentStartPosition && agent->Y == kAgentStartPosition)
            Warning("%s does not have a starting location", agent->m_name.c_str());
    }
}

/*
 * Works out whom an agent sees and keeps two bounded lists, the agents seen now and those
 * remembered after dropping out of sight. One pass of Update ages the memory, rebuilds the seen
 * list from the manager's slots, compares it with a copy of the previous list to raise the story
 * events, and moves lost agents into memory. That order matters, because each step reads what the
 * one before left. The CanSee queries share the range and line test but work from current
 * positions and leave both lists alone.
 */
#include "agents/AgentSight.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "rules/Statistics.h"
#include "core/TimeOfDay.h"
#include "world/CellManager.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsHidden(const CAgent& agent)
{
    return (agent.ExtraFlags & (XF_Invisible | XF_InShadows)) != 0;
}

bool IsDead(const CAgent& agent)
{
    return (agent.StateFlags & SF_Dead) != 0;
}

bool IsListed(int32_t index)
{
    return g_AgentManager && index < g_AgentManager->ListAgentCount;
}

bool Hostile(const CAgent& a, const CAgent& b)
{
    return g_AlignmentManager && g_AlignmentManager->IsHostileById(a.m_alignment, b.m_alignment);
}

bool Contains(std::span<const int32_t> list, int32_t index)
{
    return std::find(list.begin(), list.end(), index) != list.end();
}

void Raise(const THook<void(int32_t, int32_t)>& event, int32_t owner, int32_t seen)
{
    if (event)
        event(owner, seen);
}

} // namespace

// Both ends count: 8 and 19 are day, 20 and 7 are night.
bool IsDayHour(int32_t hour)
{
    return hour >= 8 && hour <= 19;
}

// A Sight of 10 reaches 320 units. Without statistics the range is 0, so only a target at distance
// 0 can pass.
bool CAgentSight::InSight(const CAgent& owner, const CAgent& target) const
{
    int32_t range = (owner.m_statistics ? owner.m_statistics->Sight : 0) * 32;
    // A target in special move is harder to see: a range of 320 becomes 160 by day and 80 by
    // night. Without a clock it counts as noon.
    if (target.StateFlags & SF_SpecialMove)
        range = IsDayHour(g_TimeOfDay ? g_TimeOfDay->m_hour : 12) ? range / 2 : range / 4;
    const int32_t ox = owner.TrueX(), oy = owner.TrueY(), tx = target.TrueX(), ty = target.TrueY();
    // The negative test must come first, as the cast would turn a negative range into a huge one.
    if (range < 0 || OctagonalDistance(tx - ox, ty - oy) > uint32_t(range))
        return false;
    return !g_CellManager || g_CellManager->IsSightLineClear(ox, oy, tx, ty);
}

// Leaves the list itself alone; both callers test the memory bit first and empty the list
// afterwards.
void CAgentSight::RaiseLostForAll() const
{
    const auto& lost = g_AgentSeams.npcLostSight;
    for (int32_t i = 0; i < SeenCount; ++i)
        if (IsListed(Seen[i]))
            Raise(lost, agent->Index, Seen[i]);
}

void CAgentSight::Update()
{
    CAgent* owner = agent;
    if (!owner || !g_AgentManager)
        return;
    const uint32_t flags = owner->ExtraFlags;
    // Off the viewed map, or unpromoted, the agent loses both lists, so whoever is in sight when
    // it resumes counts as newly seen.
    if (owner->CurrentMap != CurrentMap() || !owner->IsPromoted()) {
        if (flags & kSightMemoryBit)
            RaiseLostForAll();
        SeenCount = MemoryCount = 0;
        return;
    }

    // Memory ages; the dead and the gone are dropped.
    int32_t kept = 0;
    // Compacts in place while counting down. An entry stored with 256 survives 256 passes and is
    // dropped on the next, when its time is already 0.
    for (int32_t i = 0; i < MemoryCount; ++i) {
        const CAgent* remembered = g_AgentManager->GetAgent(Memory[i].index);
        if (Memory[i].timeLeft == 0 || !remembered || IsDead(*remembered))
            continue;
        Memory[kept] = Memory[i];
        --Memory[kept].timeLeft;
        ++kept;
    }
    MemoryCount = kept;

    // The scan below overwrites Seen, so the previous list is copied first, but only when an event
    // or the memory will need it.
    int32_t old[kSightSlots];
    int32_t oldCount = 0;
    if (flags & (kSightEventBit | kSightMemoryBit)) {
        std::copy(Seen, Seen + SeenCount, old);
        oldCount = SeenCount;
    }
    SeenCount = 0;

    const bool seesAll = (flags & XF_SeesAll) != 0;
    for (int32_t index : g_AgentManager->SlotList()) {
        const CAgent* target = g_AgentManager->GetAgent(index);
        if (!target || target == owner || IsDead(*target) || IsHidden(*target))
            continue;
        // Unless the owner sees all, only party members and hostile agents are worth listing.
        if (!seesAll && !(target->StateFlags & SF_PartyMember) && !Hostile(*owner, *target))
            continue;
        // The list is searched as it grows, so an index that turns up twice among the slots takes
        // one place.
        if (!InSight(*owner, *target) || Contains(SeenList(), index))
            continue;
        Seen[SeenCount++] = index;
        // With all 16 places taken the rest of the slots go unchecked, so slot order decides who
        // is listed.
        if (SeenCount == kSightSlots)
            break;
    }

    const std::span<const int32_t> before(old, size_t(oldCount));
    if (flags & kSightEventBit)
        for (int32_t index : SeenList())
            if (!Contains(before, index) && IsListed(index))
                Raise(g_AgentSeams.npcSighted, owner->Index, index);

    // An agent back in sight leaves the memory, which keeps the two lists apart.
    kept = 0;
    for (int32_t i = 0; i < MemoryCount; ++i)
        if (!IsSeen(Memory[i].index))
            Memory[kept++] = Memory[i];
    MemoryCount = kept;

    if (flags & kSightMemoryBit)
        for (int32_t index : before) {
            const CAgent* lost = g_AgentManager->GetAgent(index);
            // The dead and the gone are neither reported as lost nor remembered.
            if (!lost || IsDead(*lost) || IsSeen(index))
                continue;
            if ((flags & kSightEventBit) && IsListed(index))
                Raise(g_AgentSeams.npcLostSight, owner->Index, index);
            // Added after the ageing above, so a new entry starts with its full time.
            Remember(index);
        }
}

// An index already present keeps its remaining time; it is not renewed.
void CAgentSight::Remember(int32_t index)
{
    if (IsRemembered(index))
        return;
    if (MemoryCount < kSightSlots) {
        Memory[MemoryCount++] = {index, MemoryTime};
        return;
    }
    // With the memory full, the entry closest to expiry gives way; on a tie the first one does.
    int32_t least = 0;
    for (int32_t i = 1; i < MemoryCount; ++i)
        if (Memory[i].timeLeft < Memory[least].timeLeft)
            least = i;
    Memory[least] = {index, MemoryTime};
}

bool CAgentSight::IsSeen(int32_t index) const
{
    return Contains(SeenList(), index);
}

bool CAgentSight::IsRemembered(int32_t index) const
{
    for (int32_t i = 0; i < MemoryCount; ++i)
        if (Memory[i].index == index)
            return true;
    return false;
}

// Applies the same filters as the sight pass, but also requires both agents to be on the same map.
bool CAgentSight::CanSeeEnemy(int32_t index) const
{
    const CAgent* owner = agent;
    const CAgent* target = g_AgentManager && owner ? g_AgentManager->GetAgent(index) : nullptr;
    if (!target || target->CurrentMap != owner->CurrentMap)
        return false;
    if (target == owner || IsDead(*target) || IsHidden(*target))
        return false;
    if (!(owner->ExtraFlags & XF_SeesAll) && !Hostile(*owner, *target) && !(target->StateFlags & SF_PartyMember))
        return false;
    return InSight(*owner, *target);
}

// Unlike the enemy test, this accepts dead and friendly targets.
bool CAgentSight::CanSeeAgent(int32_t index) const
{
    const CAgent* owner = agent;
    const CAgent* target = g_AgentManager && owner ? g_AgentManager->GetAgent(index) : nullptr;
    if (!target || target->CurrentMap != owner->CurrentMap || target == owner || IsHidden(*target))
        return false;
    return InSight(*owner, *target);
}

void CAgentSight::ForgetAll()
{
    if (agent && (agent->ExtraFlags & kSightMemoryBit))
        RaiseLostForAll();
    SeenCount = MemoryCount = 0;
}

// Entries beyond 16 are cut off; no events are raised and the memory stays as it is.
void CAgentSight::SetSeen(std::span<const int32_t> indices)
{
    SeenCount = int32_t(std::min(indices.size(), size_t(kSightSlots)));
    std::copy(indices.begin(), indices.begin() + SeenCount, Seen);
}

void CAgentSight::Dump(char* text, size_t size) const
{
    if (!size)
        return;
    text[0] = 0;
    size_t used = 0;
    const auto append = [&](const char* format, const char* value) {
        if (used < size) {
            // snprintf returns the length it wanted, not what fitted, hence the clamp. With size
            // 8, "Seen -" uses 6 and "Bob," would reach 10, so used stops at 7 and later appends
            // add nothing.
            const int wrote = std::snprintf(text + used, size - used, format, value);
            if (wrote > 0)
                used = std::min(size - 1, used + size_t(wrote));
        }
    };
    const auto name = [](int32_t index) {
        const CAgent* other = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
        return other ? other->m_name.c_str() : "";
    };
    append("%s", "Seen -");
    for (int32_t index : SeenList())
        append("%s,", name(index));
    append("%s", "\nMemory -");
    for (int32_t i = 0; i < MemoryCount; ++i)
        append("%s,", name(Memory[i].index));
}

/*
 * Decides whether a fighter's target can be struck and closes in when asked. Targets that are not
 * promoted are left to the base class; promoted ones need an unblocked line and a footprint
 * distance within their own class's range. An approach runs, keeps a path already under way, and
 * otherwise heads for a free cell near where the target's current move ends.
 */
#include "agents/PartyFight.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "world/CellManager.h"

namespace {

// A party member's reach per step of its target's fight range.
constexpr int32_t kPartyFightRangePixels = 64;
constexpr uint32_t kPartyFightFreeMask = 0x13;

} // namespace

int32_t CPartyFight::IsTargetInReach(int32_t ignored)
{
    CAgent* owner = agent;
    CAgent* other = target >= 0 ? RefreshTarget() : nullptr;
    if (!owner || !other)
        return 0;
    if (!other->IsPromoted())
        return CAgentFight::IsTargetInReach(ignored);
    if (g_CellManager &&
        g_CellManager->IsLineBlocked(owner->TrueX(), owner->TrueY(), other->TrueX(), other->TrueY(), kMoveBlocked))
        return 0;
    const int32_t d = FootprintDistance(*owner, *other, 1410065407);
    if (d < 0)
        return CAgentFight::IsTargetInReach(ignored);
    const int32_t range = other->GetClass() ? other->GetClass()->fightRange : 1;
    // The limit is inclusive: a fightRange of 2 reaches a distance of 128 but not 129.
    return d <= range * kPartyFightRangePixels ? 1 : 0;
}

int32_t CPartyFight::ApproachTarget()
{
    CAgent* owner = agent;
    CAgent* other = RefreshTarget();
    if (!owner || !other)
        return 0;
    owner->SetRunning(1, 0);
    // Returning here avoids planning anew on each call while the NPC still has a path.
    if (auto* npc = dynamic_cast<CNpc*>(owner); npc && npc->HasPath())
        return 1;
    int32_t x = MoveEndX(*other);
    int32_t y = MoveEndY(*other);
    if (!g_CellManager || !g_CellManager->FindFreeCell(&x, &y, kPartyFightFreeMask, owner->TrueX(), owner->TrueY(), 1))
        return 0;
    if (!owner->MoveTo(CellU(x, y), CellV(y)))
        return 0;
    owner->StateFlags |= SF_Walking;
    return 1;
}

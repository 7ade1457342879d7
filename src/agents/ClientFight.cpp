/*
 * Steps one agent's side of a fight on each Update: it counts down the attack delay, drops a
 * dying, dead or vanished target, swings when the target is in reach and otherwise walks closer.
 * SetClientTarget chooses the target from outside, and the other methods look it up afresh through
 * RefreshTarget.
 */
#include "agents/ClientFight.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "world/CellManager.h"

#include <cmath>

namespace {

constexpr uint32_t kClientFightFreeMask = 17;

} // namespace

int32_t CClientFight::Update()
{
    if (attackDelay > 0)
        --attackDelay;
    CAgent* owner = agent;
    if (!owner)
        return kFightOver;
    // A step under way is finished first, before target or reach are looked at.
    if (owner->Walkcount > 0)
        return kFightWalk;
    if (target == -1)
        return kFightOver;
    CAgent* other = RefreshTarget();
    if (!other || (other->StateFlags & (SF_Dying | SF_Dead))) {
        target = -1;
        return kFightOver;
    }
    if (owner->Synchparameter & 1)
        return kFightWalk;
    if (IsTargetInReach(0)) {
        if (attackDelay == 0)
            Attack();
        return kFightBusy;
    }
    if (ApproachTarget() == 1)
        return kFightWalk;
    target = -1;
    return kFightOver;
}

int32_t CClientFight::ApproachTarget()
{
    CAgent* owner = agent;
    CAgent* other = RefreshTarget();
    if (!owner || !other)
        return 0;
    auto* npc = dynamic_cast<CNpc*>(owner);
    // Keeps a path already being followed instead of searching for a new one.
    if (owner->PriorityRing == 1 && npc && npc->HasPath())
        return 1;
    // Aims ahead of a walking target: a Walkcount of 4 with a CellDx of 2.5 adds 10 to x, and a
    // standing target adds nothing.
    int32_t x = other->X + other->Mx + int32_t(std::lround(other->Walkcount * other->CellDx));
    int32_t y = other->Y + other->My + int32_t(std::lround(other->Walkcount * other->CellDy));
    if (!g_CellManager ||
        !g_CellManager->FindFreeCell(&x, &y, kClientFightFreeMask, owner->TrueX(), owner->TrueY(), 1))
        return 0;
    if (!owner->MoveTo(CellU(x, y), CellV(y)))
        return 0;
    if (owner->StateFlags & SF_PartyMember)
        owner->StateFlags |= SF_Walking;
    return 1;
}

void CClientFight::Attack()
{
    CAgent* owner = agent;
    if (!owner)
        return;
    // Set before the early returns, so an owner that shows no swing still waits out its delay.
    attackDelay = owner->ClassValues.FightSpeed;
    auto* npc = dynamic_cast<CNpc*>(owner);
    if (!npc || !owner->IsPromoted())
        return;
    if (npc->HasPath())
        npc->ClearPath();
    if (!npc->m_visualizer || npc->m_actionSequence)
        return;
    CAgent* other = RefreshTarget();
    if (other && other->IsPromoted())
        npc->FaceAgent(*other);
    StartAttackSequence(*npc, kActionFight, kCallbackMiddle, CompleteHit, THitRecord{0, -1, 0, 0, target});
}

void CClientFight::SetClientTarget(int32_t newTarget)
{
    // The same target named again allows a swing at once. A new target drops the old path instead,
    // as ApproachTarget might otherwise go on following it.
    if (newTarget == target) {
        attackDelay = 0;
        return;
    }
    if (auto* npc = dynamic_cast<CNpc*>(agent); npc && npc->IsPromoted() && npc->HasPath())
        npc->ClearPath();
    target = newTarget;
}

/*
 * Decides once per step what the members of a group do. The base Process rebuilds the Enemies
 * table from the members' sights and then passes each usable member to ProcessMember; fighting
 * kinds choose an enemy there and step or start a fight, raising TargetedBy so that members later
 * in the same pass see the choice. Movement is local: candidate cells around a member are scored
 * and the lowest allowed one is taken. The talking and patrol kinds replace Process and send
 * members between Spots, with Pause counting the steps between rounds.
 */
#include "behaviour/GroupBehaviour.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "behaviour/AgentGroup.h"
#include "behaviour/BehaviourSteps.h"
#include "core/RandomTable.h"
#include "world/CellManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Cell flags that stop a group step, and a random step.
constexpr uint32_t kGroupStepMask = 0x13;
// Adds the 0x4 bit to the ordinary mask, so random steps avoid some cells that purposeful ones may
// enter.
constexpr uint32_t kGroupRandomStepMask = 0x17;
// The cell flags the clutter of a cell counts.
constexpr uint32_t kGroupClutterFlags = 0x11;
// Members with a sight remember agents that leave it.
constexpr uint32_t kGroupRememberFlag = 0x800000;

CAgent* GroupAgent(int32_t index)
{
    return g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
}

int32_t GroupCellDistance(const CAgent& a, int32_t u, int32_t v)
{
    return CellDistance(a.CellX(), a.CellY(), u, v);
}

// A step as walking starts one: the requested direction, the walk action,
// the step and the reserved cell.
void GroupStartStep(CAgent& agent, int32_t direction)
{
    agent.SetDirection(direction);
    agent.SetWalkAction();
    if (auto* npc = dynamic_cast<CNpc*>(&agent))
        npc->StartStep();
    agent.UpdateReservedCell();
}

bool GroupCanStep(const CAgent& agent, int32_t direction, uint32_t mask)
{
    return g_CellManager && g_CellManager->CanStep(agent.CellX(), agent.CellY(), direction, mask);
}

// The busy mark of the member's reserved cell.
void GroupMarkReservedCell(const CAgent& agent, bool on)
{
    const int32_t u = CellU(agent.OldCellX, agent.OldCellY), v = CellV(agent.OldCellY);
    if (!g_CellManager || !ValidCell(u, v))
        return;
    uint16_t& flags = g_CellManager->CellAt(u, v).flags;
    flags = on ? uint16_t(flags | kMoveMarked) : uint16_t(flags & ~kMoveMarked);
}

// The lowest score below the current cell's among the first `directions`
// directions whose step is allowed, first of equals; -1 none.
int32_t GroupBestDirection(const CAgent& agent, int32_t directions,
                           const std::function<double(int32_t, int32_t)>& score)
{
    const int32_t u = agent.CellX(), v = agent.CellY();
    // Starting from the score of the member's own cell makes -1 mean that it stands in a local
    // minimum or that the better cells are barred.
    double best = score(u, v);
    int32_t chosen = -1;
    for (int32_t d = 0; d < directions; ++d) {
        const double s = score(u + kStepDirections[d].du, v + kStepDirections[d].dv);
        // The score is compared first, so the cell manager is asked just about directions that
        // would be an improvement.
        if (s < best && GroupCanStep(agent, d, kGroupStepMask)) {
            best = s;
            chosen = d;
        }
    }
    return chosen;
}

int32_t GroupRandom100()
{
    return Rand() % 100;
}

} // namespace

// ---------------------------------------------------------------- base

CGroupBehaviour::CGroupBehaviour(CAgentGroup& group) : Number(group.Number), m_group(group) {}

// Unknown kinds fall back to the stupid behaviour, so the result is never null and a group can
// rely on having one.
std::unique_ptr<CGroupBehaviour> CGroupBehaviour::Make(int32_t kind, CAgentGroup& group)
{
    switch (kind) {
    case kGroupSurround:
        return std::make_unique<CSurroundGroupBehaviour>(group);
    case kGroupLockup:
        return std::make_unique<CLockupGroupBehaviour>(group);
    case kGroupAmbush:
        return std::make_unique<CAmbushGroupBehaviour>(group);
    case kGroupWar:
        return std::make_unique<CWarGroupBehaviour>(group);
    case kGroupTalking:
        return std::make_unique<CTalkingGroupBehaviour>(group);
    case kGroupPatrol:
        return std::make_unique<CPatrolGroupBehaviour>(group);
    default:
        return std::make_unique<CStupidGroupBehaviour>(group);
    }
}

// The agent's own Group and GroupIndex must confirm the list entry; a stale entry gives null. Null
// does not shorten the list, so MemberCount may exceed the number of usable members and each loop
// has to test the result.
CAgent* CGroupBehaviour::Member(int32_t position) const
{
    if (position < 0 || position >= m_group.MemberCount())
        return nullptr;
    CAgent* agent = GroupAgent(m_group.Members()[size_t(position)]);
    if (!agent || agent->GroupIndex == -1 || agent->Group != Number)
        return nullptr;
    return agent;
}

int32_t CGroupBehaviour::MemberCount() const
{
    return m_group.MemberCount();
}

bool CGroupBehaviour::AnyMemberPromoted() const
{
    for (int32_t p = 0; p < MemberCount(); ++p)
        if (const CAgent* agent = Member(p); agent && agent->IsPromoted())
            return true;
    return false;
}

bool CGroupBehaviour::IsActive()
{
    return AnyMemberPromoted();
}

// Sorts a member into one of three cases: passed over, free to act, or ending the step for the
// whole group. The action sequence is tested before the fight, so a fighting member in the middle
// of a sequence ends the step rather than being skipped.
CGroupBehaviour::TMemberState CGroupBehaviour::MemberState(const CAgent& agent)
{
    if (!agent.IsPromoted() || !HasVisual(agent) || agent.Walkcount != 0)
        return TMemberState::Skip;
    // The static_cast depends on the HasVisual test above, which holds for a CNpc alone.
    if (static_cast<const CNpc&>(agent).m_actionSequence)
        return TMemberState::EndStep;
    if (agent.m_fight || (agent.StateFlags & SF_Dead) || (agent.ExtraFlags & XF_Frozen) || agent.Locked != 0 ||
        agent.CurrentDialog != -1)
        return TMemberState::Skip;
    return TMemberState::Use;
}

void CGroupBehaviour::Process()
{
    // Runs before the enemies are collected, so an IsActive that reads EnemyCount sees the count
    // of the previous pass. A fighting group therefore gets one more pass after its last promoted
    // member is gone, and that pass empties the table.
    if (!IsActive())
        return;
    CollectEnemies();
    for (int32_t p = 0; p < MemberCount(); ++p) {
        CAgent* agent = Member(p);
        if (!agent)
            continue;
        const TMemberState state = MemberState(*agent);
        // Members earlier in the list have already acted; those after this one wait for a later
        // step.
        if (state == TMemberState::EndStep)
            return;
        if (state == TMemberState::Use)
            ProcessMember(*agent);
    }
}

// Hostility is asked from the member's side towards the other. Invisible, shadowed and dead agents
// do not count even while a sight still lists them.
bool CGroupBehaviour::IsCountableEnemy(const CAgent& member, int32_t index) const
{
    const CAgent* other = GroupAgent(index);
    return other && AlignmentsHostile(member.m_alignment, other->m_alignment) &&
           !(other->ExtraFlags & (XF_Invisible | XF_InShadows)) && !(other->StateFlags & SF_Dead);
}

void CGroupBehaviour::CountEnemy(int32_t index, int32_t fightTarget)
{
    for (int32_t i = 0; i < EnemyCount; ++i) {
        if (Enemies[i].Index != index)
            continue;
        ++Enemies[i].SeenBy;
        if (index == fightTarget)
            ++Enemies[i].TargetedBy;
        return;
    }
    // Once the slots are full further enemies are dropped, so EnemyCount stays within the array.
    if (EnemyCount < kGroupEnemySlots)
        Enemies[EnemyCount++] = TEnemy{index, 1, 0};
}

// Rebuilds the table from nothing, which also resets the TargetedBy values raised during the last
// pass. Each promoted member with a sight makes at most two reports: the first countable enemy it
// sees and the first it remembers. SeenBy thus counts reports, and one member can add two for the
// same enemy.
void CGroupBehaviour::CollectEnemies()
{
    EnemyCount = 0;
    for (int32_t p = 0; p < MemberCount(); ++p) {
        const CAgent* member = Member(p);
        if (!member || !member->IsPromoted() || !HasVisual(*member) || !member->m_sight)
            continue;
        const int32_t fightTarget = member->m_fight ? member->m_fight->target : -1;
        const CAgentSight& sight = *member->m_sight;
        for (const int32_t seen : sight.SeenList())
            if (IsCountableEnemy(*member, seen)) {
                CountEnemy(seen, fightTarget);
                break;
            }
        for (int32_t m = 0; m < sight.MemoryCount && m < kSightSlots; ++m)
            if (IsCountableEnemy(*member, sight.Memory[m].index)) {
                CountEnemy(sight.Memory[m].index, fightTarget);
                break;
            }
    }
}

bool CGroupBehaviour::SeesOrRemembers(const CAgent& agent, int32_t index)
{
    return agent.m_sight && (agent.m_sight->IsSeen(index) || agent.m_sight->IsRemembered(index));
}

// Smaller means nearer to the group as a whole: others 3 and 5 cells away give 8. The member
// itself is left out, since its distance to the candidate cell says nothing about the group.
double CGroupBehaviour::SumDistance(const CAgent& agent, int32_t u, int32_t v) const
{
    double sum = 0;
    for (int32_t p = 0; p < MemberCount(); ++p)
        if (const CAgent* other = Member(p); other && other != &agent)
            sum += GroupCellDistance(*other, u, v);
    return sum;
}

// Rates the 5 by 5 block around a cell without its centre. The masked flag value itself is the
// weight, so 0x1 adds 1 and 0x10 adds 16, and the four corners count double: 0x10 in a corner adds
// 32. Low scores mean open ground.
double CGroupBehaviour::ClutterScore(int32_t u, int32_t v)
{
    double score = 0;
    for (int32_t dv = -2; dv <= 2; ++dv)
        for (int32_t du = -2; du <= 2; ++du) {
            if (du == 0 && dv == 0)
                continue;
            const int32_t cu = u + du, cv = v + dv;
            // Outside the grid counts as blocked.
            const uint32_t flags =
                g_CellManager && ValidCell(cu, cv) ? g_CellManager->CellAt(cu, cv).flags : uint32_t(kCellBlocked);
            const bool corner = std::abs(du) == 2 && std::abs(dv) == 2;
            score += double(flags & kGroupClutterFlags) * (corner ? 2 : 1);
        }
    return score;
}

// Falls as the nearest other member gets farther away, 0.25 at distance 4 and 0.2 at 5, so
// minimising it spreads the group. Without other members the result is practically zero, and a
// shared cell gives infinity.
double CGroupBehaviour::Crowding(const CAgent& agent, int32_t u, int32_t v) const
{
    double nearest = double(std::numeric_limits<uint32_t>::max());
    for (int32_t p = 0; p < MemberCount(); ++p)
        if (const CAgent* other = Member(p); other && other != &agent)
            nearest = std::min(nearest, double(GroupCellDistance(*other, u, v)));
    return 1.0 / nearest;
}

// False means that no step was started, so the caller still has to give the agent something to do.
bool CGroupBehaviour::MoveAlongGradient(CAgent& agent, const TScore& score)
{
    const int32_t d = GroupBestDirection(agent, 16, score);
    if (d < 0)
        return false;
    GroupStartStep(agent, d);
    return true;
}

bool CGroupBehaviour::MoveToRange(CAgent& agent, int32_t enemy, int32_t range) const
{
    const CAgent* target = GroupAgent(enemy);
    if (!target)
        return false;
    const int32_t eu = target->CellX(), ev = target->CellY();
    // The gap to the wanted range dominates, while crowding mostly separates cells of equal gap.
    // For range 6, a cell 8 from the enemy with the nearest member 2 away scores 2.5 and beats the
    // present cell 9 from the enemy at 3.25. Just the first 8 directions are tried, against 16 in
    // MoveAlongGradient.
    const int32_t d = GroupBestDirection(agent, 8, [&](int32_t u, int32_t v) {
        return Crowding(agent, u, v) + std::abs(CellDistance(u, v, eu, ev) - range);
    });
    if (d < 0)
        return false;
    GroupStartStep(agent, d);
    return true;
}

void CGroupBehaviour::RandomStep(CAgent& agent)
{
    // The unsigned cast keeps the start within 0 to 15 for a negative random value. Half the
    // circle is tried from there: a start of 12 covers 12 to 15 and then 0 to 3.
    const int32_t start = int32_t(uint32_t(NextTableRandom()) % 16);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t d = (start + i) % 16;
        if (GroupCanStep(agent, d, kGroupRandomStepMask)) {
            GroupStartStep(agent, d);
            return;
        }
    }
    AgentAct::StandStill(agent);
}

// Missing members are passed over and do not hold the answer back. Callers use it to stop
// spreading out once there is enough room.
bool CGroupBehaviour::AllOthersAtLeast(const CAgent& agent, int32_t distance) const
{
    if (MemberCount() == 1)
        return true;
    for (int32_t p = 0; p < MemberCount(); ++p)
        if (const CAgent* other = Member(p);
            other && other != &agent && GroupCellDistance(*other, agent.CellX(), agent.CellY()) < distance)
            return false;
    return true;
}

void CGroupBehaviour::FaceNearestMember(CAgent& agent) const
{
    const CAgent* nearest = nullptr;
    int32_t best = 0;
    for (int32_t p = 0; p < MemberCount(); ++p) {
        const CAgent* other = Member(p);
        if (!other || other == &agent)
            continue;
        const int32_t d = GroupCellDistance(*other, agent.CellX(), agent.CellY());
        if (!nearest || d < best) {
            nearest = other;
            best = d;
        }
    }
    // Promotion is tested after the choice: if the nearest member is not promoted the agent does
    // not turn, even if a promoted one stands a little farther off. Of equally near members the
    // first in the list is chosen.
    if (nearest && nearest->IsPromoted() && agent.IsPromoted())
        AgentAct::FaceAgent(agent, nearest->Index);
}

// ---------------------------------------------------------------- unused routines

bool CGroupBehaviour::AllWithin(int32_t distance) const
{
    if (MemberCount() == 1)
        return true;
    for (int32_t p = 0; p < MemberCount(); ++p) {
        const CAgent* a = Member(p);
        // Starting q after p compares each pair once; testing a in the loop condition skips the
        // row of a missing member.
        for (int32_t q = p + 1; a && q < MemberCount(); ++q)
            if (const CAgent* b = Member(q); b && GroupCellDistance(*b, a->CellX(), a->CellY()) > distance)
                return false;
    }
    return true;
}

void CGroupBehaviour::StandStillAt(int32_t position)
{
    if (CAgent* agent = Member(position))
        AgentAct::StandStill(*agent);
}

void CGroupBehaviour::SpecialOrStand(CAgent& agent)
{
    if (HasSpecialAction(agent))
        AgentAct::PlayAction(agent, kActionSpecial, 1);
    else
        AgentAct::StandStill(agent);
}

// One draw decides among three outcomes. With walkChance 60, 0 to 9 plays the special action, 10
// to 59 walks and 60 to 99 stands, so the walking share is walkChance minus 10.
void CGroupBehaviour::IdleDraw(CAgent& agent, int32_t walkChance)
{
    const int32_t r = GroupRandom100();
    if (r < 10)
        SpecialOrStand(agent);
    else if (r < walkChance)
        RandomStep(agent);
    else
        AgentAct::StandStill(agent);
}

// ---------------------------------------------------------------- fighting kinds

bool CFightingGroupBehaviour::IsActive()
{
    // The count from the previous pass keeps the group running until CollectEnemies has had a
    // chance to clear it.
    return EnemyCount > 0 || AnyMemberPromoted();
}

// Works down a ladder and stops at the first rung that fits: no enemy, outnumbered, a lone enemy
// reported once, something in sight or memory, and finally gathering. The order matters, because a
// group that is outnumbered spreads out even when this member could fight.
void CFightingGroupBehaviour::ProcessMember(CAgent& agent)
{
    if (agent.m_sight)
        agent.ExtraFlags |= kGroupRememberFlag;
    if (EnemyCount == 0) {
        agent.StateFlags &= ~uint32_t(SF_FightMode);
        if (Runs())
            AgentAct::SetRunning(agent, 0, 0);
        Quiet(agent);
        return;
    }
    agent.StateFlags |= SF_FightMode;
    if (Runs())
        AgentAct::SetRunning(agent, 1, 1);
    // Steps towards the smallest summed distance to the others. A member already at the best
    // reachable cell stands still in a war group and may play its special action in the other
    // kinds.
    const auto gather = [&] {
        if (MoveAlongGradient(agent, [&](int32_t u, int32_t v) { return SumDistance(agent, u, v); }))
            return;
        if (IsWar())
            AgentAct::StandStill(agent);
        else
            SpecialOrStand(agent);
    };
    // Outnumbered: spread out where the ground is clear.
    if (EnemyCount >= MemberCount() && !IsWar()) {
        // Equal numbers count as outnumbered, so three members facing three enemies spread out.
        // The member's own mark is lifted first so that its reservation does not weigh on the
        // scores or step tests; if no step follows it has to be put back, while a started step
        // updates the reserved cell itself.
        GroupMarkReservedCell(agent, false);
        if (!MoveAlongGradient(agent, ClutterScore)) {
            GroupMarkReservedCell(agent, true);
            AgentAct::StandStill(agent);
        }
        return;
    }
    // A lone enemy only this member knows of: fetch the others first.
    if (EnemyCount == 1 && Enemies[0].SeenBy == 1 && SeesOrRemembers(agent, Enemies[0].Index)) {
        gather();
        return;
    }
    if (agent.m_sight && (agent.m_sight->SeenCount > 0 || agent.m_sight->MemoryCount > 0)) {
        // The sight may hold friends or uncounted agents only. The choice can then be -1, and the
        // member gets no order in this step.
        const int32_t chosen = ChooseEnemy(agent);
        if (chosen >= 0)
            ActOnEnemy(agent, Enemies[chosen]);
        return;
    }
    gather();
}

int32_t CFightingGroupBehaviour::ChooseEnemy(const CAgent& agent) const
{
    return MostAttended(agent, false);
}

// Picks, among the enemies this member knows, the one most members already target, which
// concentrates the group. Later entries win ties: TargetedBy 1, 2, 2 gives entry 2. With bySight a
// tie also needs at least as many reports, so SeenBy 1, 3, 2 gives entry 1.
int32_t CFightingGroupBehaviour::MostAttended(const CAgent& agent, bool bySight) const
{
    int32_t best = -1;
    for (int32_t i = 0; i < EnemyCount; ++i) {
        if (!SeesOrRemembers(agent, Enemies[i].Index))
            continue;
        if (best < 0 || Enemies[i].TargetedBy > Enemies[best].TargetedBy) {
            best = i;
            continue;
        }
        if (Enemies[i].TargetedBy == Enemies[best].TargetedBy &&
            (!bySight || Enemies[i].SeenBy >= Enemies[best].SeenBy))
            best = i;
    }
    return best;
}

int32_t CFightingGroupBehaviour::TakeRange(CAgent& agent, int32_t enemy) const
{
    // Wider ranges come first. A failed try leaves the member in place, so each range is judged
    // from the same cell, and 0 means that none offered a better cell.
    for (const int32_t range : {6, 5, 4, 3})
        if (MoveToRange(agent, enemy, range))
            return range;
    return 0;
}

// Moves away from the nearest member when one is closer than 4 cells; otherwise, or when no step
// helps, one draw in ten plays the special action.
void CFightingGroupBehaviour::GatherOrIdle(CAgent& agent)
{
    if (!AllOthersAtLeast(agent, 4) &&
        MoveAlongGradient(agent, [&](int32_t u, int32_t v) { return Crowding(agent, u, v); }))
        return;
    if (GroupRandom100() < 10)
        SpecialOrStand(agent);
    else
        AgentAct::StandStill(agent);
}

void CStupidGroupBehaviour::ActOnEnemy(CAgent& agent, TEnemy& enemy)
{
    const int32_t range = TakeRange(agent, enemy.Index);
    // A step towards range 6 or 5 is enough for this pass. With 4, 3 or no step at all the member
    // goes on to fight.
    if (range == 6 || range == 5)
        return;
    ++enemy.TargetedBy;
    AgentAct::StartFight(agent, enemy.Index, 0);
}

void CStupidGroupBehaviour::Quiet(CAgent& agent)
{
    // Spreads out until the others are at least 16 cells away, then idles with a 50 in 100 chance
    // to wander.
    if (!AllOthersAtLeast(agent, 16) &&
        MoveAlongGradient(agent, [&](int32_t u, int32_t v) { return Crowding(agent, u, v); }))
        return;
    IdleDraw(agent, 60);
}

void CSurroundGroupBehaviour::Process()
{
    CFightingGroupBehaviour::Process();
    // Renews the placement moves for the next encounter. It stands after the base pass so that it
    // sees the fresh enemy count.
    if (EnemyCount == 0)
        SurroundCount = 0;
}

void CSurroundGroupBehaviour::ActOnEnemy(CAgent& agent, TEnemy& enemy)
{
    // The moves are a budget for the whole group, and a try that finds no step uses one up too. As
    // soon as one member targets the enemy the rest stop placing themselves and attack it.
    if (SurroundCount < kPlacementMoves && enemy.TargetedBy == 0) {
        TakeRange(agent, enemy.Index);
        ++SurroundCount;
        return;
    }
    ++enemy.TargetedBy;
    AgentAct::StartFight(agent, enemy.Index, 0);
}

// Has a side effect: when the previous pass ended without enemies, the lockup is made available
// again for the next fight.
bool CLockupGroupBehaviour::IsActive()
{
    if (EnemyCount > 0)
        return true;
    LockupStarted = 0;
    return AnyMemberPromoted();
}

void CLockupGroupBehaviour::ActOnEnemy(CAgent& agent, TEnemy& enemy)
{
    ++enemy.TargetedBy;
    // Just the first attacker of an encounter gets the lockup tactic; those after it, and the same
    // member later on, fight with tactic 0.
    if (LockupStarted == 0) {
        AgentAct::StartFight(agent, enemy.Index, kLockupTactic);
        LockupStarted = 1;
    } else {
        AgentAct::StartFight(agent, enemy.Index, 0);
    }
}

void CAmbushGroupBehaviour::ActOnEnemy(CAgent& agent, TEnemy& enemy)
{
    ++enemy.TargetedBy;
    AgentAct::StartFight(agent, enemy.Index, 0);
}

void CAmbushGroupBehaviour::Quiet(CAgent& agent)
{
    // Needs less room than the stupid kind, 10 cells instead of 16, and wanders on 10 draws in
    // 100.
    if (!AllOthersAtLeast(agent, 10) &&
        MoveAlongGradient(agent, [&](int32_t u, int32_t v) { return Crowding(agent, u, v); }))
        return;
    IdleDraw(agent, 20);
}

// Takes the enemy with the fewest attackers, so the group spreads over its targets instead of
// concentrating. Ties go to the one with fewer reports, then to the later entry: TargetedBy 1, 0,
// 0 with SeenBy 1, 2, 1 gives entry 2. The member's own sight plays no part, so it may be sent
// against an enemy that others reported.
int32_t CWarGroupBehaviour::ChooseEnemy(const CAgent& /*agent*/) const
{
    int32_t best = -1;
    for (int32_t i = 0; i < EnemyCount; ++i)
        if (best < 0 || Enemies[i].TargetedBy < Enemies[best].TargetedBy ||
            (Enemies[i].TargetedBy == Enemies[best].TargetedBy && Enemies[i].SeenBy <= Enemies[best].SeenBy))
            best = i;
    return best;
}

void CWarGroupBehaviour::ActOnEnemy(CAgent& agent, TEnemy& enemy)
{
    ++enemy.TargetedBy;
    AgentAct::StartFight(agent, enemy.Index, 0);
}

void CWarGroupBehaviour::Quiet(CAgent& agent)
{
    // Of 100 draws 95 end here standing. The second draw below lets 2 in 100 of the rest step, so
    // a member with enough room wanders about once in 1000 steps.
    if (GroupRandom100() >= 5) {
        AgentAct::StandStill(agent);
        return;
    }
    if (!AllOthersAtLeast(agent, 10) &&
        MoveAlongGradient(agent, [&](int32_t u, int32_t v) { return Crowding(agent, u, v); }))
        return;
    if (GroupRandom100() < 2)
        RandomStep(agent);
    else
        AgentAct::StandStill(agent);
}

// ---------------------------------------------------------------- spots

CSpotGroupBehaviour::CSpotGroupBehaviour(CAgentGroup& group, int32_t pauseSpread)
    : CGroupBehaviour(group), PauseSpread(pauseSpread)
{
}

bool CSpotGroupBehaviour::IsBusy(const CAgent& agent)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    return npc && (npc->m_actionSequence || npc->HasPath());
}

// Spots are the cells where the members stood at the first active step with at least two in the
// list. They are taken once and not refreshed, so members who join later share the existing ones
// and the number of spots can differ from the number of members.
bool CSpotGroupBehaviour::PrepareStep()
{
    if (!IsActive() || MemberCount() < 2)
        return false;
    if (Spots.empty())
        for (int32_t p = 0; p < MemberCount(); ++p)
            if (const CAgent* agent = Member(p))
                Spots.push_back(TSpot{agent->CellX(), agent->CellY()});
    return !Spots.empty();
}

void CTalkingGroupBehaviour::Process()
{
    if (!PrepareStep())
        return;
    const int32_t members = MemberCount();
    const int32_t spots = int32_t(Spots.size());
    if (Pause > 0) {
        for (int32_t p = 0; p < members; ++p) {
            CAgent* agent = Member(p);
            if (!agent)
                continue;
            // Returns before Pause is lowered, so the pause runs down just in steps where no
            // member is walking a path or playing a sequence.
            if (IsBusy(*agent))
                return;
            if (MemberState(*agent) == TMemberState::Use)
                FaceNearestMember(*agent);
        }
        --Pause;
        return;
    }
    // A random start gives each position a chance to be the one that walks in this round.
    const int32_t start = Rand() % members;
    int32_t k = start;
    bool walked = false;
    for (int32_t i = 0; i < members; ++i) {
        const int32_t position = (start + i) % members;
        const int32_t index = m_group.Members()[size_t(position)];
        if (g_AgentManager && index >= 0 && index < g_AgentManager->Count())
            k = (k + 1) % spots;
        CAgent* agent = Member(position);
        if (!agent)
            continue;
        if (IsBusy(*agent))
            return;
        if (MemberState(*agent) != TMemberState::Use)
            continue;
        // One walker per round is enough; members after it turn to their nearest neighbour.
        if (walked) {
            FaceNearestMember(*agent);
            continue;
        }
        int32_t s = Rand() % spots;
        // Draws again while the spot is k - 1. With 4 members, 4 spots and start 1, k has become
        // 2, so spot 1, the walker's own, is refused. With a single spot k is 0, so the loop ends
        // at once.
        while (s == k - 1)
            s = Rand() % spots;
        AgentAct::MoveTo(*agent, Spots[size_t(s)].Column, Spots[size_t(s)].Row);
        // Gives 16 to PauseSpread + 15 steps; a spread of 10 means 16 to 25. If nobody could walk,
        // Pause stays 0 and the next step tries again.
        Pause = Rand() % PauseSpread + 16;
        walked = true;
    }
}

void CPatrolGroupBehaviour::Process()
{
    if (!PrepareStep())
        return;
    const int32_t spots = int32_t(Spots.size());
    if (Pause > 0) {
        for (int32_t p = 0; p < MemberCount(); ++p) {
            CAgent* agent = Member(p);
            if (!agent)
                continue;
            if (IsBusy(*agent))
                return;
            if (MemberState(*agent) == TMemberState::Use)
                AgentAct::StandStill(*agent);
        }
        --Pause;
        return;
    }
    // Counts the members found, including those who cannot walk now, so that each keeps its place
    // in the rotation.
    int32_t met = 0;
    for (int32_t p = 0; p < MemberCount(); ++p) {
        CAgent* agent = Member(p);
        if (!agent)
            continue;
        ++met;
        // A fighting, frozen or dead member is passed before the busy test, so it does not hold up
        // the others.
        if (!agent->IsPromoted() || !HasVisual(*agent) || agent->Walkcount != 0 || agent->m_fight ||
            (agent->StateFlags & SF_Dead) || (agent->ExtraFlags & XF_Frozen) || agent->Locked != 0)
            continue;
        // Leaves Rotation and Pause as they were, so the round is repeated and members already
        // sent get the same spots again.
        if (IsBusy(*agent))
            return;
        // With 3 spots and Rotation 0 the first three members get spots 1, 2 and 0; in the next
        // round they get 2, 0 and 1, so the members move round the spots in order.
        const TSpot& spot = Spots[size_t((Rotation + met) % spots)];
        AgentAct::MoveTo(*agent, spot.Column, spot.Row);
    }
    Rotation = (Rotation + 1) % spots;
    Pause = Rand() % PauseSpread + 16;
}

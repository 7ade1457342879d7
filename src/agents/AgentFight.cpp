/*
 * Runs an agent's fight from finding an enemy to landing the blow. LookForEnemy or another caller
 * reaches StartFight, which either points the existing fight at a new target or builds one whose
 * Init picks the tactic. Update then checks each frame whether the fight may go on and hands over
 * to the tactic. A promoted agent's Attack and Shoot only roll the damage and start an action
 * sequence; CompleteHit and CompleteShot apply the result later from a hit record. Agents are
 * looked up again by index at each stage, because a target can vanish or an agent object be
 * replaced between frames.
 */
#include "agents/AgentFight.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/ClientFight.h"
#include "agents/FightSeams.h"
#include "agents/FightTactics.h"
#include "agents/PartyFight.h"
#include "agents/Visualizer.h"
#include "core/RandomTable.h"
#include "graphics/ImageManager.h"
#include "platform/win32/WinUser.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "core/GameClock.h"
#include "core/StoryEvents.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Action slots of the class animations a fight uses.
constexpr int32_t kFightShootStillAction = 8;
// Shoot starts its sequence with this action, but accepts either shooting action as the stance to
// fire from.
constexpr int32_t kFightShootAction = 9;
// Game ticks before an agent looks for enemies on its own.
constexpr uint32_t kFightFirstTick = 100;
constexpr int32_t kFightInvisibilitySpell = 13;
constexpr int32_t kFightSwingSound = 2;
constexpr int32_t kFightShotSound = 6;
constexpr int32_t kFightObjectSwing = 7;
constexpr int32_t kFightCloseShot = 128;
constexpr int32_t kFightSwitchMargin = 192;
// The mark of a class's "special" action that makes it the fight's opening
// gesture.
constexpr uint32_t kActionFightGesture = 0x100;

// The weapon damage of a shot by an agent with character statistics, as
// the character rules roll it.
int32_t FightWeaponDamage(CAgent& owner)
{
    // The cast also gives null when the agent has no statistics, so both cases fall back to the
    // class's first damage value, without a spread.
    auto* character = dynamic_cast<CCharacterStatistics*>(owner.m_statistics.get());
    if (!character)
        return owner.ClassValues.DamageFirst;
    int32_t damage = 0;
    character->ComputeMeleeDamage(damage);
    return damage;
}

// A party member's shot costs stamina.
void FightSpendStamina(CAgent& member, int32_t points)
{
    // The IsCharacter test is what makes the static_cast below valid.
    if (!member.m_statistics || !member.m_statistics->IsCharacter())
        return;
    auto& character = static_cast<CCharacterStatistics&>(*member.m_statistics);
    // Stamina stops at 0, so an exhausted member can still shoot.
    character.Stamina = std::max(character.Stamina - points, 0);
}

// Returns null for a negative index or before the manager exists. Callers treat null as "that
// agent is gone".
CAgent* FightAgentAt(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

// An attacker shows itself: invisibility and hiding in shadows end.
void FightRevealAttacker(CAgent& attacker)
{
    if (attacker.ExtraFlags & XF_Invisible)
        FightAct::CancelInvisibility(attacker);
    if (attacker.ExtraFlags & XF_InShadows)
        FightAct::CancelShadows(attacker);
}

// Null when the agent is null or not a CNpc, so callers can test the result in place of the kind.
CNpc* FightNpc(CAgent* agent)
{
    return dynamic_cast<CNpc*>(agent);
}

// Hostility goes by the two alignments, not by who attacked whom.
bool FightHostile(const CAgent& a, const CAgent& b)
{
    return AlignmentsHostile(a.m_alignment, b.m_alignment);
}

// An agent without a sight component sees no enemy.
bool FightCanSeeEnemy(const CAgent& owner, int32_t index)
{
    return owner.m_sight && owner.m_sight->CanSeeEnemy(index);
}

// The leader is the party's member 0; the count is tested first so that an empty party has no
// leader.
bool FightIsLeader(const CAgent& agent)
{
    return g_PartyManager && g_PartyManager->MemberCount() > 0 && g_PartyManager->GetMemberAgent(0) == agent.Index;
}

// A random addition of 1 .. range (nothing without a range).
int32_t FightSpread(int32_t range)
{
    // A range of 4 adds 1 to 4, a range of 0 adds nothing and a negative range adds a flat 1,
    // which also keeps the modulo away from a zero divisor.
    return range != 0 ? 1 + (range > 0 ? int32_t(Rand() % uint32_t(range)) : 0) : 0;
}

// Party members keep the flag when a fight ends; for other agents it is cleared.
void FightLeaveFightMode(CAgent& agent)
{
    if (!(agent.StateFlags & SF_PartyMember))
        agent.StateFlags &= ~uint32_t(SF_FightMode);
}

// The launch point's image anchor: point 2 of a party member, 4 of others.
bool FightAnchorPoint(const CVisualizer& v, bool partyMember, int32_t* ax, int32_t* ay, int32_t* width)
{
    // On false the outputs are left untouched, and the caller keeps the shooter's own position as
    // the launch point.
    if (v.image < 0 || !v.imageData)
        return false;
    // Points are stored as x, y pairs, so point 2 is read from entries 4 and 5, and point 4 from
    // entries 8 and 9.
    const int32_t point = partyMember ? 2 : 4;
    *ax = v.imageData->points[point * 2];
    *ay = v.imageData->points[point * 2 + 1];
    *width = v.imageData->width;
    return true;
}

// The aim point at a target: its anchored position at its height, raised
// to the middle of its cube (or 64) when its visual shows an image.
void FightAimPoint(const CAgent& target, TFightProjectile& shot)
{
    shot.toX = target.TrueX();
    shot.toY = target.TrueY();
    shot.toZ = target.Height;
    // A target without a visible image is aimed at on its plain height.
    const auto* npc = dynamic_cast<const CNpc*>(&target);
    if (!npc || !npc->m_visualizer || npc->m_visualizer->image < 0)
        return;
    const CVisualizer& v = *npc->m_visualizer;
    // The cube index must be below the live count before it is used. An extent of 100 raises the
    // aim by 50.
    if (v.cube >= 0 && g_CubeManager && v.cube < g_CubeManager->LiveCount())
        shot.toZ += g_CubeManager->Cube(v.cube).extent / 2;
    else
        shot.toZ += 64;
}

// An attack's sequence owns the hit record until its callback takes it.
class CFightAttackSequence : public CActionSequence {
public:
    // A step whose callback is still set has not handed its record over, so the record is freed
    // here. The callback frees the record itself, so a step that has run must no longer have its
    // callback set, or the record would be deleted twice.
    ~CFightAttackSequence() override
    {
        for (int32_t i = 0; i < StepCount; ++i)
            if (steps[i].callback)
                delete static_cast<THitRecord*>(steps[i].data);
    }
};

} // namespace

// Ownership of the copied record goes to the step, then to the callback or the sequence's
// destructor. Any sequence the agent already holds would be replaced, so callers test for one
// first.
void StartAttackSequence(CNpc& npc, int32_t action, int32_t callbackAt, void (*callback)(void*, void*),
                         const THitRecord& hit)
{
    auto sequence = std::make_unique<CFightAttackSequence>();
    TActionStep step;
    step.Action = action;
    // The facing is read once here, so callers turn the agent towards its target before this call.
    step.Direction = npc.m_visualizer ? npc.m_visualizer->targetFacing : 0;
    step.CallbackAt = callbackAt;
    step.callback = callback;
    // The callbacks cast the void pointer back to CAgent*, so it has to be stored as CAgent* and
    // not as CNpc*, whose address may differ.
    step.argument = static_cast<CAgent*>(&npc);
    step.data = new THitRecord(hit);
    sequence->AddStep(step);
    // The raw pointer stays valid after the move, since only ownership changes hands. The agent
    // already owns the sequence when it starts.
    CActionSequence* started = sequence.get();
    npc.m_actionSequence = std::move(sequence);
    started->Start(&npc, FightClock());
}

const int32_t* FightClock()
{
    return ActionClock();
}

// ---- CAgentFight

CAgentFight::CAgentFight() = default;
// Defined here and not in the header, because destroying the tactic needs the complete CTactic
// type, which the header only declares.
CAgentFight::~CAgentFight() = default;

// The index is the lasting reference and the pointer only a cache, so it is looked up again before
// use and becomes null when the agent is gone.
CAgent* CAgentFight::RefreshTarget()
{
    targetAgent = FightAgentAt(target);
    return targetAgent;
}

// Leaves the component and its tactic in place; only the target and the fight mode go. StopFight
// is what destroys the component.
int32_t CAgentFight::EndFight()
{
    target = -1;
    targetAgent = nullptr;
    if (agent)
        FightLeaveFightMode(*agent);
    return kFightOver;
}

// Not virtual, so the client, party and plain fights that MakeFight builds all start through this
// same code.
void CAgentFight::Init(CAgent& owner, int32_t newTarget, int32_t tacticId)
{
    // The owner is set before SetTarget, which uses it to clear the path and to raise the attacked
    // event.
    agent = &owner;
    // A fresh fight has target -1, so starting with -1 counts as no change and leaves the tactic
    // unset; Update then ends such a fight.
    if (!SetTarget(newTarget))
        return;
    if (owner.IsPromoted() && owner.HasClassAction(kActionSpecial)) {
        auto* npc = FightNpc(&owner);
        const TVisualAction* special = npc && npc->m_visualizer ? npc->m_visualizer->Action(kActionSpecial) : nullptr;
        if (special && (special->parameter & kActionFightGesture))
            owner.PlayAction(kActionSpecial, 1);
    }
    // The leader's tactic depends only on whether the item flag is set, and the requested tactic
    // id is ignored. This branch returns before the fight mode flag is set below.
    if (FightIsLeader(owner)) {
        const bool ranged = (owner.StateFlags & SF_HoldsItem) != 0;
        attackKind = ranged ? kAttackRanged : kAttackMelee;
        tactic = MakeTactic(ranged ? 100 : 1, *this);
        return;
    }
    const TTacticAbilities abilities = TacticAbilitiesOf(owner);
    // Id 0 means no preference and picks either of the class's two tactics with even odds.
    if (tacticId == 0)
        tacticId = Rand() % 100 < 50 ? owner.Tactic1 : owner.Tactic2;
    const TTacticChoice choice = ChooseTactic(tacticId, abilities);
    attackKind = choice.attackKind;
    // A positive stance takes the item in hand, zero puts it away, and a negative one leaves the
    // flag as it is.
    if (choice.stance > 0)
        owner.StateFlags |= SF_HoldsItem;
    else if (choice.stance == 0)
        owner.StateFlags &= ~uint32_t(SF_HoldsItem);
    // A negative choice leaves the tactic null, which Update answers by leaving fight mode and
    // reporting the fight as over.
    if (choice.tactic >= 0) {
        tactic = MakeTactic(choice.tactic, *this);
        if (tactic && choice.guard)
            tactic->marks |= kTacticGuard;
    }
    owner.StateFlags |= SF_FightMode;
}

// Returns 1 for a changed index even if no agent is found under it; the next Update notices that
// and drops the target.
int32_t CAgentFight::SetTarget(int32_t newTarget)
{
    if (newTarget == target)
        return 0;
    CAgent* owner = agent;
    // The path led towards the old target, and ApproachTarget would go on following it instead of
    // asking for a new one.
    if (CNpc* npc = FightNpc(owner); npc && npc->HasPath())
        npc->ClearPath();
    target = newTarget;
    CAgent* other = RefreshTarget();
    if (owner && other) {
        // The event is withheld when an agent outside the party turns on a peaceful one.
        const bool mayAttack = (owner->StateFlags & SF_PartyMember) || !(other->StateFlags & SF_Peaceful);
        if (mayAttack && g_AgentManager && newTarget <= g_AgentManager->ListAgentCount)
            RaiseNpcAttackedEvent(newTarget, owner->Index);
    }
    shotAt = 0;
    return 1;
}

// Tests what the owner is doing first, then whether the target is still valid, and only then runs
// the tactic. The order matters, because later tests rely on earlier ones.
int32_t CAgentFight::Update()
{
    // Counted down before the early returns, so the pause between attacks also runs while the
    // agent swings, casts or walks.
    if (attackDelay > 0)
        --attackDelay;
    CAgent* owner = agent;
    if (!owner)
        return EndFight();
    // A swing, a spell or a step under way is finished before any of the tests below can end the
    // fight.
    if (CNpc* npc = FightNpc(owner); npc && npc->m_actionSequence)
        return kFightBusy;
    if (FightAct::IsCasting(*owner))
        return kFightBusy;
    if (owner->Walkcount != 0)
        return kFightWalk;
    if (!owner->IsPromoted()) {
        target = -1;
        return kFightOver;
    }
    // Also makes the RefreshTarget further down return a real agent, which is then used without a
    // null test.
    if (target >= 0 && !FightAgentAt(target)) {
        target = -1;
        return kFightOver;
    }
    if ((owner->ExtraFlags & (XF_Frozen | XF_ScriptFrame)) || owner->Locked)
        return EndFight();
    if (target < 0)
        return EndFight();
    CAgent* other = RefreshTarget();
    if (!FightHostile(*owner, *other))
        return EndFight();
    // Merely losing sight of the target does not end the fight; it must also be hidden in shadows,
    // invisible or in a special move.
    if (!FightCanSeeEnemy(*owner, target) && ((other->ExtraFlags & (XF_Invisible | XF_InShadows)) ||
                                              (other->StateFlags & SF_SpecialMove)))
        return EndFight();
    // A peaceful target ends the fight only for owners outside the party, and an invisible one
    // ends it even if the owner could see it.
    if ((owner->StateFlags & SF_Peaceful) ||
        ((other->StateFlags & SF_Peaceful) && !(owner->StateFlags & SF_PartyMember)) ||
        (other->StateFlags & (SF_Dying | SF_Dead)) || (other->ExtraFlags & XF_Invisible))
        return EndFight();
    if (!tactic) {
        FightLeaveFightMode(*owner);
        return kFightOver;
    }
    // Set again each frame, because the fight's owner pointer may have been moved to a new object
    // since the tactic was made.
    tactic->owner = owner;
    return tactic->Execute();
}

// Gives the smallest corner-to-corner distance of the two footprints. `start` is a squared
// distance that caps the result: 99999999 gives at most 9999.
int32_t CAgentFight::FootprintDistance(const CAgent& a, const CAgent& b, int64_t start)
{
    const auto* na = dynamic_cast<const CNpc*>(&a);
    const auto* nb = dynamic_cast<const CNpc*>(&b);
    if (!na || !nb || !na->m_visualizer || !nb->m_visualizer || !g_CubeManager)
        return -1;
    const int32_t ca = na->m_visualizer->cube;
    const int32_t cb = nb->m_visualizer->cube;
    if (ca < 0 || cb < 0 || ca >= g_CubeManager->LiveCount() || cb >= g_CubeManager->LiveCount())
        return -1;
    // The footprint is a slanted parallelogram: the far edge lies half the width down and the same
    // amount to the left. Length 64 and width 64 at (0, 0) give (0, 0), (64, 0), (-32, 32) and
    // (32, 32).
    const auto corners = [](const TLiveCube& c, int64_t* xs, int64_t* ys) {
        const int64_t half = c.width / 2;
        xs[0] = c.x;
        ys[0] = c.y;
        xs[1] = c.x + c.length;
        ys[1] = c.y;
        xs[2] = c.x - half;
        ys[2] = c.y + half;
        xs[3] = c.x - half + c.length;
        ys[3] = c.y + half;
    };
    int64_t ax[4], ay[4], bx[4], by[4];
    corners(g_CubeManager->Cube(ca), ax, ay);
    corners(g_CubeManager->Cube(cb), bx, by);
    int64_t m = start;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Squares are compared in 64 bits and the root is taken once at the end. With a second
            // such cube at (100, 0), the nearest corners are (64, 0) and (68, 32): 16 + 1024 =
            // 1040, so the result is 32, just within a fight range of 1.
            const int64_t dx = ax[i] - bx[j];
            const int64_t dy = ay[i] - by[j];
            m = std::min(m, dx * dx + dy * dy);
        }
    return int32_t(std::sqrt(double(m)));
}

// Reads the target from the member, which is why CompleteHit swaps it in before calling. A blocked
// line between the two rules out a hit at any distance.
int32_t CAgentFight::IsTargetInReach(int32_t)
{
    CAgent* owner = agent;
    CAgent* other = target >= 0 ? RefreshTarget() : nullptr;
    if (!owner || !other)
        return 0;
    if (g_CellManager &&
        g_CellManager->IsLineBlocked(owner->TrueX(), owner->TrueY(), other->TrueX(), other->TrueY(), kMoveBlocked))
        return 0;
    const int32_t ownerRange = owner->GetClass() ? owner->GetClass()->fightRange : 1;
    if (owner->IsPromoted() && other->IsPromoted()) {
        // Between two promoted agents the pixel distance decides; a result of -1 means a visual or
        // cube is lacking, and the cells decide instead.
        const int32_t d = FootprintDistance(*owner, *other, 99999999);
        if (d >= 0)
            return d <= ownerRange * kFightRangePixels ? 1 : 0;
    }
    return CellsInReach(*owner, *other);
}

// The same cell and its eight neighbours are in reach whatever the classes. Anything farther needs
// a fight range of at least 2 on both sides, and a still higher range adds no cells.
int32_t CellsInReach(const CAgent& owner, const CAgent& other)
{
    const int32_t dc = other.CellX() - owner.CellX();
    const int32_t dr = other.CellY() - owner.CellY();
    const int32_t ac = std::abs(dc);
    const int32_t ar = std::abs(dr);
    if (ac <= 1 && ar <= 1)
        return 1;
    const int32_t ownerRange = owner.GetClass() ? owner.GetClass()->fightRange : 1;
    const int32_t otherRange = other.GetClass() ? other.GetClass()->fightRange : 1;
    if (ownerRange < 2 || otherRange < 2)
        return 0;
    // The pattern is not symmetric: with (column, row) offsets, (2, 2) and (2, 1) are in reach,
    // while (2, -2) and (1, 2) are not.
    return (ac == 2 && dr == 0) || (ar == 2 && dc == 0) || (dc == dr && ac == 2) || (ac == 2 && ar == 1) ||
           (dc == -3 && dr == -2) || (dc == 3 && dr == 2);
}

int32_t CAgentFight::ApproachTarget()
{
    CAgent* owner = agent;
    CAgent* other = RefreshTarget();
    if (!owner || !other)
        return 0;
    // Holding Ctrl keeps agent 0 in place while its item flag is set; the high bit of the key
    // state means the key is down now.
    if (owner->Index == 0 && (owner->StateFlags & SF_HoldsItem) && (GetAsyncKeyState(VK_CONTROL) & 0x8000))
        return 0;
    // An existing path is kept, so the route is not searched again each frame.
    if (CNpc* npc = FightNpc(owner); npc && npc->HasPath())
        return 1;
    return owner->MoveTo(other->CellX(), other->CellY()) ? 1 : 0;
}

// A promoted agent's blow lands later through CompleteHit; an agent that is not promoted has no
// swing to wait for and hits at once, without a reach test.
void CAgentFight::Attack()
{
    CAgent* owner = agent;
    if (!owner)
        return;
    attackDelay = owner->ClassValues.FightSpeed;
    FightRevealAttacker(*owner);
    int32_t damage = 0;
    int32_t effect = -1;
    const int32_t chosen = owner->ChooseAttack(damage, effect);
    // The record keeps its own target index, so a change of target during the swing does not
    // redirect the blow.
    THitRecord hit{damage, effect, chosen != 0 ? 1 : 0, 0, target};
    const int32_t action =
        chosen == 1 && (owner->ExtraFlags & XF_SecondFight) ? int32_t(kActionSecondFight) : int32_t(kActionFight);
    CAgent* other = RefreshTarget();
    if (!owner->IsPromoted()) {
        if (other) {
            if (effect == -1)
                FightAct::HitByAgent(*other, owner->Index, damage, 0);
            else
                FightAct::HitByEffect(*other, owner->Index, damage, effect, 0, 0);
        }
        return;
    }
    auto& npc = dynamic_cast<CNpc&>(*owner);
    npc.ClearPath();
    // Without a visual or with a sequence still running no blow is started, though the attack
    // delay has already been set.
    if (npc.m_visualizer && !npc.m_actionSequence) {
        if (other && other->IsPromoted())
            npc.FaceAgent(*other);
        StartAttackSequence(npc, action, kCallbackMiddle, CompleteHit, hit);
    }
    if ((owner->StateFlags & SF_PartyMember) && owner->Kind() == 2 &&
        dynamic_cast<CPartyMember&>(*owner).WeaponSound >= 0)
        FightAct::PlayObjectSound(dynamic_cast<CPartyMember&>(*owner).WeaponSound, kFightObjectSwing);
    else if (npc.m_visualizer)
        npc.m_visualizer->PlaySound(kFightSwingSound);
}

// Takes ownership of the record first, so it is freed on each return path.
void CompleteHit(void* agentPointer, void* data)
{
    std::unique_ptr<THitRecord> hit(static_cast<THitRecord*>(data));
    auto* attacker = static_cast<CAgent*>(agentPointer);
    if (!attacker || !hit)
        return;
    // The object may have been replaced since the swing began.
    if (CAgent* current = FightAgentAt(attacker->Index))
        attacker = current;
    if (!attacker->m_fight || (attacker->ExtraFlags & XF_Invisible))
        return;
    CAgent* victim = FightAgentAt(hit->target);
    if (!victim)
        return;
    // The reach test works on the fight's current target, so the record's target is put in for the
    // call and the old one restored. Writing the field directly avoids SetTarget, which would
    // clear the path and raise an attacked event; the last refresh puts the cached pointer right
    // again.
    attacker->m_fight->agent = attacker;
    const int32_t saved = attacker->m_fight->target;
    attacker->m_fight->target = hit->target;
    const int32_t inReach = attacker->m_fight->IsTargetInReach(1);
    attacker->m_fight->target = saved;
    attacker->m_fight->RefreshTarget();
    if (!inReach)
        return;
    if (hit->effect == -1)
        FightAct::HitByAgent(*victim, attacker->Index, hit->damage, 0);
    else
        FightAct::HitByEffect(*victim, attacker->Index, hit->damage, hit->effect, hit->effectFlag, 0);
}

void CAgentFight::MagicAttack()
{
    CAgent* owner = agent;
    CAgent* other = RefreshTarget();
    if (!owner)
        return;
    FightRevealAttacker(*owner);
    if (owner->IsPromoted() && owner->m_magic && other) {
        TFightCastTarget cast;
        cast.kind = 1;
        cast.agent = target;
        cast.map = owner->CurrentMap;
        const bool stopped = (other->ExtraFlags & XF_Frozen) || other->Locked;
        FightAct::CastSpell(*owner, stopped ? 1 : 5, cast);
    }
    attackDelay = owner->ClassValues.MagicSpeed;
}

// May take more than one call: an agent not yet in a shooting action is first told to stand still.
// That path leaves the attack delay unset, so the shot itself is not postponed by it.
void CAgentFight::Shoot()
{
    CAgent* owner = agent;
    CAgent* other = RefreshTarget();
    if (!owner)
        return;
    FightRevealAttacker(*owner);
    CNpc* npc = FightNpc(owner);
    if (npc && owner->CurrentAction != kFightShootStillAction && owner->CurrentAction != kFightShootAction) {
        owner->StandStill();
        return;
    }
    if (npc) {
        if (npc->HasPath())
            npc->ClearPath();
        if (other && other->IsPromoted())
            npc->FaceAgent(*other);
    }
    int32_t damage = 0;
    if (owner->m_statistics)
        owner->RecomputeStatistics();
    if (owner->ClassValues.isMonster || !owner->m_statistics) {
        // A first value of 3 with a spread of 4 gives 4 to 7. Both branches guarantee at least 1
        // damage.
        damage = owner->ClassValues.ArrowDamageFirst + FightSpread(owner->ClassValues.ArrowDamageSpread);
        damage = std::max(damage, 1);
    } else {
        damage = std::max(FightWeaponDamage(*owner), 1);
    }
    const bool partyMember = (owner->StateFlags & SF_PartyMember) != 0;
    auto* member = owner->Kind() == 2 ? dynamic_cast<CPartyMember*>(owner) : nullptr;
    if (member)
        FightSpendStamina(*member, 1);
    // Judged when the shot begins and carried in the record, so movement before the release does
    // not change it.
    const int32_t close =
        other && int32_t(OctagonalDistance(other->TrueX() - owner->TrueX(), other->TrueY() - owner->TrueY())) <
                     kFightCloseShot
            ? 1
            : 0;
    if (npc && npc->m_visualizer && !npc->m_actionSequence) {
        // The release point within the action differs: 10 for party members, 4 for the rest.
        StartAttackSequence(*npc, kFightShootAction, partyMember ? 10 : 4, CompleteShot,
                            THitRecord{damage, 0, 0, close, target});
        if (!partyMember) {
            npc->m_visualizer->PlaySound(kFightShotSound);
        } else if (member && member->PendingArrowKind == -1 && owner->m_statistics &&
                   owner->m_statistics->Mana >= member->PendingArrowCost) {
            if (member->WeaponSound >= 0)
                FightAct::PlayObjectSound(member->WeaponSound, kFightObjectSwing);
            else
                npc->m_visualizer->PlaySound(kFightShotSound);
        }
    }
    attackDelay = owner->ClassValues.FightSpeed;
}

// Launches the projectile when the sequence reaches the release. Unlike CompleteHit it makes no
// reach test; the victim only has to exist still.
void CompleteShot(void* agentPointer, void* data)
{
    std::unique_ptr<THitRecord> hit(static_cast<THitRecord*>(data));
    auto* shooter = static_cast<CAgent*>(agentPointer);
    if (!shooter || !hit)
        return;
    if (CAgent* current = FightAgentAt(shooter->Index))
        shooter = current;
    CAgent* victim = FightAgentAt(hit->target);
    if (!shooter->m_fight || !shooter->IsPromoted() || !victim)
        return;
    auto& npc = dynamic_cast<CNpc&>(*shooter);
    const bool partyMember = (shooter->StateFlags & SF_PartyMember) != 0;
    TFightProjectile shot;
    shot.shooter = shooter->Index;
    shot.alignment = shooter->m_alignment;
    shot.target = hit->target;
    shot.damage = hit->damage;
    shot.effect = 0;
    shot.strength = 100;
    const int32_t kind = shooter->ClassValues.LauncherKind;
    // Keeps the remainder by 256, so a kind of 259 launches as 3.
    shot.launcherKind = kind % 256;
    shot.closeShot = hit->closeShot;
    shot.fromX = shooter->TrueX();
    shot.fromY = shooter->TrueY();
    shot.fromZ = shooter->Height;
    int32_t ax = 0, ay = 0, width = 0;
    if (npc.m_visualizer && FightAnchorPoint(*npc.m_visualizer, partyMember, &ax, &ay, &width)) {
        // From facing 9 on, the anchor is mirrored across the image: with a width of 100, an x of
        // 30 becomes 70.
        if (npc.m_visualizer->targetFacing >= 9)
            ax = width - ax;
        shot.fromX = npc.m_visualizer->spriteX + ax;
        shot.fromY = npc.m_visualizer->spriteY + ay + 64;
        shot.fromZ = shooter->Height + 64;
    }
    FightAimPoint(*victim, shot);
    shot.direction = victim->IsPromoted() && npc.m_visualizer ? npc.m_visualizer->targetFacing : 0;
    // A pending arrow replaces the normal launcher once, if the mana suffices at the moment of
    // release. With too little mana the normal shot goes out and the arrow stays pending.
    if (auto* member = shooter->Kind() == 2 ? dynamic_cast<CPartyMember*>(shooter) : nullptr;
        member && member->PendingArrowKind != -1 && shooter->m_statistics &&
        shooter->m_statistics->Mana >= member->PendingArrowCost) {
        shooter->m_statistics->Mana -= member->PendingArrowCost;
        shot.launcherKind = member->PendingArrowKind;
        member->PendingArrowKind = -1;
        // With the target cleared, CAgentFight::Update ends the fight, so a pending arrow is one
        // shot and not the start of a series.
        shooter->m_fight->target = -1;
    }
    FightAct::LaunchProjectile(shot);
}

// Decides whether the owner turns on its attacker. An agent already fighting keeps its target
// unless the new one is clearly preferable.
void CAgentFight::OnAttacked(int32_t attacker)
{
    CAgent* owner = agent;
    if (!owner || (owner->ExtraFlags & (XF_Invisible | XF_Frozen | XF_ScriptFrame)) || owner->Locked)
        return;
    // An agent with no means to fight back flees, or steps aside if it cannot; in fight mode it
    // does neither.
    if (!owner->HasClassAction(kActionFight) && !owner->HasClassAction(kActionMagic) &&
        !owner->HasClassAction(kFightShootAction)) {
        if (!(owner->StateFlags & SF_FightMode) && !owner->Flee(0))
            owner->StepAside();
        return;
    }
    if (FightAct::IsCasting(*owner) || attacker == target)
        return;
    CAgent* from = FightAgentAt(attacker);
    CAgent* current = target >= 0 ? RefreshTarget() : nullptr;
    if (!from || !current)
        return;
    bool change = false;
    if (from->StateFlags & SF_PartyMember) {
        // A party member draws the owner away from a target outside the party, but never from
        // another party member.
        change = !(current->StateFlags & SF_PartyMember);
    } else {
        const int64_t toAttacker = OctagonalDistance(from->TrueX() - owner->TrueX(), from->TrueY() - owner->TrueY());
        const int64_t toTarget =
            OctagonalDistance(current->TrueX() - owner->TrueX(), current->TrueY() - owner->TrueY());
        // The attacker must be nearer by more than the margin, which stops the owner from wavering
        // between two enemies. With the target at 500, an attacker at 300 is taken (300 < 308) and
        // one at 310 is not.
        change = toAttacker < toTarget - kFightSwitchMargin;
    }
    if (change && SetTarget(attacker))
        if (CNpc* npc = FightNpc(owner); npc && npc->HasPath())
            npc->ClearPath();
}

// ---- CAgent

int32_t CAgent::ChooseAttack(int32_t& damage, int32_t& effect)
{
    const TClassValues& v = ClassValues;
    if (int32_t(Rand() % 100) < v.Damage2Chance) {
        damage = v.Damage2First + FightSpread(v.Damage2Spread);
        effect = -1;
        return 1;
    }
    if (int32_t(Rand() % 100) < v.SpecialDamageChance) {
        // The three entries are the first damage value, its spread and the effect.
        damage = v.SpecialDamage[0] + FightSpread(v.SpecialDamage[1]);
        effect = v.SpecialDamage[2];
        return 2;
    }
    damage = v.DamageFirst + FightSpread(v.DamageSpread);
    effect = -1;
    return 0;
}

// Starts a fight with the first suitable agent in the sight list; true means a fight now exists.
bool CAgent::LookForEnemy()
{
    if (!m_sight || m_sight->SeenCount == 0 || FightAct::IsClient())
        return false;
    if (!g_GameClock || g_GameClock->Record().gameTicks < kFightFirstTick)
        return false;
    if (!HasClassAction(kActionFight) && !HasClassAction(kActionMagic) && !HasClassAction(kFightShootAction))
        return false;
    if (m_fight || Walkcount != 0 || (ExtraFlags & (XF_Frozen | XF_ScriptFrame)) || Locked)
        return false;
    // An invisible agent looks for enemies only while this spell is reported on it, not when it is
    // invisible by other means.
    if ((ExtraFlags & XF_Invisible) && !FightAct::SpellOnTarget(*this, kFightInvisibilitySpell))
        return false;
    // The party member currently in control is left to choose its own fights.
    if ((StateFlags & SF_PartyMember) && CurrentPartyMember() == Index)
        return false;
    const bool partyMember = (StateFlags & SF_PartyMember) != 0;
    for (int32_t seen : m_sight->SeenList()) {
        CAgent* other = FightAgentAt(seen);
        if (!other)
            continue;
        if ((other->StateFlags & SF_PartyMember) && FightAct::InputLocked())
            continue;
        if ((other->StateFlags & (SF_Dying | SF_Dead)) || !FightHostile(*this, *other))
            continue;
        if ((other->ExtraFlags & (XF_Invisible | XF_InShadows)) || (other->StateFlags & SF_Peaceful))
            continue;
        if (!partyMember && (StateFlags & SF_Peaceful))
            continue;
        // The first candidate to pass the filters above settles the search: if it cannot be seen,
        // the later ones are not tried.
        if (!FightCanSeeEnemy(*this, seen))
            return false;
        if ((StateFlags & SF_EggSpawned) && (other->ExtraFlags & XF_Repulsive))
            return false;
        StartFight(seen, 0);
        // StartFight can still decline, so the result is read from the component itself.
        return m_fight != nullptr;
    }
    return false;
}

// An agent already fighting keeps its component and tactic and only changes target; `tacticId`
// counts only for a new fight.
void CAgent::StartFight(int32_t targetIndex, int32_t tacticId)
{
    CAgent* other = FightAgentAt(targetIndex);
    if (!other)
        return;
    if (!(StateFlags & SF_PartyMember) && (other->StateFlags & SF_Peaceful))
        return;
    // Comes before the fight is set up, since Update ends any fight whose two alignments are not
    // hostile. The manager exists here, because the target lookup above would otherwise have
    // returned null.
    g_AgentManager->DeclareHostility(Index, targetIndex);
    if (m_fight) {
        m_fight->agent = this;
        m_fight->SetTarget(targetIndex);
        return;
    }
    MakeFight(targetIndex, tacticId);
}

// The client test comes first, so on a client even party members get the client's fight.
void CAgent::MakeFight(int32_t targetIndex, int32_t tacticId)
{
    if (FightAct::IsClient())
        m_fight = std::make_unique<CClientFight>();
    else if (StateFlags & SF_PartyMember)
        m_fight = std::make_unique<CPartyFight>();
    else
        m_fight = std::make_unique<CAgentFight>();
    // The component is stored before Init runs, and the tactic made there receives a reference to
    // it, so it must stay at this address.
    m_fight->Init(*this, targetIndex, tacticId);
}

void CAgent::StopFight()
{
    m_fight.reset();
}

// Launches at once with the given damage and effect, with no action sequence, attack delay or
// fight component involved.
void CAgent::ShootAt(int32_t launcherKind, CAgent* other, int32_t damage, int32_t effect)
{
    auto* npc = FightNpc(this);
    if (!npc || !npc->m_visualizer || !other)
        return;
    TFightProjectile shot;
    shot.direction = 0;
    if (other->IsPromoted()) {
        // FaceAgent is used only to work out the direction; the old facing is put back so that the
        // agent does not visibly turn.
        const uint8_t kept = npc->m_visualizer->targetFacing;
        FaceAgent(*other);
        shot.direction = npc->m_visualizer->targetFacing;
        npc->m_visualizer->targetFacing = kept;
    }
    shot.shooter = Index;
    shot.alignment = m_alignment;
    shot.target = other->Index;
    shot.damage = damage;
    shot.effect = effect;
    shot.strength = 100;
    shot.launcherKind = launcherKind;
    shot.closeShot = 0;
    shot.fromX = TrueX();
    shot.fromY = TrueY();
    shot.fromZ = Height + (npc->m_visualizer->image >= 0 ? 64 : 0);
    FightAimPoint(*other, shot);
    FightAct::LaunchProjectile(shot);
}

/*
 * Picks a fighting style from a numeric id and an agent's abilities, builds the matching object
 * and lets it decide one frame of combat per Execute call. ChooseTactic reads a table and falls
 * back to what the agent can do, MakeTactic creates the object, and the Execute overrides combine
 * shared helpers for reach, range, casting and single steps. The tactics work on the fight
 * component's state: the target, attackDelay as the wait before the next blow, and shotAt.
 * CheckGuard runs ahead of the ordinary decision, and a tactic that can no longer reach its target
 * ends in GiveUp, which clears that target.
 */
#include "agents/FightTactics.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/FightSeams.h"
#include "core/RandomTable.h"
#include "world/PropertyLists.h"
#include "rules/Statistics.h"
#include "core/GameClock.h"
#include "world/CellManager.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kTacticShootAction = 9;
// This mask holds one more bit (0x02) than the free mask below, so a single step is tested against
// more flags than a cell searched for as a destination.
constexpr uint32_t kTacticStepMask = 0x13;
constexpr uint32_t kTacticFreeMask = 0x11;
// Pixels, as Distance() returns them. Range() uses 32 pixels per unit of sight, so 96 is the range
// that a sight of 3 gives.
constexpr int32_t kTacticCloseRange = 96;
constexpr int32_t kTacticMineDistance = 64;

// A negative index means no agent, so an unset target or helper of -1 can be passed straight in
// and gives null.
CAgent* TacticAgentAt(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

int32_t TacticCellDistance(int32_t dc, int32_t dr)
{
    return int32_t(OctagonalDistance(dc, dr));
}

// Cells outside the map read as kMoveBlocked, which lets the metrics probe around an agent at the
// map edge without checking bounds themselves.
uint16_t TacticCellFlags(int32_t column, int32_t row)
{
    return g_CellManager && ValidCell(column, row) ? g_CellManager->CellAt(column, row).flags : uint16_t(kMoveBlocked);
}

// The tactic a table row names with its condition and its kind.
struct TTacticRow {
    // Two ids lead to the same row. The second is the guard variant of the first when
    // secondIsGuard is set; rows with a single id repeat it.
    int32_t first, second;
    int32_t tactic;
    // 0 melee, 1 shoot, 2 shoot and melee, 3 cast, 4 none (as 300), 5 none
    // (magic), 6 none (melee).
    int32_t condition;
    bool secondIsGuard;
};

// Id 4, for example, matches the first row and gives tactic 1 with the guard mark, while id 1
// gives the same tactic without it. A new tactic value here also needs a case in MakeTactic, or no
// object is made for it.
constexpr TTacticRow kTacticRows[] = {
    {1, 4, 1, 0, true},       {2, 5, 2, 0, true},       {3, 6, 3, 0, true},       {100, 103, 100, 1, true},
    {101, 104, 101, 1, true}, {102, 105, 102, 2, true}, {200, 201, 200, 3, true}, {202, 203, 202, 3, true},
    {300, 300, 300, 4, false}, {301, 302, 301, 4, true}, {303, 304, 303, 4, true}, {305, 306, 305, 4, true},
    {307, 307, 307, 5, false}, {308, 308, 308, 5, false}, {309, 309, 309, 6, false},
};

// Tries casting, then shooting, then melee, and with none of them returns the default choice,
// whose tactic is -1. The guard mark is dropped on this way, even if the id asked for it.
TTacticChoice TacticFallback(const TTacticAbilities& a, bool skipCast)
{
    if (a.cast && !skipCast)
        return {200, kAttackMagic, 0, false};
    if (a.shoot)
        return {100, kAttackRanged, 1, false};
    if (a.melee)
        return {1, kAttackMelee, 0, false};
    return {};
}

} // namespace

TTacticAbilities TacticAbilitiesOf(const CAgent& agent)
{
    TTacticAbilities a;
    a.melee = agent.HasClassAction(kActionFight);
    a.shoot = agent.HasClassAction(kTacticShootAction) && agent.ClassValues.LauncherKind != -1;
    a.cast = agent.m_magic != nullptr && !(agent.StateFlags & SF_PartyMember);
    return a;
}

// The first row holding the id decides, and its condition tests whether the agent can carry the
// tactic out. Id 105 wants tactic 102 with guard; an agent that shoots but has neither melee nor
// magic fails condition 2 and gets the fallback {100, ranged, stance 1, no guard}.
TTacticChoice ChooseTactic(int32_t id, const TTacticAbilities& a)
{
    for (const TTacticRow& row : kTacticRows) {
        if (id != row.first && id != row.second)
            continue;
        const bool guard = row.secondIsGuard && id == row.second && row.first != row.second;
        switch (row.condition) {
        case 0:
            return a.melee ? TTacticChoice{row.tactic, kAttackMelee, 0, guard} : TacticFallback(a, false);
        case 1:
            return a.shoot ? TTacticChoice{row.tactic, kAttackRanged, 1, guard} : TacticFallback(a, false);
        case 2:
            return a.shoot && a.melee ? TTacticChoice{row.tactic, kAttackRanged, 1, guard} : TacticFallback(a, false);
        // Casting has already failed when the fallback is reached here, so it goes on to shooting
        // or melee.
        case 3:
            return a.cast ? TTacticChoice{row.tactic, kAttackMagic, 0, guard} : TacticFallback(a, true);
        // These rows keep their tactic whatever the agent can do; the abilities set just the
        // attack kind and the stance. Shooting is preferred here and casting comes last, the
        // reverse of the fallback. With no ability at all the stance stays untouched (-1).
        case 4:
            if (a.shoot)
                return {row.tactic, kAttackRanged, 1, guard};
            if (a.melee)
                return {row.tactic, kAttackMelee, 0, guard};
            if (a.cast)
                return {row.tactic, kAttackMagic, 0, guard};
            return {row.tactic, kAttackMelee, -1, guard};
        case 5:
            return {row.tactic, kAttackMagic, 0, false};
        default:
            return {row.tactic, kAttackMelee, 0, false};
        }
    }
    // An id that no row holds is not an error: the agent simply fights with what it has.
    return TacticFallback(a, false);
}

// The guard flag of a TTacticChoice is not passed in. A new tactic has marks at 0, so kTacticGuard
// must be set on the object afterwards for CheckGuard to act. The "none" choice of -1 yields null.
std::unique_ptr<CTactic> MakeTactic(int32_t tactic, CAgentFight& fight)
{
    switch (tactic) {
    case 1:
        return std::make_unique<CMeleeTactic>(fight, tactic);
    case 2:
        return std::make_unique<CHitAndRunTactic>(fight, tactic);
    case 3:
        return std::make_unique<CCrowdAvoidingMeleeTactic>(fight, tactic);
    case 100:
        return std::make_unique<CArcherTactic>(fight, tactic);
    case 101:
        return std::make_unique<CKitingArcherTactic>(fight, tactic);
    case 102:
        return std::make_unique<CArcherMeleeTactic>(fight, tactic);
    case 200:
        return std::make_unique<CMageTactic>(fight, tactic);
    case 202:
        return std::make_unique<CBattleMageTactic>(fight, tactic);
    case 300:
        return std::make_unique<CLeverTactic>(fight, tactic);
    case 301:
        return std::make_unique<CMineLayerTactic>(fight, tactic);
    case 303:
        return std::make_unique<CAreaCasterMeleeTactic>(fight, tactic);
    case 305:
        return std::make_unique<CAreaCasterMageTactic>(fight, tactic);
    case 307:
        return std::make_unique<CSingleSpellTactic>(fight, tactic);
    case 308:
        return std::make_unique<CMeleeSpellTactic>(fight, tactic);
    case 309:
        return std::make_unique<CInvisibleStalkerTactic>(fight, tactic);
    default:
        return nullptr;
    }
}

// ---- TTacticCooldown

TTacticCooldown::TTacticCooldown(int32_t reset, int32_t period, int32_t start)
    : cooldown(start), cooldownReset(reset), tickPeriod(period), lastTick(ClockNow())
{
}

// Counts whole periods since lastTick, so it may be called at any rate, and time missed between
// calls is caught up. The unsigned subtraction stays right when the clock wraps round.
void TTacticCooldown::Tick()
{
    const uint32_t now = ClockNow();
    if (tickPeriod <= 0)
        return;
    const uint32_t periods = (now - lastTick) / uint32_t(tickPeriod);
    if (periods == 0)
        return;
    // Advances by whole periods rather than to now, which keeps the remainder. With a period of
    // 1000, lastTick 5000 and now 7300, the cooldown drops by 2 and lastTick becomes 7000, leaving
    // 300 towards the next tick.
    lastTick += periods * uint32_t(tickPeriod);
    // The subtraction is done in 64 bits so that a very large number of periods cannot overflow
    // before the clamp at 0.
    cooldown = int32_t(std::max<int64_t>(int64_t(cooldown) - int64_t(periods), 0));
}

// lastTick moves to now as well; otherwise time that passed before the restart would be taken off
// the new cooldown at the next Tick.
void TTacticCooldown::Restart()
{
    cooldown = cooldownReset;
    lastTick = ClockNow();
}

// ---- CTactic

CTactic::CTactic(CAgentFight& owningFight, int32_t id) : owner(owningFight.Owner()), fight(&owningFight), tacticId(id)
{
    // The cell where the owner stands when the tactic is created becomes the guard post that
    // CheckGuard measures from and sends it back to.
    if (owner) {
        startColumn = owner->CellX();
        startRow = owner->CellY();
    }
}

int32_t CTactic::Execute()
{
    StandStill();
    return kFightWalk;
}

// The stored pointer wins over the index, and the index is looked up when the pointer is null.
// GiveUp therefore has to clear both.
CAgent* CTactic::Target() const
{
    return fight->targetAgent ? fight->targetAgent : TacticAgentAt(fight->target);
}

// Without a target the largest int32_t is returned, so range tests fail and the tactics fall
// through to approaching or giving up.
int32_t CTactic::Distance() const
{
    const CAgent* target = Target();
    if (!target || !owner)
        return 0x7FFFFFFF;
    return int32_t(OctagonalDistance(target->TrueX() - owner->TrueX(), target->TrueY() - owner->TrueY()));
}

int32_t CTactic::Sight() const
{
    return owner && owner->m_statistics ? owner->m_statistics->Sight : 0;
}

// Converts sight to pixels so that it compares with Distance(): a sight of 10 reaches 320 pixels.
int32_t CTactic::Range() const
{
    return Sight() * 32;
}

bool CTactic::Seen() const
{
    return owner && owner->m_sight && owner->m_sight->IsSeen(fight->target);
}

bool CTactic::Promoted() const
{
    return owner && owner->IsPromoted();
}

bool CTactic::Casting() const
{
    return owner && FightAct::IsCasting(*owner);
}

// Both masks must hold the spell's bit. Spell 58, for example, is bit 26 of word 1. The range
// check comes first because the id indexes the mask arrays.
bool CTactic::CanCast(int32_t spell) const
{
    if (!owner || spell < 0 || spell >= kSpellMaskWords * 32)
        return false;
    const uint32_t bit = 1u << (spell % 32);
    const TClassValues& v = owner->ClassValues;
    return (v.SpellKnowledge[spell / 32] & bit) && (v.SpellLearned[spell / 32] & bit);
}

// Returns what CastSpell reports. It changes neither attackDelay nor any cast count; callers do
// that after a true result.
bool CTactic::CastAtTarget(int32_t spell, int32_t variant)
{
    const CAgent* target = Target();
    if (!owner || !target)
        return false;
    TFightCastTarget cast;
    cast.kind = 1;
    cast.agent = fight->target;
    cast.map = target->CurrentMap;
    cast.x = target->TrueX();
    cast.y = target->TrueY();
    cast.variant = variant;
    return FightAct::CastSpell(*owner, spell, cast);
}

bool CTactic::CastAtSelf(int32_t spell)
{
    if (!owner)
        return false;
    TFightCastTarget cast;
    cast.kind = 1;
    cast.agent = owner->Index;
    cast.map = owner->CurrentMap;
    cast.x = owner->TrueX();
    cast.y = owner->TrueY();
    return FightAct::CastSpell(*owner, spell, cast);
}

// The target is optional here and supplies the map; without one the owner's map is used.
bool CTactic::CastAtPoint(int32_t spell, int32_t x, int32_t y)
{
    const CAgent* target = Target();
    if (!owner)
        return false;
    TFightCastTarget cast;
    cast.kind = 2;
    cast.x = x;
    cast.y = y;
    cast.map = target ? target->CurrentMap : owner->CurrentMap;
    cast.agent = fight->target;
    return FightAct::CastSpell(*owner, spell, cast);
}

void CTactic::StandStill()
{
    if (owner)
        owner->StandStill();
}

void CTactic::FaceTarget()
{
    if (const CAgent* target = Target(); owner && target)
        owner->FaceAgent(*target);
}

void CTactic::SetRunning(int32_t on, int32_t ordered)
{
    if (owner)
        owner->SetRunning(on, ordered);
}

void CTactic::PlaySpecialOnce()
{
    if (owner)
        owner->PlayAction(kActionSpecial, 1);
}

// Party members keep SF_FightMode when their fight ends; for other agents the flag is cleared
// here.
int32_t CTactic::GiveUp()
{
    fight->target = -1;
    fight->targetAgent = nullptr;
    if (owner) {
        if (!(owner->StateFlags & SF_PartyMember))
            owner->StateFlags &= ~uint32_t(SF_FightMode);
        owner->StandStill();
    }
    return kFightOver;
}

int32_t CTactic::ApproachOrGiveUp()
{
    return fight->ApproachTarget() ? kFightWalk : GiveUp();
}

int32_t CTactic::MeleeStep()
{
    if (fight->IsTargetInReach(0)) {
        if (fight->attackDelay <= 0)
            fight->Attack();
        StandStill();
        return kFightBusy;
    }
    return ApproachOrGiveUp();
}

// Sends a guard home when two things hold together: the target is more than half the sight away
// and the owner is more than twice the sight from its post, both in cells. With a sight of 10, a
// target 6 cells off and an owner 21 cells from its post trigger it; at 20 cells the guard still
// fights on. Unlike GiveUp it leaves the target set.
int32_t CTactic::CheckGuard()
{
    const CAgent* target = Target();
    if (!(marks & kTacticGuard) || !owner || !target)
        return 0;
    // The distance is taken to the cell that MoveEndX and MoveEndY give for the target, not to its
    // current position.
    const int32_t endX = MoveEndX(*target);
    const int32_t endY = MoveEndY(*target);
    const int32_t tc = CellU(endX, endY);
    const int32_t tr = CellV(endY);
    const int32_t oc = owner->CellX();
    const int32_t orow = owner->CellY();
    if (TacticCellDistance(tc - oc, tr - orow) <= Sight() / 2)
        return 0;
    if (TacticCellDistance(startColumn - oc, startRow - orow) <= 2 * Sight())
        return 0;
    // The path towards the enemy is dropped before the walk home is ordered. Only a CNpc has one
    // to clear, hence the cast.
    if (auto* npc = dynamic_cast<CNpc*>(owner))
        npc->ClearPath();
    int32_t x = CellCornerX(startColumn, startRow);
    int32_t y = CellCornerY(startRow);
    // FindFreeCell gets x and y by pointer and may change them, so the order to move uses the cell
    // it found rather than the post itself.
    if (g_CellManager && g_CellManager->FindFreeCell(&x, &y, kTacticFreeMask, owner->TrueX(), owner->TrueY(), 1))
        owner->MoveTo(CellU(x, y), CellV(y));
    return 1;
}

// Sums the free-mask bits over the 5 by 5 block around a cell, leaving out the cell itself, so
// lower means emptier. Bit 0x01 adds 1 and bit 0x10 adds 16, and the four corners count double: a
// corner with 0x10 adds 32. The unnamed third parameter is there to fit the Metric signature.
int32_t CTactic::CrowdMetric(int32_t column, int32_t row, int32_t) const
{
    int32_t sum = 0;
    for (int32_t dr = -2; dr <= 2; ++dr)
        for (int32_t dc = -2; dc <= 2; ++dc) {
            if (dc == 0 && dr == 0)
                continue;
            const int32_t value = TacticCellFlags(column + dc, row + dr) & kTacticFreeMask;
            const bool corner = std::abs(dc) == 2 && std::abs(dr) == 2;
            sum += corner ? 2 * value : value;
        }
    return sum;
}

// Says how many cells the distance to the target is off from the desired one. With desired 3 and
// the target 5 cells away the value is 2, so a neighbour at 4 cells scores 1 and is better. With
// no target each cell scores 0 and no step follows.
int32_t CTactic::DistanceMetric(int32_t column, int32_t row, int32_t desired) const
{
    const CAgent* target = Target();
    if (!target)
        return 0;
    return std::abs(desired - TacticCellDistance(target->CellX() - column, target->CellY() - row));
}

int32_t CTactic::CrowdDistanceMetric(int32_t column, int32_t row, int32_t desired) const
{
    return CrowdMetric(column, row) + DistanceMetric(column, row, desired);
}

// Compares the owner's own cell with its neighbours and starts walking at once if one is better.
// An owner that is not a CNpc, or has no visualizer, does not step.
int32_t CTactic::StepToBestNeighbour(Metric metric, int32_t desired)
{
    auto* npc = dynamic_cast<CNpc*>(owner);
    if (!npc || !npc->m_visualizer || !g_CellManager)
        return 0;
    const int32_t column = owner->CellX();
    const int32_t row = owner->CellY();
    const bool valid = ValidCell(column, row);
    // The owner's own mark is lifted while cells are measured, as its cell lies in the block
    // CrowdMetric sums for each neighbour. If no step starts the mark must go back on, which the
    // branch below does.
    if (valid)
        g_CellManager->CellAt(column, row).flags &= uint16_t(~kMoveMarked);
    int32_t best = (this->*metric)(column, row, desired);
    int32_t chosen = -1;
    // The comparison is strict, so the first of several equal neighbours wins. Starting at a
    // random direction varies which one that is.
    const int32_t start = int32_t(Rand() % kWalkDirectionCount);
    for (int32_t i = 0; i < kWalkDirectionCount; ++i) {
        const int32_t d = (start + i) % kWalkDirectionCount;
        const int32_t value = (this->*metric)(column + kWalkDirections[d].dColumn, row + kWalkDirections[d].dRow,
                                              desired);
        // A neighbour becomes the new best only if it can be stepped on; a blocked one with a low
        // value must not hide a reachable one.
        if (value < best && g_CellManager->CanStep(column, row, d, kTacticStepMask)) {
            best = value;
            chosen = d;
        }
    }
    if (chosen < 0) {
        if (valid)
            g_CellManager->CellAt(column, row).flags |= kMoveMarked;
        return 0;
    }
    // The old path is dropped first so that the step replaces it. The direction index also serves
    // as the facing.
    npc->ClearPath();
    npc->m_visualizer->targetFacing = uint8_t(chosen);
    npc->SetWalkAction();
    npc->StartStep();
    npc->UpdateReservedCell();
    return 1;
}

// ---- melee

int32_t CMeleeTactic::Execute()
{
    // A guard on its way home ends the update here, before any blow or approach could replace the
    // order to walk back.
    if (CheckGuard())
        return kFightOver;
    return MeleeStep();
}

// Strikes when the delay is over and uses the waiting time to back off. Nothing is attacked while
// attackDelay runs, even with the target in reach.
int32_t CHitAndRunTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    if (fight->attackDelay > 0) {
        SetRunning(1, 1);
        // First seeks a distance of 3 cells, and looks for a less crowded cell only if no
        // neighbour improves on that.
        if (StepToBestNeighbour(&CTactic::DistanceMetric, 3) || StepToBestNeighbour(&CTactic::CrowdMetric, 0))
            return kFightWalk;
        StandStill();
        // Values 0 to 4 out of 100 pass, a chance of about 5 percent in each update spent standing
        // here.
        if (Rand() % 100 < 5)
            PlaySpecialOnce();
        return kFightBusy;
    }
    if (fight->IsTargetInReach(0)) {
        fight->Attack();
        StandStill();
        return kFightBusy;
    }
    // Turns off the running that the retreat switched on, so the approach is made at a walk.
    SetRunning(0, 0);
    return ApproachOrGiveUp();
}

int32_t CCrowdAvoidingMeleeTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    const CAgent* target = Target();
    // Being the target's own target comes before attacking: the owner slips to an emptier cell
    // even if its blow is ready, and fights on only when no neighbour is less crowded.
    if (target && target->m_fight && owner && target->m_fight->target == owner->Index) {
        SetRunning(1, 1);
        if (StepToBestNeighbour(&CTactic::CrowdMetric, 0))
            return kFightWalk;
    }
    if (fight->attackDelay > 0) {
        StandStill();
        return kFightBusy;
    }
    if (fight->IsTargetInReach(0)) {
        fight->Attack();
        StandStill();
        return kFightBusy;
    }
    SetRunning(0, 0);
    return ApproachOrGiveUp();
}

// ---- archers

int32_t CArcherTactic::ArcherStep(bool shotAtNeedsSight)
{
    // An archer under fire moves towards its target before it thinks of shooting. shotAt is
    // cleared after the approach succeeds, so one hit causes one such move; if the approach fails
    // the fight ends.
    if (fight->shotAt && (!shotAtNeedsSight || Seen())) {
        if (!fight->ApproachTarget())
            return GiveUp();
        fight->shotAt = 0;
        return kFightWalk;
    }
    const bool near = Distance() <= Range();
    if (fight->attackDelay <= 0 && near && Seen()) {
        FaceTarget();
        fight->Shoot();
        return kFightBusy;
    }
    // In range and in view but still waiting for the delay: hold the position. Being too far away
    // or not seeing the target leads to the approach below.
    if (Seen() && near) {
        StandStill();
        FaceTarget();
        return kFightBusy;
    }
    return ApproachOrGiveUp();
}

int32_t CArcherTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    return ArcherStep(false);
}

int32_t CKitingArcherTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    if (fight->shotAt && Seen()) {
        if (!fight->ApproachTarget())
            return GiveUp();
        fight->shotAt = 0;
        return kFightWalk;
    }
    // Between shots the archer backs off while nearer than three quarters of its range: with a
    // sight of 10 the range is 320 and it retreats below 240 pixels. The test uses 64 bits because
    // a missing target gives the largest int32_t here.
    const int32_t d = Distance();
    if (fight->attackDelay <= 0) {
        if (d <= Range() && Seen()) {
            FaceTarget();
            fight->Shoot();
            return kFightBusy;
        }
        return ApproachOrGiveUp();
    }
    // The desired value is in pixels while the metric counts cells: the
    // step simply moves away from the target.
    if (int64_t(d) * 4 < int64_t(Range()) * 3 && StepToBestNeighbour(&CTactic::CrowdDistanceMetric, Sight() * 24))
        return kFightWalk;
    if (Seen() && d <= Range()) {
        StandStill();
        FaceTarget();
        return kFightBusy;
    }
    return ApproachOrGiveUp();
}

int32_t CArcherMeleeTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    // Within 96 pixels this archer does not shoot: it strikes if it can reach the target and
    // closes in if it cannot. Beyond that it acts as an archer.
    if (Distance() <= kTacticCloseRange) {
        if (fight->IsTargetInReach(0)) {
            if (fight->attackDelay <= 0) {
                fight->Attack();
            } else {
                FaceTarget();
                StandStill();
            }
            return kFightBusy;
        }
        return ApproachOrGiveUp();
    }
    // Passing true means that being shot at draws it forward only while it sees the target.
    return ArcherStep(true);
}

// ---- mages

CMageTactic::CMageTactic(CAgentFight& owningFight, int32_t id) : CTactic(owningFight, id) {}

// Called after a successful cast. The counts let CastFirst alternate between spells, and the delay
// comes from the class's MagicSpeed.
void CMageTactic::Cast(int32_t spell)
{
    if (spell >= 0 && spell < int32_t(std::size(casts)))
        ++casts[spell];
    fight->attackDelay = owner->ClassValues.MagicSpeed;
}

// Walks a fixed list and stops at the first spell that CastSpell accepts; a refused one lets the
// next entry try. A true result means the frame is decided, which can also be an approach with
// kFightWalk. On false, *result is untouched. The owner must exist, which Decide makes sure of
// through Promoted().
bool CMageTactic::CastFirst(int32_t* result)
{
    const CAgent* target = Target();
    const auto done = [&](int32_t spell) {
        Cast(spell);
        *result = kFightBusy;
        return true;
    };
    // 1. Low on hit points: heal itself or drain the target.
    if (owner->m_statistics) {
        const CStatistics& v = *owner->m_statistics;
        // With 60 maximum hit points the limit is 40, so 39 triggers this step and 40 does not.
        if (v.Hp < (2 * v.MaxHitpoints) / 3) {
            if (CanCast(4) && CanCast(24)) {
                // The counts make the two spells take turns: at 0 and 0 it casts 4, at 1 and 0 it
                // casts 24, then 4 again. The counts change inside done, after the second
                // comparison has picked its argument, so both comparisons name the same spell.
                if (casts[4] > casts[24] ? CastAtTarget(24) : CastAtSelf(4))
                    return done(casts[4] > casts[24] ? 24 : 4);
            } else if (CanCast(4) && CastAtSelf(4)) {
                return done(4);
            } else if (CanCast(24) && CastAtTarget(24)) {
                return done(24);
            }
        }
    }
    // 2. Spell 14 on itself.
    if (CanCast(14) && CastAtSelf(14))
        return done(14);
    // 3. A summoned helper.
    const CAgent* helper = TacticAgentAt(summoned);
    // A living helper blocks further summoning. summoned is an agent index, -1 until one has been
    // found.
    if (!helper || (helper->StateFlags & SF_Dead)) {
        for (int32_t spell : {21, 20}) {
            if (!CanCast(spell) || !target)
                continue;
            int32_t x = target->TrueX();
            int32_t y = target->TrueY();
            // The spell needs a free cell near the target, and FindFreeCell may move x and y to
            // it. If there is none, the next spell is tried.
            if (!g_CellManager || !g_CellManager->FindFreeCell(&x, &y, kTacticFreeMask, owner->TrueX(), owner->TrueY(), 2))
                continue;
            if (!CastAtPoint(spell, x, y))
                continue;
            // After the cast the helper is found by looking for the first agent whose SummonedBy
            // is the owner and which is neither dying nor dead. If none is there yet, summoned
            // keeps its value and a later pass may summon again.
            for (int32_t i = 0; g_AgentManager && i < g_AgentManager->Count(); ++i) {
                const CAgent* a = g_AgentManager->GetAgent(i);
                if (a && a->ClassValues.SummonedBy == owner->Index && !(a->StateFlags & (SF_Dying | SF_Dead))) {
                    summoned = i;
                    break;
                }
            }
            return done(spell);
        }
    }
    // 4. Spell 0 on itself; 5. spell 5 at a target that is not frozen.
    if (CanCast(0) && CastAtSelf(0))
        return done(0);
    if (CanCast(5) && target && !(target->ExtraFlags & XF_Frozen) && CastAtTarget(5))
        return done(5);
    // 6. Spells 1 and 16 by the target's ratings.
    if (CanCast(1) && CanCast(16) && target) {
        // An unseen target is approached first, which uses up the frame. If no approach is
        // possible the plain list in step 7 still gets its try.
        if (!Seen()) {
            if (fight->ApproachTarget()) {
                *result = kFightWalk;
                return true;
            }
        } else {
            const CStatistics* tv = target->m_statistics.get();
            // A target with Defense 20 and Offense 30 gets spell 16 whatever the counts are.
            // Otherwise the counts decide: 1 first, then 16 once 1 has been cast more often.
            const bool sixteen = (tv && tv->Defense < tv->Offense) || casts[1] > casts[16];
            const int32_t spell = sixteen ? 16 : 1;
            if (CastAtTarget(spell))
                return done(spell);
        }
    }
    // 7. Spells 1, 16, 3.
    for (int32_t spell : {1, 16, 3})
        if (CanCast(spell) && CastAtTarget(spell))
            return done(spell);
    return false;
}

// The order matters: an unpromoted mage gives up, a cast in progress is left alone, and only then
// may the mage move or start a new spell.
int32_t CMageTactic::Decide()
{
    if (!Promoted())
        return GiveUp();
    if (Casting())
        return kFightBusy;
    // A plain mage uses the delay to move to emptier ground. In the sub-mode this is skipped, as
    // the caller has melee to fall back on.
    if (!subMode && fight->attackDelay > 0) {
        if (StepToBestNeighbour(&CTactic::CrowdMetric, 0) || StepToBestNeighbour(&CTactic::DistanceMetric, 3))
            return kFightWalk;
    }
    const int32_t d = Distance();
    if (fight->attackDelay <= 0 && d <= Range()) {
        int32_t result = kFightBusy;
        if (CastFirst(&result))
            return result;
        // Nothing could be cast: -1 hands the frame back to the caller, while a plain mage moves
        // away from the crowd or stands.
        if (subMode)
            return -1;
        if (StepToBestNeighbour(&CTactic::CrowdMetric, 0))
            return kFightWalk;
        StandStill();
        FaceTarget();
        return kFightBusy;
    }
    if (subMode)
        return -1;
    if (d <= Range())
        return kFightBusy;
    return ApproachOrGiveUp();
}

int32_t CMageTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    return Decide();
}

CBattleMageTactic::CBattleMageTactic(CAgentFight& owningFight, int32_t id) : CMageTactic(owningFight, id)
{
    // Makes Decide answer -1 instead of moving or approaching, so that Execute can go on to melee.
    subMode = 1;
}

int32_t CBattleMageTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    // castNext starts at 0, so the fight opens with melee. When Decide settles the frame, an even
    // chance decides whether to try magic again; after -1 the flag stays set and melee fills this
    // frame.
    if (castNext) {
        const int32_t result = Decide();
        if (result != -1) {
            castNext = Rand() % 100 < 50 ? 1 : 0;
            return result;
        }
    }
    if (fight->IsTargetInReach(0)) {
        if (fight->attackDelay <= 0) {
            fight->Attack();
            // A blow can switch magic on for a later update but cannot cancel a cast that is
            // already due.
            if (!castNext)
                castNext = Rand() % 100 < 50 ? 1 : 0;
        }
        StandStill();
        return kFightBusy;
    }
    return ApproachOrGiveUp();
}

// ---- special tactics

CLeverTactic::CLeverTactic(CAgentFight& owningFight, int32_t id) : CTactic(owningFight, id) {}

int32_t CLeverTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    const int32_t d = Distance();
    if (armed) {
        if (d > Sight() * 64) {
            armed = walked = gaveUp = 0;
            leverColumn = leverRow = 0;
            StandStill();
            return kFightBusy;
        }
        if (fight->IsTargetInReach(0)) {
            fight->Attack();
            return kFightBusy;
        }
        StandStill();
        return kFightBusy;
    }
    const int32_t column = owner->CellX();
    const int32_t row = owner->CellY();
    if (!gaveUp && leverColumn == 0 && leverRow == 0) {
        if (column != lastColumn && row != lastRow && g_CellManager) {
            lastColumn = column;
            lastRow = row;
            int32_t x = owner->TrueX();
            int32_t y = owner->TrueY();
            // Searches up to twice the sight around the owner and puts the cell it finds into x
            // and y. Lever coordinates of 0, 0 stand for no lever known.
            if (g_CellManager->FindNearestFlaggedCell(&x, &y, kCellLever, x, y, 2 * Sight())) {
                leverColumn = CellU(x, y);
                leverRow = CellV(y);
                if (g_CellManager->FindFreeCellWithin(&x, &y, kMoveBlocked, owner->TrueX(), owner->TrueY(), 3) &&
                    owner->MoveTo(CellU(x, y), CellV(y)))
                    return kFightWalk;
            }
        }
    } else if (!gaveUp) {
        auto* npc = dynamic_cast<CNpc*>(owner);
        if (npc && npc->HasPath())
            return kFightWalk;
        // Reached once the path has run out. Still 4 or more cells away, the owner gets one more
        // order to walk; walked remembers it, and ending that far off a second time gives the
        // lever up.
        if (TacticCellDistance(leverColumn - column, leverRow - row) >= 4) {
            if (walked) {
                gaveUp = 1;
            } else {
                walked = 1;
                int32_t x = CellCornerX(leverColumn, leverRow);
                int32_t y = CellCornerY(leverRow);
                if (g_CellManager &&
                    g_CellManager->FindFreeCell(&x, &y, kTacticFreeMask, owner->TrueX(), owner->TrueY(), 1))
                    owner->MoveTo(CellU(x, y), CellV(y));
                return kFightWalk;
            }
        } else {
            // The lever's switch and its trap are the world's; without them
            // the lever cannot be worked and is given up.
            gaveUp = 1;
        }
    }
    if (!gaveUp) {
        // While the lever is not given up, the owner closes in from beyond 256 pixels and then
        // tries to hold a distance of 4 cells. It strikes only when no neighbour brings it nearer
        // to that distance.
        if (d > 256)
            return ApproachOrGiveUp();
        if (StepToBestNeighbour(&CTactic::DistanceMetric, 4))
            return kFightWalk;
        if (fight->IsTargetInReach(0)) {
            fight->Attack();
            return kFightBusy;
        }
        StandStill();
        return kFightBusy;
    }
    // With the lever given up, what remains is plain melee: strike in reach, otherwise approach.
    if (fight->IsTargetInReach(0)) {
        fight->Attack();
        StandStill();
        return kFightBusy;
    }
    return ApproachOrGiveUp();
}

CMineLayerTactic::CMineLayerTactic(CAgentFight& owningFight, int32_t id)
    : CHitAndRunTactic(owningFight, id), timer(10, 1000, 10)
{
}

// Retreating after a mine comes first, then laying the next one, then ordinary hit and run. The
// timer starts at 10 periods of 1000, so the first mine is not laid at once.
int32_t CMineLayerTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    // A step or a blow uses up one retreat step; standing still does not. The timer is not ticked
    // on this path, but Tick works from elapsed time and catches up later.
    if (retreatSteps > 0) {
        if (StepToBestNeighbour(&CTactic::CrowdMetric, 0) || StepToBestNeighbour(&CTactic::DistanceMetric, 4)) {
            --retreatSteps;
            return kFightWalk;
        }
        if (fight->IsTargetInReach(0)) {
            fight->Attack();
            --retreatSteps;
        } else {
            StandStill();
        }
        return kFightBusy;
    }
    int32_t result = kFightBusy;
    if (timer.cooldown == 0 && minesLeft > 0) {
        // Nearer than 64 pixels no mine is laid. The owner first tries to step towards a distance
        // of 3 cells, and if it cannot, it goes on with hit and run.
        if (Distance() >= kTacticMineDistance) {
            PlaySpecialOnce();
            const bool lists = g_PropertyLists.IsLoaded();
            const int32_t level = owner->m_statistics ? owner->m_statistics->Level : 0;
            // One slot per 8 levels, capped at 4: level 20 gives slot 2, and level 32 and above
            // give slot 4. Both property lists are read at the same slot.
            const int32_t slot = std::min(level / 8, 4);
            const int32_t mineLevel = lists ? g_PropertyLists.ValueAt("BoobyTrapLevel", slot) : 0;
            const int32_t damage = lists ? g_PropertyLists.ValueAt("SpiderMineDamage", slot) : 0;
            FightAct::CreateMine(owner->TrueX(), owner->TrueY(), owner->Height, owner->m_alignment, damage, mineLevel,
                                 owner->Index);
            retreatSteps = 4;
            timer.Restart();
            --minesLeft;
            return kFightBusy;
        }
        if (StepToBestNeighbour(&CTactic::DistanceMetric, 3))
            return kFightWalk;
    }
    // The qualified name calls the base version directly; a plain Execute() would come back to
    // this override and recurse.
    result = CHitAndRunTactic::Execute();
    timer.Tick();
    return result;
}

// Runs ahead of the casters' normal decision and returns 0 to let that take over while the
// cooldown or the attack delay runs, or the target is out of range.
int32_t CTactic::AreaCast(TTacticCooldown& timer)
{
    if (timer.cooldown != 0 || !owner || !owner->m_magic)
        return 0;
    const CAgent* target = Target();
    if (fight->attackDelay > 0 || Distance() > Range() || !target)
        return 0;
    int32_t x = target->TrueX();
    int32_t y = target->TrueY();
    if (g_CellManager && g_CellManager->FindFreeCell(&x, &y, kTacticFreeMask, owner->TrueX(), owner->TrueY(), 4) &&
        CanCast(2))
        CastAtPoint(2, x, y);
    // Restarts even if no cell was free or the spell could not be cast. Otherwise a caster without
    // spell 2 would claim each frame here and never reach its normal tactic.
    timer.Restart();
    return 1;
}

CAreaCasterMeleeTactic::CAreaCasterMeleeTactic(CAgentFight& owningFight, int32_t id)
    : CBattleMageTactic(owningFight, id), timer(2, 6000)
{
}

int32_t CAreaCasterMeleeTactic::Execute()
{
    // The timer is built with a start of 0, so the first area cast may come as soon as the target
    // is in range. Each restart then costs 2 periods of 6000.
    if (AreaCast(timer))
        return kFightBusy;
    const int32_t result = CBattleMageTactic::Execute();
    timer.Tick();
    return result;
}

CAreaCasterMageTactic::CAreaCasterMageTactic(CAgentFight& owningFight, int32_t id)
    : CMageTactic(owningFight, id), timer(2, 6000)
{
}

int32_t CAreaCasterMageTactic::Execute()
{
    // Comes before the guard check, which is made inside the mage's Execute below.
    if (AreaCast(timer))
        return kFightBusy;
    const int32_t result = CMageTactic::Execute();
    timer.Tick();
    return result;
}

int32_t CSingleSpellTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    if (!Promoted())
        return GiveUp();
    if (Casting())
        return kFightBusy;
    const int32_t d = Distance();
    if (fight->attackDelay <= 0 && d <= Range()) {
        if (CanCast(31)) {
            FaceTarget();
            const int32_t roll = int32_t(Rand() % 100);
            // Rolls 0 to 9 give variant 0, 10 to 19 give variant 1 and the other 80 out of 100
            // give variant 2.
            const int32_t variant = roll < 10 ? 0 : roll < 20 ? 1 : 2;
            if (CastAtTarget(31, variant)) {
                // The delay is set only after a successful cast; a refused one leaves it as it
                // was, so the next update may try again.
                fight->attackDelay = owner->ClassValues.MagicSpeed;
                return kFightBusy;
            }
        }
        StandStill();
        FaceTarget();
        return kFightBusy;
    }
    if (d <= Range())
        return kFightBusy;
    return ApproachOrGiveUp();
}

int32_t CMeleeSpellTactic::Execute()
{
    if (CheckGuard())
        return kFightOver;
    if (!Promoted())
        return GiveUp();
    if (Casting())
        return kFightBusy;
    const int32_t d = Distance();
    if (fight->attackDelay < 1 && d <= Range()) {
        // Melee is preferred within reach and spell 58 covers the rest of the range.
        if (fight->IsTargetInReach(0)) {
            fight->Attack();
        } else {
            bool cast = false;
            if (CanCast(58)) {
                FaceTarget();
                cast = CastAtTarget(58);
            }
            if (!cast) {
                StandStill();
                FaceTarget();
                return kFightBusy;
            }
        }
        // Shared by the blow and the spell, so here even a melee attack is followed by the magic
        // delay. A failed cast has returned above without setting it.
        fight->attackDelay = owner->ClassValues.MagicSpeed;
        return kFightBusy;
    }
    if (d <= Range())
        return kFightBusy;
    return ApproachOrGiveUp();
}

CInvisibleStalkerTactic::CInvisibleStalkerTactic(CAgentFight& owningFight, int32_t id)
    : CHitAndRunTactic(owningFight, id), timer(2, 2000)
{
}

int32_t CInvisibleStalkerTactic::Execute()
{
    constexpr int32_t kStalkerSpell = 13;
    // The spell is cast in the pause between blows, and not while it is still on the owner. When
    // the conditions fail, hit and run goes on as usual.
    if (timer.cooldown == 0 && fight->attackDelay > 0 && !FightAct::SpellOnTarget(*owner, kStalkerSpell) &&
        Promoted() && owner->m_magic) {
        if (CanCast(kStalkerSpell)) {
            if (owner->m_statistics) {
                CStatistics& v = *owner->m_statistics;
                // The mana is set before the cast, which would otherwise have to do with what the
                // owner had left. Maximum and base are overwritten too, and nothing here restores
                // them.
                v.Mana = v.MaxMana = v.BaseMana = 30;
            }
            CastAtSelf(kStalkerSpell);
        }
        // Also restarts when the spell is unknown or refused, so the next attempt waits 2 periods
        // of 2000 and hit and run gets the frames between.
        timer.Restart();
        return kFightBusy;
    }
    const int32_t result = CHitAndRunTactic::Execute();
    timer.Tick();
    return result;
}

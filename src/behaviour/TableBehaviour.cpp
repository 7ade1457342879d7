/*
 * Drives agents from weight tables. Think sorts what the agent sees into situation 0 (nothing of
 * note), 1 (a party member) or 2 (a hostile agent), PickAction chooses an action for it, and
 * RunAction carries it out. The choice is not random: Counts remembers past picks, so over time
 * actions come up roughly in proportion to their weights. Some kinds have rules of their own that
 * run before the table, and a rule that takes the step skips the pick and leaves Counts alone.
 * Think stores Target just before running the action, because Face, Approach and KeepAway read it.
 */
#include "behaviour/TableBehaviour.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/Attractor.h"
#include "behaviour/BehaviourSteps.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "world/CellManager.h"

namespace {

// One situation of one kind. A weight of zero means PeekAction passes over that action; the total
// feeds the score, so changing a weight without it shifts how often the row's actions come up.
struct TWeightRow {
    int8_t weights[kBehaviourActionCount];
    // Stored, not summed: two rows keep one less than their sum.
    int8_t total;
};

// Rows per situation; kinds without a table (crawlers, guards, walk-to)
// are all zero and never asked.
const TWeightRow kWeights[kBehaviourKindCount][kSituationCount] = {
    {{{15, 3, 0, 0, 0, 0, 0}, 18}, {{0, 2, 3, 1, 4, 0, 0}, 9}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {{{70, 30, 0, 0, 0, 0, 0}, 100}, {{0, 0, 4, 1, 4, 0, 0}, 9}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {}, {}, {}, {}, {},
    {{{6, 2, 0, 0, 0, 0, 1}, 9}, {{0, 0, 0, 0, 0, 2, 1}, 3}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {{{6, 2, 0, 0, 0, 0, 0}, 8}, {{0, 0, 0, 0, 0, 1, 0}, 1}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {{{7, 0, 0, 0, 0, 0, 0}, 7}, {{7, 0, 0, 0, 0, 0, 0}, 7}, {{0, 0, 0, 0, 1, 0, 0}, 1}},
    {{{7, 0, 0, 0, 0, 0, 0}, 7}, {{2, 0, 0, 0, 0, 0, 0}, 2}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {{{1, 1, 0, 0, 0, 0, 1}, 3}, {{1, 1, 0, 0, 0, 0, 1}, 3}, {{0, 0, 0, 0, 1, 0, 0}, 1}},
    {{{6, 2, 0, 0, 0, 0, 1}, 9}, {{0, 0, 0, 0, 0, 2, 1}, 3}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {{{7, 1, 0, 0, 0, 0, 0}, 8}, {{7, 4, 0, 0, 2, 0, 0}, 13}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {},
    {{{70, 20, 0, 0, 0, 0, 10}, 100}, {{0, 0, 3, 1, 4, 0, 1}, 9}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
    {{{15, 3, 0, 0, 0, 0, 1}, 19}, {{0, 2, 3, 1, 4, 0, 1}, 10}, {{0, 0, 0, 0, 0, 1, 0}, 1}},
};

// Indexed by kind, and shorter than the weight table: kinds from 14 up have no name, and
// BehaviourName returns null for them.
const char* const kBehaviourNames[] = {
    "Citizen", "Monster", "Crawler", "Room crawler", "Mine dropper", "Guard", "Strict guard",
    "Animal", "Rabbit", "Soldier guard", "Tavern guest", "Imp", "Rat", "Market buyer",
};

bool IsOneOf(int32_t kind, std::initializer_list<int32_t> kinds)
{
    for (int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

// Agents that are not a CNpc are left as they are.
void ClearNpcPath(CAgent& agent)
{
    if (auto* npc = dynamic_cast<CNpc*>(&agent))
        npc->ClearPath();
}

// The first rule of kinds 1 and 15: walk to an attractor within hearing;
// true when a path was found.
bool GoToAttractor(CAgent& agent)
{
    const int32_t x = agent.TrueX(), y = agent.TrueY();
    CAttractor* attractor = CAttractor::FindNear(x, y, agent.Height, AgentAct::Hearing(agent) * 64);
    if (!attractor || !g_CellManager)
        return false;
    // FindFreeCell takes the position by address, so the path leads to the free cell it settles
    // on, which need not be the attractor's own.
    int32_t ax = attractor->X, ay = attractor->Y;
    if (!g_CellManager->FindFreeCell(&ax, &ay, kCellBlocked, x, y, 1))
        return false;
    const bool path = AgentAct::MoveTo(agent, CellU(ax, ay), CellV(ay));
    delete attractor;
    return path;
}

} // namespace

const char* BehaviourName(int32_t id)
{
    return id >= 0 && id < int32_t(std::size(kBehaviourNames)) ? kBehaviourNames[id] : nullptr;
}

// A rat starts with FirstDecision set, which makes its first full Think a RunOff instead of a
// table pick.
CTableBehaviour::CTableBehaviour(int32_t kind, int32_t direction)
    : Direction(direction), FirstDecision(kind == kBehaviourRat ? 1 : 0), m_kind(kind)
{
}

void CTableBehaviour::Attach(CAgent& owner)
{
    CAgentBehaviour::Attach(owner);
    // These kinds are measured against this cell in Think: a soldier guard must stand exactly on
    // it, the others may drift a few cells.
    if (IsOneOf(m_kind, {kBehaviourSoldierGuard, kBehaviourTavernGuest, kBehaviourImp, kBehaviourMarketBuyer})) {
        HomeColumn = owner.CellX();
        HomeRow = owner.CellY();
    }
}

// Picks the action that lags furthest behind its share, without recording it. Slot 7 of Counts
// holds the picks made so far in this situation. With weights 15 and 3 and total 18, the first
// scores are 15 and 3, so action 0 wins; then 2*15-19=11 against 6, action 0 again; then 3*15-38=7
// against 9, and action 1 gets its turn.
int32_t CTableBehaviour::PeekAction(int32_t situation) const
{
    const TWeightRow& row = kWeights[m_kind][situation];
    const int32_t* counts = Counts[situation];
    int32_t chosen = -1;
    int32_t best = 0;
    for (int32_t i = 0; i < kBehaviourActionCount; ++i) {
        if (!row.weights[i])
            continue;
        const int32_t score = (counts[7] + 1) * row.weights[i] - (row.total + 1) * counts[i];
        // The test for chosen < 0 lets the first weighted action in even with a negative score;
        // after that a tie keeps the lower index. A row of zeros leaves chosen at -1 and yields
        // kBehaviourKeepOn.
        if (chosen < 0 || score > best) {
            chosen = i;
            best = score;
        }
    }
    return chosen < 0 ? kBehaviourKeepOn : chosen;
}

// Both the action's own count and the sum in slot 7 must grow together, or the shares worked out
// by PeekAction drift.
int32_t CTableBehaviour::PickAction(int32_t situation)
{
    const int32_t action = PeekAction(situation);
    ++Counts[situation][action];
    ++Counts[situation][7];
    return action;
}

void CTableBehaviour::Think()
{
    CAgent& a = *agent;
    if (!IsBehaviourPromoted(a))
        return;
    // A tavern guest with a special action stops here on every promoted step, so neither enemies
    // nor the table affect it. The action is set after StandStill so that it is the one that
    // remains.
    if (m_kind == kBehaviourTavernGuest && HasSpecialAction(a)) {
        a.SetDirection(Direction % 8);
        AgentAct::StandStill(a);
        a.CurrentAction = kActionSpecial;
        a.StateFlags |= SF_Looping;
        Countdown = 1;
        return;
    }
    // Comes before the sight check, so a rat runs off even when it has no sight object yet.
    if (m_kind == kBehaviourRat && FirstDecision) {
        RunOff();
        FirstDecision = 0;
        return;
    }
    if (!a.m_sight)
        return;

    bool hostile = false, party = false;
    int32_t candidate = -1;
    // A hostile agent overwrites the candidate, so the last one in the list is the target. A party
    // member is taken only while there is no candidate, so the first one counts and any hostile
    // agent displaces it.
    for (int32_t seen : a.m_sight->SeenList()) {
        const CAgent* other = AgentAt(seen);
        if (!other)
            continue;
        if (AlignmentsHostile(other->m_alignment, a.m_alignment)) {
            hostile = true;
            candidate = seen;
        }
        if (other->StateFlags & SF_PartyMember) {
            party = true;
            if (candidate < 0)
                candidate = seen;
        }
    }
    // Hostility outranks the party: with both in sight the situation is 2.
    const int32_t situation = hostile ? 2 : party ? 1 : 0;

    switch (m_kind) {
    case kBehaviourMonster: case kBehaviourSpecialMonster:
        if (situation == 0 && HasVisual(a) && GoToAttractor(a))
            return;
        break;
    case kBehaviourSoldierGuard:
        // With a hostile agent in sight the walk home is dropped and the table decides.
        if (!hostile && (a.CellX() != HomeColumn || a.CellY() != HomeRow)) {
            StepToward(a, HomeColumn, HomeRow);
            return;
        }
        break;
    case kBehaviourTavernGuest: case kBehaviourImp: case kBehaviourMarketBuyer: {
        // Cells a guest, imp or market buyer may stray before it turns back; at exactly the limit
        // it still acts from the table.
        const int32_t limit = m_kind == kBehaviourTavernGuest ? 3 : m_kind == kBehaviourImp ? 16 : 6;
        if (!hostile && CellDistance(a.CellX(), a.CellY(), HomeColumn, HomeRow) > limit) {
            StepToward(a, HomeColumn, HomeRow);
            return;
        }
        break;
    }
    default:
        break;
    }
    Target = candidate;
    RunAction(PickAction(situation));
}

void CTableBehaviour::RunAction(int32_t action)
{
    switch (action) {
    case kBehaviourIdle: Idle(); break;
    case kBehaviourWander: Wander(); break;
    case kBehaviourFace: Face(); break;
    case kBehaviourApproach: Approach(); break;
    // The same action has two forms: the four kinds named here step away from Target, while the
    // rest run off without regard to where it is.
    case kBehaviourKeepAway:
        if (IsOneOf(m_kind, {kBehaviourCitizen, kBehaviourMonster, kBehaviourSpecialMonster, kBehaviourSpecialCitizen}))
            KeepAway();
        else
            RunOff();
        break;
    case kBehaviourSpecial: Special(); break;
    default: break;
    }
}

// Only the acting agent needs a visual; the target merely has to exist and be promoted.
bool CTableBehaviour::TargetUsable() const
{
    const CAgent* target = AgentAt(Target);
    return Target != -1 && target && IsBehaviourPromoted(*agent) && IsBehaviourPromoted(*target) && HasVisual(*agent);
}

void CTableBehaviour::Idle()
{
    CAgent& a = *agent;
    // A market buyer with Direction -1 has no set facing and keeps the one it has.
    const bool faces = IsOneOf(m_kind, {kBehaviourSoldierGuard, kBehaviourTavernGuest}) ||
                       (m_kind == kBehaviourMarketBuyer && Direction != -1);
    if (faces)
        a.SetDirection(Direction % 16);
    // Gives these kinds a pause of at least 24; an interval that is already that long is left to
    // run as it is.
    if (IsOneOf(m_kind, {kBehaviourRabbit, kBehaviourImp, kBehaviourSoldierGuard, kBehaviourTavernGuest,
                         kBehaviourMarketBuyer}) &&
        ThinkInterval < 24)
        Countdown = 24;
    AgentAct::StandStill(a);
    if (IsOneOf(m_kind, {kBehaviourSoldierGuard, kBehaviourTavernGuest})) {
        if (HasSpecialAction(a))
            a.CurrentAction = kActionSpecial;
        else
            AgentAct::StandStill(a);
    }
}

void CTableBehaviour::Wander()
{
    CAgent& a = *agent;
    if (!IsBehaviourPromoted(a) || !HasVisual(a) || !g_CellManager)
        return;
    // The random start keeps agents from favouring one direction, and stepping on by one tries
    // each of the 16 once. If none is free the agent is left unchanged.
    int32_t d = NextTableRandom() % 16;
    for (int32_t tries = 0; tries < 16; ++tries, d = (d + 1) % 16) {
        const StepDirection& step = kStepDirections[d];
        const int32_t u0 = a.CellX(), v0 = a.CellY();
        bool free = true;
        // All three steps must be open, each tested from the cell it leaves. From column 10 with
        // du 1, the tests start at 10, 11 and 12 and the path holds 11, 12 and 13.
        for (int32_t k = 0; k < 3 && free; ++k)
            free = g_CellManager->CanStep(u0 + k * step.du, v0 + k * step.dv, d, 0x17) != 0;
        if (!free)
            continue;
        ClearNpcPath(a);
        const int16_t cells[6] = {int16_t(u0 + step.du),     int16_t(v0 + step.dv),     int16_t(u0 + 2 * step.du),
                                  int16_t(v0 + 2 * step.dv), int16_t(u0 + 3 * step.du), int16_t(v0 + 3 * step.dv)};
        AgentAct::SetPath(a, cells, 3);
        // Entries 4 and 5 are the third and last cell, so the destination matches the end of the
        // path.
        a.CellDestinationX = cells[4];
        a.CellDestinationY = cells[5];
        StepInDirection(a, d);
        return;
    }
}

void CTableBehaviour::Face()
{
    CAgent& a = *agent;
    // Citizens turn to the target only while SF_BehaviourMark is set; without it they stand still.
    if (IsOneOf(m_kind, {kBehaviourCitizen, kBehaviourSpecialCitizen})) {
        if (!(a.StateFlags & SF_BehaviourMark))
            AgentAct::StandStill(a);
        else if (TargetUsable())
            AgentAct::FaceAgent(a, Target);
        return;
    }
    if (TargetUsable())
        AgentAct::FaceAgent(a, Target);
    if (IsOneOf(m_kind, {kBehaviourSoldierGuard, kBehaviourTavernGuest, kBehaviourImp, kBehaviourMarketBuyer})) {
        if (HasSpecialAction(a))
            a.CurrentAction = kActionSpecial;
        else
            AgentAct::StandStill(a);
    }
}

void CTableBehaviour::Approach()
{
    CAgent& a = *agent;
    if (IsOneOf(m_kind, {kBehaviourCitizen, kBehaviourSpecialCitizen}) && !(a.StateFlags & SF_BehaviourMark)) {
        AgentAct::StandStill(a);
        return;
    }
    // Distance in true position units, not cells, at which the agent stops approaching and turns
    // to face the target.
    const int32_t reach = IsOneOf(m_kind, {kBehaviourRabbit, kBehaviourSoldierGuard, kBehaviourTavernGuest,
                                           kBehaviourImp, kBehaviourMarketBuyer})
                              ? 256
                              : 128;
    const CAgent* target = AgentAt(Target);
    if (!target || !IsBehaviourPromoted(a) || !IsBehaviourPromoted(*target))
        return;
    const int32_t distance = int32_t(OctagonalDistance(target->TrueX() - a.TrueX(), target->TrueY() - a.TrueY()));
    if (distance <= reach) {
        if (HasVisual(a))
            AgentAct::FaceAgent(a, Target);
        return;
    }
    // The search moves x and y to a free cell near the target. When there is none the agent is not
    // halted, so whatever it was doing goes on.
    int32_t x = target->TrueX(), y = target->TrueY();
    if (!g_CellManager || !g_CellManager->FindFreeCellWithin(&x, &y, 0x17, a.TrueX(), a.TrueY(), 4))
        return;
    if (AgentAct::MoveTo(a, CellU(x, y), CellV(y))) {
        AgentAct::CutPath(a, 3);
        a.Walk();
        return;
    }
    // Reached when MoveTo finds no path: the agent tries single directions, starting from the one
    // toward the target's real position, not the free cell.
    int32_t d = SectorToward(a, target->TrueX(), target->TrueY(), distance);
    if (!TryDirections(a, d))
        AgentAct::StandStill(a);
}

void CTableBehaviour::KeepAway()
{
    CAgent& a = *agent;
    const CAgent* target = AgentAt(Target);
    if (!target || !IsBehaviourPromoted(a) || !IsBehaviourPromoted(*target))
        return;
    const int32_t distance = int32_t(OctagonalDistance(target->TrueX() - a.TrueX(), target->TrueY() - a.TrueY()));
    // From 512 units on the target is far enough, and the agent's current movement is left alone.
    if (distance >= 512)
        return;
    int32_t d = (SectorToward(a, target->TrueX(), target->TrueY(), distance) + 4) % 16;
    if (!TryDirections(a, d))
        AgentAct::StandStill(a);
}

// Looks for a straight run of 16 cells, from a random direction onward, and takes the first that
// ends on a valid, unblocked cell. From column 40 with du 1 that is column 56. If no direction
// serves, it falls back to the three-cell Wander.
void CTableBehaviour::RunOff()
{
    CAgent& a = *agent;
    if (!IsBehaviourPromoted(a))
        return;
    const int32_t start = Rand() % 16;
    for (int32_t i = 0; i < 16 && g_CellManager; ++i) {
        const StepDirection& step = kStepDirections[(start + i) % 16];
        const int32_t u = a.CellX() + 16 * step.du;
        const int32_t v = a.CellY() + 16 * step.dv;
        if (!ValidCell(u, v) || (g_CellManager->CellAt(u, v).flags & (kCellBlocked | kCellBlocksPlayer)))
            continue;
        int32_t length = 0;
        // The returned path serves only as proof that the way is clear; it is freed at once and
        // MoveTo orders the actual walk.
        CellPoint* straight = g_CellManager->TryStraightPath(a.CellX(), a.CellY(), u, v, 3, &length);
        if (!straight)
            continue;
        MemFree(straight);
        // The path first: a new path ends the run ordered for the last one.
        AgentAct::MoveTo(a, u, v);
        AgentAct::SetRunning(a, 1, 1);
        return;
    }
    Wander();
}

void CTableBehaviour::Special()
{
    CAgent& a = *agent;
    // The kinds listed stand still even if they have a special action.
    if (IsOneOf(m_kind, {kBehaviourCitizen, kBehaviourSoldierGuard, kBehaviourTavernGuest, kBehaviourMarketBuyer}) ||
        !HasSpecialAction(a)) {
        AgentAct::StandStill(a);
        return;
    }
    AgentAct::PlayAction(a, kActionSpecial, 1);
}

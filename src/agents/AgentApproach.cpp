// Approach, evasion, the dialog update, the pushed walk-to behaviour and the
// height of walkers and flyers: what behaviours, fights and scripts ask of
// the walk.
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "core/RandomTable.h"
#include "rules/Statistics.h"
#include "world/CellManager.h"

#include <cmath>

namespace {

constexpr uint32_t kNearDistance = 128;
constexpr uint32_t kRunDistance = 256;
constexpr int kFleeTries = 5;
// The chance per frame, in 500, that an NPC in a dialog plays its special.
constexpr int kSpecialChance = 2;

// Missing statistics count as sight 0, so StepAside still reaches 2 cells out, and so does Flee by
// default.
int32_t SightOf(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->Sight : 0;
}

bool FightStarted(CAgent& agent)
{
    return agent.LookForEnemy();
}

} // namespace

int32_t CAgent::Approach(int32_t index)
{
    CAgent* other = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!other)
        return 0;
    // A target in fight mode puts this agent in fight mode too; if it then has a fight or finds an
    // enemy, it does not walk.
    if (other->StateFlags & SF_FightMode)
        StateFlags |= SF_FightMode;
    if (StateFlags & SF_FightMode) {
        if (m_fight || FightStarted(*this))
            return 1;
    }
    const uint32_t d = OctagonalDistance(other->TrueX() - TrueX(), other->TrueY() - TrueY());
    // Below 128 units, four cells of the 32 units Flee counts with, the agent stops instead of
    // walking closer.
    if (d < kNearDistance) {
        StandStill();
        SetRunning(0, 0);
        return 1;
    }
    int32_t goalX = other->TrueX();
    int32_t goalY = other->TrueY();
    // The goal is passed by address, so the search can move it from the target's own position to a
    // free cell.
    if (!g_CellManager || !g_CellManager->FindFreeCell(&goalX, &goalY, kMoveBlocked | kMoveMarked, TrueX(), TrueY(), 1))
        return 0;
    const int32_t column = CellU(goalX, goalY);
    const int32_t row = CellV(goalY);
    if (MoveTo(column, row)) {
        if ((other->StateFlags & SF_Running) || d > kRunDistance)
            SetRunning(1, 1);
        return 1;
    }
    // MoveTo failed, so the agent is put on the goal cell directly; the result is still 0 because
    // no walk started.
    SetPosition(column, row, -1);
    return 0;
}

int32_t CNpc::Approach(int32_t index)
{
    // A running approach is not planned again every frame.
    if (HasPath())
        return 1;
    return CAgent::Approach(index);
}

void CNpc::StepAside()
{
    // The old path goes first, so that HasPath below speaks of the new one.
    ClearPath();
    const int32_t reach = SightOf(*this) + 2;
    // Starts at a random direction and wraps around, so each direction is tried at most once. With
    // sight 5 the reach is 7 cells.
    const int32_t start = Rand() % kWalkDirectionCount;
    for (int32_t i = 0; i < kWalkDirectionCount; ++i) {
        const TWalkDirection& direction = kWalkDirections[(start + i) % kWalkDirectionCount];
        const int32_t column = CellX() + reach * direction.dColumn;
        const int32_t row = CellY() + reach * direction.dRow;
        // ValidCell has to come before CellAt, which would otherwise be asked for a cell off the
        // map.
        if (!g_CellManager || !ValidCell(column, row) ||
            (g_CellManager->CellAt(column, row).flags & (kMoveBlocked | kMoveBlocksParty)))
            continue;
        if (MoveTo(column, row) && HasPath()) {
            SetRunning(1, 1);
            return;
        }
    }
    StandStill();
}

int32_t CNpc::Flee(int32_t radius)
{
    // Radius 0 means sight plus 2: sight 6 gives 8 cells, or 256 units.
    const int32_t cells = radius != 0 ? radius : SightOf(*this) + 2;
    const int32_t reach = cells * 32;
    if (!g_CellManager)
        return 0;
    for (int try_ = 0; try_ < kFleeTries; ++try_) {
        const int32_t angle = Rand() % 360;
        const double radians = double(angle) * 3.14159265358979 / 180.0;
        const int32_t x = TrueX() + int32_t(double(reach) * std::cos(radians));
        const int32_t y = TrueY() + int32_t(double(reach) * std::sin(radians));
        int32_t reachedX = 0, reachedY = 0;
        if (!g_CellManager->TraceRay(x, y, reach, float(angle), &reachedX, &reachedY, 3))
            continue;
        MoveTo(CellU(x, y), CellV(y));
        // Success is judged by HasPath below, not by the result of MoveTo.
        StateFlags &= ~uint32_t(SF_Walking);
        if (HasPath()) {
            SetRunning(1, 1);
            return 1;
        }
    }
    return 0;
}

void CNpc::UpdateDirectMove()
{
    // A step under way is finished before the dialog is looked at again.
    if (Walkcount >= 1) {
        AdvanceStraightMove(*this);
        return;
    }
    if (FightStarted(*this)) {
        TalkingTo = -1;
        return;
    }
    const CAgent* partner = g_AgentManager ? g_AgentManager->GetAgent(TalkingTo) : nullptr;
    if (partner && partner->IsPromoted() && m_visualizer && !HasPath() && CellDx == 0.0f && CellDy == 0.0f)
        FacePoint(partner->TrueX(), partner->TrueY() - partner->Height);
    if (CurrentAction != kMoveSpecial)
        StandStill();
    // Agents of the agent list file now and then play their special.
    if (!g_AgentManager || Index >= g_AgentManager->ListAgentCount || !HasClassAction(kMoveSpecial))
        return;
    const int32_t behaviour = m_class->behaviours[0];
    if ((behaviour == 15 || behaviour == 16) && Rand() % 500 < kSpecialChance)
        PlayAction(kMoveSpecial, 0);
}

void CAgent::UpdateHeight()
{
    if (ExtraFlags & XF_Flying) {
        // A dying flyer sinks 8 a call and ends exactly at 0: from 20 to 12, 4 and 0.
        if (StateFlags & (SF_Dying | SF_Dead)) {
            if (Height > 8)
                Height -= 8;
            else if (Height > 0)
                Height = 0;
            return;
        }
        // Inside the band the height drifts by -1, 0 or 1; outside it is led back by 1. A flyer at
        // 100 that enters a fight comes down one unit a call until 64.
        const int32_t low = m_fight ? 32 : 96;
        const int32_t high = m_fight ? 64 : 128;
        if (Height < low)
            ++Height;
        else if (Height > high)
            --Height;
        else
            Height += Rand() % 3 - 1;
        return;
    }
    if (Walkcount != 0 || !g_CellManager)
        return;
    const int32_t u = CellU(TrueX(), TrueY());
    const int32_t v = CellV(TrueY());
    if (!ValidCell(u, v))
        return;
    const CellRecord& cell = g_CellManager->CellAt(u, v);
    // Cells without the raised flag leave the height alone; on raised ones floor 3 and surface 2
    // give 20.
    if (cell.flags & kMoveRaised)
        Height = 4 * (int32_t(cell.floorHeight) + int32_t(cell.surfaceHeight));
}

/*
 * Moves agents over the cell grid. CNpc::MoveTo stores a path of cells, and repeated calls of
 * CNpc::Walk consume it: the next cell becomes a facing, StartStep turns the facing into CellDx,
 * CellDy and a frame count in Walkcount, and AdvanceStraightMove uses that count up before another
 * cell is taken. An agent also marks the cell where its move will end, so that others can go round
 * it. That end is computed from the displacement and the count, so both must be set before
 * UpdateReservedCell runs. Agents without a visualizer are placed from cell to cell instead.
 */
#include "agents/AgentMovement.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentFight.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/Visualizer.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/MessageManager.h"
#include "core/Profiler.h"
#include "core/RandomTable.h"
#include "graphics/SpriteSorter.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/MapManager.h"
#include "world/QuickObjectGrid.h"
#include "world/RegionSet.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The position in the table is the facing: up is 0, left 4, down 8 and right 12. The two fractions
// are multiplied by the speed to give the pixels per frame, and odd entries take twice the frames.
// Entry 1 covers 64 pixels times (-0.5, -1), so 32 left and 64 up, which is the cell at (-3, -2).
const TWalkDirection kWalkDirections[kWalkDirectionCount] = {
    {-1, -1, 0.0f, -1.0f, 1}, {-3, -2, -0.5f, -1.0f, 2}, {-2, -1, -1.0f, -1.0f, 1}, {-3, -1, -1.0f, -0.5f, 2},
    {-1, 0, -1.0f, 0.0f, 1},  {-1, 1, -1.0f, 0.5f, 2},   {0, 1, -1.0f, 1.0f, 1},    {1, 2, -0.5f, 1.0f, 2},
    {1, 1, 0.0f, 1.0f, 1},    {3, 2, 0.5f, 1.0f, 2},     {2, 1, 1.0f, 1.0f, 1},     {3, 1, 1.0f, 0.5f, 2},
    {1, 0, 1.0f, 0.0f, 1},    {1, -1, 1.0f, -0.5f, 2},   {0, -1, 1.0f, -1.0f, 1},   {-1, -2, 0.5f, -1.0f, 2},
};

namespace {


constexpr uint32_t kSynchPathBit = 0x1;

} // namespace

bool VisualInView(const CNpc& npc)
{
    return npc.m_visualizer && npc.m_visualizer->Drawn();
}

bool VisualFullyTransparent(const CNpc& npc)
{
    return VisualInView(npc) && npc.m_visualizer->SortSprite() && npc.m_visualizer->SortSprite()->m_opacity == 0;
}

// Answers whether the agent's cube would meet an object or another drawn agent if its true
// position were (x, y). Objects are tried first, since that test needs no change to the live cube.
// An agent without a live cube collides with nothing.
bool VisualCubeCollides(const CNpc& npc, int32_t x, int32_t y)
{
    const CVisualizer* v = npc.m_visualizer.get();
    if (!v || !g_CubeManager || v->cube < 0 || v->cube >= g_CubeManager->LiveCount())
        return false;
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
    TLiveCube& live = g_CubeManager->Cube(v->cube);
    const int32_t half = live.width / 2;
    // Turns the map position into the cube's view position. With x 500, Mx 10, a view origin of
    // 100, an offset of -5 and a width of 40, the result is 500 - 10 - 100 - 5 + 20 = 405.
    const int32_t cubeX = x - npc.Mx - originX + v->cubeOffsetX + half;
    const int32_t cubeY = y - npc.My - half - originY + v->cubeOffsetY;
    if (g_QuickObjectGrid.HasList() && g_QuickObjectGrid.FindBlockingObject(v->cube, cubeX, cubeY, npc.Height, 0) >= 0)
        return true;
    if (!g_AgentManager)
        return false;
    // CubeOverlaps reads the live cube by its index, so the cube is moved for the loop. The loop
    // leaves by break, not return, so that the restore below it is reached.
    const TLiveCube saved = live;
    live.x = cubeX;
    live.y = cubeY;
    bool hit = false;
    for (int32_t index : g_AgentManager->SlotList()) {
        const auto* other = dynamic_cast<const CNpc*>(g_AgentManager->GetAgent(index));
        if (!other || other == &npc || !other->m_visualizer || (other->StateFlags & (SF_Dying | SF_Dead)) ||
            (other->ExtraFlags & XF_Invisible) || other->CurrentMap != npc.CurrentMap)
            continue;
        if (other->m_visualizer->CubeOverlaps(v->cube)) {
            hit = true;
            break;
        }
    }
    live = saved;
    return hit;
}

bool FightTargetInReach(const CAgent& agent)
{
    // The fight must also point back at this very object, so the reach test does not run on behalf
    // of another agent.
    return agent.m_fight && agent.m_fight->target >= 0 && agent.m_fight->agent == &agent &&
           agent.m_fight->IsTargetInReach(0) != 0;
}

// Without a grid a cell has no flags and so is free to walk. With one, a cell outside it counts as
// blocked, so callers need no bounds test of their own.
uint16_t MovementCellFlags(int32_t column, int32_t row)
{
    if (!g_CellManager)
        return 0;
    if (!ValidCell(column, row))
        return kMoveBlocked;
    return g_CellManager->CellAt(column, row).flags;
}

namespace {

// Takes pixel coordinates. The mark is one bit per cell and not a count, so a single clear removes
// it whoever set it.
void MarkCellAt(int32_t x, int32_t y, bool on)
{
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    if (!g_CellManager || !ValidCell(u, v))
        return;
    uint16_t& flags = g_CellManager->CellAt(u, v).flags;
    flags = on ? uint16_t(flags | kMoveMarked) : uint16_t(flags & ~kMoveMarked);
}

// 4 × (floor + surface height) of the cell at the point; 0 off the grid.
int32_t GroundHeightAt(int32_t x, int32_t y, bool* raised = nullptr)
{
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    // Written before the early return, so a caller also gets a defined answer for a point off the
    // grid.
    if (raised)
        *raised = false;
    if (!g_CellManager || !ValidCell(u, v))
        return 0;
    const CellRecord& cell = g_CellManager->CellAt(u, v);
    if (raised)
        *raised = (cell.flags & kMoveRaised) != 0;
    return 4 * (int32_t(cell.floorHeight) + int32_t(cell.surfaceHeight));
}

int32_t OffsetX(const CAgent& agent) { return agent.MidpointValid ? agent.Mx : 0; }
int32_t OffsetY(const CAgent& agent) { return agent.MidpointValid ? agent.My : 0; }


// The idle action rule; true when the action changed.
bool ApplyIdleAction(CAgent& agent)
{
    // A class without a die action falls through to the standing actions. The result is true only
    // when the die action is newly set, so later calls do not report a change again.
    if ((agent.StateFlags & (SF_Dying | SF_Dead)) && agent.HasClassAction(kMoveDie)) {
        const bool changed = agent.CurrentAction != kMoveDie;
        agent.CurrentAction = kMoveDie;
        return changed;
    }
    // Leaves before the displacement is cleared, so a flying agent keeps its course.
    if (agent.ExtraFlags & XF_Flying)
        return false;
    agent.CellDx = agent.CellDy = 0.0f;
    int32_t action = kMoveStill;
    if (agent.StateFlags & SF_FightMode) {
        if ((agent.StateFlags & SF_HoldsItem) && agent.HasClassAction(kMoveShootStill))
            action = kMoveShootStill;
        else if (agent.HasClassAction(kMoveFightStill))
            action = kMoveFightStill;
    }
    if (agent.StateFlags & SF_SpecialMove)
        action = kMoveSecondStill;
    // An unchanged action keeps Walkcount. With CellDx and CellDy at 0 the rest of the count
    // passes on the spot, which is why CompleteDirectMove clears the count itself.
    if (action == agent.CurrentAction)
        return false;
    agent.Walkcount = 0;
    agent.CurrentAction = uint8_t(action);
    return true;
}

// Moves the agent and its exact position to the centre of the cell, keeping
// the visual's screen offset.
void PlaceOnCentre(CNpc& npc, int32_t column, int32_t row)
{
    const int32_t x = CellCornerX(column, row) - OffsetX(npc);
    const int32_t y = CellCentreY(row) - OffsetY(npc);
    // Must run before X and Y change, because it needs the distance moved: from X 100 to 116 the
    // sprite goes 16 to the right.
    if (npc.m_visualizer) {
        npc.m_visualizer->spriteX += x - npc.X;
        npc.m_visualizer->spriteY += y - npc.Y;
    }
    npc.X = x;
    npc.Y = y;
    // AdvanceStraightMove derives X and Y from these, so leaving them behind would throw the agent
    // back at its next step.
    npc.Fx = float(x);
    npc.Fy = float(y);
}

// The crowd wait of an agent fighting the current party member: only the
// five nearest attackers close in without pause.
void EvaluateCrowdWait(CNpc& npc)
{
    const CAgent* target = g_AgentManager ? g_AgentManager->GetAgent(npc.m_fight->target) : nullptr;
    if (!target || !(target->StateFlags & SF_PartyMember))
        return;
    TClassValues& values = npc.ClassValues;
    const std::vector<int32_t>& attackers = g_AgentManager->Attackers();
    const auto at = std::find(attackers.begin(), attackers.end(), int32_t(npc.Index));
    // For an agent missing from the list this is the list's size, so the test below also compares
    // the iterator with the end.
    const int32_t place = int32_t(at - attackers.begin());
    values.FightWalkCounter = 0;
    if (at != attackers.end() && place >= 5) {
        // The longest wait grows with each group of five: at place 12 and a speed of 8 it is 8 * 2
        // = 16, and the draw gives 0 to 15. A product of 0 or less gives no wait and keeps the
        // modulo away from zero.
        const int32_t frames = int32_t(values.FightWalkSpeed) * (place / 5);
        values.FightWalkCounter = int16_t(frames > 0 ? Rand() % frames : 0);
    }
    // Refilled even when no wait was drawn, so the next draw comes only after that many more path
    // cells.
    values.FightWalkStepsCounter = values.FightWalkSteps;
}

} // namespace



// The cell offset (1, 2) gives 7. An offset that is no single step, such as (0, 0), gives -1.
int32_t WalkDirectionOf(int32_t dColumn, int32_t dRow)
{
    for (int32_t d = 0; d < kWalkDirectionCount; ++d)
        if (kWalkDirections[d].dColumn == dColumn && kWalkDirections[d].dRow == dRow)
            return d;
    return -1;
}

// StepFrames and WalkStraightTo divide by the result, so kMinWalkspeed must stay above 0, and
// kMaxWalkspeed must fit in 8 bits.
uint8_t ClampedWalkspeed(int32_t speed)
{
    return uint8_t(std::clamp(speed, kMinWalkspeed, kMaxWalkspeed));
}

// At speed 4 an even direction takes 32 / 4 = 8 frames and an odd one 16. The mask wraps the
// direction into the table.
int32_t StepFrames(int32_t direction, int32_t speed)
{
    return kWalkDirections[direction & 15].multiplier * (32 / int32_t(ClampedWalkspeed(speed)));
}

void ClearReservedCellMark(int32_t x, int32_t y)
{
    MarkCellAt(x, y, false);
}

void AdvanceStraightMove(CAgent& agent)
{
    // The fraction is kept between frames: from 100.0 with -2.5 a frame, X becomes 97 and then 95.
    // A displacement of zero leaves place and height alone, but the count still falls.
    if (agent.CellDx != 0.0f || agent.CellDy != 0.0f) {
        agent.Fx += agent.CellDx;
        agent.Fy += agent.CellDy;
        agent.X = int32_t(agent.Fx);
        agent.Y = int32_t(agent.Fy);
        agent.Height += agent.DeltaHeight;
    }
    --agent.Walkcount;
}

// Where the running move will finish: at 200 with 8 frames of -4 left the answer is 168. With no
// frames left it is the present place.
int32_t MoveEndX(const CAgent& agent)
{
    return agent.TrueX() + (agent.Walkcount > 0 ? int32_t(float(agent.Walkcount) * agent.CellDx) : 0);
}

int32_t MoveEndY(const CAgent& agent)
{
    return agent.TrueY() + (agent.Walkcount > 0 ? int32_t(float(agent.Walkcount) * agent.CellDy) : 0);
}

// ---- CAgent: the shared operations and the base agent's placement

bool CAgent::HasClassAction(int32_t action) const
{
    return m_class && m_class->HasAction(action);
}

// kMoveSpecial is not among them, so CNpc::SetWalkAction tests for it separately.
bool CAgent::IsWalkingAction() const
{
    return CurrentAction == kMoveWalk || CurrentAction == kMoveFightWalk || CurrentAction == kMoveRun ||
           CurrentAction == kMoveFightRun;
}

void CAgent::UpdateReservedCell()
{
    // The old mark goes before the new one is set. In the other order an agent staying in its cell
    // would erase its own mark. Dying and dead agents give up their mark and take no new one.
    MarkCellAt(OldCellX, OldCellY, false);
    if (StateFlags & (SF_Dying | SF_Dead))
        return;
    // OldCellX and OldCellY hold pixel coordinates, not cell indices.
    OldCellX = MoveEndX(*this);
    OldCellY = MoveEndY(*this);
    MarkCellAt(OldCellX, OldCellY, true);
}

// A base agent takes no steps: a leftover count is dropped at once, with 1 returned for that call
// and 0 afterwards.
int32_t CAgent::Walk()
{
    if (Walkcount > 0) {
        Walkcount = 0;
        return 1;
    }
    return 0;
}

int32_t CAgent::MoveTo(int32_t column, int32_t row)
{
    DebugPrint("Agent %s teleport to %d,%d", m_name.c_str(), column, row);
    SetPosition(column, row, -1);
    // SetPosition returns early when the agent is already in the cell, so the destination is
    // written here as well.
    CellDestinationX = column;
    CellDestinationY = row;
    return 1;
}

int32_t CAgent::SetPosition(int32_t column, int32_t row, int32_t map)
{
    if (CellX() == column && CellY() == row)
        return 0;
    Height = 0;
    // Clears the old displacement unless the agent is flying, so that UpdateReservedCell marks the
    // new place and not a point carried on from it by the old step.
    StandStill();
    CellDestinationX = column;
    CellDestinationY = row;
    X = CellCornerX(column, row);
    Y = CellCornerY(row);
    Fx = float(X);
    Fy = float(Y);
    CurrentMap = map != -1 ? map : g_MapManager.GetCurrentMap();
    Height = GroundHeightAt(TrueX(), TrueY());
    UpdateReservedCell();
    Arrive();
    return 1;
}

void CAgent::StandStill()
{
    ApplyIdleAction(*this);
}

void CAgent::SetWalkAction()
{
    if (StateFlags & SF_SpecialMove) {
        CurrentAction = kMoveSpecial;
        return;
    }
    int32_t action = kMoveWalk;
    const bool fighting = StateFlags & SF_FightMode;
    // A runner in fight mode whose class has no fight run uses the plain run, and without that the
    // plain walk. The fight walk is not tried for it.
    if (StateFlags & SF_Running) {
        if (fighting && HasClassAction(kMoveFightRun))
            action = kMoveFightRun;
        else if (HasClassAction(kMoveRun))
            action = kMoveRun;
    } else if (fighting && HasClassAction(kMoveFightWalk)) {
        action = kMoveFightWalk;
    }
    CurrentAction = uint8_t(action);
}

void CAgent::SetRunning(int32_t on, int32_t ordered)
{
    const bool running = StateFlags & SF_Running;
    // An overloaded agent is taken out of its run and cannot start one, whatever the call asks
    // for.
    if (StateFlags & SF_Overloaded) {
        if (running) {
            StateFlags &= ~uint32_t(SF_Running);
            Walkspeed = ClampedWalkspeed(Walkspeed / 2);
        }
        return;
    }
    if (on) {
        // Remembered even if the agent runs already. ClearPath reads this flag to end the run
        // together with the path.
        if (ordered)
            ExtraFlags |= XF_WasRunning;
        if (!running) {
            StateFlags |= SF_Running;
            // The speed changes only together with the flag, so repeated calls do not add up: 4
            // becomes 8 once and returns to 4 when the run ends, within the limits.
            Walkspeed = ClampedWalkspeed(int32_t(ClampedWalkspeed(Walkspeed)) * 2);
        }
    } else if (running) {
        StateFlags &= ~uint32_t(SF_Running);
        Walkspeed = ClampedWalkspeed(Walkspeed / 2);
    }
}

void CAgent::Arrive()
{
    RaiseRegionEvents();
    if ((StateFlags & SF_PartyMember) && g_CellManager)
        g_CellManager->MarkArea(TrueX(), TrueY(), m_statistics ? m_statistics->Sight : 0);
}

void CAgent::RaiseRegionEvents()
{
    if (!(ExtraFlags & XF_RegionSensitive))
        return;
    const CRegionSet* regions = g_RegionSets[kRegionStory];
    if (!regions)
        return;
    // The regions found now are compared with those of the last call. Going from {2, 5} to {5, 7}
    // raises entered for 7 and left for 2, and nothing for 5. The stored list is replaced only
    // after both comparisons.
    std::vector<int32_t> now;
    for (int32_t n = 0; n < regions->Count(); ++n) {
        if (!regions->Contains(n, TrueX(), TrueY(), CurrentMap))
            continue;
        now.push_back(n);
        if (std::find(m_regions.begin(), m_regions.end(), n) == m_regions.end())
            RaiseNpcEnteredRegionEvent(Index, n);
    }
    for (int32_t old : m_regions)
        if (std::find(now.begin(), now.end(), old) == now.end())
            RaiseNpcLeftRegionEvent(Index, old);
    m_regions = std::move(now);
    RegionCount = int32_t(m_regions.size());
    // The list grows by five entries at a time.
    while (RegionCapacity < RegionCount)
        RegionCapacity += 5;
}

// ---- CNpc: paths walked frame by frame

void CNpc::ClearPath()
{
    m_path.clear();
    StateFlags &= ~uint32_t(SF_Walking);
    PathLength = 0;
    PathNext = 0;
    PathSearchLength = 0;
    // A straight move still running runs out; the walk ends where it ends.
    CellDestinationX = CellU(MoveEndX(*this), MoveEndY(*this));
    CellDestinationY = CellV(MoveEndY(*this));
    Synchparameter &= ~int32_t(kSynchPathBit);
    // A run that was ordered ends with the path. The flag is cleared first and SetRunning then
    // restores the walking speed.
    if (ExtraFlags & XF_WasRunning) {
        ExtraFlags &= ~uint32_t(XF_WasRunning);
        SetRunning(0, 0);
    }
}

namespace {

// Takes a path block of the cell grid as the agent's own path.
void TakePath(CNpc& npc, const CellPoint* points, int32_t count)
{
    // The path is a flat list of pairs, so cell 3 lies at positions 6 and 7. The points are
    // copied; the caller still has to free the block.
    npc.m_path.resize(size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        npc.m_path[size_t(i) * 2] = points[i].u;
        npc.m_path[size_t(i) * 2 + 1] = points[i].v;
    }
    npc.PathLength = count;
    npc.PathNext = 0;
}

// ClearPath moves the destination to the end of the running step. Putting the old one back lets
// the agent keep its goal while it has no path.
void KeepDestinationClearPath(CNpc& npc)
{
    const int32_t x = npc.CellDestinationX;
    const int32_t y = npc.CellDestinationY;
    npc.ClearPath();
    npc.CellDestinationX = x;
    npc.CellDestinationY = y;
}

uint32_t BlockingMask(const CAgent& agent)
{
    return (agent.StateFlags & SF_PartyMember) ? 3u : 1u;
}

} // namespace

int32_t CNpc::MoveTo(int32_t column, int32_t row)
{
    ClearPath();
    // A step in progress is not cut short, so the search starts from the cell where it will end.
    const int32_t endX = MoveEndX(*this);
    const int32_t endY = MoveEndY(*this);
    const int32_t startColumn = CellU(endX, endY);
    const int32_t startRow = CellV(endY);
    if (startColumn == column && startRow == row)
        return 1;
    if (MovementCellFlags(startColumn, startRow) & kMoveBlocked)
        return 0;
    DebugPrint("%s Searching path from %d,%d to %d,%d", m_name.c_str(), startColumn, startRow, column, row);
    CellPoint* path = nullptr;
    int32_t count = 0;
    int32_t searched = 0;
    if (g_CellManager) {
        if (g_Profiler)
            g_Profiler->BeginSample(kProfilePathSearch);
        // The block returned belongs to this method and is freed once copied. The search effort is
        // kept because AvoidDynamicObstacle limits its detour by it.
        path = g_CellManager->FindPath(startColumn, startRow, column, row, &count, BlockingMask(*this), 0, &searched);
        if (g_Profiler)
            g_Profiler->EndSample(kProfilePathSearch);
    }
    if (!path) {
        DebugPrint("Failed finding path for %s (from %d,%d to %d,%d)", m_name.c_str(), startColumn, startRow, column,
                   row);
    } else {
        TakePath(*this, path, count);
        MemFree(path);
        PathSearchLength = searched;
        // The first cell is where the search began, so a path with more than one cell starts at
        // the second.
        if (count > 1)
            PathNext = 1;
    }
    // Set even when no path was found, so the goal is still known afterwards.
    CellDestinationX = column;
    CellDestinationY = row;
    if (path && m_visualizer)
        StateFlags |= SF_Walking;
    return path ? 1 : 0;
}

int32_t CNpc::SetPosition(int32_t column, int32_t row, int32_t map)
{
    if (CellX() == column && CellY() == row)
        return 0;
    StandStill();
    PlaceOnCentre(*this, column, row);
    // A map of -1 keeps the agent on its own map, while the base method takes the current map in
    // that case.
    if (map != -1)
        CurrentMap = map;
    UpdateReservedCell();
    CellDestinationX = column;
    CellDestinationY = row;
    Height = GroundHeightAt(TrueX(), TrueY());
    Arrive();
    return 1;
}

void CNpc::StandStill()
{
    const bool changed = ApplyIdleAction(*this);
    if (ExtraFlags & XF_Flying)
        return;
    // A looping action goes back to its start frame on each call, any other only when it has just
    // been chosen.
    if (m_visualizer && (changed || ActionRestarts()))
        RestartActionFrame();
}

bool CNpc::ActionRestarts() const
{
    const TVisualAction* record = m_visualizer ? m_visualizer->Action(CurrentAction) : nullptr;
    return record && record->looping != 0;
}

// The visualizer must exist; both callers test for it.
void CNpc::RestartActionFrame()
{
    if (const TVisualAction* record = m_visualizer->Action(CurrentAction))
        m_visualizer->frame = record->startFrame;
}

void CNpc::SetWalkAction()
{
    if (m_visualizer)
        m_visualizer->playFlags &= uint8_t(~kPlayBackwards);
    // Read before the base method overwrites CurrentAction. The frame is reset only when a walk
    // begins, so the animation runs on from one cell to the next.
    const bool walking = IsWalkingAction() || (CurrentAction == kMoveSpecial && (StateFlags & SF_SpecialMove));
    CAgent::SetWalkAction();
    if (!walking && m_visualizer)
        RestartActionFrame();
}

void CNpc::SetDirectionTowards(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow)
{
    const int32_t direction = WalkDirectionOf(toColumn - fromColumn, toRow - fromRow);
    // Only the wanted facing is set. Walk holds its next move back until the shown facing has
    // caught up with it.
    if (direction >= 0 && m_visualizer)
        m_visualizer->targetFacing = direction;
}

void CNpc::StartStep()
{
    if (!m_visualizer)
        return;
    // A count that is still running is kept. Otherwise direction 2 at speed 4 gives -4 on both
    // axes for 8 frames, so 32 pixels left and 32 up.
    if (Walkcount < 1) {
        const int32_t direction = m_visualizer->targetFacing & 15;
        const TWalkDirection& step = kWalkDirections[direction];
        const int32_t speed = ClampedWalkspeed(Walkspeed);
        CellDx = float(speed) * step.ux;
        CellDy = float(speed) * step.uy;
        StepStartX = X;
        StepStartY = Y;
        StateFlags &= ~uint32_t(SF_Looping);
        Walkcount = StepFrames(direction, speed);
    }
    DeltaHeight = 0;
    if (Walkcount > 0) {
        bool raised = false;
        const int32_t ground = GroundHeightAt(MoveEndX(*this), MoveEndY(*this), &raised);
        if (raised) {
            // Spreads the climb over the step: from height 20 to 52 in 8 frames is 4 a frame, with
            // any remainder dropped. A cell that is not raised sets its floor height at once.
            DeltaHeight = (ground - Height) / Walkcount;
        } else {
            const int32_t u = CellU(MoveEndX(*this), MoveEndY(*this));
            const int32_t v = CellV(MoveEndY(*this));
            Height = g_CellManager && ValidCell(u, v) ? 4 * int32_t(g_CellManager->CellAt(u, v).floorHeight) : 0;
        }
    }
    UpdateReservedCell();
    // Doors and other usable objects on the way are used by walking into
    // them: the first one found on a door cell is asked for.
    if (!g_CellManager || !g_World || Walkcount < 1)
        return;
    // Runs through the step on local copies, frame by frame, without moving the agent. The
    // starting cell is left out, as only a change of cell leads to a look at the flags.
    float fx = Fx + float(OffsetX(*this));
    float fy = Fy + float(OffsetY(*this));
    int32_t lastU = CellU(int32_t(fx), int32_t(fy));
    int32_t lastV = CellV(int32_t(fy));
    for (int32_t k = 0; k < Walkcount; ++k) {
        fx += CellDx;
        fy += CellDy;
        const int32_t u = CellU(int32_t(fx), int32_t(fy));
        const int32_t v = CellV(int32_t(fy));
        if (u == lastU && v == lastV)
            continue;
        lastU = u;
        lastV = v;
        if (!(MovementCellFlags(u, v) & kMoveDoor))
            continue;
        int32_t objectX = 0, objectY = 0, slot = 0;
        if (g_World->FindObjectAt(CellCornerX(u, v), CellCornerY(v), &objectX, &objectY, &slot)) {
            if (g_MessageManager)
                g_MessageManager->RequestUseObject(Index, objectX, objectY, slot, 0);
            break;
        }
    }
}

int32_t CNpc::WalkStraightTo(int32_t column, int32_t row)
{
    const int32_t targetX = CellCornerX(column, row);
    const int32_t targetY = CellCentreY(row);
    const int32_t dx = targetX - TrueX();
    const int32_t dy = targetY - TrueY();
    // The larger magnitude decides, so moves to the left and upwards run too.
    const int32_t larger = std::abs(dx) >= std::abs(dy) ? dx : dy;
    // With dx -96, dy 40 and speed 8 this gives 12 frames of -8 and about 3.33. A target less than
    // one frame away returns 0 and leaves the agent as it was.
    const int32_t frames = std::abs(larger / int32_t(ClampedWalkspeed(Walkspeed)));
    if (frames < 1)
        return 0;
    Walkcount = frames;
    StateFlags &= ~uint32_t(SF_Looping);
    CellDx = float(dx) / float(frames);
    CellDy = float(dy) / float(frames);
    if (m_visualizer) {
        double angle = std::acos(double(dx) / std::sqrt(double(dx) * dx + double(dy) * dy)) * 180.0 / 3.14159265358979;
        // The arc cosine covers only 0 to 180 degrees, so a target further down the screen is
        // mirrored into the other half. At least one frame means a distance above zero, so the
        // division is defined.
        if (targetY > TrueY())
            angle = 360.0 - angle;
        m_visualizer->targetFacing = int32_t((angle + 292.5) * 16.0 / 360.0) % 16;
    }
    SetWalkAction();
    // Comes after the new displacement is set, so the mark moves to the end of this move.
    UpdateReservedCell();
    return 1;
}

int32_t CNpc::CheckWalkCollision(int32_t column, int32_t row)
{
    if (!m_visualizer || !VisualInView(*this))
        return 0;
    if (TrueX() == CellCornerX(column, row) && TrueY() == CellCornerY(row))
        return 0;
    const float ax = Fx + float(OffsetX(*this));
    const float ay = Fy + float(OffsetY(*this));
    // Tries each frame of the step ahead before it is made, starting one frame on from the present
    // place. The first hit replaces the step with a straight walk to the given cell.
    for (int32_t k = 1; k <= Walkcount; ++k)
        if (VisualCubeCollides(*this, int32_t(ax + float(k) * CellDx), int32_t(ay + float(k) * CellDy)))
            return WalkStraightTo(column, row);
    return 0;
}

int32_t CNpc::AvoidDynamicObstacle()
{
    if (CellX() == CellDestinationX && CellY() == CellDestinationY) {
        Warning("We are in a strange place in AvoidDynamicObstacle()");
        return 1;
    }
    if (!g_CellManager)
        return 0;
    int32_t goalX = CellCornerX(CellDestinationX, CellDestinationY);
    int32_t goalY = CellCornerY(CellDestinationY);
    // The same bits as BlockingMask with 0x10 added, so the detour avoids cells that the first
    // search let through.
    const uint32_t mask = (StateFlags & SF_PartyMember) ? 0x13u : 0x11u;
    // The goal is passed by pointer and may come back as another cell that is free.
    if (!g_CellManager->FindFreeCell(&goalX, &goalY, mask, goalX, goalY, 1))
        return 0;
    int32_t count = 0;
    if (g_Profiler)
        g_Profiler->BeginSample(kProfileDetour);
    // The effort allowed is twice that of the stored search: one that took 150 allows 300 here.
    CellPoint* path = g_CellManager->FindPath(CellX(), CellY(), CellU(goalX, goalY), CellV(goalY), &count, mask,
                                              2 * PathSearchLength, nullptr);
    if (g_Profiler)
        g_Profiler->EndSample(kProfileDetour);
    if (!path)
        return 0;
    // Must come before TakePath, as it empties the path. The agent keeps its real destination even
    // when the detour ends in a nearby cell.
    KeepDestinationClearPath(*this);
    TakePath(*this, path, count);
    MemFree(path);
    PathNext = count >= 2 ? 1 : 0;
    if (!m_fight || m_fight->target < 0)
        StateFlags &= ~uint32_t(SF_Walking);
    return 1;
}

void CNpc::CompleteDirectMove()
{
    // The end is taken first, because StandStill clears the displacement it is computed from.
    const int32_t endX = MoveEndX(*this);
    const int32_t endY = MoveEndY(*this);
    const int32_t column = CellU(endX, endY);
    const int32_t row = CellV(endY);
    PlaceOnCentre(*this, column, row);
    StandStill();
    // The move ends here even when the idle action did not change.
    Walkcount = 0;
    UpdateReservedCell();
    Height = GroundHeightAt(TrueX(), TrueY());
    Arrive();
}

// Makes one frame of movement or prepares the next step. It returns 1 while the agent is occupied,
// including turning and waiting, and 0 when no walk goes on. The order of the tests matters: a
// running step is finished before the path, the goal or the fight is looked at.
int32_t CNpc::Walk()
{
    if (m_actionSequence)
        return 1;
    if (m_visualizer && m_visualizer->facing != m_visualizer->targetFacing)
        return 1;
    if (Walkcount >= 1) {
        AdvanceStraightMove(*this);
        // On the last frame the arrival is handled here only if no path is left; otherwise the
        // next call does it before taking the next cell.
        if (Walkcount == 0 && !HasPath())
            Arrive();
        return 1;
    }
    if (PathNext >= PathLength) {
        if (IsWalkingAction())
            StandStill();
        return 0;
    }
    if ((StateFlags & SF_WalkToPending) && (!m_visualizer || !VisualInView(*this))) {
        ClearPath();
        // Kept for comparison only and not followed afterwards, since Tick may have replaced the
        // behaviour. If it did, the program moves on by 2 and the wait ends.
        const CAgentBehaviour* before = m_behaviour.get();
        if (m_behaviour)
            m_behaviour->Tick();
        if (m_behaviour.get() != before) {
            ProgramCounter = int16_t(ProgramCounter + 2);
            StateFlags &= ~uint32_t(SF_WalkToPending);
        }
        return 0;
    }
    // A walking NPC gives up its path after four cells so that its next
    // search sees the cell marks of that moment.
    if ((StateFlags & SF_Walking) && PathNext > 4)
        KeepDestinationClearPath(*this);
    Arrive();
    if (CellX() == CellDestinationX && CellY() == CellDestinationY) {
        ClearPath();
        return 0;
    }
    // A path given up above leaves both counters at 0 and ends here, with the destination still
    // stored for the next search.
    if (PathNext >= PathLength)
        return 0;
    if (m_fight) {
        const int32_t target = m_fight->target;
        // A fighter stops as soon as its target is in reach, even with path cells left.
        if (FightTargetInReach(*this)) {
            ClearPath();
            return 0;
        }
        TClassValues& values = ClassValues;
        // While the wait lasts, the agent stands facing its enemy and the path stays untouched.
        if (values.FightWalkCounter > 0) {
            const CAgent* enemy = g_AgentManager ? g_AgentManager->GetAgent(target) : nullptr;
            if (enemy && enemy->IsPromoted())
                FacePoint(enemy->TrueX(), enemy->TrueY());
            --values.FightWalkCounter;
            StandStill();
            return 1;
        }
        // The crowd is looked at again only when the allowance is used up: with 3 steps left,
        // three cells are taken and the fourth asks for a new wait.
        if (values.FightWalkStepsCounter > 0) {
            --values.FightWalkStepsCounter;
        } else {
            EvaluateCrowdWait(*this);
            if (values.FightWalkCounter > 0) {
                ClearPath();
                StandStill();
                return 1;
            }
        }
    }
    int32_t column = m_path[size_t(PathNext) * 2];
    int32_t row = m_path[size_t(PathNext) * 2 + 1];
    if (m_visualizer) {
        const uint16_t flags = MovementCellFlags(column, row);
        // A detour is tried first. Without one, a blocked cell ends the path; a cell that is only
        // marked makes an agent in view stand and keep its path for another try.
        if (flags & (kMoveBlocked | kMoveMarked)) {
            if (!AvoidDynamicObstacle()) {
                if ((flags & kMoveBlocked) || VisualInView(*this)) {
                    if (flags & kMoveBlocked)
                        ClearPath();
                    StandStill();
                    MarkCellAt(TrueX(), TrueY(), true);
                    return 0;
                }
                // Only marked and out of view: walk on into it.
            } else {
                if (PathNext >= PathLength)
                    return 0;
                column = m_path[size_t(PathNext) * 2];
                row = m_path[size_t(PathNext) * 2 + 1];
                // The first cell of the detour may be occupied as well. The path is then dropped
                // but the goal kept.
                if (MovementCellFlags(column, row) & kMoveMarked) {
                    KeepDestinationClearPath(*this);
                    StandStill();
                    return 0;
                }
            }
        }
        const int32_t previous = std::max(PathNext - 1, 0);
        const int32_t previousColumn = m_path[size_t(previous) * 2];
        const int32_t previousRow = m_path[size_t(previous) * 2 + 1];
        SetWalkAction();
        // The facing must be set before StartStep, which derives the displacement from it.
        SetDirectionTowards(CellX(), CellY(), column, row);
        StartStep();
        // After a collision the agent walks back to the previous cell. With PathNext 3 it becomes
        // 2, and the increment below makes it 3 again, so the same cell is tried once more.
        if (CheckWalkCollision(previousColumn, previousRow))
            PathNext = previous;
    } else {
        // Placed node by node; the walk keeps its goal.
        const int32_t goalColumn = CellDestinationX;
        const int32_t goalRow = CellDestinationY;
        SetPosition(column, row, -1);
        CellDestinationX = goalColumn;
        CellDestinationY = goalRow;
    }
    ++PathNext;
    // The path ends when its last cell is taken, while the step into it still runs. ClearPath then
    // sets the destination to where that step finishes.
    if (PathNext >= PathLength)
        ClearPath();
    UpdateReservedCell();
    // An agent placed at once has no move left to advance; its counter stays
    // at 0 so that it does not count as moving.
    if (Walkcount >= 1)
        AdvanceStraightMove(*this);
    return 1;
}

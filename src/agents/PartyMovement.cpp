// The walk of party members: the path re-planned at every node, corners cut
// by longer straight moves, stamina, footsteps, uses of world objects on
// arrival, and what an arrival notes (panic positions, shadows, portals, near
// agents, marked story regions, dungeon and monster regions). Also the walk a
// click orders (`WalkToPoint`) and running (`TryRun`).
#include "agents/PartyMovement.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSight.h"
#include "agents/EggManager.h"
#include "agents/FightSeams.h"
#include "agents/HeroVoice.h"
#include "agents/MonsterGenerator.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "core/Translator.h"
#include "rules/Statistics.h"
#include "core/TimeOfDay.h"
#include "core/StoryEvents.h"
#include "graphics/ShroudMap.h"
#include "graphics/TextBoxes.h"
#include "objects/ObjectManager.h"
#include "world/CellManager.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/TileManager.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// One flag for the whole party, not one per member; CheckMarkedRegions acts on its change from
// false to true.
bool g_partyInMarkedRegion = false;
// The footstep frame last played, so that one frame never sounds twice.
int32_t g_partyLastFootstepFrame = -1;

// The three masks are nested: the goal mask adds bit 0x4 to the path mask, which adds 0x10 to the
// unstick mask. A cell that passes the path mask can therefore still fail as a goal.
constexpr uint32_t kPartyGoalMask = 0x17;
constexpr uint32_t kPartyPathMask = 0x13;
constexpr uint32_t kPartyUnstickMask = 0x3;
constexpr int32_t kPartyPathLimit = 1024;
constexpr int32_t kPartySecondGoalReach = 128;
constexpr uint16_t kPartyLightFlag = 0x80;
constexpr int32_t kPartyShadowVoice = 17;
constexpr int32_t kPartyTextGroup = 10000;
constexpr int32_t kPartyPanicSlots = 16;
constexpr int32_t kPartyNoMonsterGeneration = 5;
constexpr int32_t kPartyShadowText = 77;

void PartyClearCellMark(int32_t column, int32_t row)
{
    if (g_CellManager && ValidCell(column, row))
        g_CellManager->CellAt(column, row).flags &= uint16_t(~kMoveMarked);
}

// A running count alone is not enough: with both offsets zero the agent stays in place, and TryRun
// and WalkToPoint may then still act.
bool PartyStraightMoveRuns(const CAgent& agent)
{
    return agent.Walkcount > 0 && (agent.CellDx != 0.0f || agent.CellDy != 0.0f);
}

// Copies the nodes into the flat path, so the caller keeps ownership of the array and frees it.
// Node i lies at 2i and 2i + 1; three nodes fill entries 0 to 5.
void PartyTakePath(CNpc& npc, const CellPoint* points, int32_t count)
{
    npc.m_path.resize(size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        npc.m_path[size_t(i) * 2] = points[i].u;
        npc.m_path[size_t(i) * 2 + 1] = points[i].v;
    }
    npc.PathLength = count;
    npc.PathNext = 0;
}

// No range check here: node must be from 0 to below PathLength, which Walk tests before it reads.
int32_t PartyNodeColumn(const CNpc& npc, int32_t node) { return npc.m_path[size_t(node) * 2]; }
int32_t PartyNodeRow(const CNpc& npc, int32_t node) { return npc.m_path[size_t(node) * 2 + 1]; }

// The first three slots together name the object, and -1 in one of them means no target. The
// fourth is no part of the name: Walk sets it once the step to the last node has begun.
bool PartyTargetPending(const CPartyMember& member)
{
    return member.WalkToObject[0] != -1 && member.WalkToObject[1] != -1 && member.WalkToObject[2] != -1;
}

void PartyClearTarget(CPartyMember& member)
{
    member.WalkToObject[0] = member.WalkToObject[1] = member.WalkToObject[2] = -1;
    member.WalkToObject[3] = 0;
}

// The world object the member walks to exists and is not deleted.
bool PartyObjectPresent(const CPartyMember& member)
{
    return g_ObjectManager &&
           g_ObjectManager->FindObject(member.WalkToObject[0], member.WalkToObject[1], member.WalkToObject[2]);
}

// 1 regains, 0 keeps: a quarter of the maximum stamina is the line.
int32_t PartyRegainDirection(const CPartyMember& member)
{
    const auto* stats = dynamic_cast<const CCharacterStatistics*>(member.m_statistics.get());
    if (!stats)
        return 1;
    // With a maximum of 100, a stamina of 25 regains and 24 only keeps its level.
    return stats->Stamina >= stats->MaxStamina / 4 ? 1 : 0;
}

void PartyFootstep(CPartyMember& member)
{
    if (!member.m_visualizer || !member.IsWalkingAction())
        return;
    const int32_t frame = member.m_visualizer->frame;
    // Two frames of the cycle sound. Since the last one played is remembered, frame 0 can sound
    // again only after frame 12 has, however many calls see the same frame.
    if ((frame != 0 && frame != 12) || frame == g_partyLastFootstepFrame)
        return;
    g_partyLastFootstepFrame = frame;
    if (g_World)
        PlayFootstep(member, g_World->WindowTileIndexAt(member.TrueX(), member.TrueY()),
                     (member.StateFlags & SF_Running) != 0);
}

// Limits (dx, dy) to `reach` pixels, in whole numbers.
void PartyLimitVector(int32_t& dx, int32_t& dy, int32_t reach)
{
    // Squared as doubles, because the squares of large pixel offsets would overflow 32 bits.
    const int32_t length = int32_t(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (length <= reach)
        return;
    // The direction is kept and both parts are cut towards zero: (300, 400) has length 500 and
    // with a reach of 128 becomes (76, 102). The product is taken in 64 bits, and length is above
    // reach here, so a reach of zero or more cannot divide by zero.
    dx = int32_t(int64_t(dx) * reach / length);
    dy = int32_t(int64_t(dy) * reach / length);
}

// Ends hiding in shadows for one of two reasons: a flagged cell found near the member, or daytime
// in the open. The first is tested before the hour, so it also applies at night and under cover.
void PartyCheckShadows(CPartyMember& member)
{
    if (!(member.ExtraFlags & XF_InShadows))
        return;
    int32_t x = member.TrueX(), y = member.TrueY();
    // x and y go in as the member's position and come back as the cell found, so the text floats
    // there and not over the member.
    if (g_CellManager && g_CellManager->FindNearestFlaggedCell(&x, &y, kPartyLightFlag, x, y, 2)) {
        FightAct::CancelShadows(member);
        g_HeroVoice.Say(kPartyShadowVoice);
        FloatTextAt(x, y, kPartyShadowText);
        return;
    }
    const int32_t hour = g_TimeOfDay ? g_TimeOfDay->m_hour : -1;
    // Hours 8 to 19 count as day, both included, so 20 leaves the shadows alone. Without a clock
    // the hour is -1 and this returns as at night. Positions from y 32768 on are exempt at every
    // hour.
    if (member.TrueY() >= 32768 || hour < 8 || hour > 19)
        return;
    if (g_World && g_World->IsPointCovered(member.TrueX(), member.TrueY()))
        return;
    const TTextEntry* entry = g_Translator.FindEntry(kPartyTextGroup, 78);
    AgentAct::FloatText(member, entry && entry->text ? entry->text : "", 39);
    g_HeroVoice.Say(kPartyShadowVoice);
    FightAct::CancelShadows(member);
}

void PartyCheckMonsterRegion(CPartyMember& member)
{
    if (g_Config && g_Config->monsterGenerationLevel == kPartyNoMonsterGeneration)
        return;
    const CRegionSet* regions = g_RegionSets[kRegionMonster];
    if (!regions)
        return;
    const int32_t region = regions->FindRegionAt(member.TrueX(), member.TrueY(), member.CurrentMap, 0);
    // Generation is asked for on a change of region only. Leaving is noted too, as a negative
    // region, so going from region 3 to none and back to 3 asks again.
    if (region == member.LastMonsterRegion)
        return;
    member.LastMonsterRegion = region;
    if (region >= 0 && g_EggManager)
        g_MonsterGenerator.GenerateForRegion(*g_EggManager, region, false);
}

} // namespace

TPartyMovementHooks g_PartyMovementHooks;

// The table starts zeroed: 0 is no sound.
void PlayFootstep(CPartyMember& member, int32_t tile, bool running)
{
    const TileSoundEntry* entry = g_TileManager ? g_TileManager->Tile(tile) : nullptr;
    if (!entry || !(entry->flags & kTileHasSound) || !member.m_visualizer)
        return;
    // A runner falls back to the walking sound when the tile has no running sound or that sound
    // could not be played.
    if (running && entry->runEffect > 0 && member.m_visualizer->PlaySound(entry->runEffect))
        return;
    if (entry->walkEffect > 0)
        member.m_visualizer->PlaySound(entry->walkEffect);
}

void FloatTextAt(int32_t x, int32_t y, int32_t textId)
{
    const char* text = g_Translator.GetText(kPartyTextGroup, textId);
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
    g_FloatText.Add(x, y, "%s", text ? text : "");
}

bool PartyInMarkedRegion()
{
    return g_partyInMarkedRegion;
}

void SetPartyInMarkedRegion(bool on)
{
    // Setting this to true beforehand keeps the next arrival in a marked region from ending
    // spells; setting it to false lets that happen again.
    g_partyInMarkedRegion = on;
}

int32_t WalkToPoint(int32_t agent, int32_t x, int32_t y)
{
    auto* member = g_AgentManager ? dynamic_cast<CPartyMember*>(g_AgentManager->GetAgent(agent)) : nullptr;
    // An index that is not a party member gives 0, the same answer as a refused walk.
    return member ? member->WalkToPoint(x, y) : 0;
}

void TryRun(int32_t agent, int32_t wanted)
{
    if (auto* member = g_AgentManager ? dynamic_cast<CPartyMember*>(g_AgentManager->GetAgent(agent)) : nullptr)
        member->TryRun(wanted);
}

// ---- the walk

int32_t CPartyMember::Walk()
{
    // One call is one frame of the walk: it either advances the straight move in progress or,
    // between moves, picks the next node and starts a move towards it. The result is 1 while there
    // is more to do and 0 once the member stands or its path is dropped. Near agents are updated
    // first, so this also happens for a member that stands or plays an action sequence.
    UpdateNearAgents();
    // An action sequence holds the walk where it is: path, step and target stay untouched, and
    // only stamina goes on.
    if (m_actionSequence) {
        StaminaDirection = PartyRegainDirection(*this);
        UpdateStamina();
        return 1;
    }
    const TPartyMovementHooks& hooks = g_PartyMovementHooks;
    PartyFootstep(*this);
    if (DontInterruptWalking > 0)
        --DontInterruptWalking;

    if (Walkcount >= 1) {
        // Read before the advance, because the checks below need to know whether this frame
        // belonged to a real move even after its last frame is done.
        const bool moving = CellDx != 0.0f || CellDy != 0.0f;
        AdvanceStraightMove(*this);
        StaminaDirection = (StateFlags & SF_Running) && moving ? -1 : PartyRegainDirection(*this);
        UpdateStamina();
        // The last node's step has just ended. The path was already cleared when that step began,
        // so the fourth slot is what still tells that the object is reached. The target is cleared
        // even if the object has vanished meanwhile.
        if (Walkcount == 0 && WalkToObject[3] && PartyTargetPending(*this)) {
            if (PartyObjectPresent(*this))
                hooks.actOnObject(WalkToObject[0], WalkToObject[1], WalkToObject[2]);
            PartyClearTarget(*this);
        }
        if (Walkcount == 0 && moving)
            Arrive();
        return 1;
    }

    if (PathNext >= PathLength) {
        // Standing without a path gives 2, above the 1 a walking member can get, so rest is the
        // best rate here.
        StaminaDirection = 2;
        UpdateStamina();
        StandStill();
        return 0;
    }
    // A new search from the cell reached, so that the walk sees the world
    // of this moment.
    if ((StateFlags & SF_Walking) && PathNext > 1)
        MoveTo(CellDestinationX, CellDestinationY);
    // Comes before the goal test, so the arrival's effects also happen on the goal cell itself.
    Arrive();
    if (CellX() == CellDestinationX && CellY() == CellDestinationY) {
        if (PartyTargetPending(*this)) {
            if (PartyObjectPresent(*this))
                hooks.rightClickObject(WalkToObject[0], WalkToObject[1], WalkToObject[2]);
            PartyClearTarget(*this);
        }
        ClearPath();
        return 0;
    }
    // Asked a second time because the new search and the arrival above may have changed the path
    // since the first test.
    if (PathNext >= PathLength)
        return 0;
    if (FightTargetInReach(*this)) {
        ClearPath();
        return 0;
    }
    if (m_visualizer) {
        // A marked cell ahead calls for a way around. If the path is then used up or its next node
        // is marked as well, the walk stops; if no avoidance takes place, the step goes ahead as
        // planned.
        if ((MovementCellFlags(PartyNodeColumn(*this, PathNext), PartyNodeRow(*this, PathNext)) & kMoveMarked) &&
            AvoidDynamicObstacle()) {
            if (PathNext >= PathLength ||
                (MovementCellFlags(PartyNodeColumn(*this, PathNext), PartyNodeRow(*this, PathNext)) & kMoveMarked)) {
                ClearPath();
                StandStill();
                return 0;
            }
        }
        SetWalkAction();
        // Taken before ChooseStep, which may move PathNext on by one when it cuts a corner.
        const int32_t previous = std::max(PathNext - 1, 0);
        const int32_t previousColumn = PartyNodeColumn(*this, previous);
        const int32_t previousRow = PartyNodeRow(*this, previous);
        ChooseStep();
        // On a collision the member walks back to the previous node and the index is wound back
        // with it. With PathNext 3, previous is 2; a cut raises PathNext to 4, the collision sets
        // it to 2, and the increment below makes it 3, so the same node is tried again.
        if (CheckWalkCollision(previousColumn, previousRow))
            PathNext = previous;
    } else {
        // Placed node by node; the walk keeps its goal.
        const int32_t goalColumn = CellDestinationX;
        const int32_t goalRow = CellDestinationY;
        SetPosition(PartyNodeColumn(*this, PathNext), PartyNodeRow(*this, PathNext), -1);
        CellDestinationX = goalColumn;
        CellDestinationY = goalRow;
    }
    ++PathNext;
    if (PathNext >= PathLength) {
        // The path is dropped as soon as the last step starts, but the step itself lives in
        // Walkcount and the offsets, which the next calls carry on. The fourth slot hands the
        // pending object over to that branch.
        if (PartyTargetPending(*this))
            WalkToObject[3] = 1;
        ClearPath();
    }
    UpdateReservedCell();
    // The new move gets its first frame in this same call, so no frame is lost between two steps.
    if (Walkcount >= 1)
        AdvanceStraightMove(*this);
    return 1;
}

void CPartyMember::ChooseStep()
{
    // Looks at the node after the next one, relative to the current cell. If the two steps
    // together match one of four patterns, a single straight move replaces them; a cut therefore
    // needs at least two nodes left.
    if (PathNext + 1 < PathLength) {
        const int32_t dColumn = PartyNodeColumn(*this, PathNext + 1) - CellX();
        const int32_t dRow = PartyNodeRow(*this, PathNext + 1) - CellY();
        const float s = float(ClampedWalkspeed(Walkspeed));
        const int32_t frames = 32 / int32_t(ClampedWalkspeed(Walkspeed));
        struct TCut {
            int32_t dColumn, dRow;
            float dx, dy;
            int32_t frameFactor, direction;
        };
        // Each row holds the cell offset, the pixel offset per unit of speed, a factor for the
        // frame count and the facing. At speed 4 there are 8 base frames: the first row moves (-4,
        // -4) for 8 frames, or (-32, -32) in all, and the second (-6, 2) for 16 frames, or (-96,
        // 32).
        const TCut cuts[4] = {
            {-2, -1, -1.0f, -1.0f, 1, 2},
            {-2, 1, -1.5f, 0.5f, 2, 5},
            {2, 1, 1.0f, 1.0f, 1, 10},
            {2, -1, 1.5f, -0.5f, 2, 13},
        };
        for (const TCut& cut : cuts) {
            if (cut.dColumn != dColumn || cut.dRow != dRow)
                continue;
            // Skips the corner node; together with the increment in Walk both nodes are then used
            // up.
            ++PathNext;
            SetDirection(cut.direction);
            StartDirectedMove(cut.dx * s, cut.dy * s, cut.frameFactor * frames);
            return;
        }
    }
    SetDirectionTowards(CellX(), CellY(), PartyNodeColumn(*this, PathNext), PartyNodeRow(*this, PathNext));
    StartStep();
}

// Dx and dy are pixels per frame, so the move covers dx * frames and dy * frames. The start is
// taken from the present position, so this must not be called in the middle of another move.
void CPartyMember::StartDirectedMove(float dx, float dy, int32_t frames)
{
    CellDx = dx;
    CellDy = dy;
    StepStartX = X;
    StepStartY = Y;
    StateFlags &= ~uint32_t(SF_Looping);
    Walkcount = frames;
    // With the move set, the step's second half: height, reserved cell,
    // usable objects on the way.
    StartStep();
}

// ---- arrival

void CPartyMember::Arrive()
{
    // Running ends at a node and not within a step, since a started move has its offsets and frame
    // count fixed by the old speed. The halved speed, 8 to 4 for instance, is in place before the
    // next step is chosen.
    if ((StateFlags & SF_Running) && ((StateFlags & SF_Overloaded) || StaminaCounter == 0)) {
        StateFlags &= ~uint32_t(SF_Running);
        Walkspeed = ClampedWalkspeed(Walkspeed / 2);
    }
    CNpc::Arrive();
    const int32_t packed = TrueY() * 32768 + TrueX();
    // The first 16 arrivals fill the table in order. After that the counter stays at 16 and an
    // arrival replaces a random entry in 2 of 1000 cases, so older positions last long.
    // SetPosition resets the counter and the filling starts over.
    if (PanicPositionsCounter < kPartyPanicSlots)
        PanicPositions[std::max(PanicPositionsCounter++, 0)] = packed;
    else if (Rand() % 1000 < 2)
        PanicPositions[Rand() % kPartyPanicSlots] = packed;
    if (m_magic)
        g_PartyMovementHooks.portal(*this);
    PartyCheckShadows(*this);
    UpdateNearAgents();
    CheckMarkedRegions();
    PartyCheckMonsterRegion(*this);
}

void CPartyMember::UpdateNearAgents()
{
    // Builds the list of near agents anew and reports only the differences to the last one. With 3
    // and 5 before and 5 and 9 now, event 27 is raised for 9 and event 30 for 3, while 5 stays
    // silent.
    std::vector<int32_t> near;
    if (m_sight && g_AgentManager) {
        for (int32_t index : m_sight->SeenList()) {
            const CAgent* other = g_AgentManager->GetAgent(index);
            if (!other || !m_sight->CanSeeEnemy(index))
                continue;
            if (OctagonalDistance(other->TrueX() - TrueX(), other->TrueY() - TrueY()) <= uint32_t(kNearAgentDistance))
                near.push_back(index);
            // Stops at the size of the member's array, so the copy at the end cannot run past it.
            if (int32_t(near.size()) == kSightSlots)
                break;
        }
    }
    const int32_t* oldBegin = DialogDistanceCandidates;
    const int32_t* oldEnd = oldBegin + std::clamp(DialogDistanceCandidateCount, 0, kSightSlots);
    for (int32_t index : near)
        if (std::find(oldBegin, oldEnd, index) == oldEnd)
            RaiseNpcEvent27(Index, index);
    for (const int32_t* old = oldBegin; old != oldEnd; ++old)
        if (std::find(near.begin(), near.end(), *old) == near.end())
            RaiseNpcEvent30(Index, *old);
    // Must stay after both loops: the old list is read straight from this array, and an earlier
    // copy would hide all differences.
    std::copy(near.begin(), near.end(), DialogDistanceCandidates);
    DialogDistanceCandidateCount = int32_t(near.size());
}

void CPartyMember::CheckMarkedRegions()
{
    const CRegionSet* story = g_RegionSets[kRegionStory];
    bool marked = false;
    // One marked story region among those the member is in is enough.
    for (int32_t region : m_regions)
        if (story && story->IsMarked(region))
            marked = true;
    if (!marked) {
        g_partyInMarkedRegion = false;
        return;
    }
    // The hook runs on entry only; further arrivals inside find the flag set. Leaving clears it,
    // so a later entry runs the hook again.
    if (!g_partyInMarkedRegion)
        g_PartyMovementHooks.endSpellsOnTarget(Index);
    g_partyInMarkedRegion = true;
}

// ---- placing, paths and straight moves

int32_t CPartyMember::SetPosition(int32_t column, int32_t row, int32_t map)
{
    // Positions noted before a placement no longer count, so the table is filled afresh from the
    // new place.
    PanicPositionsCounter = 0;
    // Done first, because the region search and the map switch below read CurrentMap after the
    // placement.
    const int32_t placed = CNpc::SetPosition(column, row, map);
    if (const CRegionSet* dungeons = g_RegionSets[kRegionDungeon]) {
        LastDungeonRegion = dungeons->FindRegionAt(CellCornerX(column, row), CellCornerY(row), CurrentMap, 0);
        // The dungeon mask around the region, or no mask.
        if (LastDungeonRegion >= 0 && LastDungeonRegion < dungeons->Count())
            g_ShroudMap.MarkRegion(dungeons->At(LastDungeonRegion).Anchor());
        else
            g_ShroudMap.ClearMarks();
    }
    g_MapManager.SwitchMap(CurrentMap);
    g_PartyMovementHooks.cancelTargeting();
    g_PartyMovementHooks.closeOwnPlates();
    return placed;
}

int32_t CPartyMember::MoveTo(int32_t column, int32_t row)
{
    // A move under way may end on a cell that has become blocked. The member is then put on a free
    // cell near that end, and the new path is searched from there.
    if (Walkcount > 0 && g_CellManager) {
        int32_t x = MoveEndX(*this), y = MoveEndY(*this);
        if ((MovementCellFlags(CellU(x, y), CellV(y)) & kMoveBlocked) &&
            g_CellManager->FindFreeCell(&x, &y, kPartyGoalMask, x, y, 1)) {
            // The goal outlives the placement.
            const int32_t goalColumn = CellDestinationX, goalRow = CellDestinationY;
            SetPosition(CellU(x, y), CellV(y), -1);
            CellDestinationX = goalColumn;
            CellDestinationY = goalRow;
        }
    }
    if (!CNpc::MoveTo(column, row))
        return 0;
    g_PartyMovementHooks.closeOwnPlates();
    return 1;
}

int32_t CPartyMember::WalkStraightTo(int32_t column, int32_t row)
{
    if (!CNpc::WalkStraightTo(column, row))
        return 0;
    SetWalkAction();
    UpdateReservedCell();
    // WalkToPoint refuses clicks while this is above zero, and Walk lowers it by one per call. A
    // move of 8 frames gives 10, so a click cannot break off the way back before it is done.
    DontInterruptWalking = Walkcount + 2;
    return 1;
}

int32_t CPartyMember::CheckWalkCollision(int32_t column, int32_t row)
{
    if (!m_visualizer)
        return 0;
    // Already exactly on the cell it would return to, so there is no way back to walk and the step
    // is let through.
    if (TrueX() == CellCornerX(column, row) && TrueY() == CellCornerY(row))
        return 0;
    // The part of a pixel lost in the whole-number position is added back, so the tested points
    // follow the path the move will really take.
    const float ax = float(TrueX()) + (Fx - float(X));
    const float ay = float(TrueY()) + (Fy - float(Y));
    // Tests the place of each coming frame, not just the end, so an obstacle in the middle of a
    // long cut is found before the move starts.
    for (int32_t k = 1; k <= Walkcount; ++k)
        if (VisualCubeCollides(*this, int32_t(ax + float(k) * CellDx), int32_t(ay + float(k) * CellDy)))
            return WalkStraightTo(column, row);
    return 0;
}

// ---- running and the click walk

void CPartyMember::TryRun(int32_t wanted)
{
    // The speed must not change during a move, as its offsets and frame count were worked out
    // together from the old one.
    if (PartyStraightMoveRuns(*this))
        return;
    const bool running = StateFlags & SF_Running;
    // Running is doubled speed plus the flag, and both change together: 4 becomes 8 and goes back
    // to 4. Testing the flag first keeps repeated calls from doubling or halving twice.
    if ((StateFlags & SF_Overloaded) || StaminaCounter <= 0 || !wanted) {
        if (running) {
            StateFlags &= ~uint32_t(SF_Running);
            Walkspeed = ClampedWalkspeed(Walkspeed / 2);
        }
    } else if (!running) {
        StateFlags |= SF_Running;
        Walkspeed = ClampedWalkspeed(int32_t(ClampedWalkspeed(Walkspeed)) * 2);
    }
}

int32_t CPartyMember::WalkToPoint(int32_t x, int32_t y)
{
    // The click replaces an object target even if the walk itself is then refused.
    PartyClearTarget(*this);
    if (PartyStraightMoveRuns(*this))
        return 0;
    if (!g_CellManager)
        return 0;
    // Standing on a blocked cell, the member is first moved to a free one. That uses up the click:
    // 1 is returned without a walk. If no free cell is found, the click goes on as usual.
    if (MovementCellFlags(CellX(), CellY()) & kMoveBlocked) {
        int32_t fx = TrueX(), fy = TrueY();
        if (g_CellManager->FindFreeCell(&fx, &fy, kPartyUnstickMask, fx, fy, 1)) {
            SetPosition(CellU(fx, fy), CellV(fy), -1);
            return 1;
        }
    }
    if (CellU(x, y) == CellX() && CellV(y) == CellY()) {
        FacePoint(x, y);
        return 1;
    }
    if (DontInterruptWalking > 0 || !m_visualizer || m_actionSequence || (ExtraFlags & (XF_Frozen | XF_ScriptFrame)) ||
        Locked)
        return 0;
    // From here on the old state is given up: later failures return 0 with fight and path already
    // ended. The refusals above leave both alone.
    PartyClearCellMark(CellX(), CellY());
    AgentAct::StopFight(*this);
    ClearPath();

    const int32_t column = CellX(), row = CellY();
    // Tries the look-aheads in turn and takes the first whose step does not lead straight back. A
    // missing goal cell or path ends the whole attempt; only a step that leads back goes on to the
    // next distance.
    for (int32_t lookAhead : kWalkLookAheads) {
        // The click, or the point the look-ahead reaches towards it.
        int32_t dx = x - TrueX(), dy = y - TrueY();
        // Look-aheads count in units of 32 pixels; a click nearer than that is used as it is.
        PartyLimitVector(dx, dy, lookAhead * 32);
        int32_t goalX = TrueX() + dx, goalY = TrueY() + dy;
        if (!g_CellManager->FindFreeCell(&goalX, &goalY, kPartyGoalMask, goalX, goalY, 1)) {
            StandStill();
            return 0;
        }
        const int32_t goalColumn = CellU(goalX, goalY), goalRow = CellV(goalY);
        int32_t count = 0;
        CellPoint* path =
            g_CellManager->FindPath(column, row, goalColumn, goalRow, &count, kPartyPathMask, kPartyPathLimit, nullptr);
        if (!path) {
            StandStill();
            return 0;
        }
        // The step must not be undone by the walk that follows it: the path
        // from its node towards the click may not lead straight back.
        const CellPoint& node = path[count >= 2 ? 1 : 0];
        // The second search starts at the first node and aims the same way as the click, at most
        // 128 pixels on.
        int32_t toX = x - CellCornerX(column, row), toY = y - CellCornerY(row);
        PartyLimitVector(toX, toY, kPartySecondGoalReach);
        int32_t secondX = CellCornerX(node.u, node.v) + toX, secondY = CellCornerY(node.v) + toY;
        bool leadsBack = false;
        if (g_CellManager->FindFreeCell(&secondX, &secondY, kPartyGoalMask, secondX, secondY, 1)) {
            int32_t secondCount = 0;
            CellPoint* second = g_CellManager->FindPath(node.u, node.v, CellU(secondX, secondY), CellV(secondY),
                                                        &secondCount, kPartyPathMask, kPartyPathLimit, nullptr);
            if (second) {
                // Entry 1 is the first step after the start; a path of a single node has only
                // entry 0. If that step is the member's present cell, the two paths would send it
                // to and fro.
                const int32_t step = std::min(count >= 2 ? 1 : 0, secondCount - 1);
                leadsBack = second[step].u == column && second[step].v == row;
                MemFree(second);
            }
        }
        if (leadsBack) {
            MemFree(path);
            StandStill();
            continue;
        }
        // Long detours are walked whole; otherwise one step at a time.
        const int32_t kept = count >= 10 ? count : std::min(count, 2);
        PartyTakePath(*this, path, kept);
        MemFree(path);
        CellDestinationX = goalColumn;
        CellDestinationY = goalRow;
        StateFlags |= SF_Walking;
        // Entry 0 is the cell the member stands on, so the walk begins at entry 1 when there is
        // one.
        PathNext = kept > 1 ? 1 : 0;
        return 1;
    }
    // Each look-ahead led back, so the member stays where it is.
    return 0;
}

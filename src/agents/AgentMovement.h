// Movement on the cell grid: the 16 walking directions with their cell
// deltas and pixel steps, the actions the walk chooses, and what the walk
// asks of the agent's visual, its fight and its behaviours. Each of those
// is a replaceable function; an absent one gives the answer noted beside it,
// so agents walk on their own in tests and tools.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <memory>

class CAgent;
class CNpc;
class CAgentBehaviour;

struct TWalkDirection {
    int8_t dColumn, dRow;
    float ux, uy;
    // 1 for the eight main directions, 2 for those in between.
    int8_t multiplier;
};

constexpr int kWalkDirectionCount = 16;
extern const TWalkDirection kWalkDirections[kWalkDirectionCount];

// The direction whose cell delta is (dColumn, dRow), -1 when none is.
int32_t WalkDirectionOf(int32_t dColumn, int32_t dRow);

// Walk speeds stay within 1..32 pixels per frame: a step is never zero
// frames long and never divides by zero.
constexpr int32_t kMinWalkspeed = 1;
constexpr int32_t kMaxWalkspeed = 32;
uint8_t ClampedWalkspeed(int32_t speed);
// Frames of one step in `direction` at `speed`: m × (32 / speed).
int32_t StepFrames(int32_t direction, int32_t speed);

// The corner and centre of a cell in world pixels.
inline int32_t CellCornerX(int32_t column, int32_t row) { return (column - row) * 32; }
inline int32_t CellCornerY(int32_t row) { return row * 32; }
inline int32_t CellCentreY(int32_t row) { return row * 32 + 16; }

// Actions the walk chooses (indices into a class's animation list).
enum : int32_t {
    kMoveStill = 0,
    kMoveWalk = 1,
    kMoveDie = 4,
    kMoveFightStill = 6,
    kMoveSecondStill = 7,
    kMoveShootStill = 8,
    kMoveFightWalk = 11,
    kMoveRun = 12,
    kMoveFightRun = 13,
    kMoveSpecial = 16,
};

// Cell flags the walk tests and sets.
enum : uint16_t {
    kMoveBlocked = 0x01,
    kMoveBlocksParty = 0x02,
    kMoveDoor = 0x04,
    kMoveMarked = 0x10,
    kMoveRaised = 0x400,
};

// Profiler entries of the full path searches and of the detours.
constexpr int kProfilePathSearch = 42;
constexpr int kProfileDetour = 43;

// The end point of the agent's running straight move (its anchored
// position when none runs): the point whose cell it reserves.
int32_t MoveEndX(const CAgent& agent);
int32_t MoveEndY(const CAgent& agent);

// One frame of the agent's running straight move: the position moves by
// the deltas (when either is nonzero), the height by its step, and the walk
// counter goes down by one.
void AdvanceStraightMove(CAgent& agent);

// Removed agents: clears the occupancy mark of the cell of a reserved
// pixel point (`OldCellX`, `OldCellY`).
void ClearReservedCellMark(int32_t x, int32_t y);
// Flags of a cell of the cell grid; a cell off the grid counts as blocked.
uint16_t MovementCellFlags(int32_t column, int32_t row);

// Whether the agent's cube moved to the anchored point (x, y) meets a
// blocking object of the view or the cube of another living, visible,
// promoted agent on its map; the cube is put back afterwards.
bool VisualCubeCollides(const CNpc& npc, int32_t x, int32_t y);
// Whether the agent's fight is its own and its target within reach.
bool FightTargetInReach(const CAgent& agent);

// Whether the agent's visual was drawn in the last frame; the walk, its
// collisions and the walk-to behaviour ask it.
bool VisualInView(const CNpc& npc);
// Whether it was drawn fully transparent (an invisible figure): the
// walk-to behaviour then places the agent at its goal as for one out of
// view.
bool VisualFullyTransparent(const CNpc& npc);

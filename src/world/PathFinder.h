// The path finder's shared pieces: the 16 step directions with their costs,
// the cell points of a path, the distance estimate and the compression of
// a path to the farthest reachable points.
#pragma once

#include <cstdint>

struct CellRecord;

struct CellPoint {
    int16_t u, v;
};
static_assert(sizeof(CellPoint) == 4);

struct StepDirection {
    int8_t du, dv;
    int16_t worldX, worldY;
    int16_t cost;
};

constexpr int kStepDirectionCount = 16;
extern const StepDirection kStepDirections[kStepDirectionCount];

constexpr int32_t kPathNodeCount = 32767;
constexpr int32_t kPathBufferPoints = 2048;
constexpr int32_t kDefaultPathIterations = 2048;
constexpr int32_t kMinPathIterations = 16;
// Highest surface a step may climb, in units of 4 world units.
constexpr int32_t kMaxStepClimb = 80;

// The cells in which both ends of a path must lie: column u - v and row v.
constexpr int32_t kPathMarginLow = 3;
constexpr int32_t kPathMarginColumnHigh = 1022;
constexpr int32_t kPathMarginRowHigh = 2045;
inline bool InsidePathMargin(int32_t u, int32_t v)
{
    const int32_t c = u - v;
    return c >= kPathMarginLow && c <= kPathMarginColumnHigh && v >= kPathMarginLow && v <= kPathMarginRowHigh;
}

// One node of the bidirectional search. The cost is kept in 32 bits: long
// searches pass 65,535.
struct PathNode {
    PathNode* previous;
    PathNode* next;
    PathNode* parent;
    CellRecord* cell;
    int16_t u, v;
    int32_t cost;
    uint16_t length;
    int32_t estimate;
};

// The estimate of the distance over (du, dv), in cells (integer parts).
int32_t DistanceEstimate(int32_t du, int32_t dv);

// Fills the 256-byte lookup: 0xFF everywhere, direction k at
// (du + 3) + 16 (dv + 3).
void BuildDirectionLookup(uint8_t* lookup);
// The direction of the step from (ua, va) to (ub, vb), or -1.
int DirectionOfStep(int32_t ua, int32_t va, int32_t ub, int32_t vb);
// The direction whose step is (du, dv) by the lookup, or -1.
int LookupDirection(int32_t du, int32_t dv);

// Keeps the first and last points and, from each kept point, the farthest
// of the next three that is one step away; the number written to out.
int32_t CompressPath(const CellPoint* path, int32_t count, CellPoint* out, int32_t* outCount);

/*
 * Finds walking paths on the cell grid with sixteen step directions. FindPath tries a straight
 * line first, shortens it to long steps and checks those, then falls back to a search that grows
 * from both ends until they meet. GetPath runs that search with fewer step tests and can pause and
 * go on in a later call, while DetourPath keeps a straight line and replaces blocked stretches by
 * FindPath results. The searches share one PathState and the marks in the cells, so starting one
 * ends a kept one. Returned paths are allocated and belong to the caller.
 */
#include "world/PathFinder.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "world/CellManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// An entry holds the step (du, dv), an offset pair equal to 32 * (du - dv) and 32 * dv, and the
// cost, about ten times the length: (-2, -1) is 2.236 long and costs 22. Entry k + 8 is the
// opposite step of entry k. The cell tables and height bits below use the same index, so the order
// cannot change here alone.
const StepDirection kStepDirections[kStepDirectionCount] = {
    {-1, -1, 0, -32, 14}, {-3, -2, -32, -64, 37}, {-2, -1, -32, -32, 22}, {-3, -1, -64, -32, 32},
    {-1, 0, -32, 0, 10},  {-1, 1, -64, 32, 14},   {0, 1, -32, 32, 10},    {1, 2, -32, 64, 22},
    {1, 1, 0, 32, 14},    {3, 2, 32, 64, 36},     {2, 1, 32, 32, 22},     {3, 1, 64, 32, 31},
    {1, 0, 32, 0, 10},    {1, -1, 64, -32, 14},   {0, -1, 32, -32, 10},   {-1, -2, 32, -64, 22},
};

namespace {

struct CellOffset {
    int8_t du, dv;
};

// The cells besides the target that a step tests, for mask and height.
struct StepCells {
    // Just the first count cells are tested; the rest are zero and would mean the starting cell.
    int count;
    CellOffset cells[6];
};

// Testing these cells keeps a long step from jumping over a blocked one: (-2, -1) looks at (-1,
// -1) and (-1, 0). The four steps along an axis have none, as nothing lies between.
const StepCells kStepCells[kStepDirectionCount] = {
    {2, {{-1, 0}, {0, -1}}},
    {6, {{-2, -2}, {-2, -1}, {-2, 0}, {-1, -1}, {-1, 0}, {0, -1}}},
    {2, {{-1, -1}, {-1, 0}}},
    {3, {{-2, -1}, {-1, -1}, {-1, 0}}},
    {0, {}},
    {2, {{-1, 0}, {0, 1}}},
    {0, {}},
    {3, {{0, 1}, {1, 0}, {1, 1}}},
    {2, {{0, 1}, {1, 0}}},
    {5, {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}},
    {3, {{0, 1}, {1, 0}, {1, 1}}},
    {6, {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}}},
    {0, {}},
    {1, {{0, -1}}},
    {0, {}},
    {2, {{-1, -1}, {0, -1}}},
};

// The single step of the agents tests fewer cells for directions 0 and 13.
const StepCells kSingleStepCells[kStepDirectionCount] = {
    {1, {{-1, 0}}},
    kStepCells[1], kStepCells[2], kStepCells[3], kStepCells[4], kStepCells[5], kStepCells[6],
    kStepCells[7], kStepCells[8], kStepCells[9], kStepCells[10], kStepCells[11], kStepCells[12],
    {0, {}},
    kStepCells[14], kStepCells[15],
};

// The resumable search tests only the mask, on these cells.
const StepCells kResumableStepCells[kStepDirectionCount] = {
    {0, {}}, {0, {}}, {2, {{-1, -1}, {-1, 0}}}, {1, {{-4, -1}}}, {0, {}}, {0, {}}, {2, {{-1, 1}, {-1, 0}}},
    {2, {{1, 3}, {2, 2}}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}},
};

// Target height tests of the search and of the single step, by direction bit.
constexpr uint32_t kSearchTargetHeight = 1u << 4 | 1u << 6 | 1u << 12 | 1u << 14;
// The search tests the target height for the four steps along an axis, which test no other cell.
// The single step adds directions 0 and 13, for which its own table has fewer cells.
constexpr uint32_t kSingleStepTargetHeight = 1u << 0 | kSearchTargetHeight | 1u << 13;

// The lookup of every step (du, dv) with |du|, |dv| <= 3.
struct DirectionLookup {
    uint8_t table[256];
    DirectionLookup() { BuildDirectionLookup(table); }
};

const DirectionLookup& Lookup()
{
    static const DirectionLookup lookup;
    return lookup;
}

inline int32_t Offset(CellOffset o)
{
    // Cells lie in rows of 1024, so one step in v moves the index by 1024.
    return o.du + 1024 * o.dv;
}

inline bool TooHigh(const CellRecord& cell, int32_t base)
{
    // A cell without kCellWalkOn is not too high whatever its heights, and going down has no
    // limit, since the difference is then negative.
    return (cell.flags & kCellWalkOn) && cell.floorHeight + cell.surfaceHeight - base > kMaxStepClimb;
}

// The step rule from the cell at `from`; the target must lie inside the
// margin, so that every tested cell lies inside the grid.
inline bool StepAllowed(const CellRecord* cells, int32_t from, int k, uint32_t mask, const StepCells& tested,
                        bool heightTarget, bool heightOthers)
{
    const StepDirection& d = kStepDirections[k];
    const CellRecord& target = cells[from + d.du + 1024 * d.dv];
    if (target.flags & mask)
        return false;
    // The heights of the target and of the cells between are compared with the cell the step
    // leaves, not with each other.
    const int32_t base = cells[from].surfaceHeight;
    if (heightTarget && TooHigh(target, base))
        return false;
    for (int i = 0; i < tested.count; ++i) {
        const CellRecord& cell = cells[from + Offset(tested.cells[i])];
        if ((cell.flags & mask) || (heightOthers && TooHigh(cell, base)))
            return false;
    }
    return true;
}

inline int32_t Estimate10(int32_t du, int32_t dv)
{
    // Brings the estimate to the scale of the step costs, where one cell along an axis costs 10.
    // It can exceed the real cost: 32 cells straight are estimated at 330 but cost 320, so a found
    // path need not be the cheapest.
    return 10 * DistanceEstimate(du, dv);
}

// The cells of the line between the two cells, from (u1, v1) to (u2, v2).
template <typename Visit>
bool WalkLine(int32_t u1, int32_t v1, int32_t u2, int32_t v2, Visit visit)
{
    // A Bresenham line: one step per turn along the longer axis, so major + 1 cells are visited
    // unless the visitor stops it. Equal ends give one visit.
    const int32_t du = std::abs(u2 - u1);
    const int32_t dv = std::abs(v2 - v1);
    const bool alongU = du >= dv;
    const int32_t major = alongU ? du : dv;
    const int32_t minor = alongU ? dv : du;
    // Walk from the end with the smaller coordinate on the major axis.
    const bool fromFirst = alongU ? u1 <= u2 : v1 <= v2;
    // Swapping the two ends gives the same cells in the same order, so a line that is free one way
    // is free the other way. A caller that needs the order of travel has to reverse it.
    int32_t u = fromFirst ? u1 : u2;
    int32_t v = fromFirst ? v1 : v2;
    const int32_t eu = fromFirst ? u2 : u1;
    const int32_t ev = fromFirst ? v2 : v1;
    const int32_t stepMinor = alongU ? (ev >= v ? 1 : -1) : (eu >= u ? 1 : -1);
    // The sign tells when the shorter axis has to move too. From (0, 0) to (3, 1) the error is -1,
    // 1, -3 and the cells are (0, 0), (1, 0), (2, 1), (3, 1).
    int32_t error = 2 * minor - major;
    if (!visit(u, v))
        return false;
    for (int32_t i = 0; i < major; ++i) {
        if (error >= 0) {
            if (alongU)
                v += stepMinor;
            else
                u += stepMinor;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        if (alongU)
            ++u;
        else
            ++v;
        if (!visit(u, v))
            return false;
    }
    return true;
}

constexpr int32_t kOpenBuckets = 1 << 18;
constexpr int32_t kMaxSearchCount = 4096;

inline uint16_t GenerationOf(uint16_t search)
{
    // The low 4 bits of a cell's mark hold its state and side, the upper 12 the number of the
    // search that set it.
    return uint16_t(search >> 4);
}

} // namespace

int32_t DistanceEstimate(int32_t du, int32_t dv)
{
    const int32_t x = std::abs(du);
    const int32_t y = std::abs(dv);
    const int32_t a = std::max(x, y);
    const int32_t b = std::min(x, y);
    // Integer form of about 1.04 * longer + 0.4 * shorter, close to the true length without a
    // root. For (100, 100) it is 100 + 3 + 0 + 25 + 12 + 1 + 0 = 141. A shorter side below 4 adds
    // nothing, so (4, 3) gives 4.
    return a + a / 32 + a / 128 + b / 4 + b / 8 + b / 64 + b / 128;
}

void BuildDirectionLookup(uint8_t* lookup)
{
    std::memset(lookup, 0xFF, 256);
    // Adding 3 brings both differences into 0 to 6: step (-1, -1) lands at 2 + 16 * 2 = 34.
    // Entries left at 0xFF are no step.
    for (int k = 0; k < kStepDirectionCount; ++k)
        lookup[(kStepDirections[k].du + 3) + 16 * (kStepDirections[k].dv + 3)] = uint8_t(k);
}

int DirectionOfStep(int32_t ua, int32_t va, int32_t ub, int32_t vb)
{
    for (int k = 0; k < kStepDirectionCount; ++k)
        if (kStepDirections[k].du == ub - ua && kStepDirections[k].dv == vb - va)
            return k;
    return -1;
}

int LookupDirection(int32_t du, int32_t dv)
{
    // Differences beyond 3 would alias other entries of the table.
    if (du < -3 || du > 3 || dv < -3 || dv > 3)
        return -1;
    const uint8_t k = Lookup().table[(du + 3) + 16 * (dv + 3)];
    return k == 0xFF ? -1 : k;
}

// Replaces short steps by long ones. From each kept point it takes the furthest of the next three
// that is a single step away: (0, 0), (1, 0), (2, 1), (3, 1) shrinks to its two ends, while (0,
// 0), (1, 0), (2, 0) stays whole because (2, 0) is no step. `out` may be `path` itself, since the
// writing position does not pass the reading one.
int32_t CompressPath(const CellPoint* path, int32_t count, CellPoint* out, int32_t* outCount)
{
    int32_t written = 0;
    if (count > 0) {
        out[written++] = path[0];
        int32_t at = 0;
        while (at < count - 1) {
            // Taken when no point ahead is a step away, so the loop moves on even across a gap.
            int32_t next = at + 1;
            for (int32_t j = at + 1; j <= std::min(at + 3, count - 1); ++j) {
                // Taken on the low bytes and read as signed, so going from 255 to 256 gives 1.
                const int32_t du = int8_t(uint8_t(path[j].u) - uint8_t(path[at].u));
                const int32_t dv = int8_t(uint8_t(path[j].v) - uint8_t(path[at].v));
                if (LookupDirection(du, dv) >= 0)
                    next = j;
            }
            out[written++] = path[next];
            at = next;
        }
    }
    if (outCount)
        *outCount = written;
    return written;
}

// ---- Search state ---------------------------------------------------------------------

struct CCellManager::PathState {
    // Handed out in order through m_nodesUsed to both searches; cells refer to a node by its
    // index.
    std::unique_ptr<PathNode[]> nodes{new PathNode[size_t(kPathNodeCount)]()};
    // Per search, the open list as buckets of equal cost + estimate, each a
    // list with the latest insertion first: the order of one sorted list in
    // which a node goes before all of equal value.
    std::vector<PathNode*> buckets[2];
    // No bucket below low holds a node, so Pop can start looking there.
    int32_t low[2] = {0, 0};
    int32_t openCount[2] = {0, 0};
    // The range of buckets used since the last Clear, which wipes just these instead of all
    // 262144.
    int32_t touchedLow[2] = {kOpenBuckets, kOpenBuckets};
    int32_t touchedHigh[2] = {-1, -1};
    CellPoint ends[2] = {};
    CellPoint straight[kPathBufferPoints];
    CellPoint compressed[kPathBufferPoints];
    // The kept resumable search.
    bool stored = false;
    // The token of the caller that owns the kept search; storedTotal counts its rounds over
    // several calls.
    int32_t token = -1;
    int32_t storedTotal = 0;

    PathState()
    {
        buckets[0].assign(size_t(kOpenBuckets), nullptr);
        buckets[1].assign(size_t(kOpenBuckets), nullptr);
    }

    // Larger sums share the last bucket, where nodes are no longer sorted by value.
    static int32_t Key(const PathNode* node) { return std::min(node->cost + node->estimate, kOpenBuckets - 1); }

    void Clear()
    {
        for (int s = 0; s < 2; ++s) {
            if (touchedHigh[s] >= touchedLow[s])
                std::fill(buckets[s].begin() + touchedLow[s], buckets[s].begin() + touchedHigh[s] + 1, nullptr);
            touchedLow[s] = kOpenBuckets;
            touchedHigh[s] = -1;
            // Past the last bucket until an Insert brings it down; Pop does not read there,
            // because it tests the count first.
            low[s] = kOpenBuckets;
            openCount[s] = 0;
        }
    }

    void Insert(int s, PathNode* node)
    {
        const int32_t key = Key(node);
        PathNode*& head = buckets[s][size_t(key)];
        node->previous = nullptr;
        node->next = head;
        if (head)
            head->previous = node;
        head = node;
        ++openCount[s];
        low[s] = std::min(low[s], key);
        touchedLow[s] = std::min(touchedLow[s], key);
        touchedHigh[s] = std::max(touchedHigh[s], key);
    }

    void Unlink(int s, PathNode* node)
    {
        // The bucket is worked out from cost and estimate, so both must still be what they were at
        // Insert.
        const int32_t key = Key(node);
        if (node->previous)
            node->previous->next = node->next;
        else
            buckets[s][size_t(key)] = node->next;
        if (node->next)
            node->next->previous = node->previous;
        node->previous = node->next = nullptr;
        --openCount[s];
    }

    PathNode* Pop(int s)
    {
        if (openCount[s] == 0)
            return nullptr;
        // Ends because a count above 0 means that a bucket from low upwards holds a node.
        while (!buckets[s][size_t(low[s])])
            ++low[s];
        PathNode* node = buckets[s][size_t(low[s])];
        Unlink(s, node);
        return node;
    }
};

void CCellManager::PathStateDeleter::operator()(PathState* state) const
{
    delete state;
}

// Made on first use, so a manager that looks for no path does not carry the node and bucket
// tables.
CCellManager::PathState& CCellManager::Path()
{
    if (!m_path)
        m_path.reset(new PathState);
    return *m_path;
}

bool CCellManager::HasStoredSearch() const
{
    // Asks without creating the state: where there is none, nothing can be kept.
    return m_path && m_path->stored;
}

// ---- Step tests -----------------------------------------------------------------------

int CCellManager::CanStep(int32_t u, int32_t v, int32_t direction, uint32_t mask) const
{
    // Direction and both ends are tested before the tables and cells are read with them; a bad one
    // counts as a step that cannot be taken.
    if (direction < 0 || direction >= kStepDirectionCount)
        return 0;
    const StepDirection& d = kStepDirections[direction];
    if (!InsidePathMargin(u, v) || !InsidePathMargin(u + d.du, v + d.dv))
        return 0;
    const bool heightTarget = (kSingleStepTargetHeight >> direction) & 1;
    return StepAllowed(m_cells.get(), CellIndex(u, v), direction, mask, kSingleStepCells[direction], heightTarget,
                       true)
               ? 1
               : 0;
}

int CCellManager::CheckCompressedPath(const CellPoint* points, int32_t count, uint32_t mask) const
{
    // The first point's own cell is not tested, and a path of one point or none passes.
    for (int32_t i = 1; i < count; ++i) {
        const CellPoint a = points[i - 1];
        const CellPoint b = points[i];
        if (!ValidCell(b.u, b.v) || (CellAt(b.u, b.v).flags & mask))
            return 0;
        const int k = DirectionOfStep(a.u, a.v, b.u, b.v);
        // Two points that are not one step apart are judged by the second cell alone.
        if (k < 0)
            continue;
        if (!InsidePathMargin(a.u, a.v) || !InsidePathMargin(b.u, b.v) ||
            !StepAllowed(m_cells.get(), CellIndex(a.u, a.v), k, mask, kStepCells[k], false, true))
            return 0;
    }
    return 1;
}

CellPoint* CCellManager::TryStraightPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV,
                                         uint32_t mask, int32_t* length)
{
    if (!ValidCell(startU, startV) || !ValidCell(goalU, goalV))
        return nullptr;
    // Turns down long lines before walking them; the visitor guards the buffer with its own count.
    if (DistanceEstimate(goalU - startU, goalV - startV) >= kPathBufferPoints)
        return nullptr;
    PathState& state = Path();
    int32_t count = 0;
    const bool walked = WalkLine(startU, startV, goalU, goalV, [&](int32_t u, int32_t v) {
        // Both end cells are tested too, so a blocked start gives no straight path. With mask 0 no
        // cell counts as blocked, which DetourPath uses.
        if (count >= kPathBufferPoints || !ValidCell(u, v) || (CellAt(u, v).flags & mask))
            return false;
        state.straight[count++] = {int16_t(u), int16_t(v)};
        return true;
    });
    if (!walked)
        return nullptr;
    // WalkLine may have begun at the goal, but the path has to run from the start.
    if (state.straight[0].u != startU || state.straight[0].v != startV)
        std::reverse(state.straight, state.straight + count);
    // The caller gets its own copy, as the next call overwrites the buffer.
    auto* path = static_cast<CellPoint*>(MEM_ALLOC(size_t(count) * sizeof(CellPoint)));
    if (!path)
        FatalError("Not enough memory for path");
    std::memcpy(path, state.straight, size_t(count) * sizeof(CellPoint));
    if (length)
        *length = count;
    return path;
}

// ---- The bidirectional search ---------------------------------------------------------

void CCellManager::StartSearch(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV)
{
    PathState& state = Path();
    state.Clear();
    state.stored = false;
    m_nodesUsed = 0;
    m_iterations = 0;
    m_iterationTotal = 0;
    // Raising the number is enough to void the marks of earlier searches. It has 12 bits in a
    // mark, so after 4095 the marks are wiped and counting starts again at 1; otherwise old marks
    // would pass for current ones.
    if (++m_generation >= 4096) {
        for (int32_t i = 0; i < kCellCount; ++i)
            m_cells[size_t(i)].search = 0;
        m_generation = 1;
    }
    state.ends[0] = {int16_t(startU), int16_t(startV)};
    state.ends[1] = {int16_t(goalU), int16_t(goalV)};
    // Search 0 grows from the start and search 1 from the goal, each with its estimate towards the
    // other's end.
    for (int s = 0; s < 2; ++s) {
        const CellPoint self = state.ends[s];
        const CellPoint other = state.ends[1 - s];
        PathNode* node = &state.nodes[size_t(m_nodesUsed)];
        *node = {};
        node->cell = &CellAt(self.u, self.v);
        node->u = self.u;
        node->v = self.v;
        node->estimate = Estimate10(other.u - self.u, other.v - self.v);
        // The side bit is 1 for search 0 and 2 for search 1; from it ExpandOne tells which search
        // reached a cell.
        node->cell->search = uint16_t(m_generation << 4 | kSearchOpen | (1 << s));
        node->cell->node = uint16_t(m_nodesUsed);
        ++m_nodesUsed;
        state.Insert(s, node);
    }
}

CellPoint* CCellManager::BuildPath(PathNode* fromStart, PathNode* toGoal, int32_t* length)
{
    // The chains are counted rather than taken from the node lengths, which
    // go stale when a node gets a new parent after its children were made.
    int32_t first = 0;
    for (PathNode* n = fromStart; n; n = n->parent)
        ++first;
    int32_t second = 0;
    for (PathNode* n = toGoal; n; n = n->parent)
        ++second;
    auto* path = static_cast<CellPoint*>(MEM_ALLOC(size_t(first + second + 4) * sizeof(CellPoint)));
    if (!path)
        FatalError("Not enough memory for path");
    // The start chain leads back from the meeting point, so it is filled from behind: 3 nodes go
    // to 2, 1, 0. The goal chain already runs the right way and follows from 3.
    int32_t at = first - 1;
    for (PathNode* n = fromStart; n; n = n->parent)
        path[at--] = {n->u, n->v};
    at = first;
    for (PathNode* n = toGoal; n; n = n->parent)
        path[at++] = {n->u, n->v};
    if (length)
        *length = at;
    return path;
}

// Takes the best open node of one search and tries its steps. Returns 1 with a path when a step
// reaches a cell of the other search, 0 to go on, and -1 when this side has no open node left or
// the node supply is used up. StartSearch must have run before.
template <bool Resumable>
int CCellManager::ExpandOne(int search, uint32_t mask, CellPoint** path, int32_t* length)
{
    PathState& state = *m_path;
    PathNode* current = state.Pop(search);
    if (!current)
        return -1;
    const uint16_t mark = uint16_t(m_generation << 4);
    // A closed node is not opened again, even if a cheaper way to it turns up.
    current->cell->search = uint16_t(mark | kSearchClosed | (1 << search));
    const CellPoint other = state.ends[1 - search];
    CellRecord* cells = m_cells.get();
    const int32_t from = CellIndex(current->u, current->v);
    for (int k = 0; k < kStepDirectionCount; ++k) {
        const StepDirection& d = kStepDirections[k];
        const int32_t nu = current->u + d.du;
        const int32_t nv = current->v + d.dv;
        if (!InsidePathMargin(nu, nv))
            continue;
        const bool allowed = Resumable ? StepAllowed(cells, from, k, mask, kResumableStepCells[k], false, false)
                                       : StepAllowed(cells, from, k, mask, kStepCells[k],
                                                     (kSearchTargetHeight >> k) & 1, true);
        if (!allowed)
            continue;
        CellRecord& cell = cells[from + d.du + 1024 * d.dv];
        const int32_t cost = current->cost + d.cost;
        // Without a mark of this search the cell's node index is stale, so a new node is taken. It
        // may hold values from an earlier search, hence the full list of assignments; Insert sets
        // the links.
        if (GenerationOf(cell.search) != m_generation) {
            if (m_nodesUsed >= kPathNodeCount) {
                Warning("Out of A* nodes");
                return -1;
            }
            PathNode* node = &state.nodes[size_t(m_nodesUsed)];
            cell.node = uint16_t(m_nodesUsed);
            cell.search = uint16_t(mark | kSearchOpen | (1 << search));
            ++m_nodesUsed;
            node->cell = &cell;
            node->u = int16_t(nu);
            node->v = int16_t(nv);
            node->cost = cost;
            node->estimate = Estimate10(other.u - nu, other.v - nv);
            node->parent = current;
            node->length = uint16_t(current->length + 1);
            state.Insert(search, node);
            continue;
        }
        PathNode* node = &state.nodes[cell.node];
        if ((cell.search & kSearchSides) == (1 << search)) {
            if ((cell.search & kSearchOpen) && cost < node->cost) {
                // Taken out before the cost changes, because the old cost tells which bucket it is
                // in.
                state.Unlink(search, node);
                node->cost = cost;
                node->parent = current;
                node->length = uint16_t(current->length + 1);
                state.Insert(search, node);
            }
            continue;
        }
        *path = search == 0 ? BuildPath(current, node, length) : BuildPath(node, current, length);
        // The first meeting is taken, without looking for a cheaper one. BuildPath wants the start
        // side first, hence the swapped arguments for search 1.
        return 1;
    }
    return 0;
}

CellPoint* CCellManager::FindPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, int32_t* length,
                                  uint32_t mask, int32_t maxIterations, int32_t* iterations)
{
    if (iterations)
        *iterations = 0;
    if (!InsidePathMargin(startU, startV) || !InsidePathMargin(goalU, goalV))
        return nullptr;
    // A blocked goal ends it here. A blocked start does not: the straight line then fails, but the
    // search can still lead away from it.
    if (CellAt(goalU, goalV).flags & mask) {
        if (length)
            *length = 0;
        return nullptr;
    }
    PathState& state = Path();
    int32_t straightCount = 0;
    // A hit here returns before StartSearch and so leaves a kept resumable search intact.
    if (CellPoint* straight = TryStraightPath(startU, startV, goalU, goalV, mask, &straightCount)) {
        if (straightCount <= 2) {
            if (iterations)
                *iterations = 2;
            if (length)
                *length = straightCount;
            return straight;
        }
        int32_t count = 0;
        CompressPath(straight, straightCount, state.compressed, &count);
        if (length)
            *length = count;
        // The line was tested for the mask on its own cells; the long steps made from it touch
        // other cells and have height tests as well.
        if (CheckCompressedPath(state.compressed, count, mask)) {
            if (iterations)
                *iterations = count;
            std::memcpy(straight, state.compressed, size_t(count) * sizeof(CellPoint));
            return straight;
        }
        MemFree(straight);
    }

    // 0 asks for the default; other values below the minimum, negative ones too, are raised to it.
    if (maxIterations == 0)
        maxIterations = kDefaultPathIterations;
    else if (maxIterations < kMinPathIterations)
        maxIterations = kMinPathIterations;
    // The search reuses the nodes and marks a kept resumable search lives on.
    StartSearch(startU, startV, goalU, goalV);
    if (length)
        *length = 0;
    int32_t count = 0;
    for (;;) {
        ++count;
        ++m_iterations;
        // Tested before the expansion, so a limit of n allows n - 1 rounds, each with one node per
        // side.
        if (count >= maxIterations || m_iterations >= m_iterationLimit)
            return nullptr;
        for (int search = 0; search < 2; ++search) {
            CellPoint* path = nullptr;
            const int result = ExpandOne<false>(search, mask, &path, length);
            if (result < 0)
                return nullptr;
            if (result > 0) {
                if (iterations)
                    *iterations = count;
                return path;
            }
        }
    }
}

// Spreads a long search over several calls. Null can mean no path, a search not yet finished, or
// one kept for another token. To go on, call again with the same token: start and goal then come
// from the kept search, but mask is used as passed. On success `iterations` receives the number of
// points in the path.
CellPoint* CCellManager::GetPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, int32_t* iterations,
                                 uint32_t mask, int32_t token)
{
    PathState& state = Path();
    if (state.stored) {
        // A kept search belongs to the caller that started it.
        if (state.token != token)
            return nullptr;
        AgentTrace("Entering GetPath with already %d iterations done", state.storedTotal);
    } else {
        if (iterations)
            *iterations = 0;
        if (!InsidePathMargin(startU, startV) || !InsidePathMargin(goalU, goalV))
            return nullptr;
        if (CellAt(goalU, goalV).flags & mask)
            return nullptr;
        StartSearch(startU, startV, goalU, goalV);
        state.token = token;
        state.storedTotal = 0;
    }
    // Cleared while the search runs, so that any way out but the used-up budget drops it.
    state.stored = false;
    // Each call has its own budget of iterations.
    m_iterations = 0;
    for (;;) {
        ++m_iterations;
        ++state.storedTotal;
        // This limit spans the calls of one search; the next one is for a single call.
        if (state.storedTotal > m_iterationLimit)
            return nullptr;
        if (m_iterations > kDefaultPathIterations) {
            // The nodes, open lists and cell marks stay as they are, which is what lets the next
            // call go on.
            state.stored = true;
            m_resumeMarker = token;
            return nullptr;
        }
        for (int search = 0; search < 2; ++search) {
            CellPoint* path = nullptr;
            int32_t length = 0;
            const int result = ExpandOne<true>(search, mask, &path, &length);
            if (result < 0)
                return nullptr;
            if (result > 0) {
                if (iterations)
                    *iterations = length;
                return path;
            }
        }
    }
}

// ---- Paths with detours ---------------------------------------------------------------

CellPoint* CCellManager::DetourPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, int32_t* length,
                                    uint32_t mask, bool partial)
{
    auto refuse = [&]() -> CellPoint* {
        if (length)
            *length = 0;
        return nullptr;
    };
    if (!ValidCell(startU, startV) || !ValidCell(goalU, goalV))
        return refuse();
    // The start has to be free in both modes, as the first detour may leave from it.
    if ((CellAt(startU, startV).flags & mask) || (!partial && (CellAt(goalU, goalV).flags & mask)))
        return refuse();
    // Mask 0 lets the line run through blocked cells, which the loop below deals with.
    CellPoint* line = TryStraightPath(startU, startV, goalU, goalV, 0, length);
    if (!line)
        return refuse();
    if (*length <= 2) {
        if (partial && (CellAt(goalU, goalV).flags & mask)) {
            MemFree(line);
            return refuse();
        }
        return line;
    }
    int32_t count = CompressPath(line, *length, line, nullptr);
    CellPoint* path = line;
    // The last point found free; the loop does not look at earlier ones again.
    int32_t at = 0;
    while (at < count - 1) {
        const int32_t next = at + 1;
        if (!(CellAt(path[next].u, path[next].v).flags & mask)) {
            at = next;
            continue;
        }
        int32_t free = next;
        // Passes over the blocked run. It can reach the end only if the goal itself is blocked,
        // which the test at the top allows just with partial.
        while (free < count && (CellAt(path[free].u, path[free].v).flags & mask))
            ++free;
        int32_t detourCount = 0;
        // If the detour needs the full search, a kept resumable search is lost.
        CellPoint* detour = free < count ? FindPath(path[at].u, path[at].v, path[free].u, path[free].v, &detourCount,
                                                    mask, 1024, nullptr)
                                         : nullptr;
        if (!detour) {
            if (partial) {
                *length = count - 1 - at;
                return path;
            }
            MemFree(path);
            return refuse();
        }
        // The points up to the last free one, the detour between the two
        // free points, and the rest.
        const int32_t total = at + detourCount + (count - free - 1);
        auto* joined = static_cast<CellPoint*>(MEM_ALLOC(size_t(total + 4) * sizeof(CellPoint)));
        if (!joined)
            FatalError("Not enough memory for path");
        std::memcpy(joined, path, size_t(at) * sizeof(CellPoint));
        std::memcpy(joined + at, detour, size_t(detourCount) * sizeof(CellPoint));
        std::memcpy(joined + at + detourCount, path + free + 1, size_t(count - free - 1) * sizeof(CellPoint));
        MemFree(detour);
        MemFree(path);
        path = joined;
        // Goes on from the last detour point, the old path[free]; in the example that is 2 + 5 =
        // 7.
        at += detourCount - 1;
        count = total;
    }
    *length = count;
    return path;
}

CellPoint* CCellManager::FindPathWithDetours(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV,
                                             int32_t* length, uint32_t mask)
{
    // Needs a free goal, and one stretch without a detour refuses the whole path.
    return DetourPath(startU, startV, goalU, goalV, length, mask, false);
}

CellPoint* CCellManager::FindPartialPathWithDetours(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV,
                                                    int32_t* length, uint32_t mask)
{
    return DetourPath(startU, startV, goalU, goalV, length, mask, true);
}

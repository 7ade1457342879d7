// Searches for nearby free or flagged cells, the line tests, and the
// flood that finds a reachable point for fleeing.
#include "core/Memory.h"
#include "world/CellManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Ring r around (u, v) in its visiting order: the columns left to right,
// each top then bottom cell, then the rows between top to bottom, each left
// then right cell. Cells outside the grid are left out. Stops when the
// visitor answers false.
template <typename Visit>
bool ForRing(int32_t u, int32_t v, int32_t r, Visit visit)
{
    // A cell off the grid answers true, so it does not end the walk.
    auto cell = [&](int32_t cu, int32_t cv) { return !ValidCell(cu, cv) || visit(cu, cv); };
    // Ring 0 needs its own case: the loop below would visit the single cell twice, as top and as
    // bottom.
    if (r == 0)
        return cell(u, v);
    for (int32_t cu = u - r; cu <= u + r; ++cu)
        if (!cell(cu, v - r) || !cell(cu, v + r))
            return false;
    // The corners went with the columns, so the rows leave them out; ring 1 visits 6 + 2 = 8
    // cells.
    for (int32_t cv = v - r + 1; cv <= v + r - 1; ++cv)
        if (!cell(u - r, cv) || !cell(u + r, cv))
            return false;
    return true;
}

// The best candidate of a search: the one nearest to the target cell, the
// first of equals.
struct Nearest {
    int32_t targetU, targetV;
    int32_t u = 0, v = 0;
    int64_t best = -1;

    void Offer(int32_t cu, int32_t cv)
    {
        const int64_t du = cu - targetU;
        const int64_t dv = cv - targetV;
        const int64_t d = du * du + dv * dv;
        if (best < 0 || d < best) {
            best = d;
            u = cu;
            v = cv;
        }
    }
    bool Found() const { return best >= 0; }
};

// Moves the point by whole cells to the cell (u, v), keeping its offset.
void MovePoint(int32_t* x, int32_t* y, int32_t fromU, int32_t fromV, int32_t u, int32_t v)
{
    // Since u is column plus row, x changes by 32 (du - dv): one step in v with u unchanged moves
    // x by -32 and y by 32.
    const int32_t du = u - fromU;
    const int32_t dv = v - fromV;
    *x += kCellUnits * (du - dv);
    *y += kCellUnits * dv;
}

// The cells of the line between the cells of two world points, both
// included, walked along the longer axis from the smaller end.
template <typename Visit>
bool ForLineCells(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit)
{
    int32_t u1 = CellU(x1, y1), v1 = CellV(y1);
    int32_t u2 = CellU(x2, y2), v2 = CellV(y2);
    const int32_t du = std::abs(u2 - u1);
    const int32_t dv = std::abs(v2 - v1);
    const bool alongU = du >= dv;
    // Starting at the smaller end makes the walk from A to B visit the same cells as the walk from
    // B to A, so a line test answers the same both ways.
    if (alongU ? u1 > u2 : v1 > v2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const int32_t major = alongU ? du : dv;
    const int32_t minor = alongU ? dv : du;
    const int32_t stepMinor = alongU ? (v2 >= v1 ? 1 : -1) : (u2 >= u1 ? 1 : -1);
    // Integer line stepping with a doubled error term. From (0, 0) to (4, 2) it starts at 0 and
    // the cells are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
    int32_t error = 2 * minor - major;
    int32_t u = u1, v = v1;
    for (int32_t i = 0;; ++i) {
        if (!visit(u, v))
            return false;
        if (i == major)
            return true;
        if (error >= 0) {
            (alongU ? v : u) += stepMinor;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        ++(alongU ? u : v);
    }
}

} // namespace

int CCellManager::FindFreeCell(int32_t* x, int32_t* y, uint32_t mask, int32_t tx, int32_t ty, int32_t firstRing)
{
    const int32_t u = CellU(*x, *y);
    const int32_t v = CellV(*y);
    // The point's own cell counts only for a firstRing up to 1, and the point then stays as it is.
    // A larger firstRing forces a move.
    if (firstRing <= 1 && ValidCell(u, v) && !(CellAt(u, v).flags & mask))
        return 1;
    Nearest nearest{CellU(tx, ty), CellV(ty)};
    // A firstRing of 2 tries rings 2 to 5. The first ring with a free cell ends the search, so the
    // target only chooses among the cells of that ring.
    for (int32_t r = std::max(firstRing, 0); r <= firstRing + 3; ++r) {
        ForRing(u, v, r, [&](int32_t cu, int32_t cv) {
            if (!(CellAt(cu, cv).flags & mask))
                nearest.Offer(cu, cv);
            return true;
        });
        if (nearest.Found()) {
            MovePoint(x, y, u, v, nearest.u, nearest.v);
            return 1;
        }
    }
    return 0;
}

int CCellManager::FindNearbyFreeCell(int32_t* x, int32_t* y, uint32_t mask)
{
    const int32_t u = CellU(*x, *y);
    const int32_t v = CellV(*y);
    if (ValidCell(u, v) && !(CellAt(u, v).flags & mask))
        return 1;
    for (int32_t r = 1; r <= 3; ++r) {
        int32_t fu = 0, fv = 0;
        // ForRing answers false only when the visitor stopped it, here at the first free cell in
        // visiting order, with no target to weigh. A ring wholly off the grid counts as blocked.
        const bool allBlocked = ForRing(u, v, r, [&](int32_t cu, int32_t cv) {
            if (CellAt(cu, cv).flags & mask)
                return true;
            fu = cu;
            fv = cv;
            return false;
        });
        if (!allBlocked) {
            MovePoint(x, y, u, v, fu, fv);
            return 1;
        }
    }
    return 0;
}

int CCellManager::FindNearestFlaggedCell(int32_t* x, int32_t* y, uint32_t mask, int32_t tx, int32_t ty,
                                         int32_t rings)
{
    const int32_t u = CellU(*x, *y);
    const int32_t v = CellV(*y);
    if (ValidCell(u, v) && (CellAt(u, v).flags & mask))
        return 1;
    Nearest nearest{CellU(tx, ty), CellV(ty)};
    for (int32_t r = 1; r <= rings; ++r) {
        ForRing(u, v, r, [&](int32_t cu, int32_t cv) {
            // The reverse of the test in FindFreeCell: a cell with any bit of mask is wanted.
            if (CellAt(cu, cv).flags & mask)
                nearest.Offer(cu, cv);
            return true;
        });
        if (nearest.Found()) {
            MovePoint(x, y, u, v, nearest.u, nearest.v);
            return 1;
        }
    }
    return 0;
}

int CCellManager::FindFreeCellWithin(int32_t* x, int32_t* y, uint32_t mask, int32_t tx, int32_t ty, int32_t rings)
{
    const int32_t u = CellU(*x, *y);
    const int32_t v = CellV(*y);
    if (ValidCell(u, v) && !(CellAt(u, v).flags & mask))
        return 1;
    Nearest nearest{CellU(tx, ty), CellV(ty)};
    auto offer = [&](int32_t cu, int32_t cv) {
        if (ValidCell(cu, cv) && !(CellAt(cu, cv).flags & mask))
            nearest.Offer(cu, cv);
    };
    // Searches only a corner that grows towards larger u and v. For r = 2 that is row v + 2 from u
    // to u + 2, then (u + 2, v + 1). The bound is exclusive: rings = 3 tries r = 1 and 2.
    for (int32_t r = 1; r < rings; ++r) {
        const int32_t bottom = std::min(v + r, kCellRows - 1);
        for (int32_t cu = std::max(u, 0); cu <= u + r; ++cu)
            offer(cu, bottom);
        for (int32_t cv = v + 1; cv <= v + r - 1; ++cv)
            offer(u + r, cv);
        if (nearest.Found()) {
            MovePoint(x, y, u, v, nearest.u, nearest.v);
            return 1;
        }
    }
    return 0;
}

// ---- Line tests -----------------------------------------------------------------------

int CCellManager::IsSightLineClear(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return ForLineCells(x1, y1, x2, y2,
                        [&](int32_t u, int32_t v) {
                            // Both end cells are tested too, and a cell off the grid does not stop
                            // the line.
                            return !ValidCell(u, v) ||
                                   !(CellAt(u, v).flags & (kCellClosedDoor | kCellBlocksSight));
                        })
               ? 1
               : 0;
}

int CCellManager::IsShotLineClear(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return ForLineCells(x1, y1, x2, y2,
                        [&](int32_t u, int32_t v) {
                            if (!ValidCell(u, v))
                                return true;
                            const uint16_t flags = CellAt(u, v).flags;
                            // Shoot-through outweighs a closed door and a sight blocker in the
                            // same cell.
                            return !(flags & (kCellClosedDoor | kCellBlocksSight)) || (flags & kCellShootThrough);
                        })
               ? 1
               : 0;
}

// The answer is turned round against the two tests above: 1 means that some cell on the line has a
// bit of mask.
int CCellManager::IsLineBlocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask) const
{
    return ForLineCells(x1, y1, x2, y2,
                        [&](int32_t u, int32_t v) { return !ValidCell(u, v) || !(CellAt(u, v).flags & mask); })
               ? 0
               : 1;
}

// ---- The flood of TraceRay ------------------------------------------------------------

namespace {

// An entry goes from 0 to 1 when it is expanded, then ages by one per wave up to 4; the wave after
// that retires it and frees its slot. Until then it stays listed, so that the front does not add
// the cells just behind it again. Boundary entries are kept for the final choice.
enum : int8_t {
    kFloodNew = 0,
    kFloodExpanded = 1,
    kFloodAged = 4,
    kFloodRetired = 20,
    kFloodBoundary = 21,
};

struct FloodEntry {
    int32_t u, v;
    int8_t state;
};

constexpr int32_t kFloodFirstRoom = 256;
constexpr int32_t kFloodGrowth = 32;

} // namespace

struct CCellManager::FloodList {
    FloodEntry* entries = nullptr;
    int32_t room = 0;
    int32_t count = 0;
    // The chain of retired entries, linked through u; -1 ends it.
    int32_t reusable = -1;

    ~FloodList() { MemFree(entries); }

    void Reset()
    {
        if (!entries) {
            entries = static_cast<FloodEntry*>(MEM_ALLOC(size_t(kFloodFirstRoom) * sizeof(FloodEntry)));
            room = kFloodFirstRoom;
        }
        count = 0;
        reusable = -1;
    }

    void Add(int32_t u, int32_t v)
    {
        if (reusable >= 0) {
            FloodEntry& entry = entries[reusable];
            // The link sits in u, so it has to be read before the new cell overwrites it.
            reusable = entry.u;
            entry = {u, v, kFloodNew};
            return;
        }
        // Grows while slots remain, first at count 252, to a room of 288. The block may move, so
        // references to entries do not survive this call.
        if (count + 4 >= room) {
            room += kFloodGrowth;
            entries = static_cast<FloodEntry*>(MEM_REALLOC(entries, size_t(room) * sizeof(FloodEntry)));
        }
        entries[count++] = {u, v, kFloodNew};
    }

    bool Holds(int32_t u, int32_t v) const
    {
        // The state test is needed because the u of a retired entry is a chain link and no longer
        // a cell.
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].u == u && entries[i].v == v &&
                (entries[i].state < 10 || entries[i].state == kFloodBoundary))
                return true;
        return false;
    }
};

void CCellManager::FloodListDeleter::operator()(FloodList* list) const
{
    // FloodList is complete only from its definition above on. Where the header alone is seen, a
    // delete could not run its destructor, which frees the block.
    delete list;
}

// Floods free cells outward from the point until the estimated distance is reached, then takes the
// boundary entry nearest to the target point. If the straight way is blocked, the result can thus
// lie to the side.
int CCellManager::TraceRay(int32_t x, int32_t y, int32_t distance, float angle, int32_t* outX, int32_t* outY,
                           uint32_t mask)
{
    const double radians = double(angle) * 0.017453294444444444;
    // Angle 0 points towards larger y, 90 towards larger x.
    const int32_t targetX = x + int32_t(double(distance) * std::sin(radians));
    const int32_t targetY = y + int32_t(double(distance) * std::cos(radians));
    if (!m_flood)
        m_flood.reset(new FloodList);
    FloodList& list = *m_flood;
    list.Reset();
    list.Add(CellU(x, y), CellV(y));
    static const int32_t kNeighbours[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    bool added = true;
    for (int32_t wave = 0; wave < distance + 30 && list.count > 0 && added; ++wave) {
        added = false;
        // Fixed before the loop, so entries appended in this wave wait for the next.
        const int32_t existing = list.count;
        for (int32_t i = 0; i < existing; ++i) {
            FloodEntry& entry = list.entries[i];
            if (entry.state >= kFloodAged && entry.state < kFloodRetired) {
                entry.state = kFloodRetired;
                entry.u = list.reusable;
                list.reusable = i;
                continue;
            }
            if (entry.state >= kFloodAged)
                continue;
            if (++entry.state != kFloodExpanded)
                continue;
            // Copied because Add may move the block and leave the reference dangling.
            const int32_t eu = entry.u, ev = entry.v;
            for (const auto& n : kNeighbours) {
                const int32_t nu = eu + n[0];
                const int32_t nv = ev + n[1];
                // A blocked neighbour does not make a boundary, so a walled-in start ends without
                // one and the answer is 0, with outX and outY untouched.
                if (!ValidCell(nu, nv) || (CellAt(nu, nv).flags & mask))
                    continue;
                const int32_t d = DistanceEstimate(kCellUnits * (nu - nv) - x, kCellUnits * nv - y);
                if (d < distance) {
                    if (!list.Holds(nu, nv)) {
                        list.Add(nu, nv);
                        added = true;
                    }
                } else {
                    // The entry may have moved when the list grew.
                    list.entries[i].state = kFloodBoundary;
                }
            }
        }
    }
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const FloodEntry& entry = list.entries[i];
        if (entry.state != kFloodBoundary)
            continue;
        const int32_t d =
            DistanceEstimate(kCellUnits * (entry.u - entry.v) - targetX, kCellUnits * entry.v - targetY);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best < 0)
        return 0;
    *outX = kCellUnits * (list.entries[best].u - list.entries[best].v);
    *outY = kCellUnits * list.entries[best].v;
    return 1;
}

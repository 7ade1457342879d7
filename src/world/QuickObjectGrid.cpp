/*
 * Sorts object instances into square cells so that collision, sight and standing queries look at a
 * few objects instead of all. SetSources and Init come first, then Rebuild fills two arrays:
 * m_list holds instance numbers cell by cell, and m_starts tells where the run of a cell begins.
 * The queries read those arrays until the next Rebuild and find no objects while there is no list.
 * Grid coordinates are relative to the view origin; CountAt and LineHitsObject take world
 * coordinates and convert them, while the blocking and standing queries take relative ones.
 */
#include "world/QuickObjectGrid.h"

#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/ObjectStore.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>

CQuickObjectGrid g_QuickObjectGrid;

namespace {

// Calls step(x, y) for every point after (x1, y1) up to (x2, y2), one unit
// along the longer axis at a time; stops when it answers true.
template <typename Step>
bool WalkGridLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Step step)
{
    // The error term decides when the shorter axis moves too. From (0, 0) to (4, 2) it starts at 0
    // and the calls are (1, 1), (2, 1), (3, 2) and (4, 2). Equal end points give no call and the
    // answer false.
    const int32_t dx = std::abs(x2 - x1);
    const int32_t dy = std::abs(y2 - y1);
    const int32_t sx = x2 >= x1 ? 1 : -1;
    const int32_t sy = y2 >= y1 ? 1 : -1;
    const bool alongX = dx >= dy;
    const int32_t major = alongX ? dx : dy;
    const int32_t minor = alongX ? dy : dx;
    int32_t error = 2 * minor - major;
    int32_t x = x1;
    int32_t y = y1;
    for (int32_t i = 0; i < major; ++i) {
        if (alongX)
            x += sx;
        else
            y += sy;
        if (error >= 0) {
            if (alongX)
                y += sy;
            else
                x += sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        if (step(x, y))
            return true;
    }
    return false;
}

bool RangesTouch(int32_t a1, int32_t a2, int32_t b1, int32_t b2)
{
    // Both ends count: 0..10 touches 10..20 but not 11..20.
    return a1 <= b2 && b1 <= a2;
}

} // namespace

void CQuickObjectGrid::SetSources(CObjectStore* objects, CCellManager* cells, const CWorld* world)
{
    // A change of store needs a Rebuild before the next query, since the queries check m_hasList
    // and then use m_objects unchecked.
    m_objects = objects;
    m_cells = cells;
    m_world = world;
}

void CQuickObjectGrid::Init(int32_t width, int32_t height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_cellCount = m_width * m_height;
    // One entry more than there are cells, so that m_starts[cell + 1] also ends the run of the
    // last cell.
    m_starts.assign(size_t(m_cellCount) + 1, 0);
    m_list.clear();
    m_hasList = false;
    m_listLength = 0;
}

int32_t CQuickObjectGrid::OriginX() const
{
    return m_world ? m_world->ViewOriginX() : 0;
}

int32_t CQuickObjectGrid::OriginY() const
{
    return m_world ? m_world->ViewOriginY() : 0;
}

template <typename Visit>
void CQuickObjectGrid::WalkFootprint(int32_t x0, int32_t y0, int32_t length, int32_t half, Visit visit) const
{
    int32_t column = x0 / kQuickCellUnits;
    const int32_t bottom = y0 / kQuickCellUnits;
    const int32_t top = (y0 - half) / kQuickCellUnits;
    // The footprint leans: its left edge moves right as far as it moves up. When the x and y
    // remainders add up to at most one cell, the edge stays in its first column within the bottom
    // row, and the rows start at columns c, c, c + 1, c + 1. Otherwise they start at c, c + 1, c +
    // 2 and the right end gets one column more.
    const bool same = kQuickCellUnits - y0 % kQuickCellUnits >= x0 % kQuickCellUnits;
    bool grow = false;
    for (int32_t row = bottom, k = 0; row >= top; --row, ++k) {
        const int32_t last = std::min((x0 + kQuickCellUnits * k + length) / kQuickCellUnits + (same ? 0 : 1),
                                      m_width - 1);
        // Only cells of the grid are visited.
        if (row >= 0 && row < m_height)
            for (int32_t c = std::max(column, 0); c <= last; ++c)
                visit(c + row * m_width);
        if (!same || grow)
            ++column;
        grow = same && !grow;
    }
}

template <typename Visit>
bool CQuickObjectGrid::ForObjectsUnder(int32_t x, int32_t y, int32_t length, int32_t half, Visit visit) const
{
    // WalkFootprint cannot be broken off, so after a stop the remaining cells are still walked but
    // their loops end at once. An object listed in several cells can reach visit more than once.
    bool stopped = false;
    WalkFootprint(x - half, y + half, length, half, [&](int32_t cell) {
        for (int32_t i = m_starts[size_t(cell)]; i < m_starts[size_t(cell) + 1] && !stopped; ++i)
            if (m_list[size_t(i)] < m_objects->InstanceCount())
                stopped = visit(m_objects->Instance(m_list[size_t(i)]));
    });
    return stopped;
}

void CQuickObjectGrid::Rebuild()
{
    // The list counts as missing until the last step, so an early return leaves the queries with
    // nothing to search.
    m_list.clear();
    m_hasList = false;
    m_listLength = 0;
    if (!m_objects || !m_objects->Cubes() || m_objects->InstanceCount() == 0 || m_cellCount == 0)
        return;
    const CCubeManager& cubes = *m_objects->Cubes();
    struct Placed {
        int32_t x0, y0, length, half;
    };
    // The footprints of the instances the grid lists, -1 length for the others.
    std::vector<Placed> placed(size_t(m_objects->InstanceCount()));
    std::vector<int32_t> counts(size_t(m_cellCount), 0);
    for (int32_t n = 0; n < m_objects->InstanceCount(); ++n) {
        const CObjectInstance* instance = m_objects->Instance(n);
        Placed& p = placed[size_t(n)];
        p.length = -1;
        if (instance->cube < 0)
            continue;
        const TLiveCube& cube = cubes.Cube(instance->cube);
        const int32_t x0 = instance->x + cube.offsetX;
        const int32_t y0 = instance->y + cube.offsetY;
        const int32_t half = cube.width / 2;
        // Footprints past the grid are left out whole. Division truncates toward zero, so one that
        // sticks out by less than a cell at the left or top still passes, and WalkFootprint skips
        // its cells outside the grid.
        if (x0 / kQuickCellUnits < 0 || (half + cube.length + x0) / kQuickCellUnits >= m_width ||
            y0 / kQuickCellUnits >= m_height || (y0 - half) / kQuickCellUnits < 0)
            continue;
        p = {x0, y0, cube.length, half};
        WalkFootprint(x0, y0, p.length, half, [&](int32_t cell) {
            ++counts[size_t(cell)];
            ++m_listLength;
        });
    }
    // Running sums turn counts into starts: counts 2, 0, 3 give starts 0, 2, 2, 5, so the third
    // cell owns entries 2 to 4.
    m_starts[0] = 0;
    for (int32_t cell = 0; cell < m_cellCount; ++cell)
        m_starts[size_t(cell) + 1] = m_starts[size_t(cell)] + counts[size_t(cell)];
    m_list.assign(size_t(m_listLength), 0);
    // The counts now serve as the fill position within a cell. This pass must walk the same
    // footprints as the counting pass, or entries would spill into the next cell's run.
    std::fill(counts.begin(), counts.end(), 0);
    for (int32_t n = 0; n < m_objects->InstanceCount(); ++n) {
        const Placed& p = placed[size_t(n)];
        if (p.length < 0)
            continue;
        WalkFootprint(p.x0, p.y0, p.length, p.half, [&](int32_t cell) {
            m_list[size_t(m_starts[size_t(cell)] + counts[size_t(cell)]++)] = n;
        });
    }
    m_hasList = true;
}

std::vector<int32_t> CQuickObjectGrid::CellObjects(int32_t cell) const
{
    if (!m_hasList || cell < 0 || cell >= m_cellCount)
        return {};
    return std::vector<int32_t>(m_list.begin() + m_starts[size_t(cell)], m_list.begin() + m_starts[size_t(cell) + 1]);
}

int32_t CQuickObjectGrid::CountAt(int32_t x, int32_t y) const
{
    const int32_t rx = x - OriginX();
    const int32_t ry = y - OriginY();
    // Tested before the division, which would turn a small negative offset into column or row 0.
    if (!m_hasList || rx < 0 || ry < 0)
        return 0;
    const int32_t column = rx / kQuickCellUnits;
    const int32_t row = ry / kQuickCellUnits;
    if (column >= m_width || row >= m_height)
        return 0;
    const int32_t cell = column + row * m_width;
    return m_starts[size_t(cell) + 1] - m_starts[size_t(cell)];
}

bool CQuickObjectGrid::CellHitsSegment(int32_t column, int32_t row, int32_t z, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2, int32_t sight, int32_t ignoredCube, int32_t shootThrough,
                                       int32_t ignoreReach) const
{
    if (!m_hasList || column < 0 || row < 0 || column >= m_width || row >= m_height)
        return false;
    const CCubeManager& cubes = *m_objects->Cubes();
    const int32_t cell = column + row * m_width;
    for (int32_t i = m_starts[size_t(cell)]; i < m_starts[size_t(cell) + 1]; ++i) {
        // The store may have shrunk since the last Rebuild; numbers past its end are skipped.
        if (m_list[size_t(i)] >= m_objects->InstanceCount())
            continue;
        const CObjectInstance* instance = m_objects->Instance(m_list[size_t(i)]);
        const int32_t flags = m_objects->Parent(instance->parent).flags;
        // With sight 1, objects without kSbNoLookThrough do not block. A zero in shootThrough or
        // ignoreReach passes over objects with the matching flag; a non-zero value makes them
        // count.
        if ((sight == 1 && !(flags & kSbNoLookThrough)) || (shootThrough == 0 && (flags & kSbShootThrough)) ||
            (ignoreReach == 0 && (flags & kSbIgnoreObjectInCanReachCheck)) || instance->cube == ignoredCube ||
            instance->cube < 0)
            continue;
        const TLiveCube& cube = cubes.Cube(instance->cube);
        if (z < cube.base || z > cube.base + cube.extent)
            continue;
        if (SegmentBoxMeetsFootprint(x1, y1, x2, y2, cube) && SegmentCrossesFootprint(x1, y1, x2, y2, cube))
            return true;
    }
    return false;
}

bool CQuickObjectGrid::LineHitsObject(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t sight,
                                      int32_t ignoredCube, int32_t shootThrough, int32_t ignoreReach) const
{
    if (!m_hasList)
        return false;
    const int32_t rx1 = x1 - OriginX();
    const int32_t ry1 = y1 - OriginY();
    const int32_t rx2 = x2 - OriginX();
    const int32_t ry2 = y2 - OriginY();
    int32_t lastColumn = rx1 / kQuickCellUnits;
    int32_t lastRow = ry1 / kQuickCellUnits;
    // WalkGridLine leaves out the start point, so its cell is tested here; a line of no length
    // gets this test alone.
    if (CellHitsSegment(lastColumn, lastRow, z, rx1, ry1, rx2, ry2, sight, ignoredCube, shootThrough, ignoreReach))
        return true;
    return WalkGridLine(rx1, ry1, rx2, ry2, [&](int32_t x, int32_t y) {
        const int32_t column = x / kQuickCellUnits;
        const int32_t row = y / kQuickCellUnits;
        // The answer for a cell does not change along the line.
        if (column == lastColumn && row == lastRow)
            return false;
        lastColumn = column;
        lastRow = row;
        return CellHitsSegment(column, row, z, rx1, ry1, rx2, ry2, sight, ignoredCube, shootThrough, ignoreReach);
    });
}

// Answers the cube number of the first object found in the way, kForbiddenPlace for a spot ruled
// out by the world border or a repulsive cell, or -1. Mode 0 skips the border and cell tests and
// compares heights; mode 1 goes by semantics; other modes test just the border and the cells.
int32_t CQuickObjectGrid::FindBlockingObject(int32_t cube, int32_t x, int32_t y, int32_t z, int32_t mode) const
{
    if (!m_hasList)
        return -1;
    CCubeManager& cubes = *m_objects->Cubes();
    TLiveCube& moved = cubes.Cube(cube);
    const int32_t length = moved.length;
    const int32_t half = moved.width / 2;
    if (mode != 0) {
        const int32_t wx = OriginX() + x;
        const int32_t wy = OriginY() + y;
        if (wx < 0 || wy < 0 || wx + length > kWorldWidth - 1 || wy + half > kWorldHeight - 1)
            return kForbiddenPlace;
        const int32_t corners[4][2] = {
            {wx, wy}, {wx + length, wy}, {wx + half, wy + half}, {wx + length + half, wy + half}};
        for (const auto& corner : corners) {
            const int32_t index = CellIndexAt(corner[0], corner[1]);
            if (m_cells && index >= 0 && (m_cells->Cell(index).flags & kCellRepulsive))
                return kForbiddenPlace;
        }
    }
    // CubesOverlap takes cube numbers, so the live cube itself is put at the tried position and
    // restored below. A return in between would leave it there.
    const TLiveCube saved = moved;
    moved.x = x;
    moved.y = y;
    moved.z = z;
    int32_t found = -1;
    ForObjectsUnder(x, y, length, half, [&](const CObjectInstance* instance) {
        if (instance->cube < 0)
            return false;
        const TLiveCube& other = cubes.Cube(instance->cube);
        bool taken = false;
        if (mode == 0) {
            taken = RangesTouch(other.z, other.z + other.extent, z, z + moved.extent);
        } else if (mode == 1) {
            const ObjectSemantics& semantics = instance->semantics;
            // An open door lets the cube through, a closed or locked one blocks. Objects that are
            // neither door nor walk-through block.
            taken = !HasSemantic(semantics, kSemWalkThrough) &&
                    (!HasSemantic(semantics, kSemDoor) || HasSemantic(semantics, kSemClosed) ||
                     HasSemantic(semantics, kSemLocked));
        }
        if (taken && cubes.CubesOverlap(cube, instance->cube, false)) {
            found = instance->cube;
            return true;
        }
        return false;
    });
    moved = saved;
    return found;
}

// Raises z to one above the highest walkable object the cube overlaps: from 0, tops of 10 and 25
// give 11, then 26. Meeting an object twice changes nothing, as z is then above its top.
int32_t CQuickObjectGrid::GetStandingHeight(int32_t cube, int32_t x, int32_t y, int32_t z, int32_t) const
{
    if (!m_hasList)
        return z;
    CCubeManager& cubes = *m_objects->Cubes();
    TLiveCube& moved = cubes.Cube(cube);
    const TLiveCube saved = moved;
    moved.x = x;
    moved.y = y;
    moved.z = z;
    ForObjectsUnder(x, y, moved.length, moved.width / 2, [&](const CObjectInstance* instance) {
        if (instance->cube < 0 || !HasSemantic(instance->semantics, kSemWalkThrough) ||
            !(m_objects->Parent(instance->parent).flags & kSbWalkOn))
            return false;
        const TLiveCube& other = cubes.Cube(instance->cube);
        const int32_t top = other.z + other.extent;
        if (z < top && cubes.CubesOverlap(cube, instance->cube, false))
            z = top + 1;
        // False keeps the walk going, so that a higher top in a later cell is still found.
        return false;
    });
    moved = saved;
    return z;
}

bool CQuickObjectGrid::FindBlockingObjectOnLine(int32_t cube, int32_t x1, int32_t y1, int32_t z, int32_t x2,
                                                int32_t y2, int32_t, int32_t mode) const
{
    if (!m_hasList)
        return false;
    // The start point is not tried. An answer other than -1 ends the line, whichever kind of
    // obstacle it stands for.
    return WalkGridLine(x1, y1, x2, y2,
                    [&](int32_t x, int32_t y) { return FindBlockingObject(cube, x, y, z, mode) != -1; });
}

void RebuildWorldQuickGrid()
{
    // Does nothing before the world and its grid exist.
    if (g_World && g_World->Managers().quickGrid)
        g_World->Managers().quickGrid->Rebuild();
}

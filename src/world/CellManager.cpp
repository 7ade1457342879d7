/*
 * Keeps the grid of cell records that tells what blocks, covers or raises each cell, and answers
 * simple questions about it. ShapeOf turns an object into flags, a top height and cell ranges;
 * stamping writes these into the cells, and unstamping takes them out again. Blockers that overlap
 * share a four-bit count at the top of the flag word, so a cell stays blocked until the last of
 * them leaves. Unstamping lowers surfaces to what the world still reports, so the world has to be
 * set before it.
 */
#include "world/CellManager.h"

#include "core/ByteOrder.h"
#include "platform/win32/GamePath.h"
#include "world/CubeManager.h"
#include "world/ObjectStore.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

CCellManager* g_CellManager = nullptr;

namespace {

// Rows of one backward step of the search for a visited cell.
constexpr int32_t kVisitedSearchStep = 16 * kCellColumns;
// Rows of the upper half of the world, where arrival marks are kept.
constexpr int32_t kMarkedRows = 1024;

uint8_t HeightByte(int32_t value)
{
    return uint8_t(std::clamp<int32_t>(value, 0, 255));
}

void AddStamp(CellRecord& cell)
{
    // The count fills bits 12 to 15. One more step at 15 would carry out of the 16-bit word and
    // leave a count of 0, so it stops there.
    if (StampCount(cell.flags) < kMaxStampCount)
        cell.flags = uint16_t(cell.flags + (1 << kCellStampCountShift));
}

// One stamp less; true when none is left.
bool RemoveStamp(CellRecord& cell)
{
    // A count of 0 stays 0 and still answers true, so the caller clears the blocking bits of a
    // cell without stamps.
    if (StampCount(cell.flags) > 0)
        cell.flags = uint16_t(cell.flags - (1 << kCellStampCountShift));
    return StampCount(cell.flags) == 0;
}

bool Qualifies(const CellRecord& cell)
{
    return (cell.flags & kCellVisited) && !(cell.flags & (kCellBlocked | kCellBusy));
}

// Every valid cell of u0..u1 × v0..v1.
template <typename Visit>
void ForCells(int32_t u0, int32_t u1, int32_t v0, int32_t v1, Visit visit)
{
    // Row v holds only u = v to v + 1024, so the u limits move with the row. A range whose end
    // lies before its start visits nothing, which is how ShapeOf expresses an empty strip.
    for (int32_t v = std::max(v0, 0); v <= std::min(v1, kCellRows - 1); ++v)
        for (int32_t u = std::max(u0, v); u <= std::min(u1, v + 1024); ++u)
            visit(u, v);
}

} // namespace

int32_t CellIndexAt(int32_t x, int32_t y)
{
    // Division truncates towards zero, so x = -5 with y = 0 would pass for column 0 if negatives
    // were not turned away first.
    if (x < 0 || y < 0)
        return -1;
    // The point (64, 96) gives u = 160 / 32 = 5 and v = 3, hence index 5 + 3072 = 3077, which is
    // column 2 of row 3.
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    return ValidCell(u, v) ? CellIndex(u, v) : -1;
}

CellFootprint FootprintCells(const TCubeRecord& cube, int32_t x, int32_t y)
{
    const int32_t px = x + cube.offsetX;
    const int32_t py = y + cube.offsetY;
    // Both ends are inclusive. A cube without offset at (64, 96), 64 long and 64 wide, covers u 5
    // to 7 and v 2 to 3.
    return {(px + py) / kCellUnits, (px + py + cube.length) / kCellUnits, (py - cube.width / 2) / kCellUnits,
            py / kCellUnits};
}

int CellInFootprint(const TCubeRecord& cube, int32_t x, int32_t y, int32_t index)
{
    if (index < 0 || index >= kCellCount)
        return 0;
    const CellFootprint f = FootprintCells(cube, x, y);
    const int32_t u = CellUOf(index);
    const int32_t v = CellRowOf(index);
    return u >= f.u0 && u <= f.u1 && v >= f.v0 && v <= f.v1 ? 1 : 0;
}

// What one object puts into the cells.
struct CCellManager::StampShape {
    uint16_t flags;
    int32_t top;
    CellFootprint cells;
    int32_t length;
    int32_t halfWidth;
    bool repulsive;
    // The cells just past the footprint's far end, in its rows.
    CellFootprint strip;
    bool ends;
};

CCellManager::CCellManager(CCubeManager* cubes, CObjectStore* objects)
    : m_cells(new CellRecord[size_t(kCellCount)]()), m_cubes(cubes), m_objects(objects)
{
    WriteBorder();
}

CCellManager::~CCellManager()
{
    if (g_CellManager == this)
        g_CellManager = nullptr;
}

void CCellManager::Clear()
{
    // This wipes the border too; Load writes it again, any other use needs WriteBorder afterwards.
    std::fill(m_cells.get(), m_cells.get() + kCellCount, CellRecord{});
}

void CCellManager::WriteBorder()
{
    for (int32_t v = 0; v < kCellRows; ++v) {
        const bool wholeRow = v < kCellBorder || v >= kCellRows - kCellBorder;
        for (int32_t c = 0; c < kCellColumns; ++c) {
            if (!wholeRow && c >= kCellBorder && c < kCellColumns - kCellBorder) {
                // Jumps over the middle of the row: the loop's increment then lands on column
                // 1009, the first of the right border.
                c = kCellColumns - kCellBorder - 1;
                continue;
            }
            CellRecord& cell = Cell(c + kCellColumns * v);
            cell.flags = kCellBlocked;
            cell.surfaceHeight = 0;
            cell.floorHeight = 0;
        }
    }
}

bool CCellManager::Save(const char* path) const
{
    std::vector<uint8_t> bytes(size_t(kCellCount) * kHeightRecordSize);
    for (int32_t i = 0; i < kCellCount; ++i) {
        uint8_t* record = &bytes[size_t(i) * kHeightRecordSize];
        record[0] = Cell(i).floorHeight;
        PutLE16(record + 1, Cell(i).flags);
    }
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    // fclose stands first so that the file is closed even after a failed write; an error while
    // flushing also makes the answer false.
    return std::fclose(file) == 0 && written;
}

void CCellManager::Load(const char* path)
{
    if (FILE* file = GameFopen(path, "rb")) {
        std::vector<uint8_t> bytes(size_t(kCellCount) * kHeightRecordSize);
        // Counting single bytes lets a short file yield its whole records; the division drops one
        // that is cut off.
        const size_t records = std::fread(bytes.data(), 1, bytes.size(), file) / kHeightRecordSize;
        std::fclose(file);
        for (size_t i = 0; i < records; ++i) {
            const uint8_t* record = &bytes[i * kHeightRecordSize];
            CellRecord& cell = Cell(int32_t(i));
            cell.floorHeight = record[0];
            if (cell.floorHeight != 0)
                cell.flags |= kCellWalkOn;
            // Of the saved flag word only the repulsive bit is used. It comes back as a blocked
            // cell with one stamp, the state a repulsive strip leaves, so UnstampRepulsiveStrip
            // can undo it.
            if (uint16_t(GetLE16(record + 1)) & kCellRepulsive) {
                cell.flags = uint16_t((cell.flags | kCellBlocked | kCellRepulsive) & ~kCellWalkOn);
                AddStamp(cell);
            }
        }
    }
    WriteBorder();
}

void CCellManager::ClearStrayWalkOnFlags()
{
    for (int32_t i = 0; i < kCellCount; ++i) {
        CellRecord& cell = Cell(i);
        if ((cell.flags & kCellBlocked) || (cell.floorHeight == 0 && cell.surfaceHeight == 0))
            cell.flags &= uint16_t(~kCellWalkOn);
    }
}

void CCellManager::SetCellHeight(int32_t u, int32_t v, int32_t height)
{
    if (!ValidCell(u, v))
        return;
    CellRecord& cell = CellAt(u, v);
    cell.floorHeight = HeightByte(height / 4);
    // A blocked cell takes the new floor height but keeps its flags, since blocking rules out
    // walk-on.
    if (cell.flags & kCellBlocked)
        return;
    if (cell.floorHeight != 0)
        cell.flags |= kCellWalkOn;
    else if (cell.surfaceHeight == 0)
        cell.flags &= uint16_t(~kCellWalkOn);
}

void CCellManager::SetCellHeights(int32_t u, int32_t v, int32_t floor, int32_t top)
{
    if (!ValidCell(u, v))
        return;
    SetCellHeight(u, v, floor);
    CellAt(u, v).surfaceHeight = HeightByte((top + 3) / 4);
}

// ---- Stamping -------------------------------------------------------------------------

bool CCellManager::ShapeOf(int32_t x, int32_t y, int32_t z, int32_t typeIndex, int32_t mask,
                           StampShape* shape) const
{
    if (!m_objects || typeIndex < 0 || typeIndex >= m_objects->ParentCount())
        return false;
    const CParentObject& type = m_objects->Parent(typeIndex);
    const TCubeRecord* found = m_cubes ? m_cubes->ListCube(0, typeIndex) : nullptr;
    // Without a cube all sizes are 0 and the footprint shrinks to the one cell under the point.
    const TCubeRecord cube = found ? *found : TCubeRecord{};

    uint16_t f = 0;
    // Player block is looked at first, then door, then the rest. A door ignores walk-through:
    // closed gives bit 2, locked adds bit 0, and an open, unlocked door gets neither.
    if (HasSemantic(mask, kSemPlayerBlock)) {
        f = HasSemantic(mask, kSemWalkThrough) ? 0 : kCellBlocksPlayer;
    } else if (HasSemantic(mask, kSemDoor)) {
        if (HasSemantic(mask, kSemClosed))
            f = kCellClosedDoor;
        if (HasSemantic(mask, kSemLocked))
            f |= kCellBlocked;
    } else {
        f = HasSemantic(mask, kSemWalkThrough) ? 0 : kCellBlocked;
    }
    if (HasSemantic(mask, kSemLight))
        f |= kCellLight;
    if (HasSemantic(mask, kSemLever))
        f |= kCellLever;
    if (type.flags & kSbWalkOn)
        f |= kCellWalkOn;
    if (type.flags & kSbShootThrough)
        f |= kCellShootThrough;
    if (f & kCellBlocked)
        f &= uint16_t(~kCellWalkOn);
    if (type.flags & kSbNoLookThrough)
        f |= kCellBlocksSight;

    // The extra 1 matches the top - 1 and the + 4 in LowerSurface. A top of 0 stays 0, so that an
    // object with nothing to write is recognised below.
    int32_t top = z + cube.extent;
    if (top != 0)
        ++top;
    if (f == 0 && top == 0)
        return false;

    shape->flags = f;
    shape->top = top;
    shape->cells = FootprintCells(cube, x, y);
    shape->length = cube.length;
    shape->halfWidth = cube.width / 2;
    shape->repulsive = (type.flags & kSbRepulsive) != 0;
    const int32_t sum = x + cube.offsetX + y + cube.offsetY;
    shape->strip = shape->cells;
    shape->strip.u0 = (sum + cube.length) / kCellUnits;
    // The strip starts at the footprint's own last u. With sum 160, length 32 gives u 6 to 6,
    // length 16 gives 5 to 6, and length 64 gives 7 to 6, an empty range.
    shape->strip.u1 = cube.length > kCellUnits ? shape->strip.u0 - 1 : (sum + kCellUnits) / kCellUnits;
    shape->ends = type.maxHeightDiff != 0;
    return true;
}

void CCellManager::RaiseSurface(CellRecord& cell, int32_t top)
{
    // The surface counts from the floor in steps of 4, rounded up: top 41 over floor 5 gives (41 -
    // 20 + 3) / 4 = 6. A lower top does not replace a higher one.
    const int32_t surface = (top - 4 * cell.floorHeight + 3) / 4;
    if (surface > cell.surfaceHeight)
        cell.surfaceHeight = HeightByte(surface);
}

void CCellManager::LowerSurface(CellRecord& cell, int32_t u, int32_t v, int32_t top)
{
    const int32_t remaining = m_world ? m_world->GetTopHeightAt(kCellUnits * (u - v), kCellUnits * v, top - 1) : 0;
    const int32_t t = remaining - 4 * cell.floorHeight;
    // Rounds as RaiseSurface does for a top one higher: 40 remaining over floor 5 gives (20 + 4) /
    // 4 = 6.
    const int32_t candidate = t <= 0 ? 0 : (t + 4) / 4;
    if (candidate < cell.surfaceHeight)
        cell.surfaceHeight = HeightByte(candidate);
}

void CCellManager::StampFootprint(const StampShape& shape)
{
    const CellFootprint& f = shape.cells;
    ForCells(f.u0, f.u1, f.v0, f.v1, [&](int32_t u, int32_t v) {
        CellRecord& cell = CellAt(u, v);
        cell.flags |= shape.flags & 0xFFF;
        if (shape.flags & (kCellBlocked | kCellBlocksPlayer))
            AddStamp(cell);
        if (shape.flags & kCellWalkOn)
            RaiseSurface(cell, shape.top);
    });
}

void CCellManager::UnstampFootprint(const StampShape& shape)
{
    const CellFootprint& f = shape.cells;
    ForCells(f.u0, f.u1, f.v0, f.v1, [&](int32_t u, int32_t v) {
        CellRecord& cell = CellAt(u, v);
        // RemoveStamp changes the cell, so it stands behind the && and runs only for a shape that
        // added a stamp. With two blockers on a cell, the first removal leaves count 1 and the
        // blocking bits, the second clears them.
        uint16_t bits = shape.flags & 0xFFF;
        // Bits 0 and 1 go only with the last stamp.
        if ((shape.flags & (kCellBlocked | kCellBlocksPlayer)) && !RemoveStamp(cell))
            bits = shape.flags & 0xFFC;
        cell.flags &= uint16_t(~bits);
        if (shape.flags & kCellWalkOn)
            LowerSurface(cell, u, v, shape.top);
    });
}

void CCellManager::StampRepulsiveStrip(const StampShape& shape)
{
    const CellFootprint& s = shape.strip;
    ForCells(s.u0, s.u1, s.v0, s.v1, [&](int32_t u, int32_t v) {
        CellRecord& cell = CellAt(u, v);
        // A cell that already has the mark, as after Load, only loses it. Its stamp and its
        // blocking stay, and the strip's later removal takes that one stamp.
        if (cell.flags & kCellRepulsive) {
            cell.flags &= uint16_t(~kCellRepulsive);
            return;
        }
        cell.flags |= kCellBlocked | kCellRepulsive;
        AddStamp(cell);
        RaiseSurface(cell, shape.top);
    });
}

void CCellManager::UnstampRepulsiveStrip(const StampShape& shape)
{
    const CellFootprint& s = shape.strip;
    ForCells(s.u0, s.u1, s.v0, s.v1, [&](int32_t u, int32_t v) {
        CellRecord& cell = CellAt(u, v);
        cell.flags &= uint16_t(~kCellRepulsive);
        // The strip begins in the footprint's last column, where a blocking footprint has a stamp
        // of its own; blocking ends when both are gone.
        if (RemoveStamp(cell))
            cell.flags &= uint16_t(~kCellBlocked);
        LowerSurface(cell, u, v, shape.top);
    });
}

void CCellManager::StampFootprintEnds(const StampShape& shape, bool stamp)
{
    const CellFootprint& f = shape.cells;
    auto mark = [&](int32_t u, int32_t v) {
        CellRecord& cell = CellAt(u, v);
        if (stamp) {
            cell.flags |= kCellBlocked;
            AddStamp(cell);
        } else if (RemoveStamp(cell)) {
            cell.flags &= uint16_t(~kCellBlocked);
        }
    };
    // A footprint longer than its half width gets the columns before and after it, otherwise the
    // rows on either side. For u 5 to 7 and v 2 to 3 the first case takes u 4 and u 8 in both
    // rows.
    if (shape.halfWidth < shape.length) {
        ForCells(f.u0 - 1, f.u0 - 1, f.v0, f.v1, mark);
        ForCells(f.u1 + 1, f.u1 + 1, f.v0, f.v1, mark);
    } else {
        ForCells(f.u0, f.u1, f.v0 - 1, f.v0 - 1, mark);
        ForCells(f.u0, f.u1, f.v1 + 1, f.v1 + 1, mark);
    }
}

void CCellManager::StampObject(int32_t x, int32_t y, int32_t z, int32_t typeIndex, int32_t semanticsMask)
{
    StampShape shape;
    if (!ShapeOf(x, y, z, typeIndex, semanticsMask, &shape))
        return;
    StampFootprint(shape);
    if (shape.repulsive)
        StampRepulsiveStrip(shape);
    if (shape.ends)
        StampFootprintEnds(shape, true);
}

// The arguments must equal those of the StampObject call; others would take stamps from the wrong
// cells and leave the right ones blocked.
void CCellManager::UnstampObject(int32_t x, int32_t y, int32_t z, int32_t typeIndex, int32_t semanticsMask)
{
    StampShape shape;
    if (!ShapeOf(x, y, z, typeIndex, semanticsMask, &shape))
        return;
    UnstampFootprint(shape);
    if (shape.repulsive)
        UnstampRepulsiveStrip(shape);
    if (shape.ends)
        StampFootprintEnds(shape, false);
}

// ---- Arrival marks and neighbourhoods ---------------------------------------------------

void CCellManager::MarkArea(int32_t x, int32_t y, int32_t radius)
{
    if (x < 0 || y < 0)
        return;
    const int32_t c = x / kCellUnits;
    const int32_t r = y / kCellUnits;
    if (c >= kCellColumns || r >= kCellRows)
        return;
    // Unlike the explored marks, this one is also set in rows from 1024 on.
    Cell(c + kCellColumns * r).flags |= kCellVisited;
    auto markRow = [&](int32_t row, int32_t reach) {
        if (row < 0 || row >= kMarkedRows)
            return;
        const int32_t last = std::min(c + reach, kCellColumns - 1);
        for (int32_t column = std::max(c - reach, 0); column <= last; ++column)
            Cell(column + kCellColumns * row).flags |= kCellExplored;
    };
    // The reach shrinks by one with each row from the centre: radius 2 gives 5 + 3 + 3 + 1 + 1 =
    // 13 cells.
    markRow(r, radius);
    for (int32_t j = 1; j <= radius; ++j) {
        markRow(r - j, radius - j);
        markRow(r + j, radius - j);
    }
}

int CCellManager::GetArrivalMarks(int32_t c, int32_t v) const
{
    if (c < 0 || c >= kCellColumns || v < 0 || v >= kCellRows)
        return 0;
    const uint16_t flags = Cell(c + kCellColumns * v).flags;
    return ((flags & kCellExplored) ? 1 : 0) + ((flags & kCellVisited) ? 2 : 0);
}

int CCellManager::FindVisitedMark(int32_t* x, int32_t* y) const
{
    // Each pass runs to the end of the grid; a later pass can only find
    // something before where the pass before it started.
    int32_t start = CellIndexAt(*x, *y);
    // A point off the grid starts at the first cell if a coordinate is negative, else at the last.
    if (start < 0)
        start = *y < 0 || *x < 0 ? 0 : kCellCount - 1;
    int32_t end = kCellCount;
    int32_t from = start;
    while (true) {
        for (int32_t i = from; i < end; ++i) {
            if (Qualifies(Cell(i))) {
                *x = kCellUnits * (i % kCellColumns);
                *y = kCellUnits * (i / kCellColumns);
                return 1;
            }
        }
        if (from == 0)
            return 0;
        end = from;
        // From start 40000 the passes begin at 40000, 23600, 7200 and 0, each ending where the one
        // before began.
        from = std::max(from - kVisitedSearchStep, 0);
    }
}

int32_t CCellManager::CountFlaggedCells(int32_t u, int32_t v, uint16_t mask, int32_t firstRing,
                                        int32_t lastRing) const
{
    int32_t count = 0;
    for (int32_t ring = std::max(firstRing, 0); ring <= lastRing; ++ring) {
        ForCells(u - ring, u + ring, v - ring, v + ring, [&](int32_t cu, int32_t cv) {
            // The whole square is scanned but only its outline counts: ring 2 visits 25 cells and
            // tests the outer 16. Any one bit of mask is enough.
            if (std::max(std::abs(cu - u), std::abs(cv - v)) == ring && (CellAt(cu, cv).flags & mask))
                ++count;
        });
    }
    return count;
}

int CCellManager::AnyFlaggedCellNear(int32_t u, int32_t v, uint16_t mask, int32_t rings) const
{
    for (int32_t ring = 1; ring <= rings; ++ring)
        if (CountFlaggedCells(u, v, mask, ring, ring) > 0)
            return 1;
    return 0;
}

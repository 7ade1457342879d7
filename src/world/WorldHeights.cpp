// How high the objects over a cell reach, and plateaus: the ground of an
// area raised with every object that stands on it.
#include "world/World.h"

#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/EditorPolygon.h"
#include "world/ObjectStore.h"
#include "world/TileSteps.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int32_t kScanSteps = 8;

// Returns a copy. Without a cube manager, or for a parent it doesn't list, the result is a default
// record, so callers need no null check.
TCubeRecord EntryCube(const CCubeManager* cubes, int32_t parent)
{
    const TCubeRecord* found = cubes ? cubes->ListCube(kObjectImageList, parent) : nullptr;
    return found ? *found : TCubeRecord{};
}

// The steps of the scan block that stay inside the world.
int32_t ScanSteps(int32_t tx, int32_t ty)
{
    // With tx 3 and ty 10 the result is 4, the number of columns from 0 to 3.
    return std::min({kScanSteps, tx + 1, ty + 1});
}

bool NearTile(int32_t tile, int32_t tx, int32_t ty)
{
    // The tile index is row * kWorldColumns + column, so with 512 columns tile 1030 is column 6 of
    // row 2. A negative index is refused before it is split up.
    return tile >= 0 && std::abs(tile % kWorldColumns - tx) < kScanSteps &&
           std::abs(tile / kWorldColumns - ty) < kScanSteps;
}

// Keeps the highest top, leaving out the first one equal to `leaveOut`.
struct TopKeeper {
    // Only one match is dropped, so another object of the same height still counts: leaving out 40
    // from tops of 40, 40 and 25 gives 40. With nothing offered the result is 0.
    int32_t leaveOut;
    bool leftOut = false;
    int32_t best = 0;

    void Offer(int32_t top)
    {
        if (!leftOut && top == leaveOut) {
            leftOut = true;
            return;
        }
        best = std::max(best, top);
    }
};

} // namespace

// Returns the first live entry at or after `firstSlot` that covers the cell, or -1. Callers go on
// from the returned slot + 1 to visit the rest. `top` is written only on a hit.
int32_t FindEntryOverCell(const CCubeManager* cubes, const TileRecord& tile, int32_t firstSlot, int32_t tileX,
                          int32_t tileY, int32_t cell, int32_t* top)
{
    for (int32_t i = std::max(firstSlot, 0); i < tile.count; ++i) {
        const TileObjectEntry& entry = tile.entries[i];
        if (EntryDeleted(entry.b))
            continue;
        const TCubeRecord cube = EntryCube(cubes, EntryParent(entry.b));
        if (CellInFootprint(cube, tileX + EntryX(entry.a), tileY + EntryY(entry.a), cell)) {
            *top = EntryHeight(entry.b) + cube.extent;
            return i;
        }
    }
    return -1;
}

// The visitor gets a reference into m_overflow, so what it changes stays changed. The distance
// test comes first and spares far objects the cube lookup.
template <typename Visit>
void CWorld::ForOverflowOverCell(const CCubeManager* cubes, int32_t tx, int32_t ty, int32_t cell, Visit visit)
{
    for (TOverflowObject& object : m_overflow) {
        if (!NearTile(object.tile, tx, ty))
            continue;
        const TCubeRecord cube = EntryCube(cubes, EntryParent(object.b));
        if (CellInFootprint(cube, OverflowX(object), OverflowY(object), cell))
            visit(object, cube);
    }
}

int32_t CWorld::TopOver(int32_t x, int32_t y, int32_t leaveOut)
{
    const int32_t cell = CellIndexAt(x, y);
    if (cell < 0 || !InWorld(x, y) || !m_managers.objects)
        return 0;
    const CCubeManager* cubes = m_managers.objects->Cubes();
    const int32_t tx = x / kTileUnits;
    const int32_t ty = y / kTileUnits;
    // One keeper serves both the tiles and the overflow list, so `leaveOut` drops a single object
    // across the two.
    TopKeeper keeper{leaveOut};
    TileRecord tile;
    ScanTileSteps(tx, ty, ScanSteps(tx, ty), [&](int32_t column, int32_t row) {
        ReadTile(column, row, &tile);
        int32_t top = 0;
        for (int32_t slot = 0; (slot = FindEntryOverCell(cubes, tile, slot, column * kTileUnits, row * kTileUnits,
                                                         cell, &top)) >= 0;
             ++slot)
            keeper.Offer(top);
        return false;
    });
    ForOverflowOverCell(cubes, tx, ty, cell, [&](TOverflowObject& object, const TCubeRecord& cube) {
        keeper.Offer(EntryHeight(object.b) + cube.extent);
    });
    return keeper.best;
}

int32_t CWorld::GetObjectTopAtPoint(int32_t x, int32_t y)
{
    // INT32_MIN serves as a height that no object's top has, so nothing is left out.
    return TopOver(x, y, INT32_MIN);
}

int32_t CWorld::GetTopHeightAt(int32_t x, int32_t y, int32_t leaveOut)
{
    return TopOver(x, y, leaveOut);
}

// Changes the height bits of `b` and returns the object's new top. A height of 5 with a raise of
// -8 is clamped to 0, so an extent of 30 gives a top of 30. A later call for the same external
// index returns the top without moving the object again.
int32_t CWorld::RaiseEntry(uint32_t* b, int32_t externalIndex, int32_t extent, int32_t raise)
{
    // An object over several cells is lifted once, by the first cell's raise.
    auto at = std::lower_bound(m_raised.begin(), m_raised.end(), externalIndex);
    if (at != m_raised.end() && *at == externalIndex)
        return EntryHeight(*b) + extent;
    // Inserting at the lower bound keeps m_raised sorted, which the binary search above depends
    // on.
    m_raised.insert(at, externalIndex);
    const int32_t height = std::clamp(EntryHeight(*b) + raise, 0, kMaxEntryHeight);
    *b = (*b & ~uint32_t(kMaxEntryHeight)) | uint32_t(height);
    return height + extent;
}

// Changes just the caller's copy of the tile, which has to be written back. The top set by the
// search belongs to the old height and is replaced by the raised one. The object store must exist;
// RaiseObjectsOverCell checks that.
int32_t CWorld::RaiseEntryOverCell(TileRecord& tile, int32_t firstSlot, int32_t tileX, int32_t tileY, int32_t cell,
                                   int32_t raise, int32_t* top)
{
    const CCubeManager* cubes = m_managers.objects->Cubes();
    const int32_t slot = FindEntryOverCell(cubes, tile, firstSlot, tileX, tileY, cell, top);
    if (slot < 0)
        return -1;
    TileObjectEntry& entry = tile.entries[slot];
    *top = RaiseEntry(&entry.b, EntryExternal(entry.a), EntryCube(cubes, EntryParent(entry.b)).extent, raise);
    return slot;
}

// Returns the highest top after lifting. It relies on m_raised covering the whole plateau, so
// RaisePlateau clears that list before its loop and not between cells.
int32_t CWorld::RaiseObjectsOverCell(int32_t x, int32_t y, int32_t raise)
{
    const int32_t cell = CellIndexAt(x, y);
    if (cell < 0 || !InWorld(x, y) || !m_managers.objects)
        return 0;
    const int32_t tx = x / kTileUnits;
    const int32_t ty = y / kTileUnits;
    int32_t best = 0;
    TileRecord tile;
    ScanTileSteps(tx, ty, ScanSteps(tx, ty), [&](int32_t column, int32_t row) {
        ReadTile(column, row, &tile);
        int32_t top = 0;
        for (int32_t slot = 0;
             (slot = RaiseEntryOverCell(tile, slot, column * kTileUnits, row * kTileUnits, cell, raise, &top)) >= 0;
             ++slot)
            best = std::max(best, top);
        // Written once the slot loop is done, so that several raised entries of a tile go back
        // together. Overflow objects need no such step, being changed in place.
        WriteTile(column, row, tile);
        return false;
    });
    const CCubeManager* cubes = m_managers.objects->Cubes();
    ForOverflowOverCell(cubes, tx, ty, cell, [&](TOverflowObject& object, const TCubeRecord& cube) {
        best = std::max(best, RaiseEntry(&object.b, EntryExternal(object.a), cube.extent, raise));
    });
    return best;
}

void CWorld::RaisePlateau(const CEditorPolygon& polygon, int32_t height)
{
    CCellManager* cells = m_managers.cells;
    if (!cells || polygon.GetCount() == 0)
        return;
    const TPolygonVertex* vertices = polygon.GetVertices();
    int32_t minX = vertices[0].x;
    int32_t maxX = vertices[0].x;
    int32_t minY = vertices[0].y;
    int32_t maxY = vertices[0].y;
    for (int32_t i = 1; i < polygon.GetCount(); ++i) {
        minX = std::min(minX, vertices[i].x);
        maxX = std::max(maxX, vertices[i].x);
        minY = std::min(minY, vertices[i].y);
        maxY = std::max(maxY, vertices[i].y);
    }
    // An area narrower than one tile in either direction is left as it is.
    if (maxX - minX < kTileUnits || maxY - minY < kTileUnits)
        return;
    m_raised.clear();
    m_raised.reserve(size_t((maxY - minY + 16) / kTileUnits) * size_t((maxX - minX) / kTileUnits) * 16);
    for (int32_t y = minY; y < maxY + 16; y += kCellUnits) {
        for (int32_t x = minX; x < maxX; x += kCellUnits) {
            if (x < 0 || y < 0)
                continue;
            const int32_t v = CellV(y);
            const int32_t u = CellU(x, y);
            if (!ValidCell(u, v))
                continue;
            // The cell is turned back into its own world point, and the polygon test and the raise
            // use that point instead of the loop's x and y. Cell u 7, v 3 gives x = 4 * kCellUnits
            // and y = 3 * kCellUnits.
            const int32_t pointX = (u - v) * kCellUnits;
            const int32_t pointY = v * kCellUnits;
            if (!polygon.Contains(pointX, pointY))
                continue;
            // The stored floor is multiplied by 4 to match `height`: a target of 100 over a
            // floorHeight of 10 raises by 60. This has to be read before SetCellHeights replaces
            // the cell's heights.
            const int32_t raise = height - 4 * cells->CellAt(u, v).floorHeight;
            const int32_t top = RaiseObjectsOverCell(pointX, pointY, raise);
            cells->SetCellHeights(u, v, height, top);
        }
    }
    if (m_populated)
        ReleaseWindow();
    ReloadWindowAroundView();
    RefreshInstances();
    // The list has meaning within one plateau only; left filled, it would keep objects from being
    // lifted by a later one.
    m_raised.clear();
    m_raised.shrink_to_fit();
}

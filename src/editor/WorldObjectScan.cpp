/*
 * Finds the objects stored in the world's tiles and lists, moves, deletes or re-heights them in
 * bulk. An entry is two words: `a` gives the place within the tile and the external record, `b`
 * the height, the type and the deleted flag. The changing operations work in two passes:
 * CollectTileEntries gathers the column, row and slot of the matching entries, then each one is
 * read again and replaced or deleted through g_ObjectManager. FindInPolygon and ForEach fill the
 * scan's own list instead, and they also walk the overflow list, which the two-pass operations do
 * not.
 */
#include "editor/WorldObjectScan.h"

#include "objects/ObjectManager.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/EditorPolygon.h"
#include "world/World.h"

#include <algorithm>

namespace {

// An entry's external index with every bit set: no record.
constexpr int32_t kScanNoExternal = 0xFFFFF;
// Tiles searched beyond the polygon's box to the left and above.
constexpr int32_t kScanReach = 10;

// Returns a copy, and a default record when the world, the cube manager or the type's cube is
// absent, so callers need no null check.
TCubeRecord ScanTypeCube(int32_t type)
{
    const CCubeManager* cubes = g_World ? g_World->Managers().objects->Cubes() : nullptr;
    const TCubeRecord* cube = cubes ? cubes->ListCube(kObjectImageList, type) : nullptr;
    return cube ? *cube : TCubeRecord{};
}

// The cell's floorHeight counts steps of four world units: a value of 5 gives 20. A point outside
// the cell grid gives 0, and since entry heights are not negative, nothing is raised on account of
// such a point.
int32_t ScanCellHeight(int32_t x, int32_t y)
{
    CCellManager* cells = g_World ? g_World->Managers().cells : nullptr;
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    if (!cells || !ValidCell(u, v))
        return 0;
    return 4 * cells->CellAt(u, v).floorHeight;
}

// The tile's left edge plus the entry's place inside the tile: column 3 with an EntryX of 10 is 3
// × 64 + 10 = 202.
int32_t ScanWorldX(int32_t column, uint32_t a)
{
    return column * kTileUnits + EntryX(a);
}

int32_t ScanWorldY(int32_t row, uint32_t a)
{
    return row * kTileUnits + EntryY(a);
}

// Whether the entry's footprint at its ground point (y + height) touches.
bool ScanGroundTouches(const CEditorPolygon& polygon, int32_t column, int32_t row, const TileObjectEntry& entry)
{
    // An entry's y is its ground y less its height, so the height is added back: entry y 180 with
    // height 20 stands on the ground at 200.
    return FootprintTouchesPolygon(polygon, ScanTypeCube(EntryParent(entry.b)), ScanWorldX(column, entry.a),
                                   ScanWorldY(row, entry.a) + EntryHeight(entry.b));
}

// The entry's external record, false without one.
bool ScanRecord(uint32_t a, ExternalObjectInfo* record)
{
    const int32_t index = EntryExternal(a);
    if (index == kScanNoExternal || !g_ObjectManager)
        return false;
    // An index alone is not enough: the record must be readable and in use, or the collectors
    // would list semantics that belong to no object.
    return g_ObjectManager->ReadExternalRecord(index, record) && !IsFreeRecord(*record);
}

} // namespace

bool FootprintTouchesPolygon(const CEditorPolygon& polygon, const TCubeRecord& cube, int32_t x, int32_t y)
{
    const int32_t px = x + cube.offsetX;
    const int32_t py = y + cube.offsetY;
    const int32_t w = cube.length;
    const int32_t half = cube.width / 2;
    if (polygon.Contains(px, py))
        return true;
    // The footprint is a slanted parallelogram whose back edge lies half the width up and to the
    // right. With length 40 and width 20 at (100, 200) the corners are (100, 200), (140, 200),
    // (150, 190) and (110, 190).
    const TPolygonVertex corners[4] = {{px, py}, {px + w, py}, {px + w + half, py - half}, {px + half, py - half}};
    for (int i = 0; i < 4; ++i) {
        const TPolygonVertex& from = corners[i];
        // The remainder closes the outline: the fourth edge runs from corner 3 back to corner 0.
        const TPolygonVertex& to = corners[(i + 1) % 4];
        if (polygon.IntersectsSegment(from.x, from.y, to.x, to.y))
            return true;
    }
    return false;
}

bool RecreateWorldObject(int32_t column, int32_t row, int32_t slot, int32_t x, int32_t y, int32_t height)
{
    if (!g_World || !g_ObjectManager)
        return false;
    uint32_t a = 0;
    uint32_t b = 0;
    if (!g_World->GetObjectEntry(column, row, slot, &a, &b) || EntryDeleted(b))
        return false;
    const int32_t oldX = ScanWorldX(column, a);
    const int32_t oldY = ScanWorldY(row, a);
    // The old place is needed twice: to build this temporary instance, which decodes the entry's
    // semantics, and to delete the object below.
    CObjectInstance* instance = g_World->MakeObjectInstance(oldX, oldY, slot, a, b);
    if (!instance)
        return false;
    // Type and semantics are copied out before DeleteInstance, since the instance may not be read
    // after it.
    const ObjectSemantics semantics = instance->semantics;
    const int32_t type = instance->parent;
    g_ObjectManager->DeleteInstance(instance);
    // The old entry goes before the new one is made. The new object may land in another tile or
    // slot, so callers must not use (column, row, slot) for it afterwards.
    g_ObjectManager->DeleteObject(oldX, oldY, slot);
    g_ObjectManager->CreateObject(type, x, y - height, height, semantics.mask, semantics.values, false);
    return true;
}

// Visits the whole world and leaves the choice to `select`, which appends to the vector it is
// handed. Nothing in the world is changed during the walk, so slots stay valid until the caller
// starts its second pass.
template <typename Select>
std::vector<CWorldObjectScan::TFound> CWorldObjectScan::CollectTileEntries(Select select)
{
    std::vector<TFound> found;
    if (!g_World)
        return found;
    TileRecord tile;
    for (int32_t row = 0; row < kWorldRows; ++row)
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            // Tiles without slots are passed over before the read. A result no longer than the
            // header means no entries came in, and `tile`, which is reused for every tile, must
            // then not be looked at.
            if (g_World->TileSlotCount(column, row) == 0 || g_World->ReadTile(column, row, &tile) <= kTileHeaderSize)
                continue;
            for (int32_t slot = 0; slot < tile.count; ++slot)
                if (!EntryDeleted(tile.entries[slot].b))
                    select(column, row, slot, tile.entries[slot], found);
        }
    return found;
}

std::vector<CWorldObjectScan::TFound> CWorldObjectScan::CollectTouching(const CEditorPolygon& polygon)
{
    return CollectTileEntries([&](int32_t column, int32_t row, int32_t slot, const TileObjectEntry& entry,
                                  std::vector<TFound>& out) {
        if (ScanGroundTouches(polygon, column, row, entry))
            out.push_back({column, row, slot, 0});
    });
}

// The second passes call this for each item because an earlier turn of their loop may have altered
// the same tile. Places and heights are worked out from these fresh words, not from what the first
// pass saw.
bool CWorldObjectScan::ReadFoundEntry(const TFound& item, uint32_t& a, uint32_t& b)
{
    return g_World->GetObjectEntry(item.column, item.row, item.slot, &a, &b) && !EntryDeleted(b);
}

bool CWorldObjectScan::AddIfInPolygon(const CEditorPolygon& polygon, int32_t x, int32_t y, int32_t height,
                                      int32_t type)
{
    const TCubeRecord cube = ScanTypeCube(type);
    if (!FootprintTouchesPolygon(polygon, cube, x, y))
        return false;
    // The list gets the footprint's first corner, not the object's own place: cube offsets of -8
    // and 4 at (100, 200) are listed as (92, 204).
    Append({x + cube.offsetX, y + cube.offsetY, height, type});
    return true;
}

void CWorldObjectScan::FindInPolygon(CEditorPolygon& polygon)
{
    Clear();
    if (!g_World)
        return;
    // The tile range below is taken from the bounds, so they must be brought up to date first.
    polygon.UpdateBounds();
    // A footprint can reach into the polygon from a tile further left or above, hence the margin.
    // A box from x 700 to 900 gives columns 10 - 10 = 0 to 14. When the polygon lies wholly
    // outside the world the range is empty and the loops do not run.
    const int32_t column0 = std::max(0, polygon.GetMinX() / kTileUnits - kScanReach);
    const int32_t row0 = std::max(0, polygon.GetMinY() / kTileUnits - kScanReach);
    const int32_t column1 = std::min(kWorldColumns - 1, polygon.GetMaxX() / kTileUnits);
    const int32_t row1 = std::min(kWorldRows - 1, polygon.GetMaxY() / kTileUnits);
    TileRecord tile;
    for (int32_t row = row0; row <= row1; ++row)
        for (int32_t column = column0; column <= column1; ++column) {
            if (g_World->TileSlotCount(column, row) == 0 || g_World->ReadTile(column, row, &tile) <= kTileHeaderSize)
                continue;
            for (int32_t slot = 0; slot < tile.count; ++slot) {
                const TileObjectEntry& entry = tile.entries[slot];
                if (!EntryDeleted(entry.b))
                    AddIfInPolygon(polygon, ScanWorldX(column, entry.a), ScanWorldY(row, entry.a),
                                   EntryHeight(entry.b), EntryParent(entry.b));
            }
        }
    // Overflow objects are not sorted by tile, so all of them are tested against the polygon. A
    // negative tile marks an unused place in the list.
    for (const TOverflowObject& object : g_World->GetOverflowList())
        if (object.tile >= 0 && !EntryDeleted(object.b))
            AddIfInPolygon(polygon, OverflowX(object), OverflowY(object), EntryHeight(object.b),
                           EntryParent(object.b));
}

void CWorldObjectScan::ForEach(TCollector collector)
{
    Clear();
    // The list has been emptied by now, so without a world or a collector the result is an empty
    // list and not the last one.
    if (!g_World || !collector)
        return;
    TileRecord tile;
    for (int32_t row = 0; row < kWorldRows; ++row)
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            if (g_World->TileSlotCount(column, row) == 0 || g_World->ReadTile(column, row, &tile) <= kTileHeaderSize)
                continue;
            for (int32_t slot = 0; slot < tile.count; ++slot)
                if (!EntryDeleted(tile.entries[slot].b))
                    collector(this, column, row, slot, tile.entries[slot].a, tile.entries[slot].b);
        }
    // A collector may not change the list; a copy keeps the walk safe anyway.
    const std::vector<TOverflowObject> overflow = g_World->GetOverflowList();
    for (size_t n = 0; n < overflow.size(); ++n) {
        const TOverflowObject& object = overflow[n];
        if (object.tile < 0 || EntryDeleted(object.b))
            continue;
        // The tile number is row × kWorldColumns + column, so remainder and quotient give the two
        // back. OverflowSlot turns the list index into a slot number the collector can tell from a
        // tile slot.
        collector(this, object.tile % kWorldColumns, object.tile / kWorldColumns, OverflowSlot(int32_t(n)),
                  object.a, object.b);
    }
}

void CWorldObjectScan::CollectDoorsAndChests(CWorldObjectScan* scan, int32_t column, int32_t row, int32_t slot,
                                             uint32_t a, uint32_t)
{
    ExternalObjectInfo record;
    if (!ScanRecord(a, &record))
        return;
    const bool door = HasSemantic(record.semantics, kSemDoor);
    const bool chest = HasSemantic(record.semantics, kSemChest);
    if (!door && !chest)
        return;
    int32_t number = 0;
    if (door)
        number = GetObjectSemantic(record.semantics, kSemDoor);
    if (chest)
        number = GetObjectSemantic(record.semantics, kSemChest);
    // Only positive numbers are listed, which also keeps bit 31 free for the door mark.
    if (number <= 0)
        return;
    // A marked door number is negative as a signed value: door 5 is stored as 0x80000005. Readers
    // must take the bit off to get the number back.
    scan->Append({ScanWorldX(column, a), ScanWorldY(row, a), slot, door ? (number | kScanDoorMark) : number});
}

void CWorldObjectScan::CollectKeys(CWorldObjectScan* scan, int32_t column, int32_t row, int32_t slot, uint32_t a,
                                   uint32_t)
{
    ExternalObjectInfo record;
    if (!ScanRecord(a, &record) || !HasSemantic(record.semantics, kSemKey))
        return;
    // Key numbers are stored without a mark, so they can be compared directly with a door or chest
    // number once the door bit is removed.
    const int32_t key = GetObjectSemantic(record.semantics, kSemKey);
    if (key > 0)
        scan->Append({ScanWorldX(column, a), ScanWorldY(row, a), slot, key});
}

void CWorldObjectScan::CollectLevers(CWorldObjectScan* scan, int32_t column, int32_t row, int32_t slot,
                                     uint32_t a, uint32_t)
{
    ExternalObjectInfo record;
    if (!ScanRecord(a, &record) || !HasSemantic(record.semantics, kSemLever))
        return;
    // As with keys, a lever number of 0 or less is treated as no lever and is left out.
    const int32_t lever = GetObjectSemantic(record.semantics, kSemLever);
    if (lever > 0)
        scan->Append({ScanWorldX(column, a), ScanWorldY(row, a), slot, lever});
}

int32_t CWorldObjectScan::ShiftObjectsByType(const ScanShift* shifts, int32_t count)
{
    Clear();
    if (!shifts || count <= 0)
        return 0;
    // Pass 1 finds all before pass 2 moves any: a moved object that lands
    // in a later tile is not moved again.
    const std::vector<TFound> found =
        CollectTileEntries([&](int32_t column, int32_t row, int32_t slot, const TileObjectEntry& entry,
                               std::vector<TFound>& out) {
            // The index k travels in `extra`, so that the second pass finds the offset without
            // searching the shift list again.
            for (int32_t k = 0; k < count; ++k)
                if (EntryParent(entry.b) == shifts[k].type)
                    out.push_back({column, row, slot, k});
        });
    int32_t moved = 0;
    for (const TFound& item : found) {
        // Recorded before the move and whatever its outcome: the list holds the old places of all
        // objects found, while the return value counts just those moved.
        Append({item.column, item.row, item.slot, item.extra});
        uint32_t a = 0;
        uint32_t b = 0;
        if (!ReadFoundEntry(item, a, b))
            continue;
        const ScanShift& shift = shifts[item.extra];
        const int32_t x = ScanWorldX(item.column, a) + shift.dx;
        const int32_t y = ScanWorldY(item.row, a) + shift.dy;
        if (!InWorld(x, y))
            continue;
        if (RecreateWorldObject(item.column, item.row, item.slot, x, y, EntryHeight(b)))
            ++moved;
    }
    return moved;
}

// The count covers the entries removed; objects kept for their story id are not in it.
int32_t CWorldObjectScan::DeleteInPolygon(CEditorPolygon& polygon)
{
    polygon.UpdateBounds();
    const std::vector<TFound> found = CollectTouching(polygon);
    int32_t deleted = 0;
    for (const TFound& item : found) {
        uint32_t a = 0;
        uint32_t b = 0;
        if (!ReadFoundEntry(item, a, b))
            continue;
        const int32_t x = ScanWorldX(item.column, a);
        const int32_t y = ScanWorldY(item.row, a);
        // The instance is made only to read the semantics and is given up again before the
        // decision, so both outcomes leave none behind.
        CObjectInstance* instance = g_World->MakeObjectInstance(x, y, item.slot, a, b);
        if (!instance)
            continue;
        const bool story = HasSemantic(instance->semantics, kSemStoryId);
        g_ObjectManager->DeleteInstance(instance);
        if (story)
            continue;
        g_ObjectManager->DeleteObject(x, y, item.slot);
        ++deleted;
    }
    return deleted;
}

int32_t CWorldObjectScan::ElevateToCellHeight(CEditorPolygon& polygon)
{
    polygon.UpdateBounds();
    const std::vector<TFound> found =
        CollectTileEntries([&](int32_t column, int32_t row, int32_t slot, const TileObjectEntry& entry,
                               std::vector<TFound>& out) {
            const TCubeRecord cube = ScanTypeCube(EntryParent(entry.b));
            const int32_t height = EntryHeight(entry.b);
            const int32_t px = ScanWorldX(column, entry.a) + cube.offsetX;
            const int32_t py = ScanWorldY(row, entry.a) + height + cube.offsetY;
            // The cell is looked up under the footprint's right end: first corner plus length in x
            // and half the width in y. The lookup uses ground coordinates, hence the height in py.
            const int32_t cellHeight = ScanCellHeight(px + cube.length, py + cube.width / 2);
            // The height comparison comes first and spares the polygon test for objects that
            // already stand high enough. `extra` carries the new height, cut to what an entry can
            // hold.
            if (height < cellHeight && ScanGroundTouches(polygon, column, row, entry))
                out.push_back({column, row, slot, std::min(cellHeight, kMaxEntryHeight)});
        });
    int32_t raised = 0;
    for (const TFound& item : found) {
        uint32_t a = 0;
        uint32_t b = 0;
        if (!ReadFoundEntry(item, a, b))
            continue;
        // Raising from 8 to 20 is a rise of 12: entry y goes down by 12 while the height goes up
        // by 12, so their sum, the ground point, stays.
        const int32_t rise = item.extra - EntryHeight(b);
        if (RecreateWorldObject(item.column, item.row, item.slot, ScanWorldX(item.column, a),
                                ScanWorldY(item.row, a) - rise, item.extra))
            ++raised;
    }
    return raised;
}

int32_t CWorldObjectScan::ChangeHeightInPolygon(CEditorPolygon& polygon, int32_t delta)
{
    polygon.UpdateBounds();
    const std::vector<TFound> found = CollectTouching(polygon);
    int32_t changed = 0;
    for (const TFound& item : found) {
        uint32_t a = 0;
        uint32_t b = 0;
        if (!ReadFoundEntry(item, a, b))
            continue;
        // The 10-bit height field holds 0 .. 1023: the change is cut to fit.
        const int32_t height = std::clamp(EntryHeight(b) + delta, 0, kMaxEntryHeight);
        // The real change can be smaller than delta: height 20 with delta -30 becomes 0, a change
        // of -20, and entry y moves down the map by 20 and not by 30.
        const int32_t change = height - EntryHeight(b);
        const int32_t y = ScanWorldY(item.row, a) - change;
        // An object already at the limit, or one whose new entry y would leave the world, is left
        // as it is and not counted.
        if (change == 0 || !InWorld(ScanWorldX(item.column, a), y))
            continue;
        if (RecreateWorldObject(item.column, item.row, item.slot, ScanWorldX(item.column, a), y, height))
            ++changed;
    }
    return changed;
}

/*
 * Checks whether a placed object belongs to a meta object, a group of typed parts, that is not
 * fully present around it. CheckObject reads the object's record and collects as candidates the
 * meta objects that contain its type. GatherNearby then fills m_records with the surrounding
 * objects of the candidates' types, and IsCompleteAt compares each candidate with them. The order
 * matters, because gathering depends on the candidates and the comparison on the gathered records.
 * Candidates found complete are dropped, and whatever is left makes the result true.
 */
#include "editor/MetaIntegrityCheck.h"

#include "editor/MetaObject.h"
#include "objects/ObjectManager.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <algorithm>
#include <set>

namespace {

// The record's x and y moved by its type's cube offsets, in 16 bits.
void MoveByTypeCube(ExternalObjectInfo& record)
{
    // The sum wraps at 65536: x = 65530 with an offset of 10 becomes 4. The checked object and its
    // neighbours both pass through here, so their positions stay comparable.
    const ImageCube cube = GetObjectImageCube(record.parent);
    record.x = uint16_t(record.x + cube.x0);
    record.y = uint16_t(record.y + cube.y0);
}

} // namespace

CMetaIntegrityCheck::~CMetaIntegrityCheck()
{
    m_candidates.clear();
    m_records.clear();
}

// True means that at least one candidate was not found complete. False covers the rest: all were
// complete, no meta object has this type, or the record is free or could not be read.
bool CMetaIntegrityCheck::CheckObject(int32_t external)
{
    // Both lists are members and keep the last call's content, so they are emptied before the
    // first possible return.
    m_records.clear();
    m_candidates.clear();
    ExternalObjectInfo record;
    if (!g_ObjectManager || !g_ObjectManager->ReadExternalRecord(external, &record) || IsFreeRecord(record))
        return false;
    MoveByTypeCube(record);
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    if (g_MetaObjectList)
        for (int32_t n = 0; n < g_MetaObjectList->GetCount(); ++n) {
            const CMetaObject* meta = g_MetaObjectList->GetMetaObject(n);
            if (!meta || !meta->HasType(record.parent))
                continue;
            m_candidates.push_back(meta);
            // The largest size over all candidates is kept, so that one gathering serves them all.
            sizeX = std::max(sizeX, meta->GetSizeX(false));
            sizeY = std::max(sizeY, meta->GetSizeY(false));
        }
    const int32_t x = record.x;
    const int32_t y = record.y;
    // The object may be any part of its group, so the box reaches the full size to both sides of
    // it.
    GatherNearby(x - sizeX, y - sizeY, x + sizeX, y + sizeY);
    for (size_t n = 0; n < m_candidates.size();) {
        if (IsCompleteAt(*m_candidates[n], x, y, record.height, record.parent)) {
            // The last candidate fills the gap and n stays put, so the moved one is tested next:
            // from A, B, C with A complete, the list becomes C, B and C is tested at index 0. The
            // candidates' order is not kept.
            m_candidates[n] = m_candidates.back();
            m_candidates.pop_back();
        } else {
            ++n;
        }
    }
    return !m_candidates.empty();
}

void CMetaIntegrityCheck::GatherNearby(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!g_World || !g_ObjectManager)
        return;
    // A set, because candidates can share part types; objects of other types cannot fill a part
    // and are left out.
    std::set<int32_t> types;
    for (const CMetaObject* meta : m_candidates)
        for (int32_t p = 0; p < meta->GetPartCount(); ++p)
            types.insert(meta->GetPart(p).type);
    // Boxes reaching past the world's edges are cut to it.
    const int32_t column0 = std::max(0, x0 / kTileUnits);
    const int32_t row0 = std::max(0, y0 / kTileUnits);
    const int32_t column1 = std::min(kWorldColumns - 1, x1 / kTileUnits);
    const int32_t row1 = std::min(kWorldRows - 1, y1 / kTileUnits);
    const auto gather = [&](uint32_t a, uint32_t b) {
        // Deletion and type are known from the tile entry alone, so most records need not be read.
        // The overflow loop below uses the same filter.
        if (EntryDeleted(b) || !types.count(EntryParent(b)))
            return;
        ExternalObjectInfo record;
        if (!g_ObjectManager->ReadExternalRecord(EntryExternal(a), &record) || IsFreeRecord(record))
            return;
        MoveByTypeCube(record);
        m_records.push_back(record);
    };
    TileRecord tile;
    for (int32_t row = row0; row <= row1; ++row)
        for (int32_t column = column0; column <= column1; ++column) {
            // A tile without slots is passed over before the read, and one that yields no more
            // than its header has no entries to go through.
            if (g_World->TileSlotCount(column, row) == 0 || g_World->ReadTile(column, row, &tile) <= kTileHeaderSize)
                continue;
            for (int32_t slot = 0; slot < tile.count; ++slot)
                gather(tile.entries[slot].a, tile.entries[slot].b);
        }
    // A full tile's further objects live in the overflow list.
    for (const TOverflowObject& object : g_World->GetOverflowList()) {
        // The tile number counts row by row, so the remainder is the column and the quotient the
        // row. With 1024 columns, tile 2053 would be column 5 of row 2.
        const int32_t column = object.tile % kWorldColumns;
        const int32_t row = object.tile / kWorldColumns;
        if (object.tile >= 0 && column >= column0 && column <= column1 && row >= row0 && row <= row1)
            gather(object.a, object.b);
    }
}

bool CMetaIntegrityCheck::IsCompleteAt(const CMetaObject& meta, int32_t x, int32_t y, int32_t height,
                                       int32_t type) const
{
    for (int32_t p = 0; p < meta.GetPartCount(); ++p) {
        const MetaObjectPart& part = meta.GetPart(p);
        // A type can occur in several parts, so each part of the checked type is tried in turn as
        // the object's own place in the group; one that fits is enough.
        if (part.type != type)
            continue;
        const int32_t originX = x - part.x - part.y;
        const int32_t originY = y - part.y;
        const int32_t originHeight = height - part.z;
        bool complete = true;
        // The search ends at the first part without a matching record, since that already rules
        // out this placement.
        for (int32_t q = 0; q < meta.GetPartCount() && complete; ++q) {
            const MetaObjectPart& other = meta.GetPart(q);
            complete = std::any_of(m_records.begin(), m_records.end(), [&](const ExternalObjectInfo& record) {
                return record.x == originX + other.x && record.y == originY + other.y &&
                       record.height == originHeight + other.z && record.parent == other.type;
            });
        }
        if (complete)
            return true;
    }
    return false;
}

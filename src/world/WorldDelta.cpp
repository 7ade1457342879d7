// Tile-level differences between two copies of a world: the world delta of
// the message layer (and the rebuild from it) and the editor track file of
// the world lock.
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectStore.h"
#include "world/World.h"
#include "world/WorldFileWriter.h"
#include "world/WorldPass.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The track file of this version carries each entry's external record
// after its tile, and the merge applies the tile header too.
constexpr int32_t kTrackVersion = 104;
// Two 32-bit coordinates, three 16-bit words, the count and flags bytes and two more 16-bit words:
// 8 + 6 + 2 + 4 = 20 bytes. MakeTrackFile and MergeTrackFile both lay these fields out by hand, so
// a change has to reach both.
constexpr int32_t kTrackHeaderSize = 20;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Rows of a world file on disk, read one at a time into a buffer that
// grows to the largest row.
class CRowReader {
public:
    bool Open(FILE* file)
    {
        char reason[128];
        m_file = file;
        return file && ReadWorldLayout(file, &m_layout, reason, sizeof reason);
    }
    // A row's length comes from the next row's offset, so rowOffsets needs an entry past the last
    // row too.
    bool Read(int32_t row)
    {
        const int32_t begin = m_layout.rowOffsets[size_t(row)];
        const int32_t end = m_layout.rowOffsets[size_t(row) + 1];
        if (size_t(end - begin) > m_row.size())
            m_row.resize(size_t(end - begin));
        return std::fseek(m_file, begin, SEEK_SET) == 0 &&
               std::fread(m_row.data(), size_t(end - begin), 1, m_file) == 1;
    }
    // `row` selects the offsets, but the bytes are those of the last Read, so it has to name that
    // same row. Tile offsets count from the end of the row's offset table, hence kRowTableSize.
    TileRecord Tile(int32_t row, int32_t column) const
    {
        TileRecord tile;
        ReadTileRecordBytes(
            &m_row[kRowTableSize + m_layout.tileOffsets[size_t(row) * kWorldColumns + size_t(column)]], &tile);
        return tile;
    }

private:
    FILE* m_file = nullptr;
    TWorldLayout m_layout;
    std::vector<uint8_t> m_row;
};

// Floor, cover, blocking word, flags, the floor heights (words 5 and 6)
// and the entries; words 4 and 7 are not compared.
bool TilesDiffer(const TileRecord& a, const TileRecord& b)
{
    if (a.floor != b.floor || a.cover != b.cover || a.blocking != b.blocking || a.flags != b.flags ||
        a.count != b.count || a.word5 != b.word5 || a.word6 != b.word6)
        return true;
    // The counts are equal by now, so a.count bounds both lists. Entries are compared slot by
    // slot: the same objects in another order count as a change.
    for (int32_t i = 0; i < a.count; ++i)
        if (a.entries[i].a != b.entries[i].a || a.entries[i].b != b.entries[i].b)
            return true;
    return false;
}

bool Put32(FILE* file, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    return std::fwrite(bytes, 4, 1, file) == 1;
}

bool PutTile(FILE* file, const TileRecord& tile)
{
    uint8_t bytes[kTileSlotSize];
    const int32_t size = WriteTileRecordBytes(tile, bytes);
    return std::fwrite(bytes, size_t(size), 1, file) == 1;
}

// Compares the open reader pair and calls `changed` for each changed tile.
template <typename Changed>
bool CompareWorlds(CRowReader& current, CRowReader& reference, Changed changed)
{
    // Rows go outermost and columns run upward within a row. RebuildFromDelta holds a single
    // pending change and needs the changes in this order. A false from `changed`, such as a failed
    // write, ends the comparison.
    for (int32_t row = 0; row < kWorldRows; ++row) {
        if (!current.Read(row) || !reference.Read(row))
            return false;
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            const TileRecord tile = current.Tile(row, column);
            if (TilesDiffer(tile, reference.Tile(row, column)) && !changed(column, row, tile))
                return false;
        }
    }
    return true;
}

// A byte cursor over the delta that refuses to run past its end.
struct TCursor {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    bool Int32(int32_t* value)
    {
        if (size - at < 4)
            return false;
        *value = GetLE32(bytes + at);
        at += 4;
        return true;
    }
    // A tile record (16 + 8n bytes, n at most 15).
    bool Tile(TileRecord* tile)
    {
        // Byte 6 of a record is its entry count, so the header has to be known to be present
        // before that byte is read. A count of 3 then asks for 16 + 3 * 8 = 40 bytes.
        if (size - at < size_t(kTileHeaderSize) || bytes[at + 6] > kMaxTileObjects ||
            size - at < size_t(kTileHeaderSize + kTileEntrySize * bytes[at + 6]))
            return false;
        at += size_t(ReadTileRecordBytes(bytes + at, tile));
        return true;
    }
};

} // namespace

// The delta is a run of column, row and tile record, a -1, -1 pair, the overflow count with three
// 32-bit values per object, and last the object store's part. RebuildFromDelta reads the parts in
// the same order. The current rows come through the world's own open file, whose position moves.
bool CWorld::WriteDelta(const char* referenceWorld, const char* referenceObjects, const char* deltaFile)
{
    if (!m_file || !m_managers.objects)
        return false;
    File reference(GameFopen(referenceWorld, "rb"));
    CRowReader referenceRows;
    CRowReader currentRows;
    if (!referenceRows.Open(reference.get()) || !currentRows.Open(m_file.get()))
        return false;
    File out(GameFopen(deltaFile, "wb"));
    if (!out)
        return false;
    bool ok = CompareWorlds(currentRows, referenceRows, [&](int32_t column, int32_t row, const TileRecord& tile) {
        return Put32(out.get(), column) && Put32(out.get(), row) && PutTile(out.get(), tile);
    });
    ok = ok && Put32(out.get(), -1) && Put32(out.get(), -1) && Put32(out.get(), int32_t(m_overflow.size()));
    for (const TOverflowObject& object : m_overflow)
        ok = ok && Put32(out.get(), object.tile) && Put32(out.get(), int32_t(object.a)) &&
             Put32(out.get(), int32_t(object.b));
    if (ok)
        m_managers.objects->WriteDelta(referenceObjects, out.get());
    // The handle is closed by hand because buffered bytes may fail to reach the disk only at
    // fclose, and the deleter would drop that result. fclose stands first so that it runs even
    // when `ok` is false.
    return std::fclose(out.release()) == 0 && ok;
}

// Merges two ordered streams, the reference world's tiles and the delta's changes, into world.new,
// then copies the overflow objects to modify.new. A false return can leave partly written files
// behind.
bool CWorld::RebuildFromDelta(const char* referenceWorld, const char* referenceObjects, const uint8_t* delta,
                              size_t size)
{
    File reference(GameFopen(referenceWorld, "rb"));
    CRowReader referenceRows;
    if (!referenceRows.Open(reference.get()))
        return false;
    TCursor cursor{delta, size};
    int32_t nextColumn = 0;
    int32_t nextRow = 0;
    TileRecord nextTile;
    // Loads the pending change. The end pair has no tile record, so a column of -1 returns true
    // without reading one; false means that the delta is cut short or a tile's count is too large.
    auto readNext = [&] {
        if (!cursor.Int32(&nextColumn) || !cursor.Int32(&nextRow))
            return false;
        return nextColumn == -1 || cursor.Tile(&nextTile);
    };
    if (!readNext())
        return false;
    CWorldFileWriter writer("world.new", false);
    std::vector<TileRecord> tiles(kWorldColumns);
    for (int32_t row = 0; row < kWorldRows && !writer.Failed(); ++row) {
        if (!referenceRows.Read(row))
            return false;
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            TileRecord tile;
            // The pending change waits until the loop reaches its tile. A change for row 2 that
            // followed one for row 3 would match nothing, stay pending and fail the check after
            // the loop.
            if (nextColumn == column && nextRow == row) {
                tile = nextTile;
                if (!readNext())
                    return false;
            } else {
                tile = referenceRows.Tile(row, column);
            }
            // TilesDiffer ignores these two words, so a difference in them alone is not in the
            // delta. Zeroing them in both branches makes the result independent of the reference's
            // values.
            tile.word4 = 0;
            tile.word7 = 0;
            tiles[size_t(column)] = tile;
        }
        writer.WriteRow(tiles.data(), nullptr);
    }
    // Changes left over lie outside the world or out of order.
    if (!writer.Finish() || nextColumn != -1 || nextRow != -1)
        return false;
    int32_t length = 0;
    // Dividing the bytes left avoids an overflow from a huge count. With 12-byte records and 30
    // bytes left, two records fit and a count of 3 is rejected.
    if (!cursor.Int32(&length) || length < 0 || size_t(length) > (size - cursor.at) / kOverflowRecordSize)
        return false;
    File modify(GameFopen("modify.new", "wb"));
    // fwrite returns 0 for an item of size 0, so an empty list has to skip it or it would pass for
    // a failure.
    bool ok = modify && Put32(modify.get(), length) &&
              (length == 0 || std::fwrite(delta + cursor.at, size_t(length) * kOverflowRecordSize, 1, modify.get()) == 1);
    ok = modify && std::fclose(modify.release()) == 0 && ok;
    if (!ok)
        return false;
    cursor.at += size_t(length) * kOverflowRecordSize;
    CreateExternalObjectInfoFromDelta(referenceObjects, delta + cursor.at, size - cursor.at);
    return true;
}

bool CWorld::MakeTrackFile(const char* currentWorld, const char* referenceWorld, const char* trackFile)
{
    File reference(GameFopen(referenceWorld, "rb"));
    File current(GameFopen(currentWorld, "rb"));
    CRowReader referenceRows;
    CRowReader currentRows;
    if (!referenceRows.Open(reference.get()) || !currentRows.Open(current.get()))
        return false;
    File out(GameFopen(trackFile, "wb"));
    if (!out || !Put32(out.get(), kTrackVersion) || !Put32(out.get(), 0))
        return false;
    // The records of the world editor's objects, read from the file beside
    // the world (no object store is needed).
    std::vector<uint8_t> externals;
    if (File file{m_managers.objects ? nullptr : GameFopen(kExternalInfoFile, "rb")}) {
        uint8_t chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
            externals.insert(externals.end(), chunk, chunk + got);
    }
    int32_t records = 0;
    bool ok = CompareWorlds(currentRows, referenceRows, [&](int32_t column, int32_t row, const TileRecord& tile) {
        uint8_t header[kTrackHeaderSize];
        PutLE32(header, column);
        PutLE32(header + 4, row);
        PutLE16(header + 8, tile.floor);
        PutLE16(header + 10, tile.cover);
        PutLE16(header + 12, tile.blocking);
        header[14] = tile.count;
        header[15] = tile.flags;
        PutLE16(header + 16, tile.word5);
        PutLE16(header + 18, tile.word6);
        if (std::fwrite(header, sizeof header, 1, out.get()) != 1)
            return false;
        ++records;
        // A tile without entries is the 20-byte header alone; the merge looks at the header's
        // count to know whether a tile record follows.
        if (tile.count == 0)
            return true;
        if (!PutTile(out.get(), tile))
            return false;
        // The world editor's record of each entry goes with it.
        for (int32_t i = 0; i < tile.count; ++i) {
            // Without an object store the index is looked up in the loaded file. An index past its
            // end, or a file that did not open, gives a free record, because the merge expects one
            // record per entry.
            const size_t at = size_t(EntryExternal(tile.entries[i].a)) * kExternalRecordSize;
            uint8_t bytes[kExternalRecordSize];
            if (m_managers.objects) {
                ExternalObjectInfo record;
                m_managers.objects->ReadExternalRecord(EntryExternal(tile.entries[i].a), &record);
                WriteExternalRecordBytes(record, bytes);
            } else if (at + kExternalRecordSize <= externals.size())
                std::memcpy(bytes, &externals[at], kExternalRecordSize);
            else
                WriteExternalRecordBytes(FreeExternalRecord(), bytes);
            if (std::fwrite(bytes, sizeof bytes, 1, out.get()) != 1)
                return false;
        }
        return true;
    });
    // Fills in the record count, written as zero behind the 4-byte version until the comparison
    // had found it.
    ok = ok && std::fseek(out.get(), 4, SEEK_SET) == 0 && Put32(out.get(), records);
    return std::fclose(out.release()) == 0 && ok;
}

// Applies the records one after another to the world. A damaged one ends the loop, but those
// before it stay merged and the cell grid is still rebuilt.
void CWorld::MergeTrackFile(const char* trackFile)
{
    File file(GameFopen(trackFile, "rb"));
    if (!file)
        return;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    TCursor cursor{bytes.data(), bytes.size()};
    int32_t version = 0;
    int32_t records = 0;
    cursor.Int32(&version);
    if (version != kTrackVersion)
        FatalError("Editor track file cannot be merged current version =%d , track file version = %d", kTrackVersion,
                   version);
    if (!cursor.Int32(&records))
        records = 0;
    CObjectStore* objects = m_managers.objects;
    for (int32_t n = 0; n < records; ++n) {
        if (cursor.size - cursor.at < size_t(kTrackHeaderSize)) {
            Warning("Editor track file %s is cut short", trackFile);
            break;
        }
        const uint8_t* header = cursor.bytes + cursor.at;
        const int32_t column = GetLE32(header);
        const int32_t row = GetLE32(header + 4);
        TileRecord track = EmptyTileRecord();
        track.floor = int16_t(GetLE16(header + 8));
        track.cover = int16_t(GetLE16(header + 10));
        track.blocking = int16_t(GetLE16(header + 12));
        track.count = header[14];
        track.flags = header[15];
        track.word5 = int16_t(GetLE16(header + 16));
        track.word6 = int16_t(GetLE16(header + 18));
        cursor.at += kTrackHeaderSize;
        // The order of the tests matters: cursor.Tile runs only for a header count above 0 and
        // then overwrites `track`, its count included, so the last test measures the external
        // records by the tile record's own count.
        const bool damaged = column < 0 || column >= kWorldColumns || row < 0 || row >= kWorldRows ||
                             track.count > kMaxTileObjects ||
                             (track.count > 0 && (!cursor.Tile(&track) ||
                                                  cursor.size - cursor.at <
                                                      size_t(track.count) * kExternalRecordSize));
        if (damaged) {
            Warning("Editor track file %s is damaged at record %d", trackFile, n);
            break;
        }
        TileRecord tile;
        ReadTile(column, row, &tile);
        for (int32_t i = 0; i < tile.count; ++i)
            if (!EntryDeleted(tile.entries[i].b) && objects)
                objects->FreeExternalInfo(EntryExternal(tile.entries[i].a));
        TileRecord merged = track;
        merged.word4 = tile.word4;
        merged.word7 = tile.word7;
        // Entries are packed as they are taken over: with the second of three deleted, merged ends
        // with 2. The external records are still indexed by `i`, because the track holds one for a
        // deleted entry too.
        merged.count = 0;
        for (int32_t i = 0; i < track.count; ++i) {
            const ExternalObjectInfo record =
                ReadExternalRecordBytes(cursor.bytes + cursor.at + size_t(i) * kExternalRecordSize);
            TileObjectEntry entry = track.entries[i];
            if (EntryDeleted(entry.b))
                continue;
            if (objects) {
                const int32_t index = objects->AllocExternalInfo();
                objects->StoreExternalInfo(index, record.semantics, column * kTileUnits + EntryX(entry.a),
                                           row * kTileUnits + EntryY(entry.a), EntryHeight(entry.b),
                                           EntryParent(entry.b));
                // The low 12 bits stay and the newly allocated index goes above them: 0x7123 with
                // index 5 becomes 0x5123.
                entry.a = (entry.a & 0xFFF) | uint32_t(index) << 12;
            }
            merged.entries[merged.count++] = entry;
        }
        cursor.at += size_t(track.count) * kExternalRecordSize;
        PutTileRecord(column, row, merged);
    }
    RebuildCellGrid();
}

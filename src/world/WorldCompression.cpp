// The world rewrite and the compression passes: the editor's save, the
// compressed copy of a map switch, the renumbering at start and the scratch
// tools.
#include "core/Error.h"
#include "graphics/ImageManager.h"
#include "graphics/ShroudMap.h"
#include "platform/win32/GamePath.h"
#include "world/MapManager.h"
#include "world/ObjectStore.h"
#include "world/World.h"
#include "world/WorldFileWriter.h"
#include "world/WorldPass.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kOverflowText[] = "Error in world compression. Object overflow";

// A tile whose floor or cover is no picture of the tile list.
bool IsBogusTile(const TileRecord& tile, int32_t imageCount)
{
    // With 100 pictures, the words -1 to 99 pass while -2 and 100 are bogus; one bad word of the
    // two is enough to condemn the tile.
    auto bad = [imageCount](int16_t image) { return image < -1 || image >= imageCount; };
    return bad(tile.floor) || bad(tile.cover);
}

// Also zeroes the count of the input record. RewriteWorld loops over that count after the tile
// rule, so the tile loses its file entries as well, while overflow objects can still be merged
// into it later.
void ResetBogusTile(TileRecord& in, TileRecord& out)
{
    in.count = 0;
    out = TileRecord{};
    out.floor = -1;
    out.cover = -1;
    out.word5 = -1;
    out.word6 = -1;
}

// Counts of one pass that the messages report.
struct TCompressCounts {
    int32_t bogus = 0;
    int32_t ghosts = 0;
    // Overflow objects left in the overflow list because their tile is full.
    int32_t kept = 0;
};

void ReportGhosts(int32_t ghosts, const char* ending)
{
    char text[256];
    if (ghosts == 1)
        std::snprintf(text, sizeof text,
                      "WARNING : COMPRESSWORLD REPORTS A GHOST OBJECT - GAME NEEDS TO BE RESTARTED !!!\n\n%s",
                      ending);
    else
        std::snprintf(text, sizeof text,
                      "WARNING : COMPRESSWORLD REPORTS %d GHOST OBJECTS - GAME NEEDS TO BE RESTARTED !!!\n\n%s",
                      ghosts, ending);
    ShowEditorMessage(text);
}

void ReportNotSaved(const std::string& what)
{
    char text[320];
    std::snprintf(text, sizeof text, "Map NOT saved: %s could not be written. The old files are kept.",
                  what.c_str());
    Warning("%s", text);
    ShowEditorMessage(text);
}

} // namespace

// Streams the open file row by row into a new one. For each tile the tile rule runs first, then
// the entry rule for each live entry; the merge rule runs once the row is complete, just before it
// is written. A rule left unset is skipped. After a false return the callers here clear the path
// or report it, so nothing half written is taken as a result.
bool CWorld::RewriteWorld(const char* path, TRewriteRules& rules, int32_t* objectCount)
{
    if (!m_file)
        return false;
    CWorldFileWriter writer(path, false);
    std::vector<uint8_t> input;
    std::vector<TileRecord> out(kWorldColumns);
    std::vector<TOverflowObject> spill;
    int32_t objects = 0;
    for (int32_t row = 0; row < kWorldRows && !writer.Failed(); ++row) {
        const int32_t begin = m_layout.rowOffsets[size_t(row)];
        // For the last row this is entry 1024 of the offsets, the file size, so that row needs no
        // special case.
        const int32_t end = m_layout.rowOffsets[size_t(row) + 1];
        // The same as comparing the row's length with the buffer's size: the buffer grows to the
        // longest row met so far and is reused for the shorter ones.
        if (end > int32_t(input.size()) + begin)
            input.resize(size_t(end - begin) + 1);
        // The row is read as one item, so a short read returns 0 and fails the whole pass.
        if (std::fseek(m_file.get(), begin, SEEK_SET) != 0 ||
            std::fread(input.data(), size_t(end - begin), 1, m_file.get()) != 1)
            return false;
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            // The stored offset leaves out the table at the start of the row, so its size is added
            // before indexing the row's bytes.
            const size_t at = kRowTableSize + m_layout.tileOffsets[size_t(row) * kWorldColumns + size_t(column)];
            TileRecord in;
            ReadTileRecordBytes(&input[at], &in);
            TileRecord& tile = out[size_t(column)];
            tile = in;
            // Floor, cover, flags and the words 5 and 6 are carried over from the input; the words
            // 4 and 7 are cleared. This comes before the tile rule so that the rule has the last
            // say.
            tile.word4 = 0;
            tile.word7 = 0;
            tile.count = 0;
            if (rules.tile)
                rules.tile(column, row, in, tile);
            // `slot` is the entry's number in the open file, not in the output. With slots 0 and 2
            // live and 1 deleted, the output holds entries 0 and 1, but the rule is still given
            // slot 2, which the live world knows the object by.
            for (int32_t slot = 0; slot < in.count; ++slot) {
                if (EntryDeleted(in.entries[slot].b) || tile.count >= kMaxTileObjects)
                    continue;
                // Appended before the rule runs: an entry rule finds its entry at count - 1 and
                // may change it there. Returning false takes it off again.
                tile.entries[tile.count++] = in.entries[slot];
                if (rules.entry && !rules.entry(column, row, slot, tile))
                    --tile.count;
            }
        }
        // File entries are in place by now, so merged objects get only the room left over. Rows go
        // upwards, which lets a merge rule push an object into the next row and meet it again
        // there.
        if (rules.mergeRow)
            rules.mergeRow(row, out.data());
        for (const TileRecord& tile : out)
            objects += tile.count;
        writer.WriteRow(out.data(), &spill);
    }
    if (!writer.Finish())
        return false;
    if (!spill.empty()) {
        // A row too full for 16-bit tile offsets: nothing is given up.
        Warning("%d objects do not fit their rows", int32_t(spill.size()));
        return false;
    }
    if (objectCount)
        *objectCount = objects - int32_t(spill.size());
    return true;
}

bool CWorld::CompressWorld()
{
    if (RefusedInMultiMap("Save functionality disabled in multi map mode"))
        return false;
    CObjectStore* objects = m_managers.objects;
    // Without an image manager the limit is the largest 16-bit value, so only words below -1 and
    // 32767 itself count as bogus.
    const int32_t images = m_managers.images ? m_managers.images->GetImageCount(kTileImageList) : 0x7FFF;
    TCompressCounts counts;
    TRewriteRules rules;
    rules.tile = [&](int32_t, int32_t, TileRecord& in, TileRecord& out) {
        if (IsBogusTile(in, images)) {
            ++counts.bogus;
            ResetBogusTile(in, out);
        }
    };
    // The record rules of a kept entry: false drops it (a ghost, or a
    // generated object deleted from the live world by `remove`).
    auto keep = [&](uint32_t a, TileRecord& out, const auto& remove) {
        ExternalObjectInfo record;
        objects->ReadExternalRecord(EntryExternal(a), &record);
        if (IsGhostRecord(record)) {
            // Only counted here, so that one run finds all ghosts; the save is given up after the
            // rewrite if there was at least one.
            ++counts.ghosts;
            return false;
        }
        if (!SettleKeptRecord(objects, EntryExternal(a), record)) {
            remove();
            return false;
        }
        // The flag is only added here: a tile that came with it keeps it even if no story object
        // is left on it.
        if (HasSemantic(record.semantics, kSemStoryId))
            out.flags |= kTileReadExternal;
        return true;
    };
    rules.entry = [&](int32_t column, int32_t row, int32_t slot, TileRecord& out) {
        const TileObjectEntry entry = out.entries[out.count - 1];
        return keep(entry.a, out, [&] {
            DeletePassObject(*this, column * kTileUnits + EntryX(entry.a), row * kTileUnits + EntryY(entry.a),
                             entry.a, entry.b, slot);
        });
    };
    rules.mergeRow = [&](int32_t row, TileRecord* tiles) {
        // Walked by index because the index makes the slot number given to DeletePassObject. The
        // object is a copy, so it stays valid whatever the removal does to the list.
        for (size_t n = 0; n < m_overflow.size(); ++n) {
            const TOverflowObject object = m_overflow[n];
            // A negative tile marks a free triple. Otherwise tile / 512 is the row and tile % 512
            // the column.
            if (object.tile < 0 || object.tile / kWorldColumns != row)
                continue;
            TileRecord& out = tiles[object.tile % kWorldColumns];
            if (out.count >= kMaxTileObjects) {
                ++counts.kept;
                continue;
            }
            out.entries[out.count++] = {object.a, object.b};
            const bool kept = keep(object.a, out, [&] {
                DeletePassObject(*this, OverflowX(object), OverflowY(object), object.a, object.b,
                                 OverflowSlot(int32_t(n)));
            });
            if (!kept)
                --out.count;
        }
    };
    int32_t written = 0;
    // The pass reads the open world file while it writes, so the output needs a name of its own.
    const std::string world = WorkingFile("world", kPassExtension);
    if (!RewriteWorld(world.c_str(), rules, &written)) {
        DiscardWorkingSet();
        ReportNotSaved(world);
        return false;
    }
    if (counts.ghosts > 0) {
        DiscardWorkingSet();
        ReportGhosts(counts.ghosts, "WORLD IS NOT SAVED !!!.");
        return false;
    }
    // The commit is tried only when the companion files were written; until then the new set lies
    // beside the old one and can be discarded as a whole.
    std::string failed;
    if (!WriteCompanionFiles(*this, kPassExtension, TCompanionOrder::freeListFirst, TListOperation::assignContainers,
                             &failed) ||
        !CommitWorkingSet(true, &failed)) {
        DiscardWorkingSet();
        ReportNotSaved(failed);
        return false;
    }
    if (counts.kept > 0)
        Warning("%d overflow objects stay in the overflow list: their tiles are full", counts.kept);
    char text[128];
    std::snprintf(text, sizeof text, "Map compressed. (%d Objects) (Bogus %d)", written, counts.bogus);
    Warning("%s", text);
    ShowEditorMessage(text);
    return true;
}

bool CWorld::MoveOverflowObjectRight(int32_t triple)
{
    if (triple < 0 || triple >= int32_t(m_overflow.size()) || m_overflow[size_t(triple)].tile < 0)
        return false;
    // A copy, because the triple is freed and the list changed below while the object's words are
    // still needed.
    const TOverflowObject object = m_overflow[size_t(triple)];
    int32_t column = object.tile % kWorldColumns + 1;
    int32_t row = object.tile / kWorldColumns;
    // Tile 1023, column 511 of row 1, moves on to column 0 of row 2.
    if (column == kWorldColumns) {
        column = 0;
        ++row;
    }
    // Checked before the record or the list is touched, so a refused move changes nothing.
    if (row >= kWorldRows)
        return false;
    CObjectStore* objects = m_managers.objects;
    ExternalObjectInfo record;
    objects->ReadExternalRecord(EntryExternal(object.a), &record);
    record.x = uint16_t(record.x + kTileUnits);
    if (record.x >= 32768) {
        record.x = 0;
        record.y = uint16_t(record.y + kTileUnits);
    }
    // The external record holds a position of its own, which has to follow the entry.
    objects->WriteExternalRecord(EntryExternal(object.a), &record);
    // Freed before the add so that the object is not listed twice. Afterwards `triple` can't be
    // relied on to name it.
    m_overflow[size_t(triple)].tile = -1;
    AddOverflowEntry(column * kTileUnits + EntryX(object.a), row * kTileUnits + EntryY(object.a), object.a, object.b);
    return true;
}

// Unlike CompressWorld it drops ghosts without giving up, keeps generated objects, and writes
// straight to `path` without a working set to commit.
bool CWorld::CompressTo(const char* path)
{
    CObjectStore* objects = m_managers.objects;
    const int32_t images = m_managers.images ? m_managers.images->GetImageCount(kTileImageList) : 0x7FFF;
    TRewriteRules rules;
    rules.tile = [&](int32_t, int32_t, TileRecord& in, TileRecord& out) {
        if (IsBogusTile(in, images))
            ResetBogusTile(in, out);
    };
    // A ghost is dropped; a container gets its inventory.
    auto keep = [&](uint32_t a) {
        ExternalObjectInfo record;
        objects->ReadExternalRecord(EntryExternal(a), &record);
        if (IsGhostRecord(record))
            return false;
        if (RepairContainer(record))
            objects->WriteExternalRecord(EntryExternal(a), &record);
        return true;
    };
    rules.entry = [&](int32_t, int32_t, int32_t, TileRecord& out) { return keep(out.entries[out.count - 1].a); };
    rules.mergeRow = [&](int32_t row, TileRecord* tiles) {
        // Objects that would fill their tile move on to the right, so a
        // tile ends with at most 14 entries; the scan restarts after a move.
        bool moved = true;
        while (moved) {
            moved = false;
            // Counted afresh for every scan from the file entries, since a move changes which
            // overflow objects belong to the row.
            int32_t counts[kWorldColumns];
            for (int32_t c = 0; c < kWorldColumns; ++c)
                counts[c] = tiles[c].count;
            for (size_t n = 0; n < m_overflow.size() && !moved; ++n) {
                const TOverflowObject& object = m_overflow[n];
                if (object.tile < 0 || object.tile / kWorldColumns != row)
                    continue;
                // With 13 file entries and two overflow objects, the first makes 14 and stays, the
                // second makes 15 and moves. A refused move leaves `moved` false, so the scan goes
                // on and the loop still ends.
                if (++counts[object.tile % kWorldColumns] >= kMaxTileObjects)
                    moved = MoveOverflowObjectRight(int32_t(n));
            }
        }
        for (const TOverflowObject& object : m_overflow) {
            if (object.tile < 0 || object.tile / kWorldColumns != row)
                continue;
            // Only on the world's last tile can one be left over: it stays
            // in the overflow list unless the tile has room.
            TileRecord& out = tiles[object.tile % kWorldColumns];
            if (out.count >= kMaxTileObjects)
                continue;
            out.entries[out.count++] = {object.a, object.b};
            if (!keep(object.a))
                --out.count;
        }
    };
    if (!RewriteWorld(path, rules, nullptr)) {
        // The rewrite may have left a partial file at the path.
        GameRemove(path);
        return false;
    }
    objects->SaveFreeList(g_MapManager.FileName(kMapExtFree));
    g_ShroudMap.Save(g_MapManager.FileName(kMapShroud));
    return true;
}

// Saves the store's records to a temporary copy, then gives each live entry the next number and
// copies its old record to that place in the new records file. There is no merge rule, so the
// overflow list is not written into the tiles.
bool CWorld::CompressAtStart()
{
    CObjectStore* objects = m_managers.objects;
    const int32_t images = m_managers.images ? m_managers.images->GetImageCount(kTileImageList) : 0x7FFF;
    const std::string copy = "dynamic\\eol.$$$";
    FILE* in = objects->SaveExternalInfo(copy.c_str()) ? GameFopen(copy.c_str(), "rb") : nullptr;
    const std::string recordsPath = WorkingFile("objects", kPassExtension);
    FILE* out = GameFopen(recordsPath.c_str(), "wb");
    if (!in || !out) {
        if (in)
            std::fclose(in);
        if (out)
            std::fclose(out);
        ReportNotSaved(in ? recordsPath : copy);
        return false;
    }
    std::fseek(in, 0, SEEK_END);
    // The division drops an incomplete record at the end of the copy.
    const int32_t oldCount = int32_t(std::ftell(in) / kExternalRecordSize);
    int32_t bogus = 0;
    int32_t next = 0;
    bool ioOk = true;
    TRewriteRules rules;
    rules.tile = [&](int32_t, int32_t, TileRecord& in, TileRecord& out) {
        // Only the floor is tested in this pass; a bad cover alone does not reset the tile.
        if (in.floor < -1 || in.floor >= images) {
            ++bogus;
            ResetBogusTile(in, out);
            // ResetBogusTile leaves -1 in these two words; this pass wants 0.
            out.word5 = 0;
            out.word6 = 0;
        }
    };
    rules.entry = [&](int32_t column, int32_t row, int32_t, TileRecord& tile) {
        TileObjectEntry& entry = tile.entries[tile.count - 1];
        const int32_t old = EntryExternal(entry.a);
        uint8_t bytes[kExternalRecordSize];
        ExternalObjectInfo record;
        // An entry whose number lies past the copy, or whose record can't be read, gets a new
        // record built from the entry itself.
        if (old < oldCount && std::fseek(in, long(old) * kExternalRecordSize, SEEK_SET) == 0 &&
            std::fread(bytes, sizeof bytes, 1, in) == 1) {
            // Decoded only to look for a story id, which is reported under the new number; the
            // bytes go to the new file as they were read.
            record = ReadExternalRecordBytes(bytes);
            if (HasSemantic(record.semantics, kSemStoryId))
                g_WorldPassHooks.setStoryObject(next, 1, GetObjectSemantic(record.semantics, kSemStoryId));
        } else {
            const int32_t parent = EntryParent(entry.b);
            record = FreeExternalRecord();
            if (parent < objects->ParentCount())
                record.semantics = objects->Parent(parent).defaults;
            // Must follow the parent's defaults, which replace the semantics as a whole and would
            // wipe out the entry's own flags.
            TileFlagsToSemanticMask(EntryFlags(entry.b), record.semantics.mask);
            record.x = uint16_t(column * kTileUnits + EntryX(entry.a));
            record.y = uint16_t(row * kTileUnits + EntryY(entry.a));
            record.height = int16_t(EntryHeight(entry.b));
            record.parent = uint16_t(parent);
            WriteExternalRecordBytes(record, bytes);
        }
        // Once a write fails, the later ones are skipped; the pass runs to its end and the failure
        // is handled after it.
        ioOk = ioOk && std::fseek(out, long(next) * kExternalRecordSize, SEEK_SET) == 0 &&
               std::fwrite(bytes, sizeof bytes, 1, out) == 1;
        // The low 12 bits stay and the record number goes above them: 0x00ABC123 with next = 5
        // becomes 0x00005123.
        entry.a = (entry.a & 0xFFF) | uint32_t(next) << 12;
        ++next;
        return true;
    };
    const std::string world = WorkingFile("world", kPassExtension);
    const bool rewritten = RewriteWorld(world.c_str(), rules, nullptr);
    std::fclose(in);
    // Closing writes out what is still buffered, so its failure counts as a failed write. It
    // stands first in the expression so that the file is closed even after an earlier error.
    ioOk = std::fclose(out) == 0 && ioOk;
    GameRemove(copy.c_str());
    std::string failed = rewritten ? recordsPath : world;
    if (!rewritten || !ioOk) {
        DiscardWorkingSet();
        ReportNotSaved(failed);
        return false;
    }
    // The records are renumbered: no free record is left.
    const std::string freeList = WorkingFile("extfree", kPassExtension);
    if (!WriteExternalFreeList(freeList.c_str(), {})) {
        DiscardWorkingSet();
        ReportNotSaved(freeList);
        return false;
    }
    const bool companions = WriteCompanionFiles(*this, kPassExtension, TCompanionOrder::recordsWritten,
                                                TListOperation::assignContainers, &failed);
    if (!companions || !CommitWorkingSet(true, &failed)) {
        DiscardWorkingSet();
        ReportNotSaved(failed);
        return false;
    }
    Warning("Map compressed. (%d Objects) (Bogus %d)", next, bogus);
    return true;
}

// World, free list and records are written under their scratch names directly; the other files are
// first made as a working set, then renamed. No entry rule is set, so live entries are copied
// unchecked, ghosts included.
bool CWorld::SaveScratch(int32_t n)
{
    auto scratch = [n](const char* base) {
        char path[128];
        std::snprintf(path, sizeof path, "savegames\\scratch\\%s.%d", base, n);
        return std::string(path);
    };
    TRewriteRules rules;
    rules.tile = [](int32_t, int32_t, TileRecord& in, TileRecord& out) {
        if (in.floor < -1) {
            ResetBogusTile(in, out);
            out.word5 = 0;
            out.word6 = 0;
        }
    };
    int32_t kept = 0;
    rules.mergeRow = [&](int32_t row, TileRecord* tiles) {
        for (const TOverflowObject& object : m_overflow) {
            if (object.tile < 0 || object.tile / kWorldColumns != row)
                continue;
            TileRecord& out = tiles[object.tile % kWorldColumns];
            if (out.count >= kMaxTileObjects)
                ++kept;
            else
                out.entries[out.count++] = {object.a, object.b};
        }
    };
    GameMakeFolder("savegames");
    GameMakeFolder("savegames\\scratch");
    const std::string world = scratch("world");
    if (!RewriteWorld(world.c_str(), rules, nullptr)) {
        ReportNotSaved(world);
        return false;
    }
    if (kept > 0)
        Warning("%d overflow objects stay in the overflow list: their tiles are full", kept);
    CObjectStore* objects = m_managers.objects;
    const std::string freeList = scratch("extfree");
    if (!WriteExternalFreeList(freeList.c_str(), objects->FreeList())) {
        ReportNotSaved(freeList);
        return false;
    }
    if (!objects->SaveExternalInfo(scratch("objects").c_str())) {
        ReportNotSaved(scratch("objects"));
        return false;
    }
    // The rest of the set comes from a pass's companions, renamed.
    std::string failed;
    const bool written =
        WriteCompanionFiles(*this, kPassExtension, TCompanionOrder::recordsWritten, TListOperation::none, &failed);
    bool ok = written;
    for (const char* base : {"master", "zanobjects", "zannames", "items", "shroud"}) {
        const std::string to = scratch(base);
        const std::string from = WorkingFile(base, kPassExtension);
        // Removed even when there is nothing to rename, so that no file of an earlier copy n is
        // left among the new ones.
        GameRemove(to.c_str());
        // Without inventory lists there is no master.
        if (written && GameFileExists(from.c_str()) && GameRename(from.c_str(), to.c_str()) != 0 && ok) {
            // Keeps the name of the first failure; the loop goes on to clear the remaining old
            // targets.
            ok = false;
            failed = to;
        }
    }
    // Clears whatever was not renamed, on success as well as on failure.
    DiscardWorkingSet();
    if (!ok)
        ReportNotSaved(failed);
    return ok;
}

void CWorld::ReloadWorkingFiles()
{
    // The store is opened first because Reopen rebuilds cells and window from entries that refer
    // to its records by number. Reopen is given no overflow list, so the current one is emptied.
    if (m_managers.objects)
        m_managers.objects->OpenExternalInfo(kExternalInfoFile, kExternalFreeFile);
    Reopen(kWorldFile, nullptr);
}

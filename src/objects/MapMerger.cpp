/*
 * Joins the saves of the maps listed in map.dat into one game file or, in a second mode, fills the
 * empty inventories of each map from its override folder and repacks that map alone. For the join,
 * MergeMaps unpacks a map into its Scratch folder, moves its story ids and inventory indices past
 * those of the maps before it, then builds the shared lists, locations and regions in the merge
 * folder. The running offsets m_storyBase and m_inventoryBase tie these steps together, so maps
 * are handled in list order and before the shared lists are built. A step that returns 0 ends the
 * run.
 */
#include "objects/MapMerger.h"

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "objects/InventoryManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Files.h"
#include "world/ExternalObjectInfo.h"
#include "world/GameFile.h"
#include "world/MapManager.h"
#include "world/ObjectSemantics.h"
#include "world/WorldFileWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr char kMergeFolder[] = "Merge";
constexpr char kLocationHeader[] = "Keltaron LocationsV1.0";
constexpr char kRegionHeader[] = "Keltaron RegionsV1.0";
// The first four bytes of a record are the story id, which is renumbered; the other 32 are carried
// over as they are.
constexpr int32_t kStoryNameRecordSize = 36;
constexpr int32_t kMapLineSize = 2048;

// The attribute lets the compiler check the arguments against the format. It needs this separate
// declaration because it can't follow the parameter list of a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer results are cut at 1023 characters. The callers here build numbers and short file
    // names with it and join whole paths as std::string.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The deleter drops the result of fclose. Where a late write error must be noticed, the code
// releases the pointer and calls fclose itself.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// On a short read `value` stays as it was, so callers that set it to 0 beforehand keep that 0.
bool ReadInt(FILE* file, int32_t* value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 4, 1, file) != 1)
        return false;
    *value = GetLE32(bytes);
    return true;
}

bool WriteInt(FILE* file, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    return std::fwrite(bytes, 4, 1, file) == 1;
}

// An empty file succeeds with an empty vector, so a caller that needs a minimum size must test for
// it. Reading one block of the full size makes a partial read fail.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    File file(GameFopen(path.c_str(), "rb"));
    if (!file)
        return false;
    bytes.resize(size_t(BytesLeftInFile(file.get())));
    return bytes.empty() || std::fread(bytes.data(), bytes.size(), 1, file.get()) == 1;
}

// The result comes from the copy alone, so a `to` that did not exist is no failure. The old `to`
// is removed first and is not brought back when the copy fails.
bool CopyReplacing(const std::string& from, const std::string& to)
{
    GameRemove(to.c_str());
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// A header string with its zero, then the int32 tag length and the tag.
bool ReadTaggedHeader(FILE* file, const char* header, const char* tag)
{
    // The terminating zero is compared too, so a longer string that merely starts with the header
    // is refused. The header with its zero must fit the 64 bytes of `read`.
    const size_t size = std::strlen(header) + 1;
    char read[64] = {};
    int32_t length = 0;
    if (std::fread(read, 1, size, file) != size || std::memcmp(read, header, size) != 0 || !ReadInt(file, &length) ||
        length < 1 || length > 63)
        return false;
    // The stored length counts the zero: "StoryV1.0" has nine characters and is stored as 10. On
    // success the file stands right behind the tag, where the location count follows.
    char readTag[64] = {};
    return std::fread(readTag, 1, size_t(length), file) == size_t(length) && readTag[length - 1] == 0 &&
           std::strcmp(readTag, tag) == 0;
}

// Must write just what ReadTaggedHeader accepts, zeros and counted length included. Write errors
// are not reported from here.
void WriteTaggedHeader(FILE* file, const char* header, const char* tag)
{
    std::fwrite(header, 1, std::strlen(header) + 1, file);
    WriteInt(file, int32_t(std::strlen(tag) + 1));
    std::fwrite(tag, 1, std::strlen(tag) + 1, file);
}

// The region type a merged file's tag names.
int32_t RegionTypeOfTag(const char* tag)
{
    static const struct {
        const char* tag;
        int32_t type;
    } kTypes[] = {{"StoryV1.0", kRegionStory},     {"MusicV1.0", kRegionMusic},     {"MonsterV1.0", kRegionMonster},
                  {"TreasureV1.0", kRegionTreasure}, {"ReverbV1.0", kRegionReverb},   {"DungeonV1.0", kRegionDungeon},
                  {"TrapsV1.0", kRegionTraps}};
    for (const auto& entry : kTypes)
        if (std::strcmp(entry.tag, tag) == 0)
            return entry.type;
    // MergeRegions takes -1 as a refusal and returns before it touches any file. The comparison is
    // exact, case included.
    return -1;
}

// An inventory list's two record files opened as one.
std::unique_ptr<TBufferedRamFile> OpenList(const std::string& base, const char* mode)
{
    auto file = std::make_unique<TBufferedRamFile>((base + "b.000").c_str(), (base + "i.000").c_str(),
                                                   kInventoryIndexRecordSize, 0);
    if (file->Open(mode) != 0)
        return nullptr;
    return file;
}

// A record that can't be read counts as empty. In MergeOverrides this means such a source is
// skipped, while such a target may be filled.
int32_t EntryCountOf(TBufferedRamFile& list, int32_t index)
{
    void* record = nullptr;
    if (list.ReadRecord(index, &record) < 0 || !record)
        return 0;
    const int32_t count = ReadInventoryIndexRecord(static_cast<const uint8_t*>(record)).entryCount;
    MemFree(record);
    return count;
}

// Copies inventory `from` of one list (items, item count and name) over
// inventory `to` of the other.
bool CopyInventory(TBufferedRamFile& source, int32_t from, TBufferedRamFile& target, int32_t to)
{
    // Read hands over two buffers that this function must free. Both start as null and are freed
    // on the failure path as well.
    void* record = nullptr;
    void* data = nullptr;
    const int32_t length = source.Read(from, &record, &data);
    const bool ok = length >= 0 && record && target.Write(to, record, data, length) >= 0;
    MemFree(record);
    MemFree(data);
    return ok;
}

// The "Inventories" overrides of a map into its list at `start`: the
// number of inventories filled; -1 when the overrides are not there.
int32_t MergeOverrides(const std::string& overrides, TBufferedRamFile& target, int32_t start)
{
    // Both halves of the list are looked for before it is opened, so a map without overrides is
    // told apart from one whose overrides filled nothing, which gives 0.
    if (!GameFileExists((overrides + "\\oinventi.000").c_str()) ||
        !GameFileExists((overrides + "\\oinventb.000").c_str()))
        return -1;
    auto list = OpenList(overrides + "\\oinvent", "rb");
    if (!list)
        return -1;
    int32_t filled = 0;
    // Inventories are paired by position: with `start` 40, override 3 goes to target 43. An
    // override is used when it has entries and the target has none, so contents already in the map
    // win.
    for (int32_t j = 0; j < list->Count(); ++j)
        if (EntryCountOf(*list, j) > 0 && EntryCountOf(target, start + j) == 0 &&
            CopyInventory(*list, j, target, start + j))
            ++filled;
    return filled;
}

} // namespace

std::string CMapMerger::In(const std::string& relative) const
{
    return m_folder + "\\" + relative;
}

// With the folder "Merge" and a map listed as "North", "game.sav" becomes Merge\North\game.sav.
// `map` is a position in m_maps and is not checked.
std::string CMapMerger::MapPath(int32_t map, const char* relative) const
{
    return In(m_maps[size_t(map)] + "\\" + relative);
}

bool CMapMerger::ReadMapList()
{
    m_maps.clear();
    File file(GameFopen(In("map.dat").c_str(), "r"));
    if (!file)
        return false;
    char line[kMapLineSize];
    // A blank line holds just its newline, has length 1 and ends the list, so names below it are
    // not read.
    while (std::fgets(line, sizeof line, file.get()) && std::strlen(line) >= 2) {
        line[std::strcspn(line, "\r\n")] = 0;
        // A folder name stays inside the merge folder.
        if (!line[0] || std::strstr(line, "..") || line[0] == '\\' || line[0] == '/' || std::strchr(line, ':')) {
            Warning("Map folder %s is not inside the merge folder", line);
            return false;
        }
        if (int32_t(m_maps.size()) == kMaxMaps) {
            Warning("Only %d maps can be merged", kMaxMaps);
            return false;
        }
        m_maps.push_back(line);
    }
    // A list without names is a failure too. Later steps rely on map 0 being there, since it
    // supplies the base of the shared files.
    return !m_maps.empty();
}

// The order matters: the per-map loop settles the new numbers, MergeObjectInventories joins the
// lists that carry them, and the game file is written last from what then lies in the merge
// folder.
int CMapMerger::MergeMaps(const char* folder)
{
    m_folder = folder;
    if (!ReadMapList())
        return 0;
    // Opened for update because MergeOneMap reads the running total of names back before it raises
    // it. The mode also empties the files left by an earlier run.
    File names(GameFopen(In("zannames.000").c_str(), "wb+"));
    File objects(GameFopen(In("zanobjects.000").c_str(), "wb+"));
    if (!names || !objects)
        return 0;
    for (int32_t map = 0; map < int32_t(m_maps.size()); ++map) {
        const std::string scratch = MapPath(map, "Scratch");
        GameMakeFolder(scratch.c_str());
        File game(GameFopen(MapPath(map, "game.sav").c_str(), "rb"));
        // The map's number is the extension of its unpacked files, and an x in front marks the
        // renumbered copy: map 2 is read from world.2 and written to world.x2.
        const std::string source = Format("%d", map);
        if (!game || !UnpackMapGameFile(game.get(), "sav", source.c_str(), scratch.c_str()))
            return 0;
        game.reset();
        if (!MergeOneMap(map, source.c_str(), ("x" + source).c_str(), names.get(), objects.get()))
            return 0;
    }
    // The total stands in front of the pairs and is appended once more behind them. When no map
    // has story objects, this is the one number in the file.
    std::fseek(objects.get(), 0, SEEK_END);
    // The files are closed by hand so that an error while the last buffered data is written fails
    // the merge. release() keeps the deleter from closing them again.
    if (!WriteInt(objects.get(), m_storyBase) || std::fclose(names.release()) != 0 ||
        std::fclose(objects.release()) != 0)
        return 0;
    if (!MergeObjectInventories())
        return 0;
    StripStatisticIndex("oinvent", 1);
    StripStatisticIndex("invent", 0);
    StripStatisticIndex("minvent", 2);
    if (!CopyMapFiles() || !MergeAllLocations() || !MergeAllRegions())
        return 0;
    CheckEggs();
    return WriteMergedGameFile();
}

// Renumbers one unpacked map. A story object's new id is its position in the map's table plus
// m_storyBase, and names, world objects and inventory items are all changed by that rule. Both
// offsets are raised here for the next map, so a second call for the same map would give it other
// numbers.
int CMapMerger::MergeOneMap(int32_t map, const char* source, const char* target, FILE* names, FILE* objects)
{
    const std::string scratch = MapPath(map, "Scratch") + "\\";
    // The map's story objects: {id, external index} pairs.
    std::vector<int32_t> ids;
    std::vector<int32_t> externals;
    {
        File file(GameFopen((scratch + "zanobjects." + source).c_str(), "rb"));
        // An empty table file counts as no story objects.
        int32_t n = 0;
        // A pair takes 8 bytes, so a count above the remaining size divided by 8 can't be true.
        // This check is why the reads in the loop below go without one.
        if (!file || (BytesLeftInFile(file.get()) > 0 && !ReadInt(file.get(), &n)) || n < 0 ||
            n > BytesLeftInFile(file.get()) / 8)
            return 0;
        for (int32_t j = 0; j < n; ++j) {
            int32_t id = 0;
            int32_t index = 0;
            ReadInt(file.get(), &id);
            ReadInt(file.get(), &index);
            ids.push_back(id);
            externals.push_back(index);
        }
    }
    // Gives the position of an id in the table, the first one if it occurs twice, or -1. With ids
    // {7, 12} and m_storyBase 5, id 12 is at position 1 and becomes 6.
    auto indexOfId = [&ids](int32_t id) {
        for (size_t j = 0; j < ids.size(); ++j)
            if (ids[j] == id)
                return int32_t(j);
        return -1;
    };
    std::vector<uint8_t> nameRecords;
    {
        File file(GameFopen((scratch + "zannames." + source).c_str(), "rb"));
        int32_t m = 0;
        if (!file || (BytesLeftInFile(file.get()) > 0 && !ReadInt(file.get(), &m)) || m < 0 ||
            m > BytesLeftInFile(file.get()) / kStoryNameRecordSize)
            return 0;
        nameRecords.resize(size_t(m) * kStoryNameRecordSize);
        if (m > 0 && std::fread(nameRecords.data(), nameRecords.size(), 1, file.get()) != 1)
            return 0;
        // A name whose id is not in the table stays in the file with the id -1, so the number of
        // records does not change.
        for (int32_t r = 0; r < m; ++r) {
            uint8_t* record = &nameRecords[size_t(r) * kStoryNameRecordSize];
            const int32_t j = indexOfId(GetLE32(record));
            PutLE32(record, j < 0 ? -1 : j + m_storyBase);
        }
    }
    const int32_t m = int32_t(nameRecords.size() / kStoryNameRecordSize);
    {
        File file(GameFopen((scratch + "zannames." + target).c_str(), "wb"));
        if (!file || !WriteInt(file.get(), m) ||
            (m > 0 && std::fwrite(nameRecords.data(), nameRecords.size(), 1, file.get()) != 1))
            return 0;
    }
    // The shared names file is one count followed by the records of all maps. The count in front
    // is raised in place and the new records go to the end.
    if (m > 0) {
        int32_t total = 0;
        std::fseek(names, 0, SEEK_SET);
        // For the first map with names the file is still empty, the read fails and the total
        // starts at 0. The fseek that follows is needed between reading and writing the same
        // stream.
        if (!ReadInt(names, &total))
            total = 0;
        std::fseek(names, 0, SEEK_SET);
        WriteInt(names, total + m);
        std::fseek(names, 0, SEEK_END);
        std::fwrite(nameRecords.data(), nameRecords.size(), 1, names);
    }
    // RewriteWorld changes object records in place, so it is given a copy and the unpacked
    // original stays as it was.
    if (!CopyReplacing(scratch + "objects." + source, scratch + "objects." + target) ||
        !CopyReplacing(scratch + "extfree." + source, scratch + "extfree." + target))
        return 0;
    File records(GameFopen((scratch + "objects." + target).c_str(), "rb+"));
    // This call may also correct `externals`, which is why the object table is written further
    // down and not before it.
    if (!records || !RewriteWorld(map, source, target, records.get(), ids, externals))
        return 0;
    records.reset();
    {
        TInventoryManager list(nullptr, (scratch + "oinvent").c_str(), 1);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            TInventory* inventory = list.GetInventory(i);
            bool changed = false;
            for (int32_t e = 0; e < inventory->EntryCount(); ++e) {
                ObjectSemantics& semantics = inventory->Item(e).semantics;
                // An item with an unknown story id loses the id but stays in the inventory. A
                // world object in the same position is taken off its tile by RewriteWorld.
                if (HasSemantic(semantics, kSemStoryId)) {
                    const int32_t j = indexOfId(GetObjectSemantic(semantics, kSemStoryId));
                    if (j < 0)
                        RemoveObjectSemantic(semantics, kSemStoryId);
                    else
                        SetObjectSemantic(semantics, kSemStoryId, j + m_storyBase);
                    changed = true;
                }
                if (HasSemantic(semantics, kSemItemStatistic)) {
                    RemoveObjectSemantic(semantics, kSemItemStatistic);
                    changed = true;
                }
            }
            // Release is told whether the inventory was changed, and a true result leaves the
            // deletion to the caller.
            if (inventory->Release(changed))
                delete inventory;
        }
        // Raised after RewriteWorld has run, so the objects of this map were moved by the
        // inventories of the earlier maps alone.
        m_inventoryBase += list.GetCount();
        list.Flush();
    }
    const int32_t n = int32_t(ids.size());
    File file(GameFopen((scratch + "zanobjects." + target).c_str(), "wb"));
    bool ok = file && WriteInt(file.get(), n);
    for (int32_t j = 0; j < n && ok; ++j)
        ok = WriteInt(file.get(), j + m_storyBase) && WriteInt(file.get(), externals[size_t(j)]);
    if (!ok)
        return 0;
    // The old offset is kept for the pairs below, because m_storyBase must already include this
    // map when it is written as the new total.
    const int32_t base = m_storyBase;
    m_storyBase += n;
    if (n > 0) {
        std::fseek(objects, 0, SEEK_SET);
        WriteInt(objects, m_storyBase);
        std::fseek(objects, 0, SEEK_END);
        for (int32_t j = 0; j < n; ++j) {
            WriteInt(objects, j + base);
            WriteInt(objects, externals[size_t(j)]);
        }
    }
    return 1;
}

// Reads the old world file whole, checks its offsets, and writes the new one row by row while it
// edits the object records through `objects`. False means damaged offsets, a failed write or
// objects that did not fit.
bool CMapMerger::RewriteWorld(int32_t map, const char* source, const char* target, FILE* objects,
                              const std::vector<int32_t>& ids, std::vector<int32_t>& externals)
{
    const std::string scratch = MapPath(map, "Scratch") + "\\";
    std::vector<uint8_t> world;
    if (!ReadWhole(scratch + "world." + source, world) || world.size() < size_t(kRowOffsetTableSize + 4))
        return false;
    // The last four bytes of the file are not row data. They bound the last row, which has no
    // following offset to end it.
    const int64_t dataEnd = int64_t(world.size()) - 4;
    CWorldFileWriter writer((scratch + "world." + target).c_str(), false);
    std::vector<TileRecord> tiles(kWorldColumns);
    std::vector<TOverflowObject> spill;
    for (int32_t row = 0; row < kWorldRows && !writer.Failed(); ++row) {
        const int64_t begin = GetLE32(&world[size_t(row) * 4]);
        const int64_t end = row + 1 < kWorldRows ? int64_t(GetLE32(&world[size_t(row + 1) * 4])) : dataEnd;
        // These tests come before any read inside the row. An offset into the offset table, an end
        // behind the data or a row too short for its column table rejects the map.
        if (begin < kRowOffsetTableSize || end > dataEnd || begin + kRowTableSize > end)
            return false;
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            // Column offsets count from the end of the row's column table. They are taken as
            // unsigned, since an offset above 32767 would otherwise turn negative.
            const int64_t at = begin + kRowTableSize + uint16_t(GetLE16(&world[size_t(begin) + size_t(column) * 2]));
            if (at + kTileHeaderSize > end)
                return false;
            int32_t count = world[size_t(at) + 6];
            if (count > kMaxTileObjects) {
                // A full tile keeps all fifteen of its objects.
                Warning("Object overflow detected at tile %d,%d. Really, no joke. Auto fix in place, but not advised "
                        "(Map code %s)",
                        column * kTileUnits, row * kTileUnits, source);
                count = kMaxTileObjects;
            }
            // The stored count is also limited by the space left in the row: 40 bytes behind the
            // tile header hold five 8-byte entries, so a count of 9 becomes 5.
            count = int32_t(std::min<int64_t>(count, (end - at - kTileHeaderSize) / kTileEntrySize));
            TileRecord tile;
            ReadTileRecordBytes(&world[size_t(at)], &tile);
            TileRecord& out = tiles[size_t(column)];
            // The tile keeps its other fields, but its count restarts at 0. Kept entries are then
            // packed from the front, which closes the gaps of those left out.
            out = tile;
            out.word4 = 0;
            out.word7 = 0;
            out.count = 0;
            for (int32_t slot = 0; slot < count; ++slot) {
                const TileObjectEntry entry{uint32_t(GetLE32(&world[size_t(at) + 16 + size_t(slot) * 8])),
                                            uint32_t(GetLE32(&world[size_t(at) + 20 + size_t(slot) * 8]))};
                if (EntryDeleted(entry.b))
                    continue;
                const long position = long(EntryExternal(entry.a)) * kExternalRecordSize;
                uint8_t bytes[kExternalRecordSize];
                // If the record can't be read, none of the changes below apply and the entry stays
                // on the tile as it was.
                const bool read = std::fseek(objects, position, SEEK_SET) == 0 &&
                                  std::fread(bytes, sizeof bytes, 1, objects) == 1;
                bool changed = false;
                ExternalObjectInfo record = read ? ReadExternalRecordBytes(bytes) : FreeExternalRecord();
                if (read && HasSemantic(record.semantics, kSemStoryId)) {
                    int32_t j = -1;
                    for (size_t k = 0; k < ids.size() && j < 0; ++k)
                        if (ids[k] == GetObjectSemantic(record.semantics, kSemStoryId))
                            j = int32_t(k);
                    // An object whose story id is missing from the table is left off the tile. Its
                    // external record is not altered.
                    if (j < 0)
                        continue;
                    SetObjectSemantic(record.semantics, kSemStoryId, j + m_storyBase);
                    // The table now points to the record found on the map, whatever index it held
                    // before. If two placed objects share an id, the later tile wins; an id found
                    // on no tile keeps its old index.
                    externals[size_t(j)] = EntryExternal(entry.a);
                    changed = true;
                }
                if (read && m_inventoryBase != 0 && HasSemantic(record.semantics, kSemInventory)) {
                    // Inventory indices move by the inventories of the earlier maps: index 3
                    // behind 40 of them becomes 43. The value is stored as two bytes, high one
                    // first, so 300 is written as 1 and 44.
                    const int32_t contents = GetObjectSemantic(record.semantics, kSemInventory) + m_inventoryBase;
                    SetSemanticBytes(record.semantics.values, record.semantics.mask, kSemInventory,
                                     (contents >> 8) & 0xFF, contents & 0xFF);
                    changed = true;
                }
                if (read && HasSemantic(record.semantics, kSemItemStatistic)) {
                    RemoveObjectSemantic(record.semantics, kSemItemStatistic);
                    changed = true;
                }
                if (changed) {
                    WriteExternalRecordBytes(record, bytes);
                    // The read has moved the file position past the record, so it is set back. C
                    // also requires a seek between reading and writing an update stream.
                    if (std::fseek(objects, position, SEEK_SET) != 0 || std::fwrite(bytes, sizeof bytes, 1, objects) != 1)
                        return false;
                }
                out.entries[out.count++] = entry;
            }
        }
        writer.WriteRow(tiles.data(), &spill);
    }
    if (!writer.Finish())
        return false;
    // Objects the writer could not place are gathered over all rows, and a single one fails the
    // map. Tiles are numbered row by row, so number 2 * kWorldColumns + 5 is column 5 of row 2.
    if (!spill.empty()) {
        Warning("Object overflow detected at tile %d,%d", spill[0].tile % kWorldColumns * kTileUnits,
                spill[0].tile / kWorldColumns * kTileUnits);
        return false;
    }
    return true;
}

// The merged list starts as a copy of map 0's list, which therefore needs no index change, and the
// other maps are appended in list order. That order has to match the way m_inventoryBase grew.
int CMapMerger::MergeObjectInventories()
{
    if (!CopyReplacing(MapPath(0, "Scratch\\oinventb.000"), In("oinventb.000")) ||
        !CopyReplacing(MapPath(0, "Scratch\\oinventi.000"), In("oinventi.000")))
        return 0;
    auto merged = OpenList(In("oinvent"), "rb+");
    if (!merged)
        return 0;
    // Holds the index at which each map's inventories begin. Maps with 40, 25 and 10 inventories
    // give 0, 40 and 65 when all copies succeed.
    std::vector<int32_t> starts = {0};
    int32_t next = merged->Count();
    for (int32_t map = 1; map < int32_t(m_maps.size()); ++map) {
        starts.push_back(next);
        auto list = OpenList(MapPath(map, "Scratch\\oinvent"), "rb");
        if (!list)
            return 0;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (CopyInventory(*list, i, *merged, next))
                ++next;
    }
    int32_t modifications = 0;
    for (int32_t map = 0; map < int32_t(m_maps.size()); ++map)
        modifications += std::max(MergeOverrides(MapPath(map, "Inventories"), *merged, starts[size_t(map)]), 0);
    // A map without overrides reports -1. It is raised to 0 so that it does not lower the sum.
    if (modifications > 0)
        Warning("Merge of inventories results in %d modifications", modifications);
    // The list is written out and closed here because StripStatisticIndex opens the same two files
    // by name right after this method.
    merged->Flush(0);
    merged->Close();
    return 1;
}

// Works on a list in the merge folder, not in a Scratch folder. `list` is the base name without
// the b or i ending, and `type` is passed on to the inventory manager.
int CMapMerger::StripStatisticIndex(const char* list, int32_t type)
{
    TInventoryManager inventories(nullptr, In(list).c_str(), type);
    for (int32_t i = 0; i < inventories.GetCount(); ++i) {
        TInventory* inventory = inventories.GetInventory(i);
        bool changed = false;
        for (int32_t e = 0; e < inventory->EntryCount(); ++e)
            if (HasSemantic(inventory->Item(e).semantics, kSemItemStatistic)) {
                RemoveObjectSemantic(inventory->Item(e).semantics, kSemItemStatistic);
                changed = true;
            }
        if (inventory->Release(changed))
            delete inventory;
    }
    inventories.Flush();
    return 1;
}

int CMapMerger::CopyMapFiles()
{
    for (int32_t map = 0; map < int32_t(m_maps.size()); ++map) {
        const std::string scratch = MapPath(map, "Scratch") + "\\";
        for (const char* base : {"world", "objects", "extfree"})
            if (!CopyReplacing(scratch + Format("%s.x%d", base, map), In(Format("%s.x%d", base, map))))
                return 0;
        // MergeOneMap makes no x copies of these two, so they are taken under their plain number
        // and gain the x on the way: height.2 becomes height.x2.
        for (const char* base : {"height", "shroud"})
            if (!CopyReplacing(scratch + Format("%s.%d", base, map), In(Format("%s.x%d", base, map))))
                return 0;
    }
    // One set of these files serves the whole merged game, and it comes from the first map. Which
    // map is listed first therefore decides their contents.
    const std::string first = MapPath(0, "Scratch") + "\\";
    const char* const copies[][2] = {{"books.0", "books.000"},       {"inventb.000", "inventb.000"},
                                     {"inventi.000", "inventi.000"}, {"minventb.000", "minventb.000"},
                                     {"minventi.000", "minventi.000"}, {"items.0", "items.000"}};
    for (const auto& copy : copies)
        if (!CopyReplacing(first + copy[0], In(copy[1])))
            return 0;
    return 1;
}

template <typename Visit>
void CMapMerger::ForCollectionFiles(const char* side, Visit visit)
{
    if (!GameIsFolder(In(side).c_str()))
        return;
    // The last round takes the folder "master", with an index equal to the number of maps: with
    // two maps, the folders get 0, 1 and 2. Missing folders and files that won't open are passed
    // over.
    for (int32_t k = 0; k <= int32_t(m_maps.size()); ++k) {
        const std::string folder = In(std::string(side) + "\\" + (k < int32_t(m_maps.size()) ? m_maps[size_t(k)] : "master"));
        if (!GameIsFolder(folder.c_str()))
            continue;
        TNameList names;
        ListFiles((folder + "\\*.*").c_str(), names);
        for (int32_t n = 0; n < names.Count(); ++n) {
            File file(GameFopen((folder + "\\" + names.GetName(n)).c_str(), "rb"));
            if (file)
                visit(file.get(), k);
        }
    }
}

// Adds the locations of one file to m_locations, with names compared without regard to case. A
// superior entry replaces the position of a known name but keeps its first spelling; an inferior
// one adds new names only. A file that breaks off keeps what was read up to there.
void CMapMerger::CollectLocations(FILE* file, bool superior, const char* tag, int32_t folderIndex)
{
    if (!ReadTaggedHeader(file, kLocationHeader, tag))
        return;
    int32_t count = 0;
    if (!ReadInt(file, &count) || count < 0)
        return;
    for (int32_t n = 0; n < count; ++n) {
        TLocation location{};
        int32_t length = 0;
        // A name length beyond the end of the file is refused before a string of that size is
        // allocated.
        if (!ReadInt(file, &location.x) || !ReadInt(file, &location.y) || !ReadInt(file, &location.map) ||
            !ReadInt(file, &length) || length > BytesLeftInFile(file))
            return;
        // A map of -1 stands for the folder the file lies in, so a file in the second map's folder
        // yields 1.
        if (location.map == -1)
            location.map = folderIndex;
        if (length < 1)
            continue;
        std::string name(size_t(length), '\0');
        if (std::fread(name.data(), 1, name.size(), file) != name.size())
            return;
        location.name = name.c_str();
        bool known = false;
        for (TLocation& gathered : m_locations)
            if (strcasecmp(gathered.name.c_str(), location.name.c_str()) == 0) {
                known = true;
                if (superior) {
                    gathered.x = location.x;
                    gathered.y = location.y;
                    gathered.map = location.map;
                }
                break;
            }
        if (!known)
            m_locations.push_back(location);
    }
}

// Among superior files the last one to hold a name sets its position. Names found in inferior
// files alone keep the first position met.
int CMapMerger::MergeLocations(const char* fileName, const char* tag)
{
    File out(GameFopen(In(fileName).c_str(), "wb"));
    if (!out)
        return 0;
    m_locations.clear();
    ForCollectionFiles("superior", [&](FILE* file, int32_t k) { CollectLocations(file, true, tag, k); });
    ForCollectionFiles("inferior", [&](FILE* file, int32_t k) { CollectLocations(file, false, tag, k); });
    WriteTaggedHeader(out.get(), kLocationHeader, tag);
    bool ok = WriteInt(out.get(), int32_t(m_locations.size()));
    for (const TLocation& location : m_locations) {
        const int32_t length = int32_t(location.name.size()) + 1;
        ok = ok && WriteInt(out.get(), location.x) && WriteInt(out.get(), location.y) &&
             WriteInt(out.get(), location.map) && WriteInt(out.get(), length) &&
             std::fwrite(location.name.c_str(), size_t(length), 1, out.get()) == 1;
    }
    m_locations.clear();
    // fclose comes first in the condition so that the file is closed even when an earlier write
    // failed.
    return std::fclose(out.release()) == 0 && ok ? 1 : 0;
}

int CMapMerger::MergeAllLocations()
{
    return MergeLocations("location.000", "StoryV1.0") && MergeLocations("location.001", "TrapsV1.0") &&
                   MergeLocations("location.002", "GenerationV1.0")
               ? 1
               : 0;
}

// Read starts with the header, so the file must stand at its beginning. Unlike a location, a known
// region is replaced as a whole by a superior one, spelling of the name included.
void CMapMerger::CollectRegions(FILE* file, bool superior, int32_t type, int32_t folderIndex)
{
    CRegionSet set(type);
    set.Read(file);
    for (int32_t n = 0; n < set.Count(); ++n) {
        CRegion region = set.At(n);
        if (region.deleted)
            continue;
        if (region.map == -1)
            region.map = folderIndex;
        bool known = false;
        for (CRegion& gathered : m_regions)
            if (strcasecmp(gathered.name.c_str(), region.name.c_str()) == 0) {
                known = true;
                if (superior)
                    gathered = region;
                break;
            }
        if (!known)
            m_regions.push_back(region);
    }
}

int CMapMerger::MergeRegions(const char* fileName, const char* tag)
{
    const int32_t type = RegionTypeOfTag(tag);
    if (type < 0)
        return 0;
    m_regions.clear();
    auto collect = [&](bool superior) {
        // `superior` is captured by value because it is a parameter of the outer lambda and is
        // gone once that returns. The other captures live until MergeRegions ends.
        return [&, superior](FILE* file, int32_t k) {
            if (!ReadTaggedHeader(file, kRegionHeader, tag))
                return;
            // The tag check has moved past the header, which CollectRegions needs to read again.
            std::fseek(file, 0, SEEK_SET);
            CollectRegions(file, superior, type, k);
        };
    };
    ForCollectionFiles("superior", collect(true));
    ForCollectionFiles("inferior", collect(false));
    CRegionSet merged(type);
    for (const CRegion& region : m_regions) {
        // AddRegion takes the corners as one flat list: (1,2) and (3,4) become 1, 2, 3, 4 with a
        // count of 2, not 4. Points, map and name are what a region passes on.
        std::vector<double> points;
        for (const TRingPoint& point : region.points) {
            points.push_back(point.x);
            points.push_back(point.y);
        }
        const int32_t n = merged.AddRegion(points.data(), int32_t(region.points.size()), 0, 0, region.map);
        merged.SetName(n, region.name.c_str());
    }
    m_regions.clear();
    File out(GameFopen(In(fileName).c_str(), "wb"));
    if (!out)
        return 0;
    merged.Write(out.get());
    return std::fclose(out.release()) == 0 ? 1 : 0;
}

int CMapMerger::MergeAllRegions()
{
    static const char* const kRegions[][2] = {{"region.000", "StoryV1.0"},    {"region.001", "MusicV1.0"},
                                              {"region.002", "MonsterV1.0"},  {"region.003", "TreasureV1.0"},
                                              {"region.004", "ReverbV1.0"},   {"region.005", "DungeonV1.0"},
                                              {"region.006", "TrapsV1.0"}};
    // The first table that fails ends the loop, and files written before it stay in the merge
    // folder.
    for (const auto& region : kRegions)
        if (!MergeRegions(region[0], region[1]))
            return 0;
    return 1;
}

// eggs.000 is not made by the merge and has to be put into the folder by hand. Its presence is all
// that is tested, so the reminder appears on each run that finds it.
int CMapMerger::CheckEggs()
{
    File eggs(GameFopen(In("eggs.000").c_str(), "rb"));
    if (!eggs)
        FatalError("Can't find eggs.000. Get latest version from source safe, vssdata_maps\\global and copy it to the "
                   "root of the merge folder");
    Warning("Are you sure you got the latest version of eggs.000 from sourcesafe (vssdata_maps\\global) and copied it "
            "to your merge folder ?");
    return 1;
}

int CMapMerger::WriteMergedGameFile()
{
    // The leading :: picks the free function of the same name. Without it the name would refer to
    // this method.
    return ::WriteMergedGameFile(m_folder.c_str(), int32_t(m_maps.size()), In("game.sav").c_str());
}

// Works on a copy of the list in the map's own folder, and MergeInventories carries the result
// back to Scratch. The list belongs to one map, so overrides start at index 0.
int CMapMerger::MergeInventoryOverrides(int32_t map)
{
    const std::string scratch = MapPath(map, "Scratch") + "\\";
    const std::string own = MapPath(map, "oinvent");
    if (!CopyReplacing(scratch + "oinventb.000", own + "b.000") ||
        !CopyReplacing(scratch + "oinventi.000", own + "i.000"))
        return 0;
    auto list = OpenList(own, "rb+");
    if (!list)
        return 0;
    const int32_t filled = MergeOverrides(MapPath(map, "Inventories"), *list, 0);
    const int32_t count = list->Count();
    list->Flush(0);
    list->Close();
    // A negative number means there were no overrides to use. That is no failure, and the copied
    // list is then used unchanged.
    if (filled >= 0)
        Warning("%d new inventories were merged in %d inventories.", filled, count);
    return 1;
}

// Treats each map by itself and shifts no ids or indices. A failure ends the run, but maps
// finished before it keep their results.
int CMapMerger::MergeInventories(const char* folder)
{
    m_folder = folder;
    if (!ReadMapList())
        return 0;
    for (int32_t map = 0; map < int32_t(m_maps.size()); ++map) {
        const std::string scratch = MapPath(map, "Scratch");
        const std::string extension = Format("%d", map);
        GameMakeFolder(scratch.c_str());
        File game(GameFopen(MapPath(map, "game.sav").c_str(), "rb"));
        if (!game || !UnpackMapGameFile(game.get(), "sav", extension.c_str(), scratch.c_str()))
            return 0;
        game.reset();
        if (!MergeInventoryOverrides(map))
            return 0;
        // The filled list must be back in Scratch before the archive and the save are made, since
        // both are built from that folder.
        for (const char* part : {"i.000", "b.000"}) {
            const std::string from = MapPath(map, (std::string("oinvent") + part).c_str());
            const std::string to = scratch + "\\oinvent" + part;
            if (!CopyReplacing(from, to))
                FatalError("Failed copying %s to %s. Exiting.", from.c_str(), to.c_str());
        }
        if (!GameIsFolder(scratch.c_str()))
            FatalError("Can't reach scratch for creating master file");
        const char* const members[] = {"inventi.000", "inventb.000", "oinventi.000",
                                       "oinventb.000", "minventi.000", "minventb.000"};
        FILE* files[6] = {};
        const char* names[6];
        // Owns the text that `names` points to, so it must outlive the WriteArchive call and not
        // change once the pointers are taken.
        std::string stored[6];
        for (int i = 0; i < 6; ++i) {
            files[i] = GameFopen((scratch + "\\" + members[i]).c_str(), "rb");
            if (!files[i])
                FatalError("Can't open %s", members[i]);
            stored[i] = std::string("dynamic\\") + members[i];
            names[i] = stored[i].c_str();
        }
        // The archive is put into Scratch before PackGameFile is called on that folder, and its
        // members are stored under dynamic\.
        WriteArchive((scratch + "\\master." + extension).c_str(), files, names, 6, nullptr, 0);
        for (FILE* file : files)
            std::fclose(file);
        Warning("Map %d inventories merged. Writing save file", map);
        GameMakeFolder(MapPath(map, "MergedInventories").c_str());
        if (!PackGameFile(extension.c_str(), "sav", scratch.c_str(), "MergedInventories"))
            return 0;
    }
    return 1;
}

// Turns the result round: the merge methods return nonzero for success, while this returns 0 for
// success and 1 for failure. A failure is also shown in a message box.
int RunMapMergeTool(bool mergeInventories)
{
    CMapMerger merger;
    if (mergeInventories) {
        Warning("About to merge inventories");
        if (merger.MergeInventories(kMergeFolder)) {
            Warning("Inventories merged. Look in MergedInventories under map folder for results.");
            return 0;
        }
        MessageBoxA(nullptr, "Cannot merge inventories", "Keltaron", MB_OK);
        return 1;
    }
    Warning("About to map merge");
    if (merger.MergeMaps(kMergeFolder)) {
        Warning("Maps merged");
        return 0;
    }
    MessageBoxA(nullptr, "Cannot merge maps", "Keltaron", MB_OK);
    return 1;
}

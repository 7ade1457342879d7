/*
 * Carries out maintenance jobs on the world and its data files, with small text helpers beside
 * them. The text a job returns is the message for the user, empty when there is nothing to tell.
 * The cube jobs share one record file of image offsets: CheckCubeFile compares it with the loaded
 * cubes and adds new images but leaves changed ones at their old offsets, because UpdateCubeData
 * later needs those old offsets to work out how far placed objects must shift. The remaining jobs
 * work on tiles, external object records or region sets and do not need each other.
 */
#include "editor/ShellCommands.h"

#include "core/ByteOrder.h"
#include "core/ReplacementFile.h"
#include "editor/WorldObjectScan.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/CubeManager.h"
#include "world/ExternalObjectInfo.h"
#include "world/RegionSet.h"
#include "world/World.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Two little-endian 16-bit values, x then y.
constexpr int32_t kCubeRecordBytes = 4;
// Caps the records read, whatever count the file claims; a larger count ends up reported as cut
// short.
constexpr int32_t kCubeCountLimit = 1 << 20;
// Book kinds of semantic 17 and the text id that counts as empty.
constexpr int kBookKindPlain = 10;
constexpr int kBookKindGenerated = 31;
constexpr int kBookTextPlaceholder = 4096;
// fgets takes at most 126 characters into such a piece, so a longer line is read as several pieces
// and gives several ids.
constexpr int kBookLinePiece = 127;
constexpr int32_t kKeyListBits = 0x10 | 0x20 | 0x400 | 0x40;

struct TCubeOffset {
    int16_t x;
    int16_t y;
};

std::vector<TCubeOffset> CurrentCubeOffsets()
{
    std::vector<TCubeOffset> offsets;
    if (!g_CubeManager)
        return offsets;
    const int32_t count = g_CubeManager->ListSize(kObjectImageList);
    for (int32_t i = 0; i < count; ++i) {
        // An image without a cube still gets an entry of 0, 0, so the position in the vector stays
        // the image index, which the record file relies on.
        const TCubeRecord* cube = g_CubeManager->ListCube(kObjectImageList, i);
        offsets.push_back(cube ? TCubeOffset{cube->offsetX, cube->offsetY} : TCubeOffset{0, 0});
    }
    return offsets;
}

// The stored offsets; false without a readable file. A file without a
// count, or with fewer records than its count, gives the records it holds
// and the message naming it in *damage.
bool ReadCubeRecord(std::vector<TCubeOffset>* stored, std::string* damage = nullptr)
{
    FILE* file = GameFopen(kCubeRecordFile, "rb");
    if (!file)
        return false;
    stored->clear();
    int32_t count = 0;
    char text[128] = "";
    if (!ReadLE32(file, count) || count < 0) {
        // With the count set to 0 below, the loop reads nothing and the cut-short test fails, so
        // this message is not overwritten.
        std::snprintf(text, sizeof text, "%s is damaged: no count of records", kCubeRecordFile);
        count = 0;
    }
    uint8_t bytes[kCubeRecordBytes];
    for (int32_t i = 0; i < std::min(count, kCubeCountLimit) && std::fread(bytes, sizeof bytes, 1, file) == 1; ++i)
        stored->push_back({GetLE16(bytes), GetLE16(bytes + 2)});
    std::fclose(file);
    // Compared with the full count and not the capped one, so stopping at the limit is reported
    // too.
    if (int64_t(stored->size()) < count)
        std::snprintf(text, sizeof text, "%s is cut short: %d of its %d records read", kCubeRecordFile,
                      int(stored->size()), int(count));
    if (damage)
        *damage = text;
    return true;
}

// The damage of the record told before the job's own message.
std::string WithDamage(const std::string& damage, const std::string& message)
{
    if (damage.empty() || message.empty())
        return damage + message;
    return damage + "\n" + message;
}

bool WriteCubeRecord(const std::vector<TCubeOffset>& offsets)
{
    TReplacementFile out;
    if (!out.Open(kCubeRecordFile))
        return false;
    // The count goes first, as ReadCubeRecord expects. After the first failed write, ok stays
    // false and the file is abandoned instead of committed.
    bool ok = WriteLE32(out.File(), int32_t(offsets.size()));
    for (const TCubeOffset& offset : offsets) {
        uint8_t bytes[kCubeRecordBytes];
        PutLE16(bytes, offset.x);
        PutLE16(bytes + 2, offset.y);
        ok = ok && std::fwrite(bytes, sizeof bytes, 1, out.File()) == 1;
    }
    if (!ok) {
        out.Abandon();
        return false;
    }
    return out.Commit();
}

bool SameOffset(const TCubeOffset& a, const TCubeOffset& b)
{
    return a.x == b.x && a.y == b.y;
}

bool EqualTileEntries(const TileObjectEntry& p, const TileObjectEntry& q)
{
    // Just position, height and parent decide; whatever else a and b hold plays no part in the
    // comparison.
    return EntryX(p.a) == EntryX(q.a) && EntryY(p.a) == EntryY(q.a) && EntryHeight(p.b) == EntryHeight(q.b) &&
           EntryParent(p.b) == EntryParent(q.b);
}

std::vector<int32_t> ReadBookIds(bool* opened)
{
    std::vector<int32_t> ids;
    FILE* file = GameFopen(kBookIdFile, "r");
    *opened = file != nullptr;
    if (!file)
        return ids;
    char piece[kBookLinePiece];
    // Each piece gives one id, and strtol yields 0 for a blank line or one that does not start
    // with a number.
    while (std::fgets(piece, sizeof piece, file))
        ids.push_back(int32_t(std::strtol(piece, nullptr, 10)));
    std::fclose(file);
    return ids;
}

void ShuffleBookIds(std::vector<int32_t>& ids)
{
    // Swaps the last open place with a random one from 0 to n - 1 and then closes it. With no id
    // or just one the loop does not run. The order depends on the current state of std::rand.
    for (size_t n = ids.size(); n > 1; --n)
        std::swap(ids[n - 1], ids[size_t(std::rand()) % n]);
}

// Tries the name of the story id, then the parent's name, then a fixed text. *storyIndex is set as
// soon as a story id other than -1 is found and a manager exists, even if that id has no name and
// the parent's name is returned.
std::string KeyListName(const ExternalObjectInfo& record, int32_t* storyIndex)
{
    *storyIndex = -1;
    if (HasSemantic(record.semantics, kSemStoryId)) {
        const int32_t id = GetObjectSemantic(record.semantics, kSemStoryId);
        if (id != -1 && g_ObjectManager) {
            *storyIndex = id;
            if (const char* name = g_ObjectManager->FindObjectName(id))
                return name;
        }
    }
    if (g_ObjectManager && record.parent < g_ObjectManager->ParentCount()) {
        const CParentObject& parent = g_ObjectManager->Parent(record.parent);
        // The length is bounded by the array, since a name that fills it would have no terminator.
        const std::string name(parent.name, strnlen(parent.name, sizeof parent.name));
        if (!name.empty())
            return name;
    }
    return "<no name>";
}

void WriteRegionExport(const char* path, const char* const* titles, const int32_t* sets, int count)
{
    TReplacementFile out;
    if (!out.Open(path))
        return;
    for (int n = 0; n < count; ++n) {
        // Null titles leave out the headings. With titles, a region set that is not loaded still
        // gets its heading, with nothing under it.
        if (titles) {
            std::fprintf(out.File(), "%s\n", titles[n]);
            std::fprintf(out.File(), "%s\n", std::string(79, '*').c_str());
        }
        if (g_RegionSets[sets[n]])
            g_RegionSets[sets[n]]->ExportSymbols(out.File());
    }
    out.Commit();
}

} // namespace

std::string CheckCubeFile()
{
    const std::vector<TCubeOffset> current = CurrentCubeOffsets();
    std::vector<TCubeOffset> stored;
    std::string message;
    std::string damage;
    if (ReadCubeRecord(&stored, &damage)) {
        // Fewer images than records: the file is left untouched. The return also guarantees that
        // the loop below stays inside current.
        if (stored.size() > current.size())
            return WithDamage(damage, kCubesDecreasedMessage);
        for (size_t i = 0; i < stored.size(); ++i)
            if (!SameOffset(stored[i], current[i])) {
                // One difference is enough for the message; UpdateCubeData lists them all.
                message = kCubesChangedMessage;
                break;
            }
    }
    if (stored.size() >= current.size())
        return WithDamage(damage, message);
    // New images enter the record; the changed ones keep their old offsets
    // there until the cubes are updated.
    std::vector<TCubeOffset> renewed = stored;
    // With 3 records stored and 5 images loaded, renewed holds the 3 stored offsets followed by
    // the current offsets of images 3 and 4.
    renewed.insert(renewed.end(), current.begin() + int64_t(stored.size()), current.end());
    // A missing file leaves stored and message empty, so the whole current list is written as the
    // first record. If the write fails, an already found change is reported in preference to the
    // write error.
    if (!WriteCubeRecord(message.empty() ? current : renewed))
        return WithDamage(damage, message.empty() ? kCubeRecordErrorMessage : message);
    return WithDamage(damage, message);
}

std::string CubeLogName(int64_t time)
{
    std::string name;
    uint64_t rest = uint64_t(time);
    do {
        // Writes the lowest four bits first as a letter from A to P, so 31 (0x1F) becomes "PB".
        // The loop body runs before the test, so a time of 0 still gives "A".
        name += char('A' + (rest & 15));
        rest >>= 4;
    } while (rest != 0 && name.size() < 16);
    return name;
}

std::string UpdateCubeData(const char* logName)
{
    std::vector<TCubeOffset> stored;
    // Needs a record from an earlier CheckCubeFile, as the old offsets exist nowhere else here.
    if (!ReadCubeRecord(&stored))
        return "No original cube info present... can't do it!";
    const std::vector<TCubeOffset> current = CurrentCubeOffsets();
    if (stored.size() > current.size())
        return kCubesDecreasedMessage;
    GameMakeFolder("logs");
    GameMakeFolder("logs\\cube_update");
    const std::string name = logName ? logName : CubeLogName(int64_t(std::time(nullptr)));
    const std::string logPath = "logs\\cube_update\\log_" + name + ".txt";
    FILE* log = GameFopen(logPath.c_str(), "wt");
    // Up to this point neither the record nor the world has changed, so a failure here can simply
    // be tried again.
    if (!log)
        return "Couldn't open logfile";
    std::fprintf(log, "--- CANDIDATE LIST\n------------------\n\n");
    std::vector<ScanShift> candidates;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (SameOffset(stored[i], current[i]))
            continue;
        // The shift is old minus new: a stored x of 10 and a current x of 7 give 3, the amount the
        // offset lost. Images beyond the end of stored are not looked at.
        candidates.push_back({int32_t(i), stored[i].x - current[i].x, stored[i].y - current[i].y});
        std::fprintf(log, "%03d index=%04d xoffset=%03d yoffset=%03d\n", int(candidates.size()), int(i),
                     candidates.back().dx, candidates.back().dy);
    }
    std::fclose(log);
    // The record is renewed before the objects move. If that fails, nothing is shifted; shifting
    // first would leave the old offsets in the file, and the next run would shift the same objects
    // again.
    if (!WriteCubeRecord(current))
        return kCubeRecordErrorMessage;
    if (!candidates.empty()) {
        CWorldObjectScan scan;
        scan.ShiftObjectsByType(candidates.data(), int32_t(candidates.size()));
    }
    return "";
}

std::string RemoveDoubleObjects()
{
    if (!g_World)
        return "";
    char text[256];
    // The scan goes through tile records alone, so it refuses to start while the world has
    // overflow entries.
    if (g_World->GetOverflowCount() > 0) {
        std::snprintf(text, sizeof text,
                      "Modifier block not empty! (%d)\n\nPlease save and load the world before removing double cubes",
                      g_World->GetOverflowCount());
        return text;
    }
    // (column, row, slot) of every entry to remove, found before any is.
    struct TDouble {
        int32_t column;
        int32_t row;
        int32_t slot;
        TileObjectEntry entry;
    };
    std::vector<TDouble> doubles;
    TileRecord tile;
    for (int32_t row = 0; row < kWorldRows; ++row)
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            if (g_World->TileSlotCount(column, row) < 2)
                continue;
            g_World->ReadTile(column, row, &tile);
            if (tile.count < 2)
                continue;
            // A deleted entry on a scanned tile stops the whole job. Nothing has been removed by
            // then, because removal waits until every tile has been scanned.
            for (int32_t p = 0; p < tile.count; ++p)
                if (EntryDeleted(tile.entries[p].b))
                    return "Procedure unfinished...\n\nFound removed object on unprocessed tile!";
            // An entry is noted when an equal one follows it, so the last of a group stays. With
            // equal entries in slots 0, 2 and 5, slots 0 and 2 are noted; the break keeps slot 0
            // from being noted twice.
            for (int32_t p = 0; p < tile.count; ++p)
                for (int32_t q = p + 1; q < tile.count; ++q)
                    if (EqualTileEntries(tile.entries[p], tile.entries[q])) {
                        doubles.push_back({column, row, p, tile.entries[p]});
                        break;
                    }
        }
    // The world position is put together from the tile's origin and the entry's place within the
    // tile.
    for (const TDouble& d : doubles)
        g_World->UpdateObjectRaw(kUpdateRemove, d.column * kTileUnits + EntryX(d.entry.a),
                                 d.row * kTileUnits + EntryY(d.entry.a), d.entry.a, d.entry.b, d.slot, true);
    std::snprintf(text, sizeof text, "%d objects have been removed", int(doubles.size()));
    return text;
}

std::string GenerateBooks()
{
    bool opened = false;
    std::vector<int32_t> ids = ReadBookIds(&opened);
    if (!opened)
        return "Could not open editor\\book_gen.txt!";
    // Besides telling the user, this keeps the modulo by ids.size() below from dividing by zero.
    if (ids.empty())
        return "No book ids in editor\\book_gen.txt!";
    if (!g_ObjectManager)
        return "";
    ShuffleBookIds(ids);
    int32_t empty = 0;
    int32_t generated = 0;
    int32_t protectedBooks = 0;
    size_t next = 0;
    for (int32_t index = g_ObjectManager->GetExternalCount() - 1; index >= 0; --index) {
        ExternalObjectInfo record;
        if (!g_ObjectManager->ReadExternalRecord(index, &record) || record.semantics.mask == -1)
            continue;
        if (!HasSemantic(record.semantics, kSemFunction) || !HasSemantic(record.semantics, kSemFunctionParameter))
            continue;
        const int kind = GetObjectSemantic(record.semantics, kSemFunction);
        const int text = GetObjectSemantic(record.semantics, kSemFunctionParameter);
        // A book generated earlier is taken again whatever its text, so a new run deals out new
        // ids. A plain book counts just when its text id is 0 or less, or the placeholder; one
        // with a real text is passed over.
        if (kind != kBookKindGenerated &&
            !(kind == kBookKindPlain && (text <= 0 || text == kBookTextPlaceholder)))
            continue;
        // Books with a story id are counted for the message but keep their kind and text.
        if (HasSemantic(record.semantics, kSemStoryId)) {
            ++protectedBooks;
            continue;
        }
        // Uses the kind read above, from before the record is turned into a generated book on the
        // next line.
        ++(kind == kBookKindPlain ? empty : generated);
        SetObjectSemantic(record.semantics, kSemFunction, kBookKindGenerated);
        SetObjectSemantic(record.semantics, kSemFunctionParameter, ids[next]);
        // Starts over at the end of the list: with 3 ids, the fourth book gets the same text as
        // the first.
        next = (next + 1) % ids.size();
        g_ObjectManager->WriteExternalRecord(index, &record);
    }
    char message[256];
    std::snprintf(message, sizeof message, "Found %d books to generate\n\n%d empty\n%d generated\n\n%d zan protected",
                  empty + generated, empty, generated, protectedBooks);
    return message;
}

std::string ExportKeyList()
{
    FILE* in = GameFopen(kExternalInfoFile, "rb");
    if (!in)
        return "Error opening dynamic\\objects.000";
    TReplacementFile out;
    if (!out.Open(kKeyListExportFile)) {
        std::fclose(in);
        return "Error opening export\\keylist.txt";
    }
    std::fprintf(out.File(), "index\tkey\tdoor\tchest\tlever\tzan\n");
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    // The file must consist of whole records; a remainder means that its layout does not match
    // kExternalRecordSize.
    if (size < 0 || size % kExternalRecordSize != 0) {
        std::fclose(in);
        return "Error - wrong filesize";
    }
    struct TKind {
        int semantic;
        const char* format;
    };
    // The tabs put the name under the heading of its kind, with five tabs in each line as in the
    // header line. The first column holds the semantic's value, not the record number, and the
    // last one the story id or -1.
    static const TKind kKinds[] = {{kSemKey, "%d\t%s\t\t\t\t%d\n"},
                                   {kSemDoor, "%d\t\t%s\t\t\t%d\n"},
                                   {kSemChest, "%d\t\t\t%s\t\t%d\n"},
                                   {kSemLever, "%d\t\t\t\t%s\t%d\n"}};
    uint8_t bytes[kExternalRecordSize];
    for (long n = 0; n < size / kExternalRecordSize; ++n) {
        if (std::fread(bytes, sizeof bytes, 1, in) != 1) {
            std::fclose(in);
            return "Error reading external object info";
        }
        const ExternalObjectInfo record = ReadExternalRecordBytes(bytes);
        const int32_t mask = record.semantics.mask;
        // The test for -1 must be there, since a mask of -1 has all bits set and would pass the
        // bit test.
        if (mask == -1 || (mask & kKeyListBits) == 0)
            continue;
        int32_t storyIndex = -1;
        const std::string name = KeyListName(record, &storyIndex);
        int value = 0;
        for (const TKind& kind : kKinds)
            if (HasSemantic(mask, kind.semantic))
                value = GetObjectSemantic(record.semantics, kind.semantic);
        if (value <= 0)
            continue;
        for (const TKind& kind : kKinds)
            if (HasSemantic(mask, kind.semantic))
                std::fprintf(out.File(), kind.format, value, name.c_str(), storyIndex);
    }
    std::fclose(in);
    if (!out.Commit())
        return "Error opening export\\keylist.txt";
    return "";
}

void ExportRegions()
{
    static const char* const kTitles[] = {"Monster regions", "Treasure regions", "Music regions",
                                          "Reverb regions",  "Dungeon regions",  "Trap regions"};
    static const int32_t kSets[] = {kRegionMonster, kRegionTreasure, kRegionMusic,
                                    kRegionReverb,  kRegionDungeon,  kRegionTraps};
    WriteRegionExport(kRegionExportFile, kTitles, kSets, 6);
    // Local copies give the one-element arrays that the helper takes by pointer. These two files
    // repeat sets of the combined export, without headings.
    const int32_t reverb = kRegionReverb;
    const int32_t music = kRegionMusic;
    WriteRegionExport(kReverbRegionExportFile, nullptr, &reverb, 1);
    WriteRegionExport(kMusicRegionExportFile, nullptr, &music, 1);
}

// Reads two numbers split by other characters, so "120, 85" gives 120 and 85. The text is expected
// to begin with the digits of x. When no second number follows, the result is false with *x
// already written and *y untouched; a null text leaves both alone.
bool ParseTeleportPosition(const char* text, int32_t* x, int32_t* y)
{
    if (!text)
        return false;
    const char* at = text;
    *x = int32_t(std::strtol(at, nullptr, 10));
    // Past the digits at the start, then past everything that is no digit.
    while (std::isdigit(static_cast<unsigned char>(*at)))
        ++at;
    while (*at && !std::isdigit(static_cast<unsigned char>(*at)))
        ++at;
    if (!*at)
        return false;
    *y = int32_t(std::strtol(at, nullptr, 10));
    return true;
}

std::string MapItemText(int32_t n)
{
    const char* suffix = "th";
    switch (n % 10) {
    case 1: suffix = "st"; break;
    case 2: suffix = "nd"; break;
    case 3: suffix = "rd"; break;
    default: break;
    }
    return std::to_string(n) + suffix + " map";
}

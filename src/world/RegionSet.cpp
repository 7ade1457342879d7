/*
 * Keeps numbered map regions as rings of points and answers which of them holds a given point.
 * Each region sits in a slot with a polygon beside it, and an index sorted by area and a table of
 * records are derived from these, so a change to a ring has to end in RebuildIndex. A region's
 * number is its slot, which is why deleting one empties the slot and leaves the others where they
 * are. Regions arrive from a file, from points drawn between BeginRegion and FinishRegion, or by
 * import. A damaged file ends the program, while one that can't be opened only gives a warning or
 * a failure result.
 */
#include "world/RegionSet.h"
#include "core/FileUtils.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "core/ReplacementFile.h"
#include "core/SaveStream.h"
#include "core/StoryExport.h"
#include "graphics/DrawCommands.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"
#include "world/MapManager.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr char kRegionSetHeader[] = "Keltaron RegionsV1.0"; // 21 bytes with its zero
// Two doubles of 8 bytes each, then 8 bytes that reading ignores and writing fills with zeros. The
// size also serves to check a point count against the bytes left in the file.
constexpr int32_t kPointRecord = 24;
// Bounds the search in RandomPointInside, which might otherwise never end for a very thin polygon.
constexpr int32_t kRandomTries = 10000;
constexpr int32_t kTile = 64;

// The tag is the string stored in the file after the header; the word appears only in the message
// about a file of the wrong type.
struct TRegionTag {
    const char* tag;
    const char* word;
};
// By region type.
constexpr TRegionTag kRegionTags[kRegionTypeCount] = {
    {"StoryV1.0", "story"},       {"MusicV1.0", "music"},     {"ReverbV1.0", "reverb"},
    {"TreasureV1.0", "treasure"}, {"MonsterV1.0", "monster"}, {"TeleportV1.0", "teleport"},
    {"DungeonV1.0", "dungeon"},   {"TrapsV1.0", "traps"},
};

[[noreturn]] void ReadFailed()
{
    FatalError("Error reading regions");
}

// Does not return on a short read, so callers use the value without a test of their own.
int32_t ReadInt(FILE* file, const char* failure)
{
    int32_t value = 0;
    if (!ReadLE32(file, value))
        FatalError("%s", failure);
    return value;
}

double GetDouble(const uint8_t* bytes)
{
    // Each half goes through uint32_t before it is widened. Without that, a low word with its top
    // bit set would be sign-extended and fill the high half with ones. For 1.0 the low word is 0
    // and the high word is 0x3FF00000.
    const uint64_t bits = uint64_t(uint32_t(GetLE32(bytes))) | uint64_t(uint32_t(GetLE32(bytes + 4))) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutDouble(uint8_t* bytes, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLE32(bytes, int32_t(uint32_t(bits)));
    PutLE32(bytes + 4, int32_t(uint32_t(bits >> 32)));
}

// Whether both coordinates are numbers; a region's point is then moved into
// the world where it lies outside (see ClampIntoWorld).
bool FiniteNumbers(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// Moves the point onto the world's last unit; the polygons keep int32
// corners. True when it was outside.
bool ClampIntoWorld(TRingPoint& point)
{
    // Both numbers must be finite before this call, since clamp does not bring NaN into range;
    // Read ensures it by passing FiniteNumbers to ReadPoints.
    const double x = std::clamp(point.x, 0.0, double(kWorldWidth - 1));
    const double y = std::clamp(point.y, 0.0, double(kWorldHeight - 1));
    const bool moved = x != point.x || y != point.y;
    point.x = x;
    point.y = y;
    return moved;
}

// Whether a point of a map piece converts to int32 (pieces are placed later).
bool WholeNumberPoint(double x, double y)
{
    constexpr double kLimit = 2147483647.0;
    // NaN fails every comparison and is refused too. A fraction is let through and is cut off when
    // the point is converted.
    return x >= -kLimit && x <= kLimit && y >= -kLimit && y <= kLimit;
}

// P points of 24 bytes, appended in file order; a count beyond the file, a
// short read or a point that `fits` refuses (NaN included) ends the program
// with the message.
void ReadPoints(FILE* file, int32_t count, std::vector<TRingPoint>& points, const char* failure,
                bool (*fits)(double x, double y))
{
    // Tested before the resize, so that a damaged count can't ask for a huge allocation. The
    // product is taken in 64 bits: 100,000,000 points need 2,400,000,000 bytes, which an int32
    // can't hold.
    if (count < 0 || int64_t(count) * kPointRecord > BytesLeftInFile(file))
        FatalError("%s", failure);
    points.resize(size_t(count));
    for (TRingPoint& point : points) {
        uint8_t bytes[kPointRecord];
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
            FatalError("%s", failure);
        // The link stays null here, because the caller links the ring once the points have their
        // final places.
        point = {GetDouble(bytes), GetDouble(bytes + 8), nullptr};
        if (!fits(point.x, point.y))
            FatalError("%s", failure);
    }
}

// The points from the anchor on round the ring, as the files keep them.
void WritePoints(FILE* file, const CRegion& region)
{
    WriteLE32(file, int32_t(region.points.size()));
    // The walk follows the next links, not the vector order, so LinkRing must have run since the
    // last change to the points. With an empty ring the loop never touches the anchor.
    const TRingPoint* anchor = region.Anchor();
    const TRingPoint* point = anchor;
    for (size_t i = 0; i < region.points.size(); ++i, point = point->next) {
        uint8_t bytes[kPointRecord] = {};
        PutDouble(bytes, point->x);
        PutDouble(bytes + 8, point->y);
        std::fwrite(bytes, 1, sizeof bytes, file);
    }
}

// The ring's vertices as integers, from the first point.
std::vector<int32_t> Vertices(const CRegion& region)
{
    std::vector<int32_t> vertices;
    const TRingPoint* anchor = region.Anchor();
    if (!anchor)
        return vertices;
    // Starting behind the anchor gives the same order as the points vector, with the anchor last.
    // Coordinates lose their fraction here.
    const TRingPoint* point = anchor->next;
    for (size_t i = 0; i < region.points.size(); ++i, point = point->next) {
        vertices.push_back(int32_t(point->x));
        vertices.push_back(int32_t(point->y));
    }
    return vertices;
}

// Only adds a command to the draw list; the coordinates are already relative to the view.
void QueueLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    const int32_t values[5] = {x1, y1, x2, y2, colour};
    g_DrawCommandList.Add(kDrawLine, values);
}

// By region type; the teleport set has no file.
constexpr const char* kRegionFiles[kRegionTypeCount] = {
    "region.000", "region.001", "region.004", "region.003", "region.002", nullptr, "region.005", "region.006",
};

} // namespace

// Owned by this table. An entry is null until LoadRegionSet fills it and again after
// FreeRegionSets, so users have to test it.
CRegionSet* g_RegionSets[kRegionTypeCount] = {};

// Replaces the set of one type with what its file holds. The file numbers don't follow the type
// numbers: type 2 reads region.004 and type 4 reads region.002. If the file can't be opened, the
// entry still holds a new, empty set. Pointers into the old set are invalid afterwards.
void LoadRegionSet(int32_t type)
{
    if (type < 0 || type >= kRegionTypeCount || !kRegionFiles[type])
        return;
    char path[512];
    std::snprintf(path, sizeof path, "%s%s", g_MapManager.RegionFolder(), kRegionFiles[type]);
    delete g_RegionSets[type];
    g_RegionSets[type] = new CRegionSet(type);
    g_RegionSets[type]->Load(path);
}

void InstallRegionStoryExport()
{
    // The set is looked up when the export runs, not when it is installed, so sets loaded or
    // replaced later are the ones exported.
    g_StoryExporters.regionSymbols = [](FILE* file) {
        if (g_RegionSets[kRegionStory])
            g_RegionSets[kRegionStory]->ExportSymbols(file);
    };
}

void FreeRegionSets()
{
    for (CRegionSet*& set : g_RegionSets) {
        delete set;
        // The null lets the story export skip a freed set and makes a second call harmless.
        set = nullptr;
    }
}

// Each point links to the following element and the last one to the first. The links are addresses
// inside the vector, so any insertion, removal or copy of the points calls for a new LinkRing.
// Moving the whole vector keeps them valid, since its storage moves along. An empty ring skips the
// loop and with it the division by zero.
void CRegion::LinkRing()
{
    for (size_t i = 0; i < points.size(); ++i)
        points[i].next = &points[(i + 1) % points.size()];
}

CRegionSet::CRegionSet(int32_t type) : m_type(type) {}

CRegionSet::~CRegionSet() = default;

void CRegionSet::Clear()
{
    m_drawn.clear();
    m_regions.clear();
    m_polygons.clear();
    m_areaIndex.clear();
    m_records.clear();
    m_marks.clear();
    m_drawing = 0;
}

// --- Queries ---

int32_t CRegionSet::Contains(int32_t n, int32_t x, int32_t y, int32_t map) const
{
    // A region answers only for its own map, so the same coordinates on another map give 0.
    if (!Present(n) || m_regions[size_t(n)].map != map)
        return 0;
    return m_polygons[size_t(n)]->IsInside(x, y);
}

// Goes by region number, so where regions overlap the lowest number wins. To find the next one,
// pass the last answer plus one as the start.
int32_t CRegionSet::FindRegionAt(int32_t x, int32_t y, int32_t map, int32_t first) const
{
    for (int32_t n = std::max(first, 0); n < Count(); ++n)
        if (Contains(n, x, y, map))
            return n;
    return -1;
}

// Goes through the area index, so where regions overlap the smallest wins. If region 0 has key 800
// and region 1 has key 200, a point inside both gives 1 here but 0 from FindRegionAt. The start
// value is a position in that index, while the answer is a region number. Deleted regions have key
// 0 and come early, but Contains turns them down.
int32_t CRegionSet::FindPartAt(int32_t x, int32_t y, int32_t map, int32_t first) const
{
    for (size_t i = size_t(std::max(first, 0)); i < m_areaIndex.size(); ++i)
        if (Contains(m_areaIndex[i].region, x, y, map))
            return m_areaIndex[i].region;
    return -1;
}

// The polygon stays owned by the set. Editing, replacing or deleting the region destroys it, so
// the pointer should not be kept across such calls.
const CFastPoly* CRegionSet::GetRegion(int32_t n) const
{
    return n >= 0 && n < Count() ? m_polygons[size_t(n)].get() : nullptr;
}

// Ignores case and returns the lowest matching number. A null name matches nothing.
int32_t CRegionSet::FindByName(const char* name) const
{
    for (int32_t n = 0; n < Count(); ++n)
        if (Present(n) && name && strcasecmp(m_regions[size_t(n)].name.c_str(), name) == 0)
            return n;
    return -1;
}

// The key RebuildIndex stored for sorting. A result of 0 can mean a deleted region, a number that
// isn't in the index or a polygon without area.
int32_t CRegionSet::GetAreaKey(int32_t n) const
{
    for (const TAreaEntry& entry : m_areaIndex)
        if (entry.region == n)
            return entry.key;
    return 0;
}

// --- Marks ---

int32_t CRegionSet::Mark(int32_t id)
{
    // Duplicates are kept: an id marked twice takes two calls of Unmark before IsMarked answers 0.
    m_marks.push_back(id);
    return MarkCount();
}

int32_t CRegionSet::IsMarked(int32_t id) const
{
    return std::find(m_marks.begin(), m_marks.end(), id) != m_marks.end() ? 1 : 0;
}

void CRegionSet::Unmark(int32_t id)
{
    const auto found = std::find(m_marks.begin(), m_marks.end(), id);
    if (found != m_marks.end())
        m_marks.erase(found);
}

// Writes the count and then the ids, both as little-endian 32-bit values. With no marks the array
// is left out altogether, which LoadMarks matches by returning early on a count of 0.
void CRegionSet::SaveMarks()
{
    uint8_t count[4];
    PutLE32(count, MarkCount());
    g_SaveStream.Write(count, sizeof count);
    if (!m_marks.empty()) {
        std::vector<uint8_t> ids(m_marks.size() * 4);
        for (size_t i = 0; i < m_marks.size(); ++i)
            PutLE32(&ids[i * 4], m_marks[i]);
        g_SaveStream.WriteArray(ids.data(), MarkCount(), 4);
    }
}

void CRegionSet::LoadMarks()
{
    m_marks.clear();
    uint8_t bytes[4] = {};
    g_SaveStream.Read(bytes, sizeof bytes);
    const int32_t count = GetLE32(bytes);
    if (count <= 0)
        return;
    // ReadArray supplies the block and this method releases it. If the block stays null, the loop
    // is skipped and the set ends up without marks.
    void* block = nullptr;
    g_SaveStream.ReadArray(&block, count, 4);
    const auto* ids = static_cast<const uint8_t*>(block);
    for (int32_t i = 0; ids && i < count; ++i)
        m_marks.push_back(GetLE32(ids + size_t(i) * 4));
    MemFree(block);
}

// --- Files ---

void CRegionSet::Load(const char* path)
{
    // Closed also when a damaged file ends the program.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(GameFopen(path, "rb"), std::fclose);
    // The return comes before Read, which does the clearing, so the set keeps its former content
    // when the file can't be opened.
    if (!file) {
        Warning("Can't open %s for reading", path);
        return;
    }
    Read(file.get(), path);
}

bool CRegionSet::Save(const char* path)
{
    // Through a temporary file: a file that cannot be written stays whole.
    TReplacementFile file;
    if (!file.Open(path)) {
        Warning("Can't open %s for writing", path);
        return false;
    }
    Write(file.File());
    // The target is replaced only by a successful Commit; returning without one leaves the former
    // file in place.
    if (file.Commit())
        return true;
    Warning("Can't open %s for writing", path);
    return false;
}

// Accepts two layouts: one with a header, a type tag and a map number in each record, and an older
// one that starts directly with the region count. In both, a deleted region consists of its fixed
// fields alone.
void CRegionSet::Read(FILE* file, const char* fileName)
{
    Clear();
    const long start = std::ftell(file);
    char header[sizeof kRegionSetHeader];
    const bool current =
        std::fread(header, 1, sizeof header, file) == sizeof header && std::memcmp(header, kRegionSetHeader, sizeof kRegionSetHeader) == 0;
    if (current) {
        const int32_t length = ReadInt(file, "Error reading regions");
        if (length < 0 || length > BytesLeftInFile(file))
            ReadFailed();
        std::string tag(size_t(length), '\0');
        if (length > 0 && std::fread(tag.data(), 1, size_t(length), file) != size_t(length))
            ReadFailed();
        // Only a tag known to belong to another type ends the program; a tag that isn't in the
        // table is accepted.
        for (int32_t type = 0; type < kRegionTypeCount; ++type)
            if (std::strcmp(tag.c_str(), kRegionTags[type].tag) == 0 && type != m_type)
                FatalError("Regiontype desired does not match (%s)", kRegionTags[type].word);
    } else {
        // Without the header, the bytes just read were already the count and the first records, so
        // reading starts over from where the file stood.
        std::fseek(file, start, SEEK_SET);
    }

    const int32_t count = ReadInt(file, "Error reading regions");
    // The fixed fields are four 32-bit values, or three without the map number. As no record can
    // be shorter, this gives a lower limit for the bytes that the count needs.
    const int32_t recordSize = current ? 16 : 12;
    if (count < 0 || int64_t(count) * recordSize > BytesLeftInFile(file))
        ReadFailed();
    m_regions.resize(size_t(count));
    m_polygons.resize(size_t(count));
    for (int32_t n = 0; n < count; ++n) {
        CRegion& region = m_regions[size_t(n)];
        // The first two fields are read only to get past them; Write stores zeros there.
        ReadInt(file, "Error reading regions");
        ReadInt(file, "Error reading regions");
        region.deleted = ReadInt(file, "Error reading regions") != 0 ? 1 : 0;
        // Regions from the older layout get map -1, so Contains matches them only when asked for
        // map -1.
        region.map = current ? ReadInt(file, "Error reading regions") : -1;
        if (region.deleted)
            continue;
        const int32_t length = ReadInt(file, "Error reading regions");
        if (length < 0 || int64_t(length) + 1 > BytesLeftInFile(file))
            ReadFailed();
        // One byte more than the stored length is read, because the length counts the name's zero
        // but not the spare byte. For "Gate" the length is 5 and 6 bytes follow. Assigning from
        // c_str cuts the name at its first zero.
        std::string name(size_t(length) + 1, '\0');
        if (std::fread(name.data(), 1, name.size(), file) != name.size())
            ReadFailed();
        region.name.assign(name.c_str());
        ReadPoints(file, ReadInt(file, "Error reading regions"), region.points, "Error reading regions", FiniteNumbers);
        bool moved = false;
        // The call stands before the old flag on purpose: the other way round, the first moved
        // point would stop the remaining ones from being clamped.
        for (TRingPoint& point : region.points)
            moved = ClampIntoWorld(point) || moved;
        if (moved)
            Warning("%s: a point of region %d (%s) lies outside the world; it is moved to the world's edge",
                    fileName ? fileName : "regions", int(n), region.name.c_str());
        // Only now do the points have their final places and values, which both the links and the
        // polygon depend on.
        region.LinkRing();
        m_polygons[size_t(n)] = std::make_unique<CFastPoly>(region.Anchor());
    }
    RebuildIndex();
}

// Deleted regions are written too, as their four fixed fields, so that every region keeps its
// number when the file is loaded again.
void CRegionSet::Write(FILE* file) const
{
    if (m_type < 0 || m_type >= kRegionTypeCount)
        FatalError("Region type %d is unknown", m_type);
    const char* tag = kRegionTags[m_type].tag;
    std::fwrite(kRegionSetHeader, 1, sizeof kRegionSetHeader, file);
    // The length includes the tag's zero, so "StoryV1.0" is stored with length 10.
    WriteLE32(file, int32_t(std::strlen(tag) + 1));
    std::fwrite(tag, 1, std::strlen(tag) + 1, file);
    WriteLE32(file, Count());
    for (const CRegion& region : m_regions) {
        for (int32_t value : {0, 0, region.deleted, region.map})
            WriteLE32(file, value);
        if (region.deleted)
            continue;
        WriteLE32(file, int32_t(region.name.size() + 1));
        // The name, its zero and one spare byte.
        std::fwrite(region.name.c_str(), 1, region.name.size() + 1, file);
        std::fputc(0, file);
        WritePoints(file, region);
    }
}

int32_t CRegionSet::ExportSymbols(FILE* file) const
{
    for (int32_t n = 0; n < Count(); ++n) {
        if (!Present(n))
            continue;
        char identifier[256];
        std::snprintf(identifier, sizeof identifier, "%s", m_regions[size_t(n)].name.c_str());
        MakeIdentifier(identifier);
        // The slot number goes into the exported text, where region 3 becomes (7,3,0,0). Text
        // exported earlier therefore fits only as long as regions keep their slots. Names longer
        // than 255 characters have been cut before this.
        std::fprintf(file, "object {REGION_%s,7,(7,%d,0,0)}\n", identifier, n);
    }
    return Count();
}

// --- Building ---

void CRegionSet::BeginRegion()
{
    m_drawn.clear();
    m_drawing = 1;
}

// The first point after a finished or abandoned drawing starts a new one by itself, so old points
// never mix with new ones. Returns the number of points so far.
int32_t CRegionSet::AddPoint(int32_t x, int32_t y)
{
    if (!m_drawing)
        BeginRegion();
    m_drawn.push_back(x);
    m_drawn.push_back(y);
    return DrawnCount();
}

CRegion CRegionSet::DrawnRing() const
{
    CRegion region;
    for (size_t i = 0; i + 1 < m_drawn.size(); i += 2)
        region.points.push_back({double(m_drawn[i]), double(m_drawn[i + 1]), nullptr});
    region.LinkRing();
    return region;
}

// The first deleted slot, or Count() when there is none, which tells Install to append.
int32_t CRegionSet::FreeSlot() const
{
    for (int32_t n = 0; n < Count(); ++n)
        if (m_regions[size_t(n)].deleted)
            return n;
    return Count();
}

// Expects a linked ring and a slot from 0 to Count(). Regions and polygons grow together, because
// the same number indexes both. The polygon is built from the stored region, after the move, and
// not from the parameter.
void CRegionSet::Install(int32_t slot, CRegion&& region)
{
    if (slot == Count()) {
        m_regions.emplace_back();
        m_polygons.emplace_back();
    }
    m_regions[size_t(slot)] = std::move(region);
    m_polygons[size_t(slot)] = std::make_unique<CFastPoly>(m_regions[size_t(slot)].Anchor());
    RebuildIndex();
}

// Turns the drawn points into a region of the current map and returns its slot. It may reuse the
// number of a deleted region. With fewer than two points the drawing is dropped and the answer is
// -1.
int32_t CRegionSet::FinishRegion()
{
    if (!m_drawing)
        return -1;
    if (DrawnCount() < 2) {
        m_drawing = 0;
        return -1;
    }
    CRegion region = DrawnRing();
    const int32_t slot = FreeSlot();
    char name[32];
    std::snprintf(name, sizeof name, "Region %d", slot);
    region.name = name;
    region.map = g_MapManager.GetCurrentMap();
    Install(slot, std::move(region));
    m_drawing = 0;
    return slot;
}

// Takes x and y in turn, so `points` must hold twice `count` values. Unlike FinishRegion it always
// appends, even when deleted slots are free, so regions added in sequence get consecutive numbers.
// A nonzero `third` adds the region as deleted, which still uses up a number.
int32_t CRegionSet::AddRegion(const double* points, int32_t count, int32_t, int32_t third, int32_t map)
{
    CRegion region;
    for (int32_t i = 0; i < count; ++i)
        region.points.push_back({points[2 * i], points[2 * i + 1], nullptr});
    region.LinkRing();
    region.deleted = third != 0 ? 1 : 0;
    region.map = map;
    const int32_t slot = Count();
    Install(slot, std::move(region));
    return slot;
}

void CRegionSet::DeleteRegion(int32_t n)
{
    if (n < 0 || n >= Count())
        return;
    CRegion& region = m_regions[size_t(n)];
    region.points.clear();
    region.name.clear();
    region.deleted = 1;
    m_polygons[size_t(n)].reset();
    // Clearing the points leaves the record with an outdated anchor and the index with an outdated
    // key; this renews both.
    RebuildIndex();
}

// Needs no rebuild, since neither the index nor the records hold the name.
void CRegionSet::SetName(int32_t n, const char* name)
{
    if (Present(n))
        m_regions[size_t(n)].name = name ? name : "";
}

// Adds a copy under the current map, whatever map the record names. Returns 0 without a change if
// a live region already has the name, ignoring case.
int32_t CRegionSet::ImportRegion(const CRegion& record)
{
    int32_t slot = -1;
    for (int32_t n = 0; n < Count(); ++n) {
        const CRegion& region = m_regions[size_t(n)];
        if (!region.deleted && strcasecmp(region.name.c_str(), record.name.c_str()) == 0)
            return 0;
        // The free slot is only remembered and the search goes on, because a region of the same
        // name may sit in a later slot.
        if (region.deleted && slot < 0)
            slot = n;
    }
    if (slot < 0)
        slot = Count();
    CRegion copy;
    copy.name = record.name;
    copy.map = g_MapManager.GetCurrentMap();
    if (const TRingPoint* anchor = record.Anchor()) {
        const TRingPoint* point = anchor->next;
        // The points are copied without their links, which lead into the record's own vector;
        // LinkRing makes new ones for the copy.
        for (size_t i = 0; i < record.points.size(); ++i, point = point->next)
            copy.points.push_back({point->x, point->y, nullptr});
    }
    copy.LinkRing();
    Install(slot, std::move(copy));
    return 1;
}

// --- Outline edits ---

size_t CRegionSet::VertexSlot(const CRegion& region, int32_t i)
{
    const size_t count = region.points.size();
    // Vertex 0 is the anchor, which is kept last in the vector. With 4 points, vertex 0 is at slot
    // 3 and vertex 1 at slot 0. Adding count - 1 avoids an unsigned result below zero. The ring
    // must not be empty.
    return (size_t(i) + count - 1) % count;
}

// Has to follow every outline edit: an insertion may move the points in memory, which breaks the
// links and the anchors in the records, and any edit can change the area that orders the index.
void CRegionSet::RenewPolygon(int32_t n)
{
    CRegion& region = m_regions[size_t(n)];
    region.LinkRing();
    m_polygons[size_t(n)] = std::make_unique<CFastPoly>(region.Anchor());
    RebuildIndex();
}

bool CRegionSet::MoveRegion(int32_t n, int32_t dx, int32_t dy)
{
    if (!Present(n))
        return false;
    for (TRingPoint& point : m_regions[size_t(n)].points) {
        point.x += dx;
        point.y += dy;
    }
    RenewPolygon(n);
    return true;
}

bool CRegionSet::InsertVertex(int32_t n, int32_t i, int32_t x, int32_t y)
{
    if (!Present(n) || i < 0 || i >= VertexCount(n))
        return false;
    // Vertex i sits at slot i - 1 (the anchor at the end), so the point
    // after it goes to slot i; after the anchor that is the front.
    std::vector<TRingPoint>& points = m_regions[size_t(n)].points;
    // With points B, C, D, A, where A is the anchor, inserting after vertex 2 (C) gives B, C, X,
    // D, A. The new point becomes vertex i + 1 and later vertices move up by one.
    points.insert(points.begin() + i, TRingPoint{double(x), double(y), nullptr});
    RenewPolygon(n);
    return true;
}

bool CRegionSet::DeleteVertex(int32_t n, int32_t i)
{
    // A ring of three vertices is refused, so this edit always leaves at least a triangle.
    if (!Present(n) || i < 0 || i >= VertexCount(n) || VertexCount(n) <= 3)
        return false;
    std::vector<TRingPoint>& points = m_regions[size_t(n)].points;
    // With points B, C, D, A, removing vertex 0 takes A from the end. The rotation then gives C,
    // D, B, so B is the new anchor and the order round the ring is unchanged.
    points.erase(points.begin() + std::ptrdiff_t(VertexSlot(m_regions[size_t(n)], i)));
    // Without its anchor the ring's next point becomes the anchor.
    if (i == 0)
        std::rotate(points.begin(), points.begin() + 1, points.end());
    RenewPolygon(n);
    return true;
}

bool CRegionSet::MoveVertex(int32_t n, int32_t i, int32_t dx, int32_t dy)
{
    if (!Present(n) || i < 0 || i >= VertexCount(n))
        return false;
    TRingPoint& point = m_regions[size_t(n)].points[VertexSlot(m_regions[size_t(n)], i)];
    point.x += dx;
    point.y += dy;
    RenewPolygon(n);
    return true;
}

bool CRegionSet::VertexAt(int32_t n, int32_t i, double* x, double* y) const
{
    // The edits ask for a live region, while this only asks for a number in range. Both outputs
    // stay untouched when the answer is false.
    if (n < 0 || n >= Count() || i < 0 || i >= VertexCount(n))
        return false;
    const TRingPoint& point = At(n).points[VertexSlot(At(n), i)];
    *x = point.x;
    *y = point.y;
    return true;
}

void CRegionSet::RebuildIndex()
{
    m_areaIndex.clear();
    for (int32_t n = 0; n < Count(); ++n) {
        const CFastPoly* polygon = m_polygons[size_t(n)].get();
        const int64_t area = Present(n) && polygon ? polygon->DoubleArea() : 0;
        // The area is capped in 64 bits before it is narrowed, so 3,000,000,000 is stored as
        // 2147483647 instead of turning negative and sorting first.
        m_areaIndex.push_back({int32_t(std::min<int64_t>(area, INT32_MAX)), n});
    }
    // The stable sort keeps regions with equal keys in the order of their numbers, so FindPartAt
    // gives the lower number among equals.
    std::stable_sort(m_areaIndex.begin(), m_areaIndex.end(),
                     [](const TAreaEntry& a, const TAreaEntry& b) { return a.key < b.key; });
    RefreshRecords();
}

// The records hold anchor pointers into the regions' points and have to be renewed whenever those
// points may have moved.
void CRegionSet::RefreshRecords()
{
    m_records.clear();
    for (const CRegion& region : m_regions)
        m_records.push_back({region.Anchor(), 0, region.deleted, region.map});
}

// --- Drawing and tools ---

void CRegionSet::DrawPoints(int32_t viewX, int32_t viewY) const
{
    const int32_t count = DrawnCount();
    if (count < 2)
        return;
    for (int32_t i = 0; i < count; ++i) {
        // The remainder leads the last line back to the first point, so an unfinished drawing
        // already appears closed.
        const int32_t k = (i + 1) % count;
        QueueLine(m_drawn[size_t(2 * i)] - viewX, m_drawn[size_t(2 * i + 1)] - viewY, m_drawn[size_t(2 * k)] - viewX,
                  m_drawn[size_t(2 * k + 1)] - viewY, 0x7fff);
    }
}

void CRegionSet::DrawDebug(int32_t viewX, int32_t viewY) const
{
    for (int32_t n = 0; n < Count(); ++n) {
        if (!Present(n))
            continue;
        const std::vector<int32_t> v = Vertices(m_regions[size_t(n)]);
        const size_t count = v.size() / 2;
        for (size_t i = 0; i < count; ++i) {
            const size_t k = (i + 1) % count;
            QueueLine(v[2 * i] - viewX, v[2 * i + 1] - viewY, v[2 * k] - viewX, v[2 * k + 1] - viewY, 63);
        }
    }
}

void CRegionSet::DrawRegionOutline(int32_t n, int32_t viewX, int32_t viewY, int32_t colour) const
{
    // The drawing function is a pointer that may be null; in that case no outline appears.
    if (!Present(n) || !DllVorskedGlowDrawQuad)
        return;
    const CFastPoly& polygon = *m_polygons[size_t(n)];
    // Skips regions whose bounding box lies wholly off the screen, before the vertices are copied.
    if (polygon.Count() == 0 || polygon.MaxX() < viewX || polygon.MinX() > viewX + g_ScreenWidth ||
        polygon.MaxY() < viewY || polygon.MinY() > viewY + g_ScreenHeight)
        return;
    std::vector<int32_t> v = Vertices(m_regions[size_t(n)]);
    for (size_t i = 0; i < v.size(); i += 2) {
        v[i] -= viewX;
        v[i + 1] -= viewY;
    }
    const int32_t count = int32_t(v.size() / 2);
    // Makes a quad from three vertices by using the first one twice, the second time shifted by
    // one unit in both directions.
    auto quad = [&](int32_t a, int32_t b, int32_t c) {
        DllVorskedGlowDrawQuad(v[size_t(2 * a)], v[size_t(2 * a + 1)], colour, v[size_t(2 * a)] + 1,
                               v[size_t(2 * a + 1)] + 1, colour, v[size_t(2 * b)], v[size_t(2 * b + 1)], colour,
                               v[size_t(2 * c)], v[size_t(2 * c + 1)], colour, 2);
    };
    // Each quad spans two edges, hence the step of 2, and the one after the loop closes the ring.
    // Four vertices give (0,1,2) and (2,3,0); five give (0,1,2), (2,3,4) and (3,4,0). Two vertices
    // or fewer draw nothing.
    for (int32_t k = 0; k < count - 2; k += 2)
        quad(k, k + 1, k + 2);
    if (count > 2)
        quad(count - 2, count - 1, 0);
}

// Tries random whole points in the bounding box until one falls inside the polygon. When all tries
// fail it returns 0 with x and y at the box's top left corner; for a missing or empty region it
// returns 0 and leaves them as they were.
int32_t CRegionSet::RandomPointInside(int32_t n, int32_t& x, int32_t& y) const
{
    if (!Present(n) || m_regions[size_t(n)].points.empty())
        return 0;
    const CRegion& region = m_regions[size_t(n)];
    double minX = region.points[0].x, maxX = minX, minY = region.points[0].y, maxY = minY;
    for (const TRingPoint& point : region.points) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    const int32_t left = int32_t(minX), top = int32_t(minY);
    const int32_t width = int32_t(maxX) - left, height = int32_t(maxY) - top;
    // A flat box or a polygon without a whole point inside ends the search.
    for (int32_t tries = 0; tries < kRandomTries; ++tries) {
        // A width of 0 is handled apart, because the remainder would divide by zero.
        x = left + (width > 0 ? Rand() % width : 0);
        y = top + (height > 0 ? Rand() % height : 0);
        // PointInPolygon answers 0 for a point this search accepts, unlike IsInside, where nonzero
        // counts as a hit.
        if (PointInPolygon(region.Anchor(), x, y) == 0)
            return 1;
    }
    x = left;
    y = top;
    return 0;
}

// Writes the drawn outline and the map tiles it covers: first the tile count, then the points,
// then the tiles. If the file can't be opened the drawing stays active, so the call can be
// repeated with another path.
int32_t CRegionSet::WritePiece(const char* path)
{
    if (!m_drawing)
        return 0;
    if (DrawnCount() < 2) {
        m_drawing = 0;
        return 0;
    }
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return 0;
    const CRegion ring = DrawnRing();
    const CFastPoly polygon(ring.Anchor());
    // Holds the place of the tile count, which is known only after the loop and is then written
    // over it.
    WriteLE32(file, 0);
    WritePoints(file, ring);
    int32_t tiles = 0;
    const int32_t firstColumn = polygon.MinX() / kTile, firstRow = polygon.MinY() / kTile;
    for (int32_t column = firstColumn; g_World && column <= polygon.MaxX() / kTile; ++column)
        for (int32_t row = firstRow; row < polygon.MaxY() / kTile; ++row)
            if (polygon.IsInside(column * kTile, row * kTile)) {
                // The first column and row go along with each tile, giving the writer the piece's
                // own corner to relate it to.
                g_World->WriteMapTileToDiskFile(file, column, row, firstColumn, firstRow);
                ++tiles;
            }
    std::fseek(file, 0, SEEK_SET);
    WriteLE32(file, tiles);
    std::fclose(file);
    m_drawing = 0;
    return 1;
}

// Returns 1 once the outline has been read, even if a tile then fails and ends the loop early. The
// outline goes to the caller only if `points` is given.
int32_t CRegionSet::ReadPart(const char* path, int32_t x, int32_t y, int32_t pointsOnly, CRegion* points)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(GameFopen(path, "rb"), std::fclose);
    if (!file)
        return 0;
    const int32_t tiles = ReadInt(file.get(), "Error reading region part");
    CRegion ring;
    // Read even when the caller doesn't want the outline, because the tiles start right behind it
    // in the file.
    ReadPoints(file.get(), ReadInt(file.get(), "Error reading region part"), ring.points, "Error reading region part",
               WholeNumberPoint);
    ring.LinkRing();
    // The move takes the storage along, so the links made just before stay valid in the caller's
    // region.
    if (points)
        *points = std::move(ring);
    for (int32_t i = 0; !pointsOnly && g_World && i < tiles; ++i)
        if (!g_World->ReadMapTileFromDiskFile(file.get(), x, y))
            break;
    return 1;
}

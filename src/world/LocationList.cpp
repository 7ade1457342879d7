/*
 * Keeps lists of named world points, one list per type, and moves them between memory and disk.
 * Constructing a list reads its file: Read tries the current header, then that of the second form,
 * and leaves what matches neither to ReadOldFormat, which takes it for the first form. Both older
 * forms are rewritten in the current form as soon as they are read. A slot's index is its
 * identity, used by the setters and written into the exported symbols, so clearing a name frees
 * the slot without moving its neighbours.
 */
#include "world/LocationList.h"
#include "core/FileUtils.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/ReplacementFile.h"
#include "core/StoryExport.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"
#include "world/MapManager.h"
#include "world/TileRecord.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <strings.h>

namespace {

constexpr char kHeader[] = "Keltaron LocationsV1.0"; // 23 bytes with its zero
constexpr char kSecondHeader[] = "kel location v1";   // 16 bytes with its zero
// Two int32 and the 16-byte name field: 4 + 4 + 16 = 24.
constexpr int32_t kFirstFormRecord = 24;
constexpr int32_t kFirstFormName = 16;

struct TLocationTag {
    const char* tag;
    const char* fatal;
};
// By list type.
constexpr TLocationTag kTags[] = {
    {"StoryV1.0", "LocationType desired was not story but file was story"},
    {"TrapsV1.0", "LocationType desired was not traps but file was traps"},
    {"GenerationV1.0", "LocationType desired was not generation points but file was generation points"},
};

// A name of `length` bytes (with its zero) read from the file.
bool ReadName(FILE* file, int32_t length, std::string& name)
{
    // Checked before the allocation, so a damaged length cannot ask for more memory than the file
    // has bytes left. Length 0 passes and gives an empty name.
    if (length < 0 || length > BytesLeftInFile(file))
        return false;
    std::string bytes(size_t(length), '\0');
    if (length > 0 && std::fread(bytes.data(), 1, size_t(length), file) != size_t(length))
        return false;
    // Through c_str() the name ends at its first zero, so the stored zero is dropped; a field
    // without one ends at the string's own.
    name.assign(bytes.c_str());
    return true;
}

// Moves a location read from a file onto the world's last unit when it lies
// outside: its screen position must stay within int32. True when moved.
bool ClampIntoWorld(TLocation& location)
{
    const int32_t x = std::clamp(location.x, 0, kWorldWidth - 1);
    const int32_t y = std::clamp(location.y, 0, kWorldHeight - 1);
    const bool moved = x != location.x || y != location.y;
    location.x = x;
    location.y = y;
    return moved;
}

} // namespace

CLocationList* g_LocationLists[3] = {};

CLocationList::CLocationList(int32_t type, const char* path) : m_path(path), m_type(type)
{
    // Opened for update, as Read may rewrite the file; one that does not open this way is not read
    // at all and the list stays empty.
    FILE* file = GameFopen(path, "rb+");
    if (!file) {
        Warning("Error reading %s", path);
        return;
    }
    std::fclose(file);
    Read();
}

void CLocationList::Read()
{
    m_locations.clear();
    // Closed also when a wrong file ends the program.
    std::unique_ptr<FILE, int (*)(FILE*)> file(GameFopen(m_path.c_str(), "rb"), std::fclose);
    if (!file)
        return;
    char header[sizeof kHeader];
    if (std::fread(header, 1, sizeof header, file.get()) == sizeof header &&
        std::memcmp(header, kHeader, sizeof kHeader) == 0) {
        if (!ReadCurrent(file.get())) {
            m_locations.clear();
            Warning("Error reading %s", m_path.c_str());
        }
        return;
    }
    // The header test has moved the file on by up to 23 bytes; the second form is tested from byte
    // 0 again.
    std::rewind(file.get());
    char second[sizeof kSecondHeader];
    // All 16 bytes are read but only 15 compared: the last may hold any value, and the file then
    // stands at the count.
    const bool isSecond = std::fread(second, 1, sizeof second, file.get()) == sizeof second &&
                          std::memcmp(second, kSecondHeader, sizeof kSecondHeader - 1) == 0;
    if (!isSecond) {
        file.reset();
        ReadOldFormat();
        return;
    }
    const bool read = ReadSecond(file.get());
    // Closed before Write puts a new file under the same path.
    file.reset();
    if (!read) {
        m_locations.clear();
        Warning("Error reading %s", m_path.c_str());
        return;
    }
    Write();
}

// The first form has no header to test, so its count and its sizes are all that tells a good file
// from a damaged one.
void CLocationList::ReadOldFormat()
{
    m_locations.clear();
    FILE* file = GameFopen(m_path.c_str(), "rb");
    if (!file)
        return;
    const bool read = ReadFirst(file);
    std::fclose(file);
    if (!read) {
        // A damaged file is left as it is rather than rewritten empty.
        m_locations.clear();
        Warning("Error reading %s", m_path.c_str());
        return;
    }
    Write();
}

// On false the list may hold half-read locations; Read clears them.
bool CLocationList::ReadCurrent(FILE* file)
{
    int32_t tagLength = 0;
    std::string tag;
    int32_t count = 0;
    if (!ReadLE32(file, tagLength) || !ReadName(file, tagLength, tag) || !ReadLE32(file, count))
        return false;
    // Only the tag of another list type is fatal: a traps list (type 1) that finds "StoryV1.0"
    // ends the program, while a tag outside the table is let through.
    for (int32_t type = 0; type < int32_t(std::size(kTags)); ++type)
        if (tag == kTags[type].tag && m_type != type)
            FatalError("%s", kTags[type].fatal);
    // Each record takes at least 16 bytes.
    if (count < 0 || int64_t(count) * 16 > BytesLeftInFile(file))
        return false;
    m_locations.resize(size_t(count));
    for (TLocation& location : m_locations) {
        int32_t length = 0;
        if (!ReadLE32(file, location.x) || !ReadLE32(file, location.y) || !ReadLE32(file, location.map) ||
            !ReadLE32(file, length))
            return false;
        // A negative length counts as named here and then fails in ReadName, so the whole file is
        // refused.
        location.named = length != 0;
        if (location.named && !ReadName(file, length, location.name))
            return false;
        if (location.map != -1 && g_MapManager.GetCurrentMap() == -1)
            FatalError("Location data is global - Map mode is local. Cannot continue");
    }
    MoveIntoWorld();
    return true;
}

bool CLocationList::ReadSecond(FILE* file)
{
    int32_t count = 0;
    // A record takes at least 12 bytes: x, y and the name length. This form has no map, so each
    // location keeps the default -1.
    if (!ReadLE32(file, count) || count < 0 || int64_t(count) * 12 > BytesLeftInFile(file))
        return false;
    m_locations.resize(size_t(count));
    for (TLocation& location : m_locations) {
        int32_t length = 0;
        if (!ReadLE32(file, location.x) || !ReadLE32(file, location.y) || !ReadLE32(file, length))
            return false;
        // Here a negative length means no name, where ReadCurrent refuses the file.
        location.named = length >= 1;
        if (location.named && !ReadName(file, length, location.name))
            return false;
    }
    MoveIntoWorld();
    return true;
}

bool CLocationList::ReadFirst(FILE* file)
{
    // An empty file holds no locations.
    if (BytesLeftInFile(file) == 0)
        return true;
    int32_t count = 0;
    // The product is taken in 64 bits, as a damaged count times 24 could overflow int32.
    if (!ReadLE32(file, count) || count < 0 || int64_t(count) * kFirstFormRecord > BytesLeftInFile(file))
        return false;
    m_locations.resize(size_t(count));
    for (TLocation& location : m_locations) {
        char name[kFirstFormName];
        if (!ReadLE32(file, location.x) || !ReadLE32(file, location.y) ||
            std::fread(name, 1, sizeof name, file) != sizeof name)
            return false;
        // A field whose last byte is not zero holds no name.
        location.named = name[kFirstFormName - 1] == 0;
        // The field's last byte is zero here, so the copy stops within its 16 bytes.
        if (location.named)
            location.name.assign(name);
    }
    MoveIntoWorld();
    return true;
}

void CLocationList::MoveIntoWorld()
{
    for (int32_t n = 0; n < Count(); ++n) {
        TLocation& location = m_locations[size_t(n)];
        if (ClampIntoWorld(location))
            Warning("%s: location %d (%s) lies outside the world; it is moved to the world's edge", m_path.c_str(),
                    int(n), location.named ? location.name.c_str() : "no name");
    }
}

// Without maps the locations in memory lose their map too, not just those in the file. A name
// counts its zero, so "Gate" has length 5; a named location with an empty name has length 1 and so
// stays apart from a free slot, which has 0.
bool CLocationList::WriteFile(bool withMaps)
{
    // The type picks the tag from kTags, so it is checked before the file is begun.
    if (m_type < 0 || m_type >= int32_t(std::size(kTags)))
        FatalError("Location type %d is unknown", m_type);
    // Through a temporary file: a file that cannot be written stays whole.
    TReplacementFile replacement;
    if (!replacement.Open(m_path.c_str()))
        return false;
    FILE* file = replacement.File();
    const char* tag = kTags[m_type].tag;
    std::fwrite(kHeader, 1, sizeof kHeader, file);
    WriteLE32(file, int32_t(std::strlen(tag) + 1));
    std::fwrite(tag, 1, std::strlen(tag) + 1, file);
    WriteLE32(file, Count());
    for (TLocation& location : m_locations) {
        if (!withMaps)
            location.map = -1;
        WriteLE32(file, location.x);
        WriteLE32(file, location.y);
        WriteLE32(file, location.map);
        WriteLE32(file, location.named ? int32_t(location.name.size() + 1) : 0);
        if (location.named)
            std::fwrite(location.name.c_str(), 1, location.name.size() + 1, file);
    }
    return replacement.Commit();
}

void CLocationList::Write()
{
    WriteFile(false);
}

// The symbols follow once the location file is replaced; when they fail, the new location file
// stays and the result is still false.
bool CLocationList::Save()
{
    if (!WriteFile(true))
        return false;
    char path[512];
    std::snprintf(path, sizeof path, "%s.txt", m_path.c_str());
    TReplacementFile symbols;
    if (!symbols.Open(path))
        return false;
    ExportSymbols(symbols.File());
    return symbols.Commit();
}

// The number in a line is the slot's index. Free slots are counted on their own: with slots 2 and
// 5 free, slot 2 starts out as "Free0" and slot 5 as "Free1".
void CLocationList::ExportSymbols(FILE* file) const
{
    int32_t free = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TLocation& location = m_locations[size_t(i)];
        std::string identifier = location.named ? location.name : "Free" + std::to_string(free++);
        MakeIdentifier(identifier.data());
        std::fprintf(file, "object {LOCATION_%s,8,(8,%d,0,0)}\n", identifier.c_str(), i);
    }
}

// Takes the free slot with the highest index, or appends one: with slots 1 and 3 of five free, 3
// is used. A null name leaves the slot free, so the next Add takes it again.
int32_t CLocationList::Add(int32_t x, int32_t y, const char* name)
{
    int32_t slot = Count() - 1;
    while (slot >= 0 && m_locations[size_t(slot)].named)
        --slot;
    if (slot < 0) {
        slot = Count();
        m_locations.emplace_back();
    }
    TLocation& location = m_locations[size_t(slot)];
    location.x = x;
    location.y = y;
    location.map = g_MapManager.GetCurrentMap();
    location.named = name != nullptr;
    location.name = name ? name : "";
    return slot;
}

// The slot stays, with its position and map, so the indexes behind it do not shift; Add may reuse
// it.
void CLocationList::ClearName(int32_t n)
{
    if (n < 0 || n >= Count())
        return;
    m_locations[size_t(n)].named = false;
    m_locations[size_t(n)].name.clear();
}

void CLocationList::SetPosition(int32_t n, int32_t x, int32_t y)
{
    if (n < 0 || n >= Count())
        return;
    m_locations[size_t(n)].x = x;
    m_locations[size_t(n)].y = y;
}

// A null name still marks the slot as named, with an empty name; only ClearName frees it.
void CLocationList::SetName(int32_t n, const char* name)
{
    if (n < 0 || n >= Count())
        return;
    m_locations[size_t(n)].named = true;
    m_locations[size_t(n)].name = name ? name : "";
}

// The first match wins, without regard to case; free slots are skipped.
int32_t CLocationList::Find(const char* name) const
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (m_locations[size_t(i)].named && strcasecmp(m_locations[size_t(i)].name.c_str(), name) == 0)
            return i;
    return -1;
}

// Snaps x to the nearest multiple of 32 and y to the middle of its 32-pixel row; n must be a valid
// index. Since d is a multiple of 32, adding and subtracting it leaves x simply rounded down. With
// the view at 0,0, the point 100,70 gives d = 64 and e = 96, so 96,80; at x = 120 the rest 24 is
// above 16 and the result is 128,80.
void CLocationList::GetScreenPosition(int32_t& x, int32_t& y, int32_t viewX, int32_t viewY, int32_t n) const
{
    const TLocation& location = m_locations[size_t(n)];
    const int32_t d = (location.y / 32) * 32;
    int32_t e = ((location.x + d) / 32) * 32 - d;
    if (location.x % 32 > 16)
        e += 32;
    x = e - viewX;
    y = d - viewY + 16;
}

// A name shows only while its point lies in the view, even if the text would reach in from
// outside.
void CLocationList::DrawNames(int32_t viewX, int32_t viewY) const
{
    for (const TLocation& location : m_locations)
        if (location.named && location.x >= viewX && location.x < viewX + g_ScreenWidth && location.y >= viewY &&
            location.y < viewY + g_ScreenHeight)
            ScreenPrintf(location.x - viewX, location.y - viewY, "%s", location.name.c_str());
}

// Names follow the index, so slot 3 becomes "_L3"; free slots stay free.
void CLocationList::NumberNames()
{
    for (int32_t i = 0; i < Count(); ++i)
        if (m_locations[size_t(i)].named) {
            char name[32];
            std::snprintf(name, sizeof name, "_L%d", i);
            m_locations[size_t(i)].name = name;
        }
}

// The old list is deleted, so pointers to it end here. The new one is set even when its file could
// not be read, and is then empty.
void LoadLocationList(int32_t type)
{
    if (type < 0 || type >= int32_t(std::size(g_LocationLists)))
        return;
    char path[512];
    std::snprintf(path, sizeof path, "%slocation.%03d", g_MapManager.LocationFolder(), type);
    delete g_LocationLists[type];
    g_LocationLists[type] = new CLocationList(type, path);
}

void InstallLocationStoryExport()
{
    // The list is looked up when the export runs, so a list loaded after this call is the one
    // exported.
    g_StoryExporters.locationSymbols = [](FILE* file) {
        if (g_LocationLists[kLocationStory])
            g_LocationLists[kLocationStory]->ExportSymbols(file);
    };
}

void FreeLocationLists()
{
    // Set to null so that the story export and a second call find no list.
    for (CLocationList*& list : g_LocationLists) {
        delete list;
        list = nullptr;
    }
}

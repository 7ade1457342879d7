/*
 * Decides which files on disk stand for the game's maps and moves whole sets of them. In multi-map
 * mode five files per map end in the map's digit and the others are shared; BuildNames and
 * SetMapDigit keep the name table in step with the mode and the current map. A merged game file is
 * an archive of packed archives, group 0 for the shared files and group n + 1 for map n:
 * WriteMergedGameFile builds it, LoadMap and ExtractMergedMap take it apart. SwitchMap saves the
 * old map before the names turn to the new one.
 */
#include "world/MapManager.h"

#include "core/Archive.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "core/StoryEvents.h"
#include "graphics/ShroudMap.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "world/GameFile.h"
#include "world/ObjectStore.h"
#include "world/RoofManager.h"
#include "world/World.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

// The constructor runs before main and reads kNames; that table is a compile-time constant, so no
// order of initialisation is needed.
CMapManager g_MapManager;

namespace {

constexpr int kPathSize = 512;
constexpr const char* kWorkFolder = "dynamic";


// Text past 511 characters is cut. The attribute has the compiler check the arguments against the
// format.
std::string Path(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Path(const char* format, ...)
{
    char buffer[kPathSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// A file's name in either mode. Of the multi names only those listed in kPerMapFiles get their
// last character replaced.
struct TNamePattern {
    const char* single;
    const char* multi; // ends in the map digit's place
};

// By TMapFile.
constexpr TNamePattern kNames[kMapFileCount] = {
    {"dynamic\\world.000", "dynamic\\world.x0"},
    {"dynamic\\objects.000", "dynamic\\objects.x0"},
    {"dynamic\\extfree.000", "dynamic\\extfree.x0"},
    {"dynamic\\items.000", "dynamic\\items.000"},
    {"dynamic\\books.000", "dynamic\\books.000"},
    {"dynamic\\minventi.000", "dynamic\\minventi.000"},
    {"dynamic\\minventb.000", "dynamic\\minventb.000"},
    {"dynamic\\oinventi.000", "dynamic\\oinventi.000"},
    {"dynamic\\oinventb.000", "dynamic\\oinventb.000"},
    {"dynamic\\inventi.000", "dynamic\\inventi.000"},
    {"dynamic\\inventb.000", "dynamic\\inventb.000"},
    {"dynamic\\height.000", "dynamic\\height.x0"},
    {"dynamic\\shroud.000", "dynamic\\shroud.x0"},
    {"dynamic\\zanobjects.000", "dynamic\\zanobjects.000"},
    {"dynamic\\zannames.000", "dynamic\\zannames.000"},
    {"dat\\eggs.000", "global\\eggs.000"},
    {"dynamic\\minvent", "dynamic\\minvent"},
    {"dynamic\\oinvent", "dynamic\\oinvent"},
    {"dynamic\\invent", "dynamic\\invent"},
};

// Only files whose multi name ends in a digit's place belong here: SetMapDigit would turn
// "items.000" into "items.001" for map 1.
constexpr TMapFile kPerMapFiles[] = {kMapWorld, kMapObjects, kMapExtFree, kMapHeight, kMapShroud};

// The shared files of group 0, in archive order.
constexpr const char* kSharedFiles[] = {
    "books.000",    "inventb.000",  "inventi.000",  "minventb.000", "minventi.000", "items.000",
    "oinventi.000", "oinventb.000", "zannames.000", "zanobjects.000", "region.000",  "region.001",
    "region.002",   "region.003",   "region.004",   "region.005",   "region.006",   "location.000",
    "location.001", "location.002", "eggs.000",
};
// Each gets ".x" and the map number, as in "height.x2". These names must agree with the multi
// names in kNames, since LoadMap extracts them into "dynamic".
constexpr const char* kMapFileBases[] = {"world", "objects", "extfree", "height", "shroud"};

// The files that multi-map mode reads from "global\".
constexpr const char* kGlobalFiles[] = {"location.000", "location.001", "location.002", "region.000",
                                        "region.001",   "region.002",   "region.003",   "region.004",
                                        "region.005",   "region.006",   "eggs.000"};

bool QuickStartHero()
{
    return g_Config && g_Config->quickStart && *g_Config->quickStart;
}

// Reads the int32 and the 25 header bytes; true for a merged game file. The
// file stays just behind the header.
bool ReadMergedHeader(FILE* file)
{
    char head[4 + kMergedMapTagSize];
    // A file shorter than the header is no error: it counts as not merged.
    if (std::fread(head, 1, sizeof head, file) != sizeof head)
        return false;
    return std::memcmp(head + 4, kMergedMapTag, kMergedMapTagSize) == 0;
}

// The map's name of a per-map file: the pattern with its last character the digit.
std::string MapFileName(TMapFile file, int32_t map)
{
    // The map must be 0 to 9 to give a single digit; the world file of map 3 is
    // "dynamic\world.x3".
    std::string name = kNames[file].multi;
    name.back() = char('0' + map);
    return name;
}

// The FALSE lets an existing target be overwritten. The flag withReason changes only the message.
void CopyOrDie(const std::string& source, const std::string& target, bool withReason)
{
    if (CopyFileA(source.c_str(), target.c_str(), FALSE))
        return;
    if (withReason)
        FatalError("Can't copy %s to %s (Reason %s)", source.c_str(), target.c_str(), std::strerror(errno));
    FatalError("Can't copy %s to %s", source.c_str(), target.c_str());
}

// Archives the named files of the folder into {folder}\{archive}; false
// (with a warning naming the file) when one cannot be opened.
bool ArchiveFiles(const char* folder, const std::vector<std::string>& names, const std::string& archive)
{
    // All files are opened before the archive is begun, so a missing one leaves no partial
    // archive; those already open are closed either way.
    std::vector<FILE*> files;
    std::vector<const char*> plain;
    bool opened = true;
    for (const std::string& name : names) {
        FILE* file = GameFopen(Path("%s\\%s", folder, name.c_str()).c_str(), "rb");
        if (!file) {
            Warning("Can't open %s", name.c_str());
            opened = false;
            break;
        }
        files.push_back(file);
        plain.push_back(name.c_str());
    }
    if (opened)
        WriteArchive(Path("%s\\%s", folder, archive.c_str()).c_str(), files.data(), plain.data(), int(files.size()),
                     nullptr, 0);
    for (FILE* file : files)
        std::fclose(file);
    return opened;
}

// Reads the archive from the file's position, closes the file, then
// extracts it; false when nothing could be read.
bool ExtractTailAndClose(const char* folder, FILE* file)
{
    std::vector<uint8_t> bytes;
    const long start = std::ftell(file);
    bool read = start >= 0 && std::fseek(file, 0, SEEK_END) == 0;
    const long end = read ? std::ftell(file) : -1;
    // An empty rest fails, and so does an error of ftell, whose -1 is never above start.
    read = read && end > start && std::fseek(file, start, SEEK_SET) == 0;
    if (read) {
        bytes.resize(size_t(end - start));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // Closed before the extraction, so the caller must not use the file again and may delete it.
    // The result tells only whether the bytes were read, not how the extraction went.
    std::fclose(file);
    if (read)
        ExtractArchiveInto(folder, bytes.data(), bytes.size(), 1);
    return read;
}

} // namespace

TMapManagerSeams g_MapManagerSeams;

// Like ExtractTailAndClose, but the file stays the caller's: it is left open and, after the read,
// set back to where the archive starts. An empty rest gives 0.
int ExtractArchiveTail(const char* folder, FILE* file)
{
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    if (end <= start || std::fseek(file, start, SEEK_SET) != 0)
        return 0;
    std::vector<uint8_t> bytes(size_t(end - start));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fseek(file, start, SEEK_SET);
    if (!read)
        return 0;
    ExtractArchiveInto(folder, bytes.data(), bytes.size(), 1);
    return 1;
}

CMapManager::CMapManager()
{
    BuildNames();
}

// Resets the whole table for the mode. The multi names stand for map 0, so the current map's digit
// is put in afterwards, and m_currentMap must be valid by then.
void CMapManager::BuildNames()
{
    for (int32_t i = 0; i < kMapFileCount; ++i)
        m_names[i] = m_multiMap ? kNames[i].multi : kNames[i].single;
    if (m_multiMap)
        SetMapDigit(m_currentMap);
    m_locationFolder = m_regionFolder = m_multiMap ? "global\\" : "dat\\";
}

void CMapManager::SetMapDigit(int32_t map)
{
    for (TMapFile file : kPerMapFiles)
        m_names[file] = MapFileName(file, map);
}

void CMapManager::SetMultiMap(int32_t flag)
{
    if (flag == m_multiMap)
        return;
    m_multiMap = flag;
    // With -1 the digit would become '0' - 1, the character '/', so a map is chosen before
    // BuildNames runs.
    if (m_multiMap && m_currentMap == -1)
        m_currentMap = 0;
    BuildNames();
}

// Expects group.c0, group.c1 and so on in the folder, as the outer archive leaves them, and uses
// them up. With group.c0 to group.c2 present the set has two maps; the first missing number ends
// the count. When a map's group fails, m_mapCount stays at the maps done so far.
bool CMapManager::UnpackGroups(const char* folder)
{
    auto unpack = [folder](int32_t group) {
        const std::string packed = Path("%s\\group.c%d", folder, group);
        const std::string plain = Path("%s\\group.%d", folder, group);
        // An old plain file must go first: if unpacking then writes nothing, the open below fails
        // instead of extracting a stale group.
        GameRemove(plain.c_str());
        UnpackFile(packed.c_str(), plain.c_str());
        GameRemove(packed.c_str());
        FILE* file = GameFopen(plain.c_str(), "rb");
        if (!file)
            return false;
        // The file stands at byte 0, as a group is written without the merged tag: all of it is
        // archive.
        const bool extracted = ExtractTailAndClose(folder, file);
        GameRemove(plain.c_str());
        return extracted;
    };
    if (!unpack(0))
        return false;
    // Map numbers past 9 would form no digit: a set keeps at most ten maps.
    m_mapCount = 0;
    while (m_mapCount < kMaxMaps && GameFileExists(Path("%s\\group.c%d", folder, m_mapCount + 1).c_str())) {
        if (!unpack(m_mapCount + 1))
            return false;
        ++m_mapCount;
    }
    return true;
}

// Only puts the game's files in place and sets the mode; the world is not opened here. The header
// decides the mode, and a single-map game is left to UnpackGameFile, whose result is passed on.
int CMapManager::LoadMap(const char* fileName)
{
    FILE* file = GameFopen(Path("local\\%s\\%s", GameUserName(), fileName).c_str(), "rb");
    if (!file)
        return 0;
    if (!ReadMergedHeader(file)) {
        std::fclose(file);
        SetMultiMap(0);
        const int unpacked = UnpackGameFile(GameExtension(), "000");
        m_mapCount = 1;
        return unpacked;
    }
    SetMultiMap(1);
    // Two layers: the first call leaves the packed groups in "dynamic", the second turns them into
    // the game's files and counts the maps.
    if (!ExtractTailAndClose(kWorkFolder, file) || !UnpackGroups(kWorkFolder))
        return 0;

    GameMakeFolder("global");
    for (const char* name : kGlobalFiles) {
        const std::string target = Path("global\\%s", name);
        // A file already in "global\" wins over the one in the work folder.
        if (GameFileExists(target.c_str()))
            continue;
        const std::string source = Path("%s%s", m_workFolder.c_str(), name);
        // A failed copy is fatal only in quick start; otherwise loading goes on without the file.
        if (!CopyFileA(source.c_str(), target.c_str(), FALSE) && QuickStartHero())
            FatalError("Can't copy %s to %s", source.c_str(), target.c_str());
    }
    return 1;
}

// Does nothing in single-map mode or for the map already current. The old map is packed or held
// first, then the names change, then object store, shroud and world open the new files, and only
// after that are the minimap, roofs, birds, hero and story told.
void CMapManager::SwitchMap(int32_t map)
{
    if (!m_multiMap || map < 0 || map >= kMaxMaps || map == m_currentMap)
        return;
    const bool opened = g_MapManagerSeams.showLoadingScreen();
    const std::string compacted = m_workFolder + "world.xxx";
    const bool open = g_World && g_World->IsOpen();
    const bool written = open && g_World->CompressTo(compacted.c_str());
    // FileName still gives the old map's names here, so this block must stay ahead of SetMapDigit.
    if (open && !written && m_currentMap >= 0 && m_currentMap < kMaxMaps) {
        // The world file keeps every in-place change; only the overflow
        // list lives in memory, so it stays with its map.
        Warning("Can't write %s: map %d keeps its overflow objects until it is entered again", compacted.c_str(),
                m_currentMap);
        // The slot is cleared when its map is entered, so the swap also leaves the world with an
        // empty overflow list.
        m_heldOverflow[m_currentMap].swap(g_World->GetOverflowList());
        // The packing would have written these two; records handed out since
        // must not stand as free when the map comes back.
        if (CObjectStore* objects = GameWorldManagers().objects)
            objects->SaveFreeList(FileName(kMapExtFree));
        g_ShroudMap.Save(FileName(kMapShroud));
    }

    m_currentMap = map;
    // From here on FileName gives the new map's names, which the opens below depend on.
    SetMapDigit(map);
    if (CObjectStore* objects = GameWorldManagers().objects)
        objects->OpenExternalInfo(FileName(kMapObjects), FileName(kMapExtFree));
    g_ShroudMap.Load(FileName(kMapShroud));
    if (g_World) {
        // The limit is held at -1 while Reopen runs and put back afterwards.
        const int32_t memoryLimit = g_Config ? g_Config->memoryLimit : -1;
        if (g_Config)
            g_Config->memoryLimit = -1;
        g_World->Reopen(FileName(kMapWorld), written ? compacted.c_str() : nullptr, &m_heldOverflow[map]);
        // Reopen has been given these objects; left here, they would be handed over again at a
        // later entry.
        m_heldOverflow[map].clear();
        if (g_Config)
            g_Config->memoryLimit = memoryLimit;
    }
    g_MapManagerSeams.refreshMinimap(map);
    if (g_RoofManager)
        g_RoofManager->SetCurrentMap(map);
    g_MapManagerSeams.setBirdsMap(map);
    g_MapManagerSeams.heroEnteredMap(map);
    RaiseMapEnteredEvent(map);

    // Must wait until Reopen, which is given this path, has returned. It also clears away what a
    // failed packing may have left.
    GameRemove(compacted.c_str());
    if (opened)
        g_MapManagerSeams.closeLoadingScreen();
    g_MapManagerSeams.endVisitorSpells();
}

// Takes the files on disk as they are: nothing of the open map is saved first, and the overflow
// held for every map is dropped. Unlike SwitchMap it accepts the current map, so it can reload it.
void CMapManager::ReopenMap(int32_t map)
{
    if (map < 0 || map >= kMaxMaps)
        return;
    for (std::vector<TOverflowObject>& held : m_heldOverflow)
        held.clear();
    m_currentMap = map;
    SetMapDigit(map);
    if (CObjectStore* objects = GameWorldManagers().objects)
        objects->OpenExternalInfo(FileName(kMapObjects), FileName(kMapExtFree));
    g_ShroudMap.Load(FileName(kMapShroud));
    if (g_World)
        g_World->Reopen(FileName(kMapWorld), nullptr);
}

// True for a map that was left while its world could not be packed; its files alone then lack
// these objects.
bool CMapManager::HoldsOverflow(int32_t map) const
{
    return map >= 0 && map < kMaxMaps && !m_heldOverflow[map].empty();
}

// A nonzero worldWritten means the folder already has this map's world file, which is then not
// overwritten. The height file is not copied, so a folder meant for WriteMergedGameFile must get
// it another way.
void CMapManager::CopyMapFilesOut(int32_t map, const char* folder, int32_t worldWritten)
{
    if (!worldWritten)
        CopyFileOrDie(MapFileName(kMapWorld, map).c_str(), Path("%s\\world.x%d", folder, map).c_str(), false);
    CopyOrDie(MapFileName(kMapObjects, map), Path("%s\\objects.x%d", folder, map), true);
    CopyOrDie(MapFileName(kMapExtFree, map), Path("%s\\extfree.x%d", folder, map), false);
    CopyOrDie(MapFileName(kMapShroud, map), Path("%s\\shroud.x%d", folder, map), false);
}

// Changes only the files in "dynamic"; a map that is open must be reopened to show them.
void CMapManager::CopyMapFilesIn(int32_t map, const char* folder)
{
    CopyOrDie(Path("%s\\world.x%d", folder, map), MapFileName(kMapWorld, map), false);
    CopyOrDie(Path("%s\\objects.x%d", folder, map), MapFileName(kMapObjects, map), true);
    CopyOrDie(Path("%s\\extfree.x%d", folder, map), MapFileName(kMapExtFree, map), false);
    CopyOrDie(Path("%s\\shroud.x%d", folder, map), MapFileName(kMapShroud, map), false);
}

// Unpacks a merged game file of the user into a folder of the caller's choice, then clears the
// matching names from the "global\" folder beside it. The manager is left in multi-map mode, with
// m_mapCount set from this file.
void CMapManager::ExtractMergedMap(const char* fileName, const char* folder)
{
    FILE* file = GameFopen(Path("local\\%s\\%s", GameUserName(), fileName).c_str(), "rb");
    if (!file)
        return;
    if (!ReadMergedHeader(file)) {
        std::fclose(file);
        FatalError("Cannot extract permanent files from single map mode (editor wise)");
    }
    SetMultiMap(1);
    if (!ExtractTailAndClose(folder, file) || !UnpackGroups(folder))
        return;

    // "global\" beside the folder.
    std::string parent = folder;
    // The separator is kept: "save\dynamic" gives "save\", so "save\global\" is cleared. A folder
    // without a separator gives an empty parent, and one ending in a separator would be taken as
    // its own parent.
    const size_t last = parent.find_last_of("\\/");
    parent = last == std::string::npos ? std::string() : parent.substr(0, last + 1);
    for (const char* name : kGlobalFiles)
        GameRemove(Path("%sglobal\\%s", parent.c_str(), name).c_str());
    for (const char* name :
         {"inventb.000", "inventi.000", "minventb.000", "minventi.000", "oinventb.000", "oinventi.000", "items.000"})
        GameRemove(Path("%sglobal\\%s", parent.c_str(), name).c_str());
    // The count comes from UnpackGroups above, so only names of maps in this set are removed.
    for (int32_t map = 0; map < m_mapCount; ++map)
        for (const char* base : {"objects", "extfree", "shroud", "world"})
            GameRemove(Path("%sglobal\\%s.x%d", parent.c_str(), base, map).c_str());
}

// The folder must hold all shared files and five files for each map; one missing file ends the
// work with 0. For two maps it makes group.c0 to group.c2, where group.c2 holds "world.x1" and its
// fellows, and joins them under the merged tag.
int WriteMergedGameFile(const char* folder, int32_t mapCount, const char* path)
{
    if (mapCount < 0 || mapCount > kMaxMaps)
        return 0;
    std::vector<std::string> groups;
    auto removeGroups = [&] {
        for (const std::string& group : groups)
            GameRemove(Path("%s\\%s", folder, group.c_str()).c_str());
    };
    for (int32_t group = 0; group <= mapCount; ++group) {
        std::vector<std::string> names;
        if (group == 0)
            names.assign(std::begin(kSharedFiles), std::end(kSharedFiles));
        else
            for (const char* base : kMapFileBases)
                names.push_back(Path("%s.x%d", base, group - 1));
        const std::string plain = Path("group.%d", group);
        if (!ArchiveFiles(folder, names, plain)) {
            removeGroups();
            return 0;
        }
        // Entered before packing, so that removeGroups also covers this group.
        groups.push_back(Path("group.c%d", group));
        const std::string plainPath = Path("%s\\%s", folder, plain.c_str());
        PackFile(plainPath.c_str(), Path("%s\\%s", folder, groups.back().c_str()).c_str());
        GameRemove(plainPath.c_str());
    }

    std::vector<FILE*> files;
    std::vector<const char*> names;
    bool opened = true;
    for (const std::string& group : groups) {
        FILE* file = GameFopen(Path("%s\\%s", folder, group.c_str()).c_str(), "rb");
        if (!file) {
            Warning("Can't open %s", group.c_str());
            opened = false;
            break;
        }
        files.push_back(file);
        // The pointers stay valid because groups no longer grows at this point.
        names.push_back(group.c_str());
    }
    // The target path is touched only by the rename at the end, so a failure before it leaves an
    // older game file as it was.
    const std::string temporary = Path("%s.tmp", path);
    if (opened)
        WriteArchive(temporary.c_str(), files.data(), names.data(), int(files.size()), kMergedMapTag,
                     kMergedMapTagSize);
    // Closed before removeGroups, as Windows does not delete a file that is still open this way.
    for (FILE* file : files)
        std::fclose(file);
    removeGroups();
    if (!opened)
        return 0;
    if (GameRename(temporary.c_str(), path) != 0) {
        GameRemove(temporary.c_str());
        Warning("Can't open %s", path);
        return 0;
    }
    return 1;
}

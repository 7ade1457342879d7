/*
 * Keeps the numbers used by doors, keys, chests and levers and picks new ones from them. The
 * constructor loads the saved list; BringUpToDate keeps it if it was read whole and no object file
 * is newer, and otherwise has Generate gather it afresh from the map files and the inventories.
 * m_source decides between the two, as only a complete load or a successful Generate sets it.
 * NextFreeNumber looks only at the list in memory, so call BringUpToDate before it.
 */
#include "editor/KeyList.h"

#include "editor/EditorServices.h"

#include "core/ByteOrder.h"
#include "core/ReplacementFile.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "objects/InventoryManager.h"
#include "platform/win32/GamePath.h"
#include "world/ExternalObjectInfo.h"
#include "world/MapManager.h"
#include "world/ObjectSemantics.h"
#include "world/ObjectStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

// The numbered semantics in the order they are gathered.
constexpr int kKeyListSemantics[] = {kSemDoor, kSemKey, kSemChest, kSemLever};

// The object files of the game's maps: the working file of a single map,
// one file a map in a game of several.
std::vector<std::string> MapObjectFiles()
{
    if (!g_MapManager.IsMultiMap())
        return {kExternalInfoFile};
    std::vector<std::string> files;
    for (int32_t map = 0; map < g_MapManager.MapCount(); ++map)
        files.push_back("dynamic\\objects.x" + std::to_string(map));
    return files;
}

// One object can add several numbers, one for each of the four semantics it has. Duplicates are
// kept; NextFreeNumber copes with them.
void AppendKeyNumbers(std::vector<int32_t>& numbers, const ObjectSemantics& semantics)
{
    for (const int bit : kKeyListSemantics)
        if (HasSemantic(semantics, bit))
            numbers.push_back(GetObjectSemantic(semantics, bit));
}

void ShowKeyListError(const char* format, const char* path)
{
    char text[300];
    std::snprintf(text, sizeof text, format, path);
    ShowEditorMessage("%s", text);
}

} // namespace

CKeyList::CKeyList()
{
    Load(kKeyListFile);
}

bool CKeyList::Load(const char* path)
{
    m_numbers.clear();
    m_source.clear();
    m_current = false;
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 4 && std::fseek(file, 0, SEEK_SET) == 0;
    uint8_t bytes[4];
    ok = ok && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    // A failed step above and a negative stored count both end up below zero, so one test rejects
    // them.
    const int32_t count = ok ? GetLE32(bytes) : -1;
    if (count < 0) {
        std::fclose(file);
        ShowKeyListError("%s is damaged: no count of numbers", path);
        return false;
    }
    // The file's real size limits the list, so a damaged count cannot force a huge allocation: 22
    // bytes with a count of 10 give min(10, 18 / 4) = 4 numbers.
    const int32_t present = int32_t(std::min<int64_t>(count, (int64_t(size) - 4) / 4));
    m_numbers.resize(size_t(present), 0);
    for (int32_t& number : m_numbers) {
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
            break;
        number = GetLE32(bytes);
    }
    std::fclose(file);
    // A short list leaves m_source empty, which makes BringUpToDate generate a new one.
    if (present < count) {
        char text[300];
        std::snprintf(text, sizeof text, "%s is cut short: %d of its %d numbers read", path, int(present),
                      int(count));
        ShowEditorMessage("%s", text);
    } else {
        m_source = path;
    }
    return true;
}

bool CKeyList::OlderThanObjects(const char* path)
{
    std::error_code error;
    const auto listTime = std::filesystem::last_write_time(MapGamePath(path), error);
    // A list whose time cannot be read counts as outdated, while an object file whose time cannot
    // be read does not count as newer. Equal times leave the list valid.
    if (error)
        return true;
    auto newer = [&](const char* objects) {
        std::error_code objectsError;
        const auto objectsTime = std::filesystem::last_write_time(MapGamePath(objects), objectsError);
        return !objectsError && objectsTime > listTime;
    };
    const std::vector<std::string> files = MapObjectFiles();
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) { return newer(file.c_str()); });
}

bool CKeyList::BringUpToDate()
{
    if (!m_source.empty() && !OlderThanObjects(m_source.c_str())) {
        m_current = true;
        return true;
    }
    return Generate();
}

bool CKeyList::Save(const char* path) const
{
    TReplacementFile file;
    if (!file.Open(path))
        return false;
    uint8_t bytes[4];
    PutLE32(bytes, int32_t(m_numbers.size()));
    bool ok = std::fwrite(bytes, 1, sizeof bytes, file.File()) == sizeof bytes;
    for (size_t i = 0; ok && i < m_numbers.size(); ++i) {
        PutLE32(bytes, m_numbers[i]);
        ok = std::fwrite(bytes, 1, sizeof bytes, file.File()) == sizeof bytes;
    }
    // The old file is replaced only here, after every number was written.
    return ok && file.Commit();
}

bool CKeyList::Generate()
{
    m_numbers.clear();
    bool ok = true;
    // The call stands before ok so that the remaining files are still read, and their errors
    // shown, after one has failed.
    for (const std::string& path : MapObjectFiles())
        ok = CollectFromFile(path.c_str()) && ok;
    CollectFromInventories();
    m_current = ok && Save(kKeyListFile);
    if (m_current)
        m_source = kKeyListFile;
    return m_current;
}

bool CKeyList::CollectFromFile(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    if (!file) {
        ShowKeyListError("Error opening %s", path);
        return false;
    }
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (size < 0 || size % kExternalRecordSize != 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        ShowEditorMessage("%s", "Error - wrong filesize");
        return false;
    }
    uint8_t bytes[kExternalRecordSize];
    for (long n = 0; n < size / kExternalRecordSize; ++n) {
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
            std::fclose(file);
            ShowEditorMessage("%s", "Error reading external object info");
            return false;
        }
        const ExternalObjectInfo record = ReadExternalRecordBytes(bytes);
        // A mask of -1 marks an unused record; with every bit set it could otherwise pass for one
        // with all four semantics.
        if (record.semantics.mask != -1)
            AppendKeyNumbers(m_numbers, record.semantics);
    }
    std::fclose(file);
    return true;
}

void CKeyList::CollectFromInventories()
{
    for (TInventoryManager* manager : g_InventoryManagers) {
        if (!manager)
            continue;
        for (int32_t n = 0; n < manager->GetCount(); ++n) {
            TInventory* inventory = manager->GetInventory(n);
            if (!inventory)
                continue;
            for (int32_t entry = 0; entry < inventory->EntryCount(); ++entry)
                AppendKeyNumbers(m_numbers, inventory->Item(entry).semantics);
            // Each inventory is given back as soon as its items are read, as unchanged.
            ReleaseInventory(inventory, false);
        }
    }
}

// Sorting first lets one pass find the first gap. For 5, 1, 2, 2 the sorted walk raises next from
// 1 to 2 to 3, the second 2 leaves it at 3, and 5 stops it, so 3 is returned. Numbers of zero or
// less do not raise next, and an empty list gives 1.
int32_t CKeyList::NextFreeNumber()
{
    std::sort(m_numbers.begin(), m_numbers.end());
    int32_t next = 1;
    for (const int32_t number : m_numbers) {
        if (next < number)
            break;
        next = std::max(next, number + 1);
    }
    m_numbers.push_back(next);
    Save(kKeyListFile);
    return next;
}

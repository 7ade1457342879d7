/*
 * Copies the game's working files into a save folder, checks such a folder, and copies it back.
 * Writing packs the open world and flushes the inventories, so the copies hold the present state.
 * Reading replaces the map files first and only then reopens the map, and it makes new inventory
 * managers after their files are replaced. Writing, checking and reading build names and count
 * maps through the same helpers, so they agree on the set of files. The first failure ends the
 * work and leaves the files copied so far in place.
 */
#include "shell/SaveFolderFiles.h"

#include "graphics/ShroudMap.h"
#include "core/RecordFile.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "shell/LoadingScreen.h"
#include "shell/SaveLoadSteps.h"
#include "shell/SaveManager.h"
#include "world/MapManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

// Runs parallel to kSaveFolderMapBases: one index picks the working file here and its saved name
// there, so both arrays must keep the same order and length.
constexpr TMapFile kSaveFolderMapFiles[] = {kMapWorld, kMapObjects, kMapExtFree, kMapShroud};
constexpr const char* kSaveFolderMapBases[] = {"world", "objects", "extfree", "shroud"};

std::string SaveFolderPath(const char* folder, const char* format, int32_t n)
{
    char name[32];
    // Only the short name goes through the format. The folder is joined afterwards, so a percent
    // sign in its path is harmless to the formatting.
    std::snprintf(name, sizeof name, format, n);
    return std::string(folder) + "\\" + name;
}

int32_t SaveFolderMapCount()
{
    // A multi-map game that reports no maps still counts as one, so map 0 is handled.
    return g_MapManager.IsMultiMap() ? std::max(g_MapManager.MapCount(), 1) : 1;
}

int32_t SaveFolderCurrentMap()
{
    return g_MapManager.IsMultiMap() ? std::max(g_MapManager.GetCurrentMap(), 0) : 0;
}

// The working file of a map: the current names end in the map's digit.
std::string SaveFolderWorkingFile(TMapFile file, int32_t map)
{
    std::string name = g_MapManager.FileName(file);
    // Only the last character is replaced: for map 2, a name ending in 0 then ends in 2. One
    // character holds one digit, so this fits maps 0 to 9.
    if (g_MapManager.IsMultiMap() && !name.empty())
        name.back() = char('0' + map);
    return name;
}

std::string SaveFolderMapFile(const char* folder, int index, int32_t map)
{
    // Index 0 and map 3 give the format "world.x%d" and so the name "world.x3".
    return SaveFolderPath(folder, (std::string(kSaveFolderMapBases[index]) + ".x%d").c_str(), map);
}

bool SaveFolderCopy(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

int64_t SaveFolderFileSize(const std::string& path)
{
    // Anything that is not a regular file gives -1, which keeps a missing file apart from an empty
    // one of size 0.
    struct stat info {};
    if (stat(MapGamePath(path.c_str()).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64_t(info.st_size);
}

bool SaveFolderInventories()
{
    // One missing manager is enough for false, and the callers then skip the inventory files of
    // all lists.
    for (TInventoryManager* manager : g_InventoryManagers)
        if (!manager)
            return false;
    return true;
}

void SaveFolderStep(const char* text)
{
    if (IsLoadingScreenOpen())
        LoadingStep(text);
}

// One map's files copied out; the current map's world freshly packed.
bool WriteSaveFolderMap(const char* folder, int32_t map, bool current)
{
    // A map left without its world packed still holds objects only in memory.
    if (!current && g_MapManager.HoldsOverflow(map))
        return false;
    for (int i = 0; i < int(std::size(kSaveFolderMapFiles)); ++i) {
        const std::string target = SaveFolderMapFile(folder, i, map);
        // The open world is packed straight into the save folder in place of a copy of its working
        // file. Without an open world, the plain copy below is used.
        if (kSaveFolderMapFiles[i] == kMapWorld && current && g_World && g_World->IsOpen()) {
            if (!g_World->CompressTo(target.c_str()))
                return false;
            continue;
        }
        if (!SaveFolderCopy(SaveFolderWorkingFile(kSaveFolderMapFiles[i], map), target))
            return false;
    }
    return true;
}

bool WriteSaveFolderMaps(const char* folder)
{
    const int32_t current = SaveFolderCurrentMap();
    SaveFolderStep("Store current map");
    SaveFolderStep("Transfer current map");
    if (!WriteSaveFolderMap(folder, current, true))
        return false;
    SaveFolderStep("Transfer remaining maps");
    // The current map is passed over because it was written above; a second pass would replace its
    // freshly packed world with the working file.
    for (int32_t map = 0; map < SaveFolderMapCount(); ++map)
        if (map != current && !WriteSaveFolderMap(folder, map, false))
            return false;
    return true;
}

void ReopenSavedMap()
{
    if (g_MapManager.IsMultiMap()) {
        g_MapManager.ReopenMap(SaveFolderCurrentMap());
        return;
    }
    if (g_ObjectManager)
        g_ObjectManager->OpenExternalInfo(g_MapManager.FileName(kMapObjects), g_MapManager.FileName(kMapExtFree));
    g_ShroudMap.Load(g_MapManager.FileName(kMapShroud));
    if (g_World)
        g_World->Reopen(g_MapManager.FileName(kMapWorld), nullptr);
}

} // namespace

bool WriteSaveFolderFiles(const char* folder)
{
    if (!WriteSaveFolderMaps(folder))
        return false;
    SaveFolderStep("Transfer inventories");
    if (SaveFolderInventories()) {
        for (int32_t list = 0; list < kInventoryListCount; ++list) {
            TInventoryManager* manager = g_InventoryManagers[list];
            // The copies below read the files by name, so records a manager still holds in memory
            // must reach them first.
            manager->Flush();
            TBufferedRamFile& file = manager->RecordFile();
            if (!SaveFolderCopy(file.GetIndexName(), SaveFolderPath(folder, "inv.i%d", list)) ||
                !SaveFolderCopy(file.GetDataName(), SaveFolderPath(folder, "inv.b%d", list)))
                return false;
        }
    }
    return g_ItemLinkManager.SaveStatistics((std::string(folder) + "\\items.000").c_str());
}

bool CheckSaveFolderFiles(const char* folder)
{
    for (int32_t map = 0; map < SaveFolderMapCount(); ++map)
        for (int i = 0; i < int(std::size(kSaveFolderMapFiles)); ++i)
            if (SaveFolderFileSize(SaveFolderMapFile(folder, i, map)) < 0)
                return false;
    if (SaveFolderInventories()) {
        for (int32_t list = 0; list < kInventoryListCount; ++list) {
            const int64_t index = SaveFolderFileSize(SaveFolderPath(folder, "inv.i%d", list));
            // An index file must be made of whole records, so any remainder means it is cut. An
            // index of size 0 passes.
            if (index < 0 || index % kInventoryIndexRecordSize != 0 ||
                SaveFolderFileSize(SaveFolderPath(folder, "inv.b%d", list)) < 0)
                return false;
        }
    }
    // The item statistics must hold at least one byte, while the map files above are also accepted
    // empty.
    return SaveFolderFileSize(std::string(folder) + "\\items.000") > 0;
}

bool ReadSaveFolderFiles(const char* folder)
{
    // The working files are replaced under the open world, which is then
    // reopened on them.
    SaveFolderStep("Forget world");
    SaveFolderStep("Transferring maps");
    for (int32_t map = 0; map < SaveFolderMapCount(); ++map)
        for (int i = 0; i < int(std::size(kSaveFolderMapFiles)); ++i)
            if (!SaveFolderCopy(SaveFolderMapFile(folder, i, map), SaveFolderWorkingFile(kSaveFolderMapFiles[i], map)))
                return false;
    SaveFolderStep("Switch to saved map");
    ReopenSavedMap();
    if (SaveFolderInventories()) {
        // The managers know the file names and the object manager, so both are taken before the
        // managers are destroyed. The files are replaced while no manager exists, and the new
        // managers come last so that they start from the restored files.
        std::string names[kInventoryListCount][2];
        for (int32_t list = 0; list < kInventoryListCount; ++list) {
            TBufferedRamFile& file = g_InventoryManagers[list]->RecordFile();
            names[list][0] = file.GetIndexName();
            names[list][1] = file.GetDataName();
        }
        CObjectManager* objects = g_InventoryManagers[0]->Objects();
        DestroyInventoryManagers();
        SaveFolderStep("Copy inventory files");
        for (int32_t list = 0; list < kInventoryListCount; ++list)
            if (!SaveFolderCopy(SaveFolderPath(folder, "inv.i%d", list), names[list][0]) ||
                !SaveFolderCopy(SaveFolderPath(folder, "inv.b%d", list), names[list][1]))
                return false;
        SaveFolderStep("Load inventory files");
        CreateInventoryManagers(objects);
    }
    return g_ItemLinkManager.LoadStatistics((std::string(folder) + "\\items.000").c_str());
}

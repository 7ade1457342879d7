#include "objects/WorldPassHooks.h"

#include "core/Archive.h"
#include "core/RecordFile.h"
#include "objects/BookContent.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "world/WorldPass.h"

#include <cstdio>
#include <string>

namespace {

// The master archive: the index and data file of every inventory list.
bool WriteInventoryMaster(const char* path, TListOperation operation)
{
    FILE* members[kInventoryListCount * 2] = {};
    std::string names[kInventoryListCount * 2];
    int count = 0;
    for (TInventoryManager* list : g_InventoryManagers) {
        if (!list)
            continue;
        if (operation == TListOperation::assignContainers)
            list->AssignContainerInventories();
        else if (operation == TListOperation::stripItemSemantics)
            list->StripItemSemantics();
        list->Flush();
        names[count] = list->RecordFile().GetIndexName();
        names[count + 1] = list->RecordFile().GetDataName();
        count += 2;
    }
    if (count == 0)
        return true;
    bool opened = true;
    for (int i = 0; i < count; ++i)
        opened = (members[i] = GameFopen(names[i].c_str(), "rb")) != nullptr && opened;
    if (opened) {
        const char* memberNames[kInventoryListCount * 2];
        for (int i = 0; i < count; ++i)
            memberNames[i] = names[i].c_str();
        WriteArchive(path, members, memberNames, count, nullptr, 0);
    }
    for (FILE* file : members)
        if (file)
            std::fclose(file);
    return opened && GameFileExists(path);
}

TContainerInventory ContainerInventory(int32_t contents)
{
    TInventoryManager* list = g_InventoryManagers[kContainerList];
    TContainerInventory settled;
    if (!list)
        return settled;
    settled.listLoaded = true;
    settled.contents = contents;
    if (contents >= 1 && contents < list->GetCount())
        return settled;
    settled.contents = list->CreateInventory();
    settled.created = true;
    return settled;
}

// Writes a story table of the object manager; without one the open map's
// table is copied, or an empty one (count 0) written when it has none.
bool SaveStoryTable(const char* path, const char* current, bool (CObjectManager::*write)(FILE*) const)
{
    if (!g_ObjectManager) {
        if (FILE* open = GameFopen(current, "rb")) {
            std::fclose(open);
            return CopyFileA(current, path, FALSE) != 0;
        }
    }
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    bool written = false;
    if (g_ObjectManager) {
        written = (g_ObjectManager->*write)(file);
    } else {
        const uint8_t zero[4] = {};
        written = std::fwrite(zero, sizeof zero, 1, file) == 1;
    }
    written = written && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

} // namespace

void InstallWorldPassHooks()
{
    TWorldPassHooks& hooks = g_WorldPassHooks;
    hooks.writeInventoryLists = WriteInventoryMaster;
    hooks.saveItemStatistics = [](const char* path) { return g_ItemLinkManager.SaveStatistics(path); };
    hooks.saveBooks = [](const char* path) { return g_BookContent.WriteFiles(path); };
    hooks.containerInventory = ContainerInventory;
    hooks.saveStoryObjects = [](const char* path) {
        return SaveStoryTable(path, kStoryObjectsFile, &CObjectManager::WriteStoryObjects);
    };
    hooks.saveObjectNames = [](const char* path) {
        return SaveStoryTable(path, kObjectNamesFile, &CObjectManager::WriteObjectNames);
    };
    hooks.deleteObject = [](int32_t x, int32_t y, int32_t slot) {
        if (g_ObjectManager)
            g_ObjectManager->DeleteObject(x, y, slot);
    };
    hooks.setStoryObject = [](int32_t externalIndex, int32_t add, int32_t storyId) {
        if (g_ObjectManager)
            g_ObjectManager->SetStoryObject(externalIndex, add, storyId);
    };
}

/*
 * Fills the two hook tables of the world code with handlers that reach the inventory lists, the
 * item links, the books and the object manager. A map pass calls a hook, and the handler looks up
 * the global manager at that moment, so the handlers hold no state of their own. The inventory
 * lists and the object manager may be absent: each handler that uses them tests for that first.
 * InstallWorldPassHooks must run before a pass relies on these hooks.
 */
#include "objects/WorldPassHooks.h"

#include "core/Archive.h"
#include "core/RecordFile.h"
#include "objects/BookContent.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "world/MapUpdateHooks.h"
#include "world/WorldPass.h"

#include <cstdio>
#include <string>

namespace {

// The master archive: the index and data file of every inventory list.
bool WriteListsMaster(const char* path, TListOperation operation)
{
    std::vector<std::string> names;
    for (TInventoryManager* list : g_InventoryManagers) {
        if (!list)
            continue;
        // The operation goes before Flush so that the flushed files include its changes. Another
        // operation value only flushes and collects the names.
        if (operation == TListOperation::assignContainers)
            list->AssignContainerInventories();
        else if (operation == TListOperation::stripItemSemantics)
            list->StripItemSemantics();
        list->Flush();
        names.push_back(list->RecordFile().GetIndexName());
        names.push_back(list->RecordFile().GetDataName());
    }
    // With no list loaded there are no names: no master is written and the call still succeeds.
    return names.empty() || WriteInventoryMaster(path, names);
}

// Keeps a valid contents index and creates an inventory for any other. With a count of 5, contents
// 4 is kept, while 0 or 5 gets a new inventory and sets created.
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
    // The open only tests that the current table exists. It is closed before the copy, and FALSE
    // lets the copy replace a file already at path.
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
    // The error flag must be read before fclose ends the stream. fclose stands first in the return
    // so that it runs even after a failed write.
    written = written && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

// Index 0 means no contents, so it is ignored like one past the list. The inventory taken from the
// list must be released again.
void SetContentsOwner(int32_t contents, int32_t owner)
{
    TInventoryManager* list = g_InventoryManagers[kContainerList];
    if (!list || contents < 1 || contents >= list->GetCount())
        return;
    TInventory* inventory = list->GetInventory(contents);
    inventory->SetAllItemsSemantic26(owner);
    ReleaseInventory(inventory, true);
}

} // namespace

void InstallWorldPassHooks()
{
    TMapUpdateHooks& update = g_MapUpdateHooks;
    update.dropDerivedStatistic = [](ObjectSemantics& item) { g_ItemLinkManager.DropDerivedStatistic(item); };
    update.setContentsOwner = SetContentsOwner;
    update.hasItemLink = [](int32_t itemClass) { return g_ItemLinkManager.HasLink(itemClass); };

    TWorldPassHooks& hooks = g_WorldPassHooks;
    hooks.writeInventoryLists = WriteListsMaster;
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

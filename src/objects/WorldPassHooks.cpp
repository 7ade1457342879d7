#include "objects/WorldPassHooks.h"

#include "core/Archive.h"
#include "core/RecordFile.h"
#include "objects/BookContent.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "platform/win32/GamePath.h"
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

} // namespace

void InstallWorldPassHooks()
{
    TWorldPassHooks& hooks = g_WorldPassHooks;
    hooks.writeInventoryLists = WriteInventoryMaster;
    hooks.saveItemStatistics = [](const char* path) { return g_ItemLinkManager.SaveStatistics(path); };
    hooks.saveBooks = [](const char* path) { g_BookContent.Save(path); };
    hooks.containerInventory = ContainerInventory;
}

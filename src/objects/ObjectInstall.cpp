// The object manager's hooks into the world and the story exports, installed
// once by the program.
#include "objects/ObjectManager.h"

#include "core/StoryEvents.h"
#include "core/StoryExport.h"
#include "objects/ItemLinkManager.h"
#include "world/ObjectSeams.h"
#include "world/WorldSeams.h"

void InstallObjectStoreHooks()
{
    // Looks up g_ObjectManager on every call, so the hook follows a manager made or destroyed
    // after installation; with none it yields null.
    g_ObjectStoreHooks.gameStore = [] { return static_cast<CObjectStore*>(g_ObjectManager); };
}

// Each hook that needs the manager tests it when called, so installing before the manager exists
// is allowed. Without one, the two hooks that return an instance give back the one they got, and
// the others do nothing.
void InstallObjectWorldSeams()
{
    // A use through the world; a record marks the story's transform-only use.
    g_WorldSeams.useAndTransform = [](int32_t x, int32_t y, CObjectInstance* instance, int32_t actor, int32_t place,
                                      void* record) {
        return g_ObjectManager ? g_ObjectManager->UseAndTransform(x, y, instance, actor, place, record != nullptr)
                               : instance;
    };
    g_WorldSeams.breakObject = [](CObjectInstance* instance) {
        return g_ObjectManager ? g_ObjectManager->BreakObject(instance) : instance;
    };
    g_WorldSeams.refreshInstances = [] {
        if (g_ObjectManager)
            g_ObjectManager->RefreshInstances();
    };
    g_WorldSeams.setStoryObject = [](int32_t externalIndex, int32_t add, int32_t storyId) {
        if (g_ObjectManager)
            g_ObjectManager->SetStoryObject(externalIndex, add, storyId);
    };

    // Dropping is a SetStoryObject call with add and story id both 0; the external index alone
    // names the object.
    g_ObjectSeams.dropStoryObject = [](int32_t externalIndex) {
        if (g_ObjectManager)
            g_ObjectManager->SetStoryObject(externalIndex, 0, 0);
    };

    TStoryExporters& exporters = g_StoryExporters;
    // The link manager is a global object, not a pointer, so no null test is needed here.
    exporters.itemNames = [](FILE* file) { g_ItemLinkManager.ExportNames(file); };
    exporters.storyObjectSymbols = [](FILE* file, int localise) {
        if (g_ObjectManager)
            g_ObjectManager->ExportObjectSymbols(file, localise);
    };
    exporters.objectClassSymbols = [](FILE* file, int localise) {
        if (g_ObjectManager)
            g_ObjectManager->ExportClassSymbols(file, localise);
    };
    exporters.storyObjectInfo = [](const char* path) {
        if (g_ObjectManager)
            g_ObjectManager->ExportObjectInfo(path);
    };
}

void LoadStoryTables()
{
    // Call this after the manager is made; earlier it loads nothing and reports nothing.
    if (!g_ObjectManager)
        return;
    g_ObjectManager->LoadStoryObjects(kStoryObjectsFile);
    g_ObjectManager->LoadObjectNames(kObjectNamesFile);
}

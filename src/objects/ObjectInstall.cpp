// The object manager's hooks into the world, the story exports and the sound
// manager, installed once by the program.
#include "objects/ObjectManager.h"

#include "core/StoryEvents.h"
#include "core/StoryExport.h"
#include "objects/ItemLinkManager.h"
#include "sound/SoundManager.h"
#include "world/ObjectSeams.h"
#include "world/WorldSeams.h"

namespace {

// The object types' sound instances are the sound manager's, passed through
// the object code as opaque handles.
CSoundInstance* CreateObjectSound(int32_t k0, int32_t k1, int32_t k2)
{
    if (!g_SoundManager)
        return nullptr;
    return reinterpret_cast<CSoundInstance*>(g_SoundManager->CreateSoundInstance(k0, k1, k2));
}

void ReleaseObjectSound(CSoundInstance* sound)
{
    if (g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(reinterpret_cast<KelSoundInstance*>(sound));
}

} // namespace

void InstallObjectStoreHooks()
{
    g_ObjectStoreHooks.gameStore = [] { return static_cast<CObjectStore*>(g_ObjectManager); };
}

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

    g_ObjectSeams.createSound = CreateObjectSound;
    g_ObjectSeams.releaseSound = ReleaseObjectSound;
    g_ObjectSeams.dropStoryObject = [](int32_t externalIndex) {
        if (g_ObjectManager)
            g_ObjectManager->SetStoryObject(externalIndex, 0, 0);
    };

    TStoryExporters& exporters = g_StoryExporters;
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
    if (!g_ObjectManager)
        return;
    g_ObjectManager->LoadStoryObjects(kStoryObjectsFile);
    g_ObjectManager->LoadObjectNames(kObjectNamesFile);
}

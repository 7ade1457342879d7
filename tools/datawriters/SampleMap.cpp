#include "tools/datawriters/SampleMap.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleWorld.h"
#include "objects/InventoryManager.h"
#include "world/GameFile.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int32_t kTile = 64;
constexpr int32_t kLeft = kSampleFloorColumn * kTile;
constexpr int32_t kTop = kSampleFloorRow * kTile;
constexpr int32_t kSize = kSampleFloorSize * kTile;

bool MakeEmptyFile(const char* path)
{
    FILE* file = GameFopen(path, "wb");
    return file && std::fclose(file) == 0;
}

// An empty file first: the list reads it as empty and writes it in the
// current form; then the locations go in.
bool WriteLocations(int32_t type, const char* path, std::initializer_list<std::pair<int32_t, int32_t>> points,
                    std::initializer_list<const char*> names)
{
    if (!MakeEmptyFile(path))
        return false;
    CLocationList list(type, path);
    auto name = names.begin();
    for (auto [x, y] : points)
        list.Add(x, y, *name++);
    list.Save();
    return GameFileExists(path);
}

bool WriteRegions()
{
    // The trap regions (dat\region.006) come with the traps.
    const char* const files[] = {"dat\\region.000", "dat\\region.001", "dat\\region.004", "dat\\region.003",
                                 "dat\\region.002", nullptr,           "dat\\region.005", nullptr};
    for (int32_t type = 0; type < kRegionTypeCount; ++type) {
        if (!files[type])
            continue;
        CRegionSet set(type);
        if (type == kRegionStory) {
            for (auto [x, y] : {std::pair{kLeft, kTop}, {kLeft + kSize, kTop}, {kLeft + kSize, kTop + kSize},
                                {kLeft, kTop + kSize}})
                set.AddPoint(x, y);
            set.SetName(set.FinishRegion(), kSampleVillageRegion);
        }
        if (type == kRegionMonster) {
            for (auto [x, y] : {std::pair{kLeft + kSize, kTop}, {kLeft + 2 * kSize, kTop},
                                {kLeft + 2 * kSize, kTop + kSize}})
                set.AddPoint(x, y);
            set.SetName(set.FinishRegion(), "Meadow");
        }
        // The treasure region of the editor's treasure settings, around the chest.
        if (type == kRegionTreasure) {
            for (auto [x, y] : {std::pair{kLeft + kTile, kTop + 3 * kTile}, {kLeft + 4 * kTile, kTop + 3 * kTile},
                                {kLeft + 4 * kTile, kTop + 6 * kTile}, {kLeft + kTile, kTop + 6 * kTile}})
                set.AddPoint(x, y);
            set.SetName(set.FinishRegion(), kSampleTreasureRegion);
        }
        set.Save(files[type]);
    }
    return true;
}

} // namespace

bool WriteSampleMap(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("dat") || !GameMakeFolder("local") || !GameMakeFolder("local\\Anybody"))
        return false;
    bool ok = WriteLocations(kLocationStory, "dat\\location.000",
                             {{kLeft + kTile / 2, kTop + kTile / 2}, {kLeft + 3 * kTile, kTop + 3 * kTile},
                              // the hero's start
                              {kLeft + 2 * kTile, kTop + 2 * kTile},
                              // the archer and its target, west of the floor
                              {kLeft - 7 * kTile, kTop + 2 * kTile}, {kLeft - 9 * kTile, kTop + 2 * kTile}},
                             {kSampleGateLocation, kSampleWellLocation, kSampleHeroStartLocation,
                              kSampleArcherLocation, kSampleButtsLocation}) &&
              WriteLocations(kLocationTraps, "dat\\location.001", {{kLeft + 5 * kTile, kTop + kTile}},
                             {"Trap landing"}) &&
              WriteLocations(kLocationGeneration, "dat\\location.002", {{kLeft + 8 * kTile, kTop + 2 * kTile}},
                             {"Meadow spawn"}) &&
              WriteRegions();

    // The working files the sample world has none of yet start empty.
    for (const char* base : {"zanobjects", "zannames", "items", "shroud", "books"}) {
        char path[64];
        std::snprintf(path, sizeof path, "dynamic\\%s.000", base);
        if (ok && !GameFileExists(path))
            ok = MakeEmptyFile(path);
    }
    return ok && PackSampleGameFile();
}

bool PackSampleGameFile()
{
    // The master is packed from the lists as they are now, and not left
    // behind for a later pack to take stale.
    constexpr char kMaster[] = "dynamic\\master.000";
    const bool ok = WriteInventoryMaster(kMaster, InventoryRecordFiles(kInventoryListNames, kInventoryListCount)) &&
                    PackGameFile("000", "sav", nullptr, nullptr) == 1;
    GameRemove(kMaster);
    return ok;
}

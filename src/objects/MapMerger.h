// The map merger tool: joins separately edited maps of the merge folder
// ("map.dat" lists one map folder per line, each holding a plain
// "game.sav") into one multi-map game file. Story objects of all maps are
// renumbered into one table, object inventories shifted into one list, the
// item-statistic index dropped, and locations and regions of "superior" and
// "inferior" merged by name. The second mode merges the "Inventories"
// overrides of each map into its own game file.
//
// Every file is named under the merge folder; the process folder is never
// changed.
#pragma once

#include "world/RegionSet.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CMapMerger {
public:
    CMapMerger() = default;

    int MergeMaps(const char* folder);
    // 1 when every map's inventories were merged.
    int MergeInventories(const char* folder);

    // Steps, each 1 on success and 0 on failure.
    int MergeOneMap(int32_t map, const char* source, const char* target, FILE* names, FILE* objects);
    int MergeObjectInventories();
    int StripStatisticIndex(const char* list, int32_t type);
    int CopyMapFiles();
    int MergeAllLocations();
    int MergeLocations(const char* fileName, const char* tag);
    int MergeAllRegions();
    int MergeRegions(const char* fileName, const char* tag);
    int CheckEggs();
    int WriteMergedGameFile();
    int MergeInventoryOverrides(int32_t map);

    const std::vector<std::string>& Maps() const { return m_maps; }
    int32_t StoryObjectsMerged() const { return m_storyBase; }
    int32_t InventoriesMerged() const { return m_inventoryBase; }

private:
    struct TLocation {
        int32_t x;
        int32_t y;
        std::string name;
        int32_t map;
    };

    bool ReadMapList();
    // "{folder}\{part}\{part}..." under the merge folder.
    std::string In(const std::string& relative) const;
    std::string MapPath(int32_t map, const char* relative) const;
    void CollectLocations(FILE* file, bool superior, const char* tag, int32_t folderIndex);
    void CollectRegions(FILE* file, bool superior, int32_t type, int32_t folderIndex);
    // Each file of the collection folders ("superior", "inferior", then a
    // folder per map and "master").
    template <typename Visit>
    void ForCollectionFiles(const char* side, Visit visit);
    // The map's world without deleted slots, story ids renumbered (the
    // entry's external index noted in `externals`), inventories shifted.
    bool RewriteWorld(int32_t map, const char* source, const char* target, FILE* objects,
                      const std::vector<int32_t>& ids, std::vector<int32_t>& externals);

    std::string m_folder;
    std::vector<std::string> m_maps;
    int32_t m_storyBase = 0;
    int32_t m_inventoryBase = 0;
    std::vector<TLocation> m_locations;
    std::vector<CRegion> m_regions;
};

// The tool modes of the program entry: runs the merger on "Merge" with
// its messages; the process exit code (0 merged, 1 not).
int RunMapMergeTool(bool mergeInventories);

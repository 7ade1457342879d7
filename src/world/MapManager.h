// The map manager: which map is current and under which names the working
// files lie. Single-map mode keeps one map in the ".000" files of
// "dynamic\" with locations, regions and eggs from "dat\"; multi-map mode
// keeps up to ten maps side by side ("world.x0" ... with the map's digit
// last) and takes locations, regions and eggs from "global\".
//
// The merged game file selects multi-map mode: int32 25, "Keltaron Merged
// Map V1.0" and its zero, then an archive of "group.c0" (the Huffman-
// compressed archive of the 21 shared files) and "group.c1" ... (one per
// map, the archive of its five files).
#pragma once

#include "core/Hook.h"
#include "world/TileRecord.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum TMapFile : int32_t {
    kMapWorld,
    kMapObjects,
    kMapExtFree,
    kMapItems,
    kMapBooks,
    kMapMInventI,
    kMapMInventB,
    kMapOInventI,
    kMapOInventB,
    kMapInventI,
    kMapInventB,
    kMapHeight,
    kMapShroud,
    kMapZanObjects,
    kMapZanNames,
    kMapEggs,
    kMapMInventPrefix,
    kMapOInventPrefix,
    kMapInventPrefix,
    kMapFileCount
};

constexpr int32_t kMaxMaps = 10;
constexpr char kMergedMapTag[] = "Keltaron Merged Map V1.0";
constexpr int32_t kMergedMapTagSize = 25;

// What a map switch asks of the libraries above the world.
struct TMapManagerSeams {
    static constexpr char kHookTable[] = "map manager";
    // Shows the loading screen unless it is up; true when this call opened it.
    KEL_HOOK(showLoadingScreen, bool());
    KEL_HOOK(closeLoadingScreen, void());
    // The map that was entered: the minimap, the birds and the agent of
    // the party's current hero learn it.
    KEL_HOOK(refreshMinimap, void(int32_t map));
    KEL_HOOK(setBirdsMap, void(int32_t map));
    KEL_HOOK(heroEnteredMap, void(int32_t map));
    // Ends the spells on the agents past the listed ones, unless a game is
    // being saved or loaded.
    KEL_HOOK(endVisitorSpells, void());
};
extern TMapManagerSeams g_MapManagerSeams;

class CMapManager {
public:
    CMapManager();

    int32_t GetCurrentMap() const { return m_currentMap; }
    int32_t IsMultiMap() const { return m_multiMap; }
    int32_t MapCount() const { return m_mapCount; }
    void SetMapCount(int32_t count) { m_mapCount = count; }
    const char* FileName(TMapFile file) const { return m_names[file].c_str(); }
    const char* LocationFolder() const { return m_locationFolder.c_str(); }
    const char* RegionFolder() const { return m_regionFolder.c_str(); }
    const char* WorkFolder() const { return m_workFolder.c_str(); }

    void SetMultiMap(int32_t flag);
    // Loads "local\{user}\{file name}" at start-up: 1 on success, 0 on failure.
    int LoadMap(const char* fileName);
    // Makes another map of a multi-map set current while the game runs.
    void SwitchMap(int32_t map);
    // Makes a map current after its files were replaced; overflow objects
    // held for any map are dropped with the files they belonged to.
    void ReopenMap(int32_t map);
    // True while the overflow objects of a map left without its world
    // compacted wait for that map to be entered again.
    bool HoldsOverflow(int32_t map) const;
    void CopyMapFilesOut(int32_t map, const char* folder, int32_t worldWritten);
    void CopyMapFilesIn(int32_t map, const char* folder);
    // Extracts the shared and per-map files of a merged game file into the folder.
    void ExtractMergedMap(const char* fileName, const char* folder);

private:
    void BuildNames();
    void SetMapDigit(int32_t map);
    // Unpacks "group.c0" and the numbered groups inside the folder; false
    // when a group cannot be unpacked.
    bool UnpackGroups(const char* folder);

    std::string m_names[kMapFileCount];
    int32_t m_currentMap = -1;
    std::string m_locationFolder;
    std::string m_regionFolder;
    std::string m_workFolder = "dynamic\\";
    int32_t m_multiMap = 0;
    int32_t m_mapCount = 0;
    // By map: the overflow list a switch could not pack into its world file.
    std::vector<TOverflowObject> m_heldOverflow[kMaxMaps];
};

extern CMapManager g_MapManager;

// Extracts the archive that starts at the file's position into the folder
// (null: the current folder), members by plain name; 0 when it cannot be read.
int ExtractArchiveTail(const char* folder, FILE* file);

// Writes the merged game file of `mapCount` maps from the files of the
// folder (shared files {name}.000, map files {name}.x{i}) to the path, by way
// of a file beside it that is renamed over it. 0 (with a warning naming the
// file) when a file is missing.
int WriteMergedGameFile(const char* folder, int32_t mapCount, const char* path);

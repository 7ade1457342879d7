// The working files of map 0 without an open world, under the map
// manager's names: what a save copies into its folder and a load copies
// back. The world file holds a text of its own; the object, free-list and
// shroud files are empty (no objects, nothing revealed).
#pragma once

#include "support/TestSupport.h"
#include "world/MapManager.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>

struct TSaveWorkingFile {
    TMapFile file;
    const char* saved; // in the save folder
};
inline constexpr TSaveWorkingFile kSaveWorkingFiles[] = {
    {kMapWorld, "world.x0"},
    {kMapObjects, "objects.x0"},
    {kMapExtFree, "extfree.x0"},
    {kMapShroud, "shroud.x0"},
};
inline constexpr char kSavedWorldText[] = "the saved world";

// The working file's path in the scratch folder.
inline std::string SaveWorkingPath(TMapFile file)
{
    std::string path = g_MapManager.FileName(file);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

inline void WriteSaveWorkingFiles()
{
    ::mkdir("dynamic", 0755);
    for (const TSaveWorkingFile& working : kSaveWorkingFiles)
        WriteTextFile(SaveWorkingPath(working.file), working.file == kMapWorld ? kSavedWorldText : "");
}

/*
 * Builds a merge folder with two identical maps by relative paths, so it first enters the target
 * folder. WriteMapGameFile gathers one map's working files in a temporary folder, bundles six
 * inventory files into master.000 and packs the folder into game.sav; the second map gets a copy
 * of that. The world files and dat\location.000 must already exist there.
 */
#include "tools/datawriters/SampleMergeFolder.h"

#include "core/Archive.h"
#include "objects/InventoryManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "tools/datawriters/FolderScope.h"
#include "world/GameFile.h"

#include <cstdio>
#include <string>

namespace {

// The first map is built, and south is then copied from it by name; a further name here would be
// listed in map.dat without getting a folder.
constexpr const char* kMaps[] = {"north", "south"};

bool WriteInt32File(const std::string& path, int32_t value)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    const bool ok = std::fwrite(bytes, 4, 1, file) == 1;
    // Closes the file even when the write failed, and counts a failed close as a failure, since
    // buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && ok;
}

// The working files of one map in `source`, packed into "Merge\{map}\game.sav".
bool WriteMapGameFile(const char* map)
{
    const std::string source = std::string("Merge\\source_") + map;
    if (!GameMakeFolder(source.c_str()) || !GameMakeFolder((std::string("Merge\\") + map).c_str()))
        return false;
    bool ok = true;
    for (const char* base : {"world", "objects", "extfree", "height", "items", "shroud", "books"})
        ok = ok && CopyFileA((std::string("dynamic\\") + base + ".000").c_str(),
                             (source + "\\" + base + ".000").c_str(), FALSE);
    ok = ok && WriteInt32File(source + "\\zanobjects.000", 0) && WriteInt32File(source + "\\zannames.000", 0);
    if (!ok)
        return false;
    {
        // The three inventory lists, each with its root inventory.
        TInventoryManager players(nullptr, (source + "\\invent").c_str(), 0);
        TInventoryManager objects(nullptr, (source + "\\oinvent").c_str(), 1);
        TInventoryManager monsters(nullptr, (source + "\\minvent").c_str(), 2);
    }
    const char* const members[] = {"inventi.000", "inventb.000", "oinventi.000",
                                   "oinventb.000", "minventi.000", "minventb.000"};
    FILE* files[6] = {};
    // Tries each file even after a failure, so the closing loop finds either an open file or null
    // in each place.
    for (int i = 0; i < 6; ++i)
        ok = (files[i] = GameFopen((source + "\\" + members[i]).c_str(), "rb")) != nullptr && ok;
    if (ok)
        WriteArchive((source + "\\master.000").c_str(), files, members, 6, nullptr, 0);
    for (FILE* file : files)
        if (file)
            std::fclose(file);
    ok = ok && PackGameFile("000", "sav", source.c_str(), map) == 1;
    // Runs whether or not packing worked. Windows removes a folder only when it is empty, so the
    // files go first.
    for (const char* base : {"world", "objects", "extfree", "height", "items", "shroud", "books", "zanobjects",
                             "zannames", "master"})
        GameRemove((source + "\\" + base + ".000").c_str());
    for (const char* member : members)
        GameRemove((source + "\\" + member).c_str());
    RemoveDirectoryA(source.c_str());
    return ok;
}

} // namespace

bool WriteSampleMergeFolder(const char* folder)
{
    // Held until the function returns, because the paths below are relative to this folder.
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("Merge") || !GameMakeFolder("Merge\\superior") ||
        !GameMakeFolder("Merge\\superior\\north"))
        return false;
    FILE* list = GameFopen("Merge\\map.dat", "w");
    if (!list)
        return false;
    bool ok = true;
    for (const char* map : kMaps)
        ok = std::fprintf(list, "%s\n", map) > 0 && ok;
    ok = std::fclose(list) == 0 && ok;
    // The maps start alike: one game file, copied.
    ok = ok && WriteMapGameFile(kMaps[0]) && GameMakeFolder("Merge\\south") &&
         CopyFileA("Merge\\north\\game.sav", "Merge\\south\\game.sav", FALSE);
    ok = ok && CopyFileA("dat\\location.000", "Merge\\superior\\north\\location.000", FALSE);
    // The egg file of the set is placed by hand; the sample's is empty.
    return ok && WriteInt32File("Merge\\eggs.000", 0);
}

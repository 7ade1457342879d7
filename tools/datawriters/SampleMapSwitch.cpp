#include "tools/datawriters/SampleMapSwitch.h"

#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldView.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr const char* kSwitchStaging = "mapswitch";

bool WriteSwitchInt32(FILE* file, int32_t value)
{
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return std::fwrite(bytes, 4, 1, file) == 1;
}

bool WriteSwitchText(FILE* file, const char* text)
{
    const int32_t length = int32_t(std::strlen(text)) + 1;
    return WriteSwitchInt32(file, length) && std::fwrite(text, size_t(length), 1, file) == 1;
}

struct TSwitchLocation {
    int32_t x, y, map;
    const char* name;
};

// A location file in the current form; unlike the single-map sample's,
// each location names its map.
bool WriteSwitchLocations(const std::string& path, const char* tag, std::initializer_list<TSwitchLocation> locations)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    static constexpr char kHeader[] = "Keltaron LocationsV1.0";
    bool ok = std::fwrite(kHeader, sizeof kHeader, 1, file) == 1 && WriteSwitchText(file, tag) &&
              WriteSwitchInt32(file, int32_t(locations.size()));
    for (const TSwitchLocation& location : locations)
        ok = ok && WriteSwitchInt32(file, location.x) && WriteSwitchInt32(file, location.y) &&
             WriteSwitchInt32(file, location.map) && WriteSwitchText(file, location.name);
    return std::fclose(file) == 0 && ok;
}

// The pit's square on a map.
int32_t AddSwitchPitSquare(CRegionSet& set, const char* name, int32_t map)
{
    const double h = kSamplePitHalf;
    const double points[] = {kSamplePitX - h, kSamplePitY - h, kSamplePitX + h, kSamplePitY - h,
                             kSamplePitX + h, kSamplePitY + h, kSamplePitX - h, kSamplePitY + h};
    const int32_t n = set.AddRegion(points, 4, 0, 0, map);
    set.SetName(n, name);
    return n;
}

// The pit on map 0 and the way up on map 1.
bool WriteSwitchRegions(const std::string& path)
{
    CRegionSet set(kRegionTraps);
    AddSwitchPitSquare(set, kSamplePitRegion, 0);
    AddSwitchPitSquare(set, kSampleMapSwitchWayUp, 1);
    set.Save(path.c_str());
    return GameFileExists(path.c_str());
}

// The single-map game's trap regions name the way up too.
bool AddWayUpToSampleRegions(const char* path)
{
    CRegionSet set(kRegionTraps);
    set.Load(path);
    if (set.FindByName(kSamplePitRegion) < 0)
        return false;
    AddSwitchPitSquare(set, kSampleMapSwitchWayUp, 1);
    set.Save(path);
    return set.FindByName(kSampleMapSwitchWayUp) >= 0;
}

// The sample's monster regions, on map 0 of the merged game.
bool WriteSwitchMonsterRegions(const char* from, const std::string& path)
{
    CRegionSet sample(kRegionMonster);
    sample.Load(from);
    CRegionSet set(kRegionMonster);
    for (int32_t n = 0; n < sample.Count(); ++n) {
        if (sample.At(n).deleted)
            continue;
        std::vector<double> points;
        for (int32_t i = 0; i < sample.VertexCount(n); ++i) {
            double x = 0, y = 0;
            sample.VertexAt(n, i, &x, &y);
            points.push_back(x);
            points.push_back(y);
        }
        set.SetName(set.AddRegion(points.data(), int32_t(points.size() / 2), 0, 0, 0), sample.At(n).name.c_str());
    }
    set.Save(path.c_str());
    return GameFileExists(path.c_str());
}

bool AppendSwitchText(const char* path, const std::string& text)
{
    FILE* file = GameFopen(path, "at");
    if (!file)
        return false;
    const bool ok = std::fputs(text.c_str(), file) >= 0;
    return std::fclose(file) == 0 && ok;
}

// The number of the file's last "trap <number>" line; -1 without one.
int32_t LastSwitchTrap(const char* path)
{
    FILE* file = GameFopen(path, "rt");
    if (!file)
        return -1;
    int32_t last = -1;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        int32_t number = 0;
        char rest = 0;
        if (std::sscanf(line, " trap %d %c", &number, &rest) == 1)
            last = number;
    }
    std::fclose(file);
    return last;
}

} // namespace

bool WriteSampleMapSwitch(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder(kSwitchStaging))
        return false;
    const std::string staging = std::string(kSwitchStaging) + "\\";
    bool ok = true;
    for (const char* name : {"books.000", "inventb.000", "inventi.000", "minventb.000", "minventi.000", "items.000",
                             "oinventi.000", "oinventb.000", "zannames.000", "zanobjects.000"})
        ok = ok && CopyFileA((std::string("dynamic\\") + name).c_str(), (staging + name).c_str(), FALSE);
    for (const char* name : {"region.000", "region.001", "region.003", "region.004", "region.005", "location.002",
                             "eggs.000"})
        ok = ok && CopyFileA((std::string("dat\\") + name).c_str(), (staging + name).c_str(), FALSE);
    ok = ok && WriteSwitchMonsterRegions("dat\\region.002", staging + "region.002");
    // The story locations of the sample on map 0, the hero's start among them,
    // and the butts, where the villager who keeps the teleporter stones
    // stands (the archer has no post in this game).
    constexpr int32_t kLeft = kSampleFloorColumn * 64, kTop = kSampleFloorRow * 64;
    ok = ok && WriteSwitchLocations(staging + "location.000", "StoryV1.0",
                                    {{kLeft + 32, kTop + 32, 0, kSampleGateLocation},
                                     {kLeft + 3 * 64, kTop + 3 * 64, 0, kSampleWellLocation},
                                     {kLeft + 2 * 64, kTop + 2 * 64, 0, kSampleHeroStartLocation},
                                     {kLeft - 9 * 64, kTop + 2 * 64, 0, kSampleButtsLocation}});
    ok = ok && WriteSwitchLocations(staging + "location.001", "TrapsV1.0",
                                    {{kLeft + 5 * 64, kTop + 64, 0, "Trap landing"},
                                     {kSampleMapSwitchLandingX, kSampleMapSwitchLandingY, 1, kSampleMapSwitchLanding},
                                     {kSampleMapSwitchReturnX, kSampleMapSwitchReturnY, 0, kSampleMapSwitchReturn}});
    ok = ok && WriteSwitchRegions(staging + "region.006");
    // Both maps start as the sample world.
    for (int map = 0; map < 2; ++map)
        for (const char* base : {"world", "objects", "extfree", "height", "shroud"})
            ok = ok && CopyFileA((std::string("dynamic\\") + base + ".000").c_str(),
                                 (staging + base + ".x" + std::to_string(map)).c_str(), FALSE);
    ok = ok && WriteMergedGameFile(kSwitchStaging, 2, "local\\Anybody\\game.two") == 1;

    // Lines without a "trap" line of their own go to the last trap: the pit
    // drops to map 1. The way up is a trap of its own; the single-map game
    // reads it too, without a landing, its region on a map it lacks.
    char trap[512];
    std::snprintf(trap, sizeof trap,
                  " frame 0\n  teleport to \"%s\"\n\ntrap %d\n 1 frames\n frame 0\n  teleport to \"%s\"\n region "
                  "trigger \"%s\"\n",
                  kSampleMapSwitchLanding, kSampleMapSwitchWayUpTrap, kSampleMapSwitchReturn, kSampleMapSwitchWayUp);
    static_assert(kSampleMapSwitchWayUpTrap == kSamplePitTrap + 1);
    ok = ok && LastSwitchTrap("dat\\traps.dat") == kSamplePitTrap && AppendSwitchText("dat\\traps.dat", trap) &&
         AddWayUpToSampleRegions("dat\\region.006");
    char roof[256];
    std::snprintf(roof, sizeof roof, "index %d list %d offsetx 0 offsety 0 worldx %d worldy %d worldheight 64 map 1\n0\n0\n",
                  kSampleRoofImage, kSampleRoofList, kSampleMapSwitchRoofX, kSampleMapSwitchRoofY);
    return ok && AppendSwitchText("dat\\roofs.txt", roof);
}

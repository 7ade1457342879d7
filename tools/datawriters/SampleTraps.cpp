/*
 * Builds three traps by feeding text lines to the trap parser, then lets the trap manager write
 * them out. The pit's region is made and saved first, since its trigger line refers to it by name.
 */
#include "tools/datawriters/SampleTraps.h"

#include "tools/datawriters/FolderScope.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"

#include <string>

bool WriteSampleTraps(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    CRegionSet regions(kRegionTraps);
    // The corners run round the square: centre (1296, 1424) and half side 32 give (1264, 1392),
    // (1328, 1392), (1328, 1456), (1264, 1456).
    for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        regions.AddPoint(kSamplePitX + dx * kSamplePitHalf, kSamplePitY + dy * kSamplePitHalf);
    regions.SetName(regions.FinishRegion(), kSamplePitRegion);
    regions.Save("dat\\region.006");
    // The trigger line names the region: the parser looks it up in the set.
    CRegionSet* previous = g_RegionSets[kRegionTraps];
    g_RegionSets[kRegionTraps] = &regions;
    CTrapManager traps;
    const std::string pit[] = {"trap " + std::to_string(kSamplePitTrap), "1 frames", "frame 0",
                               "melee damage amount " + std::to_string(kSamplePitDamage),
                               std::string("region trigger \"") + kSamplePitRegion + "\""};
    const char* const lines[] = {"trap 0",         "trap is lever",           "2 frames",  "frame 0",
                                 "lock door 1",    "frame 1",                 "unlock door 1", "trap 1",
                                 "3 frames",       "level 30",                "frame 2",   "poison damage level 20"};
    for (const char* line : lines)
        traps.ParseTrap(line);
    for (const std::string& line : pit)
        traps.ParseTrap(line.c_str());
    // The pit's trigger is the only one expected; with any other count the traps file is not
    // written.
    const bool written = traps.Triggers().size() == 1 && traps.WriteText(kTrapsFile);
    // regions is local, so the global must stop pointing at it before the return, whether or not
    // writing worked.
    g_RegionSets[kRegionTraps] = previous;
    return written;
}

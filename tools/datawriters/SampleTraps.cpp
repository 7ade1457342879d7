#include "tools/datawriters/SampleTraps.h"

#include "tools/datawriters/FolderScope.h"
#include "world/TrapManager.h"

bool WriteSampleTraps(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    CTrapManager traps;
    const char* const lines[] = {"trap 0",         "trap is lever",           "2 frames",  "frame 0",
                                 "lock door 1",    "frame 1",                 "unlock door 1", "trap 1",
                                 "3 frames",       "level 30",                "frame 2",   "poison damage level 20"};
    for (const char* line : lines)
        traps.ParseTrap(line);
    return traps.WriteText(kTrapsFile);
}

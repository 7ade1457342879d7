/*
 * Both functions enter the target folder through a CFolderScope and make "dat" there before they
 * write, and return false as soon as a step fails. One writes the monster generation as plain
 * text, the other fills a CEggManager and lets it save the eggs. They share no state, so either
 * can run alone.
 */
#include "tools/datawriters/SampleEggs.h"

#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "behaviour/GroupBehaviour.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleWorld.h"

#include <cstdio>
#include <string>

bool WriteSampleMonsterGeneration(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("dat"))
        return false;
    // The region refers to the group by name, so "Ghouls" must be spelled alike in both places.
    // Binary mode below keeps each "\r\n" as written.
    const std::string text = std::string("new group \"Ghouls\"\r\n") + "add class \"" + kSampleClassNames[1] +
                             "\" probability 100\r\n"
                             "add behavior \"Surround\" probability 100\r\n"
                             "\r\n"
                             "new region \"Meadow\"\r\n"
                             "add group \"Ghouls\" probability 100\r\n"
                             "set cluster factor 2\r\n"
                             "set monster amount 4\r\n"
                             "set min distance 2\r\n"
                             "set power base \"2,0000\"\r\n";
    FILE* file = GameFopen(kMonsterGenFile, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), text.size(), 1, file) == 1;
    // Closing comes first in the test, so the file is closed even after a failed write, and a
    // failed flush counts as failure too.
    return std::fclose(file) == 0 && written;
}

// East of the floor, on the screen of the start view, beyond the hero's
// sight: the patrol's round.
const int32_t kSampleGroupEggs[kSampleGroupMembers][2] = {
    {(kSampleFloorColumn + kSampleFloorSize) * 64 + 64, kSampleFloorRow * 64 - 96},
    {(kSampleFloorColumn + kSampleFloorSize) * 64 + 112, (kSampleFloorRow + 2) * 64},
    {(kSampleFloorColumn + kSampleFloorSize) * 64 + 48, (kSampleFloorRow + kSampleFloorSize) * 64 - 96},
};

bool WriteSampleEggs(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("dat"))
        return false;
    // Class 0 of the agent list: the villagers.
    CEggManager eggs;
    // The eggs share one group number and the patrol behaviour, which makes them one group.
    for (const auto& [x, y] : kSampleGroupEggs)
        eggs.AddEgg(x, y, 0, kSampleGroupNumber, kGroupPatrol, -1, -1, false);
    return eggs.Save(kEggsFile);
}

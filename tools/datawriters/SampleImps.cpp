/*
 * Writes the agent file of a small pack of creatures and hooks it into the agent list.
 * WriteSampleImps builds one class, Imps, and then one agent of it for each index of the parallel
 * arrays of names and positions, so these must stay in step. It works from inside the target
 * folder, because both output paths are relative.
 */
#include "tools/datawriters/SampleImps.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleTextFile.h"
#include "tools/datawriters/SampleAgents.h"

#include <cstdio>
#include <string>

const char* const kSampleImpNames[kSampleImpCount] = {"Imp", "Goblin", "Gremlin"};
const int32_t kSampleImpX[kSampleImpCount] = {1472, 1568, 1664};
const int32_t kSampleImpY[kSampleImpCount] = {1408, 1408, 1440};

bool WriteSampleImps(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    std::string imps = std::string("// A pack of imps by the hero.\r\n") + "new class Imps\r\n" +
                       "set animation name " + kSampleCharacter + "\r\n" +
                       "has action still\r\n"
                       "has action walk\r\n"
                       "borrow action fight from walk\r\n"
                       "set level 1\r\n"
                       "set damage 1 0\r\n"
                       "set alignment Ghouls\r\n"
                       "set trade 0\r\n"
                       "end class\r\n";
    for (int32_t i = 0; i < kSampleImpCount; ++i)
        imps += std::string("new npc ") + kSampleImpNames[i] + " from Imps\r\n" + "move to coords " +
                std::to_string(kSampleImpX[i]) + "," + std::to_string(kSampleImpY[i]) + "\r\n" +
                "end preprocess\r\n"
                "set loop point\r\n"
                "wait 1000 frames\r\n"
                "jump to loop point\r\n"
                "end npc\r\n";
    // The include line is appended only after the file it names is written. Each further run on
    // the same tree appends another one.
    return WriteSampleTextFile(kSampleImpsFile, "wb", imps) &&
           WriteSampleTextFile("dat\\npclist.dat", "ab", std::string("include ") + kSampleImpsFile + "\r\n");
}

#include "tools/datawriters/SampleMonster.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleTextFile.h"
#include "tools/datawriters/SampleAgents.h"

#include <cstdio>
#include <string>

bool WriteSampleMonster(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    // One hit point without a spread (its statistics draw no random
    // number), small blows, and worth the hero's next level (2,050
    // experience).
    const std::string monster = std::string("// A wolf north-east of the village.\r\n") + "new class " +
                                kSampleMonsterName + "\r\n" + "set animation name " + kSampleCharacter + "\r\n" +
                                "has action still\r\n"
                                "has action walk\r\n"
                                "borrow action fight from walk\r\n"
                                "set level 1\r\n"
                                "set damage 1 0\r\n"
                                "set hitpoints 1 0\r\n"
                                "set gain 4000\r\n"
                                "set sight " + std::to_string(kSampleMonsterSight) + "\r\n" +
                                "set alignment Ghouls\r\n"
                                "set blood 0\r\n"
                                "set trade 0\r\n"
                                "end class\r\n"
                                "new npc " + kSampleMonsterName + " from " + kSampleMonsterName + "\r\n" +
                                "move to coords " + std::to_string(kSampleMonsterX) + "," +
                                std::to_string(kSampleMonsterY) +
                                "\r\n"
                                "end preprocess\r\n"
                                "set loop point\r\n"
                                "wait 1000 frames\r\n"
                                "jump to loop point\r\n"
                                "end npc\r\n";
    // In the list itself: an agent first met in an included file is warned
    // about.
    return WriteSampleTextFile("dat\\npclist.dat", "ab", monster);
}

/*
 * Builds script text for three sample creatures, each as a class block followed by one npc made
 * from it, and hooks it into the npc list. Each writer enters the target folder, joins its text in
 * memory, writes it to a file of its own and then appends an include line to "dat\npclist.dat".
 * The list is only ever appended to, so it has to be written before these run, and a second call
 * for the same tree adds a second include line. The flyer and the dummy share one helper for the
 * npc part, while the rat spells out its own.
 */
#include "tools/datawriters/SampleLoot.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleTextFile.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleInventories.h"

#include <cstdio>
#include <string>

namespace {


// A class's text followed by one npc of it standing at (x, y), written to
// `file` and included from the npc list.
bool WriteStandingNpc(const char* file, const std::string& classText, const char* name, int32_t x, int32_t y)
{
    // The class text goes first because the npc line refers to the class by name, and it must end
    // in a line break since "new npc" is joined straight on. For the bat this gives "new npc Bat
    // from Bat" and "move to coords 1344,1408". After the preprocess part the script just waits
    // 1000 frames and jumps back, over and over.
    const std::string text = classText + "new npc " + name + " from " + name + "\r\n" + "move to coords " +
                             std::to_string(x) + "," + std::to_string(y) +
                             "\r\n"
                             "end preprocess\r\n"
                             "set loop point\r\n"
                             "wait 1000 frames\r\n"
                             "jump to loop point\r\n"
                             "end npc\r\n";
    // The include line is added only once the file is written, so a failed write never leaves the
    // list naming it.
    return WriteSampleTextFile(file, "wb", text) &&
           WriteSampleTextFile("dat\\npclist.dat", "ab", std::string("include ") + file + "\r\n");
}

} // namespace

// Doesn't use WriteStandingNpc, because this npc needs a line of its own between the move and "end
// preprocess": the one that puts the carried object into its inventory.
bool WriteSampleLoot(const char* folder)
{
    CFolderScope scope(folder);
    // The paths below are relative, so nothing may be written unless the folder was entered.
    if (!scope.Entered())
        return false;
    // One hit point and no sight: it never starts a fight and falls to the
    // hero's first blow, which raises the hero a level.
    const std::string loot = std::string("// A rat by the hero, with a chest and the barrels' treasure.\r\n") +
                             "new class " + kSampleRatName + "\r\n" +
                             "set animation name " + kSampleCharacter + "\r\n" +
                             "has action still\r\n"
                             "has action walk\r\n"
                             "borrow action fight from walk\r\n"
                             "set level 1\r\n"
                             "set damage 1 0\r\n"
                             "set hitpoints 1 0\r\n"
                             // Worth 2,050 experience: the hero's next level.
                             "set gain 4000\r\n"
                             "set alignment Ghouls\r\n"
                             // It bleeds as it dies.
                             "set blood 0\r\n"
                             "set treasure type " + kSampleTreasureTable + "\r\n" +
                             "set trade 0\r\n"
                             "end class\r\n"
                             "new npc " + kSampleRatName + " from " + kSampleRatName + "\r\n" +
                             "move to coords " + std::to_string(kSampleRatX) + "," + std::to_string(kSampleRatY) +
                             "\r\n" + "add 1 instances of object " + std::to_string(kSampleRatCarriedType) +
                             " to inventory\r\n"
                             "end preprocess\r\n"
                             "set loop point\r\n"
                             "wait 1000 frames\r\n"
                             "jump to loop point\r\n"
                             "end npc\r\n";
    // If the append fails, the result is false but the new class file stays on disk, not included.
    return WriteSampleTextFile(kSampleLootFile, "wb", loot) &&
           WriteSampleTextFile("dat\\npclist.dat", "ab", std::string("include ") + kSampleLootFile + "\r\n");
}

// Unlike the other two classes, this one has no fight action, damage or hit points line; "set
// flying" is what sets it apart.
bool WriteSampleFlyer(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    // Blind and of the hero's side: it neither fights nor is fought.
    const std::string flyer = std::string("// A bat by the hero.\r\n") + "new class " + kSampleFlyerName + "\r\n" +
                              "set animation name " + kSampleCharacter + "\r\n" +
                              "has action still\r\n"
                              "has action walk\r\n"
                              "set flying\r\n"
                              "set level 1\r\n"
                              "set alignment Villagers\r\n"
                              "set trade 0\r\n"
                              "end class\r\n";
    return WriteStandingNpc(kSampleFlyerFile, flyer, kSampleFlyerName, kSampleFlyerX, kSampleFlyerY);
}

// Has 400 hit points against the rat's 1, and no gain or treasure line.
bool WriteSampleDummy(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    // No sight and no blows of its own: it only takes the hero's.
    const std::string dummy = std::string("// A dummy by the hero that bleeds.\r\n") + "new class " + kSampleDummyName +
                              "\r\n" + "set animation name " + kSampleCharacter + "\r\n" +
                              "has action still\r\n"
                              "has action walk\r\n"
                              "borrow action fight from walk\r\n"
                              "set level 1\r\n"
                              "set damage 1 0\r\n"
                              "set hitpoints 400 0\r\n"
                              "set alignment Ghouls\r\n"
                              "set blood 0\r\n"
                              "set trade 0\r\n"
                              "end class\r\n";
    // Takes the rat's coordinates, so a tree given both writers' output places two npcs at
    // 1472,1408.
    return WriteStandingNpc(kSampleDummyFile, dummy, kSampleDummyName, kSampleRatX, kSampleRatY);
}

#include "tools/datawriters/SampleAgents.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleDialogs.h"
#include "tools/datawriters/SampleMap.h"

#include <cstdio>
#include <string>

const char* const kSampleClassNames[kSampleClassCount] = {"Villager", "Ghoul", "Archer", "Adventurer"};
const char* const kSampleAgentNames[kSampleAgentCount] = {"Hero", "Gorth"};
const char* const kSampleTargetCategory = "Target";
const char* const kSampleBehaviourAgentNames[kSampleBehaviourAgentCount] = {"Sentry", "Wanderer"};
const int kSampleBehaviourIds[kSampleBehaviourAgentCount] = {6, 0};
const char* const kSampleArcherName = "Fletcher";
const char* const kSampleArcherTargetName = "Scarecrow";

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

// A villager's class: a character of the villagers' side with the figure's
// pictures.
std::string VillagerClass(const char* name, int stamina)
{
    return std::string("new class ") + name + "\r\n" +
           "set animation name " + kSampleCharacter + "\r\n" +
           "has action still\r\n"
           "has action walk\r\n"
           // Its blows land halfway through the walk.
           "borrow action fight from walk\r\n"
           "set as player\r\n"
           // Agents with a key image are dressed as men.
           "set clothing char M\r\n"
           "set alignment Villagers\r\n"
           // Villagers bleed when hit.
           "set blood 0\r\n"
           "set level 1\r\n"
           "set damage 2 1\r\n"
           "set strength 10\r\n"
           "set stamina " +
           std::to_string(stamina) + "\r\n" +
           // Mana for the hero's blessing.
           "set mana " + std::to_string(kSampleHeroMana) + "\r\n" +
           // It sees as far as the screen's middle
           // reaches: a click on an agent it cannot see
           // does nothing.
           "set sight 10\r\n"
           // The trade picture is the portrait.
           "set trade 0\r\n"
           "end class\r\n";
}

} // namespace

bool WriteSampleAgents(const char* folder)
{
    const std::string root(folder);
    // The figure stands and walks in one direction each.
    const std::string index = std::string("character ") + kSampleCharacter + "\r\n" +
                              "animation still 1 " + std::to_string(kSampleStandAnimation) + "\r\n" +
                              "animation walk 1 " + std::to_string(kSampleWalkAnimation) + "\r\n";
    const std::string classes = VillagerClass(kSampleClassNames[0], 20) +
                                "new class " +
                                kSampleClassNames[1] + "\r\n" +
                                "set animation name " + kSampleCharacter + "\r\n" +
                                "has action still\r\n"
                                "has action walk\r\n"
                                "borrow action fight from walk\r\n"
                                "set level 3\r\n"
                                "set damage 100 1\r\n"
                                "set hitpoints 20 5\r\n"
                                "set sight 8\r\n"
                                "set tactics 0,0\r\n"
                                "set alignment Ghouls\r\n"
                                "set trade 0\r\n"
                                "end class\r\n"
                                // It shoots and waits to shoot with the
                                // walk's and the stand's pictures.
                                "new class " + kSampleClassNames[2] + "\r\n" +
                                "set animation name " + kSampleCharacter + "\r\n" +
                                "has action still\r\n"
                                "has action walk\r\n"
                                "borrow action shoot from walk\r\n"
                                "borrow action shootstill from still\r\n"
                                "set weapon animation " + std::to_string(kSampleArcherLauncher) + "\r\n" +
                                "set level 2\r\n"
                                "set damage 3 1\r\n"
                                "set sight " + std::to_string(kSampleArcherSight) + "\r\n" +
                                "set tactics 100,100\r\n"
                                "set alignment Ghouls\r\n"
                                "set trade 0\r\n"
                                "end class\r\n" +
                                VillagerClass(kSampleClassNames[kSampleHeroClass], kSampleHeroStamina) +
                                // The hero, and a ghoul that keeps watch and
                                // attacks whoever its variable names.
                                "var context " + kSampleTargetCategory + " name " + kSampleAgentNames[0] + " value 0\r\n" +
                                "var context " + kSampleTargetCategory + " name " + kSampleArcherTargetName + " value " +
                                std::to_string(kSampleArcherTargetIndex) + "\r\n" +
                                "new npc " + kSampleAgentNames[0] + " from " + kSampleClassNames[kSampleHeroClass] +
                                "\r\n" +
                                // The hero starts at its place with its hit
                                // points, knows the blessing and then idles.
                                "set location \"" + kSampleHeroStartLocation + "\"\r\n" +
                                "set hitpoints " + std::to_string(kSampleHeroHitPoints) + "\r\n" +
                                "has magic\r\nset spell knowledge " + std::to_string(kSampleHeroSpell) +
                                ",1\r\nset spell level " + std::to_string(kSampleHeroSpell) + "," +
                                std::to_string(kSampleHeroSpellLevel) + "\r\nend preprocess\r\n" +
                                "set loop point\r\nwait 1000 frames\r\njump to loop point\r\n" +
                                "end npc\r\n"
                                "new npc " + kSampleAgentNames[1] + " from " + kSampleClassNames[1] + "\r\n" +
                                "set loop point\r\n"
                                "wait 48 frames\r\n"
                                "say \"Who goes there?\"\r\n"
                                "!attack " + kSampleTargetCategory + "," + kSampleAgentNames[0] + "\r\n" +
                                "jump to loop point\r\n"
                                "end npc\r\n";
    // The sentry behaves once a pulse as the wanderer does: the goto runs
    // on into the behaviour in the same pulse. The frame behind it runs
    // only when started.
    const std::string patrol = std::string("label watch\r\nbehave\r\ngoto watch\r\nscript frame ") +
                               kSampleSentryFrame + "\r\nmove to coords " + std::to_string(kSamplePatrolX) + "," +
                               std::to_string(kSamplePatrolY) + "\r\nscript frame end " +
                               kSampleSentryFrame + "\r\ngoto watch\r\n";
    // Figures that act on their own once placed; the wanderer talks and
    // trades its wares.
    const std::string wandererWares =
        "add 1 instances of object " + std::to_string(kSampleWandererWare) + " to inventory\r\n";
    const char* const places[kSampleBehaviourAgentCount] = {kSampleGateLocation, kSampleWellLocation};
    std::string behaving;
    for (int i = 0; i < kSampleBehaviourAgentCount; ++i)
        behaving += std::string("new npc ") + kSampleBehaviourAgentNames[i] + " from " + kSampleClassNames[0] +
                    "\r\n"
                    "set location \"" +
                    places[i] + "\"\r\n" +
                    (i == 1 ? "set dialog " + std::to_string(kSampleDialog) + "\r\n" + wandererWares : "") +
                    "end preprocess\r\nset behavior " + std::to_string(kSampleBehaviourIds[i]) +
                    "\r\nset loop point\r\n" + (i == 0 ? patrol : "behave\r\n") + "end npc\r\n";
    // The archer takes its post and shoots; its target stands and idles.
    const std::string archery = std::string("new npc ") + kSampleArcherName + " from " + kSampleClassNames[2] +
                                "\r\nset location \"" + kSampleArcherLocation + "\"\r\nend preprocess\r\n" +
                                "!attack " + kSampleTargetCategory + "," + kSampleArcherTargetName + "\r\n" +
                                "set loop point\r\nwait 1000 frames\r\njump to loop point\r\nend npc\r\n" +
                                "new npc " + kSampleArcherTargetName + " from " + kSampleClassNames[0] +
                                "\r\nset location \"" + kSampleButtsLocation + "\"\r\nend preprocess\r\n" +
                                "set loop point\r\nwait 1000 frames\r\njump to loop point\r\nend npc\r\n";
    // Ghouls are hostile to everybody else; the good dislike the evil.
    const std::string alignments = "// Who is hostile to whom.\r\n"
                                   "new alignment Good\r\n"
                                   "new entity Villagers\r\n"
                                   "new alignment Evil\r\n"
                                   "default 10\r\n"
                                   "new entity Ghouls\r\n"
                                   "relation Good,Evil,20\r\n";
    // A single map's list is the whole list.
    return WriteText(root + "\\dat\\animidx.dat", index) && WriteText(root + "\\dat\\npclist.dat", classes + behaving + archery) &&
           WriteText(root + "\\dat\\npclist.sng", "include dat\\npclist.dat\r\n") &&
           WriteText(root + "\\dat\\alignment.dat", alignments);
}

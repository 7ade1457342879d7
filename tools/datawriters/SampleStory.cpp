/*
 * Writes the sample story: a symbol file filled in from the sample's constants, and a fixed script
 * that imports it, stored under two names. The symbols tie the script's names to agent, region and
 * flag numbers, so a moved index needs no edit in the script. Inside the script, handlers pass
 * state through global variables: a flag event sets "descending", and the end of that conversation
 * reads and clears it before ending the game.
 */
#include "tools/datawriters/SampleStory.h"

#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleDialogs.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/SampleMonster.h"

#include "platform/win32/GamePath.h"

#include <cstdio>
#include <string>

namespace {

// Writes the text byte for byte, replacing an existing file. False means that the open, the write
// or the close failed; after the latter two a partial file may remain.
bool WriteText(const char* path, const std::string& text)
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing comes before the test of ok so that a short write does not leave the file open.
    return std::fclose(file) == 0 && ok;
}

// The lines the game's export writes for the sample's hero, its two
// villagers, the villager at the butts who keeps the stones, the wolf, the
// archer, its one story region, the gate and the well, whose stones the story
// wakes (the well the story also marks on the map), and the conversation's
// flag of the way down the well.
std::string SymbolLines()
{
    // The snprintf call below stays within this buffer and always ends it with a zero, but a
    // longer text would be cut without notice. Enlarge it when adding lines or long names.
    char text[768];
    // The sentry and the wanderer are numbered straight after the sample agents: with a count of
    // 10 they would be 10 and 11. The arguments follow the order of the placeholders. The names
    // filled in here must give the ones the script spells out, such as NPC_Scarecrow, NPC_Fletcher
    // and REGION_Village, or its handlers would refer to symbols that are not defined.
    std::snprintf(text, sizeof text,
                  "object {NPC_Hero,4,(4,0,0,0)}\n"
                  "object {NPC_Sentry,4,(4,%d,0,0)}\n"
                  "object {NPC_Wanderer,4,(4,%d,0,0)}\n"
                  "object {NPC_%s,4,(4,%d,0,0)}\n"
                  "object {NPC_Wolf,4,(4,%d,0,0)}\n"
                  "object {NPC_%s,4,(4,%d,0,0)}\n"
                  "object {REGION_%s,7,(7,0,0,0)}\n"
                  "object {LOCATION_Gate,8,(8,0,0,0)}\n"
                  "object {LOCATION_Well,8,(8,1,0,0)}\n"
                  "object {FLAG_Descent,11,(11,%d,0,0)}\n",
                  kSampleAgentCount, kSampleAgentCount + 1, kSampleArcherTargetName, kSampleArcherTargetIndex,
                  kSampleMonsterIndex, kSampleArcherName, kSampleArcherIndex, kSampleVillageRegion,
                  kSampleDialogDescentFlag);
    // The return value is a std::string copied from the buffer up to its zero, so nothing points
    // into the local array afterwards.
    return text;
}

// The names here are those of SampleStory.h.
const char kStoryText[] = R"(// The sample story.
import "storyeditor\\symbols.txt"
alias Echo = 12:46
alias SetRegionSensitive = 4:31
alias StartDialog = 4:3
alias StartScriptFrame = 4:2
alias Place = 4:17
alias ShowNote = 12:80
alias ShowNoteAt = 12:81
alias SetQuest = 12:82
alias SetTeleporter = 12:109
alias OpenTeleporters = 12:87
alias SetAttitude = 4:69
var started = 0
var entered = 0
var talked = 0
var echoed = ""
var flagsset = 0
var flagsechoed = 0
var talksended = 0
var talksechoed = 0
var patrols = 0
var patrolx = 0
var patroly = 0

on 12:1 (game, mode) {
    started = started + 1
    call SetRegionSensitive(NPC_Hero, 1)
    call Echo(game, "the story begins")
    call ShowNote(game, 1, 1)
    call ShowNoteAt(game, 2, 1, LOCATION_Well)
    call SetQuest(game, 1, 1)
    call SetQuest(game, 101, 1)
    call SetTeleporter(game, LOCATION_Well, 1)
    call SetAttitude(NPC_Wolf, -40)
    call SetAttitude(NPC_Fletcher, -40)
}

on 12:7 (game, text) {
    echoed = text
}

on 4:1 (npc, region) where npc == NPC_Hero and region == REGION_Village {
    entered = entered + 1
    call Echo(GAME, "welcome to the village")
}

on 4:21 (member, npc) where npc == NPC_Wanderer {
    talked = talked + 1
    call Echo(GAME, "the wanderer greets you")
    call StartDialog(npc, member)
}

on 6:1 (dialog, flag, hero, npc) where npc == NPC_Wanderer {
    flagsset = flagsset + 1
}

on 6:4 (dialog, flag) {
    flagsechoed = flagsechoed + 1
}

on 6:2 (dialog, hero, npc) where npc == NPC_Wanderer {
    talksended = talksended + 1
    if talksended == 1 {
        call StartScriptFrame(NPC_Sentry, "patrol")
    }
}

on 4:4 (npc, frame) where npc == NPC_Sentry and frame == "patrol" {
    patrols = patrols + 1
    query Place(npc) -> (patrolx, patroly)
}

on 6:5 (dialog) {
    talksechoed = talksechoed + 1
}

alias StartTimer = 12:31
alias StartMonologue = 12:9
alias StartCamera = 12:18
var bells = 0

on 4:21 (member, npc) where npc == NPC_Sentry {
    call StartTimer(GAME, "sentry_bell", 8)
}

// The way down the well ends the game when its talk ends.
alias EndOfTheGame = 12:94
var descending = 0
var descents = 0

on 6:1 (dialog, flag, hero, npc) where npc == NPC_Wanderer and flag == FLAG_Descent {
    descending = 1
}

on 6:2 (dialog, hero, npc) where npc == NPC_Wanderer and descending == 1 {
    descending = 0
    descents = descents + 1
    call EndOfTheGame(GAME)
}

alias OpenTrade = 12:2

on 12:9 (game, member, npc) {
    call OpenTrade(game, member, npc, 0, 0, 1)
}

alias FinishTrade = 12:75
var trades = 0

// The wanderer takes any offer for its wares.
on 4:26 (member, npc, gives, gets) where npc == NPC_Wanderer and gives > 0 {
    trades = trades + 1
    call FinishTrade(GAME)
}

// The villager at the butts keeps the stones: asked, it wakes the gate's
// stone and shows the hero the way to it.
var stones = 0

on 4:21 (member, npc) where npc == NPC_Scarecrow {
    stones = stones + 1
    call SetTeleporter(GAME, LOCATION_Gate, 2)
    call OpenTeleporters(GAME, 1)
}

// Whoever turns on the hero shows it in its line; the hero's fall is told,
// and a little later the game ends into the main menu.
var attackers = 0
var falls = 0

on 4:28 (victim, attacker) where victim == NPC_Hero {
    attackers = attackers + 1
    call SetAttitude(attacker, -40)
}

on 4:8 (victim, killer) where victim == NPC_Hero {
    falls = falls + 1
    call StartMonologue(GAME, "SampleFallen")
    call StartTimer(GAME, "fallen", 96)
}

on 12:6 (game, name) where name == "fallen" {
    call EndOfTheGame(GAME)
}

on 12:6 (game, name) where name == "sentry_bell" {
    bells = bells + 1
    call StartMonologue(game, "SampleMusing")
    call StartCamera(game, "HousePan")
}
)";

} // namespace

// The script repeats the variable names, echoed lines and timer lengths of the header as plain
// text, for example 8 for "sentry_bell" and 96 for "fallen". A change to one of them has to be
// made in both places.
bool WriteSampleStory(const char* folder)
{
    // The paths below are relative to the folder entered here, so the scope has to live until the
    // last file is written.
    CFolderScope scope(folder);
    // The order matters: if the folder was not entered, making "storyeditor" would be tried
    // relative to some other place.
    if (!scope.Entered() || !GameMakeFolder("storyeditor"))
        return false;
    // The sample game is a single map, which starts the fallback file.
    return WriteText("storyeditor\\symbols.txt", SymbolLines()) && WriteText("storyeditor\\story.kel", kStoryText) &&
           WriteText("storyeditor\\nostory.kel", kStoryText);
}

/*
 * Puts a venomous sword into the hero's stored inventory and adds a toad agent for him to strike.
 * The items are written first, then the inventory is changed, then the toad's script is written
 * and included in the agent list, and finally the game file is packed. Each step runs only if the
 * one before succeeded, and steps already done are not undone.
 */
#include "tools/datawriters/SampleVenom.h"

#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "platform/win32/GamePath.h"
#include "rules/Statistics.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleTextFile.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleItems.h"
#include "tools/datawriters/SampleLoot.h"
#include "tools/datawriters/SampleMap.h"

#include <cstdio>
#include <string>

namespace {

constexpr int32_t kVenomObjectType = 1;
// Serves both as the index into the inventory list names and as the list number given to the
// manager, so the two agree.
constexpr int32_t kVenomAgentList = 0;


// The sword in the weapon slot of the hero's inventory.
bool WriteHeroSword()
{
    TInventoryManager manager(nullptr, kInventoryListNames[kVenomAgentList], kVenomAgentList);
    TInventory* inventory = manager.GetInventory(kSampleHeroInventory);
    // The hero's inventory must already be in the list: a null result ends the function before an
    // item is added.
    if (!inventory)
        return false;
    // The weapon slot is given twice, once in these semantics and once as an argument of AddItem;
    // both have to name the same slot.
    ObjectSemantics sword{};
    SetObjectSemantic(sword, kSemItemClass, kSampleSwordClass);
    SetObjectSemantic(sword, kSemItemStatistic, kSampleSwordStatistic);
    SetObjectSemantic(sword, kSemSlot, kStatisticsWeaponSlot);
    inventory->AddItem(16, 16, kVenomObjectType, sword, kStatisticsWeaponSlot, 0, true);
    ReleaseInventory(inventory, true);
    return true;
}

} // namespace

bool WriteSampleVenom(const char* folder)
{
    // Takes the folder itself and runs before the scope enters it, so a relative path is still
    // resolved from the caller's current folder.
    if (!WriteSampleVenomousItems(folder))
        return false;
    CFolderScope scope(folder);
    if (!scope.Entered() || !WriteHeroSword())
        return false;
    // Blind, so it starts no fight; sturdy, so it outlives the blows of the
    // recording.
    const std::string toad = std::string("// A toad by the hero, to be poisoned.\r\n") + "new class " +
                             kSampleToadName + "\r\n" + "set animation name " + kSampleCharacter + "\r\n" +
                             "has action still\r\n"
                             "has action walk\r\n"
                             "borrow action fight from walk\r\n"
                             "set level 1\r\n"
                             "set damage 1 0\r\n"
                             "set hitpoints " +
                             std::to_string(kSampleToadHitPoints) +
                             " 0\r\n"
                             "set alignment Ghouls\r\n"
                             "set trade 0\r\n"
                             "end class\r\n"
                             "new npc " +
                             kSampleToadName + " from " + kSampleToadName + "\r\n" + "move to coords " +
                             std::to_string(kSampleRatX) + "," + std::to_string(kSampleRatY) +
                             "\r\n"
                             "end preprocess\r\n"
                             "set loop point\r\n"
                             "wait 1000 frames\r\n"
                             "jump to loop point\r\n"
                             "end npc\r\n";
    // A new game starts from the packed working files: they are packed again
    // with the sword's statistic and the hero's inventory.
    return WriteSampleTextFile(kSampleToadFile, "wb", toad) &&
           WriteSampleTextFile("dat\\npclist.dat", "ab", std::string("include ") + kSampleToadFile + "\r\n") &&
           PackSampleGameFile();
}

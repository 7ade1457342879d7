/*
 * Adds the booby trap to a sample folder that already holds the hero's inventory: the skill, the
 * mine's tables and a trap kit. WriteSampleBoobyTrap writes the skills by the folder's path and
 * only then enters the folder, because the property lists and the inventory are named relative to
 * it. A failed step returns false, and files written before it stay as they are.
 */
#include "tools/datawriters/SampleBoobyTrap.h"

#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SampleSkills.h"
#include "world/ObjectSemantics.h"
#include "world/PropertyLists.h"

#include <vector>

namespace {

constexpr int32_t kTrapKitFunction = 11;

TSkillDefinition BoobyTrapDefinition()
{
    TSkillDefinition trap;
    trap.skill = "Boobytrap";
    trap.name = kSampleBoobyTrapName;
    trap.general = "Lays a spider mine from a trap kit.";
    for (int n = 1; n <= 5; ++n)
        trap.levels.push_back("Booby trap at step " + std::to_string(n));
    trap.group = 2;
    trap.position = 1;
    // The first four entries are picture numbers; the fifth is the number of an image list.
    trap.icons[0] = kGuiClearNormal;
    trap.icons[1] = kGuiClearNormal + 1;
    trap.icons[2] = kGuiClearNormal;
    trap.icons[3] = kGuiClearNormal + 1;
    trap.icons[4] = kSampleGuiList;
    return trap;
}

bool AddTrapKit()
{
    TInventoryManager manager(nullptr, kInventoryListNames[0], 0);
    TInventory* hero = manager.GetInventory(kSampleHeroInventory);
    if (!hero)
        return false;
    // Starts zeroed, so the kit carries just the two semantics set below.
    ObjectSemantics kit{};
    SetObjectSemantic(kit, kSemWithUse, 0);
    SetObjectSemantic(kit, kSemFunction, kTrapKitFunction);
    hero->AddItem(kSampleTrapKitX, kSampleTrapKitY, kSampleTrapKitType, kit, -1, 0, true);
    ReleaseInventory(hero, true);
    return true;
}

} // namespace

bool WriteSampleBoobyTrap(const char* folder)
{
    std::vector<TSkillDefinition> skills = SampleSkillDefinitions();
    skills.push_back(BoobyTrapDefinition());
    if (!WriteSampleSkillsOf(folder, skills))
        return false;
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    CPropertyListWriter lists(kPropertyListsFile, true);
    lists.Comment("The booby trap's spider mine, by level / 20");
    // With the division by 20 from the heading, level 45 gives entry 2, so a damage of 35.
    lists.SkillList("SpiderMineDamage", {kSampleSpiderMineDamage, 30, 35, 40, 45});
    lists.SkillList("BoobyTrapLevel", {1, 2, 3, 4, 5});
    // Packing comes last, after the lists are closed and the kit is in the inventory.
    return lists.Close() && AddTrapKit() && PackSampleGameFile();
}

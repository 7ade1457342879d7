// What the object store and the object and item code ask of subsystems
// built later: inventory weights, item statistics, item classes by name, the
// story-object table, skills, agents and the party. An empty hook leaves the
// code to do without.
#pragma once

#include "core/Hook.h"

#include <cstdint>

// What the value of an item needs of its statistic.
struct TItemShape {
    // The flag byte that follows the identification level.
    int32_t identified;
    int32_t shape;
    int32_t maximumShape;
};

// What the item generator needs of a skill.
struct TItemSkill {
    int32_t code;
    int32_t minLevel;
    int32_t levelStep;
};

struct TObjectSeams {
    static constexpr char kHookTable[] = "objects";
    // Total weight of an inventory of inventory list 1 (the reference taken
    // is released again).
    KEL_HOOK(containerWeight, int32_t(int32_t inventory));
    // The statistic of a generated item, without creating one; false when
    // there is none.
    KEL_HOOK(itemShape, bool(int32_t statistic, TItemShape* shape));
    // The item class of an item-link name, -1 when unknown (keep the check).
    KEL_HOOK(itemClassByName, int32_t(const char* name));
    // Takes the external record's entry out of the story-object table.
    KEL_HOOK(dropStoryObject, void(int32_t externalIndex));
    // The skill of a name (any letter case) or of a code; false when none.
    KEL_HOOK(skillByName, bool(const char* name, TItemSkill* skill));
    KEL_HOOK(skillByCode, bool(int32_t code, TItemSkill* skill));
    // Strength and five further values of an agent's statistics for a
    // generated item; false when there is no such agent.
    KEL_HOOK(agentItemValues, bool(int32_t agent, int32_t values[6]));
    // The party's equipment taken again from the item statistics.
    KEL_HOOK(recomputePartyEquipment, void());
};

extern TObjectSeams g_ObjectSeams;

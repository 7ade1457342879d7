// What the object store and the object and item code ask of subsystems
// built later: sound instances of object types, sort sprites of live
// objects, inventory weights, item statistics, item classes by name, the
// story-object table, skills, agents and the party. Each seam may be unset;
// the code then does without.
#pragma once

#include <cstdint>

class CSortSprite;
class CSoundInstance;

enum : int32_t {
    kPlainSortSprite = 0,
    kLightBlockerSortSprite = 1,
    kLightBridgeSortSprite = 2,
};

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
    // The sound instance of sound key (k0, k1, k2), or null; and its release.
    CSoundInstance* (*createSound)(int32_t k0, int32_t k1, int32_t k2) = nullptr;
    void (*releaseSound)(CSoundInstance* sound) = nullptr;
    // A new sort sprite of the kind, or null; and its destruction.
    CSortSprite* (*newSortSprite)(int32_t kind) = nullptr;
    void (*deleteSortSprite)(CSortSprite* sprite) = nullptr;
    // Total weight of an inventory of inventory list 1 (the reference taken
    // is released again).
    int32_t (*containerWeight)(int32_t inventory) = nullptr;
    // The statistic of a generated item, without creating one; false when
    // there is none.
    bool (*itemShape)(int32_t statistic, TItemShape* shape) = nullptr;
    // The item class of an item-link name, -1 when unknown.
    int32_t (*itemClassByName)(const char* name) = nullptr;
    // Takes the external record's entry out of the story-object table.
    void (*dropStoryObject)(int32_t externalIndex) = nullptr;
    // The skill of a name (any letter case) or of a code; false when none.
    bool (*skillByName)(const char* name, TItemSkill* skill) = nullptr;
    bool (*skillByCode)(int32_t code, TItemSkill* skill) = nullptr;
    // Strength and five further values of an agent's statistics for a
    // generated item; false when there is no such agent.
    bool (*agentItemValues)(int32_t agent, int32_t values[6]) = nullptr;
    // The party's equipment taken again from the item statistics.
    void (*recomputePartyEquipment)() = nullptr;
};

// Installs the seams; returns the previous ones.
TObjectSeams SetObjectSeams(const TObjectSeams& seams);
const TObjectSeams& ObjectSeams();

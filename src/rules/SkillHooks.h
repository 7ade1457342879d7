// What the skills reach above their floor: the hero (the agent of party
// slot 0) with its statistics, armed skill and spells, the spell engine's
// mana costs, the energy-slot panel, the quick-item pages and the hero's
// texts. An empty hook does nothing; where "none" is -1 the callers check
// the hook first.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CStatistics;
class TInventory;

struct TSkillHooks {
    static constexpr char kHookTable[] = "skills";
    // The hero's statistics, null without a hero.
    KEL_HOOK(heroStatistics, CStatistics*());
    // The hero's spell level byte of a spell type.
    KEL_HOOK(setSpellLevel, void(int32_t type, int32_t level));
    // The spell engine's mana cost of a spell type for the heroes.
    KEL_HOOK(setHeroManaCost, void(int32_t type, int32_t cost));
    // The spell type becomes known and learnt, the armed skill -1, and with
    // a magic component the pending spell is the type, cast for the skill
    // of the code.
    KEL_HOOK(armSpell, void(int32_t type, int32_t skillCode));
    // The hero's armed skill becomes the code (-1 none); with a magic
    // component its pending spell becomes -1.
    KEL_HOOK(setArmedSkill, void(int32_t code));
    // The hero's armed skill code, -1 none.
    KEL_HOOK(armedSkill, int32_t());
    // The pending spell of the hero's magic component, -1 none.
    KEL_HOOK(pendingSpell, int32_t());
    // The energy-slot panel's slot shows four pictures with a frame count
    // each (-1 none).
    KEL_HOOK(setSlotIcon, void(int32_t slot, const int32_t pictures[4], int32_t frames));
    // The slot shows the picture of an item class.
    KEL_HOOK(setSlotItemIcon, void(int32_t slot, int32_t itemClass));
    // Quick-item page 4 (traps) or 5 (poisons) rebuilt.
    KEL_HOOK(refreshQuickItemPage, void(int32_t page));
    // A text floats over the hero, and the hero says a text.
    KEL_HOOK(floatText, void(const char* text));
    KEL_HOOK(say, void(const char* text));
    // The hero learnt a skill: its effect 34, the floated text and voice 26.
    KEL_HOOK(skillLearnt, void(const char* text));
    // The hero's inventory, opened; the caller releases it.
    KEL_HOOK(heroInventory, TInventory*());
    // The hero's world position; false without a hero.
    KEL_HOOK(heroPosition, bool(int32_t* x, int32_t* y, int32_t* z));
};
extern TSkillHooks g_SkillHooks;

// What the monster identification skill reads of an agent.
struct TIdentifiedAgent {
    const char* displayName = "";
    const CStatistics* statistics = nullptr;
    int32_t armor = 0;
    int32_t lowestDamage = 0;
    int32_t damageRange = 0;
    bool inGroup = false;
    bool hasSight = false;
    bool seesCurrentMember = false;
};

struct TSkillAgentHooks {
    static constexpr char kHookTable[] = "skill agents";
    // The facts of an agent; false when there is no such agent.
    KEL_HOOK(identifiedAgent, bool(int32_t agent, TIdentifiedAgent* facts));
    // The statistics of the current party member, null when none.
    KEL_HOOK(currentMemberStatistics, const CStatistics*());
    // 0 the hero stands, 1 it lies feigning death, 2 it is dead.
    KEL_HOOK(heroFeignState, int32_t());
    // The hero drops with the feigned flag (and the feigning mark), or
    // stands up again (revived when it has hit points left).
    KEL_HOOK(feignDeath, void(bool down));
    // The hero's special arrow kind and level.
    KEL_HOOK(setSpecialArrow, void(int32_t kind, int32_t level));
    // A set trap: kind 1 spider mine (damage, level), 2 trail bombs towards
    // the mouse (count, damage, level), 3 scorpion (hit points).
    KEL_HOOK(placeTrap, void(int32_t kind, int32_t damage, int32_t level, int32_t count, int32_t hitpoints));
};
extern TSkillAgentHooks g_SkillAgentHooks;

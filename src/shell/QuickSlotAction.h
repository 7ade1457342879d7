// The action of the quick-slot plate and the hot keys: an action number
// names an item type to use, a spell to cast, a skill to arm or use, a
// shape to take, or an inventory item by its item statistic.
#pragma once

#include "core/Hook.h"

#include <cstdint>

constexpr int32_t kQuickSlotCallback = 2000000;

enum class EQuickSlotKind : int32_t {
    None,
    UseItemOfType,      // value: object type
    CastSpell,          // value: spell slot
    ArmSkill,           // value: skill code
    ResetQuickBar,
    UseArmedSkill,      // value: button 8759..8761
    Shapeshift,         // value: 0 frog, 1 Beetle, 2 Giant Spider, 3 cat
    UseItemByStatistic, // value: item statistic number
};

struct TQuickSlotChoice {
    EQuickSlotKind kind = EQuickSlotKind::None;
    int32_t value = 0;
};

TQuickSlotChoice ClassifyQuickSlotAction(int32_t number);

// The shapes of the shapeshift actions and their first energy-slot picture.
extern const char* const kShapeshiftClasses[4];
extern const int32_t kShapeshiftPictures[4];

// What the action reaches of the party, the player, the skills and the
// spells; the wiring installs them, an empty one does nothing.
struct TQuickSlotHooks {
    static constexpr char kHookTable[] = "quick slot";
    // The party's current member, -1 none; checked before use.
    KEL_HOOK(leader, int32_t());
    // The leader's class special is busy or the leader is dead.
    KEL_HOOK(leaderBlocked, bool(int32_t leader));
    KEL_HOOK(leaderActionFree, bool(int32_t leader));
    // The leader's inventory list and index; false when it has none.
    KEL_HOOK(leaderInventory, bool(int32_t leader, int32_t* list, int32_t* index));
    KEL_HOOK(noMagic, bool());
    KEL_HOOK(floatGameText, void(int32_t agent, int32_t textId));
    // Arms the skill of the code unless it is blocked.
    KEL_HOOK(armSkill, void(int32_t code));
    KEL_HOOK(resetQuickBar, void());
    KEL_HOOK(useArmedSkill, void(int32_t button));
    // Shapeshift through skill 54 into the class; false without the skill.
    KEL_HOOK(shapeshift, bool(const char* className, int32_t firstPicture));
    KEL_HOOK(resumeClock, void());
};
extern TQuickSlotHooks g_QuickSlotHooks;

void QuickSlotAction(int32_t callbackValue, int32_t number);

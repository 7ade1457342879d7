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

// What the action reaches of the shapeshift; the wiring installs it, an
// empty one does nothing. The skill set arms a skill, resets its quick bar
// and uses its tool buttons directly.
struct TQuickSlotHooks {
    static constexpr char kHookTable[] = "quick slot";
    // Shapeshift through skill 54 into the class; false without the skill.
    KEL_HOOK(shapeshift, bool(const char* className, int32_t firstPicture));
};
extern TQuickSlotHooks g_QuickSlotHooks;

void QuickSlotAction(int32_t callbackValue, int32_t number);

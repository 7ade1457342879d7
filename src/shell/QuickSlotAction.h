// The action of the quick-slot plate and the hot keys: an action number
// names an item type to use, a spell to cast, a skill to arm or use, a
// shape to take, or an inventory item by its item statistic.
#pragma once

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

// What the action reaches of the party, the skills and the spells; unset
// ones do nothing.
struct TQuickSlotHooks {
    // The party's current member, -1 none.
    int32_t (*leader)() = nullptr;
    // The leader's class special is busy or the leader is dead.
    bool (*leaderBlocked)(int32_t leader) = nullptr;
    bool (*leaderActionFree)(int32_t leader) = nullptr;
    // The leader's inventory list and index; false when it has none.
    bool (*leaderInventory)(int32_t leader, int32_t* list, int32_t* index) = nullptr;
    bool (*noMagic)() = nullptr;
    void (*floatGameText)(int32_t agent, int32_t textId) = nullptr;
    // Arms the skill of the code unless it is blocked.
    void (*armSkill)(int32_t code) = nullptr;
    void (*resetQuickBar)() = nullptr;
    void (*useArmedSkill)(int32_t button) = nullptr;
    // Shapeshift through skill 54 into the class; false without the skill.
    bool (*shapeshift)(const char* className, int32_t firstPicture) = nullptr;
    void (*resumeClock)() = nullptr;
};
extern TQuickSlotHooks g_QuickSlotHooks;

void QuickSlotAction(int32_t callbackValue, int32_t number);

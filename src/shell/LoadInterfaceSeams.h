// What a load rebuilds of the in-game panels from the hero: the energy-slot
// bar, the quick-slot control, the quick item pages, the stat-set record and
// the skill buttons. The panels come later; every unset function does
// nothing, `skillSetFlag` answers false and `skillBarValues` none.
#pragma once

#include <cstdint>

struct TLoadInterfaceSeams {
    // Opens the energy-slot bar unless it is open ("Interface reset").
    void (*openEnergySlotPlate)() = nullptr;
    void (*resetQuickItemPages)() = nullptr;
    void (*clearSkillButtons)() = nullptr;
    // An energy slot shows the four pictures of the skill of that code.
    void (*showSkillOnSlot)(int32_t slot, int32_t skillCode) = nullptr;
    // An energy slot shows a picture sequence of list 8.
    void (*setEnergySlotIcon)(int32_t slot, const int32_t* pictures, int32_t count) = nullptr;
    // The skill set's flag that picks slot 9's pictures.
    bool (*skillSetFlag)() = nullptr;
    // The quick-slot control drops its icon of a key.
    void (*dropQuickSlotIcon)(int32_t key) = nullptr;
    // Quick item page 2 to 5 refreshed.
    void (*refreshQuickItemPage)(int32_t page) = nullptr;
    // The agent's stat-set record gets the value in all four fields.
    void (*setStatSet)(int32_t agent, int32_t value) = nullptr;
    void (*addStatSetPoints)(int32_t agent, int32_t points) = nullptr;
    // The skill bar's three values; false when the bar holds no entries.
    bool (*skillBarValues)(int32_t values[3]) = nullptr;
    void (*rebuildSkillButtons)() = nullptr;
    void (*setHudButtonValue)(int32_t button, int32_t value) = nullptr;
    void (*updateArmedSkillButton)() = nullptr;
    // The player's energy-slot icons after the hero is placed again.
    void (*updatePlayerEnergySlots)() = nullptr;
};

const TLoadInterfaceSeams& LoadInterfaceSeams();
// Returns the previous seams.
TLoadInterfaceSeams SetLoadInterfaceSeams(const TLoadInterfaceSeams& seams);

// What a load rebuilds of the in-game panels that come later: the
// energy-slot bar and the quick item pages. The load reaches the quick-slot
// control, the player's energy bar and the skill set and its bar directly
// and the stat-set record through the agents' hook (SaveLoadSteps.cpp). An
// empty hook does nothing.
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct TLoadInterfaceHooks {
    static constexpr char kHookTable[] = "load interface";
    // Opens the energy-slot bar unless it is open ("Interface reset").
    KEL_HOOK(openEnergySlotPlate, void());
    KEL_HOOK(resetQuickItemPages, void());
    KEL_HOOK(clearSkillButtons, void());
    // An energy slot shows the four pictures of the skill of that code.
    KEL_HOOK(showSkillOnSlot, void(int32_t slot, int32_t skillCode));
    // An energy slot shows a picture sequence of list 8.
    KEL_HOOK(setEnergySlotIcon, void(int32_t slot, const int32_t* pictures, int32_t count));
    // Quick item page 2 to 5 refreshed.
    KEL_HOOK(refreshQuickItemPage, void(int32_t page));
};
extern TLoadInterfaceHooks g_LoadInterfaceHooks;

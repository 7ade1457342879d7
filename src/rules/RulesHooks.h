// What the character rules reach above their floor: the spell engine's
// shields and on-hit spells, the agents' no-wear flag and the player's
// energy-slot icons.
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct TRulesHooks {
    static constexpr char kHookTable[] = "character rules";
    // The remaining absorption of a shield spell of the type on the target
    // agent, or null when it has none.
    KEL_HOOK(findShield, int32_t*(int32_t target, int32_t type));
    // CastShieldImpact (target, attacker, the shield of the type).
    KEL_HOOK(shieldImpact, void(int32_t target, int32_t attacker, int32_t type));
    // CastOnHitProcs (caster, target, spell type, charm level, 0).
    KEL_HOOK(castOnHitProcs, void(int32_t caster, int32_t target, int32_t spellType, int32_t level, int32_t flags));
    // Whether the agent's equipment is spared wear now.
    KEL_HOOK(noWear, int32_t(int32_t agent));
    // An equipped item lost durability: the energy-slot icons follow.
    KEL_HOOK(itemWorn, void());
};
extern TRulesHooks g_RulesHooks;

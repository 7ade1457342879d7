/*
 * Connects the shield hooks of the rules to the running spells: one hook finds a shield's points,
 * the other casts its impact. Both look at g_MagicSemantic at each call, so the wiring may be
 * installed before it exists.
 */
#include "shell/ShieldWiring.h"

#include "rules/RulesHooks.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTypes.h"

void InstallShieldWiring()
{
    g_RulesHooks.findShield = [](int32_t target, int32_t type) -> int32_t* {
        CSpellInstance* shield = g_MagicSemantic ? FindRunningShield(*g_MagicSemantic, target, type) : nullptr;
        // Points into the spell instance itself, so a caller that lowers the value weakens the
        // running shield; null means there is none of this type.
        return shield ? &shield->At(kShieldPointsByte) : nullptr;
    };
    g_RulesHooks.shieldImpact = [](int32_t target, int32_t attacker, int32_t type) {
        if (!g_MagicSemantic)
            return;
        if (const CSpellInstance* shield = FindRunningShield(*g_MagicSemantic, target, type))
            g_MagicSemantic->CastShieldImpact(target, attacker, *shield);
    };
}

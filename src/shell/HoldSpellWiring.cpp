/*
 * Points the object code's invisibility hook at CastInvisibilityOn for the given agent.
 */
#include "shell/HoldSpellWiring.h"

#include "objects/ObjectUseServices.h"
#include "spells/HoldSpells.h"

void InstallHoldSpellWiring()
{
    g_ObjectUseHooks.castInvisibility = [](int32_t agent) { CastInvisibilityOn(agent); };
}

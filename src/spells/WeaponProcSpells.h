// The spell types a blow raises: elemental damage (25, 26, 28 and the
// spiritual hit 65), poison damage (27) and the poisoned state (43), the
// backstab (42), the stun (59), the deathblow (71) and the slaying strike
// (82).
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CMagicSemantic;
class TSaveStream;
struct CSpellInstance;

namespace SpellElementalDamage {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
} // namespace SpellElementalDamage

namespace SpellPoisoned {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
} // namespace SpellPoisoned

namespace SpellBackstab {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
} // namespace SpellBackstab

namespace SpellStun {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
} // namespace SpellStun

namespace SpellDeathStrike {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
} // namespace SpellDeathStrike

// The visual class of the poisoned state.
constexpr char kPoisonedVisualClass[] = "CMagicPoisoned2";

// What the death strikes reach of the program above the engine.
struct TWeaponProcHooks {
    static constexpr char kHookTable[] = "weapon procs";
    // The player's view shakes by the amplitude (0 still).
    KEL_HOOK(shakeView, void(int32_t amplitude));
};
extern TWeaponProcHooks g_WeaponProcHooks;

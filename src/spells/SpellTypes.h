// The catalogue of the 83 spell types: the name, the handlers, whether the
// type survives a save, and how a cast of it is set up.
#pragma once

#include "spellfx/SpellInstance.h"
#include "spells/MagicSemantic.h"

#include <cstdint>

class TSaveStream;

// Adds what a running instance holds outside its slot (see TSpellHeld).
using TSpellHeldRule = void (*)(CSpellInstance& instance, TSpellHeld& held);

// Sets up a claimed instance whose request copy is in place; false refuses
// the cast.
using TSpellSetup = bool (*)(CMagicSemantic& engine, CSpellInstance& instance);

struct TSpellTypeRules {
    const char* name;
    TSpellSetup setup;
    TSpellHandler begin;
    TSpellUpdateHandler update;
    TSpellHandler end;
    // Both set for the types that survive a save.
    TSpellSaveHandler save;
    TSpellSaveHandler load;
    // The world change a type's Begin waits for (summons, mimic, walls).
    TSpellHandler deferred;
    // The types that set flags on agents or raise the special-effect count.
    TSpellHeldRule held = nullptr;
};

// The rules of a type; null for a type without rules (38, 72-75, 77-79 and
// any number outside 0..82).
const TSpellTypeRules* SpellTypeRules(int32_t type);
// Whether a type has Save and Load handlers.
bool SpellTypeSaves(int32_t type);

// The standard set-up: source, one target, the handlers, the phases of the
// timing table and the total.
bool StandardSpellSetup(CMagicSemantic& engine, CSpellInstance& instance);

// The handlers of the first types built.
namespace SpellBless {
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
} // namespace SpellBless

// The handlers of a type that survives a save.
#define KEL_SAVED_SPELL_TYPE(Name)                                                                                    \
    namespace Name {                                                                                                   \
    bool Setup(CMagicSemantic& engine, CSpellInstance& instance);                                                     \
    void Begin(CSpellInstance& instance);                                                                              \
    int32_t Update(CSpellInstance& instance);                                                                          \
    void End(CSpellInstance& instance);                                                                                \
    void Save(CSpellInstance& instance, TSaveStream& stream);                                                          \
    void Load(CSpellInstance& instance, TSaveStream& stream);                                                          \
    }
// The handlers of a type dropped from a save.
#define KEL_SPELL_TYPE(Name)                                                                                           \
    namespace Name {                                                                                                   \
    bool Setup(CMagicSemantic& engine, CSpellInstance& instance);                                                     \
    void Begin(CSpellInstance& instance);                                                                              \
    int32_t Update(CSpellInstance& instance);                                                                          \
    void End(CSpellInstance& instance);                                                                                \
    }

// Strength (7), the body and magic shields (14, 15) and the shield impact.
KEL_SAVED_SPELL_TYPE(SpellStrength)
KEL_SAVED_SPELL_TYPE(SpellShield)
KEL_SPELL_TYPE(SpellShieldImpact)
// Healing (4), resurrection (32) and drain life (24).
KEL_SPELL_TYPE(SpellHealing)
KEL_SPELL_TYPE(SpellResurrect)
KEL_SPELL_TYPE(SpellDrainLife)
// Lightning (1) and the meteor strike (16).
KEL_SPELL_TYPE(SpellLightning)
KEL_SPELL_TYPE(SpellMeteorStrike)

// What the types hold outside their slots.
namespace SpellHeld {
void Lightning(CSpellInstance& instance, TSpellHeld& held);
void Healing(CSpellInstance& instance, TSpellHeld& held);
void MeteorStrike(CSpellInstance& instance, TSpellHeld& held);
void Mimic(CSpellInstance& instance, TSpellHeld& held);
void Panic(CSpellInstance& instance, TSpellHeld& held);
void Vanish(CSpellInstance& instance, TSpellHeld& held);
void Invisible(CSpellInstance& instance, TSpellHeld& held);
void SummonRats(CSpellInstance& instance, TSpellHeld& held);
void SummonSkeleton(CSpellInstance& instance, TSpellHeld& held);
void SummonDemon(CSpellInstance& instance, TSpellHeld& held);
} // namespace SpellHeld

// Request bytes of the refreshing types.
constexpr int32_t kSpellRefreshByte = 68;
constexpr int32_t kShieldPointsByte = 68;
constexpr int32_t kShieldStartPointsByte = 72;
constexpr int32_t kShieldLookByte = 76;
constexpr int32_t kShieldRefreshByte = 80;
// The first running instance of the cast's type on its target NPC that is
// not itself a refresh (its flag byte 0) and has life left, or null.
CSpellInstance* FindRefreshedSpell(CMagicSemantic& engine, CSpellInstance& instance, int32_t flagByte);
// The running, not refreshing shield of the type on the agent (body 14,
// magic 15) with life left, or null.
CSpellInstance* FindRunningShield(CMagicSemantic& engine, int32_t agent, int32_t type);

namespace SpellCastSound {
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
} // namespace SpellCastSound

namespace SpellDeathEffect {
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
} // namespace SpellDeathEffect

namespace SpellObjectFlash {
constexpr int32_t kAnimation = 198;
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
} // namespace SpellObjectFlash

// A one-shot effect: animation n of image list 2 at the world point, played
// once; its frame count (0 when the animation is missing).
int32_t SpawnOneShotEffect(int32_t animation, int32_t x, int32_t y, int32_t z);

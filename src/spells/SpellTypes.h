// The catalogue of the 83 spell types: the name, the handlers, whether the
// type survives a save, and how a cast of it is set up.
#pragma once

#include "spellfx/SpellInstance.h"

#include <cstdint>

class CMagicSemantic;
class TSaveStream;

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

// What the spell types share about their visuals, sounds and casters: a
// visual started bound to its instance, ended early or saved with it, the
// phases of a table in seconds, and the random roll of a damage table.
#pragma once

#include "spellfx/SpellInstance.h"

#include <cstdint>

class CAgent;
class CMagicVisual;
class TSaveStream;

// The visual the manager still holds for the instance; null once it ended
// by itself (and was deleted) or when there is none.
CMagicVisual* HeldSpellVisual(CSpellInstance& instance);
// Binds the visual both ways and hands it to the manager started; without a
// manager the visual is deleted and the instance keeps none.
void StartSpellVisual(CSpellInstance& instance, CMagicVisual* visual);
// The visual's `EndNow`; without a visual the instance is done, since
// nothing else would release its slot.
void EndSpellVisual(CSpellInstance& instance);
// Int32 1 and the visual's state when the manager holds it, else 0.
void SaveSpellVisual(CSpellInstance& instance, TSaveStream& stream);
// Reads the flag: with 1 the fresh visual is bound and loaded into the
// manager, with 0 it is deleted. `what` names the spell in the fatal error
// of a block cut short.
void LoadSpellVisual(CSpellInstance& instance, TSaveStream& stream, CMagicVisual* fresh, const char* what);

// A script-driven visual of that class name: a plain member of the family,
// or one of the classes the spell types here make (healing, shields, the
// shield impact, resurrection, whose flag picks the second script file or
// name); null for a name it does not know. With `scripts` false, for a
// visual about to be loaded.
CMagicVisual* MakeSpellVisual(const char* className, int32_t flag = 0, bool scripts = true);

// The caster's agent (an NPC source), the first target's agent.
CAgent* SpellCaster(CSpellInstance& instance);
CAgent* SpellFirstTarget(CSpellInstance& instance);
bool SpellCasterInParty(CSpellInstance& instance);
// Dying or dead (state bits 0x180).
bool SpellAgentDown(const CAgent& agent);
// The leader's look (the engine's special-effect count) raised by the
// instance, its request byte noting it; lowered once, only if it was raised,
// wherever the caster is by then.
void RaiseSpecialEffects(CSpellInstance& instance, int32_t countedByte);
void LowerSpecialEffects(CSpellInstance& instance, int32_t countedByte);
// A table entry in seconds as pulses at the configured game rate, within
// the longest phase either way.
int32_t SpellTableSeconds(const char* table, int32_t level);
// rand() modulo n; 0 for an empty range.
int32_t SpellRandom(int32_t n);
// A damage roll: SpellRandom(range) + base, held within the int32 range (the
// per-level tables may hold anything).
int32_t SpellRandomPlus(int32_t range, int32_t base);
// percent x value / 100 in 64 bits (truncated), held within the int32 range.
int32_t SpellPercentOf(int64_t percent, int64_t value);

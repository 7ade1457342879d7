// Hiding in shadows (39): the caster stays hidden while it keeps out of
// daylight and away from lights; light of heaven (55): boosts of the
// caster's resistances and fighting values or attributes for a while, which a
// new cast prolongs instead of stacking; and type 12, which no caster uses.
#pragma once

#include "spellfx/SpellInstance.h"

#include <cstdint>

class CMagicSemantic;
class TSaveStream;

constexpr int32_t kHidingType = 39;
constexpr int32_t kLightOfHeavenType = 55;
// The one-shot effects over a hiding caster, lowest first, and their heights.
constexpr int32_t kHidingEffects[3][2] = {{129, 20}, {130, 40}, {132, 60}};
// Texts of group 10000: a light nearby, daylight.
constexpr int32_t kHidingTextGroup = 10000;
constexpr int32_t kHidingLightText = 96;
constexpr int32_t kHidingDaylightText = 97;
// Light of heaven: the refresh flag, the eight boost ids, the pulses of the
// cast.
constexpr int32_t kLightRefreshByte = 68;
constexpr int32_t kLightFirstBoostByte = 72;
constexpr int32_t kLightBoosts = 8;
constexpr int32_t kLightCastPulses = 8;
// The silhouette sweeping up from the caster: its image and animation.
constexpr int32_t kLightSilhouetteImage = 1951;
constexpr int32_t kLightSilhouetteAnimation = 198;
constexpr int32_t kLightRise = 96;

namespace SpellHiding {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
} // namespace SpellHiding

namespace SpellLightOfHeaven {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
// The boost types, in the order of the ids from byte 72: six for a caster
// outside the party, eight for a party member.
int32_t BoostCount(bool party);
int32_t BoostType(bool party, int32_t index);
} // namespace SpellLightOfHeaven

// Type 12 has no rule of its own: an instance lets its caster go and ends.
namespace SpellType12 {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
} // namespace SpellType12

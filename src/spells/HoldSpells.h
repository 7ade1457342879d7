// The spells that take an agent out of normal play for a while: fear (3),
// freeze (5), panic escape (6), vanish and reappear (11) and invisibility
// (13).
#pragma once

#include "spellfx/SpellInstance.h"

#include <cstdint>

class CMagicSemantic;
class TSaveStream;

constexpr int32_t kFearType = 3;
constexpr int32_t kFreezeType = 5;
constexpr int32_t kPanicType = 6;
constexpr int32_t kVanishType = 11;
constexpr int32_t kInvisibleType = 13;
// The overlay a frightened agent wears.
constexpr int32_t kFearOverlay = 229;
constexpr int32_t kFearOverlayKey = 1;
// The first of the three boosts fear lays on its target.
constexpr int32_t kFearFirstBoostType = 6;
// The puff shown where an unseen agent turns invisible.
constexpr int32_t kInvisiblePuff = 246;
// The TrueSight skill lets the party see invisible agents near the hero.
constexpr int32_t kTrueSightSkill = 44;

namespace SpellFear {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
} // namespace SpellFear

namespace SpellFreeze {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
} // namespace SpellFreeze

namespace SpellPanic {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
} // namespace SpellPanic

namespace SpellVanish {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
} // namespace SpellVanish

namespace SpellInvisible {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
// Whether the party sees the invisibility visual of that target.
bool VisualShown(const CSpellTarget& target);
} // namespace SpellInvisible

// Casts an invisibility on the agent from itself, starting at once (an
// invisibility potion); the instance, or null when refused.
CSpellInstance* CastInvisibilityOn(int32_t agent);

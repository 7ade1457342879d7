// The spells that change what the caster is: NecroShift (44) takes the
// class of the creature it is cast at, Shapeshift (50) the class the request
// names, Ghost (53) the class "ghost", and VoraneEye (56) holds the caster's
// body and gives the player a floating "Eye" to steer. For a party member
// each is a toggle. Also the casting flourish of five arcs and the caster's
// fade, which the jumps share.
#pragma once

#include "spells/SpellTypes.h"

#include <cstdint>

class CAgent;

constexpr int32_t kNecroShiftType = 44;
constexpr int32_t kShapeshiftType = 50;
constexpr int32_t kGhostType = 53;
constexpr int32_t kVoraneEyeType = 56;
// Shapeshift: the class to become, -1 the "frog".
constexpr int32_t kShapeshiftClassByte = 68;
// Party member record flags of the changed states; the Eye shares
// Shapeshift's.
constexpr int32_t kMemberNecroShifted = 0x8;
constexpr int32_t kMemberShapeshifted = 0x10;
constexpr int32_t kMemberGhost = 0x20;
// The second flag word's bits of a body held while the player steers the Eye.
constexpr uint32_t kHeldBodyFlags = 0x100 | 0x200;

// Arc n (1 to 5) of the flourish at the record's point with its first delay;
// the pulse at which its last effect starts.
int32_t SpawnFlourishArc(int32_t arc, const CSpellTarget& at, int32_t animation, int32_t firstDelay);
// Arcs 1 to 3 at the record: delay := life := (arc 3) + 8; arcs 4 and 5 add
// to the life.
void OpenCastingFlourish(CSpellInstance& instance, const CSpellTarget& at, int32_t animation);
// Arcs 1 to 3 with the first delays 0, 4 and 8: where a jump lands.
void LandingFlourish(const CSpellTarget& at, int32_t animation);
// The source NPC's opacity moved by `step` percent, kept within 0..100.
void FadeSpellCaster(CSpellInstance& instance, int32_t step);
// The life counted down: 1 (call End) when it was 1.
int32_t CountDownSpellLife(CSpellInstance& instance);
// Plays a variant of the spell's sound at the record.
void PlaySpellVariant(CSpellInstance& instance, int32_t variant, const CSpellTarget& at);
// A party member whose class-change record is set.
bool IsChangedMember(const CAgent& agent);

KEL_SAVED_SPELL_TYPE(SpellNecroShift)
KEL_SAVED_SPELL_TYPE(SpellShapeshift)
KEL_SAVED_SPELL_TYPE(SpellGhost)
KEL_SAVED_SPELL_TYPE(SpellVoraneEye)

// Casts Shapeshift into the class on the agent from itself, through its
// casting component (the transformation items); false when refused.
bool CastTransformationOn(int32_t agent, int32_t classIndex, int32_t level);

// The spells that make creatures or change one: the mimic (2), the three
// summons (19 rats, 20 skeleton, 21 demonic aide) and the polymorph (23).
// The makers run as deferred calls before Begin, so the creatures are the
// instance's targets when it begins.
#pragma once

#include "spells/SpellTypes.h"

#include <cstdint>

constexpr int32_t kSpellMimic = 2;
constexpr int32_t kSpellSummonRats = 19;
constexpr int32_t kSpellSummonSkeleton = 20;
constexpr int32_t kSpellSummonDemon = 21;
constexpr int32_t kSpellPolymorph = 23;

// The creature classes the summons make, found by name.
constexpr char kRatClass[] = "Rat";
constexpr char kSkeletonClass[] = "Corpse";
constexpr char kDemonClass[] = "Deathknight";
// The animals of a polymorph without its own: frog twice as likely.
constexpr char kFrogClass[] = "frog";
constexpr char kRabbitClass[] = "rabbit1";
// The party's skill that raises the level of what its members summon.
constexpr int32_t kSummonedShieldsSkill = 31;
// Request bytes of the polymorph.
constexpr int32_t kPolymorphOwnClassByte = 68;
constexpr int32_t kPolymorphAnimalByte = 72;
constexpr int32_t kPolymorphChangeOnlyByte = 76;

// The handlers of a type with a maker: the maker runs before Begin.
#define KEL_SUMMON_SPELL_TYPE(Name)                                                                                    \
    KEL_SPELL_TYPE(Name)                                                                                               \
    namespace Name {                                                                                                   \
    void Spawn(CSpellInstance& instance);                                                                              \
    }

KEL_SUMMON_SPELL_TYPE(SpellMimic)
KEL_SUMMON_SPELL_TYPE(SpellSummonRats)
KEL_SUMMON_SPELL_TYPE(SpellSummonSkeleton)
KEL_SUMMON_SPELL_TYPE(SpellSummonDemon)
KEL_SAVED_SPELL_TYPE(SpellPolymorph)

// The area attacks: the elemental bolt (31), the wall of smoke (34), the
// meteor shower (36), the spike field (37), VoraneDeath (52), the burning
// columns (54), the poison cloud (58), the elemental strike (62) and the
// explosion wave (64). None survives a save.
#pragma once

#include <cstdint>

class CMagicSemantic;
struct CSpellInstance;

#define KEL_AREA_SPELL_TYPE(Name)                                                                                      \
    namespace Name {                                                                                                   \
    bool Setup(CMagicSemantic& engine, CSpellInstance& instance);                                                     \
    void Begin(CSpellInstance& instance);                                                                              \
    int32_t Update(CSpellInstance& instance);                                                                          \
    void End(CSpellInstance& instance);                                                                                \
    }

KEL_AREA_SPELL_TYPE(SpellElementalBolt)
KEL_AREA_SPELL_TYPE(SpellWallOfSmoke)
KEL_AREA_SPELL_TYPE(SpellMeteorShower)
KEL_AREA_SPELL_TYPE(SpellSpikes)
KEL_AREA_SPELL_TYPE(SpellVoraneDeath)
KEL_AREA_SPELL_TYPE(SpellBurningColumns)
KEL_AREA_SPELL_TYPE(SpellPoisonCloud)
KEL_AREA_SPELL_TYPE(SpellElementalStrike)
KEL_AREA_SPELL_TYPE(SpellExplode)

#undef KEL_AREA_SPELL_TYPE

// The wall of smoke's request bytes: the trail's used count and capacity,
// the last stored point and the pulses to the next trail check.
constexpr int32_t kSmokeTrailCountByte = 72;
constexpr int32_t kSmokeTrailCapacityByte = 76;
constexpr int32_t kSmokeLastPointByte = 80;
constexpr int32_t kSmokeCheckByte = 92;
// Words of one trail point: x, y, z, life.
constexpr int32_t kSmokeTrailWords = 4;
constexpr int32_t kSmokeTrailGrowth = 128;
constexpr int32_t kSmokeMostPosts = 4;
constexpr int32_t kSmokePointLife = 500;
// The elemental bolt's element byte: 0 poison, 1 frost, else plain damage.
constexpr int32_t kBoltElementByte = 68;
// The bolt colour of the wall of smoke in the display's pixel layout.
int32_t SmokeBoltColour();

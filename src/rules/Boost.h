// A timed (or permanent) change of one statistic, kept in the list of a
// statistics object. Nothing removes a boost: an expired record stays until
// a later boost reuses it.
#pragma once

#include <cstdint>

// Which statistic a boost changes; other types are kept and ignored.
enum : int32_t {
    kBoostMaxHitpoints = 0,
    kBoostMaxMana = 1,
    kBoostOffense = 2,
    kBoostDefense = 3,
    kBoostSight = 4,
    kBoostHearing = 5,
    kBoostResistanceToLightning = 6,
    kBoostResistanceToPoison = 7,
    kBoostResistanceToFire = 8,
    kBoostResistanceToSpirit = 9,
    kBoostStrength = 10,
    kBoostDexterity = 11,
    kBoostIntelligence = 12,
    kBoostMaxStamina = 13,
    kBoostArmor = 14,
    kBoostDamage = 15,
};

// Never expires.
constexpr int32_t kBoostPermanent = -1;
constexpr int kBoostRecordBytes = 20;
// The list grows by this many records.
constexpr int32_t kBoostGrowth = 8;

struct CBoost {
    int32_t type = 0;
    int32_t value = 0;
    // In game pulses; kBoostPermanent never ends.
    int32_t duration = 0;
    // Pulse count when added or last changed.
    uint32_t start = 0;
    int32_t id = 0;
};

// The one id counter of all boosts, saved with the game.
extern int32_t g_BoostCounter;

// "Now" of the boosts: the time of day's pulse count (0 without one).
uint32_t BoostNow();

// The party's stat-set table: per member (keyed by agent index) the points
// placed on Strength, Dexterity, Intelligence and MaxStamina and not yet
// committed, the limits of the last level gain, the unspent points and a
// changed flag. A key without an entry gives null, 0 or no change.
#pragma once

#include <cstdint>

constexpr int kStatAttributeCount = 4;
// Attribute indices, fixed throughout.
enum : int32_t {
    kStatStrength = 0,
    kStatDexterity = 1,
    kStatIntelligence = 2,
    kStatMaxStamina = 3,
};

void AddStatSet(int32_t key);
void RemoveStatSet(int32_t key);
void ClearStatSets();
int32_t StatSetCount();
int32_t* FindStatSetUpgrades(int32_t key);
int32_t* FindStatSetLimits(int32_t key);
int32_t GetStatSetPoints(int32_t key);
// points += n, changed = 1; when a gain leaves exactly 0 points, changed
// follows whether any upgrade is pending.
void AddStatSetPoints(int32_t key, int32_t n);
int32_t HasStatSetChanges(int32_t key);
// 1 when every upgrade is at least its limit.
int32_t StatSetUpgradesReachLimits(int32_t key);
void ClearStatSetUpgrades(int32_t key);
// The key after or before, wrapping; -1 for a key without an entry.
int32_t NextStatSetKey(int32_t key);
int32_t PrevStatSetKey(int32_t key);

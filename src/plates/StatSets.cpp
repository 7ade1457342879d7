/*
 * Keeps one record per party member in a plain vector, searched from the front by key, so members
 * stay in the order they were added. The accessors hand out pointers into that vector for callers
 * to write through; adding, removing or clearing sets can make them invalid. Points and pending
 * upgrades are separate values, and nothing here keeps them in step.
 */
#include "plates/StatSets.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct TStatSet {
    int32_t key = -1;
    std::array<int32_t, kStatAttributeCount> upgrades = {};
    std::array<int32_t, kStatAttributeCount> limits = {};
    int32_t points = 0;
    int32_t changed = 0;
};

std::vector<TStatSet> g_statSets;

TStatSet* FindStatSet(int32_t key)
{
    for (TStatSet& set : g_statSets)
        if (set.key == key)
            return &set;
    return nullptr;
}

int32_t StatSetIndex(int32_t key)
{
    for (size_t i = 0; i < g_statSets.size(); ++i)
        if (g_statSets[i].key == key)
            return int32_t(i);
    return -1;
}

} // namespace

void AddStatSet(int32_t key)
{
    TStatSet set;
    set.key = key;
    // The key is not checked for an earlier entry; lookups stop at the first match.
    g_statSets.push_back(set);
}

void RemoveStatSet(int32_t key)
{
    const int32_t index = StatSetIndex(key);
    if (index >= 0)
        g_statSets.erase(g_statSets.begin() + index);
}

void ClearStatSets()
{
    g_statSets.clear();
    g_statSets.shrink_to_fit();
}

int32_t StatSetCount()
{
    return int32_t(g_statSets.size());
}

int32_t* FindStatSetUpgrades(int32_t key)
{
    TStatSet* set = FindStatSet(key);
    return set ? set->upgrades.data() : nullptr;
}

int32_t* FindStatSetLimits(int32_t key)
{
    TStatSet* set = FindStatSet(key);
    return set ? set->limits.data() : nullptr;
}

int32_t GetStatSetPoints(int32_t key)
{
    const TStatSet* set = FindStatSet(key);
    return set ? set->points : 0;
}

void AddStatSetPoints(int32_t key, int32_t n)
{
    TStatSet* set = FindStatSet(key);
    if (!set)
        return;
    set->points += n;
    set->changed = 1;
    // From -2, a gain of 2 ends at 0, and the flag then stays set only if an upgrade is pending.
    if (n > 0 && set->points == 0)
        set->changed = std::any_of(set->upgrades.begin(), set->upgrades.end(), [](int32_t u) { return u != 0; });
}

int32_t HasStatSetChanges(int32_t key)
{
    const TStatSet* set = FindStatSet(key);
    return set ? set->changed : 0;
}

int32_t StatSetUpgradesReachLimits(int32_t key)
{
    const TStatSet* set = FindStatSet(key);
    if (!set)
        return 0;
    for (int i = 0; i < kStatAttributeCount; ++i)
        if (set->upgrades[size_t(i)] < set->limits[size_t(i)])
            return 0;
    return 1;
}

void ClearStatSetUpgrades(int32_t key)
{
    TStatSet* set = FindStatSet(key);
    if (!set)
        return;
    // Points and limits stay as they are.
    set->upgrades.fill(0);
    set->changed = 0;
}

int32_t NextStatSetKey(int32_t key)
{
    const int32_t index = StatSetIndex(key);
    if (index < 0)
        return -1;
    // With three sets, index 2 goes on to 3 % 3 = 0; a single set is its own neighbour.
    return g_statSets[size_t(index + 1) % g_statSets.size()].key;
}

int32_t PrevStatSetKey(int32_t key)
{
    const int32_t index = StatSetIndex(key);
    if (index < 0)
        return -1;
    const size_t count = g_statSets.size();
    // count is added first because the index is unsigned: from 0 of three, 0 + 3 - 1 gives 2
    // without passing below zero.
    return g_statSets[(size_t(index) + count - 1) % count].key;
}

// The sample tree's item statistics: "itemstat\itemstat.txt", written by
// the item-statistics table's own text writer, and "itemstat\itemlink.dat"
// with an item class per prototype.
#pragma once

#include <cstdint>

// The prototypes in link order: item class n names the n-th.
constexpr int32_t kSampleItemCount = 7;
extern const char* const kSampleItemNames[kSampleItemCount];

// The sample's one item with a statistic of its own: a short sword (item
// class 0) whose statistic is the first of the statistics cache.
constexpr int32_t kSampleSwordClass = 0;
constexpr int32_t kSampleSwordStatistic = 0;
// The hero's amulet (item class 6, worn at the start): one Monster lore
// skill bonus; its statistic is the second of the statistics cache.
constexpr int32_t kSampleAmuletClass = 6;
constexpr int32_t kSampleAmuletStatistic = 1;
constexpr char kSampleAmuletSkill[] = "MonsterIdentification";

// Writes both files under `folder`, and the statistics cache
// "dynamic\items.000" with the sword's and the amulet's statistics; false when one cannot be
// written. The process's item-statistics table is used to build them and is
// left empty.
bool WriteSampleItems(const char* folder);

// The same files with the short sword venomous: a charm that poisons what
// the sword strikes (spell "Poison" at this charm level).
constexpr char kSampleVenomCharm[] = "Venomous";
constexpr int32_t kSampleVenomLevel = 40;
bool WriteSampleVenomousItems(const char* folder);

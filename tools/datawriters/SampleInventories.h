// The sample tree's inventories, treasure and books: the three inventory
// lists under dynamic\ (the chest's contents in list 1), a treasure list
// with one table and its cache, and the books text with its data file.
#pragma once

#include <cstdint>

// Inventory 1 of list 1 holds the sample chest's contents: two barrels.
// Inventory 2 holds a short sword whose statistic is in the statistics
// cache (semantic 20).
constexpr int32_t kSampleChestContents = 1;
constexpr int32_t kSampleSwordContents = 2;
// Inventory 1 of list 0 is the hero's (the first agent of the list): it
// wears the amulet of lore in the necklace slot from the start.
constexpr int32_t kSampleHeroInventory = 1;
constexpr int32_t kSampleHeroAmuletSlot = 1;
// It also carries a book at (40, 120) of its panel,
// whose use (item function 10) opens book entry 0, a text.
constexpr int32_t kSampleReadBookFunction = 10;
constexpr int32_t kSampleHeroBook = 0;
constexpr int32_t kSampleHeroBookX = 40;
constexpr int32_t kSampleHeroBookY = 120;
constexpr int32_t kSampleBookCount = 2;
constexpr char kSampleTreasureTable[] = "Barrels";

// Writes the files into the folder, which already holds the object types;
// false when something cannot be written.
bool WriteSampleInventories(const char* folder);

// Item kinds made at run time ("__G<n>", filled in by the item generator),
// the spell type numbers of spell, skill-effect and weapon names, and the
// random-property operations of generated items.
#pragma once

#include <cstdint>

class CItemPrototype;
class CItemStatistic;
class TItemCacheReader;
class TItemCacheWriter;
struct ObjectSemantics;

// Numbers the generated prototypes; stored in the statistics cache.
extern int32_t g_GeneratedItemCount;
void WriteGeneratedCounter(TItemCacheWriter& out);
void ReadGeneratedCounter(TItemCacheReader& in);

// A new kind copied from `base`, named "__G<counter>", with a registered
// statistic that the item generator gives its random properties. The six
// agent values are not used; `item` and `extra` go to the generator.
CItemStatistic* GenerateItemStatistic(CItemPrototype* base, int32_t level, const int32_t agentValues[6],
                                      const char* displayText, ObjectSemantics* item, int32_t extra);

// The spell type of an exact name, or -1.
int32_t SpellNameToIndex(const char* name);
// The name of a spell type 0 to 84; "" for any other number.
const char* SpellIndexToName(int32_t number);

// Number of the "no property" entry of the weight tables.
constexpr int32_t kNoItemProperty = 33;

// Rand() × 100 / 32767 and Rand() / 32767.
float RandomPercent();
float RandomUnit();
// The property whose weight holds the value (0 to 100); 33 beyond the sum.
int32_t PickWeightedIndex(const float* weights, float value);
// Distinct properties for an item kind 1 to 3; 33 for none.
void PickItemProperties(int32_t kind, int32_t out[5]);
int32_t ScaleProperty(int32_t value, int32_t property);
// The weight table of kind 1 to 3, or null.
const float* ItemPropertyWeights(int32_t kind);

// The sample tree's item statistics: "itemstat\itemstat.txt", written by
// the item-statistics table's own text writer, and "itemstat\itemlink.dat"
// with an item class per prototype.
#pragma once

#include <cstdint>

// The prototypes in link order: item class n names the n-th.
constexpr int32_t kSampleItemCount = 6;
extern const char* const kSampleItemNames[kSampleItemCount];

// Writes both files under `folder`; false when one cannot be written. The
// process's item-statistics table is used to build the text and is left
// empty.
bool WriteSampleItems(const char* folder);

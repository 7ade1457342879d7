/*
 * Draws treasure from weighted groups: a table picks a group by its weight marks, and the group
 * turns level plus a die roll into an entry, an amount and a choice. Named rolls repeat this
 * within bounded tries until a choice with a name turns up, while fixed entries are walked in
 * order with a position the caller keeps. Free functions draw item quality and the function
 * parameter. A roll's name points into the table's own string, so it must not outlive the table.
 */
#include "objects/TreasureTable.h"

#include "core/RandomTable.h"

#include <algorithm>

namespace {

constexpr int kNamedTries = 51;
constexpr int kNamedChoiceFactor = 10;

} // namespace

const int32_t TreasureParameterList[kTreasureParameterCount] = {
    1,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  19,  20,  21,  39,  40,  42,  50,  53,  56,
    63,  64,  67,  68,  75,  76,  78,  79,  80,  81,  82,  83,  85,  86,  88,  101, 102, 103, 104, 108,
    109, 110, 111, 112, 118, 119, 121, 122, 135, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149,
    150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169,
    170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 185, 186, 187, 189, 190, -1,
};

int32_t TreasureParameterForRoll(int32_t r)
{
    // A roll of 0 reads position 1, the number 4. Rolls 98 and 99 both end at position 0 and give
    // 1.
    int32_t position = (r + 1) % 100;
    // The end mark is no parameter: that draw takes the first number.
    if (TreasureParameterList[position] == -1)
        position = 0;
    return TreasureParameterList[position];
}

int32_t QualityForRoll(int32_t r, int32_t level, int32_t slot, bool magical)
{
    // Level 10, not magical, gives s = 80: r below 920 takes the lowest quality, below 960 quality
    // 1, below 974 quality 2, and so on to 987 for quality 5. From 987 up it is the lowest again.
    const int32_t s = (magical ? 16 : 8) * level;
    const int32_t lowest = magical || slot == 1 || slot == 5 || slot == 6 ? 1 : 0;
    if (r < 1000 - s)
        return lowest;
    for (int32_t quality = 1; quality <= 5; ++quality)
        if (r < 1000 - s / (quality + 1))
            return quality;
    return lowest;
}

int32_t RollItemQuality(int32_t level, int32_t slot)
{
    return QualityForRoll(Rand() % 1000, level, slot, false);
}

int32_t RollMagicalItemQuality(int32_t level, int32_t slot)
{
    return QualityForRoll(Rand() % 1000, level, slot, true);
}

// ---------------------------------------------------------------- groups

int32_t CTreasureGroup::FirstAbove(int32_t r) const
{
    const int32_t count = int32_t(entries.size());
    for (int32_t n = 0; n < count; ++n)
        if (entries[size_t(n)]->threshold > r)
            return n;
    // The count itself stands for no entry above r; callers must test for it before indexing.
    return count;
}

int32_t CTreasureGroup::PickDown(int32_t start, int32_t end) const
{
    const int32_t threshold = entries[size_t(start)]->threshold;
    int32_t k = start;
    // Walks back over entries that share the threshold. With thresholds 0, 10, 20, 20, start 3 and
    // end 4, k stops at 1 and the pick is 1 to 3.
    while (k >= 0 && entries[size_t(k)]->threshold == threshold)
        --k;
    k = std::max(k, 0);
    return k + Rand() % (end - k);
}

int32_t CTreasureGroup::RollAmount(const CTreasureEntry& entry) const
{
    const int32_t span = entry.maxAmount - entry.minAmount + 1;
    return span == 0 ? entry.minAmount : entry.minAmount + Rand() % span;
}

bool CTreasureGroup::Roll(int32_t level, TTreasureRoll* result) const
{
    if (entries.empty() || dieSize == 0)
        return false;
    const int32_t r = level + Rand() % dieSize;
    const int32_t count = int32_t(entries.size());
    const int32_t above = FirstAbove(r);
    int32_t picked = 0;
    if (above == 0)
        return false;
    // Thresholds 0, 10, 20, 30 and r = 25 give above = 3 and a pick from 0 to 2. With above at 1
    // the first entry is taken.
    if (above == count)
        picked = PickDown(count - 1, count);
    else if (above >= 2)
        picked = PickDown(above - 2, above);
    const CTreasureEntry& entry = *entries[size_t(picked)];
    result->amount = RollAmount(entry);
    if (entry.choices.empty())
        return false;
    const TTreasureChoice& choice = entry.choices[size_t(Rand() % entry.ChoiceCount())];
    result->objectType = choice.objectType;
    result->name = choice.named ? choice.name.c_str() : nullptr;
    return true;
}

int32_t CTreasureGroup::NextFixed(int32_t& position, TTreasureRoll* result) const
{
    const int32_t count = int32_t(entries.size());
    while (position < count && entries[size_t(std::max(position, 0))]->threshold != kFixedTreasure)
        ++position;
    if (position < 0 || position >= count)
        return -1;
    const CTreasureEntry& entry = *entries[size_t(position)];
    // Steps past the entry before its choices are tested, so a result of 0 cannot return the same
    // entry again.
    ++position;
    const int32_t span = entry.maxAmount - entry.minAmount + 1;
    result->amount = span == 0 ? 1 : entry.minAmount + Rand() % span;
    if (entry.choices.empty())
        return 0;
    const TTreasureChoice& choice = entry.choices[size_t(Rand() % entry.ChoiceCount())];
    result->objectType = choice.objectType;
    result->name = choice.named ? choice.name.c_str() : nullptr;
    return 1;
}

bool CTreasureGroup::SeekNamed(const CTreasureEntry& entry, TTreasureRoll* result) const
{
    const int32_t choices = entry.ChoiceCount();
    if (choices == 0)
        return false;
    // Ten draws per choice: 3 choices get up to 30 tries to hit a named one.
    for (int32_t n = 0; n < choices * kNamedChoiceFactor; ++n) {
        const TTreasureChoice& choice = entry.choices[size_t(Rand() % choices)];
        if (choice.named) {
            result->objectType = choice.objectType;
            result->name = choice.name.c_str();
            return true;
        }
    }
    // The value is dropped, but the draw moves the random sequence on; without it later rolls
    // would change.
    Rand();
    return false;
}

bool CTreasureGroup::RollNamed(int32_t level, TTreasureRoll* result) const
{
    if (entries.empty() || dieSize == 0)
        return false;
    const int32_t count = int32_t(entries.size());
    for (int tries = 0; tries < kNamedTries; ++tries) {
        const int32_t above = FirstAbove(level + Rand() % dieSize);
        if (above == count)
            continue;
        if (above == 0)
            return false;
        const CTreasureEntry& entry = *entries[size_t(above == 1 ? 0 : PickDown(above - 2, above))];
        result->amount = RollAmount(entry);
        if (SeekNamed(entry, result))
            return true;
    }
    for (int tries = 0; tries < kNamedTries; ++tries) {
        const int32_t r = level + Rand() % dieSize;
        // This second round accepts only rolls that reach the last threshold, which the first
        // round skipped.
        if (entries.back()->threshold > r)
            return false;
        const CTreasureEntry& entry = *entries[size_t(PickDown(count - 1, count))];
        result->amount = RollAmount(entry);
        if (SeekNamed(entry, result))
            return true;
    }
    // May return a choice without a name, which is why CTreasureTable::RollNamed() tests the name
    // as well.
    return Roll(level, result);
}

// ---------------------------------------------------------------- tables

const CTreasureGroup* CTreasureTable::PickGroup() const
{
    // A total of 0, as with fixed groups alone, would be a division by zero below.
    if (groups.empty() || totalWeight <= 0)
        return nullptr;
    const int32_t r = Rand() % totalWeight;
    for (const auto& group : groups)
        if (group->weightMark > r)
            return group.get();
    return nullptr;
}

bool CTreasureTable::RollNamed(int32_t level, TTreasureRoll* result) const
{
    // A small total still gets 100 tries: a total of 30 gives 100, a total of 250 gives 250.
    const int32_t tries = std::clamp(totalWeight, 100, kMaxTreasureWeight);
    for (int32_t n = 0; n < tries; ++n) {
        const CTreasureGroup* group = PickGroup();
        if (group && group->RollNamed(level, result) && result->name)
            return true;
    }
    return false;
}

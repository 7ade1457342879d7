// Treasure tables: weighted groups of entries, each entry a level threshold,
// an amount range and a list of object types (some with the item-link name
// that overrides their item class), and the rolls over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Thresholds and weights of -1 mark fixed entries and groups.
constexpr int32_t kFixedTreasure = -1;
// A table's total weight: picks draw below it from Rand (0 to 32767).
constexpr int32_t kMaxTreasureWeight = 32768;
constexpr int32_t kDefaultDieSize = 20;

// What a roll gives: an object type, its amount and the item-link name of
// the choice (null when it has none).
struct TTreasureRoll {
    int32_t objectType = 0;
    int32_t amount = 0;
    const char* name = nullptr;
};

struct TTreasureChoice {
    int32_t objectType = 0;
    bool named = false;
    std::string name;
};

class CTreasureEntry {
public:
    int32_t threshold = 0;
    std::vector<TTreasureChoice> choices;
    int32_t minAmount = 0;
    int32_t maxAmount = 0;

    int32_t ChoiceCount() const { return int32_t(choices.size()); }
};

class CTreasureGroup {
public:
    // Gives nothing (false) when the roll misses.
    bool Roll(int32_t level, TTreasureRoll* result) const;
    // The next fixed entry at or after the position: 1 with a result, 0 for
    // one without choices, -1 when there is none left.
    int32_t NextFixed(int32_t& position, TTreasureRoll* result) const;
    // A roll that wants a choice with a name; otherwise as Roll.
    bool RollNamed(int32_t level, TTreasureRoll* result) const;
    int32_t GetWeightMark() const { return weightMark; }

    // The table's total weight after this group's; -1 for a fixed group.
    int32_t weightMark = 0;
    std::vector<std::unique_ptr<CTreasureEntry>> entries;
    int32_t dieSize = kDefaultDieSize;

private:
    // First entry whose threshold is above r; the entry count when none.
    int32_t FirstAbove(int32_t r) const;
    // One of the entries below `end` that share the threshold of entry
    // start (and the entry before them), chosen at random.
    int32_t PickDown(int32_t start, int32_t end) const;
    int32_t RollAmount(const CTreasureEntry& entry) const;
    bool SeekNamed(const CTreasureEntry& entry, TTreasureRoll* result) const;
};

class CTreasureTable {
public:
    // A group by weight; null when there is no weight.
    const CTreasureGroup* PickGroup() const;
    bool RollNamed(int32_t level, TTreasureRoll* result) const;

    std::vector<std::unique_ptr<CTreasureGroup>> groups;
    int32_t totalWeight = 0;
    std::string name;
    int32_t minCount = 1;
    int32_t maxCount = 1;
    int32_t magicalPasses = 0;
};

// The quality of a generated item for the roll r (0 to 999); slots 1, 5
// and 6 never get 0.
int32_t QualityForRoll(int32_t r, int32_t level, int32_t slot, bool magical);
int32_t RollItemQuality(int32_t level, int32_t slot);
int32_t RollMagicalItemQuality(int32_t level, int32_t slot);

// The function parameters of generated items of function 10 or 31: 99
// numbers and the end mark.
constexpr int kTreasureParameterCount = 100;
extern const int32_t TreasureParameterList[kTreasureParameterCount];
// The parameter for the draw r (0 to 999).
int32_t TreasureParameterForRoll(int32_t r);

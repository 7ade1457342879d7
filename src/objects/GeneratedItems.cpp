/*
 * Creates item kinds while the game runs and holds the name lookups and random draws that go with
 * them. GenerateItemStatistic copies a base prototype, names it from a global counter, registers
 * it in the statistic table and hands the new statistic to the item generator. The counter passes
 * through the item cache streams, so numbering continues after a reload. The property functions
 * work in a chain: a kind selects a weight table, and a random percentage is matched against the
 * running sum of its weights.
 */
#include "objects/GeneratedItems.h"
#include "core/RandomTable.h"
#include "objects/ItemCacheStream.h"
#include "objects/ItemGenerator.h"
#include "objects/ItemStatisticTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

int32_t g_GeneratedItemCount = 0;

void WriteGeneratedCounter(TItemCacheWriter& out)
{
    out.Int32(g_GeneratedItemCount);
}

// Restoring the counter makes later names follow those already given out; starting again at 0
// would produce "__G0" a second time. The read must come at the same point of the cache as the
// write above.
void ReadGeneratedCounter(TItemCacheReader& in)
{
    g_GeneratedItemCount = in.Int32();
}

// The order matters: the prototype gets its unique name before it is added to the table, because
// CreateStatistic then finds it by that name. The prototype is not deleted here after
// AddPrototype.
CItemStatistic* GenerateItemStatistic(CItemPrototype* base, int32_t level, const int32_t*,
                                      const char* displayText, ObjectSemantics* item, int32_t extra)
{
    if (level < 1)
        level = 1;
    // Rarities 1 to 5 pass through as the kind; others, such as 0 or 7, count as 1.
    const int32_t kind = base->rarity >= 1 && base->rarity <= 5 ? base->rarity : 1;
    auto* prototype = new CItemPrototype;
    prototype->CopyFrom(*base);
    prototype->generated = 1;
    char name[64];
    // With the counter at 41 the name is "__G41" and the next kind gets 42.
    std::snprintf(name, sizeof name, "__G%d", int(g_GeneratedItemCount));
    ++g_GeneratedItemCount;
    prototype->name = name;
    CItemStatisticTable& table = GetItemStatisticTable();
    table.AddPrototype(prototype);
    prototype->displayText = displayText ? displayText : "";
    CItemStatistic* statistic = table.CreateStatistic(prototype->name);
    g_ItemGenerator.Generate(*statistic, *prototype, level, kind, item, extra);
    return statistic;
}

namespace {

struct SpellName {
    const char* name;
    int32_t type;
};

// In the order of comparison; names without a spell type give -1.
const SpellName kSpellNames[] = {
    {"Cure", 4}, {"Bless", 0}, {"Fire ball", 16}, {"Panic", 6}, {"Eye of the eagle", 10}, {"Poison", 43},
    {"Lightning", 1}, {"Summon lesser monster", 2}, {"Fear", 3}, {"Strength of the lion", 7}, {"Freeze", 5},
    {"Teleport", 9}, {"Unlock", 40}, {"Steal", 41}, {"Smoke wall", 34}, {"Orb of magic", 15},
    {"Orb of protection", 14}, {"Invisibility", 13}, {"Meteor shower", 36}, {"Telekinesis", 8},
    {"Summon demon", 21}, {"Poison damage", 27}, {"Lightning damage", 26}, {"Fire damage", 25},
    {"Spiritual damage", 28}, {"Backstab", 42}, {"Necroshift", 44}, {"Identify", 45}, {"Curse", 46},
    {"Leadership", 48}, {"Shapeshift", 50}, {"Teleport jump", 51}, {"Vorane Death", 52}, {"Ghost", 53},
    {"Mass domination", 54}, {"Light of heaven", 55}, {"Vorane Eye", 56}, {"Sword", 72}, {"Mace", 73},
    {"Axe", 74}, {"Hammer", 75}, {"Spear", 76}, {"Bow", 77}, {"Crossbow", 78}, {"Shield", 79},
    {"Dagger", 84}, {"Staff", 83}, {"Stun", 59}, {"Frost", 30}, {"Deathblow", 71},
    {"Create food", -1}, {"Light", -1}, {"Magic arrow", -1}, {"Sleep", -1}, {"Charm", -1},
    {"Cure Poison", -1}, {"Lesser orb of armor", -1}, {"Vital swap", -1}, {"Minor telekinesis", -1},
    {"Silence", -1}, {"Slow", -1}, {"Heal", -1}, {"Lesser orb of magic", -1}, {"Shadow", -1}, {"Push", -1},
    {"Blind", -1}, {"Sparks", -1}, {"Vampire", -1}, {"Mass lightning", -1}, {"Vitality", -1}, {"Glue", -1},
    {"Wizards eye", -1}, {"Spider mine", -1}, {"Drain mana", -1}, {"Magic wall", -1},
    {"Mass fire ball", -1}, {"Summon greater monster", -1}, {"Daylight", -1}, {"Kill", -1},
    {"Mass fear", -1}, {"Vorane protection", -1}, {"Life drain", -1}, {"Mana drain", -1},
};

// Not the exact reverse of the table above: 47 gives "Blind" here, while that name maps to -1
// there. Neither table can be derived from the other.
const SpellName kSpellTypeNames[] = {
    {"Bless", 0}, {"Lightning", 1}, {"Summon lesser monster", 2}, {"Fear", 3}, {"Cure", 4}, {"Freeze", 5},
    {"Panic", 6}, {"Strength of the lion", 7}, {"Telekinesis", 8}, {"Teleport", 9}, {"Eye of the eagle", 10},
    {"Invisibility", 13}, {"Orb of protection", 14}, {"Orb of magic", 15}, {"Fire ball", 16},
    {"Summon demon", 21}, {"Fire Damage", 25}, {"Lightning damage", 26}, {"Poison Damage", 27},
    {"Spiritual Damage", 28}, {"Frost", 30}, {"Smoke wall", 34}, {"Meteor shower", 36}, {"Unlock", 40},
    {"Steal", 41}, {"Backstab", 42}, {"Poison", 43}, {"Necroshift", 44}, {"Identify", 45}, {"Curse", 46},
    {"Blind", 47}, {"Leadership", 48}, {"Charm", 49}, {"Shapeshift", 50}, {"Teleport jump", 51},
    {"Vorane Death", 52}, {"Ghost", 53}, {"Mass domination", 54}, {"Light of heaven", 55},
    {"Vorane Eye", 56}, {"Stun", 59}, {"Deathblow", 71}, {"Sword", 72}, {"Mace", 73}, {"Axe", 74},
    {"Hammer", 75}, {"Spear", 76}, {"Bow", 77}, {"Crossbow", 78}, {"Shield", 79}, {"Staff", 83},
    {"Dagger", 84},
};

constexpr int kPropertyCount = 33;

struct WeightTables {
    float kinds[3][kPropertyCount];
};

// Percent weights per item kind 1, 2 and 3, by property number.
const WeightTables& Weights()
{
    // Built once, on the first call. The weights add up to 22.1 for kind 1, 46.5 for kind 2 and 79
    // for kind 3; what is left up to 100 is the chance that a draw gives no property.
    static const WeightTables tables = [] {
        WeightTables built{};
        auto set = [&](int from, int to, float k1, float k2, float k3) {
            for (int p = from; p <= to; ++p) {
                built.kinds[0][p] = k1;
                built.kinds[1][p] = k2;
                built.kinds[2][p] = k3;
            }
        };
        set(0, 2, 1.0f, 2.0f, 2.0f);
        set(3, 3, 0.1f, 0.5f, 2.0f);
        set(4, 15, 1.0f, 2.0f, 3.0f);
        set(16, 17, 1.0f, 2.0f, 2.0f);
        set(18, 26, 0.1f, 0.5f, 2.0f);
        set(27, 28, 0.5f, 0.5f, 2.0f);
        set(29, 29, 0.1f, 0.5f, 2.0f);
        set(30, 31, 1.0f, 2.0f, 2.0f);
        set(32, 32, 1.0f, 2.0f, 3.0f);
        return built;
    }();
    return tables;
}

float ScaleFactor(int32_t property)
{
    // Tested first, because 3 also lies in the range 0 to 7 below.
    if (property == 3)
        return 0.1f;
    if (property >= 0 && property <= 7)
        return 0.05f;
    // The factor grows by 2.5 per number: 2.5 for property 8, 62.5 for property 32.
    if (property >= 8 && property < kPropertyCount)
        return 2.5f * float(property - 7);
    return 0.0f;
}

} // namespace

int32_t SpellNameToIndex(const char* name)
{
    if (!name)
        return -1;
    for (const SpellName& spell : kSpellNames)
        if (std::strcmp(spell.name, name) == 0)
            return spell.type;
    return -1;
}

const char* SpellIndexToName(int32_t number)
{
    for (const SpellName& spell : kSpellTypeNames)
        if (spell.type == number)
            return spell.name;
    return "";
}

float RandomPercent()
{
    // Reaches exactly 100 when Rand() returns kRandMax; PickWeightedIndex answers that with no
    // property.
    return float(Rand()) * 100.0f / float(kRandMax);
}

float RandomUnit()
{
    return float(Rand()) / float(kRandMax);
}

const float* ItemPropertyWeights(int32_t kind)
{
    return kind >= 1 && kind <= 3 ? Weights().kinds[kind - 1] : nullptr;
}

// Walks the running sum until it exceeds the value. With the kind 1 weights, 0.5 gives property 0,
// and 3.05 passes the sums 1, 2 and 3 and stops at 3.1, property 3. The table must hold 33
// weights.
int32_t PickWeightedIndex(const float* weights, float value)
{
    if (value < 0.0f || value >= 100.0f)
        return kNoItemProperty;
    int32_t property = 0;
    float sum = weights[0];
    while (value >= sum && property < kNoItemProperty) {
        ++property;
        // Keeps the last step, to 33, from reading past the end of the table.
        if (property < kPropertyCount)
            sum += weights[property];
    }
    return property;
}

// The kind is also the number of guaranteed properties. Kind 1 yields one or two, kind 2 two or
// three, kind 3 three to five.
void PickItemProperties(int32_t kind, int32_t out[5])
{
    for (int i = 0; i < 5; ++i)
        out[i] = kNoItemProperty;
    const float* weights = ItemPropertyWeights(kind);
    if (!weights)
        return;
    auto draw = [weights] { return PickWeightedIndex(weights, RandomPercent()); };
    auto taken = [out](int32_t property, int before) {
        for (int i = 0; i < before; ++i)
            if (out[i] == property)
                return true;
        return false;
    };
    // Draws until a property that no earlier output holds.
    auto drawNew = [&](int index) {
        // Ends because the tables have far more properties with a weight above zero than the at
        // most two taken before.
        do
            out[index] = draw();
        while (out[index] == kNoItemProperty || taken(out[index], index));
    };
    // One draw, kept only when it is new.
    auto drawOnce = [&](int index) {
        out[index] = draw();
        if (taken(out[index], index))
            out[index] = kNoItemProperty;
    };
    const int sure = kind;
    for (int i = 0; i < sure; ++i)
        drawNew(i);
    drawOnce(sure);
    if (kind == 3) {
        drawOnce(4);
        // Closes the gap when the fourth draw failed and the fifth succeeded, so the unused places
        // stay at the end.
        if (out[3] == kNoItemProperty) {
            out[3] = out[4];
            out[4] = kNoItemProperty;
        }
    }
}

int32_t ScaleProperty(int32_t value, int32_t property)
{
    // Fractions are dropped towards zero: 30 for property 0 is 1.5 and becomes 1, while 50 for
    // property 10 is 50 × 7.5 = 375.
    const double scaled = std::trunc(double(float(value) * ScaleFactor(property)));
    // Clamped while still a double, since converting a value outside the int32_t range is
    // undefined.
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

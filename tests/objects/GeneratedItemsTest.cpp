/*
 * Covers item kinds made at run time from a base kind: how they are named and registered in the
 * item statistics table, how rarity sets the number of drawn properties, and how properties are
 * picked by weight. Generation depends on the parsed property descriptions, a global counter and
 * the random generator, so the fixture resets or seeds these before each test. The counter
 * supplies the number in each new name and can be written to and read back from the item cache.
 */
#include "ItemStatisticTestSupport.h"

#include "core/RandomTable.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemCacheStream.h"
#include "objects/ItemGenerator.h"
#include "world/ObjectSemantics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class GeneratedItemsTest : public ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        g_ItemGenerator.Clear();
        g_GeneratedItemCount = 0;
        SeedRand(1);
        // Blade names no rarity and later gets one property, as Club does with common; Axe and
        // Mace get two and three.
        ASSERT_TRUE(ReadItemText(std::string(kItemSections) +
                                 "begin item name \"Blade\" numdice 2 itemlevel 30 special end item\n"
                                 "begin item name \"Club\" common end item\nbegin item name \"Axe\" rare end item\n"
                                 "begin item name \"Mace\" artefact end item\n"));
    }
    void TearDown() override
    {
        g_ItemGenerator.Clear();
        g_GeneratedItemCount = 0;
        ItemTableTest::TearDown();
    }

    CItemStatistic* Generate(const char* base, int32_t level, ObjectSemantics* item = nullptr)
    {
        const int32_t values[6] = {};
        return GenerateItemStatistic(GetItemStatisticTable().Find(base), level, values, "Old blade", item, 0);
    }
};

} // namespace

// The two directions do not mirror each other: "Blind" gives -1 as a name although type 47 reads
// "Blind", and type 25 is found as "Fire damage" but reads "Fire Damage". Name lookup is exact
// about case and trailing spaces, so a name from SpellIndexToName cannot in general be fed back.
TEST_F(GeneratedItemsTest, SpellTypeNames)
{
    const std::pair<const char*, int32_t> names[] = {
        {"Fire ball", 16}, {"fire ball", -1}, {"Fire ball ", -1}, {"Staff", 83}, {"Dagger", 84}, {"Sword", 72},
        {"Cure", 4},       {"Bless", 0},      {"Deathblow", 71},  {"Charm", -1}, {"Blind", -1}, {"Fire Damage", -1},
        {"Fire damage", 25}, {"", -1},
    };
    for (const auto& [name, type] : names)
        EXPECT_EQ(SpellNameToIndex(name), type) << name;
    EXPECT_EQ(SpellNameToIndex(nullptr), -1);

    const std::pair<int32_t, const char*> types[] = {
        {25, "Fire Damage"}, {11, ""}, {0, "Bless"}, {47, "Blind"}, {49, "Charm"}, {83, "Staff"}, {84, "Dagger"},
        {85, ""}, {-1, ""}, {80, ""},
    };
    for (const auto& [type, name] : types)
        EXPECT_STREQ(SpellIndexToName(type), name) << type;
}

TEST_F(GeneratedItemsTest, GeneratedKindsAreNumberedInTurn)
{
    const CItemPrototype& blade = *GetItemStatisticTable().Find("Blade");
    for (int n = 0; n < 3; ++n) {
        CItemStatistic* statistic = Generate("Blade", 4);
        ASSERT_NE(statistic, nullptr);
        // The name uses the counter's value before it is raised, while the ids run one ahead: __G0
        // has id 1.
        const std::string name = "__G" + std::to_string(n);
        CItemPrototype* generated = GetItemStatisticTable().Find(name);
        ASSERT_NE(generated, nullptr) << name;
        EXPECT_EQ(statistic->prototype, generated);
        EXPECT_EQ(generated->generated, 1);
        EXPECT_EQ(generated->displayText, "Old blade");
        EXPECT_EQ(generated->rarity, blade.rarity);
        EXPECT_EQ(statistic->numDice, 2);
        EXPECT_EQ(GetItemStatisticTable().IdOf(statistic), n + 1);
    }
    EXPECT_EQ(g_GeneratedItemCount, 3);

    // The counter as the statistics cache stores it.
    TItemCacheWriter out;
    g_GeneratedItemCount = 10;
    WriteGeneratedCounter(out);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{10, 0, 0, 0}));
    // Zeroing the counter shows that the read restores it: the next kind must be __G10, where a
    // lost counter would start again at __G0, a name already taken.
    g_GeneratedItemCount = 0;
    TItemCacheReader in(out.Bytes().data(), out.Bytes().size());
    ReadGeneratedCounter(in);
    Generate("Blade", 4);
    EXPECT_NE(GetItemStatisticTable().Find("__G10"), nullptr);
    EXPECT_EQ(g_GeneratedItemCount, 11);
}

TEST_F(GeneratedItemsTest, RarityGivesTheNumberOfPropertiesAndLevelsStartAtOne)
{
    // Four stat boosts of 1 that fit any item, and a last description that
    // is never drawn itself.
    for (const char* stat : {"strength", "dexterity", "constitution", "intelligence"}) {
        g_ItemGenerator.ParseLine(stat);
        g_ItemGenerator.ParseLine("min value 1");
        g_ItemGenerator.ParseLine("max value 1");
        g_ItemGenerator.ParseLine("chance 1000");
        g_ItemGenerator.ParseLine("prefix Good");
        g_ItemGenerator.ParseLine("postfix \"of Luck\"");
    }
    g_ItemGenerator.ParseLine("speed");
    struct Case {
        const char* base;
        int32_t level;
        int32_t properties;
    };
    const Case cases[] = {{"Club", 1, 1}, {"Blade", 1, 1}, {"Axe", 1, 2}, {"Mace", 1, 3}, {"Mace", 0, 3}, {"Mace", -5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + std::to_string(c.level));
        ObjectSemantics item{};
        CItemStatistic* statistic = Generate(c.base, c.level, &item);
        // Each drawn property adds 1 to one of these four stats, so their sum is the number of
        // properties, whichever were drawn.
        EXPECT_EQ(statistic->changeStrength + statistic->changeDexterity + statistic->changeStamina +
                      statistic->changeIntelligence,
                  c.properties);
        EXPECT_EQ(GetObjectSemantic(item, kSemValue), statistic->itemLevel + 100 * c.properties);
    }
}

TEST_F(GeneratedItemsTest, RandomProperties)
{
    EXPECT_EQ(ItemPropertyWeights(0), nullptr);
    const float* kind1 = ItemPropertyWeights(1);
    // The picks follow a running sum of the 33 weights, with each upper bound belonging to the
    // next entry: 0.99 gives 0 and 1.0 gives 1. Index 33 means no property, for values below zero
    // or beyond the sum of about 22.1.
    const std::pair<float, int32_t> picks[] = {{-0.5f, 33}, {0.0f, 0}, {0.99f, 0}, {1.0f, 1}, {3.05f, 3},
                                               {3.2f, 4},   {22.0f, 32}, {22.2f, 33}, {99.9f, 33}, {100.0f, 33}};
    for (const auto& [value, property] : picks)
        EXPECT_EQ(PickWeightedIndex(kind1, value), property) << value;
    float sums[3] = {};
    for (int kind = 1; kind <= 3; ++kind)
        for (int p = 0; p < 33; ++p)
            sums[kind - 1] += ItemPropertyWeights(kind)[p];
    EXPECT_NEAR(sums[0], 22.1f, 1e-4);
    EXPECT_NEAR(sums[1], 46.5f, 1e-4);
    EXPECT_NEAR(sums[2], 79.0f, 1e-4);

    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SeedRand(seed);
        for (int kind = 0; kind <= 4; ++kind) {
            int32_t out[5];
            PickItemProperties(kind, out);
            std::set<int32_t> seen;
            int properties = 0;
            for (int i = 0; i < 5; ++i) {
                if (out[i] == kNoItemProperty)
                    continue;
                ++properties;
                EXPECT_TRUE(seen.insert(out[i]).second) << "seed " << seed << " kind " << kind;
            }
            const int sure = kind >= 1 && kind <= 3 ? kind : 0;
            for (int i = 0; i < sure; ++i)
                EXPECT_NE(out[i], kNoItemProperty) << "seed " << seed << " kind " << kind;
            // Kind 1 allows at most 2 properties, kind 2 at most 3 and kind 3 all 5; kinds 0 and 4
            // get none.
            EXPECT_LE(properties, kind >= 1 && kind <= 3 ? kind + (kind == 3 ? 2 : 1) : 0);
            if (kind == 3 && out[3] == kNoItemProperty) {
                EXPECT_EQ(out[4], kNoItemProperty);
            }
        }
    }
    // The factor depends on the property index: 100 becomes 5 at index 0 (0.05), 10 becomes 625 at
    // index 32 (62.5), and 33, one past the last property, gives 0.
    EXPECT_EQ(ScaleProperty(100, 0), 5);
    EXPECT_EQ(ScaleProperty(100, 3), 10);
    EXPECT_EQ(ScaleProperty(10, 8), 25);
    EXPECT_EQ(ScaleProperty(10, 32), 625);
    EXPECT_EQ(ScaleProperty(-3, 9), -15);
    EXPECT_EQ(ScaleProperty(10, 33), 0);
    SeedRand(1);
    // Seed 1 yields 41 and then 18467, one draw per call, so swapping these two checks would
    // change both results, about 0.125 and 0.564.
    EXPECT_FLOAT_EQ(RandomPercent(), 41.0f * 100.0f / 32767.0f);
    EXPECT_FLOAT_EQ(RandomUnit(), 18467.0f / 32767.0f);
}

// The weight and value of items: their types' weights, the contents of
// containers and the shape of generated items.
#include "support/HookSupport.h"
#include "ObjectTestSupport.h"

#include "world/ObjectSeams.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using ObjectTypesTest = ObjectWorldTest;

// Depends on the inventory number so that the test can tell which one was asked for: the bag with
// inventory 4 weighs its own 2 plus 40, which makes 42.
int32_t ContainerWeight(int32_t inventory)
{
    return inventory * 10;
}

// Small enough to fit an int, but enough to push two items of 1000000000 past INT32_MAX.
int32_t HeavyContents(int32_t)
{
    return 500000000;
}

// The statistic number selects the case: 0 has no shape and leaves the output untouched, 1 is
// unidentified, 2 is worn to 30 of 60, and 3 has a maximum of 0.
bool ItemShape(int32_t statistic, TItemShape* shape)
{
    if (statistic == 0)
        return false;
    *shape = {statistic == 1 ? 0 : 1, 30, statistic == 3 ? 0 : 60};
    return true;
}

} // namespace

TEST_F(ObjectTypesTest, WeightAndValueOfItems)
{
    std::vector<CParentObject> parents = DefaultParents(2);
    parents[1].weight = 2;
    WriteParents(parents);
    CObjectManager& objects = Start(2, 4);
    TObjectSeams seams;
    seams.containerWeight = ContainerWeight;
    seams.itemShape = ItemShape;
    const TObjectSeams previous = ReplaceHooks(g_ObjectSeams, seams);

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> settings;
        int32_t weight;
        int32_t value;
    };
    // A worn item is worth its price times shape over maximum: 80 * 30 / 60 = 40. For a price of 1
    // the division gives 0, which is raised to 1, and a maximum of 0 also gives 1. An unidentified
    // item counts 100 whatever its price.
    const Case cases[] = {
        {"one arrow", {}, 2, 0},
        {"five arrows", {{kSemCount, 5}}, 10, 0},
        {"a count of 0 weighs as one", {{kSemCount, 0}}, 2, 0},
        {"a bag with inventory 4", {{kSemInventory, 4}}, 42, 0},
        {"a priced item", {{kSemValue, 80}}, 2, 80},
        {"a generated item without statistic", {{kSemValue, 80}, {kSemItemStatistic, 0}}, 2, 80},
        {"an unidentified generated item", {{kSemValue, 80}, {kSemItemStatistic, 1}}, 2, 100},
        {"a worn generated item", {{kSemValue, 80}, {kSemItemStatistic, 2}}, 2, 40},
        {"a worn cheap item is worth one", {{kSemValue, 1}, {kSemItemStatistic, 2}}, 2, 1},
        {"a generated item without maximum shape", {{kSemValue, 80}, {kSemItemStatistic, 3}}, 2, 1},
    };
    for (const Case& c : cases) {
        ObjectSemantics semantics{};
        for (auto [bit, value] : c.settings)
            SetObjectSemantic(semantics, bit, value);
        EXPECT_EQ(objects.GetItemWeight(1, semantics), c.weight) << c.what;
        EXPECT_EQ(objects.GetItemValue(semantics), c.value) << c.what;
    }
    // The hooks are global, so they have to be restored for later tests. The check below also
    // relies on it: without the container hook the contents add nothing.
    ReplaceHooks(g_ObjectSeams, previous);
    ObjectSemantics bag{};
    SetObjectSemantic(bag, kSemInventory, 4);
    EXPECT_EQ(objects.GetItemWeight(1, bag), 2) << "no inventories yet";
}

// The sum must be limited and not wrap around: 5 * 1000000000 becomes INT32_MAX, while 2 *
// 1000000000 still fits and stays exact.
TEST_F(ObjectTypesTest, HeapsTooHeavyForIntWeighTheMost)
{
    std::vector<CParentObject> parents = DefaultParents(2);
    parents[1].weight = 1000000000;
    WriteParents(parents);
    CObjectManager& objects = Start(2, 4);
    TObjectSeams seams;
    seams.containerWeight = HeavyContents;
    const TObjectSeams previous = ReplaceHooks(g_ObjectSeams, seams);
    ObjectSemantics five{};
    SetObjectSemantic(five, kSemCount, 5);
    EXPECT_EQ(objects.GetItemWeight(1, five), INT32_MAX);
    ObjectSemantics two{};
    SetObjectSemantic(two, kSemCount, 2);
    EXPECT_EQ(objects.GetItemWeight(1, two), 2000000000);
    // Added to the count already set: 2000000000 plus 500000000 for the contents is over the limit
    // again.
    SetObjectSemantic(two, kSemInventory, 1);
    EXPECT_EQ(objects.GetItemWeight(1, two), INT32_MAX) << "with the contents";
    ReplaceHooks(g_ObjectSeams, previous);
}

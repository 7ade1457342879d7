/*
 * Pins down how one inventory treats its entries: when items join into stacks, how stacks split,
 * how pictures are placed, what counts and weights add up to, and what the owner learns about
 * changes. The fixture sets up four object types and holds one inventory of list 0 for the whole
 * test, so state builds up from step to step and entry indexes depend on the adds and removals
 * before them. Tests that need a party member as owner, or the use engine, put those hooks in
 * place themselves after the common set-up.
 */
#include "support/HookSupport.h"
#include "InventoryTestSupport.h"

#include "world/ObjectInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kArrow = 1;
constexpr int32_t kSword = 2;
constexpr int32_t kBag = 3;
constexpr int32_t kGem = 4;

class InventoryRulesTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // The first two numbers are the picture's size and the fourth is the weight, so later sums
        // use arrow 1, sword 10 and bag 5. Arrow and sword share the third number and collide in
        // the panel, while the gem, with another one, does not collide with the sword.
        TypeSetup arrow{20, 20, 3, 1, {}};
        TypeSetup sword{40, 40, 3, 10, {}, 0};
        TypeSetup bag{20, 20, 0, 5, Semantics({{kSemInventory, 0}})};
        TypeSetup gem{20, 20, 1, 2, {}};
        Start(6, {{kArrow, arrow}, {kSword, sword}, {kBag, bag}, {kGem, gem}});
        m_inventory = List(0).GetInventory(0);
    }
    void TearDown() override
    {
        // The reference is given back before the base fixture tears down what the inventory came
        // from.
        ReleaseInventory(m_inventory, false);
        InventoryTest::TearDown();
    }

    // Returns the entry where the item ended up, which is an older one when it joined a stack, so
    // a test can tell joining from appending by the index.
    int32_t Add(int32_t type, const ObjectSemantics& semantics, int32_t slot = -1, int32_t state = 0,
                bool noStack = false)
    {
        return m_inventory->AddItem(0, 0, type, semantics, slot, state, noStack);
    }
    int32_t CountOf(int32_t entry) const { return GetObjectSemantic(m_inventory->Item(entry).semantics, kSemCount); }
    // ItemCount gives 1 for an item without a count, where CountOf reads the stored semantic
    // alone; a result such as {1, 1} can therefore mean two single items.
    std::vector<int32_t> Counts() const
    {
        std::vector<int32_t> counts;
        for (int32_t n = 0; n < m_inventory->EntryCount(); ++n)
            counts.push_back(ItemCount(m_inventory->Item(n).semantics));
        return counts;
    }

    TInventory* m_inventory = nullptr;
};

TEST_F(InventoryRulesTest, StacksGrowUpTo50000AndTheRestMakesANewEntry)
{
    EXPECT_EQ(Add(kArrow, Semantics({{kSemCount, 49990}})), 0);
    // 49990 + 30 is 20 over the limit: 10 top up the first stack, the other 20 open entry 1, and
    // that index is returned.
    EXPECT_EQ(Add(kArrow, Semantics({{kSemCount, 30}})), 1);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{50000, 20}));
    // The next arrows fill the second stack.
    EXPECT_EQ(Add(kArrow, Semantics({{kSemCount, 5}})), 1);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{50000, 25}));
}

TEST_F(InventoryRulesTest, MergeRules)
{
    struct Case {
        const char* what;
        ObjectSemantics first;
        ObjectSemantics second;
        int32_t secondState;
        bool noStack;
        std::vector<int32_t> counts;
    };
    const ObjectSemantics scroll = Semantics({{kSemFunction, 10}, {kSemFunctionParameter, 4}});
    const Case cases[] = {
        {"equal single items join", Semantics({{kSemKey, 1}}), Semantics({{kSemKey, 1}}), 0, false, {2}},
        {"single items join whatever no-stack says", Semantics({}), Semantics({}), 0, true, {2}},
        {"single items join across states", Semantics({}), Semantics({}), 1, false, {2}},
        {"different keys stay apart", Semantics({{kSemKey, 1}}), Semantics({{kSemKey, 2}}), 0, false, {1, 1}},
        {"the no-stack flag keeps stacks apart", Semantics({{kSemCount, 3}}), Semantics({{kSemCount, 4}}), 0, true,
         {3, 4}},
        {"stacks of another state stay apart", Semantics({{kSemCount, 3}}), Semantics({{kSemCount, 4}}), 1, false,
         {3, 4}},
        {"stacks of any size join", Semantics({{kSemCount, 3}}), Semantics({{kSemCount, 4}}), 0, false, {7}},
        {"items with a function parameter never join", scroll, scroll, 0, false, {1, 1}},
    };
    for (const Case& c : cases) {
        m_inventory->ReplaceAllItems(0, -1);
        // The first item goes in with state 0 and stacking allowed; the state and the flag under
        // test belong to the second item only.
        Add(kArrow, c.first);
        Add(kArrow, c.second, -1, c.secondState, c.noStack);
        EXPECT_EQ(Counts(), c.counts) << c.what;
    }
    // A single item joining an entry gives that entry a count of 2.
    m_inventory->ReplaceAllItems(0, -1);
    Add(kSword, Semantics({}));
    EXPECT_EQ(Add(kSword, Semantics({})), 0);
    EXPECT_EQ(CountOf(0), 2);
    // Items in a slot never join.
    EXPECT_EQ(Add(kSword, Semantics({}), 3), 1);
}

TEST_F(InventoryRulesTest, SplittingAStackOfTen)
{
    Add(kArrow, Semantics({{kSemCount, 10}}));
    const int32_t changes = m_inventory->ChangeCounter();
    Boxes().shown.clear();
    // Parts that do not add up are refused and nothing changes.
    EXPECT_EQ(m_inventory->SplitItem(0, 3, 4, false, 50, 60), -1);
    // These parts do add up, -2 + 12 = 10, but a negative part is refused as well.
    EXPECT_EQ(m_inventory->SplitItem(0, -2, 12, false, 50, 60), -1);
    EXPECT_EQ(Boxes().shown.size(), 2u);
    EXPECT_NE(Boxes().shown[0].text.find("Left and right don't match up"), std::string::npos);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{10}));
    EXPECT_EQ(m_inventory->ChangeCounter(), changes);

    // 10 into 10 and 0 toggles the stack's mark.
    m_inventory->SplitItem(0, 10, 0, true, 50, 60);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{10}));
    EXPECT_EQ(m_inventory->Item(0).state, 1);
    // Here the whole stack is the second part instead of the first; either way it stays one entry
    // and its mark flips, now back to 0.
    m_inventory->SplitItem(0, 0, 10, true, 50, 60);
    EXPECT_EQ(m_inventory->Item(0).state, 0);

    // Without toggle the part is a separate entry at the given place.
    EXPECT_EQ(m_inventory->SplitItem(0, 4, 6, false, 50, 60), 1);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(m_inventory->Item(1).x, 50);
    EXPECT_EQ(m_inventory->Item(1).y, 60);
    EXPECT_EQ(m_inventory->Item(1).state, 0);
    // With toggle the part takes the other mark and joins a marked stack.
    m_inventory->SetItemState(1, 1);
    // Entry 0 goes from 4 to 3, and the single arrow, now marked, joins the marked 6 to make 7, so
    // the result is the index of that stack rather than a new entry.
    EXPECT_EQ(m_inventory->SplitItem(0, 3, 1, true, 0, 0), 1);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{3, 7}));
    // A single item is not split.
    Add(kSword, Semantics({}));
    EXPECT_EQ(m_inventory->SplitItem(2, 1, 0, false, 0, 0), -1);
}

TEST_F(InventoryRulesTest, MarkingStacksMergesThemAndClearingUnmarksAll)
{
    Add(kArrow, Semantics({{kSemCount, 5}}), -1, 1);
    Add(kArrow, Semantics({{kSemCount, 7}}));
    Add(kSword, Semantics({}));
    ASSERT_EQ(Counts(), (std::vector<int32_t>{5, 7, 1}));
    // The marks differed, so the two arrow stacks stayed apart when added; once both are marked
    // they merge into entry 0, and the sword moves from index 2 to 1.
    m_inventory->SetItemState(1, 1);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{12, 1}));
    EXPECT_EQ(m_inventory->Item(0).state, 1);
    // Index 5 is past the end, and the mark lands on the last entry, the sword at index 1.
    m_inventory->SetItemState(5, 1);
    EXPECT_EQ(m_inventory->Item(1).state, 1);
    m_inventory->ClearItemStates();
    EXPECT_EQ(m_inventory->Item(0).state, 0);
    EXPECT_EQ(m_inventory->Item(1).state, 0);
}

TEST_F(InventoryRulesTest, ConsumingTakesOneUnitOfTheFirstEntry)
{
    Add(kSword, Semantics({}));
    Add(kArrow, Semantics({{kSemCount, 5}}));
    EXPECT_TRUE(m_inventory->ConsumeItemOfType(kArrow));
    ASSERT_EQ(m_inventory->EntryCount(), 2);
    EXPECT_EQ(m_inventory->Item(1).objectType, kArrow);
    EXPECT_EQ(CountOf(1), 4);
    EXPECT_FALSE(m_inventory->ConsumeItemOfType(kGem));
    EXPECT_TRUE(m_inventory->ConsumeItemOfType(kSword));
    EXPECT_EQ(m_inventory->EntryCount(), 1);
}

TEST_F(InventoryRulesTest, FreePlacesInThePanel)
{
    struct Case {
        int32_t x, y;
        int32_t expectedX, expectedY;
    };
    // An empty inventory: only clamped into the panel.
    for (const Case& c : {Case{0, 0, 16, 16}, Case{100, 50, 100, 50}, Case{300, 300, 233, 150}}) {
        int32_t x = c.x;
        int32_t y = c.y;
        // x and y go in as the wanted place and come back as the one found. For this 40 × 40
        // picture, 300, 300 is pulled back to 233, 150.
        m_inventory->FindFreePlace(x, y, kSword);
        EXPECT_EQ(x, c.expectedX);
        EXPECT_EQ(y, c.expectedY);
    }
    // A sword at 16..56: a sword starting at 56 would touch it and collides.
    m_inventory->AddItem(16, 16, kSword, Semantics({}), -1, 0, true);
    int32_t x = 16;
    int32_t y = 16;
    m_inventory->FindFreePlace(x, y, kSword);
    EXPECT_EQ(x, 58);
    EXPECT_EQ(y, 16);
    // A gem is of another class and never collides with the sword.
    x = 16;
    y = 16;
    m_inventory->FindFreePlace(x, y, kGem);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 16);
    // The panel search starts at the top left.
    EXPECT_TRUE(m_inventory->FindPlaceForPicture(x, y, kArrow));
    // The arrow collides with the sword at 16, 16, so even this smaller picture ends up to the
    // right of it.
    EXPECT_EQ(x, 58);
    EXPECT_EQ(y, 16);
}

TEST_F(InventoryRulesTest, RearrangeLaysLoosePicturesOnA16PixelGrid)
{
    for (int key = 1; key <= 3; ++key)
        m_inventory->AddItem(100, 100, kArrow, Semantics({{kSemKey, key}}), -1, 0, true);
    m_inventory->AddItem(7, 9, kSword, Semantics({}), 2, 0, true);
    m_inventory->Rearrange();
    // A picture 20 wide takes two grid columns, so the arrows land 32 apart; the sword lies in
    // slot 2 and keeps its 7, 9.
    const int32_t expected[][2] = {{0, 0}, {32, 0}, {64, 0}, {7, 9}};
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(m_inventory->Item(n).x, expected[n][0]) << n;
        EXPECT_EQ(m_inventory->Item(n).y, expected[n][1]) << n;
    }
}

TEST_F(InventoryRulesTest, CountsWeightsCategoriesAndSearches)
{
    Add(kArrow, Semantics({{kSemCount, 12}}));
    Add(kSword, Semantics({{kSemKey, 9}, {kSemStoryId, 300}, {kSemItemStatistic, 17}, {kSemProperty, 5}}));
    m_inventory->AddItem(0, 0, kArrow, Semantics({{kSemCount, 3}}), -1, 0, true);
    // A counter of -1 leaves the entry out of the type count and the weight, but not out of the
    // units: 12 of the 15 arrows are counted and weighed, while the units are 12 + 1 + 3 = 16.
    m_inventory->Item(2).counter = -1;
    EXPECT_EQ(m_inventory->CountItemsOfType(kArrow), 12);
    EXPECT_EQ(m_inventory->CountUnits(), 16);
    // The entry left out of totals weighs nothing.
    EXPECT_EQ(m_inventory->GetTotalWeight(), 12 * 1 + 10);
    EXPECT_EQ(m_inventory->GetItemCategory(0), 2);
    EXPECT_EQ(m_inventory->FindKey(9), 1);
    EXPECT_EQ(m_inventory->FindKey(8), -1);
    EXPECT_EQ(m_inventory->FindStoryItem(300), 1);
    EXPECT_EQ(m_inventory->FindByStatistic(17), 1);
    EXPECT_EQ(m_inventory->FindOwnedItemOfType(kSword, 5), 1);
    EXPECT_EQ(m_inventory->FindOwnedItemOfType(kArrow, 0), 0);
    EXPECT_FALSE(m_inventory->IsSlotFree(-1));
    EXPECT_TRUE(m_inventory->IsSlotFree(3));
    EXPECT_EQ(m_inventory->CheckEmpty(), 0);

    // A bag weighs with its contents.
    HeldInventory contents(List(1), List(1).GetCount());
    contents->AddItem(0, 0, kSword, Semantics({}), -1, 0, false);
    Add(kBag, Semantics({{kSemInventory, contents->Index()}}));
    EXPECT_EQ(m_inventory->GetTotalWeight(), 12 + 10 + 5 + 10);
    EXPECT_EQ(m_inventory->GetItemCategory(3), 4);
    EXPECT_TRUE(m_inventory->FindContainer(contents->Index()));
    EXPECT_FALSE(m_inventory->FindContainer(contents->Index() + 1));
}

TEST_F(InventoryRulesTest, TotalsTooHeavyForIntWeighTheMost)
{
    // Counters and counts come from files: 30000 × 50000 swords of weight
    // 10 stop at the int range instead of wrapping, and so do three such.
    for (int n = 0; n < 3; ++n) {
        Add(kSword, Semantics({{kSemCount, 50000}}), -1, 0, true);
        // 30000 × 50000 = 1.5 billion still fits an int; the weight of 10 is what takes it past
        // 2147483647. From the second pass on, adding up entries that are each too heavy must not
        // wrap either.
        m_inventory->Item(n).counter = 30000;
        EXPECT_EQ(m_inventory->GetTotalWeight(), INT32_MAX) << n;
    }
}

TEST_F(InventoryRulesTest, PurgingRemovesGoldAndGeneratedItems)
{
    TypeSetup gold{2, 2, 0, 0, Semantics({{kSemCount, 1}})};
    // Start sets up the lists again, so the old reference is given back first and the member is
    // set anew; TearDown then releases the new one.
    ReleaseInventory(m_inventory, false);
    Start(kGoldObjectType + 1, {{kGoldObjectType, gold}});
    m_inventory = List(0).GetInventory(0);
    Add(kGoldObjectType, Semantics({{kSemCount, 100}}));
    Add(kArrow, Semantics({{kSemGenerated, 0}}));
    Add(kSword, Semantics({}));
    m_inventory->AddItem(0, 0, kGoldObjectType, Semantics({{kSemCount, 5}}), -1, 0, true);
    // A gold pile counts as one unit whatever its size: two piles, an arrow and a sword make 4.
    EXPECT_EQ(m_inventory->CountUnits(), 3 + 1);
    m_inventory->PurgeItems();
    ASSERT_EQ(m_inventory->EntryCount(), 1);
    EXPECT_EQ(m_inventory->Item(0).objectType, kSword);
}

TEST_F(InventoryRulesTest, APartyMembersInventoryKeepsTheQuickBarCounts)
{
    InstallPartySeams();
    Add(kArrow, Semantics({{kSemCount, 20}}));
    // The counts are held per type, at the type plus a fixed base, and follow each change at once:
    // 20, 25, then 24.
    EXPECT_EQ(QuickBarCounts()[kArrow + kQuickBarKeyBase], 20);
    Add(kArrow, Semantics({{kSemCount, 5}}));
    EXPECT_EQ(QuickBarCounts()[kArrow + kQuickBarKeyBase], 25);
    EXPECT_TRUE(m_inventory->ConsumeItemOfType(kArrow));
    EXPECT_EQ(QuickBarCounts()[kArrow + kQuickBarKeyBase], 24);
    EXPECT_EQ(m_inventory->GetOwnerAgent(), 100);

    // The contents of a bag in the member's inventory belong to the member.
    HeldInventory contents(List(1), List(1).GetCount());
    // contents stays held throughout, so this same object must learn of its owner when the bag
    // enters the inventory and lose it when the bag leaves.
    EXPECT_EQ(contents->GetOwnerAgent(), -1);
    const int32_t bag = Add(kBag, Semantics({{kSemInventory, contents->Index()}}));
    EXPECT_EQ(contents->GetOwnerAgent(), 100);
    m_inventory->RemoveItem(bag);
    EXPECT_EQ(contents->GetOwnerAgent(), -1);
}

TEST_F(InventoryRulesTest, EmptyingForAnAgentHandsEveryItemToItsHolder)
{
    // The hooks below are lambdas without captures, which can still reach static locals; statics
    // outlive a run of the test, hence the reset.
    static std::vector<int32_t> handed;
    static int refreshed;
    handed.clear();
    refreshed = 0;
    InstallPartySeams();
    // The copy is taken after InstallPartySeams, so the hooks not overridden here stay as the
    // party set-up made them.
    TInventorySeams seams = g_InventorySeams;
    seams.holderRemoveItem = [](int32_t, int32_t slot, int32_t, const ObjectSemantics&) {
        handed.push_back(slot);
        return slot == 4 ? 2 : 0;
    };
    seams.isPromoted = [](int32_t) { return true; };
    seams.refreshClothing = [](int32_t) { ++refreshed; };
    ReplaceHooks(g_InventorySeams, seams);
    Add(kSword, Semantics({}), 4);
    Add(kArrow, Semantics({{kSemCount, 3}}));
    m_inventory->EmptyForAgent(100);
    EXPECT_EQ(handed, (std::vector<int32_t>{4, -1}));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(m_inventory->EntryCount(), 0);
    EXPECT_EQ(m_inventory->CheckEmpty(), -1);
}

TEST_F(InventoryRulesTest, KitsReplaceAllItemsAndReplaceItemIsRefused)
{
    Add(kSword, Semantics({}));
    m_inventory->ReplaceAllItems(0, 2);
    EXPECT_EQ(m_inventory->EntryCount(), 0); // type 232 is not among the test's types
    const FatalResult fatal = CatchFatal([&] { m_inventory->ReplaceItem(); });
    EXPECT_EQ(fatal.text, "Replace inventory item called");
}

TEST_F(InventoryRulesTest, UsingAnItemGoesThroughTheUseEngine)
{
    // The game's use engine: the sword turns into a gem, which as a key of
    // lock 11 disappears when it is used.
    g_ObjectManager = m_objects.get();
    // The gem takes its semantics from its type when the sword turns into it, so these defaults
    // have to be in place before the first use.
    m_objects->Parent(kGem).defaults = Semantics({{kSemKey, 11}, {kSemDisappears, 0}});
    Add(kArrow, Semantics({{kSemCount, 3}}));
    Add(kSword, Semantics({{kSemTransforms, kGem}}));
    int32_t after = -1;
    EXPECT_TRUE(m_inventory->UseInventoryObject(1, 7, &after, false));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(m_inventory->Item(1).objectType, kGem);
    EXPECT_EQ(GetObjectSemantic(m_inventory->Item(1).semantics, kSemKey), 11);
    EXPECT_EQ(m_objects->InstanceCount(), 0);
    // The first use only transforms the entry. The second uses up the gem, so the call returns
    // false and the entry is gone, leaving the arrows.
    EXPECT_FALSE(m_inventory->UseInventoryObject(1, 7, &after, false));
    EXPECT_EQ(m_inventory->EntryCount(), 1);
    EXPECT_EQ(m_inventory->Item(0).objectType, kArrow);
    m_objects->ClearInstances();
    g_ObjectManager = nullptr;
}

TEST_F(InventoryRulesTest, TheInstanceOfAUsedEntryTakesItsTypesAnimation)
{
    Add(kArrow, Semantics({{kSemCount, 3}}));
    Add(kSword, Semantics({{kSemKey, 4}}));
    // The sword's type has an animation, the arrow's none.
    CObjectInstance* sword = m_inventory->CreateInstanceOfEntry(1);
    ASSERT_NE(sword, nullptr);
    EXPECT_GE(sword->animation, 0);
    EXPECT_EQ(sword->parent, kSword);
    EXPECT_EQ(sword->inventoryEntry, 1);
    EXPECT_EQ(GetObjectSemantic(sword->semantics, kSemKey), 4);
    CObjectInstance* arrow = m_inventory->CreateInstanceOfEntry(0);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->animation, -1);
    EXPECT_EQ(m_inventory->CreateInstanceOfEntry(2), nullptr);
    m_objects->ClearInstances();
}

TEST_F(InventoryRulesTest, TwinsMatchingItemsOwnersAndTheSortOrder)
{
    Add(kArrow, Semantics({{kSemCount, 4}, {kSemKey, 1}}), -1, 1);
    m_inventory->AddItem(0, 0, kArrow, Semantics({{kSemCount, 4}, {kSemKey, 1}}), -1, 1, true);
    m_inventory->AddItem(0, 0, kArrow, Semantics({{kSemCount, 5}, {kSemKey, 1}}), -1, 1, true);
    // The same item needs the same count; stacking does not.
    EXPECT_EQ(m_inventory->FindStackTwin(0), 1);
    EXPECT_EQ(m_inventory->FindStackTwin(2), -1);
    EXPECT_TRUE(CanStackSemantics(m_inventory->Item(0).semantics, m_inventory->Item(2).semantics));
    // Matching includes the count, so both stacks of 4 go and the stack of 5 remains.
    m_inventory->RemoveMatchingItems(kArrow, Semantics({{kSemCount, 4}, {kSemKey, 1}}));
    ASSERT_EQ(m_inventory->EntryCount(), 1);
    EXPECT_EQ(CountOf(0), 5);

    const int32_t changes = m_inventory->ChangeCounter();
    // Setting the owner on the items does not count as a change, so the counter stays put; -1
    // removes the semantic instead of storing -1.
    m_inventory->SetAllItemsSemantic26(12);
    EXPECT_EQ(GetObjectSemantic(m_inventory->Item(0).semantics, kSemProperty), 12);
    m_inventory->SetAllItemsSemantic26(-1);
    EXPECT_FALSE(HasSemantic(m_inventory->Item(0).semantics, kSemProperty));
    EXPECT_EQ(m_inventory->ChangeCounter(), changes);

    // Only a party member's holder can refuse an item.
    EXPECT_TRUE(m_inventory->OwnerCanCarry(kSword, Semantics({})));
    InstallPartySeams();
    TInventorySeams seams = g_InventorySeams;
    seams.checkWeight = [](int32_t agent, int32_t type, const ObjectSemantics&) { return agent != 100 || type != kSword; };
    ReplaceHooks(g_InventorySeams, seams);
    EXPECT_FALSE(m_inventory->OwnerCanCarry(kSword, Semantics({})));
    EXPECT_TRUE(m_inventory->OwnerCanCarry(kArrow, Semantics({})));

    uint8_t records[3][kInventoryItemSize];
    const int32_t ys[3] = {30, -4, 12};
    for (int n = 0; n < 3; ++n) {
        TInventoryItem item;
        item.y = ys[n];
        WriteInventoryItem(item, records[n]);
    }
    // The key is y at byte offset 4, compared as a signed number: -4 comes before 12 and 30,
    // whereas unsigned it would sort last.
    std::qsort(records, 3, kInventoryItemSize, CompareBySecondInt);
    EXPECT_EQ(ReadInventoryItem(records[0]).y, -4);
    EXPECT_EQ(ReadInventoryItem(records[2]).y, 30);
}

TEST_F(InventoryRulesTest, EntriesAreFortyLittleEndianBytes)
{
    TInventoryItem item;
    item.x = 0x01020304;
    item.y = -2;
    item.objectType = 773;
    item.slot = -1;
    item.state = 1;
    item.counter = -1;
    item.semantics = Semantics({{kSemCount, 300}});
    uint8_t bytes[kInventoryItemSize];
    WriteInventoryItem(item, bytes);
    // Three 4-byte fields come first, then slot, state and counter in 2 bytes each and two zero
    // bytes; the semantics begin at byte 20. The type 773 = 3 × 256 + 5 is stored as 5, 3, 0, 0.
    const uint8_t head[] = {4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 5, 3, 0, 0, 0xFF, 0xFF, 1, 0, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
    EXPECT_EQ(bytes[20], 1u << kSemCount);
    const TInventoryItem back = ReadInventoryItem(bytes);
    EXPECT_EQ(back.x, item.x);
    EXPECT_EQ(back.counter, -1);
    EXPECT_EQ(GetObjectSemantic(back.semantics, kSemCount), 300);
    // The amount is the counter times the count, here -1 × 300.
    EXPECT_EQ(back.GetAmount(), -300);
}

} // namespace

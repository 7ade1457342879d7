/*
 * Checks price factors, the exchange of two offers, balancing with gold, payment and inventory
 * worth. The first fixture writes a price list to disk and installs a skill set, enough to test
 * the price arithmetic on plain numbers; the second adds a world with a customer in inventory 0
 * and a merchant in inventory 1. Goods are laid out first, with state 1 marking an entry as
 * offered and state 0 as kept, then one trade call runs and both inventories are read back.
 */
#include "ItemMessageFixture.h"

#include "agents/Trade.h"
#include "world/PropertyLists.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr int32_t kSword = 5;
constexpr int32_t kPotion = 6;

class TradeTest : public ItemMessageTest {
protected:
    void SetUp() override
    {
        ItemMessageTest::SetUp();
        // The property lists are global, so whatever an earlier test left in them is dropped
        // before this test's file is written.
        g_PropertyLists.Reset();
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/props.dat", "skilllist MerchantPriceDifference list 5,5,10,15,20\n");
        g_SkillSet = &m_skills;
        AddEverySkill(m_skills);
    }
    void TearDown() override
    {
        // The global points at a member of this fixture and must be cleared before the fixture is
        // destroyed.
        g_SkillSet = nullptr;
        g_PropertyLists.Reset();
        ItemMessageTest::TearDown();
    }
    // Needs the skills added in SetUp, because the result of GetSkill is dereferenced unchecked.
    void LearnMerchant(int32_t level) { LearnSkillAt(*m_skills.GetSkill(kMerchantSkill), level); }

    // Gold coins of unit value 1 as their own entry.
    void PutGold(int32_t inventory, int32_t coins, int32_t state = 0)
    {
        // The inventory is taken and given back around the change; the two calls must stay paired.
        TInventory* held = List(0).GetInventory(inventory);
        held->AddItem(16, 16, kGoldObjectType, Semantics({{kSemCount, coins}, {kSemValue, 1}}), -1, state, true);
        ReleaseInventory(held, true);
    }
    // Adds goods with state 1, which puts them straight into the owner's offer.
    void Offer(int32_t inventory, int32_t type, const ObjectSemantics& semantics)
    {
        TInventory* held = List(0).GetInventory(inventory);
        held->AddItem(16, 16, type, semantics, -1, 1, true);
        ReleaseInventory(held, true);
    }
    // Sums the amounts over separate gold entries, so splitting or merging stacks does not change
    // the result; a negative state counts offered and kept coins together.
    int32_t Coins(int32_t inventory, int32_t state = -1)
    {
        int32_t coins = 0;
        for (const TInventoryItem& item : Items(inventory))
            if (item.objectType == kGoldObjectType && (state < 0 || item.state == state))
                coins += item.GetAmount();
        return coins;
    }

    CSkillSet m_skills;
};

TEST_F(TradeTest, TheMerchantSkillNarrowsThePriceFactorsInThirtyTwoBitReals)
{
    LearnMerchant(45);
    // At level 45 both factors move 0.1 towards 1: 1.5 becomes 1.4 and 0.5 becomes 0.6, compared
    // here as exact floats.
    const TPriceFactors factors = TradePriceFactors(1.5f, 0.5f);
    EXPECT_EQ(factors.sell, 1.39999998f);
    EXPECT_EQ(factors.buy, 0.60000002f);
    // 100 times 1.39999998 is just under 140 and the fraction is cut, which gives 139. Computing
    // in doubles or rounding would change this price.
    EXPECT_EQ(UnitPrice(100, factors.sell), 139) << "the sword";
    EXPECT_EQ(2 * UnitPrice(25, factors.buy), 30) << "two potions";
    EXPECT_EQ(UnitPrice(1, factors.sell), 1) << "a coin";
    // 1 times 0.6 would be cut to 0, yet the unit price stays at 1.
    EXPECT_EQ(UnitPrice(1, factors.buy), 1);
    const TPriceFactors narrow = TradePriceFactors(1.05f, 0.95f);
    // A step of 0.1 would carry 1.05 and 0.95 past each other, so both stop at 1.
    EXPECT_EQ(narrow.sell, 1.0f);
    EXPECT_EQ(narrow.buy, 1.0f);
    m_skills.GetSkill(kMerchantSkill)->learnt = 0;
    const TPriceFactors plain = TradePriceFactors(0.8f, 1.2f);
    EXPECT_EQ(plain.sell, 0.8f) << "without the skill a merchant may sell below value";
    EXPECT_EQ(UnitPrice(100, plain.sell), 80);
}

// A list shorter than the skill's level reaches, or empty, gives no
// difference: the factors stay as they were.
TEST_F(TradeTest, AShortOrEmptyMerchantListNarrowsNothingPastItsEnd)
{
    for (const char* list : {"list MerchantPriceDifference\nentry 5\n", "list MerchantPriceDifference\n"}) {
        SCOPED_TRACE(list);
        // Without this reset the five entries from SetUp, or the list of the previous round, could
        // still answer the lookup.
        g_PropertyLists.Reset();
        WriteTextFile("dat/props.dat", list);
        LearnMerchant(99);
        const TPriceFactors factors = TradePriceFactors(1.5f, 0.5f);
        EXPECT_EQ(factors.sell, 1.5f);
        EXPECT_EQ(factors.buy, 0.5f);
    }
}

class TradeWorldTest : public TradeTest {
protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        StartWorld(kGoldObjectType + 1);
        m_customer = AddMember(0);
        m_merchant = AddPlainAgent(1);
        // The merchant sells dear and buys cheap, while the customer's factors are neutral, so a
        // result shows whose factors were used.
        AgentAt(m_merchant).ClassValues.RelativeSellPrice = 1.5f;
        AgentAt(m_merchant).ClassValues.RelativeBuyPrice = 0.5f;
        AgentAt(m_customer).ClassValues.RelativeSellPrice = 1.0f;
        AgentAt(m_customer).ClassValues.RelativeBuyPrice = 1.0f;
    }
    int32_t m_customer = -1;
    int32_t m_merchant = -1;
};

TEST_F(TradeWorldTest, ACompletedTradeMovesBothOffersAndKeepsTheBalance)
{
    LearnMerchant(45);
    Offer(1, kSword, Semantics({{kSemValue, 100}}));
    Offer(0, kPotion, Semantics({{kSemCount, 2}, {kSemValue, 25}}));
    PutGold(0, 40);
    AgentAt(m_merchant).EvaluateTrade(m_customer);
    ASSERT_EQ(Recorded().events.size(), 1u);
    // The customer's offer comes first: two potions at 25 times 0.6 make 30. The sword makes 139,
    // and the 40 coins are not counted because they were not offered.
    EXPECT_EQ(Recorded().events[0],
              (std::vector<int32_t>{int32_t(EItemEvent::TradeValued), m_customer, m_merchant, 30, 139}));
    EXPECT_EQ(AgentAt(m_customer).CompleteTrade(m_merchant), 1);
    const std::vector<TInventoryItem> customer = Items(0);
    const std::vector<TInventoryItem> merchant = Items(1);
    ASSERT_EQ(customer.size(), 2u);
    EXPECT_EQ(customer[0].objectType, kGoldObjectType) << "not offered, kept";
    EXPECT_EQ(customer[1].objectType, kSword);
    EXPECT_EQ(customer[1].state, 0);
    // The new holder is written into the goods, and their state falls back to 0, so they are not
    // offered again by themselves.
    EXPECT_EQ(GetObjectSemantic(customer[1].semantics, kSemProperty), m_customer);
    ASSERT_EQ(merchant.size(), 1u);
    EXPECT_EQ(merchant[0].objectType, kPotion);
    EXPECT_EQ(GetObjectSemantic(merchant[0].semantics, kSemProperty), m_merchant);
    // The customer's own factors (1.0): 100 given for 50.
    EXPECT_EQ(AgentAt(m_customer).TradeValue, 100 - 50);
    EXPECT_EQ(AgentAt(m_merchant).TradeValue, 50 - 100);
}

TEST_F(TradeWorldTest, ACustomerOfferingNothingStillGetsTheMerchantsOffer)
{
    Offer(1, kSword, Semantics({{kSemValue, 100}}));
    // The coin is not offered; it just keeps the customer's inventory from being empty, which is
    // the case tested further down.
    PutGold(0, 1);
    EXPECT_EQ(AgentAt(m_customer).CompleteTrade(m_merchant), 1);
    EXPECT_EQ(Items(0).size(), 2u);
    EXPECT_TRUE(Items(1).empty());
    // A customer with an empty inventory trades nothing.
    const int32_t empty = AddPlainAgent(2);
    Offer(1, kSword, Semantics({{kSemValue, 100}}));
    EXPECT_EQ(AgentAt(empty).CompleteTrade(m_merchant), 0);
    EXPECT_EQ(Items(1).size(), 1u);
}

TEST_F(TradeWorldTest, GoldIsOfferedAndWithdrawnUntilTheOffersBalance)
{
    Offer(1, kSword, Semantics({{kSemValue, 100}}));
    PutGold(0, 200);
    // The sword at the merchant's sell factor 1.5 is worth 150 coins.
    AgentAt(m_customer).BalanceTradeWithGold(m_merchant, false);
    EXPECT_EQ(Coins(0, 1), 150);
    EXPECT_EQ(Coins(0, 0), 50);
    EXPECT_EQ(Coins(0), 200) << "no coin lost";
    // Too much offered: the surplus is withdrawn.
    PutGold(0, 100, 1);
    // Now 250 coins are offered against a price of 150, so 100 go back to state 0 and join the 50
    // kept there.
    AgentAt(m_customer).BalanceTradeWithGold(m_merchant, false);
    EXPECT_EQ(Coins(0, 1), 150);
    EXPECT_EQ(Coins(0), 300);
}

TEST_F(TradeWorldTest, PayingSplitsOffExactlyTheAmount)
{
    PutGold(0, 10);
    PutGold(0, 10);
    // Neither stack of 10 covers 15, so the payment takes from both and leaves 5.
    EXPECT_EQ(PayGold(m_customer, 15, m_merchant), 1);
    EXPECT_EQ(Coins(0), 5);
    EXPECT_EQ(Coins(1), 15);
    // A payment that cannot be met in full returns 0 and takes nothing; a payment of 0 succeeds.
    EXPECT_EQ(PayGold(m_customer, 6, m_merchant), 0) << "not enough gold";
    EXPECT_EQ(Coins(0), 5);
    EXPECT_EQ(PayGold(m_customer, 0, m_merchant), 1);
}

TEST_F(TradeWorldTest, TheValueOfAnInventoryIgnoresThePriceFactors)
{
    Offer(1, kSword, Semantics({{kSemValue, 100}}));
    Offer(1, kPotion, Semantics({{kSemCount, 3}, {kSemValue, 25}}));
    PutGold(1, 7);
    // Offered goods and kept gold both count at base value: 100 + 3 * 25 + 7 = 182, despite the
    // merchant's factors of 1.5 and 0.5.
    EXPECT_EQ(AgentAt(m_merchant).GetInventoryValue(), 100 + 75 + 7);
}

} // namespace

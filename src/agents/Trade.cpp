/*
 * Values and carries out trades between two agents, and pays in gold by the same route. Entries
 * are marked as offered through their state in each agent's inventory list; the totals are then
 * taken with the merchant's price factors, and CompleteTrade exchanges the marked entries.
 * BalanceTradeWithGold changes the marks on gold so that both sides come closer in value, while
 * PayGold marks an amount of coins and calls CompleteTrade itself. A list opened here has to be
 * released on every way out.
 */
#include "agents/Trade.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "world/PropertyLists.h"
#include "rules/SkillSet.h"

#include <algorithm>
#include <vector>

namespace {

// Without an object manager everything is worth 0, so all totals come to 0.
int32_t UnitValue(const TInventoryItem& item)
{
    return g_ObjectManager ? g_ObjectManager->GetItemValue(item.semantics) : 0;
}

// Gives null when the agent has no inventory or its list has no manager. The list number is
// checked before it is used as an index, and a result that is not null must go back through
// ReleaseInventory.
TInventory* OpenInventory(const CAgent& agent)
{
    if (agent.Inventory < 0 || agent.InventoryList < 0 || agent.InventoryList >= kInventoryListCount ||
        !g_InventoryManagers[agent.InventoryList])
        return nullptr;
    return g_InventoryManagers[agent.InventoryList]->GetInventory(agent.Inventory);
}

bool IsGold(const TInventoryItem& item)
{
    return item.objectType == kGoldObjectType && HasSemantic(item.semantics, kSemCount) && item.counter != -1;
}

TPriceFactors FactorsOf(const CAgent& agent)
{
    return TradePriceFactors(agent.ClassValues.RelativeSellPrice, agent.ClassValues.RelativeBuyPrice);
}

// The offered entries of `from`, taken out (through its holder) in order.
std::vector<TInventoryItem> TakeOffers(TInventory& inventory, int32_t agent, bool& lookChanged)
{
    std::vector<TInventoryItem> offers;
    CAgentInventory holder;
    holder.Attach(agent);
    for (int32_t n = 0; n < inventory.EntryCount();) {
        // The entry is copied, because it is still needed after its removal from the list.
        const TInventoryItem item = inventory.Item(n);
        if (item.state == 0) {
            ++n;
            continue;
        }
        if (holder.RemoveItem(item.slot, item.objectType, item.semantics) == kHolderLookChanged)
            lookChanged = true;
        offers.push_back(item);
        // n stays where it is after a removal, as the next entry moves into this place.
        inventory.RemoveItem(n);
    }
    return offers;
}

void GiveOffers(std::vector<TInventoryItem>& offers, TInventory& inventory, int32_t agent)
{
    CAgentInventory holder;
    holder.Attach(agent);
    const CAgent* receiver = AgentAt(agent);
    const bool member = receiver && (receiver->StateFlags & SF_PartyMember);
    for (TInventoryItem& item : offers) {
        // The new owner is written into the semantics first, so that the holder and the list both
        // receive the item with it.
        SetObjectSemantic(item.semantics, kSemProperty, agent);
        holder.AddItem(-1, item.objectType, item.semantics, true, true);
        inventory.AddItem(item.x, item.y, item.objectType, item.semantics, -1, 0, false);
        if (member)
            g_AgentManagerHooks.refreshQuickItem(item.objectType, item.semantics);
    }
}

} // namespace

TPriceFactors TradePriceFactors(float sell, float buy)
{
    TPriceFactors factors{sell, buy};
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kMerchantSkill) : nullptr;
    if (!skill)
        return factors;
    // The level picks one of five columns: level 45 gives column 2, and levels of 80 and above
    // give column 4. A table value of 20 becomes 0.2.
    const float d =
        float(g_PropertyLists.ValueAt("MerchantPriceDifference", std::clamp(skill->level, 0, 99) / 20)) / 100.0f;
    const float lowered = sell - d;
    const float raised = buy + d;
    // With d 0.2, factors of 1.5 and 0.5 become 1.3 and 0.7. The sell factor stops at 1.0 from
    // above and the buy factor at 1.0 from below, so the two cannot cross.
    factors.sell = lowered > 1.0f ? lowered : 1.0f;
    factors.buy = raised < 1.0f ? raised : 1.0f;
    return factors;
}

// The fraction is cut off: 7 at 1.5 gives 10. The product is formed in double, so 10 at the 32-bit
// 0.7, which lies just under 0.7, gives 6.
int32_t UnitPrice(int32_t value, float factor)
{
    return value > 1 ? int32_t(double(value) * double(factor)) : value;
}

int32_t OfferValue(const TInventory& inventory, float factor)
{
    int32_t total = 0;
    for (int32_t n = 0; n < inventory.EntryCount(); ++n) {
        const TInventoryItem& item = inventory.Item(n);
        // The price is rounded per unit before it is multiplied: three items of value 7 at 1.5
        // make 30, not 31.
        if (item.state != 0 && item.counter != -1)
            total += item.GetAmount() * UnitPrice(UnitValue(item), factor);
    }
    return total;
}

// This agent is the merchant. Nothing is exchanged; the totals go out with the TradeValued event,
// which is raised even if an inventory is missing, with 0 for that side.
int32_t CAgent::EvaluateTrade(int32_t customer)
{
    CAgent* other = AgentAt(customer);
    TInventory* mine = OpenInventory(*this);
    TInventory* theirs = other ? OpenInventory(*other) : nullptr;
    const TPriceFactors factors = FactorsOf(*this);
    const int32_t merchantTotal = mine ? OfferValue(*mine, factors.sell) : 0;
    const int32_t customerTotal = theirs ? OfferValue(*theirs, factors.buy) : 0;
    if (mine)
        ReleaseInventory(mine, false);
    if (theirs)
        ReleaseInventory(theirs, false);
    RaiseItemEvent(EItemEvent::TradeValued, customer, Index, customerTotal, merchantTotal);
    return 0;
}

int32_t CAgent::CompleteTrade(int32_t otherIndex)
{
    CAgent* other = AgentAt(otherIndex);
    if (!other)
        return 0;
    CAgentInventory ownHolder;
    ownHolder.Attach(Index);
    CAgentInventory otherHolder;
    otherHolder.Attach(otherIndex);
    TInventory* mine = OpenInventory(*this);
    TInventory* theirs = OpenInventory(*other);
    if (!mine || !theirs || mine->EntryCount() == 0) {
        if (mine)
            ReleaseInventory(mine, false);
        if (theirs)
            ReleaseInventory(theirs, false);
        return 0;
    }
    const TPriceFactors factors = FactorsOf(*this);
    // The totals must be taken before the offers leave, since OfferValue counts entries that are
    // still in the lists.
    const int32_t myTotal = OfferValue(*mine, factors.sell);
    const int32_t theirTotal = OfferValue(*theirs, factors.buy);
    // The two changes cancel out: giving 100 for 80 lowers this agent's TradeValue by 20 and
    // raises the other's by 20.
    TradeValue += theirTotal - myTotal;
    other->TradeValue += myTotal - theirTotal;
    // Both offers leave first, so that no arriving item merges into an
    // offered stack that is about to go.
    bool myLook = false, theirLook = false;
    std::vector<TInventoryItem> myOffers = TakeOffers(*mine, Index, myLook);
    std::vector<TInventoryItem> theirOffers = TakeOffers(*theirs, otherIndex, theirLook);
    GiveOffers(myOffers, *theirs, otherIndex);
    GiveOffers(theirOffers, *mine, Index);
    ReleaseInventory(mine, true);
    ReleaseInventory(theirs, true);
    if (myLook)
        RefreshAgentClothing(Index);
    if (theirLook)
        RefreshAgentClothing(otherIndex);
    return 1;
}

void CAgent::BalanceTradeWithGold(int32_t otherIndex, bool merchant)
{
    CAgent* other = AgentAt(otherIndex);
    if (!other)
        return;
    TInventory* mine = OpenInventory(*this);
    TInventory* theirs = OpenInventory(*other);
    if (!mine || !theirs || mine->EntryCount() == 0) {
        if (mine)
            ReleaseInventory(mine, false);
        if (theirs)
            ReleaseInventory(theirs, false);
        return;
    }
    // The factors come from whichever side is the merchant. If that is the other agent, this
    // agent's goods are priced with its buy factor and its own goods with its sell factor.
    const TPriceFactors seller = FactorsOf(merchant ? *this : *other);
    const float myFactor = merchant ? seller.sell : seller.buy;
    const float theirFactor = merchant ? seller.buy : seller.sell;
    int32_t myTotal = OfferValue(*mine, myFactor);
    const int32_t theirTotal = OfferValue(*theirs, theirFactor);
    // Coins without a value cannot balance anything and are passed over.
    for (int32_t n = 0; myTotal < theirTotal && n < mine->EntryCount(); ++n) {
        const TInventoryItem item = mine->Item(n);
        const int32_t v = UnitValue(item);
        if (!IsGold(item) || item.state != 0 || v <= 0)
            continue;
        const int32_t coins = item.GetAmount();
        const int32_t p = UnitPrice(v, myFactor);
        if (myTotal + coins * p < theirTotal) {
            mine->SetItemState(1, n);
            myTotal += coins * p;
            continue;
        }
        // With coins of value and price 1, a total of 0 against 30 and a stack of 50, held is 20
        // and offered 30. A stack of 30 gives held 0 and is offered whole.
        const int32_t held = (myTotal + coins * p - theirTotal) / v;
        const int32_t offered = coins - held;
        if (held != 0 && offered != 0) {
            mine->SplitItem(n, held, offered, true, item.x, item.y);
            myTotal += offered * p;
            // The split changes the entries, so the search starts again from the first one.
            n = -1;
        } else {
            mine->SetItemState(1, n);
            myTotal += coins * p;
        }
    }
    for (int32_t n = 0; myTotal > theirTotal && n < mine->EntryCount(); ++n) {
        const TInventoryItem item = mine->Item(n);
        const int32_t v = UnitValue(item);
        if (!IsGold(item) || item.state == 0 || v <= 0)
            continue;
        const int32_t coins = item.GetAmount();
        const int32_t worth = coins * UnitPrice(v, myFactor);
        if (myTotal - worth >= theirTotal) {
            mine->SetItemState(0, n);
            myTotal -= worth;
            continue;
        }
        // With coins of value and price 1, totals of 80 against 60 and an offered stack of 50,
        // kept is 30 and 20 are withdrawn. If either part is 0 the stack stays as it is.
        const int32_t kept = (worth - myTotal + theirTotal) / v;
        const int32_t withdrawn = coins - kept;
        if (kept != 0 && withdrawn != 0) {
            mine->SplitItem(n, kept, withdrawn, true, item.x, item.y);
            myTotal -= withdrawn * v;
        }
    }
    mine->Changed();
    ReleaseInventory(mine, true);
    ReleaseInventory(theirs, true);
}

// Counts offered and unoffered entries alike at their plain value, without price factors.
int32_t CAgent::GetInventoryValue() const
{
    TInventory* inventory = OpenInventory(*this);
    if (!inventory)
        return 0;
    int32_t total = 0;
    for (int32_t n = 0; n < inventory->EntryCount(); ++n) {
        const TInventoryItem& item = inventory->Item(n);
        if (item.counter != -1)
            total += UnitValue(item) * item.GetAmount();
    }
    ReleaseInventory(inventory, false);
    return total;
}

// The amount is a number of coins, not a value. Too few coins give 0 before any mark is changed.
int32_t PayGold(int32_t payerIndex, int32_t amount, int32_t receiverIndex)
{
    if (amount == 0)
        return 1;
    CAgent* payer = AgentAt(payerIndex);
    CAgent* receiver = AgentAt(receiverIndex);
    TInventory* purse = payer ? OpenInventory(*payer) : nullptr;
    if (!purse || !receiver)
        return purse ? (ReleaseInventory(purse, false), 0) : 0;
    int32_t coins = 0;
    for (int32_t n = 0; n < purse->EntryCount(); ++n)
        if (IsGold(purse->Item(n)))
            coins += purse->Item(n).GetAmount();
    if (purse->EntryCount() == 0 || coins < amount) {
        ReleaseInventory(purse, false);
        return 0;
    }
    // Marks left from an earlier trade would otherwise leave together with the gold.
    purse->ClearItemStates();
    int32_t offered = 0;
    for (int32_t n = 0; offered < amount && n < purse->EntryCount(); ++n) {
        const TInventoryItem item = purse->Item(n);
        if (!IsGold(item) || item.state != 0)
            continue;
        const int32_t have = item.GetAmount();
        if (offered + have <= amount) {
            purse->SetItemState(1, n);
            offered += have;
        } else {
            // For 70 coins from stacks of 50 and 40, the first goes whole and the second is split
            // into 20 held and 20 offered.
            purse->SplitItem(n, have - (amount - offered), amount - offered, true, item.x, item.y);
            offered = amount;
        }
    }
    purse->Changed();
    ReleaseInventory(purse, true);
    // The receiver's marks are cleared too, or its marked goods would come back in exchange. Both
    // lists are released before CompleteTrade opens them again.
    if (TInventory* till = OpenInventory(*receiver)) {
        till->ClearItemStates();
        ReleaseInventory(till, true);
    }
    payer->CompleteTrade(receiverIndex);
    return 1;
}

/*
 * Keeps an agent's weight, gold, worn items and statistics in step with its inventory.
 * CAgentInventory is a light handle: Attach fills in the agent, inventory and list numbers, and
 * the methods look the objects up again when they need them. AddItem and RemoveItem do not touch
 * the inventory's entries; they check the limits, update the agent, raise the events and tell the
 * caller whether the item was refused or the figure's look changed. For worn items the slot and
 * the skill bonuses are settled first and the statistics recomputed after. EquipFromInventory and
 * RecomputeEquipment restore the worn state from the slot numbers of the entries.
 */
#include "agents/AgentInventory.h"

#include "agents/AgentKeyImage.h"
#include "agents/AgentManager.h"
#include "agents/HeroVoice.h"
#include "agents/Visualizer.h"
#include "core/Translator.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "rules/Statistics.h"

TAgentItemHooks g_AgentItemHooks;

namespace {

constexpr int32_t kItemTextGroup = 10000;

int32_t ItemWeight(int32_t objectType, const ObjectSemantics& semantics)
{
    return g_ObjectManager ? g_ObjectManager->GetItemWeight(objectType, semantics) : 0;
}

bool IsParty(const CAgent& agent)
{
    return (agent.StateFlags & SF_PartyMember) != 0;
}

bool HasVisualizer(const CAgent& agent)
{
    const CNpc* npc = dynamic_cast<const CNpc*>(&agent);
    return npc && npc->m_visualizer;
}

void RefreshEnergyIcons()
{
    if (g_AgentItemHooks.refreshEnergyIcons)
        g_AgentItemHooks.refreshEnergyIcons();
}

// The visible slots whose change redraws a clothed figure.
bool IsVisibleSlot(int32_t slot)
{
    return slot == 0 || slot == 2 || slot == 3 || slot == 4 || slot == 7;
}

// True only for an item with a statistic in a visible slot of an agent that has a key image;
// AddItem and RemoveItem turn it into kHolderLookChanged.
bool LookChanges(const CItemStatistic* statistic, int32_t slot, int32_t agent)
{
    return statistic && IsVisibleSlot(slot) && AgentHasKeyImage(agent);
}

// Null for an object with neither an item class nor a statistic of its own; such an object can be
// held but fills no entry of m_equipment.
CItemStatistic* StatisticOf(ObjectSemantics& semantics)
{
    if (!HasSemantic(semantics, kSemItemClass) && !HasSemantic(semantics, kSemItemStatistic))
        return nullptr;
    return g_ItemLinkManager.GetStatistic(semantics, false);
}

bool IsRanged(const CItemStatistic* statistic)
{
    return statistic && statistic->prototype && statistic->prototype->bow;
}

// The character rules that keep what the worn items gave the skill set.
CCharacterStatistics* HolderCharacter(CAgent& agent)
{
    return dynamic_cast<CCharacterStatistics*>(agent.m_statistics.get());
}

} // namespace

void RaiseItemEvent(EItemEvent kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (g_AgentItemHooks.itemEvent)
        g_AgentItemHooks.itemEvent(kind, a, b, c, d);
}

// The text goes in as an argument of "%s", so a percent sign in a translation is printed, not
// interpreted. A missing text floats as an empty one.
void FloatAgentGameText(int32_t agent, int32_t textId)
{
    auto* npc = dynamic_cast<CNpc*>(AgentAt(agent));
    if (npc && npc->m_visualizer) {
        const char* text = g_Translator.GetText(kItemTextGroup, textId);
        npc->m_visualizer->FloatText("%s", text ? text : "");
    }
}

int32_t CarryingCapacity(const CAgent& agent)
{
    if (agent.ClassValues.isMonster)
        return kMonsterCapacity;
    const auto* character = dynamic_cast<const CCharacterStatistics*>(agent.m_statistics.get());
    const int32_t strength = character ? character->Strength : 0;
    // Strength 20 gives (20 + 80) * 20 = 2000. Without character statistics the strength is 0 and
    // the capacity 1600.
    return (strength + 80) * 20;
}

bool IsOverloaded(int32_t weight, int32_t capacity)
{
    // At a capacity of 2000 the limit is 1500: exactly 1500 is still fine, 1501 is overloaded.
    // This is a state below the hard limit, not a refusal.
    return weight > capacity * 3 / 4;
}

bool FitsEquipmentSlot(int32_t itemSlot, int32_t slot)
{
    if (itemSlot == slot)
        return true;
    // A ring marked for either ring slot fits both.
    const auto ring = [](int32_t s) { return s == kRingSlotA || s == kRingSlotB; };
    return ring(itemSlot) && ring(slot);
}

CAgent* CAgentInventory::Agent() const
{
    return g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
}

// A non-null result must go back through ReleaseInventory, as the callers here do on their way
// out.
TInventory* CAgentInventory::Open() const
{
    if (list < 0 || list >= kInventoryListCount || !g_InventoryManagers[list] || inventory < 0)
        return nullptr;
    return g_InventoryManagers[list]->GetInventory(inventory);
}

void CAgentInventory::Float(int32_t textId) const
{
    const CAgent* a = Agent();
    if (a && a->IsPromoted() && HasVisualizer(*a))
        FloatAgentGameText(agent, textId);
}

void CAgentInventory::Attach(int32_t index)
{
    agent = index;
    CAgent* a = Agent();
    if (!a)
        return;
    // An agent without an inventory gets one on its first attachment, and the number is kept on
    // the agent. Attaching can therefore change the agent, even for a mere question such as
    // AgentCanCarry.
    if (a->Inventory == -1 && a->InventoryList >= 0 && a->InventoryList < kInventoryListCount &&
        g_InventoryManagers[a->InventoryList])
        a->Inventory = g_InventoryManagers[a->InventoryList]->CreateInventory();
    inventory = a->Inventory;
    list = a->InventoryList;
}

int32_t CAgentInventory::GetWeight() const
{
    TInventory* inv = Open();
    if (!inv)
        return 0;
    int32_t weight = 0;
    for (int32_t i = 0; i < inv->EntryCount(); ++i)
        weight += ItemWeight(inv->Item(i).objectType, inv->Item(i).semantics);
    ReleaseInventory(inv, false);
    return weight;
}

// Adds up all gold entries, so piles of 30 and 12 give 42, and leaves the sum in `gold` as well as
// returning it.
int32_t CAgentInventory::CountGold()
{
    gold = 0;
    if (TInventory* inv = Open()) {
        for (int32_t i = 0; i < inv->EntryCount(); ++i)
            if (inv->Item(i).objectType == kGoldObjectType)
                gold += inv->Item(i).GetAmount();
        ReleaseInventory(inv, false);
    }
    return gold;
}

int32_t CAgentInventory::CheckWeight(int32_t objectType, const ObjectSemantics& semantics)
{
    CAgent* a = Agent();
    if (!a)
        return 0;
    const int32_t weight = ItemWeight(objectType, semantics);
    // Works from the stored CurrentWeight without a recount. Reaching the capacity exactly is
    // allowed: at 1990 of 2000 an item of 10 passes and one of 11 does not.
    if (weight + a->ClassValues.CurrentWeight <= CarryingCapacity(*a))
        return 1;
    // An item without weight is refused silently, since its weight is not what stands in the way.
    if (weight != 0 && a->IsPromoted() && HasVisualizer(*a)) {
        Float(63);
        g_HeroVoice.Say(1);
    }
    return 0;
}

int32_t CAgentInventory::AddItem(int32_t slot, int32_t objectType, ObjectSemantics& semantics, bool quiet,
                                 bool force)
{
    CAgent* a = Agent();
    if (!a)
        return kHolderRefused;
    // A request for a certain slot needs an item that names its slot.
    if (slot != -1 && !HasSemantic(semantics, kSemSlot))
        return kHolderRefused;
    // Recounted from the entries, so the new item must not be among them yet or it would count
    // twice. EquipFromInventory does pass items that are already there, and its `quiet` keeps the
    // weight from being raised again below.
    a->ClassValues.CurrentWeight = GetWeight();
    const int32_t w = ItemWeight(objectType, semantics);
    const int32_t total = a->ClassValues.CurrentWeight + w;
    const bool party = IsParty(*a);
    const int32_t capacity = CarryingCapacity(*a);
    // Only party members are held to the capacity, and `force` lifts even that.
    if (party && total > capacity && !force) {
        Float(64);
        return kHolderRefused;
    }
    const bool overloaded = IsOverloaded(total, capacity);
    const int32_t story = HasSemantic(semantics, kSemStoryId) ? GetObjectSemantic(semantics, kSemStoryId) : -1;
    // A reference to the caller's semantics: the new owner that ReportTaken writes reaches the
    // caller too.
    ObjectSemantics& item = semantics;
    if (slot == -1) {
        if (party) {
            if (!quiet)
                a->ClassValues.CurrentWeight = total;
            if (overloaded) {
                // Set here but not cleared when the load is light; RemoveItem does the clearing.
                a->StateFlags |= SF_Overloaded;
                if (!quiet && w > 0) {
                    Float(65);
                    g_HeroVoice.Say(2);
                }
            }
        }
        RaiseItemEvent(EItemEvent::ItemAdded, agent, objectType);
        if (story >= 0)
            RaiseItemEvent(EItemEvent::ObjectAdded, agent, story);
        if (party) {
            // The new gold is not in the inventory yet, so its count is added to the sum found
            // there: 50 held and 10 taken give 60.
            if (objectType == kGoldObjectType)
                gold = ItemCount(semantics) + CountGold();
            if (!quiet)
                ReportTaken(item, objectType);
            RefreshEnergyIcons();
        }
        return kHolderAccepted;
    }
    // Outside the party only the events are raised and nothing is worn; EquipFromInventory fills
    // the slots of such agents itself.
    if (!party) {
        RaiseItemEvent(EItemEvent::ItemAdded, agent, objectType);
        if (story >= 0)
            RaiseItemEvent(EItemEvent::ObjectAdded, agent, story);
        return kHolderAccepted;
    }
    if (!FitsEquipmentSlot(GetObjectSemantic(semantics, kSemSlot), slot))
        return kHolderRefused;
    if (!quiet)
        ReportTaken(item, objectType);
    CItemStatistic* statistic = StatisticOf(item);
    if (statistic) {
        // An item worn down to a shape below 1 cannot be put on.
        if (!a->CanEquip(item) || statistic->currentShape < 1)
            return kHolderRefused;
        CCharacterStatistics* character = HolderCharacter(*a);
        if (slot >= 0 && slot < kEquipmentSlotCount) {
            // Read before the slot is overwritten, because the bonuses of the old item have to be
            // taken back by its own statistic. The same statistic put on again keeps its record.
            const CItemStatistic* previous = a->m_equipment[slot];
            a->m_equipment[slot] = statistic;
            a->m_worn[slot] = item;
            if (character && slot < kStatisticsSlotCount) {
                // An item put over another that never came off takes its
                // record with it; an empty slot has given nothing.
                if (previous && previous != statistic)
                    character->TakeBackSkillBonuses(slot, *previous);
                else if (!previous)
                    character->SkillBonusGiven[size_t(slot)] = CCharacterStatistics::kSkillBonusNothingGiven;
                character->SkillBonusWithdrawn[slot] = 0;
                // Given before the rules decide whether the item counts, so
                // that an item that does not takes back exactly what it gave.
                character->GiveSkillBonuses(slot, *statistic);
            }
        }
        // The flag follows the weapon slot: set for a bow, cleared for any other weapon with a
        // statistic.
        if (slot == kWeaponSlot) {
            if (IsRanged(statistic))
                a->StateFlags |= SF_HoldsItem;
            else
                a->StateFlags &= ~uint32_t(SF_HoldsItem);
        }
        // Comes after the slot and the bonuses are in place, so the rules see the new item.
        a->RecomputeStatistics();
    }
    if (auto* member = dynamic_cast<CPartyMember*>(a)) {
        member->ApplyWeaponTiming();
        // HarmWeaponSound plays this object's sound when the member hits something.
        if (slot == kWeaponSlot)
            member->WeaponSound = objectType;
    }
    if (story >= 0)
        RaiseItemEvent(EItemEvent::ObjectEquipped, agent, story);
    if (!quiet)
        a->ClassValues.CurrentWeight += w;
    if (overloaded) {
        a->StateFlags |= SF_Overloaded;
        if (!quiet && w > 0) {
            Float(66);
            g_HeroVoice.Say(2);
        }
    }
    RaiseItemEvent(EItemEvent::ItemAdded, agent, objectType);
    if (story >= 0)
        RaiseItemEvent(EItemEvent::ObjectAdded, agent, story);
    RefreshEnergyIcons();
    return LookChanges(statistic, slot, agent) ? kHolderLookChanged : kHolderAccepted;
}

int32_t CAgentInventory::RemoveItem(int32_t slot, int32_t objectType, const ObjectSemantics& semantics)
{
    CAgent* a = Agent();
    if (!a)
        return kHolderAccepted;
    const bool party = IsParty(*a);
    // The item is still among the entries at this point, so its weight is taken off the recount.
    a->ClassValues.CurrentWeight = GetWeight() - ItemWeight(objectType, semantics);
    if (party) {
        // Decided anew in both directions, so dropping enough weight lifts the overload.
        if (IsOverloaded(a->ClassValues.CurrentWeight, CarryingCapacity(*a)))
            a->StateFlags |= SF_Overloaded;
        else
            a->StateFlags &= ~uint32_t(SF_Overloaded);
    }
    const int32_t story = HasSemantic(semantics, kSemStoryId) ? GetObjectSemantic(semantics, kSemStoryId) : -1;
    if (slot == -1 || !party) {
        RaiseItemEvent(EItemEvent::ItemRemoved, agent, objectType);
        if (story >= 0)
            RaiseItemEvent(EItemEvent::ObjectRemoved, agent, story);
        if (party) {
            // The entries still hold the gold that is leaving: 60 counted less 10 removed leaves
            // 50.
            if (objectType == kGoldObjectType)
                gold = CountGold() - ItemCount(semantics);
            RefreshEnergyIcons();
        }
        return kHolderAccepted;
    }
    if (story >= 0)
        RaiseItemEvent(EItemEvent::ObjectUnequipped, agent, story);
    // StatisticOf needs semantics it may change, and the caller's are const, so it works on a
    // copy.
    ObjectSemantics item = semantics;
    CItemStatistic* statistic = StatisticOf(item);
    if (statistic) {
        if (slot == kWeaponSlot && IsRanged(statistic))
            a->StateFlags &= ~uint32_t(SF_HoldsItem);
        // The slot is emptied only if it still holds this very statistic. When another item has
        // been put over it, that item and its bonuses stay.
        if (slot >= 0 && slot < kEquipmentSlotCount && a->m_equipment[slot] == statistic) {
            a->m_equipment[slot] = nullptr;
            a->m_worn[slot] = ObjectSemantics{};
            // Taken back before the rules recompute, so that what a skill
            // lends the statistics is gone from them at once. An item that
            // stopped counting, or never gave, has nothing to take back.
            if (CCharacterStatistics* character = HolderCharacter(*a); character && slot < kStatisticsSlotCount) {
                character->TakeBackSkillBonuses(slot, *statistic);
                character->SkillBonusWithdrawn[slot] = 0;
            }
        }
        a->RecomputeStatistics();
        if (auto* member = dynamic_cast<CPartyMember*>(a)) {
            member->ApplyWeaponTiming();
            if (slot == kWeaponSlot)
                member->WeaponSound = -1;
        }
    }
    RaiseItemEvent(EItemEvent::ItemRemoved, agent, objectType);
    if (story >= 0)
        RaiseItemEvent(EItemEvent::ObjectRemoved, agent, story);
    RefreshEnergyIcons();
    return LookChanges(statistic, slot, agent) ? kHolderLookChanged : kHolderAccepted;
}

void CAgentInventory::ReportTaken(ObjectSemantics& semantics, int32_t objectType)
{
    const int32_t owner = GetObjectSemantic(semantics, kSemProperty);
    // Taking one's own item, or one that has no owner (0), raises no event.
    if (owner != 0 && owner != agent) {
        RaiseItemEvent(EItemEvent::OwnedItemTaken, agent, owner);
        const bool story = HasSemantic(semantics, kSemStoryId);
        const bool valued = HasSemantic(semantics, kSemValue);
        const bool unique = HasSemantic(semantics, kSemItemStatistic);
        // Witnesses matter only for an item with a story number, a value or a statistic of its
        // own.
        if (g_AgentManager && (story || valued || unique)) {
            const int32_t value = GetObjectSemantic(semantics, kSemValue);
            int32_t position = 0;
            // `position` carries the search from one witness to the next until -1 ends it.
            // Invisible agents and party members are passed over.
            for (int32_t witness; (witness = g_AgentManager->FindSeeingAgent(agent, &position)) != -1;) {
                const CAgent* w = g_AgentManager->GetAgent(witness);
                if (!w || (w->ExtraFlags & XF_Invisible) || (w->StateFlags & SF_PartyMember))
                    continue;
                // One event for each witness, the story number before the statistic: an item with
                // both is reported as WitnessObject.
                if (story)
                    RaiseItemEvent(EItemEvent::WitnessObject, witness, owner,
                                   GetObjectSemantic(semantics, kSemStoryId), value);
                else if (unique)
                    RaiseItemEvent(EItemEvent::WitnessUnique, witness, owner,
                                   GetObjectSemantic(semantics, kSemItemStatistic), value);
                else {
                    // A count of 0 stands for a single item.
                    const int32_t amount = GetObjectSemantic(semantics, kSemCount);
                    RaiseItemEvent(EItemEvent::WitnessItem, witness, owner, objectType, amount ? amount : 1);
                }
            }
        }
    }
    // Done last, since the old owner is needed above. From here on the item is the agent's own,
    // and reporting it again raises nothing.
    SetObjectSemantic(semantics, kSemProperty, agent);
}

// SyncStatisticsEquipment copies slot by slot into the statistics, so both sides must have the
// same number of slots.
static_assert(kEquipmentSlotCount == kStatisticsSlotCount);

void CAgent::SyncStatisticsEquipment()
{
    if (auto* character = dynamic_cast<CCharacterStatistics*>(m_statistics.get()))
        for (int slot = 0; slot < kEquipmentSlotCount; ++slot)
            character->Equipment[slot] = m_equipment[slot];
}

void CAgent::RecomputeStatistics()
{
    // The statistics keep their own list of worn items, so it is brought up to date before the
    // rules compute from it.
    SyncStatisticsEquipment();
    if (m_statistics)
        m_statistics->Recompute();
}

// For party members only, and the statistics are recomputed only when the call reports something
// to recompute.
void CAgent::GiveWornSkillBonuses()
{
    auto* character = HolderCharacter(*this);
    if (!character || !(StateFlags & SF_PartyMember))
        return;
    SyncStatisticsEquipment();
    // Items that do not count give back at once.
    if (character->GiveWornSkillBonuses())
        character->Recompute();
}

void CAgentInventory::EquipFromInventory()
{
    // An inventory the list does not hold yet has nothing to wear; opening
    // it would make it.
    CAgent* a = Agent();
    if (!a || list < 0 || list >= kInventoryListCount || !g_InventoryManagers[list] ||
        inventory >= g_InventoryManagers[list]->GetCount())
        return;
    TInventory* inv = Open();
    if (!inv)
        return;
    for (int32_t slot = 0; slot < kEquipmentSlotCount; ++slot) {
        int32_t n = 0;
        // Finds the first entry marked with this slot; the slots are filled in ascending order,
        // whatever the order of the entries.
        while (n < inv->EntryCount() && inv->Item(n).slot != slot)
            ++n;
        if (n == inv->EntryCount())
            continue;
        const int32_t type = inv->Item(n).objectType;
        // A copy, because AddItem takes semantics it may change and the entry should stay as it
        // is.
        ObjectSemantics item = inv->Item(n).semantics;
        // The items were on the agent already: nothing is refused for its
        // weight, and an agent outside the party keeps them as worn too.
        if (AddItem(slot, type, item, true, true) != kHolderRefused && !IsParty(*a)) {
            a->m_worn[slot] = item;
            a->m_equipment[slot] = StatisticOf(item);
        }
    }
    ReleaseInventory(inv, false);
}

// Rebuilds the worn items straight from the entries, without the checks, events and skill bonuses
// of AddItem. All slots are cleared first, so an item that has left the inventory does not linger.
// If two entries name the same slot, the later one stays.
void CAgentInventory::RecomputeEquipment()
{
    CAgent* a = Agent();
    if (!a)
        return;
    for (int slot = 0; slot < kEquipmentSlotCount; ++slot) {
        a->m_equipment[slot] = nullptr;
        a->m_worn[slot] = ObjectSemantics{};
    }
    TInventory* inv = Open();
    if (!inv)
        return;
    for (int32_t n = 0; n < inv->EntryCount(); ++n) {
        TInventoryItem& item = inv->Item(n);
        if (item.slot < 0 || item.slot >= kEquipmentSlotCount)
            continue;
        a->m_worn[item.slot] = item.semantics;
        a->m_equipment[item.slot] = StatisticOf(item.semantics);
    }
    ReleaseInventory(inv, false);
    a->RecomputeStatistics();
}

void CAgentInventory::IdentifyAll()
{
    CAgent* a = Agent();
    // Party members are left out: the inventory is not even opened for them.
    TInventory* inv = a && !IsParty(*a) ? Open() : nullptr;
    if (!inv)
        return;
    for (int32_t n = 0; n < inv->EntryCount(); ++n)
        if (CItemStatistic* statistic = StatisticOf(inv->Item(n).semantics))
            statistic->identified = 1;
    // The mark lies in the statistic and not in the entry, so the inventory itself goes back
    // unchanged.
    ReleaseInventory(inv, false);
}

void CAgentInventory::RepairAll()
{
    CAgent* a = Agent();
    TInventory* inv = a && !IsParty(*a) ? Open() : nullptr;
    if (!inv)
        return;
    // Like IdentifyAll, this skips entries without a statistic. Full shape also lets an item pass
    // the shape test in AddItem again, provided its maximum is at least 1.
    for (int32_t n = 0; n < inv->EntryCount(); ++n)
        if (CItemStatistic* statistic = StatisticOf(inv->Item(n).semantics))
            statistic->currentShape = statistic->maxShape;
    ReleaseInventory(inv, false);
}

bool AgentCanCarry(int32_t agent, int32_t objectType, const ObjectSemantics& semantics)
{
    // An index without an agent sets no limit, so the answer is yes. For an existing agent a no
    // can also float the text and make the hero speak, as CheckWeight does both.
    if (!AgentAt(agent))
        return true;
    CAgentInventory holder;
    holder.Attach(agent);
    return holder.CheckWeight(objectType, semantics) != 0;
}

// An agent's inventory holder: the gold it carries, the carrying capacity
// and the overload of party members, and what happens to the agent when an
// item enters or leaves its inventory or its equipment. The holder does not
// move items; the message layer moves them and asks the holder first.
#pragma once

#include "core/Hook.h"

#include "world/ObjectSemantics.h"

#include <cstdint>

class CAgent;
class TInventory;

// The events and texts of items entering and leaving agents; the game sets
// them (the story engine, the floating texts), tests record them.
enum class EItemEvent : int32_t {
    ItemAdded,        // agent, type
    ObjectAdded,      // agent, story object
    ItemRemoved,      // agent, type
    ObjectRemoved,    // agent, story object
    ObjectEquipped,   // agent, story object (npc event 34)
    ObjectUnequipped, // agent, story object (npc event 35)
    OwnedItemTaken,   // agent, owner
    WitnessObject,    // witness, owner, story object, value
    WitnessUnique,    // witness, owner, unique id, value
    WitnessItem,      // witness, owner, type, amount
    TradeValued,      // customer, merchant, customer total, merchant total (npc 26)
    FightMode,        // agent, on (npc event 12)
};

struct TAgentItemHooks {
    static constexpr char kHookTable[] = "agent items";
    KEL_HOOK(itemEvent, void(EItemEvent kind, int32_t a, int32_t b, int32_t c, int32_t d));
    // The player's energy slot pictures and quick-item pages.
    KEL_HOOK(refreshEnergyIcons, void());
};
extern TAgentItemHooks g_AgentItemHooks;

constexpr int32_t kMonsterCapacity = 1000000;
constexpr int32_t kWeaponSlot = 3;
constexpr int32_t kRingSlotA = 5;
constexpr int32_t kRingSlotB = 6;

// Results of AddItem and RemoveItem.
constexpr int32_t kHolderRefused = 0;
constexpr int32_t kHolderAccepted = 1;
constexpr int32_t kHolderLookChanged = 2;

class CAgentInventory {
public:
    CAgentInventory() = default;

    // Binds the holder to the agent, giving the agent an inventory of its
    // list when it has none.
    void Attach(int32_t agent);
    // 1 when the item's weight still fits the capacity, else 0 (with the
    // text 63 and voice event 1 for a promoted agent).
    int32_t CheckWeight(int32_t objectType, const ObjectSemantics& semantics);
    int32_t GetWeight() const;
    int32_t CountGold();
    // Unless quiet, the item's owner (semantic 26) becomes the agent.
    int32_t AddItem(int32_t slot, int32_t objectType, ObjectSemantics& semantics, bool quiet, bool force);
    int32_t RemoveItem(int32_t slot, int32_t objectType, const ObjectSemantics& semantics);
    // The ownership and witness events of an item the agent takes; the
    // item's owner becomes the agent.
    void ReportTaken(ObjectSemantics& semantics, int32_t objectType);
    // The first entry of each equipment slot equipped, as the agent list
    // does for its agents.
    void EquipFromInventory();
    // The agent's equipment from the entries marked as equipped.
    void RecomputeEquipment();
    // A merchant's services (not for party members): every item identified,
    // every item's durability back to its maximum.
    void IdentifyAll();
    void RepairAll();

    int32_t inventory = 0;
    int32_t list = 0;
    int32_t gold = 0;
    int32_t agent = -1;

private:
    CAgent* Agent() const;
    TInventory* Open() const;
    void Float(int32_t textId) const;
};

// (strength + 80) × 20, 1,000,000 for monsters.
int32_t CarryingCapacity(const CAgent& agent);
// Whether the weight is above three quarters of the capacity.
bool IsOverloaded(int32_t weight, int32_t capacity);
// Whether an item of `itemSlot` may sit in equipment slot `slot`.
bool FitsEquipmentSlot(int32_t itemSlot, int32_t slot);
void RaiseItemEvent(EItemEvent kind, int32_t a, int32_t b, int32_t c = 0, int32_t d = 0);
// A game text of group 10000 floats over the agent when it is drawn.
void FloatAgentGameText(int32_t agent, int32_t textId);
// Whether the agent's holder (a temporary one when it has none) takes the
// item's weight; true for no agent.
bool AgentCanCarry(int32_t agent, int32_t objectType, const ObjectSemantics& semantics);

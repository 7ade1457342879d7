/*
 * Carries out queued requests that move, use, split, trade, drop and take items, both in
 * inventories and in the world. ExecuteMessage looks at the message code, checks the payload
 * length and passes the record to its handler. Handlers open an inventory through TInventoryUse,
 * compare the entry with the identity in the request, and work with the agent's holder before they
 * add or delete an entry. Moves into an inventory share MoveInto, and departures of a whole entry
 * share RemoveWholeEntry. Many handlers clear the global g_PendingRequest as their first step, so
 * a request that is then dropped does not stay pending.
 */
#include "agents/MessageExecutors.h"

#include "agents/AgentInventory.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentComponents.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"
#include "agents/AgentShellHooks.h"
#include "agents/GameMessages.h"
#include "core/Error.h"
#include "core/SpellRequest.h"
#include "core/StoryEvents.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/InventorySeams.h"
#include "objects/ItemLinkManager.h"
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps the low 30 bits of an inventory id, so 0x40000005 becomes 5. Two ids that differ only in
// the top two bits count as the same inventory.
constexpr int32_t kIndexMask = 0x3FFFFFFF;

// Gives -1 when there is no agent manager; callers take -1 to mean that no holder has to be told
// of the change.
int32_t OwnerOf(int32_t list, int32_t inventoryId)
{
    return g_AgentManager ? g_AgentManager->FindInventoryOwner(list, inventoryId & kIndexMask) : -1;
}

void RefreshClothing(int32_t agent)
{
    // An agent that is missing or not promoted is skipped, so callers need not test for either.
    const CAgent* a = AgentAt(agent);
    if (a && a->IsPromoted())
        RefreshAgentClothing(agent);
}

constexpr int32_t kCreationEffectSpell = 57;
constexpr int32_t kCreationEffectCountdown = 255;

// A dropped object appears with the creation effect: its countdown starts
// and the spell of the effect is cast on it (no source, the object as
// target, level 99).
void StartCreationEffect(int32_t object)
{
    // The manager is used unchecked here; OnCreateObject has already tested it and passes only an
    // index that CreateObject returned as zero or more.
    if (CObjectInstance* instance = g_ObjectManager->Instance(object))
        instance->effectCountdown = kCreationEffectCountdown;
    TSpellRequest request;
    request.size = 68;
    request.type = kCreationEffectSpell;
    request.sourceId = 0;
    request.targetId = object;
    request.flags = kSpellSourceNone | kSpellTargetObject;
    request.level = 99;
    g_SpellEngineHooks.castRequest(request);
}

// Takes and releases an inventory around a block.
class TInventoryUse {
public:
    // The lookup may yield null, so test the object as a bool before using -> or *.
    TInventoryUse(int32_t list, int32_t id) : m_inventory(GetMessageInventory(list, id)) {}
    ~TInventoryUse()
    {
        // An early return still releases the inventory. It is reported as changed only if
        // Changed() was called before the scope ended, so each path that alters an entry has to
        // call it.
        if (m_inventory)
            ReleaseInventory(m_inventory, m_changed);
    }
    // A copy would release the same inventory a second time.
    TInventoryUse(const TInventoryUse&) = delete;
    TInventoryUse& operator=(const TInventoryUse&) = delete;
    TInventory* operator->() const { return m_inventory; }
    explicit operator bool() const { return m_inventory != nullptr; }
    TInventory& operator*() const { return *m_inventory; }
    void Changed() { m_changed = true; }

private:
    TInventory* m_inventory;
    bool m_changed = false;
};

// Requests name an entry by index, and the index may belong to another item by the time the
// request runs. The identity sent along is compared with the entry now there; on a mismatch the
// caller must return without touching it.
bool CheckIdentity(const TInventory& inventory, int32_t entry, const TEntryIdentity& identity, const char* what)
{
    if (EntryMatches(inventory, entry, identity))
        return true;
    Warning("%s: inventory entry %d changed before the request ran; the request is dropped", what, int(entry));
    return false;
}

// The item leaves no inventory without a place: it is put down where the
// agent stands (or, without an agent, it stays where it was).
void DropAtFeet(int32_t agent, int32_t parent, const ObjectSemantics& semantics)
{
    const CAgent* a = AgentAt(agent);
    if (!a) {
        Warning("Item of type %d fits nowhere and cannot be dropped (agent %d)", int(parent), int(agent));
        return;
    }
    int32_t x = a->TrueX();
    int32_t y = a->TrueY();
    int32_t height = 0;
    // The search receives pointers and may shift all three values away from the agent's own
    // position. Without a manager nothing is dropped, because OnCreateObject returns early as
    // well.
    if (g_ObjectManager)
        g_ObjectManager->FindPlaceForObject(&x, &y, &height, parent);
    DropObjectIntoWorld(x, y, height, parent, semantics);
}

ObjectSemantics MoveSemantics(const TMoveRecord& record)
{
    ObjectSemantics semantics{};
    semantics.mask = record.mask;
    // The size is that of the destination, so the values array of the record must be at least as
    // large as the one in ObjectSemantics.
    std::memcpy(semantics.values, record.values, sizeof semantics.values);
    return semantics;
}

// Returns the index of the first entry in the slot, or -1 when no entry is there.
int32_t EntryInSlot(const TInventory& inventory, int32_t slot)
{
    for (int32_t n = 0; n < inventory.EntryCount(); ++n)
        if (inventory.Item(n).slot == slot)
            return n;
    return -1;
}

// Slot 6 for a taken 5 and 5 for a taken 6, when free.
int32_t ApplyRingRule(const TInventory& inventory, int32_t slot)
{
    // With both ring slots taken neither test holds and the slot comes back unchanged; MoveInto
    // then displaces the item in it.
    if (slot == kRingSlotB && !inventory.IsSlotFree(slot) && inventory.IsSlotFree(kRingSlotA))
        return kRingSlotA;
    if (slot == kRingSlotA && !inventory.IsSlotFree(slot) && inventory.IsSlotFree(kRingSlotB))
        return kRingSlotB;
    return slot;
}

// The item in the slot is taken off and laid loose into the same inventory;
// the agent keeps its hold on an item as it was.
void DisplaceSlot(TInventory& inventory, int32_t slot, int32_t agent)
{
    // Nothing to do for a slot without an entry. The index found here stays in use to the end,
    // since the entry is changed in place and not removed.
    const int32_t entry = EntryInSlot(inventory, slot);
    if (entry < 0)
        return;
    CAgent* a = AgentAt(agent);
    // The flag is saved before the holder removes the item and is written back afterwards, so
    // whatever RemoveItem does to it has no lasting effect. The other state flags keep what
    // RemoveItem made of them.
    const uint32_t holds = a ? (a->StateFlags & SF_HoldsItem) : 0;
    TInventoryItem& item = inventory.Item(entry);
    // Without an agent only the entry is moved; there is no holder to inform.
    if (a) {
        CAgentInventory holder;
        holder.Attach(agent);
        holder.RemoveItem(slot, item.objectType, item.semantics);
        a->StateFlags = (a->StateFlags & ~uint32_t(SF_HoldsItem)) | holds;
    }
    int32_t x = 0, y = 0;
    inventory.FindFreePlace(x, y, item.objectType);
    TInventoryItem& moved = inventory.Item(entry);
    // Slot -1 marks an entry that lies loose at x and y instead of being worn.
    moved.slot = -1;
    moved.x = x;
    moved.y = y;
    inventory.Changed();
}

// The holder's part of a move: 0 refused, else the holder's result; the
// slot may become -1.
int32_t AcceptIntoHolder(int32_t agent, int32_t& slot, int32_t parent, ObjectSemantics& semantics, bool force,
                         TInventory& inventory, int32_t& x, int32_t& y)
{
    // Tries the wanted slot first. If the holder refuses, it tries once more with slot -1 and a
    // fresh free place; a request that was loose from the start gets no second try. Slot, x and y
    // are references, so the caller stores the entry where it was finally accepted.
    CAgentInventory holder;
    holder.Attach(agent);
    int32_t result = holder.AddItem(slot, parent, semantics, false, force);
    if (result == kHolderRefused && slot != -1) {
        slot = -1;
        inventory.FindFreePlace(x, y, parent);
        result = holder.AddItem(-1, parent, semantics, false, force);
    }
    return result;
}

// An item refused everywhere is dropped at the agent's feet, unless the
// caller keeps it (`keep`).
int32_t MoveInto(const TMoveRecord& record, bool direct, bool fromMouse, bool keep = false)
{
    g_PendingRequest = 0;
    ObjectSemantics semantics = MoveSemantics(record);
    const int32_t agent = record.agent;
    TInventoryUse inventory(record.list, record.inventory);
    // Without an inventory the item would be lost, so it goes to the ground, unless the caller
    // still has it in its source.
    if (!inventory) {
        if (!keep)
            DropAtFeet(agent, record.parent, semantics);
        return -1;
    }
    int32_t x = record.x, y = record.y;
    // The position 0,0 stands for no wish, so a record that names exactly that place goes through
    // the search too.
    if (x == 0 && y == 0)
        inventory->FindFreePlace(x, y, record.parent);
    int32_t slot = record.slot;
    bool lookChanged = false;
    if (agent != -1) {
        if (slot != -1) {
            // The ring rule comes before the test for a taken slot, so a free second ring slot
            // spares the worn ring from being displaced.
            slot = ApplyRingRule(*inventory, slot);
            if (!inventory->IsSlotFree(slot)) {
                DisplaceSlot(*inventory, slot, agent);
                inventory.Changed();
            }
            // The semantics carry the slot as well and must follow the ring rule: a request for a
            // taken slot 5 with 6 free is stored with 6 in both.
            if (HasSemantic(semantics, kSemSlot))
                SetObjectSemantic(semantics, kSemSlot, slot);
        }
        // The holder decides before the entry is added, so a refusal leaves no new entry behind.
        // The semantics are passed as modifiable and are stored below as the holder leaves them.
        const int32_t result = AcceptIntoHolder(agent, slot, record.parent, semantics, direct, *inventory, x, y);
        if (result == kHolderRefused) {
            // The caller still owns the item in its source inventory; dropping it here would
            // duplicate it.
            if (keep)
                return -1;
            DropAtFeet(agent, record.parent, semantics);
            if (fromMouse)
                g_AgentMouseHooks.clearMouseObject();
            return -1;
        }
        lookChanged = result == kHolderLookChanged;
    } else if (HasSemantic(semantics, kSemStoryId)) {
        // Into a chest or onto an altar: the story hears of it.
        RaiseObjectEvent10(GetObjectSemantic(semantics, kSemStoryId));
    }
    if (fromMouse)
        g_AgentMouseHooks.clearMouseObject();
    // The index of the new entry is the return value; OnMoveAndUse goes on with it, and a negative
    // value means that the item did not arrive.
    const int32_t entry = inventory->AddItem(x, y, record.parent, semantics, slot, 0, false);
    inventory.Changed();
    // The clothing is refreshed only after the new entry is in the inventory.
    if (lookChanged)
        RefreshClothing(agent);
    if (const CAgent* member = agent != -1 ? AgentAt(agent) : nullptr; member && (member->StateFlags & SF_PartyMember))
        g_AgentManagerHooks.refreshQuickItem(record.parent, semantics);
    return entry;
}

// The whole entry leaves its inventory: the owner's holder first, then the
// receiving agent (whose move is posted), then the entry.
void RemoveWholeEntry(TInventory& inventory, int32_t entry, int32_t owner, int32_t receiver, int32_t equipArgument,
                      bool keepHolder, bool& refresh)
{
    // Informs the holder and the receiver but leaves the entry in place. The caller must delete it
    // afterwards, because the item is read here by reference until the end.
    TInventoryItem& item = inventory.Item(entry);
    if (owner != -1) {
        CAgentInventory holder;
        holder.Attach(owner);
        // The holder gives up the item even with keepHolder set; the flag only suppresses the
        // clothing refresh.
        if (holder.RemoveItem(item.slot, item.objectType, item.semantics) == kHolderLookChanged && !keepHolder)
            refresh = true;
    }
    if (CAgent* a = AgentAt(receiver)) {
        TEquipRequest request;
        request.parent = item.objectType;
        request.semantics = item.semantics;
        request.force = equipArgument;
        // Notify is set only when an agent equips something out of its own inventory.
        request.notify = receiver == owner ? 1 : 0;
        a->EquipItem(request);
        // Once EquipItem reports a result, the refresh that the removal asked for is cancelled.
        if (request.result)
            refresh = false;
    }
}

template <typename R>
void WithPayload(const TMessageEntry& entry, void (*run)(const R&))
{
    // A payload that cannot be read in full gives a warning and the handler does not run. Callers
    // passing a lambda must name R, because it cannot be deduced from one; the lambda must also
    // capture nothing to convert to a function pointer.
    R record;
    if (ReadPayload(entry, record))
        run(record);
    else
        Warning("Message %d is too short (%d bytes)", int(entry.code), int(entry.length));
}

void RefreshAfterRemoval(int32_t owner, bool refresh)
{
    // Called after the entry is deleted, so the refresh sees the inventory without it.
    if (refresh)
        RefreshClothing(owner);
}

void ParseWarning(const TMessageEntry& entry)
{
    Warning("Can't parse message cause I don't know what it is (code=%d source=%d)", int(entry.code),
            int(entry.source));
}

} // namespace

// Removes an amount from an entry without handing it to the mouse. With the equip bit in the agent
// field, a whole entry goes to that agent instead.
void RemoveFromInventory(const TItemReference& reference, bool keepHolder)
{
    g_PendingRequest = 0;
    int32_t owner = reference.agent;
    int32_t receiver = -1;
    // The agent field has two meanings: plain, it is the owner; with kEquipAgentBit, it is the
    // receiver and the owner has to be looked up. The value -1 has all bits set, so it must be
    // ruled out before the bit is tested.
    if (reference.agent != -1 && (reference.agent & kEquipAgentBit)) {
        receiver = reference.agent & ~kEquipAgentBit;
        owner = OwnerOf(reference.list, reference.inventory);
    }
    TInventoryUse inventory(reference.list, reference.inventory);
    if (!inventory)
        return;
    // The range is checked before the identity, since an index past the end has no entry to
    // compare.
    if (reference.entry < 0 || reference.entry >= inventory->EntryCount()) {
        Warning("Trying to remove object from inventory but itemindex wasn't valid anymore (i.e. too large) "
                "(npcindex=%d,invindex=%d,managerindex=%d))",
                int(receiver), int(reference.inventory), int(reference.list));
        return;
    }
    if (!CheckIdentity(*inventory, reference.entry, reference.identity, "RemoveFromInventory"))
        return;
    TInventoryItem& item = inventory->Item(reference.entry);
    inventory.Changed();
    // An amount of -1, or one that covers the whole stack, removes the entry. Otherwise only the
    // count drops: removing 3 from a count of 10 leaves 7.
    if (reference.amount == -1 || reference.amount >= item.GetAmount()) {
        bool refresh = false;
        RemoveWholeEntry(*inventory, reference.entry, owner, receiver, reference.equipArgument, keepHolder, refresh);
        inventory->RemoveItem(reference.entry);
        RefreshAfterRemoval(owner, refresh);
        return;
    }
    SetObjectSemantic(item.semantics, kSemCount, ItemCount(item.semantics) - reference.amount);
}

// Takes a whole entry, either onto the mouse or, with the equip bit set, to the named agent.
void OnTakeFromInventory(const TItemReference& reference)
{
    g_PendingRequest = 0;
    int32_t owner = reference.agent;
    int32_t receiver = -1;
    if (reference.agent != -1 && (reference.agent & kEquipAgentBit)) {
        receiver = reference.agent & ~kEquipAgentBit;
        owner = OwnerOf(reference.list, reference.inventory);
    }
    TInventoryUse inventory(reference.list, reference.inventory);
    if (!inventory || reference.entry < 0 || reference.entry >= inventory->EntryCount())
        return;
    if (!CheckIdentity(*inventory, reference.entry, reference.identity, "OnTakeFromInventory"))
        return;
    // A copy, because its counter, type and semantics are still needed while the entry is being
    // removed.
    const TInventoryItem item = inventory->Item(reference.entry);
    // A slave entry stands for another one; taking it would lose the item.
    if (item.counter == -1) {
        Warning("Trying to take slave from inventory; the request is dropped");
        return;
    }
    // The mouse takes the item before anything is removed; if it cannot, the inventory stays as it
    // was.
    if (receiver == -1) {
        if (!g_AgentMouseHooks.takeIntoMouse(item.objectType, item.semantics, reference.list, reference.inventory,
                                             item.GetAmount(), item.x, item.y, reference.entry)) {
            Warning("No mouse to take the item into; the request is dropped");
            return;
        }
    }
    inventory.Changed();
    bool refresh = false;
    RemoveWholeEntry(*inventory, reference.entry, owner, receiver, reference.equipArgument, false, refresh);
    // A counter of 2 or more stands for several entries of the same kind, which leave together by
    // type and semantics; below that only the one entry goes.
    if (item.counter < 2)
        inventory->RemoveItem(reference.entry);
    else
        inventory->RemoveMatchingItems(item.objectType, item.semantics);
    RefreshAfterRemoval(owner, refresh);
    g_PendingRequest = 0;
}

// The direct flag reaches the holder as its force argument. The mouse is left alone, unlike in
// OnMoveBetweenInventories, which clears the object it carries.
int32_t OnMoveToInventory(const TMoveRecord& record, CMessageManager&, bool direct)
{
    return MoveInto(record, direct, false);
}

int32_t OnMoveBetweenInventories(const TMoveRecord& record, CMessageManager&)
{
    return MoveInto(record, false, true);
}

void OnUseInventoryItem(const TUseItemRecord& record)
{
    g_PendingRequest = 0;
    TInventoryUse inventory(record.list, record.inventory);
    if (!inventory || !CheckIdentity(*inventory, record.entry, record.identity, "OnUseInventoryItem"))
        return;
    inventory.Changed();
    const TInventoryItem item = inventory->Item(record.entry);
    // The count in the semantics wins; the entry's counter serves only when there is none.
    const int32_t amount =
        HasSemantic(item.semantics, kSemCount) ? GetObjectSemantic(item.semantics, kSemCount) : item.counter;
    // One piece is split off first, so using an item from a stack of 5 leaves the other 4 apart.
    // The code goes on with the same entry index.
    if (amount > 1)
        inventory->SplitItem(record.entry, 1, amount - 1, false, item.x, item.y);
    if (record.mark)
        SetObjectSemantic(inventory->Item(record.entry).semantics, kSemDisappears, 1);
    int32_t after = record.entry;
    // Bit 31 marks the user that the inventory window names; the user is the
    // agent without it.
    const int32_t user = record.agent == -1 ? -1 : int32_t(uint32_t(record.agent) & 0x7FFFFFFFu);
    // User -1 is passed on as it is, because clearing bit 31 would turn it into 0x7FFFFFFF.
    inventory->UseInventoryObject(record.entry, user, &after, false);
}

void OnSplitBetweenInventories(const TTransferRecord& record, CMessageManager&)
{
    g_PendingRequest = 0;
    TInventoryUse source(record.sourceList, record.sourceInventory);
    if (!source || !CheckIdentity(*source, record.entry, record.identity, "OnSplitBetweenInventories"))
        return;
    const TInventoryItem item = source->Item(record.entry);
    const int32_t amount = item.GetAmount();
    // Clamped to what is there: asking for 12 of 5 moves 5, and asking for -3 moves 0, which ends
    // the request.
    const int32_t moved = std::min(std::max(record.amount, 0), amount);
    if (moved == 0)
        return;
    // The moved part arrives first; the source gives up only what arrived.
    TMoveRecord move{};
    move.inventory = record.targetInventory;
    move.parent = item.objectType;
    move.x = record.targetX;
    move.y = record.targetY;
    // The part arrives loose, so no worn item of the target's owner is displaced by it.
    move.slot = -1;
    move.agent = OwnerOf(record.targetList, record.targetInventory);
    move.list = int16_t(record.targetList);
    ObjectSemantics part = item.semantics;
    // A single item without a count gets none added; a larger part needs one to say how many
    // pieces it holds.
    if (HasSemantic(part, kSemCount) || moved > 1)
        SetObjectSemantic(part, kSemCount, moved);
    move.mask = part.mask;
    std::memcpy(move.values, part.values, sizeof move.values);
    const bool sameInventory = record.targetList == record.sourceList &&
                               (record.targetInventory & kIndexMask) == (record.sourceInventory & kIndexMask);
    // The whole stack would return to the inventory it is in, so the request ends without a
    // change.
    if (sameInventory && moved == amount)
        return;
    // The last argument makes a failed move return -1 without dropping the part, and the source
    // then keeps its full amount.
    if (MoveInto(move, false, false, true) < 0)
        return;
    source.Changed();
    const int32_t owner = OwnerOf(record.sourceList, record.sourceInventory);
    // Part of the stack stays: moving 2 of 5 leaves 3. Only a complete move goes on to tell the
    // holder and delete the entry.
    if (moved < amount) {
        SetObjectSemantic(source->Item(record.entry).semantics, kSemCount,
                          ItemCount(source->Item(record.entry).semantics) - moved);
        return;
    }
    bool refresh = false;
    // Receiver -1, since MoveInto has already delivered the item and no agent is to equip it here.
    RemoveWholeEntry(*source, record.entry, owner, -1, 0, false, refresh);
    source->RemoveItem(record.entry);
    RefreshAfterRemoval(owner, refresh);
}

void OnMoveAndUse(const TMoveAndUseRecord& record, CMessageManager& outgoing)
{
    // The moved item is what gets applied, and entryToUse names the entry it is applied to.
    // Without a successful move there is nothing to apply.
    const int32_t entry = OnMoveBetweenInventories(record.move, outgoing);
    if (entry < 0)
        return;
    const int32_t member = CurrentPartyMember();
    TEntryIdentity identity{};
    {
        // The inner block releases the inventory before OnUseInventoryItem takes it again under
        // the same id.
        TInventoryUse inventory(record.move.list, record.move.inventory);
        if (!inventory)
            return;
        const TInventoryItem item = inventory->Item(entry);
        const int32_t amount = item.GetAmount();
        // Only one piece is applied, so the rest of a counted stack is split off first.
        if (amount > 1 && HasSemantic(item.semantics, kSemCount)) {
            inventory->SplitItem(entry, 1, amount - 1, false, item.x, item.y);
            inventory.Changed();
        }
        // Read after the move and the split, so the check in OnUseInventoryItem compares with the
        // present state of the entry.
        identity = EntryIdentity(*inventory, record.entryToUse);
    }
    // Kind 2 names the moved item by inventory id and entry; kind 1, in ParseDropAndUseOnMessage,
    // names it by world position. It must be stored before the use starts.
    if (CAgent* a = AgentAt(member)) {
        a->PendingUseKind = 2;
        a->PendingUse[0] = MakeInventoryId(record.move.list, record.move.inventory & kIndexMask);
        a->PendingUse[1] = entry;
    }
    OnUseInventoryItem(TUseItemRecord{record.move.list, member, record.entryToUse, record.move.inventory, 0, 0,
                                      identity});
}

void OnEndTrade(int32_t agentA, int32_t agentB)
{
    // Each side is handled on its own, so a missing agent or one without an inventory does not
    // keep the other from being cleared.
    for (const int32_t index : {agentA, agentB}) {
        const CAgent* a = AgentAt(index);
        if (!a || a->Inventory < 0)
            continue;
        TInventoryUse inventory(a->InventoryList, a->Inventory);
        if (inventory)
            inventory->ClearItemStates();
    }
}

void OnCreateObject(const TObjectRecord& record)
{
    g_PendingRequest = 0;
    if (!g_ObjectManager)
        return;
    // A negative result means that no object was made, and then no effect may be started for it.
    const int32_t made = g_ObjectManager->CreateObject(record.parent, record.x, record.y, record.z,
                                                       record.semantics.mask, record.semantics.values, false);
    // The object appears with the spell effect of its drop.
    if (made >= 0 && record.effectFlag)
        StartCreationEffect(made);
}

void DropObjectIntoWorld(int32_t x, int32_t y, int32_t height, int32_t parent, const ObjectSemantics& semantics)
{
    // Fields not set below are zero, effectFlag among them, so an object dropped this way appears
    // without the creation effect.
    TObjectRecord record{};
    record.x = x;
    record.y = y;
    record.z = height;
    record.parent = parent;
    record.semantics = semantics;
    OnCreateObject(record);
}

namespace {

// The objects that lay on a taken one start to fall.
bool StartFalls(const uint8_t* data, int32_t length, TTakeHeader& header)
{
    // The entries announced by the header must fit into the length. The sum is made in 64 bits, so
    // a huge count cannot wrap around to a small size, and a negative count is refused first.
    if (!ReadPayloadBytes(data, length, header) || header.count < 0 ||
        int64_t(sizeof header) + int64_t(header.count) * int64_t(sizeof(TFallEntry)) > length) {
        Warning("Take record of %d bytes is damaged and is dropped", int(length));
        return false;
    }
    for (int32_t n = 0; n < header.count && g_ObjectManager; ++n) {
        // Copied out byte by byte, since the entries follow the header in a raw buffer that need
        // not be aligned for them.
        TFallEntry fall;
        std::memcpy(&fall, data + sizeof header + size_t(n) * sizeof fall, sizeof fall);
        // Two coordinates share one number as first + 32768 * second: 65541 gives 5 and 2.
        g_ObjectManager->StartObjectMove(fall.packed % 32768, fall.packed / 32768, fall.z, fall.restingHeight, 2);
    }
    return true;
}

} // namespace

void OnCastQuickSpell(int32_t agent, int32_t spellType)
{
    CAgent* caster = AgentAt(agent);
    if (!caster || !caster->m_magic)
        return;
    // CastSpell is given no caster, so the owner is set before each cast.
    caster->m_magic->SetOwner(caster);
    caster->m_magic->CastSpell(spellType, nullptr, -1, 0);
}

// Only brings the world up to date: the falls start and the object goes, but no agent or mouse
// receives it. OnTakeObject does the handing over.
void OnObjectTaken(const uint8_t* data, int32_t length)
{
    TTakeHeader header;
    if (!StartFalls(data, length, header) || !g_ObjectManager)
        return;
    g_ObjectManager->DeleteObject(header.x, header.y, header.z);
}

void OnTakeObject(const uint8_t* data, int32_t length)
{
    g_PendingRequest = 0;
    TTakeHeader header;
    // The falls start before the object is looked up, so they run even when it turns out to be
    // gone.
    if (!StartFalls(data, length, header) || !g_ObjectManager)
        return;
    CObjectInstance* object = g_ObjectManager->FindObject(header.x, header.y, header.z);
    // Taken by another request meanwhile: nothing is left to take.
    if (!object) {
        Warning("I was told to take an object, but I can't find it !!! The request is dropped");
        return;
    }
    // Comes before the semantics are read, because they are copied to the receiver below.
    g_ObjectManager->ReadExternalInfo(object);
    if (object->flags & 0x80000)
        g_ItemLinkManager.GetStatistic(object->semantics, true);
    if (header.agent != -1 && (header.agent & kEquipAgentBit)) {
        // Without a receiver the handler returns before the deletion, so the object stays in the
        // world. A mouse that cannot take it has the same outcome.
        CAgent* receiver = AgentAt(header.agent & ~kEquipAgentBit);
        if (!receiver) {
            Warning("No agent %d to take the object; the request is dropped", int(header.agent & ~kEquipAgentBit));
            return;
        }
        TEquipRequest request;
        request.parent = object->parent;
        request.semantics = object->semantics;
        request.force = header.equipArgument;
        receiver->EquipItem(request);
    } else {
        if (!g_AgentMouseHooks.takeIntoMouse(object->parent, object->semantics, -1, -1, 1, 0, 0, -1)) {
            Warning("No mouse to take the object into; the request is dropped");
            return;
        }
    }
    // Deleted last, since the type and semantics are read through the object pointer until the
    // handover is done.
    g_ObjectManager->DeleteObject(header.x, header.y, header.z);
}

void ParseDropAndUseOnMessage(const TDropAndUseRecord& record, CWorld* world)
{
    g_PendingRequest = 0;
    const int32_t made = g_ObjectManager ? g_ObjectManager->CreateObject(record.parent, record.x, record.y, record.z,
                                                                         record.semantics.mask,
                                                                         record.semantics.values, false)
                                         : -1;
    g_AgentMouseHooks.clearMouseObject();
    if (made < 0) {
        Warning("ParseDropAndUseOnMessage not implemented yet for off window objects");
        return;
    }
    // The position of the new object is stored before UseObject runs, so the agent's pending use
    // already names it as the thing to apply to the target.
    if (CAgent* agent = AgentAt(record.agent)) {
        agent->PendingUseKind = 1;
        agent->PendingUse[0] = record.x;
        agent->PendingUse[1] = record.y;
        agent->PendingUse[2] = record.z;
    }
    if (world)
        world->UseObject(record.agent, record.targetX, record.targetY, record.targetZ, nullptr);
}

void ExecuteMessage(CMessageManager& inbox, int32_t index, CMessageManager& outgoing)
{
    const TMessageEntry& entry = inbox.Entry(index);
    const TMessageCodeInfo& info = MessageCodeInfo(entry.code);
    // An inactive inbox runs only these two codes and drops others without a word.
    if (!inbox.m_active && entry.code != MSG_START_GAME && entry.code != MSG_SET_ATTRIBUTES)
        return;
    if (info.execute == EExecute::Nothing)
        return;
    if (info.execute == EExecute::Warning) {
        ParseWarning(entry);
        return;
    }
    const uint8_t* data = entry.data.get();
    // Views the payload as n 32-bit integers, or gives null when it is too short: 5 integers need
    // 20 bytes. Cases that get null skip their work silently, while WithPayload warns.
    auto ints = [&](int n) -> const int32_t* {
        return entry.length >= n * 4 && data ? reinterpret_cast<const int32_t*>(data) : nullptr;
    };
    switch (entry.code) {
    case MSG_REMOVE_FROM_INVENTORY:
        WithPayload<TItemReference>(entry, [](const TItemReference& r) { RemoveFromInventory(r, false); });
        break;
    case MSG_TAKE_FROM_INVENTORY:
        WithPayload<TItemReference>(entry, &OnTakeFromInventory);
        break;
    case MSG_MOVE_TO_INVENTORY: {
        TMoveRecord record;
        if (ReadPayload(entry, record))
            OnMoveToInventory(record, outgoing, false);
        break;
    }
    case MSG_MOVE_BETWEEN_INVENTORIES: {
        TMoveRecord record;
        if (ReadPayload(entry, record))
            OnMoveBetweenInventories(record, outgoing);
        break;
    }
    case MSG_USE_INVENTORY_ITEM:
        WithPayload<TUseItemRecord>(entry, &OnUseInventoryItem);
        break;
    case MSG_SPLIT_BETWEEN_INVENTORIES: {
        TTransferRecord record;
        if (ReadPayload(entry, record))
            OnSplitBetweenInventories(record, outgoing);
        break;
    }
    case MSG_MOVE_AND_USE: {
        TMoveAndUseRecord record;
        if (ReadPayload(entry, record))
            OnMoveAndUse(record, outgoing);
        break;
    }
    case MSG_SPLIT_STACK: {
        TSplitRecord r;
        if (!ReadPayload(entry, r))
            break;
        // The inventory is held only for this case; the braces end its scope and release it on
        // leaving.
        TInventoryUse inventory(r.list, r.inventory);
        if (inventory && CheckIdentity(*inventory, r.entry, r.identity, "SplitStack")) {
            inventory->SplitItem(r.entry, r.left, r.right, r.toggle != 0, r.x, r.y);
            inventory.Changed();
        }
        break;
    }
    case MSG_REARRANGE_INVENTORY:
        if (const int32_t* v = ints(2)) {
            TInventoryUse inventory(v[0], v[1]);
            if (inventory) {
                inventory->Rearrange();
                inventory.Changed();
            }
        }
        break;
    case MSG_SET_ITEM_STATE:
        if (const int32_t* v = ints(4)) {
            TInventoryUse inventory(v[0], v[1]);
            // Only the low 16 bits count, read as signed: 0x10003 means entry 3, while 0xFFFF
            // becomes -1 and fails the range test.
            const int16_t item = int16_t(v[3] & 0xFFFF);
            if (inventory && item >= 0 && item < inventory->EntryCount()) {
                inventory->SetItemState(v[2], item);
                inventory.Changed();
            }
        }
        break;
    case MSG_END_TRADE:
        if (const int32_t* v = ints(3))
            OnEndTrade(v[1], v[2]);
        break;
    case MSG_TRADE_WITH_MERCHANT:
        if (const int32_t* v = ints(2))
            if (CAgent* a = AgentAt(v[0]))
                a->CompleteTrade(v[1]);
        break;
    case MSG_TRADE_ITEMS:
        if (const int32_t* v = ints(3))
            if (CAgent* a = AgentAt(v[0]))
                a->BalanceTradeWithGold(v[1], v[2] != 0);
        break;
    case MSG_USE_OBJECT:
        // The position comes first in the payload and the agent fourth, but UseObject wants the
        // agent first.
        if (const int32_t* v = ints(5))
            if (inbox.m_world)
                inbox.m_world->UseObject(v[3], v[0], v[1], v[2], nullptr);
        break;
    case MSG_START_OBJECT_MOVE:
        if (const int32_t* v = ints(5))
            if (g_ObjectManager)
                g_ObjectManager->StartObjectMove(v[0], v[1], v[2], v[3], v[4]);
        break;
    case MSG_CAST_QUICK_SPELL:
        if (const int32_t* v = ints(3))
            OnCastQuickSpell(v[0], v[2]);
        break;
    case MSG_CREATE_OBJECT:
    case MSG_DROP_FROM_MOUSE: {
        TObjectRecord record;
        if (!ReadPayload(entry, record))
            break;
        OnCreateObject(record);
        // Both codes create the object in the same way; only a drop from the mouse also empties
        // the mouse.
        if (entry.code == MSG_DROP_FROM_MOUSE)
            g_AgentMouseHooks.clearMouseObject();
        break;
    }
    case MSG_OBJECT_TAKEN:
        // The raw bytes are passed on because a take record varies in length with its number of
        // falls; StartFalls checks the size.
        OnObjectTaken(data, entry.length);
        break;
    case MSG_TAKE_OBJECT:
        OnTakeObject(data, entry.length);
        break;
    case MSG_DROP_AND_USE_ON: {
        TDropAndUseRecord record;
        if (ReadPayload(entry, record))
            ParseDropAndUseOnMessage(record, inbox.m_world);
        break;
    }
    case MSG_PLACE_OBJECT:
        if (const int32_t* v = ints(4)) {
            g_PendingRequest = 0;
            // The type is the fourth integer. Mask 0 and null values create the object without
            // semantics of its own.
            if (g_ObjectManager)
                g_ObjectManager->CreateObject(v[3], v[0], v[1], v[2], 0, nullptr, false);
        }
        break;
    default:
        // The game's own codes: selection, start, clocks, sync, spawning.
        ExecuteGameMessage(entry, inbox, outgoing);
        break;
    }
}

/*
 * Turns inventory, trade, object and spell calls into fixed-layout records and posts them to this
 * manager's own queue. A typical sender gathers list, inventory, entry and agent, adds an identity
 * snapshot of the entry so the executor can tell whether it has changed, and hands the record to
 * PostRecord. Inventories that a sender fetches by number are released before the post, while
 * those passed in as pointers stay with the caller. Several senders also raise the shared
 * g_PendingRequest flag after posting. Two calls can act at once instead: a direct MoveToInventory
 * and SetItemState.
 */
#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/FightSeams.h"
#include "core/Error.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "agents/MessageCodes.h"
#include "core/MessageManager.h"

#include <cstring>

namespace {

// Senders post requests with the carried bit beside the request bit.
constexpr int16_t kRequestFlags = kMessageRequest | kMessageCarried;

// Sends the record as raw bytes, so R must be a plain struct or array. A raw array binds as an
// array type here, so sizeof covers all of it: five int32_t values post 20 bytes.
template <typename R>
void PostRecord(CMessageManager& manager, int16_t code, const R& record)
{
    manager.Post(code, uint16_t(sizeof(R)), manager.m_clientNumber, 1, kRequestFlags, &record);
}

// The record starts zeroed, so a null values pointer leaves its value bytes at zero. list and
// equipArgument are narrowed to 16 bits and have to fit.
TMoveRecord MakeMove(int32_t inventoryId, int32_t parent, int32_t mask, const uint8_t* values, int32_t x, int32_t y,
                     int32_t slot, int32_t agent, int32_t list, int32_t equipArgument)
{
    TMoveRecord record{};
    record.inventory = inventoryId;
    record.parent = parent;
    record.mask = mask;
    record.x = x;
    record.y = y;
    record.slot = slot;
    record.agent = agent;
    record.list = int16_t(list);
    record.equipArgument = int16_t(equipArgument);
    if (values)
        std::memcpy(record.values, values, sizeof record.values);
    return record;
}

// Without a manager the list comes from the top two bits of the inventory id. The cast to unsigned
// keeps the shift from copying the sign bit: 0x80000005 gives 2, not -2.
int32_t InventoryList(const TInventory& inventory)
{
    return inventory.Manager() ? inventory.Manager()->ListNumber() : int32_t(uint32_t(inventory.InventoryId()) >> 30);
}

// Looks the owner up by list and index rather than by inventory id; without an agent manager the
// answer is -1.
int32_t OwnerOf(const TInventory& inventory)
{
    return g_AgentManager ? g_AgentManager->FindInventoryOwner(InventoryList(inventory), inventory.Index()) : -1;
}

} // namespace


// Posts either a use or, for an item with the slot semantic used by the current party agent, a
// take that equips it. Nothing is posted when the entry is -1 or the inventory can't be fetched.
void CMessageManager::UseInventoryItem(int32_t list, int32_t inventoryId, int32_t entry, int32_t agent,
                                       int32_t mark, int32_t extra)
{
    if (entry == -1)
        return;
    TInventory* inventory = GetMessageInventory(list, inventoryId);
    if (!inventory)
        return;
    // The identity is copied out first because the inventory is released on the next line and must
    // not be read after that.
    const TEntryIdentity identity = EntryIdentity(*inventory, entry);
    ReleaseInventory(inventory, false);
    const int32_t member = PartyCurrentAgent();
    // The agent may arrive with the equip bit already set, so the bit is masked off before the
    // comparison. -1 is ruled out beforehand since it stands for no agent.
    if (HasSemantic(identity.semantics, kSemSlot) && agent != -1 && (agent & ~kEquipAgentBit) == member) {
        // An agent that can't carry the item ends the request here, before the sound and before
        // anything is queued.
        if (!AgentCanCarry(member, identity.parent, identity.semantics))
            return;
        if (g_ObjectManager)
            g_ObjectManager->PlayObjectSound(identity.parent, -1, -1, 5, true);
        // Setting the equip bit again is harmless if the caller had it, and the 1 is the equip
        // argument of the take.
        TItemReference reference{inventoryId, entry, agent | kEquipAgentBit, list, 1, -1, identity};
        PostRecord(*this, MSG_TAKE_FROM_INVENTORY, reference);
        g_PendingRequest = 1;
        return;
    }
    TUseItemRecord record{list, agent, entry, inventoryId, mark, extra, identity};
    PostRecord(*this, MSG_USE_INVENTORY_ITEM, record);
}

// The caller keeps its hold on the inventory; owner, list and identity are all read from it here.
void CMessageManager::TakeFromInventory(TInventory* inventory, int32_t entry, int32_t equipArgument)
{
    if (entry == -1 || !inventory)
        return;
    TItemReference reference{inventory->InventoryId(), entry,         OwnerOf(*inventory),
                             InventoryList(*inventory), equipArgument, -1, EntryIdentity(*inventory, entry)};
    PostRecord(*this, MSG_TAKE_FROM_INVENTORY, reference);
    g_PendingRequest = 1;
}

// For callers that have numbers but no inventory pointer. If the inventory can't be fetched the
// request still goes out, with an empty identity, so the executor decides what becomes of it.
void CMessageManager::TakeFromInventoryById(int32_t inventoryId, int32_t entry, int32_t agent, int32_t list,
                                            int32_t equipArgument)
{
    if (entry == -1)
        return;
    TItemReference reference{inventoryId, entry, agent, list, equipArgument, -1, {}};
    if (TInventory* inventory = GetMessageInventory(list, inventoryId)) {
        reference.identity = EntryIdentity(*inventory, entry);
        ReleaseInventory(inventory, false);
    }
    PostRecord(*this, MSG_TAKE_FROM_INVENTORY, reference);
    g_PendingRequest = 1;
}

// Builds the same reference as TakeFromInventory but posts the remove code and leaves
// g_PendingRequest as it was.
void CMessageManager::SendRemoveFromInventory(TInventory* inventory, int32_t entry, int32_t equipArgument)
{
    if (entry == -1 || !inventory)
        return;
    TItemReference reference{inventory->InventoryId(), entry,         OwnerOf(*inventory),
                             InventoryList(*inventory), equipArgument, -1, EntryIdentity(*inventory, entry)};
    PostRecord(*this, MSG_REMOVE_FROM_INVENTORY, reference);
}

// With direct set, the executor runs inside this call, with this manager as its outgoing queue,
// and nothing is posted here; the entry index it returns is not passed on. Otherwise the same
// record waits in the queue.
void CMessageManager::MoveToInventory(int32_t inventoryId, int32_t parent, int32_t mask, const uint8_t* values,
                                      int32_t x, int32_t y, int32_t slot, int32_t agent, int32_t list,
                                      int32_t equipArgument, bool direct)
{
    const TMoveRecord record = MakeMove(inventoryId, parent, mask, values, x, y, slot, agent, list, equipArgument);
    if (direct) {
        OnMoveToInventory(record, *this, true);
        return;
    }
    PostRecord(*this, MSG_MOVE_TO_INVENTORY, record);
}

// Agent and list are derived from the target itself, so they can't disagree with it; the ById form
// takes both on the caller's word.
void CMessageManager::MoveBetweenInventories(TInventory* target, int32_t parent, int32_t mask,
                                             const uint8_t* values, int32_t x, int32_t y, int32_t slot,
                                             int32_t equipArgument)
{
    if (!target)
        return;
    PostRecord(*this, MSG_MOVE_BETWEEN_INVENTORIES,
               MakeMove(target->InventoryId(), parent, mask, values, x, y, slot, OwnerOf(*target),
                        InventoryList(*target), equipArgument));
    g_PendingRequest = 1;
}

void CMessageManager::MoveBetweenInventoriesById(int32_t inventoryId, int32_t parent, int32_t mask,
                                                 const uint8_t* values, int32_t x, int32_t y, int32_t slot,
                                                 int32_t agent, int32_t list, int32_t equipArgument)
{
    PostRecord(*this, MSG_MOVE_BETWEEN_INVENTORIES,
               MakeMove(inventoryId, parent, mask, values, x, y, slot, agent, list, equipArgument));
    g_PendingRequest = 1;
}

// Only one request per object position is kept in the queue, so repeated clicks don't pile up.
void CMessageManager::RequestUseObject(int32_t agent, int32_t x, int32_t y, int32_t z, int32_t extra)
{
    for (int32_t i = 0; i < m_count; ++i) {
        const TMessageEntry& queued = m_queue[size_t(i)];
        TUseObjectRecord record;
        // Agent and extra are not compared: a second agent asking for the same x, y, z is dropped
        // while the first request waits. The code is tested first so that only payloads of this
        // type are read as a use record.
        if (queued.code == MSG_USE_OBJECT && ReadPayload(queued, record) && record.x == x && record.y == y &&
            record.z == z)
            return;
    }
    // Agent 0 loses invisibility and shadows when asking, not when the use is carried out. This
    // comes after the duplicate check, so a dropped repeat doesn't cancel them again.
    if (CAgent* hero = agent == 0 ? AgentAt(0) : nullptr) {
        FightAct::CancelInvisibility(*hero);
        FightAct::CancelShadows(*hero);
    }
    DebugPrint("REQUESTING to use object at %d,%d,%d by %d", x, y, z, agent);
    PostRecord(*this, MSG_USE_OBJECT, TUseObjectRecord{x, y, z, agent, extra});
}

void CMessageManager::StartObjectMove(int32_t x, int32_t y, int32_t z, int32_t height, int32_t state)
{
    const int32_t record[5] = {x, y, z, height, state};
    PostRecord(*this, MSG_START_OBJECT_MOVE, record);
}

void CMessageManager::TradeWithMerchant(int32_t agent, int32_t otherAgent)
{
    const int32_t record[2] = {agent, otherAgent};
    PostRecord(*this, MSG_TRADE_WITH_MERCHANT, record);
}

void CMessageManager::TradeItems(int32_t agent, int32_t otherAgent, int32_t merchantFlag)
{
    const int32_t record[3] = {agent, otherAgent, merchantFlag};
    PostRecord(*this, MSG_TRADE_ITEMS, record);
}

// The first word is posted unchanged to keep the layout; the two agents sit in words 1 and 2.
void CMessageManager::EndTrade(int32_t ignored, int32_t agentA, int32_t agentB)
{
    const int32_t record[3] = {ignored, agentA, agentB};
    PostRecord(*this, MSG_END_TRADE, record);
}

// The record is built with an empty identity, which is filled in only if the inventory can be
// fetched; the request is posted in either case.
void CMessageManager::SplitStack(int32_t inventoryId, int32_t entry, int32_t list, int32_t left, int32_t right,
                                 int32_t toggle, int32_t x, int32_t y)
{
    TSplitRecord record{inventoryId, entry, list, left, right, toggle, x, y, {}};
    if (TInventory* inventory = GetMessageInventory(list, inventoryId)) {
        record.identity = EntryIdentity(*inventory, entry);
        ReleaseInventory(inventory, false);
    }
    PostRecord(*this, MSG_SPLIT_STACK, record);
}

// The identity describes the source entry. The target is not opened here, so room for the amount
// is not checked before posting.
void CMessageManager::SplitBetweenInventories(int32_t sourceList, int32_t sourceInventory, int32_t entry,
                                              int32_t targetList, int32_t targetInventory, int32_t amount,
                                              int32_t targetX, int32_t targetY)
{
    TTransferRecord record{sourceList, sourceInventory, entry, targetList, targetInventory, amount,
                           targetX,    targetY,         {}};
    if (TInventory* inventory = GetMessageInventory(sourceList, sourceInventory)) {
        record.identity = EntryIdentity(*inventory, entry);
        ReleaseInventory(inventory, false);
    }
    PostRecord(*this, MSG_SPLIT_BETWEEN_INVENTORIES, record);
}

void CMessageManager::DropAndUseOn(int32_t x, int32_t y, int32_t z, int32_t parent, int32_t objectFlags,
                                   const ObjectSemantics& semantics, int32_t targetX, int32_t targetY,
                                   int32_t targetZ, int32_t agent)
{
    PostRecord(*this, MSG_DROP_AND_USE_ON,
               TDropAndUseRecord{x, y, z, parent, objectFlags, semantics, targetX, targetY, targetZ, agent});
    g_PendingRequest = 1;
}

// A move record with the entry to use appended, so both steps travel in one message and can't be
// separated in the queue. Unlike MoveBetweenInventories, the agent comes from the caller instead
// of the target's owner.
void CMessageManager::MoveAndUse(TInventory* target, int32_t parent, int32_t mask, const uint8_t* values, int32_t x,
                                 int32_t y, int32_t entryToUse, int32_t agent, int32_t slot, int32_t equipArgument)
{
    if (!target)
        return;
    TMoveAndUseRecord record{MakeMove(target->InventoryId(), parent, mask, values, x, y, slot, agent,
                                      InventoryList(*target), equipArgument),
                             entryToUse};
    PostRecord(*this, MSG_MOVE_AND_USE, record);
    g_PendingRequest = 1;
}

void CMessageManager::CastQuickSpell(int32_t agent, int32_t unused, int32_t spellSlot, int32_t a, int32_t b,
                                     int32_t c)
{
    const int32_t record[6] = {agent, unused, spellSlot, a, b, c};
    PostRecord(*this, MSG_CAST_QUICK_SPELL, record);
}

// Changes the entry in place without a message. It releases the inventory with true, where the
// senders that only read one pass false.
void CMessageManager::SetItemState(int32_t list, int32_t inventoryId, int32_t state, int32_t entry)
{
    if (TInventory* inventory = GetMessageInventory(list, inventoryId)) {
        inventory->SetItemState(state, entry);
        ReleaseInventory(inventory, true);
    }
}

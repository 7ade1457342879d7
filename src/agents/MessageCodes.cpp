/*
 * Describes each message code in one table row and uses that row to turn a client's request into
 * commands for the clients. The code is the row number, so unnamed codes keep their rows and the
 * order must follow EMessageCode. Commands carry the request's payload unchanged. The inventory
 * helpers bridge the time between request and command: EntryIdentity records what an entry was,
 * and EntryMatches tests whether it still is that.
 */
#include "agents/MessageCodes.h"

#include "agents/GameMessages.h"
#include "core/Error.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"

int32_t g_PendingRequest = 0;

namespace {

using T = ETransform;
using E = EExecute;

// Code 18 is executed: the server forwards it and the client casts the
// quick-slot spell (a quick slot that posts into nothing would never cast).
const TMessageCodeInfo kCodes[kMessageCodeCount] = {
    {"MSG_CREATE_OBJECT", 48, false, T::Forward, E::Executor},
    {"MSG_DROP_FROM_MOUSE", 48, false, T::Pair, E::Executor},
    {"MSG_PLACE_OBJECT", 16, false, T::Forward, E::Executor},
    {"MSG_OBJECT_TAKEN", kTakeRecordMinimum, true, T::Forward, E::Executor},
    {"MSG_TAKE_OBJECT", kTakeRecordMinimum, true, T::Pair, E::Executor},
    {"MSG_REMOVE_FROM_INVENTORY", 48, false, T::Forward, E::Executor},
    {"MSG_TAKE_FROM_INVENTORY", 48, false, T::Pair, E::Executor},
    {"MSG_MOVE_TO_INVENTORY", 48, false, T::Forward, E::Executor},
    {"MSG_MOVE_BETWEEN_INVENTORIES", 48, false, T::Pair, E::Executor},
    {"MSG_RECTANGLE", 20, false, T::ToSource, E::Nothing},
    {"MSG_VALUE16", 4, false, T::ToSource, E::Nothing},
    {"MSG_SELECT_MEMBER", 8, false, T::Game, E::Executor},
    {"MSG_ORDER_MOVE", 8, false, T::Game, E::Nothing},
    {"MSG_ORDER_ATTACK", 8, false, T::Game, E::Warning},
    {"", 0, false, T::Forward, E::Nothing},
    {"MSG_ORDER_DIRECTION", 4, false, T::Game, E::Nothing},
    {"", 4, false, T::Ignored, E::Warning},
    {"MSG_USE_OBJECT", 20, false, T::Forward, E::Executor},
    {"MSG_CAST_QUICK_SPELL", 24, false, T::Forward, E::Executor},
    {"MSG_USE_INVENTORY_ITEM", 48, false, T::Forward, E::Executor},
    {"MSG_REARRANGE_INVENTORY", 8, false, T::Forward, E::Executor},
    {"MSG_SET_ITEM_STATE", 16, false, T::Forward, E::Executor},
    {"MSG_TRADE_WITH_MERCHANT", 8, false, T::Forward, E::Executor},
    {"", 0, false, T::Warning, E::Warning},
    {"", 8, false, T::Ignored, E::Warning},
    {"", 0, false, T::Warning, E::Nothing},
    {"MSG_START_GAME", 12, false, T::Warning, E::Executor},
    {"MSG_ORDER_BASH", 12, false, T::Game, E::Warning},
    {"", 0, false, T::Game, E::Warning},
    {"", 8, false, T::Forward, E::Nothing},
    {"", 8, false, T::Game, E::Warning},
    {"", 8, false, T::Game, E::Warning},
    {"", 0, false, T::Warning, E::Warning},
    {"", 0, false, T::Warning, E::Warning},
    {"", 0, false, T::Warning, E::Warning},
    {"", 0, false, T::Warning, E::Warning},
    {"MSG_JOIN", 4, false, T::Game, E::Warning},
    {"MSG_WORLD_DELTA", 0, false, T::Game, E::Warning},
    {"", 4, false, T::Ignored, E::Warning},
    {"", 4, false, T::Ignored, E::Warning},
    {"MSG_CLOCK", 4, false, T::Warning, E::Executor},
    {"MSG_AGENT_SYNC", 8, true, T::Warning, E::Executor},
    {"MSG_PARTY_SYNC", 8, true, T::Warning, E::Executor},
    {"MSG_CLIENT_CLOCK", 4, false, T::Game, E::Warning},
    {"MSG_CLIENT_MOVED", 8, false, T::Game, E::Warning},
    {"MSG_MEMBER_WALK", 12, false, T::Warning, E::Executor},
    {"MSG_SPAWN_AGENT", 32, false, T::Warning, E::Executor},
    {"MSG_RAISE_ATTRIBUTES", 40, false, T::Game, E::Warning},
    {"MSG_SET_ATTRIBUTES", 40, false, T::Warning, E::Executor},
    {"MSG_TRADE_ITEMS", 12, false, T::Forward, E::Executor},
    {"MSG_END_TRADE", 12, false, T::Forward, E::Executor},
    {"MSG_SPLIT_STACK", 56, false, T::Forward, E::Executor},
    {"MSG_START_OBJECT_MOVE", 20, false, T::Forward, E::Executor},
    {"MSG_SPLIT_BETWEEN_INVENTORIES", 56, false, T::Forward, E::Executor},
    {"MSG_DROP_AND_USE_ON", 56, false, T::Forward, E::Executor},
    {"MSG_MOVE_AND_USE", 52, false, T::Forward, E::Executor},
};

// Stands in for codes outside the table, so that they end in a warning on both sides and no caller
// has to handle null.
const TMessageCodeInfo kUnknownCode = {"", 0, false, T::Warning, E::Warning};

// Swaps the request bit for the command bit and keeps all other flags.
int16_t AsCommand(int16_t flags)
{
    return int16_t((flags & ~kMessageRequest) | kMessageCommand);
}

// One bit per client: client 3 gives 8. Numbers from 8 up do not fit the mask and give 0, which
// names nobody.
uint8_t ClientBit(uint8_t client)
{
    return client < 8 ? uint8_t(1u << client) : 0;
}

} // namespace

// Never reads past the table, so a code from a received message may be passed as it is.
const TMessageCodeInfo& MessageCodeInfo(int32_t code)
{
    return code >= 0 && code < kMessageCodeCount ? kCodes[code] : kUnknownCode;
}

void TransformMessage(const TMessageEntry& entry, CMessageManager& outgoing)
{
    const int16_t flags = AsCommand(entry.flags);
    const uint8_t* data = entry.data.get();
    switch (MessageCodeInfo(entry.code).transform) {
    case T::Warning:
        Warning("Server doesn't know how to transform message !!!");
        break;
    case T::Ignored:
        break;
    case T::Forward:
        outgoing.Post(entry.code, entry.length, 0, kAllClients, flags, data);
        break;
    case T::Pair: {
        // The source gets the code itself and the others get the code below it. MSG_TAKE_OBJECT
        // (4) from client 2 goes out as 4 to mask 4 and as MSG_OBJECT_TAKEN (3) to the rest. Both
        // share one payload, so the two codes of a pair need the same record layout.
        const uint8_t source = ClientBit(entry.source);
        outgoing.Post(int16_t(entry.code - 1), entry.length, 0, uint8_t(kAllClients & ~source), flags, data);
        outgoing.Post(entry.code, entry.length, 0, source, flags, data);
        break;
    }
    case T::ToSource:
        // Source 0 gets no answer, and the request ends here.
        if (entry.source != 0)
            outgoing.Post(entry.code, entry.length, 0, ClientBit(entry.source), flags, data);
        break;
    case T::Game:
        TransformGameMessage(entry, outgoing);
        break;
    }
}

TInventory* GetMessageInventory(int32_t list, int32_t id)
{
    if (list < 0 || list >= kInventoryListCount || !g_InventoryManagers[list] || id < 0)
        return nullptr;
    // The mask removes the two list bits: 0x40000005 asks for inventory 5. The manager is chosen
    // by `list` alone, not by those bits.
    return g_InventoryManagers[list]->GetInventory(id & 0x3FFFFFFF);
}

TEntryIdentity EntryIdentity(const TInventory& inventory, int32_t entry)
{
    // Zeroed first, so that an entry out of range gives a defined identity.
    TEntryIdentity identity{};
    if (entry >= 0 && entry < inventory.EntryCount()) {
        identity.parent = inventory.Item(entry).objectType;
        identity.semantics = inventory.Item(entry).semantics;
    }
    return identity;
}

bool EntryMatches(const TInventory& inventory, int32_t entry, const TEntryIdentity& identity)
{
    // A missing entry never matches, not even the zero identity that EntryIdentity gives for one.
    if (entry < 0 || entry >= inventory.EntryCount())
        return false;
    const TInventoryItem& item = inventory.Item(entry);
    // Type, mask and all value bytes must agree. If the entry number now holds an item of the same
    // type with other values, it is refused; an item equal in all three counts as the same.
    return item.objectType == identity.parent && item.semantics.mask == identity.semantics.mask &&
           std::memcmp(item.semantics.values, identity.semantics.values, kSemanticValueBytes) == 0;
}

// The 56 message codes of the message layer: their payload records, their
// sizes and what the server's transform makes of each request. The
// executors of the commands live with the agents (MessageExecutors).
#pragma once

#include "world/ObjectSemantics.h"
#include "core/MessageManager.h"

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "payload records are little-endian");

enum EMessageCode : int16_t {
    MSG_CREATE_OBJECT = 0,
    MSG_DROP_FROM_MOUSE = 1,
    MSG_PLACE_OBJECT = 2,
    MSG_OBJECT_TAKEN = 3,
    MSG_TAKE_OBJECT = 4,
    MSG_REMOVE_FROM_INVENTORY = 5,
    MSG_TAKE_FROM_INVENTORY = 6,
    MSG_MOVE_TO_INVENTORY = 7,
    MSG_MOVE_BETWEEN_INVENTORIES = 8,
    MSG_RECTANGLE = 9,
    MSG_VALUE16 = 10,
    MSG_SELECT_MEMBER = 11,
    MSG_ORDER_MOVE = 12,
    MSG_ORDER_ATTACK = 13,
    MSG_ORDER_DIRECTION = 15,
    MSG_USE_OBJECT = 17,
    MSG_CAST_QUICK_SPELL = 18,
    MSG_USE_INVENTORY_ITEM = 19,
    MSG_REARRANGE_INVENTORY = 20,
    MSG_SET_ITEM_STATE = 21,
    MSG_TRADE_WITH_MERCHANT = 22,
    MSG_START_GAME = 26,
    MSG_ORDER_BASH = 27,
    MSG_JOIN = 36,
    MSG_WORLD_DELTA = 37,
    MSG_CLOCK = 40,
    MSG_AGENT_SYNC = 41,
    MSG_PARTY_SYNC = 42,
    MSG_CLIENT_CLOCK = 43,
    MSG_CLIENT_MOVED = 44,
    MSG_MEMBER_WALK = 45,
    MSG_SPAWN_AGENT = 46,
    MSG_RAISE_ATTRIBUTES = 47,
    MSG_SET_ATTRIBUTES = 48,
    MSG_TRADE_ITEMS = 49,
    MSG_END_TRADE = 50,
    MSG_SPLIT_STACK = 51,
    MSG_START_OBJECT_MOVE = 52,
    MSG_SPLIT_BETWEEN_INVENTORIES = 53,
    MSG_DROP_AND_USE_ON = 54,
    MSG_MOVE_AND_USE = 55,
};
constexpr int kMessageCodeCount = 56;

// An agent index with this bit receives the item into its equipment.
constexpr int32_t kEquipAgentBit = int32_t(0x80000000u);

// What an inventory entry was when a request named it: checked when the
// command runs a pulse later, so that a request never acts on another item.
struct TEntryIdentity {
    int32_t parent;
    ObjectSemantics semantics;
};
static_assert(sizeof(TEntryIdentity) == 24);

// Codes 0, 1: all 16 semantic value bytes are carried.
struct TObjectRecord {
    int32_t x, y, z;
    int32_t parent;
    int32_t objectFlags;
    ObjectSemantics semantics;
    int32_t effectFlag;
    int32_t extra;
};
static_assert(sizeof(TObjectRecord) == 48);

struct TPlaceRecord {
    int32_t x, y, z, parent;
};
static_assert(sizeof(TPlaceRecord) == 16);

// Codes 3, 4: the header, then `count` fall entries.
struct TTakeHeader {
    int32_t x, y, z;
    int32_t count;
    int32_t agent;
    int32_t equipArgument;
};
static_assert(sizeof(TTakeHeader) == 24);
struct TFallEntry {
    int32_t restingHeight, z, packed;
};
static_assert(sizeof(TFallEntry) == 12);
// A take record without fall entries still has room for one.
constexpr int kTakeRecordMinimum = 36;

// Codes 5, 6.
struct TItemReference {
    int32_t inventory;
    int32_t entry;
    int32_t agent;
    int32_t list;
    int32_t equipArgument;
    int32_t amount; // -1 the whole entry
    TEntryIdentity identity;
};
static_assert(sizeof(TItemReference) == 48);

// Codes 7, 8.
struct TMoveRecord {
    int32_t inventory;
    int32_t parent;
    int32_t mask;
    int32_t x, y; // both 0: find a free place
    int32_t slot;
    int32_t agent;
    int16_t list;
    int16_t equipArgument;
    uint8_t values[kSemanticValueBytes];
};
static_assert(sizeof(TMoveRecord) == 48);

struct TUseObjectRecord {
    int32_t x, y, z, agent, extra;
};
static_assert(sizeof(TUseObjectRecord) == 20);

struct TUseItemRecord {
    int32_t list, agent, entry, inventory, mark, extra;
    TEntryIdentity identity;
};
static_assert(sizeof(TUseItemRecord) == 48);

struct TSplitRecord {
    int32_t inventory, entry, list;
    int32_t left, right, toggle, x, y;
    TEntryIdentity identity;
};
static_assert(sizeof(TSplitRecord) == 56);

struct TTransferRecord {
    int32_t sourceList, sourceInventory, entry;
    int32_t targetList, targetInventory;
    int32_t amount;
    int32_t targetX, targetY;
    TEntryIdentity identity;
};
static_assert(sizeof(TTransferRecord) == 56);

struct TDropAndUseRecord {
    int32_t x, y, z, parent, objectFlags;
    ObjectSemantics semantics;
    int32_t targetX, targetY, targetZ;
    int32_t agent;
};
static_assert(sizeof(TDropAndUseRecord) == 56);

struct TMoveAndUseRecord {
    TMoveRecord move;
    int32_t entryToUse;
};
static_assert(sizeof(TMoveAndUseRecord) == 52);

struct TAttributeRecord {
    int32_t agent;
    int32_t derived[4];
    int32_t attributes[4];
    int32_t unused;
};
static_assert(sizeof(TAttributeRecord) == 40);

// What the server's transform does with a request of the code.
enum class ETransform : uint8_t {
    Warning,   // "Server doesn't know how to transform message !!!"
    Ignored,   // dropped without a word
    Forward,   // posted again as a command to all clients
    Pair,      // code-1 to all but the source, the code to the source
    ToSource,  // posted again as a command to the source when it is not 0
    Game,      // the game's own transform (party, server, attributes)
};

// What a client's execute does with a command of the code.
enum class EExecute : uint8_t {
    Nothing,
    Warning,   // "Can't parse message cause I don't know what it is ..."
    Executor,  // the code's executor
};

struct TMessageCodeInfo {
    const char* name;   // "" for the unnamed codes
    int32_t payload;    // bytes; the least for the variable take and sync lists
    bool variable;
    ETransform transform;
    EExecute execute;
};

const TMessageCodeInfo& MessageCodeInfo(int32_t code);

// The server's transform of a request (installed as g_MessageHandlers.transform);
// the game's own codes go to TransformGameMessage.
void TransformMessage(const TMessageEntry& entry, CMessageManager& outgoing);

// The player controller's flag: a request is posted and its command has not
// run yet.
extern int32_t g_PendingRequest;

// Reads the bytes of a payload into a record; false when too short.
template <typename T>
bool ReadPayloadBytes(const uint8_t* data, int32_t length, T& record)
{
    std::memset(&record, 0, sizeof(T));
    if (!data || length < int32_t(sizeof(T)))
        return false;
    std::memcpy(&record, data, sizeof(T));
    return true;
}
template <typename T>
bool ReadPayload(const TMessageEntry& entry, T& record)
{
    return ReadPayloadBytes(entry.data.get(), entry.length, record);
}

// Inventory `id` (its list in the top two bits) of list `list`, taken from
// the list's manager; null when there is none. Every use ends with
// ReleaseInventory.
TInventory* GetMessageInventory(int32_t list, int32_t id);
// The identity of an entry (zero when the entry does not exist).
TEntryIdentity EntryIdentity(const TInventory& inventory, int32_t entry);
// Whether the entry still is the item the identity names.
bool EntryMatches(const TInventory& inventory, int32_t entry, const TEntryIdentity& identity);

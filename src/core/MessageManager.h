// The message layer: every change to the shared game state that starts
// outside the pulse's own updates is posted as a message. A client posts
// requests, the server transforms them into commands, each client executes
// the commands addressed to it. Server and the one client live in this
// process; the packed per-client buffers are built but go nowhere.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <memory>
#include <vector>

class CServer;
class CPlayer;
class CWorld;
class CImageManager;
class CCubeManager;
class CObjectManager;
class CObjectInstance;
struct TInventoryManager;
class TInventory;
struct ObjectSemantics;
struct TAttributeRecord;

// Message flags.
constexpr int16_t kMessageCommand = 1;
constexpr int16_t kMessageRequest = 2;
constexpr int16_t kMessageCarried = 4;  // carried along beside the others; nothing tests it

constexpr uint8_t kAllClients = 255;
constexpr uint8_t kNoClient = 255;

struct TMessageEntry {
    int16_t code = 0;
    uint16_t length = 0;
    uint8_t source = 0;
    uint8_t destinations = 0;
    int16_t flags = 0;
    std::unique_ptr<uint8_t[]> data; // null when length is 0
};

class CMessageManager;

// What the message codes do (their transforms and executors). Empty
// handlers: commands are dropped, requests too.
struct TMessageHandlers {
    static constexpr char kHookTable[] = "message handlers";
    KEL_HOOK(execute, void(CMessageManager& inbox, int32_t entryIndex, CMessageManager& outgoing));
    KEL_HOOK(transform, void(const TMessageEntry& entry, CMessageManager& outgoing));
};
extern TMessageHandlers g_MessageHandlers;

class CMessageManager {
public:
    static constexpr int32_t kInitialCapacity = 8192;
    static constexpr int32_t kGrowStep = 256;

    CMessageManager(uint8_t clientNumber, CWorld* world, CImageManager* imageManager, CCubeManager* cubeManager,
                    CObjectManager* objectManager, TInventoryManager* inventoryLists);
    ~CMessageManager();
    CMessageManager(const CMessageManager&) = delete;
    CMessageManager& operator=(const CMessageManager&) = delete;

    void SetManagers(CWorld* world, CImageManager* imageManager, CCubeManager* cubeManager,
                     CObjectManager* objectManager, TInventoryManager* inventoryLists);
    void SetPlayer(CPlayer* player) { m_player = player; }
    void SetServer(CServer* server) { m_server = server; }

    // Appends a copy of the payload; the new count. A full queue grows by the
    // grow step after a warning; posting never fails.
    int32_t Post(int16_t code, uint16_t length, uint8_t source, uint8_t destinations, int16_t flags,
                 const void* data);
    // Called on the outgoing queue: the own client's messages to the inbox,
    // the others packed into their blocks; empties the queue.
    void SendMessages(CMessageManager& inbox);
    // Called on the inbox: commands executed, requests transformed; empties it.
    void ReceiveMessages(CMessageManager& outgoing);
    // Frees every queued payload and empties the queue; nothing calls it.
    void ClearQueue();

    // Senders of the message codes (MessageSenders.cpp): each copies its
    // arguments into the code's payload record and posts it.
    void UseInventoryItem(int32_t list, int32_t inventoryId, int32_t entry, int32_t agent, int32_t mark,
                          int32_t extra);
    void TakeFromInventory(TInventory* inventory, int32_t entry, int32_t equipArgument);
    void TakeFromInventoryById(int32_t inventoryId, int32_t entry, int32_t agent, int32_t list,
                               int32_t equipArgument);
    void SendRemoveFromInventory(TInventory* inventory, int32_t entry, int32_t equipArgument);
    void MoveToInventory(int32_t inventoryId, int32_t parent, int32_t mask, const uint8_t* values, int32_t x,
                         int32_t y, int32_t slot, int32_t agent, int32_t list, int32_t equipArgument, bool direct);
    void MoveBetweenInventories(TInventory* target, int32_t parent, int32_t mask, const uint8_t* values, int32_t x,
                                int32_t y, int32_t slot, int32_t equipArgument);
    void MoveBetweenInventoriesById(int32_t inventoryId, int32_t parent, int32_t mask, const uint8_t* values,
                                    int32_t x, int32_t y, int32_t slot, int32_t agent, int32_t list,
                                    int32_t equipArgument);
    void RequestUseObject(int32_t agent, int32_t x, int32_t y, int32_t z, int32_t extra);
    void StartObjectMove(int32_t x, int32_t y, int32_t z, int32_t height, int32_t state);
    void TradeWithMerchant(int32_t agent, int32_t otherAgent);
    void TradeItems(int32_t agent, int32_t otherAgent, int32_t merchantFlag);
    void EndTrade(int32_t ignored, int32_t agentA, int32_t agentB);
    void SplitStack(int32_t inventoryId, int32_t entry, int32_t list, int32_t left, int32_t right, int32_t toggle,
                    int32_t x, int32_t y);
    void SplitBetweenInventories(int32_t sourceList, int32_t sourceInventory, int32_t entry, int32_t targetList,
                                 int32_t targetInventory, int32_t amount, int32_t targetX, int32_t targetY);
    void DropAndUseOn(int32_t x, int32_t y, int32_t z, int32_t parent, int32_t objectFlags,
                      const ObjectSemantics& semantics, int32_t targetX, int32_t targetY, int32_t targetZ,
                      int32_t agent);
    void MoveAndUse(TInventory* target, int32_t parent, int32_t mask, const uint8_t* values, int32_t x, int32_t y,
                    int32_t entryToUse, int32_t agent, int32_t slot, int32_t equipArgument);
    void CastQuickSpell(int32_t agent, int32_t unused, int32_t spellSlot, int32_t a, int32_t b, int32_t c);
    void SetItemState(int32_t list, int32_t inventoryId, int32_t state, int32_t entry);
    void NotifyView(int32_t, int32_t) {}
    // Takes of world objects (MessageTakeSenders.cpp): the object's world
    // position and slot with the falls of what lay on it. SendObjectTaken
    // posts code 3, TakeObject posts code 4 and sets the pending request
    // flag, TakeObjectNow runs the take at once.
    void SendObjectTaken(CObjectInstance* object);
    void TakeObject(CObjectInstance* object, int32_t agent, int32_t equipArgument);
    void TakeObjectNow(CObjectInstance* object, int32_t agent, int32_t equipArgument);
    // The game's own codes (GameMessageSenders.cpp): spawning, orders,
    // attributes, selection, clocks and the member walk.
    int32_t SpawnAgent(int32_t classIndex, int32_t x, int32_t y, int32_t agentArgument, int32_t behaviourId,
                       int32_t behaviourParam, int32_t behaviourAlt, int32_t value, bool post);
    void OrderAttack(int32_t target, int32_t b);
    void RaiseAttributes(TAttributeRecord& record);
    void SelectMember(int32_t agent, int32_t flag);
    void SendClock(int32_t ticks);
    void SendClientClock(int32_t ticks);
    void ClientMoved(int32_t from, int32_t to);
    void MemberWalk(int32_t agent, int32_t from, int32_t to);
    void Join();

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return int32_t(m_queue.size()); }
    const TMessageEntry& Entry(int32_t index) const { return m_queue[size_t(index)]; }

    uint8_t m_clientNumber = kNoClient;
    int32_t m_active = 0;
    CWorld* m_world = nullptr;
    CImageManager* m_imageManager = nullptr;
    CCubeManager* m_cubeManager = nullptr;
    CObjectManager* m_objectManager = nullptr;
    TInventoryManager* m_inventoryLists = nullptr;
    CPlayer* m_player = nullptr;
    CServer* m_server = nullptr;
    // Agent index and four time-of-day values the start-game command applies.
    int32_t m_joinData[5] = {};

private:
    void SendAsServer(CMessageManager& inbox);
    void SendAsClient();
    void Dispatch(int32_t index, CMessageManager& outgoing, bool asServer);

    std::vector<TMessageEntry> m_queue;
    int32_t m_count = 0;
};

// The outgoing queue and the local client's inbox.
extern CMessageManager* g_MessageManager;
extern CMessageManager* g_MessageInbox;

// The pulse's exchange: out on g_MessageManager, in on g_MessageInbox.
void SendGameMessages();
void ReceiveGameMessages();

/*
 * Carries game messages from an outgoing queue to an inbox and packs those meant for elsewhere
 * into byte blocks. A post lands in a queue. SendMessages empties that queue either as server,
 * copying the own client's entries to the inbox and packing commands for the others, or as client,
 * packing requests for the server. ReceiveMessages then hands the inbox entries to the handlers,
 * whose posts to the outgoing queue wait for the next send. Both packing paths use
 * g_MessageBuffer, so a send overwrites what the one before left there.
 */
#include "core/MessageManager.h"

#include "core/Error.h"
#include "core/GameClock.h"
#include "core/MessagePacket.h"
#include "core/Server.h"

#include <bit>
#include <cstring>
#include <mutex>

CMessageManager* g_MessageManager = nullptr;
CMessageManager* g_MessageInbox = nullptr;
TMessageHandlers g_MessageHandlers;

namespace {

// Guards the reading of inbox entries on a client without server.
std::mutex g_receiveLock;

int32_t ProcessedTicks()
{
    return g_GameClock ? int32_t(g_GameClock->Record().processedTicks) : 0;
}

// Bit n of the mask stands for client n, so a mask of 5 reaches clients 0 and 2. The range test
// keeps kNoClient (255) from shifting past the mask; a manager with that number is addressed by
// nothing, not even by kAllClients.
bool Addressed(const TMessageEntry& entry, uint8_t client)
{
    return client < 8 && (entry.destinations & (1u << client)) != 0;
}

// The block a command for other clients goes into, or a fatal error.
TMessageBlock TargetBlock(CServer& server, uint8_t others)
{
    if (others == kAllClients)
        return LocalMessageBlock();
    // Only clients 0 and 1 are told apart here.
    const int bits = std::popcount(unsigned(others & 3));
    const int clients = server.ClientCount();
    TMessageBlock block;
    // A single bit names a single client: others = 2 selects client 1, which needs a buffer of its
    // own, while client 0 can fall back on the local block.
    if (bits == 1) {
        const int client = (others & 1) ? 0 : 1;
        if (client < clients && server.m_clients[size_t(client)].messageBuffer)
            block = {server.m_clients[size_t(client)].messageBuffer.get(), kClientMessageBufferBytes};
        else if (client == 0)
            block = LocalMessageBlock();
    } else if (bits == clients - 1) {
        block = LocalMessageBlock();
    } else {
        FatalError("Sending messages to more than one but not all clients unsupported !!! (To=%d,Amount=%d)",
                   int(others), bits);
    }
    // Still null when client 1 was chosen but lies beyond the client count or has no buffer.
    if (!block.bytes)
        FatalError("Couldn't assign message buffer in SendMessages()");
    return block;
}

TMessageBlock ClientBlock(TServerClient& client)
{
    if (client.messageBuffer)
        return {client.messageBuffer.get(), kClientMessageBufferBytes};
    return LocalMessageBlock();
}

void Append(const TMessageEntry& entry, TMessageBlock block)
{
    // A full block would overrun its buffer: the message is dropped.
    if (!AppendToBlock(entry, block))
        Warning("Message %d does not fit its message block and is dropped", int(entry.code));
}

} // namespace

CMessageManager::CMessageManager(uint8_t clientNumber, CWorld* world, CImageManager* imageManager,
                                 CCubeManager* cubeManager, CObjectManager* objectManager,
                                 TInventoryManager* inventoryLists)
    : m_clientNumber(clientNumber), m_queue(size_t(kInitialCapacity))
{
    SetManagers(world, imageManager, cubeManager, objectManager, inventoryLists);
}

// Queued payloads go with their unique_ptrs. The manager, player and server pointers are not owned
// here and are left alone.
CMessageManager::~CMessageManager() = default;

void CMessageManager::SetManagers(CWorld* world, CImageManager* imageManager, CCubeManager* cubeManager,
                                  CObjectManager* objectManager, TInventoryManager* inventoryLists)
{
    m_world = world;
    m_imageManager = imageManager;
    m_cubeManager = cubeManager;
    m_objectManager = objectManager;
    m_inventoryLists = inventoryLists;
}

int32_t CMessageManager::Post(int16_t code, uint16_t length, uint8_t source, uint8_t destinations, int16_t flags,
                              const void* data)
{
    // At 8192 used slots the vector is resized to 8448 and may move its entries, so a reference to
    // an entry does not survive such a post, while an index does.
    if (m_count >= Capacity()) {
        Warning("Problem. Message queue will be reallocated. Your system might crash.");
        m_queue.resize(size_t(m_count) + size_t(kGrowStep));
    }
    TMessageEntry& entry = m_queue[size_t(m_count)];
    entry.code = code;
    entry.length = length;
    entry.source = source;
    entry.destinations = destinations;
    entry.flags = flags;
    entry.data.reset();
    if (length) {
        // make_unique zeroes the bytes, so a null data pointer with a nonzero length posts a
        // payload of zeros.
        entry.data = std::make_unique<uint8_t[]>(length);
        if (data)
            std::memcpy(entry.data.get(), data, length);
    }
    return ++m_count;
}

void CMessageManager::SendMessages(CMessageManager& inbox)
{
    if (m_server)
        SendAsServer(inbox);
    else
        SendAsClient();
    m_count = 0;
}

// The inbox has to be another manager than this one: a post to the same queue could move the entry
// the loop is working on.
void CMessageManager::SendAsServer(CMessageManager& inbox)
{
    CServer& server = *m_server;
    const int clients = server.ClientCount();
    const int32_t ticks = ProcessedTicks();
    for (TServerClient& client : server.m_clients)
        ResetBlock(ClientBlock(client), ticks);
    // Without clients the loop above resets nothing, and the local block would keep its last count
    // and length.
    if (clients == 0)
        ResetBlock(LocalMessageBlock(), ticks);
    for (int32_t i = 0; i < m_count; ++i) {
        TMessageEntry& entry = m_queue[size_t(i)];
        if (Addressed(entry, m_clientNumber))
            inbox.Post(entry.code, entry.length, entry.source, entry.destinations, entry.flags, entry.data.get());
        const uint8_t others = m_clientNumber < 8 ? uint8_t(entry.destinations & ~(1u << m_clientNumber))
                                                  : entry.destinations;
        if (clients > 1 && (entry.flags & kMessageCommand) && others != 0) {
            // The full mask is passed on whole. Less the bit of client 0 it would be 254, whose
            // low two bits name client 1 alone, and TargetBlock would look for that client's
            // buffer instead of taking the local block.
            const uint8_t target = entry.destinations == kAllClients ? kAllClients : others;
            Append(entry, TargetBlock(server, target));
        }
        entry.data.reset();
    }
    for (int client = 0; client < clients; ++client) {
        const TMessageBlock block = ClientBlock(server.m_clients[size_t(client)]);
        if (BlockMessageCount(block) < 1)
            continue;
        const uint8_t destinations = client == 0 ? kAllClients : (client < 8 ? uint8_t(1u << client) : 0);
        WritePacketHeader(g_MessageBuffer, uint16_t(BlockByteLength(block) + kBlockHeaderBytes), m_clientNumber,
                          destinations, kToClients);
        // Packets are put together in the one g_MessageBuffer, so this copy replaces the packet
        // built for the client before.
        if (client > 0)
            std::memcpy(g_MessageBuffer + kPacketHeaderBytes, block.bytes,
                        size_t(kBlockHeaderBytes) + BlockByteLength(block));
    }
}

// Only requests are packed here; entries without that flag are freed unsent. The destination mask
// 1 in the packet header is the bit of client 0.
void CMessageManager::SendAsClient()
{
    const TMessageBlock block = LocalMessageBlock();
    ResetBlock(block, ProcessedTicks());
    for (int32_t i = 0; i < m_count; ++i) {
        TMessageEntry& entry = m_queue[size_t(i)];
        if ((entry.flags & kMessageRequest))
            Append(entry, block);
        entry.data.reset();
    }
    if (BlockMessageCount(block) > 0)
        WritePacketHeader(g_MessageBuffer, uint16_t(BlockByteLength(block) + kBlockHeaderBytes), m_clientNumber, 1,
                          kToServer);
}

void CMessageManager::Dispatch(int32_t index, CMessageManager& outgoing, bool asServer)
{
    const TMessageEntry& entry = m_queue[size_t(index)];
    // The command bit is tested first, so an entry with both flags is executed and not
    // transformed. The executor gets an index, which stays good even if a post to this queue moves
    // the entries.
    if ((entry.flags & kMessageCommand)) {
        g_MessageHandlers.execute(*this, index, outgoing);
    } else if ((entry.flags & kMessageRequest) && asServer) {
        g_MessageHandlers.transform(entry, outgoing);
    } else if (asServer) {
        Warning("Don't know what to do with message !!!");
    } else {
        Warning("!!!Client received a request !!!");
    }
}

void CMessageManager::ReceiveMessages(CMessageManager& outgoing)
{
    // Entries added while the loop runs are not visited.
    const int32_t count = m_count;
    const bool asServer = m_server != nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (asServer) {
            if (Addressed(m_queue[size_t(i)], m_clientNumber))
                Dispatch(i, outgoing, true);
        } else {
            // Held for one entry at a time, handler included. std::mutex is not recursive, so a
            // handler run from here must not call ClearQueue, which takes the same lock.
            std::lock_guard<std::mutex> lock(g_receiveLock);
            if (Addressed(m_queue[size_t(i)], m_clientNumber) && m_clientNumber != kNoClient)
                Dispatch(i, outgoing, false);
        }
        m_queue[size_t(i)].data.reset();
    }
    // Whatever an executor posted to this queue meanwhile is dropped, as the
    // count is reset; the executors post to the outgoing queue.
    for (int32_t i = count; i < m_count; ++i)
        m_queue[size_t(i)].data.reset();
    m_count = 0;
}

void CMessageManager::ClearQueue()
{
    std::lock_guard<std::mutex> lock(g_receiveLock);
    for (int32_t i = 0; i < m_count; ++i)
        m_queue[size_t(i)].data.reset();
    m_count = 0;
}

void SendGameMessages()
{
    if (g_MessageManager && g_MessageInbox)
        g_MessageManager->SendMessages(*g_MessageInbox);
}

void ReceiveGameMessages()
{
    // What the handlers post to g_MessageManager goes out with the next SendGameMessages, so a
    // request that is transformed into a command needs a second round of send and receive before
    // it is executed.
    if (g_MessageManager && g_MessageInbox)
        g_MessageInbox->ReceiveMessages(*g_MessageManager);
}

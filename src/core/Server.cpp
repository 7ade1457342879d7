/*
 * Holds the clients of a game, advances the game clock and posts agent records to the remote
 * clients. Update is the frame step: it measures the time since the last one, advances the clock
 * and, when the interval has passed, calls SendSyncRecords. Positions, members and record contents
 * come through the hooks of g_ServerAgentLinks. A client's index in m_clients also selects its
 * destination bit; the sending loop skips index 0, the place for the local client.
 */
#include "core/Server.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/GameClock.h"
#include "core/MessageManager.h"
#include "core/MessagePacket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CServer* g_Server = nullptr;
TServerAgentLinks g_ServerAgentLinks;

namespace {

TServerClient MakeClient(int32_t id)
{
    TServerClient client;
    client.id = id;
    client.syncBuffer = std::make_unique<uint8_t[]>(kSyncBufferBytes);
    return client;
}

int32_t MemberCount(CPartyManager* party)
{
    return party ? g_ServerAgentLinks.partyMemberCount(party) : 0;
}

void SyncRecordOf(int32_t agent, uint8_t* record)
{
    std::memset(record, 0, kSyncRecordBytes);
    g_ServerAgentLinks.syncRecord(agent, record);
}

// The agents near the client's party, at most 16; their count.
int32_t FillSyncList(TServerClient& client)
{
    uint8_t* buffer = client.syncBuffer.get();
    // Written first so that an early return leaves an empty list, not the one of the last call.
    PutLE32(buffer, 0);
    int32_t centreX = 0;
    int32_t centreY = 0;
    if (!g_ServerAgentLinks.partyCentre(client.party, &centreX, &centreY))
        return 0;
    const int32_t agents = g_ServerAgentLinks.agentCount();
    int32_t count = 0;
    // Agents are taken in table order, not by distance: with more than 16 in range, the lowest
    // indices win.
    for (int32_t agent = 0; agent < agents && count < kSyncListRecords; ++agent) {
        int32_t x = 0;
        int32_t y = 0;
        bool member = false;
        if (!g_ServerAgentLinks.agentPosition(agent, &x, &y, &member) || member)
            continue;
        if (SyncDistance(centreX, centreY, x, y) >= uint32_t(kSyncRangePixels))
            continue;
        SyncRecordOf(agent, buffer + 4 + kSyncRecordBytes * count);
        ++count;
    }
    PutLE32(buffer, count);
    return count;
}

} // namespace

// Estimates the straight distance from the longer and the shorter leg without a root. Legs of 400
// and 300 give 400 + 12 + 3 + 75 + 37 + 4 + 2 = 533, where the true distance is 500.
uint32_t SyncDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const uint32_t dx = uint32_t(std::abs(int64_t(x1) - x2));
    const uint32_t dy = uint32_t(std::abs(int64_t(y1) - y2));
    const uint32_t high = std::max(dx, dy);
    const uint32_t low = std::min(dx, dy);
    return high + high / 32 + high / 128 + low / 4 + low / 8 + low / 64 + low / 128;
}

// The second value copies the first, so m_lastUpdateTime has to stay declared before
// m_lastSyncTime in the class.
CServer::CServer() : m_lastUpdateTime(ClockNow()), m_lastSyncTime(m_lastUpdateTime) {}

CServer::~CServer()
{
    Release();
}

int32_t CServer::AddClient(CPartyManager* party, int32_t id)
{
    if (party)
        return AddLocalClient(party, id);
    TServerClient client = MakeClient(id);
    const int32_t index = int32_t(m_clients.size());
    client.party = g_ServerAgentLinks.createParty(index);
    client.ownsParty = client.party != nullptr;
    client.messageBuffer = std::make_unique<uint8_t[]>(kClientMessageBufferBytes);
    m_clients.push_back(std::move(client));
    return index;
}

int32_t CServer::AddLocalClient(CPartyManager* party, int32_t id)
{
    TServerClient client = MakeClient(id);
    client.party = party;
    client.local = 1;
    client.worldSent = 1;
    client.joined = 1;
    client.clock = g_GameClock ? int32_t(g_GameClock->Record().gameTicks) : 0;
    m_clients.push_back(std::move(client));
    return int32_t(m_clients.size()) - 1;
}

void CServer::Update()
{
    const DWORD now = ClockNow();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    m_frameTime = int32_t(now - m_lastUpdateTime);
    if (g_GameClock)
        g_GameClock->Advance();
    const DWORD sinceSync = now - m_lastSyncTime;
    if (m_clients.size() > 1 && int64_t(sinceSync) >= int64_t(m_syncInterval)) {
        DebugPrint("Synching (elapsed time=%d ms)", int(sinceSync));
        SendSyncRecords();
        m_lastSyncTime = now;
    }
    // Read again, so m_frameTime covers the gap between the end of one Update and the start of the
    // next.
    m_lastUpdateTime = ClockNow();
}

void CServer::SendSyncRecords()
{
    for (size_t a = 1; a < m_clients.size(); ++a) {
        TServerClient& client = m_clients[a];
        if (!client.joined)
            continue;
        const int32_t count = FillSyncList(client);
        if (count <= 0 || !g_MessageManager)
            continue;
        // Only clients 1 to 7 have a destination bit.
        const uint8_t bit = a < 8 ? uint8_t(1u << a) : 0;
        // Three records make 3 * 16 + 8 = 56 bytes: the count, the records and 4 spare bytes.
        g_MessageManager->Post(kCodeAgentSync, uint16_t(kSyncRecordBytes * count + 8), 0, bit, kMessageCommand,
                               client.syncBuffer.get());
        const std::vector<uint8_t> parties = GetPartySyncRecords();
        g_MessageManager->Post(kCodePartySync, uint16_t(parties.size()), 0, kAllClients, kMessageCommand,
                               parties.data());
    }
}

std::vector<uint8_t> CServer::GetPartySyncRecords() const
{
    int32_t total = 0;
    for (const TServerClient& client : m_clients)
        total += MemberCount(client.party);
    // The list is sized from a first count, so the hooks must report the same members in the loop
    // below.
    std::vector<uint8_t> list(size_t(kSyncRecordBytes) * size_t(total) + 8);
    PutLE32(list.data(), total);
    uint8_t* at = list.data() + 4;
    for (const TServerClient& client : m_clients) {
        const int32_t members = MemberCount(client.party);
        for (int32_t member = 0; member < members; ++member) {
            const int32_t agent =
                g_ServerAgentLinks.partyMember ? g_ServerAgentLinks.partyMember(client.party, member) : -1;
            SyncRecordOf(agent, at);
            at += kSyncRecordBytes;
        }
    }
    return list;
}

void CServer::NoOp(int32_t) const {}

// Only parties made by AddClient are destroyed; one handed in stays with its owner.
void CServer::Release()
{
    for (TServerClient& client : m_clients) {
        if (client.ownsParty)
            g_ServerAgentLinks.destroyParty(client.party);
    }
    m_clients.clear();
}

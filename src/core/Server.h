// The server side of the message layer: one record per client; advances the
// game clock once per game frame and, with more than one client, sends each
// remote client the agents near its party at a fixed interval.
#pragma once

#include "core/Hook.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPartyManager;

// A sync list: int32 count, then up to 16 records of 16 bytes (and 4 spare).
constexpr int kSyncRecordBytes = 16;
constexpr int kSyncListRecords = 16;
constexpr int kSyncBufferBytes = 264;
constexpr int kSyncRangePixels = 1024;
constexpr int16_t kCodeAgentSync = 41;
constexpr int16_t kCodePartySync = 42;

struct TServerClient {
    CPartyManager* party = nullptr;
    int32_t local = 0;
    int32_t id = 0;
    std::unique_ptr<uint8_t[]> syncBuffer;
    int32_t values[4] = {};  // stored by the transforms of codes 30 and 31
    int32_t worldSent = 0;
    int32_t clock = 0;       // processed game ticks
    std::unique_ptr<uint8_t[]> messageBuffer;  // null for the local client
    int32_t joined = 0;
    bool ownsParty = false;
};

// What the server needs of parties and agents. Empty: no agents, parties
// without members.
struct TServerAgentLinks {
    static constexpr char kHookTable[] = "server agents";
    // A remote client's party, and its end.
    KEL_HOOK(createParty, CPartyManager*(int32_t clientIndex));
    KEL_HOOK(destroyParty, void(CPartyManager* party));
    // The pixel position of the party's current member (X + Mx, Y + My).
    KEL_HOOK(partyCentre, bool(CPartyManager* party, int32_t* x, int32_t* y));
    KEL_HOOK(partyMemberCount, int32_t(CPartyManager* party));
    // The member's agent index.
    KEL_HOOK(partyMember, int32_t(CPartyManager* party, int32_t member));
    KEL_HOOK(agentCount, int32_t());
    // False for an empty slot of the agent table.
    KEL_HOOK(agentPosition, bool(int32_t agent, int32_t* x, int32_t* y, bool* partyMember));
    KEL_HOOK(syncRecord, void(int32_t agent, uint8_t* record));
};
extern TServerAgentLinks g_ServerAgentLinks;

// The distance estimate of the synchronisation (unsigned divisions).
uint32_t SyncDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

class CServer {
public:
    CServer();
    ~CServer();
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    // With a party: the local client; without: a remote one. Its index.
    int32_t AddClient(CPartyManager* party, int32_t id);
    // The client that runs in this process, even before its party exists.
    int32_t AddLocalClient(CPartyManager* party, int32_t id);
    // Measures the frame time and advances the game clock; synchronises the
    // remote clients when the interval has passed.
    void Update();
    void SendSyncRecords();
    // int32 total, then the sync record of every member of every party.
    std::vector<uint8_t> GetPartySyncRecords() const;
    void NoOp(int32_t client) const;
    // Frees what the server made for its clients.
    void Release();

    int32_t ClientCount() const { return int32_t(m_clients.size()); }

    int32_t m_tickPeriod = 1000;
    int32_t m_syncInterval = 1000;
    int32_t m_frameTime = 0;
    std::vector<TServerClient> m_clients;
    DWORD m_lastUpdateTime = 0;
    DWORD m_lastSyncTime = 0;
};

// Made when the game starts; null before.
extern CServer* g_Server;

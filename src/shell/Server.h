// The server side of the message layer, as far as the clock needs it: it
// advances the game clock once per game frame and holds the clients' records.
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>
#include <vector>

struct TServerClient {
    int32_t local = 1;
    int32_t id = 0;
    int32_t clock = 0;  // processed game ticks
    int32_t joined = 1;
};

class CServer {
public:
    CServer();

    // Measures the frame time and advances the game clock.
    void Update();

    int32_t m_tickPeriod = 1000;
    int32_t m_syncInterval = 1000;
    int32_t m_frameTime = 0;
    std::vector<TServerClient> m_clients;
    DWORD m_lastUpdateTime = 0;
    DWORD m_lastSyncTime = 0;
};

// Made when the game starts; null before.
extern CServer* g_Server;

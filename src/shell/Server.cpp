/*
 * Times the frames and drives the game clock, if there is one, once per update.
 */
#include "shell/Server.h"

#include "shell/GameClock.h"

CServer* g_Server = nullptr;

CServer::CServer() : m_lastUpdateTime(ClockNow()), m_lastSyncTime(m_lastUpdateTime) {}

void CServer::Update()
{
    const DWORD now = ClockNow();
    m_frameTime = int32_t(now - m_lastUpdateTime);
    if (g_GameClock)
        g_GameClock->Advance();
    // Read again, so the time spent in Advance is left out of the next m_frameTime.
    m_lastUpdateTime = ClockNow();
}

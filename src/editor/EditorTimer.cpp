#include "editor/EditorTimer.h"

#include <chrono>

TEditorTime ReadEditorClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return {ms / 1000, int32_t(ms % 1000)};
}

CEditorTimer::CEditorTimer(EditorClock clock) : m_clock(clock ? clock : ReadEditorClock)
{
    m_start = m_stop = m_clock();
}

void CEditorTimer::Start()
{
    m_start = m_clock();
    m_running = true;
}

void CEditorTimer::Stop()
{
    m_stop = m_clock();
    m_running = false;
}

TEditorTime CEditorTimer::End() const
{
    return m_running ? m_clock() : m_stop;
}

bool CEditorTimer::IsExpired() const
{
    return m_running && GetElapsedMs() >= m_timeout;
}

int64_t CEditorTimer::GetElapsedMs() const
{
    const TEditorTime end = End();
    return 1000 * (end.seconds - m_start.seconds) + (end.milliseconds - m_start.milliseconds);
}

int64_t CEditorTimer::GetElapsedSeconds() const
{
    return End().seconds - m_start.seconds;
}

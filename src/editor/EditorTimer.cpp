#include "editor/EditorTimer.h"

#include "core/GameClock.h"

TEditorTime ReadEditorClock()
{
    // The program's millisecond timer, widened past its wrap: a playback
    // drives it frame by frame, so a timed message lasts the same frames
    // on a quiet machine and on a busy one.
    static bool started = false;
    static DWORD last = 0;
    static int64_t total = 0;
    const DWORD now = ClockNow();
    if (!started) {
        started = true;
        total = now;
    } else {
        total += int32_t(now - last);
    }
    last = now;
    return {total / 1000, int32_t(total % 1000)};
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

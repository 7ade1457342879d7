/*
 * Turns a millisecond timer into game ticks and animation ticks, and lets that timer be replaced.
 * Advance counts whole periods since the last accounting time; resuming, loading and setting the
 * ticks move that time to now, so the gap before them is not counted. StepPlaybackClock installs a
 * timer of its own that moves one period per call during playback and afterwards follows the real
 * timer at an offset.
 */
#include "core/GameClock.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "core/Server.h"
#include "core/ShellState.h"

CGameClock* g_GameClock = nullptr;
TGameClockHooks g_GameClockHooks;

namespace {

ClockTimeSource g_now = timeGetTime;
ClockWait g_wait = Sleep;

// The time of played-back input, and the offset that keeps the timer
// running on from it once the playback ends.
bool g_playbackTime = false;
DWORD g_playbackNow = 0;
DWORD g_playbackOffset = 0;

DWORD PlaybackNow()
{
    return g_playbackTime ? g_playbackNow : timeGetTime() + g_playbackOffset;
}

// During playback a wait moves the clock instead of sleeping, so the wait loop in Advance ends
// without real time passing.
void PlaybackWait(DWORD milliseconds)
{
    if (g_playbackTime)
        g_playbackNow += milliseconds;
    else
        Sleep(milliseconds);
}

} // namespace

void SetClockTimeSource(ClockTimeSource now, ClockWait wait)
{
    // StepPlaybackClock comes through here with its flag already set, which must survive; any
    // other source ends the playback state.
    if (now != PlaybackNow) {
        g_playbackTime = false;
        g_playbackOffset = 0;
    }
    g_now = now ? now : timeGetTime;
    g_wait = wait ? wait : Sleep;
}

DWORD ClockNow()
{
    return g_now();
}

void StepPlaybackClock(bool playing)
{
    if (playing && !g_playbackTime) {
        // Read before the flag is set: PlaybackNow may still be installed from an earlier playback
        // and would then return its old frozen time.
        g_playbackNow = ClockNow();
        g_playbackTime = true;
        SetClockTimeSource(PlaybackNow, PlaybackWait);
        // The start-up's real time must not reach the played frames.
        if (g_GameClock)
            g_GameClock->StartAccountingAt(g_playbackNow);
    } else if (!playing && g_playbackTime) {
        // Unsigned wraparound makes a negative offset work: playback at 5000 with the timer at
        // 8000 stores -3000 modulo 2^32, and the next reading is 5000 again.
        g_playbackOffset = g_playbackNow - timeGetTime();
        g_playbackTime = false;
    }
    // The call that starts the playback steps too, so the first played frame is already one period
    // past the accounting start.
    if (g_playbackTime)
        g_playbackNow += DWORD(g_TickPeriod > 0 ? g_TickPeriod : 1);
}

void SetClockMotionCheck(ClockMotionCheck check)
{
    g_GameClockHooks.partyMoves = check;
}

CGameClock::CGameClock()
{
    const DWORD now = ClockNow();
    m_record.tickPeriod = uint32_t(g_TickPeriod);
    m_record.startTime = now;
    m_record.lastAnimationTime = now;
    m_record.lastAccountingTime = now;
}

// A late frame does not catch up: 100 ms at a period of 20 adds one tick, not five. Pausing has no
// effect here.
DWORD CGameClock::TickAnimation()
{
    const DWORD now = ClockNow();
    if (now - m_record.lastAnimationTime >= m_record.tickPeriod) {
        m_record.lastAnimationTime = now;
        ++m_record.animationTicks;
    }
    return now;
}

void CGameClock::Advance()
{
    if (m_record.paused || !g_Server)
        return;
    // A period of 0 would never let time pass; one millisecond is the least.
    const uint32_t period = m_record.tickPeriod ? m_record.tickPeriod : 1;
    // Unsigned subtraction stays right when the timer wraps past zero.
    DWORD elapsed = ClockNow() - m_record.lastAccountingTime;
    if (elapsed >= period) {
        m_record.lastAccountingTime += elapsed;
        // With 50 ms elapsed and a period of 20 this adds 2 ticks; the accounting time has moved
        // by all 50.
        m_record.gameTicks += elapsed / period;
        return;
    }
    // The accounting time stays put here, so short frames add up: three of 8 ms at a period of 20
    // give a tick on the third.
    if (!g_GameClockHooks.cameraMoves() && !g_GameClockHooks.partyMoves())
        return;
    // Something moves: this frame waits for the rest of the period, asleep.
    while (elapsed < period) {
        // The timer is read again after each wait, since a wait may end before the period is full.
        g_wait(period - elapsed);
        elapsed = ClockNow() - m_record.lastAccountingTime;
    }
    m_record.gameTicks += elapsed / period;
    m_record.lastAccountingTime += elapsed;
}

void CGameClock::SetTicks(uint32_t ticks)
{
    m_record.gameTicks = ticks;
    m_record.startTime = ClockNow();
    m_record.lastAccountingTime = m_record.startTime;
}

void CGameClock::Resume()
{
    m_record.paused = 0;
    m_record.lastAccountingTime = ClockNow();
}

void CGameClock::Save(TSaveStream& stream) const
{
    // This order is the save format, and Load must list the same fields in the same order.
    const uint32_t fields[] = {
        m_record.processedTicks, m_record.gameTicks,      m_record.tickPeriod,
        m_record.paused,         m_record.startTime,      m_record.millisecondsPerSecond,
        m_record.animationTicks, m_record.lastAnimationTime, m_record.lastAccountingTime,
    };
    uint8_t bytes[kGameClockSaveBytes];
    for (int i = 0; i < 9; ++i)
        PutLE32(bytes + 4 * i, int32_t(fields[i]));
    stream.Write(bytes, sizeof bytes);
}

bool CGameClock::Load(TSaveStream& stream)
{
    uint8_t bytes[kGameClockSaveBytes] = {};
    if (stream.Read(bytes, sizeof bytes) != 1)
        return false;
    uint32_t* fields[] = {
        &m_record.processedTicks, &m_record.gameTicks,      &m_record.tickPeriod,
        &m_record.paused,         &m_record.startTime,      &m_record.millisecondsPerSecond,
        &m_record.animationTicks, &m_record.lastAnimationTime, &m_record.lastAccountingTime,
    };
    // Saved timer readings mean nothing to the timer running now, so the animation time is kept
    // and the other two times restart at the present. The pause state and tick period do come from
    // the save.
    const uint32_t lastAnimation = m_record.lastAnimationTime;
    for (int i = 0; i < 9; ++i)
        *fields[i] = uint32_t(GetLE32(bytes + 4 * i));
    m_record.lastAnimationTime = lastAnimation;
    m_record.startTime = ClockNow();
    m_record.lastAccountingTime = m_record.startTime;
    return true;
}

void TogglePause()
{
    if (!g_GameClock)
        return;
    if (g_GameClock->IsPaused())
        g_GameClock->Resume();
    else
        g_GameClock->Pause();
}

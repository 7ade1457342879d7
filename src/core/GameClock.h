// Game time in ticks of the tick period, and the frame-driven animation tick.
#pragma once

#include "core/Hook.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class TSaveStream;

// The nine fields, in the order of the 36-byte save block.
struct TGameClockRecord {
    uint32_t processedTicks = 0;     // carried out by the pulse
    uint32_t gameTicks = 0;          // become due
    uint32_t tickPeriod = 0;         // milliseconds per tick
    uint32_t paused = 0;
    uint32_t startTime = 0;
    uint32_t millisecondsPerSecond = 1000;
    uint32_t animationTicks = 0;
    uint32_t lastAnimationTime = 0;
    uint32_t lastAccountingTime = 0;
};

constexpr int kGameClockSaveBytes = 36;

class CGameClock {
public:
    CGameClock();

    // Adds at most one animation tick per call; the timer value read.
    DWORD TickAnimation();
    // Adds the ticks that became due; once per game frame.
    void Advance();
    void SetTicks(uint32_t ticks);
    void Pause() { m_record.paused = 1; }
    // Time spent paused produces no ticks.
    void Resume();
    bool IsPaused() const { return m_record.paused != 0; }
    // Time before now produces no ticks (a played-back game starts here).
    void StartAccountingAt(DWORD now)
    {
        m_record.lastAccountingTime = now;
        m_record.lastAnimationTime = now;
    }

    void Save(TSaveStream& stream) const;
    // False, and the clock unchanged, when the block is cut short.
    bool Load(TSaveStream& stream);

    TGameClockRecord& Record() { return m_record; }
    const TGameClockRecord& Record() const { return m_record; }

private:
    TGameClockRecord m_record;
};

extern CGameClock* g_GameClock;

// The pause key's event: pauses a running clock, else resumes it.
void TogglePause();
constexpr int kPauseEvent = 13;

// The clock's timer and its wait; tests install their own (null restores
// the millisecond timer and Sleep).
using ClockTimeSource = DWORD (*)();
using ClockWait = void (*)(DWORD milliseconds);
void SetClockTimeSource(ClockTimeSource now, ClockWait wait);
DWORD ClockNow();
// Played-back input runs on time of its own: once per frame, each played
// frame comes one tick period after the one before, however long drawing
// took, so a replay draws the same frames. After the playback the timer
// runs on from there.
void StepPlaybackClock(bool playing);

// Whether something moves that makes every game frame carry a tick: a
// scripted camera; a leader other than the one followed, or a walking
// leader. Empty: nothing moves.
struct TGameClockHooks {
    static constexpr char kHookTable[] = "game clock";
    KEL_HOOK(cameraMoves, bool());
    KEL_HOOK(partyMoves, bool());
};
extern TGameClockHooks g_GameClockHooks;
using ClockMotionCheck = bool (*)();
// Sets the party's check.
void SetClockMotionCheck(ClockMotionCheck check);

// A millisecond stopwatch (whole seconds and milliseconds) on the program's
// timer, for messages shown for a limited time.
#pragma once

#include <cstdint>

struct TEditorTime {
    int64_t seconds = 0;
    int32_t milliseconds = 0;
};

using EditorClock = TEditorTime (*)();

// The program's timer now (`ClockNow`), in seconds and milliseconds.
TEditorTime ReadEditorClock();

class CEditorTimer {
public:
    // Start and stop times are now; not running.
    explicit CEditorTimer(EditorClock clock = ReadEditorClock);

    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    void SetTimeout(int32_t milliseconds) { m_timeout = milliseconds; }
    // Running and at least the timeout has passed.
    bool IsExpired() const;
    // From the start to now (running) or to the stop time.
    int64_t GetElapsedMs() const;
    // The difference of the whole seconds only.
    int64_t GetElapsedSeconds() const;

private:
    TEditorTime End() const;

    EditorClock m_clock;
    bool m_running = false;
    TEditorTime m_start;
    TEditorTime m_stop;
    int32_t m_timeout = 0;
};

/*
 * Counts each hour down in ticks and carries hours into days. Update is the per-tick path: it
 * hands the current time to the colouring, then moves the countdown and raises the story events.
 * SetTicksPerHour restarts the hour and derives the twilight windows from its length.
 */
#include "core/TimeOfDay.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"

CTimeOfDay* g_TimeOfDay = nullptr;
TTimeOfDayLinks g_TimeOfDayLinks;

namespace {

constexpr int32_t kLastHour = 23;
constexpr int32_t kLastDay = 365;

} // namespace

void CTimeOfDay::SetTicksPerHour(int32_t ticksPerHour, int32_t b, int32_t c)
{
    m_ticksPerHour = ticksPerHour;
    m_remaining = ticksPerHour;
    if (!g_TimeOfDayLinks.setTwilightWindows)
        return;
    const int32_t t = ticksPerHour;
    // A window of no length (t of 0) gets factor 0 rather than a division by 0.
    auto inverse = [](int32_t length) { return length ? 1.0f / float(length) : 0.0f; };
    g_TimeOfDayLinks.setTwilightWindows(8 * t, 9 * t, inverse(9 * t - 8 * t), 20 * t, 21 * t,
                                        inverse(21 * t - 20 * t), b + 1, inverse(b + 1), c + 1, inverse(c + 1));
}

int32_t CTimeOfDay::ColouringTime() const
{
    // With 100 ticks an hour and a rain flag of 1, hours 9 to 18 give 2001; hour 8 with 40 ticks
    // left gives 860.
    const int32_t rain = g_TimeOfDayLinks.rainFlag();
    return rain && m_hour >= 9 && m_hour <= 18 ? 20 * m_ticksPerHour + rain : DayTime();
}

void CTimeOfDay::Update()
{
    g_TimeOfDayLinks.setTwilightTime(ColouringTime(), 0);
    ++m_pulseCount;
    // A stopped clock still counts pulses and refreshes the colouring.
    if (m_stopped)
        return;
    if (--m_remaining <= 0) {
        m_remaining = m_ticksPerHour;
        if (++m_hour > kLastHour) {
            m_hour = 0;
            if (++m_day > kLastDay)
                m_day = 0;
        }
        RaiseHourEvent(m_hour);
        RaiseHalfHourEvent(2 * m_hour);
    } else if (m_remaining == m_ticksPerHour / 2) {
        // At 100 ticks an hour, hour 7 raises 14 on the hour and 15 when 50 ticks remain.
        RaiseHalfHourEvent(2 * m_hour + 1);
    }
}

int CTimeOfDay::EndHour()
{
    // The next running Update then turns the hour; a half-hour event still due is skipped.
    if (m_remaining > 1)
        m_remaining = 1;
    return 1;
}

void CTimeOfDay::Save(TSaveStream& stream) const
{
    const int32_t fields[] = {m_pulseCount, m_remaining, m_day, m_hour, m_ticksPerHour, m_stopped};
    uint8_t bytes[kTimeOfDaySaveBytes];
    for (int i = 0; i < 6; ++i)
        PutLE32(bytes + 4 * i, fields[i]);
    stream.Write(bytes, sizeof bytes);
}

bool CTimeOfDay::Load(TSaveStream& stream)
{
    uint8_t bytes[kTimeOfDaySaveBytes] = {};
    if (stream.Read(bytes, sizeof bytes) != 1)
        return false;
    // Same order as in Save.
    int32_t* fields[] = {&m_pulseCount, &m_remaining, &m_day, &m_hour, &m_ticksPerHour, &m_stopped};
    for (int i = 0; i < 6; ++i)
        *fields[i] = GetLE32(bytes + 4 * i);
    return true;
}

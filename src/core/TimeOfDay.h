// Game hours and days counted in game ticks; drives the day/night colouring
// and raises the story's hour and half-hour events.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class TSaveStream;

constexpr int kTimeOfDaySaveBytes = 24;

class CTimeOfDay {
public:
    // Ticks per hour `t`; the colouring gets dawn 8t-9t, dusk 20t-21t and
    // the lengths b + 1 and c + 1.
    void SetTicksPerHour(int32_t ticksPerHour, int32_t b, int32_t c);
    // One tick.
    void Update();
    // Lets the next update start the next hour; 1.
    int EndHour();
    // Ticks since midnight, as the colouring takes them.
    int32_t DayTime() const { return (m_hour + 1) * m_ticksPerHour - m_remaining; }
    // The time the colouring shows: the day time, or on a rainy day between
    // 9 and 18 o'clock just past 20:00.
    int32_t ColouringTime() const;

    void Save(TSaveStream& stream) const;
    // False, and nothing changed, when the block is cut short.
    bool Load(TSaveStream& stream);

    // The six fields of the save block, in order.
    int32_t m_pulseCount = 0;
    int32_t m_remaining = 0;
    int32_t m_day = 0;
    int32_t m_hour = 0;
    int32_t m_ticksPerHour = 0;
    int32_t m_stopped = 0;
};

extern CTimeOfDay* g_TimeOfDay;

// The day/night colouring and the weather come with the world effects; until
// they install these, the time of day colours nothing and it never rains.
struct TTimeOfDayLinks {
    static constexpr char kHookTable[] = "time of day";
    // CTwilight::SetTime (time, immediately).
    KEL_HOOK(setTwilightTime, void(int32_t time, int32_t immediately));
    // The colouring's windows: dawn and dusk start, end and factor, then the
    // two further lengths and their inverses.
    KEL_HOOK(setTwilightWindows, void(int32_t dawnStart, int32_t dawnEnd, float dawnFactor, int32_t duskStart,
                                      int32_t duskEnd, float duskFactor, int32_t lengthB, float inverseB,
                                      int32_t lengthC, float inverseC));
    // The weather's rain flag.
    KEL_HOOK(rainFlag, int32_t());
};
extern TTimeOfDayLinks g_TimeOfDayLinks;

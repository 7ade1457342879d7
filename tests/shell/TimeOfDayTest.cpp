/*
 * Checks the game clock, CTimeOfDay: when it turns the hour, which story events it raises, which
 * time it passes on for colouring, and what it saves. The clock counts m_remaining down to the
 * next hour and reaches the outside through g_TimeOfDayLinks and g_ZandreEvents. The fixture
 * points links at static recorders; the tests write the clock's fields directly to start just
 * before the moment of interest.
 */
#include "core/SaveStream.h"
#include "shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The link lambdas capture nothing, so what they record has to live in static storage; SetUp
// clears it between tests.
std::vector<std::pair<int32_t, int32_t>>& Colourings()
{
    static std::vector<std::pair<int32_t, int32_t>> colourings;
    return colourings;
}

int32_t& RainFlag()
{
    static int32_t rain = 0;
    return rain;
}

class TimeOfDayTest : public ShellTest {
protected:
    void SetUp() override
    {
        Colourings().clear();
        RainFlag() = 0;
        g_TimeOfDayLinks.setTwilightTime = [](int32_t time, int32_t immediately) {
            Colourings().push_back({time, immediately});
        };
        g_TimeOfDayLinks.rainFlag = [] { return RainFlag(); };
        m_time.SetTicksPerHour(2880, 120, 120);
    }

    // Returns a copy of just the events these ticks raised, in order; earlier ones are cleared
    // first.
    std::vector<TStoryEvent> UpdateAndTakeEvents(int ticks)
    {
        g_ZandreEvents.Clear();
        for (int i = 0; i < ticks; ++i)
            m_time.Update();
        return g_ZandreEvents.Events();
    }

    CTimeOfDay m_time;
};

} // namespace

// Half hours are numbered through the day: hour * 2 on the hour, hour * 2 + 1 when half the ticks
// remain, so 11:30 gives 23 and 12:00 gives 24. On the hour kHour has to come before kHalfHour, as
// the lists are compared in order.
TEST_F(TimeOfDayTest, HourAndHalfHourEvents)
{
    struct Case {
        const char* name;
        int32_t day, hour, remaining;
        int ticks;
        std::vector<TStoryEvent> events;
        int32_t dayAfter, hourAfter, remainingAfter;
    } cases[] = {
        {"half hour when 1440 remain", 0, 11, 1441, 1, {{EStoryEvent::kHalfHour, 23}}, 0, 11, 1440},
        {"nothing between", 0, 11, 1440, 1439, {}, 0, 11, 1},
        {"the hour when the count runs out", 0, 11, 1, 1,
         {{EStoryEvent::kHour, 12}, {EStoryEvent::kHalfHour, 24}}, 0, 12, 2880},
        {"hour 23 rolls over into the next day", 4, 23, 1, 1,
         {{EStoryEvent::kHour, 0}, {EStoryEvent::kHalfHour, 0}}, 5, 0, 2880},
        {"day 365 rolls over to day 0", 365, 23, 1, 1,
         {{EStoryEvent::kHour, 0}, {EStoryEvent::kHalfHour, 0}}, 0, 0, 2880},
        {"a whole hour", 2, 5, 2880, 2880,
         {{EStoryEvent::kHalfHour, 11}, {EStoryEvent::kHour, 6}, {EStoryEvent::kHalfHour, 12}}, 2, 6, 2880},
    };
    for (const Case& c : cases) {
        m_time.m_day = c.day;
        m_time.m_hour = c.hour;
        m_time.m_remaining = c.remaining;
        EXPECT_EQ(UpdateAndTakeEvents(c.ticks), c.events) << c.name;
        EXPECT_EQ(m_time.m_day, c.dayAfter) << c.name;
        EXPECT_EQ(m_time.m_hour, c.hourAfter) << c.name;
        EXPECT_EQ(m_time.m_remaining, c.remainingAfter) << c.name;
    }
}

// The colouring time is (hour + 1) * 2880 - remaining, taken before the tick is counted: hour 15
// with 2879 left gives 46080 - 2879 = 43201. With rain, hours 9 and 15 give 20 * 2880 plus the
// flag instead, so flag 3 gives 57603.
TEST_F(TimeOfDayTest, ColouringFollowsTheHourAndTheRain)
{
    struct Case {
        const char* name;
        int32_t hour, remaining, rain;
        int32_t time;
    } cases[] = {
        {"midday", 12, 2880, 0, 13 * 2880 - 2880},
        {"one tick into 15:00", 15, 2879, 0, 16 * 2880 - 2879},
        {"rainy afternoon: just past 20:00", 15, 2000, 1, 20 * 2880 + 1},
        {"rain at 9", 9, 100, 3, 20 * 2880 + 3},
        {"rain at 8 changes nothing", 8, 100, 1, 9 * 2880 - 100},
        {"rain at 19 changes nothing", 19, 100, 1, 20 * 2880 - 100},
    };
    for (const Case& c : cases) {
        m_time.m_hour = c.hour;
        m_time.m_remaining = c.remaining;
        RainFlag() = c.rain;
        Colourings().clear();
        m_time.Update();
        ASSERT_EQ(Colourings().size(), 1u) << c.name;
        EXPECT_EQ(Colourings()[0], std::make_pair(c.time, 0)) << c.name;
    }
}

TEST_F(TimeOfDayTest, StoppedTimeStillCountsAndColours)
{
    m_time.m_hour = 7;
    // With one tick left, a running clock would turn the hour on the first of the five updates.
    m_time.m_remaining = 1;
    m_time.m_stopped = 1;
    EXPECT_TRUE(UpdateAndTakeEvents(5).empty());
    EXPECT_EQ(m_time.m_pulseCount, 5);
    EXPECT_EQ(m_time.m_hour, 7);
    EXPECT_EQ(m_time.m_remaining, 1);
    EXPECT_EQ(Colourings().size(), 5u);
}

// EndHour cuts the hour down to its last tick; a second call changes nothing more.
TEST_F(TimeOfDayTest, EndHourAndTheTwilightWindows)
{
    m_time.m_remaining = 1000;
    EXPECT_EQ(m_time.EndHour(), 1);
    EXPECT_EQ(m_time.m_remaining, 1);
    EXPECT_EQ(m_time.EndHour(), 1);
    EXPECT_EQ(m_time.m_remaining, 1);

    static std::vector<float> windows;
    windows.clear();
    g_TimeOfDayLinks.setTwilightWindows = [](int32_t dawnStart, int32_t dawnEnd, float dawnFactor,
                                             int32_t duskStart, int32_t duskEnd, float duskFactor, int32_t b,
                                             float inverseB, int32_t c, float inverseC) {
        windows = {float(dawnStart), float(dawnEnd), dawnFactor, float(duskStart), float(duskEnd),
                   duskFactor,       float(b),        inverseB,   float(c),         inverseC};
    };
    // At 10 ticks per hour, hours 8 to 9 and 20 to 21 become 80 to 90 and 200 to 210, with 1/10 as
    // factor. The 3 and 4 passed come out as 4 and 5, each with its inverse. The call also
    // restarts m_remaining at a full hour.
    m_time.SetTicksPerHour(10, 3, 4);
    EXPECT_EQ(windows, (std::vector<float>{80, 90, 0.1f, 200, 210, 0.1f, 4, 0.25f, 5, 0.2f}));
    EXPECT_EQ(m_time.m_ticksPerHour, 10);
    EXPECT_EQ(m_time.m_remaining, 10);
}

TEST_F(TimeOfDayTest, StartOfTheGameIsElevenOClock)
{
    // The loading order's steps: ticks per hour, then hour 10 with one tick left.
    g_TimeOfDay = new CTimeOfDay;
    // Has to come before the fields are set, as it resets m_remaining to a full hour.
    g_TimeOfDay->SetTicksPerHour(2880, 120, 120);
    g_TimeOfDay->m_hour = 10;
    g_TimeOfDay->m_remaining = 1;
    g_TimeOfDay->Update();
    EXPECT_EQ(g_TimeOfDay->m_hour, 11);
    EXPECT_EQ(g_ZandreEvents.Events(),
              (std::vector<TStoryEvent>{{EStoryEvent::kHour, 11}, {EStoryEvent::kHalfHour, 22}}));
}

TEST_F(TimeOfDayTest, SaveBlockRoundTrip)
{
    m_time = CTimeOfDay{};
    // The values all differ, so fields swapped between Save and Load would show.
    m_time.m_pulseCount = 123456;
    m_time.m_remaining = 17;
    m_time.m_day = 364;
    m_time.m_hour = 22;
    m_time.m_ticksPerHour = 2880;
    m_time.m_stopped = 1;
    FILE* file = std::fopen("time.bin", "wb+");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    m_time.Save(stream);
    EXPECT_EQ(std::ftell(file), kTimeOfDaySaveBytes);
    // C requires a reposition between writing to a stream and reading from it.
    std::rewind(file);
    CTimeOfDay loaded;
    ASSERT_TRUE(loaded.Load(stream));
    EXPECT_EQ(loaded.m_pulseCount, 123456);
    EXPECT_EQ(loaded.m_remaining, 17);
    EXPECT_EQ(loaded.m_day, 364);
    EXPECT_EQ(loaded.m_hour, 22);
    EXPECT_EQ(loaded.m_ticksPerHour, 2880);
    EXPECT_EQ(loaded.m_stopped, 1);
    CTimeOfDay untouched;
    // The file's single block is used up, so this Load has to fail and leave the new clock's zero.
    EXPECT_FALSE(untouched.Load(stream));
    EXPECT_EQ(untouched.m_ticksPerHour, 0);
    std::fclose(file);
}

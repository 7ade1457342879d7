/*
 * Checks four small services that do not depend on each other: the random numbers and their table,
 * the profiler's statistics and texts, the key names, and the processor query. The random table
 * and the profiler keep state between calls, so the order of calls in their tests matters.
 */
#include "core/KeyNames.h"
#include "core/Processor.h"
#include "core/Profiler.h"
#include "core/RandomTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(RandomTable, FollowsTheRuntimeSequence)
{
    SeedRand(1);
    EXPECT_EQ(Rand(), 41);
    EXPECT_EQ(Rand(), 18467);
    EXPECT_EQ(Rand(), 6334);

    InitRandomTable();
    // The table starts with 41, yet the first call gives the second entry: the index moves on
    // before it is read.
    EXPECT_EQ(NextTableRandom(), 18467);
    EXPECT_EQ(NextTableRandom(), 6334);
    // Makes 1,021 calls, which with the two above comes to 1,023.
    for (int i = 3; i < 1024; ++i)
        NextTableRandom();
    EXPECT_EQ(NextTableRandom(), 41); // the 1,024th call wraps to table[0]
    EXPECT_EQ(NextTableRandom(), 18467);
}

TEST(Profiler, SlotsAverageOverSamplesPlusOne)
{
    CProfiler profiler;
    profiler.AddSample(5, 100.0);
    const CProfiler::Slot& slot = profiler.GetSlot(5);
    // A fresh slot already counts one sample with an average of 0, so 100 gives (0 + 100) / 2 =
    // 50, and 40 more gives 140 / 3.
    EXPECT_DOUBLE_EQ(slot.average, 50.0);
    EXPECT_DOUBLE_EQ(slot.samples, 2.0);
    EXPECT_DOUBLE_EQ(slot.minimum, 100.0);
    EXPECT_DOUBLE_EQ(slot.maximum, 100.0);
    profiler.AddSample(5, 40.0);
    EXPECT_DOUBLE_EQ(slot.average, 140.0 / 3);
    EXPECT_DOUBLE_EQ(slot.minimum, 40.0);
    EXPECT_DOUBLE_EQ(slot.maximum, 100.0);

    profiler.BeginSample(9);
    profiler.EndSample(9);
    EXPECT_GE(profiler.GetSlot(9).minimum, 0.0);
    EXPECT_DOUBLE_EQ(profiler.GetSlot(9).samples, 2.0);

    profiler.ResetSlot(5);
    EXPECT_DOUBLE_EQ(slot.average, 0.0);
    EXPECT_DOUBLE_EQ(slot.samples, 1.0);
    profiler.Report();
    // Report also resets the slots, so slot 9 is back at its starting count of 1.
    EXPECT_DOUBLE_EQ(profiler.GetSlot(9).samples, 1.0);
}

TEST(Profiler, FormatsInMilliseconds)
{
    CProfiler profiler;
    char text[128];
    profiler.FormatAverage(7, text);
    EXPECT_STREQ(text, "7 takes 0 ms on average");
    profiler.FormatSamples(7, text);
    EXPECT_STREQ(text, "1 samples taken of 7");
    profiler.FormatMinimum(7, text);
    // An unused slot has 2147483647 ticks as its minimum, so that the first sample replaces it.
    double ms = 2147483647.0 / double(profiler.GetFrequency()) * 1000.0;
    char expected[128];
    std::snprintf(expected, sizeof expected, "7 takes minimally %.20g ms ", ms);
    EXPECT_STREQ(text, expected);
    profiler.FormatMaximum(7, text);
    EXPECT_EQ(std::string(text).rfind("7 takes maximally -", 0), 0u);
    EXPECT_EQ(std::string(text).back(), ' ');
}

TEST(KeyNames, NamesAndCodes)
{
    EXPECT_STREQ(GetKeyName(0x6F), "num_div");
    EXPECT_STREQ(GetKeyName(0x41), "-");
    EXPECT_STREQ(GetKeyName(0x26), "uparrow");
    EXPECT_EQ(GetKeyCode("f5"), 0x74);
    EXPECT_EQ(GetKeyCode("F5"), 0x74);
    EXPECT_EQ(GetKeyCode("f13"), 0);
    EXPECT_EQ(GetKeyCode(nullptr), 0);
    // Codes without a name share "-" and are skipped; a name used for two codes would fail here.
    for (int code = 0; code < 256; ++code) {
        const char* name = GetKeyName(code);
        if (std::string(name) != "-") {
            EXPECT_EQ(GetKeyCode(name), code) << name;
        }
    }
}

TEST(Processor, MmxOnX86)
{
#if defined(__x86_64__)
    // MMX is part of x86-64, so this holds on any such processor.
    EXPECT_TRUE(HasMMX());
#endif
}

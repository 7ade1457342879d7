// The story timers and counters: when a timer's event comes, how the slots
// are reused and grown, counters by name in any case, and both stores across
// a save.
#include "story/ZanTimers.h"

#include "core/SaveStream.h"
#include "core/StoryEvents.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exercises the story's timer and counter stores through their public calls, and through temporary
// files for saves. Timers report by raising events in the global queue g_ZandreEvents, which the
// fixture clears around each test. Fired() turns the queue into names and empties it, so a check
// sees just the events since the last one. RoundTrip() saves one store, loads the same bytes into
// another and hands those bytes back, so a test can check the layout as well as the values.
class ZanTimersTest : public ::testing::Test {
protected:
    void SetUp() override { g_ZandreEvents.Clear(); }
    void TearDown() override { g_ZandreEvents.Clear(); }

    // The timer names raised so far, and the queue emptied.
    static std::vector<std::string> Fired()
    {
        // Names keep the order of the queue and their duplicates, so comparing the vector also
        // checks who fired first.
        std::vector<std::string> names;
        for (const TStoryEvent& event : g_ZandreEvents.Events()) {
            // EXPECT and not ASSERT: a fatal gtest assertion needs a function returning void.
            EXPECT_EQ(event.kind, EStoryEvent::kTimerEvent);
            names.push_back(event.text);
        }
        g_ZandreEvents.Clear();
        return names;
    }

    // Saves with `save`, rewinds, loads with `load`; the saved bytes.
    template <typename Save, typename Load>
    static std::vector<uint8_t> RoundTrip(Save save, Load load)
    {
        // tmpfile opens an empty binary file for writing and reading, which goes away when closed.
        FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        save(stream);
        const long size = std::ftell(file);
        // ftell gives -1 on failure; without the clamp that would become a huge size_t.
        std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
        // C asks for a repositioning between writing and reading one stream; this also goes back
        // to the first byte.
        std::rewind(file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        // The fread above left the position at the end, and the load has to start at the first
        // saved byte.
        std::rewind(file);
        load(stream);
        EXPECT_EQ(std::ftell(file), size) << "the load reads the whole block";
        std::fclose(file);
        return bytes;
    }
};

// A count of n, from 0 up, fires on tick n + 1: with 3, three ticks bring it to 0 in silence and
// the fourth raises the event.
TEST_F(ZanTimersTest, ATimerFiresOnTheTickAfterItReachedZero)
{
    struct TTimerCase {
        int32_t ticks;
        int32_t firesOnTick;
    };
    // A count below 0 counts as 0: the timer fires and frees its slot.
    for (const TTimerCase& c :
         {TTimerCase{3, 4}, TTimerCase{0, 1}, TTimerCase{1, 2}, TTimerCase{-1, 1}, TTimerCase{-25, 1}}) {
        SCOPED_TRACE(c.ticks);
        CZanTimers timers;
        timers.Add("bell", c.ticks);
        EXPECT_TRUE(timers.AnyRunning());
        // Covers the silent ticks before the event; for firesOnTick 1 it does not run at all.
        for (int32_t tick = 1; tick < c.firesOnTick; ++tick) {
            timers.Tick();
            EXPECT_TRUE(Fired().empty()) << "tick " << tick;
        }
        timers.Tick();
        EXPECT_EQ(Fired(), std::vector<std::string>{"bell"});
        EXPECT_FALSE(timers.AnyRunning());
        // -1 marks a free slot, which AnyRunning() does not count.
        EXPECT_EQ(timers.Slot(0).ticks, -1);
        timers.Tick();
        EXPECT_TRUE(Fired().empty()) << "a free slot fires no more";
    }
}

TEST_F(ZanTimersTest, SlotsAreReusedInOrderAndGrownByThirtyTwo)
{
    CZanTimers timers;
    timers.Add("a", 0);
    // The first timer already brings a whole block of 32 slots.
    EXPECT_EQ(timers.Count(), 32);
    timers.Add("b", 5);
    timers.Add("a", 0);
    // Slots 0 and 2 stand at 0 and fire; slot 1 goes from 5 to 4 and runs on between them.
    timers.Tick();
    // Two timers of one name are two timers.
    EXPECT_EQ(Fired(), (std::vector<std::string>{"a", "a"}));
    // Slot 0 is taken again; the other free slot stays free.
    timers.Add("c", 9);
    EXPECT_EQ(timers.Slot(0).name, "c");
    EXPECT_EQ(timers.Slot(2).ticks, -1);
    EXPECT_EQ(timers.Slot(2).name, "a") << "a free slot keeps its name until reused";
    timers.Add("slot 2", 100);
    EXPECT_EQ(timers.Slot(2).name, "slot 2");
    // Slots 0 to 2 hold "c", "b" and "slot 2", so these 29 timers fill the block exactly, without
    // growth.
    for (int32_t i = 3; i < 32; ++i)
        timers.Add("filler", 100);
    EXPECT_EQ(timers.Count(), 32);
    EXPECT_EQ(timers.Slot(31).name, "filler");
    // No slot is free now: the store grows by 32 more, and the new timer takes the first of them.
    timers.Add("33rd", 100);
    EXPECT_EQ(timers.Count(), 64);
    EXPECT_EQ(timers.Slot(32).name, "33rd");
    EXPECT_EQ(timers.Slot(33).ticks, -1);
}

TEST_F(ZanTimersTest, TimersSurviveASaveWithTheirFreeSlotsInPlace)
{
    CZanTimers timers;
    // "first" fires on the one tick below and leaves a free slot that still has its name; "second"
    // goes from 7 to 6.
    timers.Add("first", 0);
    timers.Add("second", 7);
    timers.Tick();
    EXPECT_EQ(Fired(), std::vector<std::string>{"first"});
    CZanTimers loaded;
    // Must be gone after the load, which replaces what the store held.
    loaded.Add("replaced", 1);
    const std::vector<uint8_t> bytes =
        RoundTrip([&](TSaveStream& s) { timers.Save(s); }, [&](TSaveStream& s) { loaded.Load(s); });
    // Count, then per slot its ticks and its name ("first" with its NUL).
    ASSERT_GE(bytes.size(), 18u);
    // 4 bytes of count, 4 of ticks, 4 of name length and 6 of name make 18. Integers are
    // little-endian, so the free slot's -1 reads as four 0xFF.
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 18);
    EXPECT_EQ(head, (std::vector<uint8_t>{32, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0, 'f', 'i', 'r', 's', 't', 0}));
    ASSERT_EQ(loaded.Count(), 32);
    EXPECT_EQ(loaded.Slot(0).ticks, -1);
    EXPECT_EQ(loaded.Slot(0).name, "first");
    EXPECT_EQ(loaded.Slot(1).ticks, 6);
    EXPECT_EQ(loaded.Slot(1).name, "second");
    EXPECT_EQ(loaded.Slot(2).ticks, -1);
    // The loaded store runs on: the free slot is taken first.
    loaded.Add("third", 0);
    EXPECT_EQ(loaded.Slot(0).name, "third");
    // "third" fires on the first tick; "second" was loaded with 6, so it needs all seven.
    for (int32_t tick = 0; tick < 7; ++tick)
        loaded.Tick();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"third", "second"}));

    // A damaged slot below -1 runs out at the next tick instead of holding
    // the store running for ever.
    CZanTimers damaged;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    // A block written by hand: one slot, its ticks, its name, in the order Load() reads them.
    stream.WriteValue(int32_t(1));
    stream.WriteValue(int32_t(-7));
    stream.WriteString("stuck");
    std::rewind(file);
    damaged.Load(stream);
    std::fclose(file);
    // Only -1 means free, so -7 counts as running until the next tick.
    EXPECT_TRUE(damaged.AnyRunning());
    damaged.Tick();
    EXPECT_EQ(Fired(), std::vector<std::string>{"stuck"});
    EXPECT_FALSE(damaged.AnyRunning());

    // An empty store saves its zero count and loads empty.
    CZanTimers empty;
    // `loaded` still holds its 32 slots, so a zero count has to empty it.
    RoundTrip([&](TSaveStream& s) { empty.Save(s); }, [&](TSaveStream& s) { loaded.Load(s); });
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_FALSE(loaded.AnyRunning());
}

TEST_F(ZanTimersTest, CountersAreFoundInAnyCaseAndOnlySetCreatesThem)
{
    CZanCounters counters;
    counters.Add("Gold", 5);
    counters.Subtract("Gold", 5);
    EXPECT_EQ(counters.Count(), 0) << "add and subtract create nothing";
    EXPECT_EQ(counters.Get("Gold"), 0);
    counters.Set("Gold", 10);
    counters.Add("GOLD", 4);
    counters.Subtract("gold", 1);
    // 10 + 4 - 1 = 13, reached through four spellings of one name.
    EXPECT_EQ(counters.Get("gOLD"), 13);
    counters.Set("gold", 2);
    EXPECT_EQ(counters.Count(), 1) << "set finds the name in any case";
    EXPECT_EQ(counters.Get("Gold"), 2);
    EXPECT_EQ(counters.Get("silver"), 0);
    // 32 new names beside "Gold" give 33 counters.
    for (int32_t i = 0; i < 32; ++i)
        counters.Set(("c" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(counters.Count(), 33);
    EXPECT_EQ(counters.Get("C31"), 31);
}

TEST_F(ZanTimersTest, CountersSurviveASave)
{
    CZanCounters counters;
    counters.Set("Gold", -3);
    counters.Set("Keys", 2);
    CZanCounters loaded;
    loaded.Set("stale", 1);
    const std::vector<uint8_t> bytes =
        RoundTrip([&](TSaveStream& s) { counters.Save(s); }, [&](TSaveStream& s) { loaded.Load(s); });
    // 4 bytes of count, 4 of value, 4 of name length and 5 for "Gold" with its NUL make 17; -3 is
    // FD FF FF FF.
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 17);
    EXPECT_EQ(head, (std::vector<uint8_t>{2, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 'G', 'o', 'l', 'd', 0}));
    EXPECT_EQ(loaded.Count(), 2);
    // A load makes room for exactly the saved counters.
    EXPECT_EQ(loaded.Capacity(), 2);
    EXPECT_EQ(loaded.Get("gold"), -3);
    EXPECT_EQ(loaded.Get("keys"), 2);
    EXPECT_EQ(loaded.Get("stale"), 0);
}

// A counter saved without a name (length 0) is written back the same.
TEST_F(ZanTimersTest, ACounterWithoutANameComesBackTheSame)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    stream.WriteValue(int32_t(2));
    stream.WriteValue(int32_t(7));
    stream.WriteString(nullptr);
    stream.WriteValue(int32_t(9));
    stream.WriteString("Keys");
    // Runs while the position is still at the end of the writing, which is how ftell gives the
    // length; the rewind has to come after it.
    const std::vector<uint8_t> written = [&] {
        std::vector<uint8_t> bytes(size_t(std::ftell(file)));
        std::rewind(file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        return bytes;
    }();
    std::rewind(file);
    CZanCounters loaded;
    loaded.Load(stream);
    std::fclose(file);
    EXPECT_EQ(loaded.Count(), 2);
    // The nameless counter in front is kept and does not disturb the search by name.
    EXPECT_EQ(loaded.Get("keys"), 9);
    CZanCounters again;
    const std::vector<uint8_t> bytes =
        RoundTrip([&](TSaveStream& s) { loaded.Save(s); }, [&](TSaveStream& s) { again.Load(s); });
    EXPECT_EQ(bytes, written);
}

TEST_F(ZanTimersTest, ADamagedCountStopsTheLoad)
{
    // One count below zero and one far too large, with no data behind either.
    for (int32_t count : {-1, 1000000}) {
        SCOPED_TRACE(count);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        stream.WriteValue(count);
        std::rewind(file);
        CZanCounters counters;
        CZanTimers timers;
        EXPECT_TRUE(CatchFatal([&] { counters.Load(stream); }).raised);
        // Both stores read the same four bytes, so the file goes back to its start between them.
        std::rewind(file);
        EXPECT_TRUE(CatchFatal([&] { timers.Load(stream); }).raised);
        std::fclose(file);
    }
}

} // namespace

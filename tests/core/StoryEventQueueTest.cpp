// The story event queue: raised events go out once per flush in the order
// raised, as the story's (id, list) pairs; events raised while a flush runs
// go out in the same flush; the room grows 32 entries at a time; a clear
// drops what is unsent.
#include "core/Hook.h"
#include "core/StoryEvents.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One delivery as the story side sees it: the event id and a copy of its argument list, so that a
// test can look at the arguments after the flush has returned.
struct TDeliveredEvent {
    uint32_t id;
    std::vector<TZanArgument> args;
};
// Points at the running fixture's m_delivered. The deliver lambdas capture nothing, so they reach
// the test's vector through this global; it is null between tests.
std::vector<TDeliveredEvent>* g_deliveredEvents = nullptr;

class StoryEventQueueTest : public ::testing::Test {
protected:
    // Starts from an empty queue without room and puts a recording handler in place of the
    // delivery. A test that needs a handler which raises events itself sets deliver again
    // afterwards.
    void SetUp() override
    {
        g_ZandreEvents.Clear();
        g_deliveredEvents = &m_delivered;
        g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc& args) {
            TDeliveredEvent event{id, {}};
            for (int i = 0; i < args.Count(); ++i)
                event.args.push_back(args[i]);
            g_deliveredEvents->push_back(std::move(event));
        };
    }
    void TearDown() override
    {
        // The queue is emptied before the pointer goes, because the recording handler writes
        // through g_deliveredEvents without a null check and m_delivered dies with the fixture.
        g_ZandreEvents.Clear();
        g_deliveredEvents = nullptr;
    }

    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const TDeliveredEvent& event : m_delivered)
            ids.push_back(event.id);
        return ids;
    }

    // Being a member, it is constructed before SetUp changes the hooks and destroyed after
    // TearDown has run.
    CHookSnapshot m_hooks;
    std::vector<TDeliveredEvent> m_delivered;
};

TEST_F(StoryEventQueueTest, EventsGoOutInRaiseOrderAsTheStorysLists)
{
    // Four raises of four kinds, so that a wrong order shows up in the ids: the hour is (12, 4),
    // the region (4, 1), the taken object (4, 22) and the last one (10, 1).
    RaiseHourEvent(7);
    RaiseNpcEnteredRegionEvent(3, 2);
    RaiseNpcObjectTakenEvent(1, 2, 40, 250);
    RaiseModule10Event1(11, 12);
    EXPECT_TRUE(m_delivered.empty()) << "nothing goes out before the flush";
    g_ZandreEvents.Flush();
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{ZandreEventId(12, 4), ZandreEventId(4, 1), ZandreEventId(4, 22),
                                            ZandreEventId(10, 1)}));
    // Worked out, the id of (4, 1) is 0x100014: 4 in the lowest four bits, the event number 1 from
    // bit 4 on, and the field 1 at bit 20.
    EXPECT_EQ(ZandreEventId(4, 1), (1u << 20) | (1u << 4) | 4u) << "events carry field 1";
    const auto& hour = m_delivered[0].args;
    ASSERT_EQ(hour.size(), 2u);
    EXPECT_EQ(hour[0].type, kZanGame);
    // The game argument carries the plain number 12, the same as the first half of its event id,
    // while the npc, region and object arguments below carry handles.
    EXPECT_EQ(hour[0].value, 12);
    EXPECT_EQ(hour[1].type, kZanInt);
    EXPECT_EQ(hour[1].value, 7);
    const auto& region = m_delivered[1].args;
    ASSERT_EQ(region.size(), 2u);
    EXPECT_EQ(region[0].type, kZanNpc);
    EXPECT_EQ(region[0].value, int32_t(ZandreHandle(kZanNpc, 3)));
    EXPECT_EQ(region[1].type, kZanRegion);
    EXPECT_EQ(region[1].value, int32_t(ZandreHandle(kZanRegion, 2)));
    const auto& taken = m_delivered[2].args;
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[2].type, kZanObject);
    EXPECT_EQ(taken[2].value, int32_t(ZandreHandle(kZanObject, 40)));
    // The amount goes out as the plain number passed to the raise, unlike the object before it,
    // which is turned into a handle.
    EXPECT_EQ(taken[3].value, 250);
    EXPECT_EQ(m_delivered[3].args[0].type, kZanObjectClass);
    // The queue is empty after the flush: a second one sends nothing.
    m_delivered.clear();
    g_ZandreEvents.Flush();
    EXPECT_TRUE(m_delivered.empty());
}

TEST_F(StoryEventQueueTest, AStoryObjectPutIntoAnInventoryGoesOutAsObjectEventTen)
{
    RaiseObjectEvent10(44);
    g_ZandreEvents.Flush();
    ASSERT_EQ(Ids(), std::vector<uint32_t>{ZandreEventId(5, 10)});
    ASSERT_EQ(m_delivered[0].args.size(), 1u);
    EXPECT_EQ(m_delivered[0].args[0].type, kZanObject);
    EXPECT_EQ(m_delivered[0].args[0].value, int32_t(ZandreHandle(kZanObject, 44)));
}

TEST_F(StoryEventQueueTest, ADeathSendsTheKillerThenTheVictimAlone)
{
    // One call queues two events: (4, 8) with the victim and the killer, then (4, 39) with the
    // victim alone. The killer -1 stands for nobody.
    RaiseNpcDiedEvents(5, -1);
    g_ZandreEvents.Flush();
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{ZandreEventId(4, 8), ZandreEventId(4, 39)}));
    ASSERT_EQ(m_delivered[0].args.size(), 2u);
    EXPECT_EQ(m_delivered[0].args[1].value, int32_t(ZandreHandle(kZanNpc, 0xFFFF))) << "no killer";
    // The index -1 is cut to 16 bits before it goes into the handle: 0xFFFF moved up four bits,
    // with the npc type 4 below it, gives 0xFFFF4 and not a negative number.
    EXPECT_EQ(uint32_t(m_delivered[0].args[1].value), 0xFFFF4u);
    ASSERT_EQ(m_delivered[1].args.size(), 1u);
    EXPECT_EQ(m_delivered[1].args[0].value, int32_t(ZandreHandle(kZanNpc, 5)));
}

TEST_F(StoryEventQueueTest, TextsAndAmountsOfTheirEvents)
{
    RaiseGameEvent7("ring the bell");
    // Both forms of this call send event (4, 23) with four arguments. The form with three
    // parameters names one npc, and the event repeats it as its second argument; the form with
    // four takes both npcs and here an amount of 0, which goes out as 1.
    RaiseNpcItemTakenEvent(4, 6, 773, 0);
    RaiseNpcItemTakenEvent(2, 773, 9);
    // Frame 4321 has no name. The event is still sent, with an empty string, and the npc name
    // given here turns up in the message that reports the frame.
    RaiseNpcScriptFrameEvent(6, 4321, "Gorth");
    g_ZandreEvents.Flush();
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{ZandreEventId(12, 7), ZandreEventId(4, 23), ZandreEventId(4, 23),
                                            ZandreEventId(4, 4)}));
    EXPECT_EQ(m_delivered[3].args[1].type, kZanString);
    EXPECT_EQ(m_delivered[3].args[1].text, "") << "a frame without a name goes out without text";
    EXPECT_EQ(ShownBoxTexts(true).back(), "Unknown script frame 4321 for npc Gorth");
    EXPECT_EQ(m_delivered[0].args[1].type, kZanString);
    EXPECT_EQ(m_delivered[0].args[1].text, "ring the bell");
    EXPECT_EQ(m_delivered[1].args[3].value, 1) << "an amount of 0 counts as 1";
    EXPECT_EQ(m_delivered[2].args[1].value, int32_t(ZandreHandle(kZanNpc, 2))) << "a thief's victim twice";
    EXPECT_EQ(m_delivered[2].args[3].value, 9);
}

TEST_F(StoryEventQueueTest, EventsRaisedDuringAFlushGoOutInTheSameFlush)
{
    // This handler records the id alone. It raises its forty events from inside the delivery of
    // the first one, so the queue's storage has to grow past 32 entries while the flush is walking
    // it.
    g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc& args) {
        g_deliveredEvents->push_back({id, {}});
        // The first event's handler raises two more, one of them with a
        // queue that has to grow under the running flush.
        if (id == ZandreEventId(12, 1) && args[1].value == 1)
            for (int i = 0; i < 40; ++i)
                RaiseHourEvent(i % 24);
    };
    RaiseGameStartedEvent(1);
    RaiseHalfHourEvent(3);
    g_ZandreEvents.Flush();
    // Two events queued beforehand plus the forty raised by the handler. A flush that fixed its
    // end when it started would stop at 2.
    ASSERT_EQ(m_delivered.size(), 42u);
    EXPECT_EQ(m_delivered[0].id, ZandreEventId(12, 1));
    EXPECT_EQ(m_delivered[1].id, ZandreEventId(12, 5)) << "queued before the handler ran";
    // The late events line up behind everything queued earlier, so the hours start at index 2,
    // after the half hour.
    for (size_t i = 2; i < m_delivered.size(); ++i)
        EXPECT_EQ(m_delivered[i].id, ZandreEventId(12, 4));
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
}

TEST_F(StoryEventQueueTest, TheThirtyThirdEventGrowsTheRoomTo64)
{
    // The Clear in SetUp leaves no room at all; the first raise makes the first 32 entries.
    EXPECT_EQ(g_ZandreEvents.Capacity(), 0);
    RaiseHourEvent(1);
    EXPECT_EQ(g_ZandreEvents.Capacity(), 32);
    // Starts at 1 because one event is queued already: 1 + 31 fills the 32 entries exactly, and
    // the next raise is the one that must grow the room.
    for (int i = 1; i < 32; ++i)
        RaiseHourEvent(1);
    EXPECT_EQ(g_ZandreEvents.Capacity(), 32);
    RaiseHourEvent(1);
    EXPECT_EQ(g_ZandreEvents.Capacity(), 64);
    g_ZandreEvents.Flush();
    EXPECT_EQ(m_delivered.size(), 33u);
    EXPECT_EQ(g_ZandreEvents.Capacity(), 64) << "the room stays for the next tick";
}

// What the queue reported of cascades it cut: (event id, raising place,
// deliveries, dropped).
struct TCutCascade {
    uint32_t id;
    int32_t place;
    int32_t deliveries;
    int32_t dropped;
    // Lets EXPECT_EQ compare whole vectors of reports, so one check covers both their number and
    // their contents.
    bool operator==(const TCutCascade&) const = default;
};
std::vector<TCutCascade>* g_cutCascades = nullptr;
// What the raisingPlace hook answers. A test sets it before raising, to see which place ends up in
// the report.
int32_t g_raisingPlace = 0;

// Adds the two hooks that the limits use, one that tells the raising place and one that takes the
// report of a cut. The base SetUp runs first and the base TearDown last, so the recording handler
// is there throughout.
class StoryEventBoundTest : public StoryEventQueueTest {
protected:
    void SetUp() override
    {
        StoryEventQueueTest::SetUp();
        g_cutCascades = &m_cut;
        g_raisingPlace = 0;
        g_StoryEventHooks.raisingPlace = [] { return g_raisingPlace; };
        g_StoryEventHooks.cascadeCut = [](uint32_t id, int32_t place, int32_t deliveries, int32_t dropped) {
            g_cutCascades->push_back({id, place, deliveries, dropped});
        };
    }
    void TearDown() override
    {
        g_cutCascades = nullptr;
        StoryEventQueueTest::TearDown();
    }

    std::vector<TCutCascade> m_cut;
};

// A handler that makes the game raise its own event again (an echo of an
// echo) would keep one flush going for ever: its cascade stops with a
// report, and what the game raised meanwhile still goes out.
TEST_F(StoryEventBoundTest, AnEventThatRaisesItselfStopsWithAReport)
{
    // With 1 the event echoes itself as a chain; with 2 each delivery raises two more, so the
    // backlog grows as the flush runs. The same limit and the same report must come out of both.
    for (const int fanOut : {1, 2}) {
        SCOPED_TRACE(fanOut);
        m_delivered.clear();
        m_cut.clear();
        // Static because the handler captures nothing and could not use the loop variable; it is
        // set again on each round.
        static int s_fanOut;
        s_fanOut = fanOut;
        g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc&) {
            g_deliveredEvents->push_back({id, {}});
            if (id == ZandreEventId(12, 7)) {
                g_raisingPlace = 31;
                for (int i = 0; i < s_fanOut; ++i)
                    RaiseGameEvent7("again");
            }
        };
        RaiseGameEvent7("first");
        // Queued right behind the first event and ahead of its echoes, so it must arrive at index
        // 1 however long the cascade runs.
        RaiseHourEvent(3);
        g_ZandreEvents.Flush();
        EXPECT_TRUE(g_ZandreEvents.IsEmpty()) << "the runaway's events are dropped";
        // The cascade's share, in which the first event counts too, plus the one hour event that
        // has a cause of its own.
        ASSERT_EQ(m_delivered.size(), size_t(CZandreEventQueue::kMaxCascadeDeliveries) + 1);
        EXPECT_EQ(m_delivered[1].id, ZandreEventId(12, 4)) << "the hour, raised by the game, went out";
        // Exactly one report, naming the place 31 that was set when the echo was raised, not the 0
        // in force for the first event.
        EXPECT_EQ(m_cut, (std::vector<TCutCascade>{
                             {ZandreEventId(12, 7), 31, CZandreEventQueue::kMaxCascadeDeliveries, 1}}));
        // The next tick runs as usual.
        m_delivered.clear();
        g_raisingPlace = 0;
        RaiseHourEvent(4);
        g_ZandreEvents.Flush();
        EXPECT_EQ(Ids(), std::vector<uint32_t>{ZandreEventId(12, 4)});
        EXPECT_EQ(m_cut.size(), 1u);
    }
}

// Many events of one cause are no loop: a roll call over a large character
// list goes out whole.
TEST_F(StoryEventBoundTest, AWideCascadeGoesOutWhole)
{
    g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc&) {
        g_deliveredEvents->push_back({id, {}});
        // All 3000 events come from a single delivery and raise nothing themselves. Whatever stops
        // the echo above has to let these 3001 deliveries of one cause through.
        if (id == ZandreEventId(12, 1))
            for (int agent = 3000; agent > 0; --agent)
                RaiseNpcEvent14(agent - 1, 0);
    };
    RaiseGameStartedEvent(1);
    g_ZandreEvents.Flush();
    EXPECT_EQ(m_delivered.size(), 3001u);
    EXPECT_TRUE(m_cut.empty());
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
}

// One flush delivers a bounded number of events; the rest waits for the
// next pulse, in order, with a report.
TEST_F(StoryEventBoundTest, AFlushDeliversABoundedNumberAndTheRestWaits)
{
    const int32_t total = CZandreEventQueue::kMaxFlushDeliveries + 5;
    for (int32_t i = 0; i < total; ++i)
        RaiseHalfHourEvent(i);
    g_ZandreEvents.Flush();
    EXPECT_EQ(m_delivered.size(), size_t(CZandreEventQueue::kMaxFlushDeliveries));
    ASSERT_EQ(g_ZandreEvents.Events().size(), 5u);
    // The values count up from 0, so the first event left waiting carries the number of events
    // delivered: the flush stopped without skipping or repeating one.
    EXPECT_EQ(g_ZandreEvents.Events()[0].value, CZandreEventQueue::kMaxFlushDeliveries);
    // The dropped count of 0 sets this report apart from a cut cascade: the five remaining events
    // are postponed, not lost.
    EXPECT_EQ(m_cut, (std::vector<TCutCascade>{
                         {ZandreEventId(12, 5), 0, CZandreEventQueue::kMaxFlushDeliveries, 0}}));
    m_delivered.clear();
    g_ZandreEvents.Flush();
    ASSERT_EQ(m_delivered.size(), 5u);
    EXPECT_EQ(m_delivered[4].args[1].value, total - 1);
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
    // The second flush ends below the limit and adds no report.
    EXPECT_EQ(m_cut.size(), 1u);
}

TEST_F(StoryEventQueueTest, AClearDropsTheUnsentEventsAndTheRoom)
{
    RaiseGameStartedEvent(1);
    RaiseNpcScriptFrameEvent(2, 12345);
    g_ZandreEvents.Clear();
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
    // Unlike a flush, which keeps the room for the next tick, a clear gives it back.
    EXPECT_EQ(g_ZandreEvents.Capacity(), 0);
    g_ZandreEvents.Flush();
    EXPECT_TRUE(m_delivered.empty());
}

} // namespace

TEST_F(StoryEventQueueTest, ConversationEventsGoOutInPairsWithTheDialogFirst)
{
    // Each of these calls raises a pair: first the event that names the npcs, then the same news
    // without them. The ids are 1 and 4 for a set flag, 3 and 6 for a cleared one, 2 and 5 for the
    // end.
    RaiseDialogFlagSetEvents(12, 40, 0, 3);
    RaiseDialogFlagClearedEvents(12, 41, 0, 3);
    RaiseDialogEndEvents(12, 0, -1);
    g_ZandreEvents.Flush();
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{ZandreEventId(6, 1), ZandreEventId(6, 4), ZandreEventId(6, 3),
                                            ZandreEventId(6, 6), ZandreEventId(6, 2), ZandreEventId(6, 5)}));
    struct TCase {
        size_t event;
        // Pairs of argument type and plain index. The loop below builds the handle from them, so
        // an npc of -1 has to be listed as 0xFFFF.
        std::vector<std::pair<uint8_t, int32_t>> args;
    };
    const TCase cases[] = {
        {0, {{kZanDialog, 12}, {kZanDialogFlag, 40}, {kZanNpc, 0}, {kZanNpc, 3}}},
        {1, {{kZanDialog, 12}, {kZanDialogFlag, 40}}},
        {2, {{kZanDialog, 12}, {kZanDialogFlag, 41}, {kZanNpc, 0}, {kZanNpc, 3}}},
        {3, {{kZanDialog, 12}, {kZanDialogFlag, 41}}},
        {4, {{kZanDialog, 12}, {kZanNpc, 0}, {kZanNpc, 0xFFFF}}},
        {5, {{kZanDialog, 12}}},
    };
    for (const TCase& c : cases) {
        const auto& args = m_delivered[c.event].args;
        // Stops the test on a wrong count, since the loop below indexes the expected list with the
        // positions of the delivered one.
        ASSERT_EQ(args.size(), c.args.size()) << "event " << c.event;
        for (size_t i = 0; i < args.size(); ++i) {
            EXPECT_EQ(args[i].type, c.args[i].first) << "event " << c.event << " argument " << i;
            EXPECT_EQ(args[i].value, int32_t(ZandreHandle(c.args[i].first, c.args[i].second)))
                << "event " << c.event << " argument " << i;
        }
    }
}

// The quest log: the quest text file, the story's state calls, the three
// forms of "quest_log.000", the time stamps' text and the page's order and
// filter.
#include "core/TimeOfDay.h"
#include "core/Translator.h"
#include "menus/QuestLogMan.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// The day texts of the language table, as a translator would write them.
class QuestTexts {
public:
    // The formats are looked up in the global translator under group 10000, with a separate text
    // for each ending of the day number. The fixture must live as long as any stamp is formatted.
    QuestTexts()
    {
        auto group = std::make_unique<TTextGroup>();
        group->id = 10000;
        group->AddEntry(164, "%dth day, %02d:%02d", nullptr);
        group->AddEntry(165, "%dst day, %02d:%02d", nullptr);
        group->AddEntry(166, "%dnd day, %02d:%02d", nullptr);
        group->AddEntry(167, "%drd day, %02d:%02d", nullptr);
        g_Translator.groups.push_back(std::move(group));
    }
    // This empties the whole translator, not just the group added above.
    ~QuestTexts() { g_Translator.Clear(); }
};

// A head line holds the id, the parent's id or 0 for a quest, and 1 if a description follows the
// title. So 10 takes two lines after its head, while 11, a sub-entry of 10, and 20 take one each.
const char* const kQuestFile = "# quests\n"
                               "10 0 1\n"
                               "Find the well\n"
                               "The old well lies east.\n"
                               "11 10 0\n"
                               "Draw water\n"
                               "20 0 0\n"
                               "Meet the smith\n";

class QuestLogTest : public testing::Test {
protected:
    QuestLogTest()
    {
        // An hour of 600 ticks makes a minute 10 ticks, which the helper At relies on.
        m_time.m_ticksPerHour = 600;
        m_time.m_remaining = 600;
        g_TimeOfDay = &m_time;
        EXPECT_TRUE(m_log.ReadTexts(kQuestFile));
    }
    // The clock is a member of the fixture, so the global pointer must not outlive it.
    ~QuestLogTest() override { g_TimeOfDay = nullptr; }

    // Sets the clock that state changes are stamped with. For minute 30 the remaining ticks are
    // 290, which reads back as 59 - 290 * 60 / 600 = 30.
    void At(int day, int hour, int minute)
    {
        m_time.m_day = day;
        m_time.m_hour = hour;
        // minute = 59 - remaining * 60 / ticks per hour
        m_time.m_remaining = (59 - minute) * 10;
    }

    CTimeOfDay m_time;
    CQuestLogMan m_log;
    TempDir m_dir;
};

TEST_F(QuestLogTest, DayTextsFollowTheOrdinalOfTheDay)
{
    QuestTexts texts;
    struct Case {
        int day;
        int textId;
        const char* shown;
    } cases[] = {
        {0, 165, "1st day, 07:05"},  {10, 164, "11th day, 07:05"}, {11, 164, "12th day, 07:05"},
        {21, 166, "22nd day, 07:05"}, {12, 167, "13rd day, 07:05"}, {1, 166, "2nd day, 07:05"},
        {110, 165, "111st day, 07:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        // Days are stored from 0 but shown from 1, and the text is chosen by the shown number:
        // stored day 21 is passed as 22 and gives text 166.
        EXPECT_EQ(TGameTime::FormatTextId(c.day + 1), c.textId);
        EXPECT_EQ((TGameTime{c.day, 7, 5}.Format()), c.shown);
    }
    // A damaged save's last day shows as itself rather than overflow.
    EXPECT_EQ((TGameTime{INT32_MAX, 7, 5}.Format()), "2147483647rd day, 07:05");
}

TEST_F(QuestLogTest, TheTextFileMakesEntriesAndACutGroupStopsIt)
{
    // Only entries with parent 0 count as quests, here 10 and 20. Entry 11 is reached through its
    // parent.
    ASSERT_EQ(m_log.CountQuests(), 2);
    EXPECT_EQ(m_log.GetQuest(0)->title, "Find the well");
    EXPECT_EQ(m_log.GetQuest(0)->description, "The old well lies east.");
    EXPECT_EQ(m_log.GetQuest(1)->description, "");
    ASSERT_EQ(m_log.CountSubEntries(10), 1);
    EXPECT_EQ(m_log.GetSubEntry(10, 0)->title, "Draw water");
    EXPECT_EQ(m_log.FindEntry(11)->expanded, 1);

    CQuestLogMan cut;
    // The head announces a description that never comes. The entry is dropped as a whole, although
    // its title was read.
    EXPECT_FALSE(cut.ReadTexts("1 0 1\nTitle without its description\n"));
    EXPECT_EQ(cut.FindEntry(1), nullptr);
    // The second head has two numbers where three are needed.
    EXPECT_FALSE(cut.ReadTexts("1 0 0\nKept\n2 0\nHead too short\n"));
    EXPECT_NE(cut.FindEntry(1), nullptr) << "the entries made so far stay";
    // Id 1 is already in the log from the read before, and the new text must win.
    EXPECT_TRUE(cut.ReadTexts("1 0 0\nReplaced\n"));
    EXPECT_EQ(cut.FindEntry(1)->title, "Replaced");
}

TEST_F(QuestLogTest, StatesStampAndMarkAndASubEntryOpensItsQuest)
{
    // Entries start expanded, so the quest is closed first. Otherwise the reopening through its
    // sub-entry could not be seen.
    m_log.FindEntry(10)->expanded = 0;
    At(2, 9, 30);
    // State 1 is the activation: it marks the entry, stamps its start and opens the parent quest.
    EXPECT_TRUE(m_log.SetQuestState(11, 1));
    EXPECT_EQ(m_log.GetMarkedQuest(), 11);
    EXPECT_EQ(m_log.FindEntry(10)->expanded, 1);
    EXPECT_EQ(m_log.FindEntry(11)->started, (TGameTime{2, 9, 30}));
    At(3, 1, 0);
    EXPECT_TRUE(m_log.SetQuestState(11, 2));
    EXPECT_EQ(m_log.FindEntry(11)->started, (TGameTime{2, 9, 30})) << "only activation starts it";
    EXPECT_EQ(m_log.FindEntry(11)->changed, (TGameTime{3, 1, 0}));
    EXPECT_EQ(m_log.GetMarkedQuest(), 11);
    EXPECT_FALSE(m_log.SetQuestState(99, 1));
    EXPECT_FALSE(m_log.SetQuestFlag(99, 1));
    EXPECT_TRUE(m_log.SetQuestFlag(20, 7));
    EXPECT_EQ(m_log.FindEntry(20)->flag, 7);
}

TEST_F(QuestLogTest, SaveAndLoadCarryEveryEntryAndTheFilter)
{
    At(4, 13, 45);
    m_log.SetQuestState(10, 1);
    m_log.SetQuestState(20, 3);
    m_log.SetQuestFlag(20, 9);
    m_log.FindEntry(10)->expanded = 0;
    m_log.ToggleFilter();
    ASSERT_TRUE(m_log.Save("quest_log.000"));
    const Bytes bytes = ReadBinaryFile("quest_log.000");
    // The head is five letters and the filter byte. A record is an id of 4 bytes, 1 for expanded,
    // 4 for the state, 1 for the flag and six stamp numbers of 4 bytes, 34 in all, so three
    // records make 108 bytes.
    ASSERT_EQ(bytes.size(), 6u + 3 * 34);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "ML3ID");
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(Int32At(bytes, 6), 10);
    EXPECT_EQ(Int32At(bytes, 6 + 34), 11);
    EXPECT_EQ(Int32At(bytes, 6 + 68), 20);
    EXPECT_EQ(Int32At(bytes, 6 + 68 + 5), 3);
    EXPECT_EQ(bytes[6 + 68 + 9], 9);
    // The start stamp begins at byte 10 of a record as day, hour and minute.
    EXPECT_EQ(Int32At(bytes, 6 + 10), 4);
    EXPECT_EQ(Int32At(bytes, 6 + 14), 13);
    EXPECT_EQ(Int32At(bytes, 6 + 18), 45);

    CQuestLogMan other;
    ASSERT_TRUE(other.ReadTexts(kQuestFile));
    // The file holds state 0 for entry 11, so this value must not survive the load.
    other.SetQuestState(11, 2);
    ASSERT_TRUE(other.Load("quest_log.000"));
    EXPECT_EQ(other.GetFilter(), 1);
    EXPECT_EQ(other.FindEntry(10)->state, 1);
    EXPECT_EQ(other.FindEntry(10)->expanded, 0);
    EXPECT_EQ(other.FindEntry(10)->started, (TGameTime{4, 13, 45}));
    EXPECT_EQ(other.FindEntry(11)->state, 0) << "the running game's states are replaced";
    EXPECT_EQ(other.FindEntry(20)->flag, 9);
    ASSERT_TRUE(other.Save("again.000"));
    // Writing the loaded log again must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(ReadBinaryFile("again.000"), bytes);
}

TEST_F(QuestLogTest, OlderFormsLoadAndDamageIsRefused)
{
    // Without stamps a record has 10 bytes. With them, 5, 6, 7 are the start and 8, 9, 10 the last
    // change.
    auto record = [](Bytes& bytes, int32_t id, uint8_t expanded, int32_t state, uint8_t flag, bool stamps) {
        AppendInt32(bytes, id);
        bytes.push_back(expanded);
        AppendInt32(bytes, state);
        bytes.push_back(flag);
        if (stamps)
            for (int32_t value : {5, 6, 7, 8, 9, 10})
                AppendInt32(bytes, value);
    };
    Bytes ml2 = {'M', 'L', '2', 'I', 'D'};
    record(ml2, 20, 0, 2, 4, true);
    // The id is missing from the quest file, and the load must pass over it and still succeed.
    record(ml2, 77, 1, 1, 0, true); // no such quest now
    // The oldest form has no signature and begins with the first record's id.
    Bytes legacy;
    record(legacy, 20, 0, 3, 6, false);
    struct Case {
        const char* name;
        Bytes bytes;
        bool loads;
        int32_t state;
        TGameTime changed;
    } cases[] = {
        {"ML2ID", ml2, true, 2, {8, 9, 10}},
        {"legacy", legacy, true, 3, {1, 2, 3}},
        {"ML3ID cut in a record", Bytes{'M', 'L', '3', 'I', 'D', 0, 1, 2}, false, 0, {1, 2, 3}},
        {"legacy cut in a record", Bytes(legacy.begin(), legacy.end() - 1), false, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuestLogMan log;
        ASSERT_TRUE(log.ReadTexts(kQuestFile));
        // The filter is switched on so that a load that touches it shows. The cut ML3ID file holds
        // a filter byte of 0, and because the load is refused that byte must not be taken over.
        log.ToggleFilter();
        log.FindEntry(20)->changed = {1, 2, 3};
        // A form without stamps leaves the reset's: now.
        At(1, 2, 3);
        WriteBinaryFile("quest_log.000", c.bytes);
        EXPECT_EQ(log.Load("quest_log.000"), c.loads);
        EXPECT_EQ(log.GetFilter(), 1) << "the older forms keep the filter";
        EXPECT_EQ(log.FindEntry(20)->state, c.state);
        EXPECT_EQ(log.FindEntry(20)->changed, c.changed);
    }
    CQuestLogMan log;
    EXPECT_FALSE(log.Load("missing.000"));
}

} // namespace

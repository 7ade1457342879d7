// The monster log: its text groups and thumbnail index read from text
// fixtures, the story's setter, and the page's list on the sample layout:
// the kill counts' wording, the order of the kinds and the thumbnails.
#include "agents/AgentManager.h"
#include "core/Translator.h"
#include "graphics/PreparedString.h"
#include "gui/BMGui.h"
#include "menus/DiaryList.h"
#include "menus/MonsterLog.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleDiary.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file alternates head lines, a name and a number, with one text line each. The first spelling
// names the group, so "Rat 3" and "RAT 7" both land in group 0 with the texts numbered 3 and 7,
// and Ghoul becomes group 1.
TEST(MonsterLogMan, GroupsCollectTheirTextsByNameWithoutRegardToCase)
{
    CMonsterLogMan log;
    // The last two lines end in a carriage return and a line feed. Both must be stripped, or the
    // text compared below would carry a stray character.
    EXPECT_TRUE(log.ReadTexts("Rat 3\nFirst rat text\nGhoul 1\nA ghoul\nRAT 7\r\nSecond rat text\r\n"));
    ASSERT_EQ(log.GroupCount(), 2);
    EXPECT_EQ(log.Group(0)->name, "Rat");
    EXPECT_EQ(log.GroupId(0), -1);
    ASSERT_EQ(log.TextCount(0), 2);
    EXPECT_EQ(log.TextNumber(0, 0), 3);
    EXPECT_EQ(log.TextNumber(0, 1), 7);
    EXPECT_EQ(log.Group(0)->texts[1]->text, "Second rat text");
    EXPECT_EQ(log.FindGroupByName("ghoul"), 1);
    EXPECT_EQ(log.FindGroupByName("Bat"), -1);
}

TEST(MonsterLogMan, AMalformedHeadOrAMissingTextFailsAndKeepsWhatWasRead)
{
    struct TCase {
        const char* text;
        int groups;
    };
    // In the first case "nonumber" is a head without a number, after one good pair. In the second
    // the Ghoul head has no text line, so no group is made for it. In the third the empty first
    // line already counts as a bad head, so the good pair behind it is not reached.
    const TCase cases[] = {
        {"Rat 1\nA rat\nnonumber\nText\n", 1},
        {"Rat 1\nA rat\nGhoul 2\n", 1},
        {"\nRat 1\nA rat\n", 0},
        {"Rat x\nA rat\n", 0},
    };
    for (const TCase& c : cases) {
        CMonsterLogMan log;
        EXPECT_FALSE(log.ReadTexts(c.text)) << c.text;
        EXPECT_EQ(log.GroupCount(), c.groups) << c.text;
    }
}

TEST(MonsterLogMan, ThumbnailKeysAreLowerCaseAndALaterLineReplaces)
{
    CMonsterLogMan log;
    // Keys are folded to lower case while reading, so "Figure 4" and "FIGURE 9" share one key and
    // the later 9 wins.
    EXPECT_TRUE(log.ReadThumbnails("Figure 4\nrat 2\nFIGURE 9\n"));
    EXPECT_EQ(log.FindThumbnail("figure"), 9);
    EXPECT_EQ(log.FindThumbnail("rat"), 2);
    EXPECT_EQ(log.FindThumbnail("Rat"), -1) << "the caller passes the key in lower case";
    EXPECT_EQ(log.FindThumbnail("bat"), -1);
    EXPECT_FALSE(log.ReadThumbnails("bat\n"));
}

TEST(MonsterLogMan, TheStorySetsTheTextOfTheGroupWithItsIdOnly)
{
    CMonsterLogMan log;
    ASSERT_TRUE(log.ReadTexts("Rat 1\nA rat\n"));
    // No group has id 5 yet, and setting a text must not create one or fall back to the group from
    // the file.
    log.SetEntryText(5, "nobody");
    EXPECT_FALSE(log.Group(0)->hasStoryText) << "groups from the file have id -1";
    // The first call creates the group for id 5 and the second adds to it. The call by name finds
    // "Rat" despite the case, so there are two groups and not three.
    log.AddEntryById(5, 11);
    log.AddEntryById(5, 12);
    log.AddEntryByName("rat", 13);
    ASSERT_EQ(log.GroupCount(), 2);
    EXPECT_EQ(log.FindGroupById(5), 1);
    EXPECT_EQ(log.TextCount(1), 2);
    EXPECT_EQ(log.TextNumber(0, 1), 13);
    // Group 0 holds the numbers 1 and 13, so index 2 is past its end and gives -1.
    EXPECT_EQ(log.TextNumber(0, 2), -1);
    log.SetEntryText(5, "seen by the story");
    EXPECT_EQ(log.Group(1)->storyText, "seen by the story");
}

class MonsterLogFiles : public testing::Test {
protected:
    // Members are constructed before this body runs, so m_dir already exists when the folder is
    // made.
    MonsterLogFiles() { std::filesystem::create_directories("dat"); }
    TempDir m_dir;
};

TEST_F(MonsterLogFiles, AMalformedTextFileLeavesEveryKindWithoutAThumbnail)
{
    WriteTextFile("dat/npc_thumb_idx.txt", "figure 0\n");
    WriteTextFile("dat/diary_monsterlog.txt", "Rat 1\nA rat\n");
    CMonsterLogMan log;
    EXPECT_TRUE(log.LoadTexts());
    // 0 is a valid thumbnail number. Only -1 means that there is none.
    EXPECT_EQ(log.FindThumbnail("figure"), 0);

    WriteTextFile("dat/diary_monsterlog.txt", "Rat 1\nA rat\nbroken\nline\n");
    EXPECT_FALSE(log.LoadTexts());
    EXPECT_EQ(log.GroupCount(), 1);
    // The index file is still on disk and unchanged, but a failed text load leaves its entries out
    // of the log.
    EXPECT_EQ(log.FindThumbnail("figure"), -1);

    std::filesystem::remove("dat/diary_monsterlog.txt");
    EXPECT_FALSE(log.LoadTexts());
    // The Rat group of the previous load is gone, so a load starts from an empty log even when the
    // file is missing.
    EXPECT_EQ(log.GroupCount(), 0);
}

TEST_F(MonsterLogFiles, TheSampleFilesRead)
{
    WriteTextFile("dat/diary_monsterlog.txt", SampleMonsterLogTexts());
    WriteTextFile("dat/npc_thumb_idx.txt", SampleThumbnailIndex());
    CMonsterLogMan log;
    EXPECT_TRUE(log.LoadTexts());
    EXPECT_EQ(log.GroupCount(), 2);
    EXPECT_EQ(log.FindThumbnail(kSampleCharacter), kSampleThumbnail);
}

// ---- the page

class MonsterLogPageTest : public testing::Test {
protected:
    MonsterLogPageTest() : m_gui(0)
    {
        g_BMGui = &m_gui;
        // The loop gives the gui 61 fonts, which covers the fonts 40 and 41 that the page's items
        // use.
        for (int n = 0; n <= 60; ++n)
            m_gui.AddSystemFont("Helmet", 12, 40, 30, 20, 90, 60, 30);
        m_gui.BuildFonts(1);
        std::filesystem::create_directories("bmg");
        WriteTextFile("bmg/diary.bmg", SampleDiaryLayout());
        auto texts = std::make_unique<TTextGroup>();
        texts->id = 10000;
        AddSampleDiaryTexts(*texts);
        // Filling and sorting must come before the move below, which leaves this pointer empty.
        texts->SortEntries();
        g_Translator.groups.push_back(std::move(texts));
        g_AgentManager = &m_agents;
        g_MonsterLogMan.Clear();
        EXPECT_TRUE(g_MonsterLogMan.ReadThumbnails(SampleThumbnailIndex()));
    }
    ~MonsterLogPageTest() override
    {
        // The globals point at members that are destroyed after this body, so they are reset here.
        // The pop_back takes the last text group, so a test must not leave another one behind the
        // fixture's.
        g_MonsterLogMan.Clear();
        g_AgentManager = nullptr;
        g_Translator.groups.pop_back();
        g_BMGui = nullptr;
    }

    // A kind with that name, kill count and character row.
    int32_t AddKind(const char* name, int32_t kills, const char* row = "")
    {
        auto kind = std::make_unique<CAgentClass>();
        kind->name = name;
        kind->killCount = kills;
        kind->animationName = row;
        // The result is the kind's index. The order tests count on it rising from 0 in the order
        // of the calls.
        return m_agents.AddClass(std::move(kind));
    }

    // The name lines in list order.
    static std::vector<std::string> Heads()
    {
        std::vector<std::string> heads;
        for (const TMonsterLogItem& item : BuildMonsterLogItems())
            if (item.pictureList < 0 && item.yStep == 20)
                heads.push_back(item.text);
        return heads;
    }

    TempDir m_dir;
    CBMGui m_gui;
    CAgentManager m_agents;
};

TEST_F(MonsterLogPageTest, OneKillTakesTheSingularTextAndMoreThePlural)
{
    AddKind("Bat", 2);
    AddKind("Rat", 1);
    AddKind("Villager", 0);
    EXPECT_EQ(Heads(), (std::vector<std::string>{"Bat  (2 kills)", "Rat  (1 kill)"}));
    CMonsterLogPage page;
    // The villager without kills is left out. The other two have no thumbnail, so the list holds
    // two times six texts.
    EXPECT_EQ(page.List()->GetCount(), 12);
}

TEST_F(MonsterLogPageTest, NamesEqualButForCaseStandInDescendingIndexOrder)
{
    AddKind("rat", 1);
    AddKind("Ghoul", 3);
    AddKind("RAT", 2);
    AddKind("Rat", 4);
    AddKind("", 1);
    AddKind("ant", 1);
    AddKind("", 5);
    // The three spellings of "rat" have the indices 0, 2 and 3 and compare equal, so they come out
    // as 3, 2, 0. The nameless kinds 4 and 6 follow all the named ones as 6, 4.
    EXPECT_EQ(SortedKilledKinds(), (std::vector<int32_t>{5, 1, 3, 2, 0, 6, 4}))
        << "named kinds by name, ties and nameless kinds by the larger index first";
    const std::vector<std::string> heads = Heads();
    ASSERT_EQ(heads.size(), size_t(7));
    EXPECT_EQ(heads[2], "Rat  (4 kills)");
    EXPECT_EQ(heads[5], "Unknown creature  (5 kills)");
}

TEST_F(MonsterLogPageTest, TheOrderIsStrictWithNamelessKindsAmongNamedOnes)
{
    // Every pair of an ordering must agree with every other pair: with a
    // nameless kind between two named ones no cycle may arise.
    AddKind("a", 1);
    // If a nameless kind were compared by index alone, b (2) would precede it (1), it would
    // precede a (0), and a would precede b by name, which is a cycle. Placing nameless kinds last
    // avoids that.
    AddKind("", 1);
    AddKind("b", 1);
    const std::vector<int32_t> order = SortedKilledKinds();
    EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 1}));
}

TEST_F(MonsterLogPageTest, AKindWithoutAThumbnailGetsNoPictureAndItsTextStandsAlike)
{
    AddKind("Bat", 1, "bat");
    // The row is written "Figure" while the index keeps lower case keys and does not fold the
    // question, so the builder has to fold the name before it looks it up.
    AddKind("Rat", 2, "Figure");
    const std::vector<TMonsterLogItem> items = BuildMonsterLogItems();
    ASSERT_EQ(items.size(), size_t(13));
    EXPECT_EQ(items[0].text, "Bat  (1 kill)");
    // Items 0 to 5 are the bat's texts, item 6 is the rat's picture and items 7 to 12 are the
    // rat's texts.
    EXPECT_EQ(items[7].text, "Rat  (2 kills)");
    EXPECT_EQ(items[8].text.rfind("Level ", 0), 0u) << items[8].text;
    EXPECT_EQ(items[9].text.rfind("Hit points from ", 0), 0u) << items[9].text;
    EXPECT_NE(items[9].text.find(" to "), std::string::npos) << items[9].text;
    EXPECT_EQ(items[9].font, 40);
    EXPECT_EQ(items[7].font, 41);
    CMonsterLogPage page;
    const CDiaryList& list = *page.List();
    // The bat: six texts; the rat: its picture and six texts.
    ASSERT_EQ(list.GetCount(), 13);
    EXPECT_EQ(list.Item(6).pictureList, 10) << "the rat's thumbnail";
    EXPECT_EQ(list.Item(6).x, 0);
    EXPECT_EQ(list.Item(6).yStep, 20);
    for (int n : {0, 7}) {
        // The bat has no picture, yet its name line starts at 120 like the rat's, so the texts
        // stay in one column.
        EXPECT_EQ(list.Item(n).x, 120);
        EXPECT_EQ(list.Item(n).yStep, 20);
    }
    EXPECT_EQ(list.Item(8).yStep, 10);
    EXPECT_EQ(list.Item(9).yStep, 0);
    for (int n = 0; n < list.GetCount(); ++n)
        EXPECT_EQ(list.Item(n).value, 0);
}

TEST_F(MonsterLogPageTest, NoKillsShowsTheEmptyText)
{
    AddKind("Rat", 0);
    const std::vector<TMonsterLogItem> items = BuildMonsterLogItems();
    ASSERT_EQ(items.size(), size_t(1));
    EXPECT_EQ(items[0].text, "No creatures killed yet.");
    CMonsterLogPage page;
    ASSERT_EQ(page.List()->GetCount(), 1);
    // The empty text starts at the left edge, not in the column at 120 that leaves room for
    // thumbnails.
    EXPECT_EQ(page.List()->Item(0).x, 0);
}

} // namespace

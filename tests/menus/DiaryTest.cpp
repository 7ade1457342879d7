// The diary on the sample layout: opening and closing, the tabs and their
// pending actions, the quest log's order, filter and sub-entries, the
// journal's click states, and the list's hover and click.
#include "core/TimeOfDay.h"
#include "gui/AgentIconTable.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMGui.h"
#include "menus/AutomapView.h"
#include "menus/DialogLogMan.h"
#include "menus/Diary.h"
#include "menus/DiaryList.h"
#include "menus/DiaryPages.h"
#include "menus/MonsterLog.h"
#include "menus/StatisticsPage.h"
#include "menus/QuestLogMan.h"
#include "graphics/PreparedString.h"
#include "plates/BugReportWindow.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "plates/FormPlate.h"
#include "tools/datawriters/SampleAutomap.h"
#include "tools/datawriters/SampleDiary.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The diary works through global objects: the GUI, the clock and the two logs. The constructor
// points them at this fixture's members or fills them with the sample data, and the destructor
// undoes that, so no test sees what an earlier one left.
class DiaryTest : public testing::Test {
protected:
    DiaryTest() : m_gui(0)
    {
        g_BMGui = &m_gui;
        // Texts have their sizes only with fonts: system faces stand in.
        for (int n = 0; n <= 60; ++n)
            m_gui.AddSystemFont("Helmet", 12, 40, 30, 20, 90, 60, 30);
        // Comes after the loop, because the 61 faces must be added before the fonts are built from
        // them.
        m_gui.BuildFonts(1);
        std::filesystem::create_directories("bmg");
        WriteTextFile("bmg/diary.bmg", SampleDiaryLayout());
        WriteTextFile("bmg/automap.bmg", SampleAutomapLayout());
        // The quest log outlives a single test. Clear and ResetStates are both called, here and in
        // the destructor, so that neither texts nor quest states carry over.
        g_QuestLogMan.Clear();
        g_QuestLogMan.ResetStates();
        EXPECT_TRUE(g_QuestLogMan.ReadTexts(SampleDiaryQuests()));
        g_DialogLogMan.Clear();
        m_time.m_ticksPerHour = 60;
        m_time.m_remaining = 59;
        g_TimeOfDay = &m_time;
    }
    ~DiaryTest() override
    {
        // The diary and the map view are deleted while g_BMGui still points at the GUI they were
        // built with. The members themselves are destroyed only after this body has run.
        delete g_Diary;
        g_Diary = nullptr;
        delete g_AutomapView;
        g_AutomapView = nullptr;
        g_BMGui = nullptr;
        g_TimeOfDay = nullptr;
        g_QuestLogMan.Clear();
        g_QuestLogMan.ResetStates();
        g_DialogLogMan.Clear();
    }

    // A diary with the sample quests (its text file is the test's).
    CDiary& Diary()
    {
        // The global owns the diary and the destructor frees it. Call this once in a test, as a
        // second call would lose the first diary.
        g_Diary = new CDiary;
        // Read again after the diary is made, so that the quest log holds the sample texts
        // whatever the constructor has loaded.
        EXPECT_TRUE(g_QuestLogMan.ReadTexts(SampleDiaryQuests()));
        return *g_Diary;
    }

    // The values of the list's text items in order.
    static std::vector<int32_t> TextValues(const CDiaryList& list)
    {
        std::vector<int32_t> values;
        // An item counts as text when both its picture and its picture list are -1. This leaves
        // the pictures out, and the tests can compare titles and lines alone.
        for (int n = 0; n < list.GetCount(); ++n)
            if (list.Item(n).picture == -1 && list.Item(n).pictureList == -1)
                values.push_back(list.Item(n).value);
        return values;
    }

    static CBMAnimationControl* Button(CDiary& diary, const char* name)
    {
        // The result is null when the form has no control of that name or when it is of another
        // type. The tests use it directly, so the name must be one from the sample layout.
        return dynamic_cast<CBMAnimationControl*>(diary.MainPlate()->Plate()->GetForm()->MatchName(name));
    }

    TempDir m_dir;
    CBMGui m_gui;
    CTimeOfDay m_time;
};

TEST_F(DiaryTest, TheFirstOpeningShowsTheMapAndLaterOnesTheLastPage)
{
    g_AutomapView = new CAutomapView(513, 513, 640, 480);
    CDiary& diary = Diary();
    // Page 0 stands for the last page used. Before there is one, the map opens instead: the diary
    // itself stays closed, yet its page is already 5.
    diary.Open(0);
    EXPECT_FALSE(diary.IsOpen());
    EXPECT_TRUE(g_AutomapView->IsOpen());
    EXPECT_EQ(diary.Page(), 5);
    g_AutomapView->Close();

    diary.Open(2);
    ASSERT_TRUE(diary.IsOpen());
    EXPECT_NE(dynamic_cast<CJournalPage*>(diary.PagePlate()), nullptr);
    diary.Open(1);
    EXPECT_NE(dynamic_cast<CJournalPage*>(diary.PagePlate()), nullptr) << "an open diary stays as it is";
    // 27 is Escape. It closes the diary at once, without waiting for an Update as the tabs do, and
    // 1 says that the key was taken.
    EXPECT_EQ(diary.Char(27, 0), 1);
    EXPECT_FALSE(diary.IsOpen());
    EXPECT_EQ(diary.PagePlate(), nullptr);
    EXPECT_EQ(diary.Char(27, 0), 0) << "a closed diary takes nothing";
    EXPECT_EQ(diary.MouseWheel(1), 0);
    diary.Open(0);
    EXPECT_TRUE(diary.IsOpen());
    // The page from before the close is kept, so opening with 0 now leads back to the journal.
    EXPECT_EQ(diary.Page(), 2);
    EXPECT_TRUE(DiaryOpen());
}

// The number given to OnDiaryButton is an action, not a page: 4 leads to page 2, 3 to page 3, 5 to
// page 4, and 6 closes the diary.
TEST_F(DiaryTest, TabsActOnTheNextUpdateAndTheCurrentTabIsDisabled)
{
    CDiary& diary = Diary();
    diary.Open(1);
    EXPECT_EQ(Button(diary, "button_1")->Enabled(), 0);
    EXPECT_EQ(Button(diary, "button_4")->Enabled(), 1);
    EXPECT_EQ(Button(diary, "jump_to_marker")->Enabled(), 0) << "no quest is marked";
    OnDiaryButton(diary.MainPlate(), 0, 4);
    EXPECT_EQ(diary.PendingAction(), 4);
    // The page is still the quest log, because the button only notes the action. The page is
    // replaced in Update, after the click has been dealt with.
    EXPECT_NE(dynamic_cast<CQuestLogPage*>(diary.PagePlate()), nullptr);
    diary.Update(1);
    EXPECT_EQ(diary.PendingAction(), 0);
    EXPECT_EQ(diary.Page(), 2);
    EXPECT_NE(dynamic_cast<CJournalPage*>(diary.PagePlate()), nullptr);
    EXPECT_EQ(Button(diary, "button_4")->Enabled(), 0);

    OnDiaryButton(diary.MainPlate(), 0, 3);
    diary.Update(1);
    EXPECT_EQ(diary.Page(), 3);
    EXPECT_NE(dynamic_cast<CMonsterLogPage*>(diary.PagePlate()), nullptr);
    EXPECT_EQ(Button(diary, "button_3")->Enabled(), 0);
    OnDiaryButton(diary.MainPlate(), 0, 5);
    diary.Update(1);
    EXPECT_EQ(diary.Page(), 4);
    EXPECT_NE(dynamic_cast<CStatisticsPage*>(diary.PagePlate()), nullptr);
    EXPECT_EQ(Button(diary, "button_5")->Enabled(), 0);
    OnDiaryButton(diary.MainPlate(), 0, 6);
    diary.Update(1);
    EXPECT_FALSE(diary.IsOpen());
}

TEST_F(DiaryTest, TheFilterButtonHidesQuestsThatAreNotActive)
{
    CDiary& diary = Diary();
    // The clock moves between the changes so that they get different times. Quest 1 changes an
    // hour after quest 2 and so must stand above it.
    m_time.m_hour = 5;
    g_QuestLogMan.SetQuestState(2, 1);
    m_time.m_hour = 6;
    // State 2 makes the quest one that the filter hides, while quest 2 in state 1 remains. The
    // sub-entry 101 is in state 1 itself but goes together with its quest.
    g_QuestLogMan.SetQuestState(1, 2);
    g_QuestLogMan.SetQuestState(101, 1);
    diary.Open(1);
    auto* page = dynamic_cast<CQuestLogPage*>(diary.PagePlate());
    ASSERT_NE(page, nullptr);
    // Latest change first; the quest's description and its sub-entry follow.
    EXPECT_EQ(TextValues(*page->List()), (std::vector<int32_t>{1, 1, 101 * 65536 + 1, 2}));
    // The button was disabled in a diary without any quest states, so setting the states is what
    // gives it a marker to jump to.
    EXPECT_EQ(Button(diary, "jump_to_marker")->Enabled(), 1);

    // Unlike the tabs, action 8 works at once: the filter and the list have changed without an
    // Update. A second click turns the filter off again.
    OnDiaryButton(diary.MainPlate(), 0, 8);
    EXPECT_EQ(g_QuestLogMan.GetFilter(), 1);
    EXPECT_EQ(TextValues(*page->List()), (std::vector<int32_t>{2})) << "the quest and its sub-entries go";
    OnDiaryButton(diary.MainPlate(), 0, 8);
    EXPECT_EQ(g_QuestLogMan.GetFilter(), 0);

    // A click on the quest collapses it: its sub-entry goes.
    OnQuestClick(page, 1, 0);
    // The quest's title and description both stay when it is collapsed. A sub-entry's value
    // carries its own number above the low 16 bits and the quest's number in them: 101 * 65536 + 1
    // = 6619137.
    EXPECT_EQ(TextValues(*page->List()), (std::vector<int32_t>{1, 1, 2}));
    OnQuestClick(page, 1, 0);
    EXPECT_EQ(TextValues(*page->List()), (std::vector<int32_t>{1, 1, 101 * 65536 + 1, 2}));
}

// The clock stands still between the two changes, so their times can't decide the order.
// Rebuilding sorts the same entries again and must not swap them.
TEST_F(DiaryTest, QuestsChangedAtTheSameMinuteKeepTheirOrder)
{
    CDiary& diary = Diary();
    g_QuestLogMan.SetQuestState(2, 1);
    g_QuestLogMan.SetQuestState(1, 1);
    diary.Open(1);
    auto* page = dynamic_cast<CQuestLogPage*>(diary.PagePlate());
    ASSERT_NE(page, nullptr);
    const std::vector<int32_t> first = TextValues(*page->List());
    EXPECT_EQ(first, (std::vector<int32_t>{1, 1, 2}));
    page->Rebuild();
    EXPECT_EQ(TextValues(*page->List()), first);
}

// Until it is clicked, a conversation is shown by its place: the newest is open, the older ones
// are closed. A click stores the opposite of what is shown, 1 for open and 2 for closed.
TEST_F(DiaryTest, JournalClicksOpenOldConversationsAndCloseTheNewest)
{
    CDiary& diary = Diary();
    g_DialogLogMan.BeginConversation();
    g_DialogLogMan.AddLine(u"One", 0);
    g_DialogLogMan.AddLine(u"Two", 0);
    g_DialogLogMan.AddLine(u"Three", 0);
    g_DialogLogMan.BeginConversation();
    // The second conversation stays empty. It gets no title in the list, yet it still counts, so
    // the last one is number 3.
    g_DialogLogMan.BeginConversation();
    g_DialogLogMan.AddLine(u"Last", 0);
    diary.Open(2);
    auto* page = dynamic_cast<CJournalPage*>(diary.PagePlate());
    ASSERT_NE(page, nullptr);
    // Titles carry the conversation's number; only the newest shows lines.
    EXPECT_EQ(TextValues(*page->List()), (std::vector<int32_t>{1, 3, 0}));
    // The value of a title is the conversation's index plus 1, which leaves 0 for the lines. A
    // click on 3 therefore changes conversation 2.
    OnJournalClick(page, 3, 0);
    EXPECT_EQ(g_DialogLogMan.GetConversation(2)->state, 2);
    OnJournalClick(page, 1, 0);
    EXPECT_EQ(g_DialogLogMan.GetConversation(0)->state, 1);
    // The first conversation now shows its three lines, each with the value 0, and the newest only
    // its title, since the click before closed it.
    EXPECT_EQ(TextValues(*page->List()), (std::vector<int32_t>{1, 0, 0, 0, 3}));
    OnJournalClick(page, 1, 0);
    EXPECT_EQ(g_DialogLogMan.GetConversation(0)->state, 2);
    OnJournalClick(page, 1, 0);
    EXPECT_EQ(g_DialogLogMan.GetConversation(0)->state, 1);
    // 9 is beyond the last conversation and 0 is the value of a line, which would give index -1.
    // Both calls only have to return.
    OnJournalClick(page, 9, 0);
    OnJournalClick(page, 0, 0);
}

TEST_F(DiaryTest, AnOpenConversationShowsItsFirstSpeakersPortraitBesideItsLines)
{
    CAgentIconTable icons;
    icons.SetAgent(7, 1051, "Wanderer");
    // The table is a local, so the former pointer is kept and put back at the end of the test.
    CAgentIconTable* previous = std::exchange(g_AgentIconTable, &icons);
    CDiary& diary = Diary();
    // Speaker 0 has the first line, but the portrait belongs to the first speaker other than 0,
    // here agent 7. This conversation isn't the newest, so it starts closed and needs the click
    // before its portrait shows.
    g_DialogLogMan.BeginConversation();
    g_DialogLogMan.AddLine(u"Hello", 0);
    g_DialogLogMan.AddLine(u"Well met", 7);
    g_DialogLogMan.BeginConversation();
    g_DialogLogMan.AddLine(u"Nobody", 0);
    diary.Open(2);
    auto* page = dynamic_cast<CJournalPage*>(diary.PagePlate());
    ASSERT_NE(page, nullptr);
    // The pictures' lists; a picture's number is the handle it was asked as.
    const auto pictureLists = [&] {
        std::vector<int32_t> found;
        for (int n = 0; n < page->List()->GetCount(); ++n)
            if (page->List()->Item(n).pictureList != -1)
                found.push_back(page->List()->Item(n).pictureList);
        return found;
    };
    EXPECT_TRUE(pictureLists().empty()) << "the newest conversation has no speaker but the hero";
    OnJournalClick(page, 1, 0);
    EXPECT_EQ(pictureLists(), (std::vector<int32_t>{3})) << "the portrait of image list 3";
    g_AgentIconTable = nullptr;
    // The list keeps its items until it is rebuilt, so the missing table shows only after this
    // call.
    page->Rebuild();
    EXPECT_TRUE(pictureLists().empty()) << "a speaker without a portrait shows none";
    g_AgentIconTable = previous;
}

TEST_F(DiaryTest, TheListHoversTheLastItemUnderTheMouseAndClicksIt)
{
    std::vector<int32_t> clicked;
    // The list calls back with the owner pointer it was given. A lambda without captures can
    // therefore reach the vector, and it notes the value of the item clicked.
    auto record = [](void* owner, int32_t value, int32_t) {
        static_cast<std::vector<int32_t>*>(owner)->push_back(value);
    };
    CDiaryList list(record, &clicked);
    list.AddTextPair(PrepareDiaryText("first", 41, 200), PrepareDiaryText("FIRST", 53, 200), 0, 0, 1);
    list.AddText(PrepareDiaryText("second", 41, 200), 10, 10, 2);
    // The gap of -20 makes this item start 20 pixels above the end of the one before, so that the
    // two overlap.
    list.AddText(PrepareDiaryText("over the second", 41, 200), 10, -20, 3);
    const std::vector<TDiaryItemPlace> places = list.LayOut();
    ASSERT_EQ(places.size(), 3u);
    // An item's top is the bottom of the one before plus its own gap, 10 here and -20 for the
    // next.
    EXPECT_EQ(places[1].top, places[0].height + 10);
    EXPECT_EQ(places[2].top, places[1].top + places[1].height - 20);
    EXPECT_EQ(list.MouseDown(0, 0, 0), 0);
    EXPECT_TRUE(clicked.empty()) << "nothing is hovered before a move";

    // One pixel below the lower of the two tops, which lies inside both overlapping items. The x
    // of 12 is to the right of their left edge at 10.
    const int y = std::max(places[1].top, places[2].top) + 1;
    EXPECT_EQ(list.MouseMove(12, y), 1);
    // The hover is settled while the list is laid out, so each move is followed by LayOut before
    // Hovered is asked.
    list.LayOut();
    EXPECT_EQ(list.Hovered(), 2) << "the last item holding the point";
    list.MouseDown(0, 12, y);
    // The first item starts at (0, 0), so this point is exactly its lower right corner.
    list.MouseMove(places[0].width, places[0].height);
    list.LayOut();
    EXPECT_EQ(list.Hovered(), 0) << "the bounds are included";
    list.MouseDown(0, 0, 0);
    // The clicks report the items' values, not their indexes: item 2 has the value 3 and item 0
    // the value 1.
    EXPECT_EQ(clicked, (std::vector<int32_t>{3, 1}));
}

} // namespace

namespace {

TEST_F(DiaryTest, BOpensABugReportWindowAndEscapeGoesToIt)
{
    // The window's layout must be in place before the key is pressed, because that is when the
    // window is made.
    WriteTextFile("bmg/bugreportpl.bmg", SampleBugReportLayout());
    CDiary& diary = Diary();
    diary.Open(2);
    ASSERT_TRUE(diary.IsOpen());
    // 0x42 is the key code of B.
    diary.KeyDown(0x42, 0);
    auto* window = dynamic_cast<CBugReportWindow*>(diary.HostedPlate());
    ASSERT_NE(window, nullptr);
    diary.Char(27, 0);
    EXPECT_TRUE(diary.IsOpen()) << "Escape went to the window";
    // A key press sends both a KeyDown and a Char. The field holds a single "z", so only one of
    // the two enters text.
    diary.KeyDown('Z', 0);
    diary.Char('z', 0);
    EXPECT_EQ(window->Reporter(), "z");
    window->Close();
    // Close alone doesn't remove the window from the diary; the next Update does. After that
    // Escape reaches the diary itself again.
    diary.Update(1);
    EXPECT_EQ(diary.HostedPlate(), nullptr);
    diary.Char(27, 0);
    EXPECT_FALSE(diary.IsOpen());
}

} // namespace

// The statistics page: the comments chosen by threshold from text fixtures,
// the file's skipped categories, and the hero's eleven lines on the sample
// layout.
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Translator.h"
#include "graphics/PreparedString.h"
#include "gui/BMGui.h"
#include "menus/DiaryList.h"
#include "menus/StatisticsPage.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "tools/datawriters/SampleDiary.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Found(const CStatTexts& texts, int32_t category, int32_t value)
{
    const std::string* text = texts.FindText(category, value);
    return text ? *text : "<none>";
}

TEST(StatTexts, TheHighestThresholdNotAboveTheValueIsChosen)
{
    CStatTexts texts;
    // A head line holds category and threshold, and the line after it holds the text. The
    // thresholds are out of order and 10 appears twice, so the choice can't depend on file order
    // alone.
    texts.Read("0 0\nnovice\n0 10\ntrained\n0 20\nmaster\n0 10\nsecond trained\n0 -5\nbelow zero\n");
    struct TCase {
        int32_t value;
        const char* text;
    };
    // For 15 the thresholds 0, 10 and -5 qualify and 10 is the highest; of its two texts the first
    // one read wins. A negative value finds nothing, even -1 with a threshold of -5 present. Each
    // text comes back with a space at its end, so that comments can be joined.
    const TCase cases[] = {
        {15, "trained "}, {20, "master "}, {10, "trained "}, {0, "novice "}, {-1, "<none>"}, {-10, "<none>"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Found(texts, 0, c.value), c.text) << c.value;
    EXPECT_EQ(Found(texts, 1, 100), "<none>") << "an empty category";
    EXPECT_EQ(Found(texts, 13, 100), "<none>");
    EXPECT_EQ(Found(texts, -1, 100), "<none>");
}

TEST(StatTexts, AHeadOutsideTheCategoriesIsSkippedAloneAndItsTextReadAsAHead)
{
    CStatTexts texts;
    // The head "13 0" is dropped without taking the next line with it, so "2 5" is read as a head
    // and "nimble" as its text. The same happens after "-1 0". The carriage return after "nimble"
    // must not end up in the text.
    texts.Read("13 0\n2 5\nnimble\r\n-1 0\n2 7\nquick\n");
    ASSERT_EQ(texts.Category(2).size(), size_t(2));
    EXPECT_EQ(texts.Category(2)[0].text, "nimble ");
    EXPECT_EQ(texts.Category(2)[0].threshold, 5);
    EXPECT_EQ(texts.Category(2)[1].text, "quick ");
}

TEST(StatTexts, TheSampleFileGivesEveryCategoryAText)
{
    CStatTexts texts;
    texts.Read(SampleStatisticsTexts());
    // Asking with value 0 means that each category needs a text whose threshold is not above 0.
    for (int32_t category = 0; category < kStatCategoryCount; ++category)
        EXPECT_NE(texts.FindText(category, 0), nullptr) << category;
}

// All the values differ, so a line that showed the wrong field would fail its comparison.
CCharacterStatistics SampleHero()
{
    CCharacterStatistics s;
    s.Level = 15;
    s.BaseStrength = 11;
    s.BaseDexterity = 12;
    s.BaseIntelligence = 13;
    s.BaseStamina = 14;
    s.BaseHp = 40;
    s.BaseMana = 30;
    s.Offense = 7;
    s.Defense = 8;
    s.BaseResistanceToLightning = 1;
    s.BaseResistanceToFire = 2;
    s.BaseResistanceToPoison = 3;
    s.BaseResistanceToSpirit = 4;
    return s;
}

class StatLines : public testing::Test {
protected:
    // The group is filled and sorted before the global translator takes ownership of it. The
    // destructor removes the last group, so a test must not leave another one behind it.
    StatLines()
    {
        auto texts = std::make_unique<TTextGroup>();
        texts->id = 10000;
        AddSampleDiaryTexts(*texts);
        texts->SortEntries();
        g_Translator.groups.push_back(std::move(texts));
    }
    ~StatLines() override { g_Translator.groups.pop_back(); }
};

TEST_F(StatLines, ElevenLinesWithTheirValuesAndComments)
{
    CStatTexts texts;
    // Level 15 passes the threshold 10, and spirit 4 just meets its threshold of 4. Category 8,
    // the defense, stands before category 7 in the file, yet the offense comment comes first on
    // their shared line.
    texts.Read("0 0\nnew\n0 10\nseasoned\n1 0\nweak\n8 0\nguarded\n7 0\nfierce\n9 0\nsparks\n12 4\nghostly\n");
    const std::vector<TStatLine> lines = BuildStatLines(texts, SampleHero());
    ASSERT_EQ(lines.size(), size_t(11));
    const char* const values[] = {"Level 15",           "Strength 11",         "Dexterity 12",
                                  "Intelligence 13",    "Stamina 14",          "Hit points 40   Mana 30",
                                  "Offense 7   Defense 8", "Lightning 1",       "Fire 2",
                                  "Poison 3",           "Spirit 4"};
    const char* const comments[] = {"seasoned ", "weak ", "", "", "", "", "fierce guarded ", "sparks ", "", "",
                                    "ghostly "};
    for (size_t n = 0; n < lines.size(); ++n) {
        EXPECT_EQ(lines[n].value, values[n]) << n;
        EXPECT_EQ(lines[n].comment, comments[n]) << n;
    }
}

TEST_F(StatLines, NoHitPointTextHidesTheManaText)
{
    CStatTexts texts;
    // The 30 mana would match category 6, but the 40 hit points miss the threshold of 100, and
    // without a hit point text the whole comment stays empty.
    texts.Read("6 0\nplenty of mana\n5 100\ntough\n");
    EXPECT_EQ(BuildStatLines(texts, SampleHero())[5].comment, "") << "category 5 has no text for 40 hit points";
    // A second Read adds to the texts already held, so the mana text from the first one now
    // appears after "frail".
    texts.Read("5 0\nfrail\n");
    EXPECT_EQ(BuildStatLines(texts, SampleHero())[5].comment, "frail plenty of mana ");
}

// The page on the sample layout with a hero as the first party member.
class StatisticsPageTest : public StatLines {
protected:
    StatisticsPageTest() : m_gui(0)
    {
        g_BMGui = &m_gui;
        for (int n = 0; n <= 60; ++n)
            m_gui.AddSystemFont("Helmet", 12, 40, 30, 20, 90, 60, 30);
        m_gui.BuildFonts(1);
        // The directories must exist before files are written into them. No statistics file is
        // made here; each test decides whether the page finds one.
        std::filesystem::create_directories("bmg");
        std::filesystem::create_directories("dat");
        WriteTextFile("bmg/diary.bmg", SampleDiaryLayout());
        g_AgentManager = &m_agents;
        g_PartyManager = &m_party;
    }
    // This body runs before the members are destroyed, so the globals never point at a destroyed
    // gui or manager.
    ~StatisticsPageTest() override
    {
        g_PartyManager = nullptr;
        g_AgentManager = nullptr;
        g_BMGui = nullptr;
    }

    // Call this before making the page, which builds its lines in the constructor. The agent
    // manager takes the hero over, and the party receives what AddAgent returns.
    void AddHero()
    {
        auto hero = std::make_unique<CPartyMember>();
        hero->m_statistics = std::make_unique<CCharacterStatistics>(SampleHero());
        m_party.AddMember(m_agents.AddAgent(std::move(hero)));
    }

    TempDir m_dir;
    CBMGui m_gui;
    CAgentManager m_agents;
    CPartyManager m_party;
};

TEST_F(StatisticsPageTest, TheFileIsReadWhenThePageIsMadeAndCommentsFollowTheirLines)
{
    AddHero();
    WriteTextFile("dat/diary_stats.txt", "0 10\nSeasoned.\n2 20\nToo high.\n");
    CStatisticsPage page;
    ASSERT_NE(page.FindText(0, 15), nullptr);
    EXPECT_EQ(*page.FindText(0, 15), "Seasoned. ");
    EXPECT_EQ(page.FindText(2, 12), nullptr);
    // Level 15 with its comment, then ten lines without.
    ASSERT_EQ(page.List()->GetCount(), 12);
    // Item 0 is the level's value at the top, item 1 its comment ten lower, and item 2 the next
    // value, another ten down. One comment and eleven values make the twelve items.
    EXPECT_EQ(page.List()->Item(0).yStep, 0);
    EXPECT_EQ(page.List()->Item(1).yStep, 10);
    EXPECT_EQ(page.List()->Item(2).yStep, 10);

    // The first page read its file when it was made, so the new text needs a new page. Eleven
    // values with a comment each give 22 items.
    WriteTextFile("dat/diary_stats.txt", SampleStatisticsTexts());
    CStatisticsPage again;
    EXPECT_EQ(again.List()->GetCount(), 22) << "every line has a comment";
}

TEST_F(StatisticsPageTest, WithoutAFileOrAHeroThePageStaysBare)
{
    {
        // This page is made before AddHero, so it has no one to show; it is gone before the hero
        // joins and the second page is built.
        CStatisticsPage page;
        EXPECT_EQ(page.List()->GetCount(), 0) << "no party member";
    }
    AddHero();
    CStatisticsPage page;
    EXPECT_EQ(page.List()->GetCount(), 11) << "values without comments";
}

} // namespace

// The diary on the sample tree, drawn by the menu frame through the headless
// render library: the diary made by its loading step, two quests and a
// conversation, the quest log page, then the journal tab clicked; and, with
// two creature kinds killed and a hero, the monster log and the statistics
// tabs. The frames are compared with the hashes kept in golden/.
#include "FrameHashes.h"
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/TimeOfDay.h"
#include "core/Translator.h"
#include "graphics/ImageManager.h"
#include "gui/BMGui.h"
#include "menus/DialogLogMan.h"
#include "menus/Diary.h"
#include "menus/DiaryList.h"
#include "menus/DiaryPages.h"
#include "menus/MonsterLog.h"
#include "menus/QuestLogMan.h"
#include "menus/StatisticsPage.h"
#include "platform/render/headless/PngFrame.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "shell/FontLists.h"
#include "shell/FrameFunctions.h"
#include "shell/GameWiring.h"
#include "shell/LoadingOrder.h"
#include "shell/ShellTestSupport.h"
#include "support/RenderTestSupport.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleDiary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Runs the loading step of that name.
void RunDiaryLoadingStep(const char* name)
{
    for (auto steps : {ManagerLoadingSteps(), GameDataLoadingSteps()})
        for (const TLoadingStep& step : steps)
            if (std::string(step.name) == name && step.run) {
                step.run();
                return;
            }
    FAIL() << "no loading step " << name;
}

// The sample tree, the headless render library writing its frames, the
// game's pictures, texts and fonts; everything put back afterwards.
class DiaryFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlaceSampleTree("."));
        m_frames = m_dir.Path() + "/frames";
        std::filesystem::create_directories(m_frames);
        setenv(kHeadlessFramesVariable, m_frames.c_str(), 1);
        m_session = std::make_unique<RenderSession>();
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_EQ(ApplyScreen(800, 600, false), 1);
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        g_ImageManager = MakeGameImageManager(0);
        ASSERT_EQ(g_Translator.LoadForLanguage(0), 1);
        LoadWindowsFonts();
        g_BMGui->Update();
    }

    void TearDown() override
    {
        if (g_Diary)
            g_Diary->Close();
        g_PartyManager = m_party;
        g_AgentManager = m_agents;
        if (m_ownTime) {
            delete g_TimeOfDay;
            g_TimeOfDay = nullptr;
        }
        delete g_BMGui;
        g_BMGui = nullptr;
        delete g_ImageManager;
        g_ImageManager = nullptr;
        g_Translator.Clear();
        g_QuestLogMan.Clear();
        g_DialogLogMan.Clear();
        g_MonsterLogMan.Clear();
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
        unsetenv(kHeadlessFramesVariable);
        m_partyManager.reset();
        m_agentManager.reset();
        m_session.reset();
    }

    std::string m_frames;
    bool m_ownTime = false;
    // Outlive the diary, which TearDown closes.
    std::unique_ptr<CAgentManager> m_agentManager;
    std::unique_ptr<CPartyManager> m_partyManager;

private:
    std::unique_ptr<RenderSession> m_session;
    const int m_width = g_ScreenWidth;
    const int m_height = g_ScreenHeight;
    CPartyManager* const m_party = g_PartyManager;
    CAgentManager* const m_agents = g_AgentManager;
};

TEST_F(DiaryFrameTest, TheDiaryShowsTheQuestLogAndTheJournalOnTheSampleTree)
{
    const std::string& frames = m_frames;
    g_TimeOfDay = new CTimeOfDay;
    m_ownTime = true;
    g_TimeOfDay->m_ticksPerHour = 60;
    g_TimeOfDay->m_day = 2;
    g_TimeOfDay->m_hour = 11;
    g_TimeOfDay->m_remaining = 30;

    RunDiaryLoadingStep("Initializing Diary");
    ASSERT_NE(g_Diary, nullptr);
    ASSERT_EQ(g_QuestLogMan.CountQuests(), 2) << "the sample quests are read";
    EXPECT_TRUE(g_QuestLogMan.SetQuestState(1, 1));
    EXPECT_TRUE(g_QuestLogMan.SetQuestState(101, 3));
    g_TimeOfDay->m_hour = 12;
    EXPECT_TRUE(g_QuestLogMan.SetQuestState(2, 2));
    g_DialogLogMan.AddLine(u"Welcome to the village, stranger.", 1);
    g_DialogLogMan.AddLine(u"Thank you.", 0);

    g_Diary->Open(1);
    ASSERT_TRUE(DiaryOpen());
    RenderMenuFrame();
    auto* questLog = dynamic_cast<CQuestLogPage*>(g_Diary->PagePlate());
    ASSERT_NE(questLog, nullptr);
    // Quest 2 changed last; quest 1 with its description and its sub-entry.
    EXPECT_EQ(questLog->List()->GetCount(), 5);
    OnDiaryButton(g_Diary->MainPlate(), 0, 4);
    RenderMenuFrame();
    RenderMenuFrame();
    auto* journal = dynamic_cast<CJournalPage*>(g_Diary->PagePlate());
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->List()->GetCount(), 3) << "the title and both lines";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles(frames.c_str()));
    ASSERT_EQ(made.size(), 3u);
    // The page's tan paper stands left of the tabs.
    const RgbPicture first = ReadPng(frames + "/frame000000.png");
    ASSERT_EQ(first.width, 800u);
    const size_t paper = (size_t(400) * 800 + 20) * 3;
    EXPECT_NEAR(first.rgb[paper], 150, 8);
    EXPECT_NEAR(first.rgb[paper + 1], 115, 8);
    EXPECT_NEAR(first.rgb[paper + 2], 70, 8);
    ExpectGoldenFrameHashes(made, "diary_frames.txt");

}

TEST_F(DiaryFrameTest, TheDiaryShowsTheMonsterLogAndTheStatisticsOnTheSampleTree)
{
    InstallGameWiring();
    const std::string& frames = m_frames;

    // Two kinds killed, one of them with the sample figure's thumbnail; the
    // hero as the first party member.
    m_agentManager = std::make_unique<CAgentManager>();
    CAgentManager& agents = *m_agentManager;
    g_AgentManager = &agents;
    m_partyManager = std::make_unique<CPartyManager>();
    CPartyManager& party = *m_partyManager;
    g_PartyManager = &party;
    for (const auto& [name, kills, row] :
         {std::tuple<const char*, int32_t, const char*>{"Rat", 3, kSampleCharacter}, {"Ghoul", 1, "ghoul"}}) {
        auto kind = std::make_unique<CAgentClass>();
        kind->name = name;
        kind->killCount = kills;
        kind->animationName = row;
        agents.AddClass(std::move(kind));
    }
    auto hero = std::make_unique<CPartyMember>();
    auto statistics = std::make_unique<CCharacterStatistics>();
    statistics->Level = 3;
    statistics->BaseStrength = 12;
    statistics->BaseDexterity = 9;
    statistics->BaseIntelligence = 11;
    statistics->BaseStamina = 10;
    statistics->BaseHp = 60;
    statistics->BaseMana = 25;
    statistics->Offense = 14;
    statistics->Defense = 6;
    hero->m_statistics = std::move(statistics);
    party.AddMember(agents.AddAgent(std::move(hero)));

    RunDiaryLoadingStep("Initializing Diary");
    ASSERT_NE(g_Diary, nullptr);
    EXPECT_EQ(g_MonsterLogMan.GroupCount(), 2) << "the sample's creature texts are read";
    EXPECT_EQ(g_MonsterLogMan.FindThumbnail(kSampleCharacter), kSampleThumbnail);

    g_Diary->Open(1);
    ASSERT_TRUE(DiaryOpen());
    RenderMenuFrame();
    // The monster log's tab, then the statistics' tab.
    OnDiaryButton(g_Diary->MainPlate(), 0, 3);
    RenderMenuFrame();
    RenderMenuFrame();
    auto* monsters = dynamic_cast<CMonsterLogPage*>(g_Diary->PagePlate());
    ASSERT_NE(monsters, nullptr);
    // The ghoul first, then the rat with its thumbnail.
    EXPECT_EQ(monsters->List()->GetCount(), 13);
    EXPECT_EQ(monsters->List()->Item(6).pictureList, kSampleThumbnailList);
    OnDiaryButton(g_Diary->MainPlate(), 0, 5);
    RenderMenuFrame();
    RenderMenuFrame();
    auto* stats = dynamic_cast<CStatisticsPage*>(g_Diary->PagePlate());
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->List()->GetCount(), 22) << "eleven lines, each with its comment";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles(frames.c_str()));
    ASSERT_EQ(made.size(), 5u);
    ExpectGoldenFrameHashes(made, "diary_pages_frames.txt");
}

} // namespace

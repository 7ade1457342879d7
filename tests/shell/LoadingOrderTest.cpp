/*
 * Pins the order of the named-step tables behind the three loaders, the pulse, the frame choice
 * and the key screens, then runs the loaders and checks the objects they leave in the globals. The
 * tables are shared and writable: FindNamedStep gives a pointer into them, so a test can run one
 * step alone or clear its function for a while. Later tests use this to run single loading steps
 * against small files written for the case. Since steps and globals outlive a test, the old values
 * are put back at its end, in three tests by local objects whose destructors also run when an
 * ASSERT returns early.
 */
#include "effects/BirdManager.h"
#include "effects/Twilight.h"
#include "graphics/Targa.h"
#include "shell/GameWiring.h"
#include "shell/GamePulse.h"
#include "shell/LoadingOrder.h"
#include "story/Monologues.h"
#include "story/Zandre.h"
#include "shell/MainLoop.h"
#include "shell/NamedSteps.h"
#include "shell/ShellTestSupport.h"
#include "shell/WindowProc.h"
#include "shell/WorldLoading.h"
#include "objects/ItemGenerator.h"
#include "objects/ItemLinkManager.h"
#include "core/Config.h"
#include "rules/SkillSet.h"
#include "support/TestSupport.h"
#include "agents/AgentLoading.h"
#include "spellfx/MagicVisualManager.h"
#include "tools/datawriters/SampleItems.h"
#include "world/MapManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// The step type is deduced from the span, so one helper serves tables of different types as long
// as their elements have a name. Deduction does not convert, so the argument must already be a
// std::span, not an array or a vector.
template <typename Step>
std::vector<std::string> Names(std::span<Step> steps)
{
    std::vector<std::string> names;
    for (const Step& step : steps)
        names.push_back(step.name);
    return names;
}

// The steps of the world, the objects and the agents stand aside while the
// loaders build the shell's own managers; they come back at the end.
class ShellManagersOnly {
public:
    // Has to be built before the loaders run. Clearing the function leaves the step in its table
    // with its name and caption, so order and progress stay as they are while the step does no
    // work.
    ShellManagersOnly()
    {
        Aside(ManagerLoadingSteps(), {"Loading tile manager"});
        Aside(GameDataLoadingSteps(),
              {"Character index", "Loading sprite sorter", "Loading cell manager", "Loading group manager",
               "Loading npc manager", "Loading egg manager", "Loading treasure", "Loading alignements",
               "Loading npc data", "Loading monster generation data", "World", "Loading Zandre objects",
               "Loading shroud", "Loading effect processor", "Loading traps", "Loading explosion manager",
               "Loading books of god", "Loading teleporter list"});
        // The HUD bar and the quick-item pages need the panels' pictures.
        Aside(StartGameSteps(),
              {"Agent 0 joins the party", "Leader, energy slots and view", "Player view set", "Quick-item pages",
               "Free the character index", "Agent start scripts"});
    }
    ~ShellManagersOnly()
    {
        // Runs forward through the saved pairs, so a step may be set aside once only: listed
        // twice, its second pair would hold the already cleared function and would be written back
        // last, leaving the step empty for later tests.
        for (auto& [step, run] : m_saved)
            step->run = run;
    }
    // A copy would write the functions back when it is destroyed, while the original still needs
    // them aside.
    ShellManagersOnly(const ShellManagersOnly&) = delete;
    ShellManagersOnly& operator=(const ShellManagersOnly&) = delete;

private:
    // The names must match the table's spelling exactly, because the found step is dereferenced at
    // once. The function is saved before it is cleared.
    void Aside(std::span<TLoadingStep> steps, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            TLoadingStep* step = FindNamedStep(steps, name);
            m_saved.push_back({step, step->run});
            step->run = nullptr;
        }
    }

    // The pointers lead into the step tables themselves, so those must stay in place while this
    // object lives.
    std::vector<std::pair<TLoadingStep*, void (*)()>> m_saved;
};

} // namespace

// Later subsystems fill these steps; the order is fixed.
TEST_F(ShellTest, RegistriesKeepTheirOrder)
{
    struct Case {
        const char* registry;
        std::vector<std::string> names;
        // Spelled exactly as in the tables, blanks included: "Loading Object manager " ends in
        // one.
        std::vector<std::string> expected;
    } cases[] = {
        {"LoadManagers",
         Names(ManagerLoadingSteps()),
         {"Mouse device", "Loading variables", "Loading tile manager", "Line of sight", "Loading normal regions",
          "Loading monster regions", "Loading treasure regions", "Loading music regions", "Loading reverb regions",
          "Loading dungeon regions", "Loading trap regions", "Loading time manager", "Sound manager",
          "Loading cube manager", "Loading animation manager", "Inventory working files", "Message managers",
          "Loading dialogs", "Story router", "Text table"}},
        {"LoadGameData",
         Names(GameDataLoadingSteps()),
         {"Character index", "Loading item statistics", "Loading Object manager ", "Checking external info",
          "Loading inventory managers", "Activating sprite engine", "Loading twilight data",
          "Quick-slot icon plate", "Loading sprite sorter", "Loading cell manager", "Loading locations",
          "Loading trap locations", "Locations of type 2", "Loading camera", "Hours of the day",
          "Loading group manager", "Loading npc manager", "Loading magic semantic", "Loading conversation manager",
          "Loading egg manager", "Loading message board", "Loading rumor board", "Loading spranim",
          "Loading treasure", "Loading alignements", "Loading npc data", "Loading monster generation data",
          "Loading map", "World", "Loading Zandre objects", "Loading shroud", "Loading effect processor",
          "Loading player", "Loading traps", "Loading magic system", "Loading genetic algorithms", "Loading rain",
          "Loading explosion manager", "Loading monologues", "Loading birds", "Loading projectile manager",
          "Loading particle system", "Loading plate system", "Initializing Automap", "Initializing Diary",
          "Initializing CharSel", "Initializing Main Menu", "Initializing Old Diary", "Initializing MainMenu",
          "Loading deus ex machina", "Loading books of god", "Loading skills", "Loading teleporter list",
          "Loading story map flags", "Initializing zandre", "Starting game engine...", "Item instance flags",
          "Item generator"}},
        {"StartGame",
         Names(StartGameSteps()),
         {"Game clock", "Message managers join the player", "Server", "Server connected", "Joining party",
          "Agent 0 joins the party", "Time of day starts", "Leader, energy slots and view", "Player view set",
          "Quick-item pages", "Initial icons created", "Player selected", "Free the character index",
          "Animation mapper deleted", "Main menu opening", "Preprocessing agents", "Agent start scripts",
          "Starting story", "Story started - launching game engine"}},
        {"one tick of the pulse",
         Names(PulseTickSteps()),
         {"Sound", "Story events", "Camera", "Story timers", "Traps", "Projectiles", "Spell engine",
          "Spell visuals", "Extended tooltip", "Plates", "Weather", "Explosions", "Animated effects", "Attractors",
          "Pain points", "Birds", "Monologues", "Books", "Rain", "Game flow", "Time of day", "Sprite animations",
          "Blood spots", "Image effects", "Particles", "GUI surface", "Floating texts", "Script clock"}},
        {"the frame choice",
         Names(FrameChoices()),
         {"Diary", "New-hero screen", "Main menu", "Credits", "Automap", "Save-slot screen", "Options", "Editor",
          "Full-screen monologue", "Clue book", "Game"}},
        {"screens offered keys",
         Names(KeyScreens()),
         {"Start screen", "Diary", "New-hero screen", "Main menu", "Automap", "Clue book"}},
    };
    // Whole lists are compared, so a step added, dropped, renamed or moved fails the test. EXPECT
    // lets the remaining registries be checked after a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(c.names, c.expected) << c.registry;
}

TEST_F(ShellTest, LoadingStepsBuildTheShellsManagers)
{
    // The loading steps build the world's managers too (tile manager, player
    // view, ...): they go with the test, not with a later one that replaces them.
    struct FreeWorldAtEnd {
        // Runs after the destructor of managersOnly, which is declared later: the step functions
        // are back in their tables before the world is freed. The pointers are set to null so that
        // a later test does not meet a deleted object.
        ~FreeWorldAtEnd()
        {
            FreeWorld();
            delete g_MagicVisualManager;
            g_MagicVisualManager = nullptr;
            delete g_Monologues;
            g_Monologues = nullptr;
            // The skill set the steps made too.
            if (g_SkillSet != skills) {
                // Deleted only if the loaders put another set in place; otherwise the pointer
                // still names the set that was there before the test.
                delete g_SkillSet;
                g_SkillSet = skills;
            }
            Zandre.Reset();
        }
        // Initialised when freeWorld is created, before a loader runs, so it holds the earlier
        // set.
        CSkillSet* skills = g_SkillSet;
    } freeWorld;
    // The story the engine starts with.
    std::filesystem::create_directories("storyeditor");
    WriteTextFile("storyeditor/nostory.kel", "var started = 0\n");
    // The day and night gradient, without which the colouring cannot start.
    std::filesystem::create_directories("static");
    // Three bytes for each pixel of a picture one row high, all of the same value.
    const std::vector<uint8_t> gradient(3 * kTwilightGradientSize, 200);
    ASSERT_EQ(WriteTarga(gradient.data(), kTwilightGradientSize, 1, kTwilightGradientFile), 1);
    // The birds' animations, without which they would be rebuilt from the
    // character index.
    std::filesystem::create_directories("dat");
    // One -1 for each bird kind. If kBirdKindCount grew, the entries not listed here would become
    // 0, not -1.
    const int32_t walk[kBirdKindCount] = {-1, -1, -1, -1};
    ASSERT_TRUE(WriteBirdConfiguration(kBirdConfigFile, walk));
    g_Config = new CConfig;
    // Has to be set before the loaders run: the 250 is expected below as the server's sync
    // interval, and the tick period of 142 in both the game clock and the server.
    g_Config->ParseLine("update speed 250");
    g_TickPeriod = 142;
    // The bar is opened with 70 steps, the number the three loaders together must reach below; a
    // caption added to or taken from them changes both figures.
    OpenLoadingScreen(nullptr, 70, "static\\back.tga");
    ShellManagersOnly managersOnly;
    LoadManagers();
    LoadGameData();
    StartGame();
    // Every caption of the three loaders is one step of the bar.
    EXPECT_EQ(LoadingScreenCurrentStep(), 70);
    EXPECT_STREQ(LoadingScreenCaption(), "Story started - launching game engine");
    ASSERT_NE(g_TimeOfDay, nullptr);
    EXPECT_EQ(g_TimeOfDay->m_ticksPerHour, 2880);
    EXPECT_EQ(g_TimeOfDay->m_hour, 11);
    ASSERT_NE(g_GameClock, nullptr);
    EXPECT_EQ(g_GameClock->Record().tickPeriod, 142u);
    ASSERT_NE(g_Server, nullptr);
    EXPECT_EQ(g_Server->m_tickPeriod, 142);
    EXPECT_EQ(g_Server->m_syncInterval, 250);
    // ASSERT, because the next line reads the first client and must not run on an empty list.
    ASSERT_EQ(g_Server->ClientCount(), 1);
    EXPECT_EQ(g_Server->m_clients[0].local, 1);
    for (CMessageManager* manager : {g_MessageManager, g_MessageInbox}) {
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->m_clientNumber, 0);
        EXPECT_EQ(manager->m_active, 1);
        EXPECT_EQ(manager->m_server, g_Server);
        EXPECT_EQ(manager->Capacity(), 8192);
    }
    ASSERT_NE(g_Mouse, nullptr);
    EXPECT_EQ(g_Mouse->m_holdDelay, 500u);
    // The window's mouse messages reach the player's mouse.
    InstallGameWiring();
    // Calls the window procedure directly, without a window or a message loop; MAKELPARAM packs x
    // 3 into the low word and y 4 into the high word.
    MainWndProc(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4));
    EXPECT_EQ(g_Mouse->m_rightDown, 1);
    ASSERT_NE(g_SoundManager, nullptr);
    ASSERT_NE(g_MainMenu, nullptr);
    EXPECT_FALSE(g_MainMenu->IsActive());
    // The automap and the clue book exist, closed.
    ASSERT_NE(g_AutomapView, nullptr);
    EXPECT_FALSE(g_AutomapView->IsOpen());
    EXPECT_EQ(g_AutomapView->m_screenWidth, g_ScreenWidth);
    EXPECT_NE(g_ClueBook, nullptr);
    // The clock starts at hour 11, so the half-hour event carries 2 × 11 = 22.
    EXPECT_EQ(g_ZandreEvents.Events(),
              (std::vector<TStoryEvent>{{EStoryEvent::kHour, 11}, {EStoryEvent::kHalfHour, 22}}));
}

// The statistics cache of the items comes with the item links. When it
// cannot be read, a single map regenerates its items (the world's items
// lose their statistic slots once the world is loaded) and several maps stop.
TEST_F(ShellTest, TheItemStatisticsCacheIsLoadedWithTheItemLinks)
{
    std::filesystem::create_directory("itemstat");
    ASSERT_TRUE(WriteSampleItems("."));
    TLoadingStep* step = FindNamedStep(GameDataLoadingSteps(), "Loading item statistics");
    // Declared before the map mode is changed, so it keeps a copy of the map manager as the test
    // found it.
    struct ForgetItems {
        ~ForgetItems()
        {
            g_ItemLinkManager.Clear();
            g_MapManager = maps;
        }
        CMapManager maps = g_MapManager;
    } forget;
    struct Case {
        const char* name;
        bool cache;
        int32_t multiMap;
        const char* caption;
        // The number of derived statistics expected after the step: 2 from the cache, 0 when it is
        // missing.
        int32_t derived;
        const char* fatal;
    } cases[] = {
        // The sample's sword and the hero's amulet.
        {"cache", true, 0, "Loading item statistics", 2, ""},
        {"no cache", false, 0, "Regenerating items", 0, ""},
        {"no cache, several maps", false, 1, "Loading item statistics", 0,
         "Item statistics file is corrupt. Automatic bugfix cannot be applied because you are in multimap mode."},
    };
    // Kept in memory because the cases without a cache delete the file, while the first one writes
    // it again.
    const Bytes cache = ReadBinaryFile("dynamic/items.000");
    ASSERT_GT(cache.size(), 12u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cache)
            WriteBinaryFile("dynamic/items.000", cache);
        else
            std::filesystem::remove("dynamic/items.000");
        // Without this the 2 statistics of the first case could still be counted in the second,
        // where 0 are expected.
        g_ItemLinkManager.Clear();
        g_MapManager.SetMultiMap(c.multiMap);
        OpenLoadingScreen(nullptr, 70, "static\\back.tga");
        // Sets the caption first, since the step is run here without its loader. A changed caption
        // afterwards, "Regenerating items", therefore comes from the step itself.
        LoadingStep(step->caption);
        // Catches the fatal stop, so that its message can be compared and the test goes on; an
        // empty text means the step ran through.
        const FatalResult fatal = CatchFatal(step->run);
        EXPECT_EQ(fatal.text, c.fatal);
        EXPECT_STREQ(LoadingScreenCaption(), c.caption);
        EXPECT_EQ(g_ItemLinkManager.DerivedCount(), c.derived);
        CloseLoadingScreen();
    }
}

// The item generator reads the text of the configured language, afresh at
// every start; a language without one leaves it empty.
TEST_F(ShellTest, TheItemGeneratorIsLoadedInTheLanguageOfTheConfiguration)
{
    std::filesystem::create_directories("dat/german");
    WriteTextFile("dat/itemgen.txt", "new entry\nprefix Strong\nuse on armor\nstrength\nmin value 1\nmax value 2\n");
    // Two entries against one in the default file, so the count tells which of the two was read.
    WriteTextFile("dat/german/itemgen.txt", "new entry\nprefix Stark\nuse on armor\nstrength\nmin value 1\n"
                                            "max value 2\nnew entry\nprefix Flink\nuse on armor\ndexterity\n"
                                            "min value 1\nmax value 2\n");
    TLoadingStep* step = FindNamedStep(GameDataLoadingSteps(), "Item generator");
    ASSERT_TRUE(step->run);
    CConfig config;
    // The global now points to a local object and must be set back before the function returns.
    // The checks up to there are EXPECTs, which do not leave the test early.
    CConfig* const previous = std::exchange(g_Config, &config);
    // Language 0 runs twice: entries added to the old ones would make 2 the second time, not 1.
    // Language 4 has no file here and must drop to 0 after the 2 German entries.
    for (const auto& [language, count] : {std::pair{0, 1}, std::pair{0, 1}, std::pair{2, 2}, std::pair{4, 0}}) {
        SCOPED_TRACE(language);
        config.language = language;
        step->run();
        EXPECT_EQ(g_ItemGenerator.Count(), count);
    }
    g_ItemGenerator.Clear();
    g_Config = previous;
}

// The map mode chooses the agent list, and the monsters' inventory list
// starts empty: its two working files go before the lists are made.
TEST_F(ShellTest, TheMapModeChoosesTheAgentListAndTheMonsterInventoryStartsEmpty)
{
    TLoadingStep* step = FindNamedStep(ManagerLoadingSteps(), "Inventory working files");
    ASSERT_NE(step->run, nullptr);
    // Puts the map manager back, since the loop leaves it in the mode of several maps.
    struct ForgetMaps {
        ~ForgetMaps() { g_MapManager = maps; }
        CMapManager maps = g_MapManager;
    } forget;
    struct Case {
        int32_t multiMap;
        const char* agentList;
    } cases[] = {{0, "dat\\npclist.sng"}, {1, "dat\\npclist.dat"}};
    std::filesystem::create_directories("dynamic");
    // The files are written anew in each pass, because the step of the pass before has deleted two
    // of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiMap);
        g_MapManager.SetMultiMap(c.multiMap);
        EXPECT_STREQ(AgentListFile(), c.agentList);
        for (const char* name : {"minventi.000", "minventb.000", "inventi.000", "inventb.000", "oinventi.000"})
            WriteTextFile(std::string("dynamic/") + name, "records");
        step->run();
        EXPECT_FALSE(std::filesystem::exists("dynamic/minventi.000"));
        EXPECT_FALSE(std::filesystem::exists("dynamic/minventb.000"));
        // The other lists differ from the deleted ones by little more than the first letter; they
        // must survive, so a step that cleared the whole folder would fail here.
        for (const char* name : {"inventi.000", "inventb.000", "oinventi.000"})
            EXPECT_TRUE(std::filesystem::exists(std::string("dynamic/") + name)) << name;
    }
}

// The main menu: which entries are enabled, where entries stand at each
// screen width, the value pages (step, apply, cancel) and what they write
// (config.kel, sound.cfg), the render apply and its rollback, Escape, and the
// hosted load/save plate.
#include "core/Config.h"
#include "core/Hook.h"
#include "core/ShellState.h"
#include "gui/BMGui.h"
#include "gui/BMTextLabelControl.h"
#include "menus/CharacterSelection.h"
#include "menus/MainMenu.h"
#include "menus/MenuHooks.h"
#include "plates/BugReportWindow.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "plates/LoadSavePlate.h"
#include "plates/OptionsScreen.h"
#include "sound/SoundManager.h"

#include "support/RenderTestSupport.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// These variables play the program behind the menu. The fixture's hooks are lambdas that capture
// nothing, so what they read and count has to live at namespace scope; the constructor resets each
// one, so no test inherits another's counts.
int g_menuDifficulty = 1;
bool g_menuSaveBlocked = false;
bool g_menuOwnStartSet = false;
int g_menuSaveRequests = 0;
int g_menuApplies = 0;
// How many coming render applies the hook turns down. Each refusal takes one off, so 1 refuses a
// single apply and lets the following one reach ApplyVorsked.
int g_menuRefusals = 0;

class MainMenuTest : public testing::Test {
protected:
    // The default member initialisers below run before this body, so m_previousConfig, m_width and
    // m_height already hold the old globals when the body overwrites them. Saving them in the body
    // after these assignments would save the test's own values.
    MainMenuTest()
    {
        m_config.width = 800;
        g_Config = &m_config;
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        g_GameRunning = false;
        g_GameEnded = false;
        g_menuDifficulty = 1;
        g_menuSaveBlocked = false;
        g_menuOwnStartSet = false;
        g_menuSaveRequests = 0;
        g_menuApplies = 0;
        g_menuRefusals = 0;
        g_MenuHooks.difficulty = [] { return int32_t(g_menuDifficulty); };
        g_MenuHooks.setDifficulty = [](int32_t level) { g_menuDifficulty = level; };
        g_MenuHooks.saveBlocked = [] { return g_menuSaveBlocked; };
        g_MenuHooks.startSetAfterEnd = [] { return g_menuOwnStartSet; };
        g_MenuHooks.requestSave = [] { ++g_menuSaveRequests; };
        // Counts the call before deciding, so g_menuApplies includes refused applies. An accepted
        // one goes on to the real ApplyVorsked, which lets the tests check the outcome through
        // CurrentVorskedConfiguration.
        g_MenuHooks.applyRender = [](VorskedConfiguration* configuration) {
            ++g_menuApplies;
            if (g_menuRefusals > 0) {
                --g_menuRefusals;
                return false;
            }
            return ApplyVorsked(*configuration) != 0;
        };
    }
    // g_Config points into this object, so it has to be put back here, before m_config is
    // destroyed. The two game flags are cleared rather than restored.
    ~MainMenuTest() override
    {
        g_Config = m_previousConfig;
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
        g_GameRunning = false;
        g_GameEnded = false;
    }

    // An entry that is not on the current page counts as disabled. A false result therefore does
    // not tell a greyed entry from an absent one; use FindEntryControl where that matters.
    static bool Enabled(const CMainMenu& menu, int32_t id)
    {
        const CBMTextLabelControl* label = menu.FindEntryControl(id);
        return label && label->Enabled();
    }
    TempDir m_dir;
    CHookSnapshot m_hooks;
    CConfig* m_previousConfig = g_Config;
    int m_width = g_ScreenWidth;
    int m_height = g_ScreenHeight;
    CConfig m_config;
};

// The rows follow three rules. Resume (1) needs a game that runs and has not ended. New game (2)
// needs no running game, a quick start, or an ended game with the program's own start set. Save
// (4) needs a running game, ended or not, with saving not blocked.
TEST_F(MainMenuTest, TheMainPageEnablesItsEntriesByTheGameState)
{
    struct Case {
        const char* what;
        bool running;
        bool ended;
        // Serves only as a switch: any non-null value makes the loop parse the fixed line
        // "quickstart main".
        const char* quickStart;
        bool saveBlocked;
        // The program keeps a start set of its own.
        bool ownStartSet;
        bool resume, newGame, save;
    };
    const Case cases[] = {
        {"start-up", false, false, nullptr, false, false, false, true, false},
        {"in a game", true, false, nullptr, false, false, true, false, true},
        {"in a game with the program's own start set", true, false, nullptr, false, true, true, false, true},
        {"saving blocked", true, false, nullptr, true, false, true, false, false},
        {"after the end of the game", true, true, nullptr, false, false, false, false, true},
        {"after the end with the program's own start set", true, true, nullptr, false, true, false, true, true},
        // The configuration keeps the key once read: the last case.
        {"in a game with a quick start", true, false, "main", false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_GameRunning = c.running;
        g_GameEnded = c.ended;
        if (c.quickStart)
            m_config.ParseLine("quickstart main");
        g_menuSaveBlocked = c.saveBlocked;
        g_menuOwnStartSet = c.ownStartSet;
        // Each row opens a menu of its own after the state is set, so no enabled flag carries over
        // from the row before.
        CMainMenu menu;
        menu.Open();
        EXPECT_EQ(Enabled(menu, 1), c.resume);
        EXPECT_EQ(Enabled(menu, 2), c.newGame);
        EXPECT_TRUE(Enabled(menu, 3));
        EXPECT_EQ(Enabled(menu, 4), c.save);
        EXPECT_FALSE(Enabled(menu, 7)) << "credits";
        EXPECT_TRUE(Enabled(menu, 8));
        // The count stays at eight in every row: an entry that does not apply is disabled, not
        // taken off the page.
        EXPECT_EQ(menu.Entries().size(), 8u);
    }
}

// Positions are designed for a width of 640 and scaled by width / 640, with the fraction dropped.
// At 1024 the first y is 200 * 1024 / 640 = 320, and the label's 16 becomes 25.6, so 25.
TEST_F(MainMenuTest, EntriesStandAtTheDesignPointScaledToTheScreen)
{
    struct Case {
        int width;
        int32_t firstY;
        int32_t labelX;
    };
    for (const Case& c : {Case{640, 200, 16}, Case{800, 250, 20}, Case{1024, 320, 25}}) {
        SCOPED_TRACE(c.width);
        // Only the width changes and the height stays at 600, so the expected y values show that
        // the vertical position scales with the width too.
        g_ScreenWidth = c.width;
        CMainMenu menu;
        menu.Open();
        ASSERT_FALSE(menu.Entries().empty());
        EXPECT_EQ(menu.Entries()[0].x, 0) << "a centred entry centres itself";
        EXPECT_EQ(menu.Entries()[0].y, c.firstY);
        menu.OnCommand(11);
        ASSERT_EQ(menu.Page(), kMenuPageGame);
        EXPECT_EQ(menu.Entries()[0].x, c.labelX) << "the label stands at its left edge";
    }
}

TEST_F(MainMenuTest, SoundPageStepsVolumesAppliesThemAndWritesBothFiles)
{
    TSilentSound sound;
    // The page turns volumes into whole percents with value * 100 + 0.9, truncated. 0.95 gives
    // 95.9 and so 95; 0.05 gives 5.9 and so 5. The added 0.9 keeps a float stored slightly below
    // its decimal value from losing a percent.
    sound.Manager().SetVolumeD(0.95f);
    sound.Manager().SetVolumeA(0.05f);
    CMainMenu menu;
    menu.Open();
    menu.OnCommand(10);
    ASSERT_EQ(menu.Page(), kMenuPageSound);
    EXPECT_EQ(menu.WorkingValue(kMenuAmbient), 95) << "0.95 × 100 + 0.9 truncated";
    EXPECT_EQ(menu.WorkingValue(kMenuNormal), 5);
    EXPECT_FALSE(Enabled(menu, 75)) << "APPLY waits for a change";
    // On this page 65 and 66 lower and raise the ambient volume, and 69 lowers the normal one. One
    // step takes 95 to 100 and 5 to 0, and at either end the arrow that would go further is
    // disabled.
    menu.OnCommand(66);
    EXPECT_EQ(menu.WorkingValue(kMenuAmbient), 100);
    EXPECT_TRUE(Enabled(menu, 75));
    EXPECT_FALSE(Enabled(menu, 66)) << "no increase at the top";
    EXPECT_TRUE(Enabled(menu, 65));
    menu.OnCommand(69);
    EXPECT_EQ(menu.WorkingValue(kMenuNormal), 0);
    EXPECT_FALSE(Enabled(menu, 69));

    // CANCEL forgets the edits: the page reads the manager again.
    menu.OnCommand(76);
    EXPECT_EQ(menu.Page(), kMenuPageOptions);
    // The steps changed only the menu's working values; the manager keeps 0.95 until APPLY.
    EXPECT_FLOAT_EQ(sound.Manager().Config().ambienceVolume, 0.95f);
    menu.OnCommand(10);
    EXPECT_EQ(menu.WorkingValue(kMenuAmbient), 95);

    // The second visit starts from the manager's values, so only these two edits are applied. The
    // earlier step of the normal volume to 0 was cancelled, which is why 0.05 is expected in the
    // file below.
    menu.OnCommand(66);
    menu.OnCommand(98);
    EXPECT_EQ(menu.WorkingValue(kMenuComments), 0);
    menu.OnCommand(75);
    EXPECT_EQ(menu.Page(), kMenuPageOptions);
    EXPECT_FLOAT_EQ(sound.Manager().Config().ambienceVolume, 1.0f);
    // A second manager and a fresh CConfig read the files back, so the checks cover what was
    // written to disk and not what the live objects hold.
    KelSoundManager reread;
    reread.LoadConfig();
    EXPECT_FLOAT_EQ(reread.Config().ambienceVolume, 1.0f) << "sound.cfg written";
    EXPECT_FLOAT_EQ(reread.Config().effectsVolume, 0.05f);
    CConfig written;
    ASSERT_EQ(written.Read("config.kel"), 1) << "config.kel written";
    EXPECT_FALSE(written.voiceComments);
}

// The page edits copies: the verbose value comes from the configuration's explain key and the
// difficulty from the hook. Command 85 (APPLY) writes both back and saves config.kel.
TEST_F(MainMenuTest, GamePageAppliesVerboseAndDifficulty)
{
    m_config.explain = 1;
    CMainMenu menu;
    menu.Open();
    menu.OnCommand(11);
    EXPECT_EQ(menu.WorkingValue(kMenuDifficulty), 1);
    EXPECT_TRUE(Enabled(menu, 79));
    menu.OnCommand(79);
    menu.OnCommand(84);
    // The second press finds the difficulty already at its top, 2, and must leave it there: 1, 2,
    // 2.
    menu.OnCommand(84);
    EXPECT_EQ(menu.WorkingValue(kMenuDifficulty), 2);
    EXPECT_FALSE(Enabled(menu, 84));
    EXPECT_EQ(g_menuDifficulty, 1) << "nothing changes before APPLY";
    menu.OnCommand(85);
    EXPECT_EQ(g_menuDifficulty, 2);
    EXPECT_EQ(m_config.explain, 0);
    CConfig written;
    ASSERT_EQ(written.Read("config.kel"), 1);
    EXPECT_EQ(written.explain, 0);
}

// The first APPLY is refused and must leave keys, render step and page as they were; the second is
// accepted and writes everything. The render library has to be started before its configuration
// can be read and changed.
TEST_F(MainMenuTest, RenderApplyWritesTheRenderConfigurationOrRollsTheKeysBack)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    VorskedConfiguration start = CurrentVorskedConfiguration();
    start.step = 8;
    // Applied directly and not through the hook, so g_menuApplies is still 0 when the menu makes
    // its first attempt.
    ASSERT_EQ(ApplyVorsked(start), 1);
    m_config.zTunnel = 1;
    m_config.noFog = 0;
    CMainMenu menu;
    menu.Open();
    menu.OnCommand(14);
    ASSERT_EQ(menu.Page(), kMenuPagePerformance);
    EXPECT_EQ(menu.WorkingValue(kMenuQuality), 2) << "a step of 8 is index 2";
    // 37 and 45 between them flip the zTunnel and noFog keys, and 33 moves the quality from index
    // 2 to 1. A lower index means a larger step: index 2 is a step of 8, index 1 a step of 16.
    menu.OnCommand(37);
    menu.OnCommand(45);
    menu.OnCommand(33);
    EXPECT_EQ(menu.WorkingValue(kMenuQuality), 1);

    // With one refusal set, the new configuration is turned down and the count drops to 0, so the
    // menu's call to bring the old one back gets through.
    g_menuRefusals = 1;
    menu.OnCommand(48);
    EXPECT_EQ(g_menuApplies, 2) << "the refused one, then the old one again";
    EXPECT_EQ(menu.Page(), kMenuPagePerformance);
    EXPECT_TRUE(Enabled(menu, 48));
    EXPECT_EQ(m_config.zTunnel, 1) << "the keys roll back";
    EXPECT_EQ(m_config.noFog, 0);
    EXPECT_FALSE(m_config.IsKeyMarked(42));
    EXPECT_EQ(CurrentVorskedConfiguration().step, 8);

    // No edit is repeated here. The refusal kept the working values, so the same command now
    // applies step 16 and the flipped keys, and the menu returns to the video page.
    menu.OnCommand(48);
    EXPECT_EQ(menu.Page(), kMenuPageVideo);
    EXPECT_EQ(CurrentVorskedConfiguration().step, 16);
    EXPECT_EQ(m_config.zTunnel, 0);
    EXPECT_EQ(m_config.noFog, 1);
    CConfig written;
    ASSERT_EQ(written.Read("config.kel"), 1);
    EXPECT_EQ(written.zTunnel, 0);
    EXPECT_EQ(written.noFog, 1);
}

TEST_F(MainMenuTest, GammaContrastAndMaskCannotChangeAndGammaShowsTwoDecimals)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    VorskedConfiguration start = CurrentVorskedConfiguration();
    // setting24 holds the gamma as the bit pattern of a float inside an int32_t, so it needs
    // bit_cast; a plain conversion would store the integer 1. The page works in hundredths, so 1.0
    // is expected as 100.
    start.setting24 = std::bit_cast<int32_t>(1.0f);
    ASSERT_EQ(ApplyVorsked(start), 1);
    CMainMenu menu;
    menu.Open();
    menu.OnCommand(13);
    EXPECT_EQ(menu.WorkingValue(kMenuGamma), 100);
    for (int32_t id : {17, 18, 19, 20, 21, 22, 23, 24})
        EXPECT_FALSE(Enabled(menu, id)) << id;
    // OnCommand is called directly, without a click on the label, so the menu itself has to refuse
    // the command of a disabled entry.
    menu.OnCommand(20);
    EXPECT_EQ(menu.WorkingValue(kMenuGamma), 100) << "a disabled arrow does nothing";
    menu.OnCommand(15);
    for (int32_t id : {57, 58, 59, 60})
        EXPECT_FALSE(Enabled(menu, id)) << id;
}

// The Display page (the options screen) and the option pages read each
// value from the same place and show it alike.
TEST_F(MainMenuTest, TheDisplayPageShowsTheValuesOfTheOptionPages)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    {
        // A library as it starts: gamma 1.
        CMainMenu menu;
        menu.Open();
        menu.OnCommand(13);
        EXPECT_EQ(menu.ValueText(kMenuGamma), "1.00");
        COptionsScreen screen;
        EXPECT_NEAR(screen.Gamma(), 1.0f, 0.001f);
    }
    // Steps 24, 16, 8, 4 and 1 each have a name of their own, while 5 is a value between them that
    // has to show as Medium. Darkness 0 and 1 show as 25 and 50 percent.
    const struct {
        float gamma;
        int32_t darkness;
        int32_t step;
        const char* gammaText;
        const char* darknessText;
        const char* qualityText;
    } cases[] = {
        {1.0f, 0, 1, "1.00", "25", "Fastest"}, {1.35f, 1, 24, "1.35", "50", "Best"},
        {0.8f, 0, 8, "0.80", "25", "Medium"},  {1.5f, 1, 16, "1.50", "50", "Good"},
        {0.7f, 1, 4, "0.70", "50", "Fast"},    {1.0f, 0, 5, "1.00", "25", "Medium"},
    };
    for (const auto& c : cases) {
        // Starts from the running configuration and changes three fields, so the rest of the block
        // stays valid for ApplyVorsked.
        VorskedConfiguration block = CurrentVorskedConfiguration();
        block.setting24 = std::bit_cast<int32_t>(c.gamma);
        block.setting28 = c.darkness;
        block.step = c.step;
        ASSERT_EQ(ApplyVorsked(block), 1);
        CMainMenu menu;
        menu.Open();
        menu.OnCommand(13);
        EXPECT_EQ(menu.ValueText(kMenuGamma), c.gammaText) << c.step;
        EXPECT_EQ(menu.ValueText(kMenuDarkness), c.darknessText) << c.step;
        menu.OnCommand(14);
        EXPECT_EQ(menu.ValueText(kMenuQuality), c.qualityText) << c.step;

        COptionsScreen screen;
        char gamma[16];
        std::snprintf(gamma, sizeof gamma, "%3.2f", double(screen.Gamma()));
        EXPECT_STREQ(gamma, c.gammaText) << c.step;
        // The options screen adds " Percent" to the number the menu shows alone. Building a
        // std::string makes this compare the characters and not two pointers.
        EXPECT_EQ(screen.Chooser(COptionsScreen::kDarkness).Text(), std::string(c.darknessText) + " Percent")
            << c.step;
        EXPECT_STREQ(screen.Chooser(COptionsScreen::kQuality).Text(), c.qualityText) << c.step;
        // What the page writes back is what it read.
        const VorskedConfiguration written = screen.BuildConfiguration(block);
        EXPECT_EQ(written.setting28, c.darkness) << c.step;
        // A step between the named ones comes back as the step of the name it was shown under. 5
        // reads as Medium and is written as 8, although 4 is nearer, so this is no rounding to the
        // closest step.
        EXPECT_EQ(written.step, c.step == 5 ? 8 : c.step);
        EXPECT_NEAR(std::bit_cast<float>(written.setting24), c.gamma, 0.001f) << c.step;
    }
}

TEST_F(MainMenuTest, EscapeClosesDuringAGameAndGoesBackOnAPage)
{
    CMainMenu menu;
    menu.Open();
    // The key counts as handled (1) even though, with no game running, it closes nothing.
    EXPECT_EQ(menu.KeyDown(27, 0), 1);
    EXPECT_FALSE(menu.CloseRequested()) << "no game to go back to";
    // The menu was opened without a game, so this shows that Escape looks at the flag when the key
    // arrives. The key only requests the close; the following Tick carries it out.
    g_GameRunning = true;
    menu.KeyDown(27, 0);
    EXPECT_TRUE(menu.CloseRequested());
    menu.Tick(1);
    EXPECT_FALSE(menu.IsActive());

    g_GameRunning = false;
    menu.Open();
    menu.OnCommand(11);
    // APPLY holds Escape but is disabled: Escape goes back as CANCEL does.
    menu.KeyUp(27, 0);
    EXPECT_EQ(menu.PendingCommand(), 86);
    menu.Tick(1);
    EXPECT_EQ(menu.Page(), kMenuPageOptions);
    // On a page it is the release of Escape that goes back, by leaving a command for the next
    // Tick. Each release and tick climbs one level: game page, options, main page.
    menu.KeyUp(27, 0);
    menu.Tick(1);
    EXPECT_EQ(menu.Page(), kMenuPageMain) << "BACK";
}

TEST_F(MainMenuTest, CommandsRunAtTheNextTick)
{
    g_GameRunning = true;
    CMainMenu menu;
    menu.Open();
    // SetPendingCommand only stores the entry's id, unlike OnCommand, which acts at once. The save
    // count must therefore stay 0 until Tick.
    CMainMenu::SetPendingCommand(&menu, 0, 4);
    EXPECT_EQ(g_menuSaveRequests, 0);
    menu.Tick(1);
    EXPECT_EQ(g_menuSaveRequests, 1);
    EXPECT_FALSE(menu.IsActive()) << "SAVE closes the menu in the same tick";

    menu.Open();
    CMainMenu::SetPendingCommand(&menu, 0, 8);
    menu.Tick(1);
    EXPECT_NE(menu.MessageBox(), nullptr) << "QUIT asks first";
    EXPECT_TRUE(menu.IsActive());
    // The menu is still active with its question open, so the test takes it down before it goes
    // out of scope.
    menu.Teardown();
}

TEST_F(MainMenuTest, TheHostedLoadPlateTakesTheKeysAndClosesWithEscape)
{
    CMainMenu menu;
    menu.Open();
    menu.OnCommand(3);
    ASSERT_NE(menu.LoadSavePlate(), nullptr);
    EXPECT_EQ(menu.LoadSavePlate()->Mode(), kLoadSaveLoad);
    // The plate gets the key first and is gone only after the next Tick, so its pointer must not
    // be used beyond that.
    menu.KeyDown(27, 0);
    EXPECT_TRUE(menu.IsActive()) << "Escape went to the plate";
    menu.Tick(1);
    EXPECT_EQ(menu.LoadSavePlate(), nullptr);
}

// Without a game the new hero screen opens at once and the menu asks to close. In a running game,
// where the quick start is what enables the entry, the menu puts a question first and leaves the
// screen closed.
TEST_F(MainMenuTest, NewGameOpensTheNewHeroScreenOrAsksWithAQuickStart)
{
    CCharacterSelection screen;
    g_CharacterSelection = &screen;
    CMainMenu menu;
    menu.Open();
    menu.OnCommand(2);
    EXPECT_TRUE(screen.IsActive());
    EXPECT_TRUE(menu.CloseRequested());
    // The screen has to be inactive again, or the second half could not tell that the command left
    // it alone. The Tick then completes the requested close before the menu is reopened.
    screen.Teardown();
    menu.Tick(1);

    g_GameRunning = true;
    m_config.ParseLine("quickstart main");
    menu.Open();
    menu.OnCommand(2);
    EXPECT_FALSE(screen.IsActive());
    EXPECT_NE(menu.MessageBox(), nullptr);
    menu.Teardown();
    // The global points to a local object, so it is cleared before that object goes out of scope.
    g_CharacterSelection = nullptr;
}

} // namespace

namespace {

TEST_F(MainMenuTest, BOpensTheBugReportWindowWhichTakesTheKeysAndItsOwnCharactersOnly)
{
    CMainMenu menu;
    menu.Open();
    // The window's layout and fonts for its fields.
    CBMGui gui(0);
    CBMGui* previousGui = g_BMGui;
    g_BMGui = &gui;
    // Adds 25 fonts, 0 to 24 inclusive, before BuildFonts runs. Fonts and layout file both have to
    // be there before the key below opens the window.
    for (int n = 0; n <= 24; ++n)
        gui.AddSystemFont("Helmet", 12, 40, 30, 20, 90, 60, 30);
    gui.BuildFonts(1);
    std::filesystem::create_directories("bmg");
    WriteTextFile("bmg/bugreportpl.bmg", SampleBugReportLayout());
    EXPECT_EQ(menu.KeyDown(0x42, 0), 1);
    // The cast gives null if the hosted plate is of another type, so the assert checks the kind of
    // plate as well as its presence.
    auto* window = dynamic_cast<CBugReportWindow*>(menu.HostedPlate());
    ASSERT_NE(window, nullptr);
    // One key press arrives as KeyDown and then Char. The B that opened the window is followed by
    // its own 'b', which must be dropped; the next pair, for X, is typed normally.
    menu.Char('b', 0);
    EXPECT_EQ(window->Reporter(), "") << "the opening key's character";
    menu.KeyDown('X', 0);
    menu.Char('x', 0);
    EXPECT_EQ(window->Reporter(), "x");
    menu.KeyDown(0x42, 0);
    EXPECT_EQ(menu.HostedPlate(), window) << "B goes to the open window";
    menu.KeyDown(27, 0);
    menu.Tick(1);
    EXPECT_TRUE(menu.IsActive()) << "Escape went to the window, not the menu";
    // The window is used again after the Escape and a Tick, so it must outlive both. Close
    // followed by another Tick is what removes it.
    window->Close();
    menu.Tick(1);
    EXPECT_EQ(menu.HostedPlate(), nullptr);
    // gui is a local declared after menu and is destroyed first, so the global has to stop
    // pointing to it here, once the window is gone.
    g_BMGui = previousGui;
}

TEST_F(MainMenuTest, TheVideoPagesDisplayEntryOpensTheOptionsScreenOverTheMenu)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    CMainMenu menu;
    menu.Open();
    menu.OnCommand(9);
    ASSERT_EQ(menu.Page(), kMenuPageVideo);
    ASSERT_NE(menu.FindEntryControl(100), nullptr);
    CMainMenu::SetPendingCommand(&menu, 0, 100);
    menu.Tick(1);
    ASSERT_NE(g_OptionsScreen, nullptr);
    COptionsScreen* screen = g_OptionsScreen;
    // The same command with the screen already open must leave the existing object in place, which
    // the pointer comparison shows.
    CMainMenu::SetPendingCommand(&menu, 0, 100);
    menu.Tick(1);
    EXPECT_EQ(g_OptionsScreen, screen) << "one screen at a time";
    EXPECT_EQ(menu.KeyDown(27, 0), 1);
    // Both halves of the key are sent because on a page the release is what goes back. The menu
    // reports them as handled but stays where it is.
    EXPECT_EQ(menu.KeyUp(27, 0), 1);
    menu.Tick(1);
    EXPECT_EQ(menu.Page(), kMenuPageVideo) << "the menu under the screen takes no keys";
    // The test deletes the screen itself and clears the global, so no later test finds a pointer
    // to a deleted object.
    delete g_OptionsScreen;
    g_OptionsScreen = nullptr;
    menu.Teardown();
}

} // namespace

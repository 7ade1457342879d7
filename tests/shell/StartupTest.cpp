/*
 * Follows the program's start from reading the configuration files through the render library and
 * the startup videos to the first screen and the closing start step. The tests write their files
 * into the working directory, call one start function and look at the globals, message boxes,
 * files or screen pixels it leaves. The configuration has to be read before the graphics start,
 * since the screen size and pixel layout come from it. Tests that loop over cases replace g_Config
 * between them, so that one case does not run on the settings of another.
 */
#include "shell/ShellTestSupport.h"
#include "agents/AlignmentManager.h"
#include "core/Error.h"
#include "graphics/ImageManager.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

TEST_F(ShellTest, ConfigurationFilesAndResolutions)
{
    struct Case {
        const char* name;
        const char* commandLine;
        const char* lcl;  // null: no config.lcl
        const char* kel;  // null: no config.kel
        int result;
        std::string box;  // the box shown, "" for none
    };
    // A start that ends says why whatever the configuration.
    const std::string resolution =
        "Invalid resolution 800 x 480: the game runs at 640 x 480, 800 x 600 or 1024 x 768";
    const Case cases[] = {
        {"defaults", "", "width 800\nheight 600\n", "", 1, ""},
        {"patch overrides", "", "width 800\nheight 600\n", "width 1024\nheight 768\n", 1, ""},
        {"missing config.lcl", "", nullptr, "", 0,
         "Error reading config file config.lcl in " + std::filesystem::current_path().string()},
        {"missing command-line file", "other.cfg", "width 800\nheight 600\n", "", 0,
         "Unable to read configuration file- Exiting."},
        {"config.kel required", "", "width 800\nheight 600\n", nullptr, 0,
         "Unable to read configuration file- Exiting."},
        {"800 x 480 refused, in debug mode", "", "width 800\nheight 480\ndebug on\n", "", 0, resolution},
        {"800 x 480 refused", "", "width 800\nheight 480\n", "", 0, resolution},
    };
    for (const Case& c : cases) {
        // Both files are removed first, so that a null entry really means a missing file and not
        // the one left by the case before.
        std::remove("config.lcl");
        std::remove("config.kel");
        if (c.lcl)
            WriteTextFile("config.lcl", c.lcl);
        if (c.kel)
            WriteTextFile("config.kel", c.kel);
        Boxes().shown.clear();
        delete g_Config;
        g_Config = nullptr;
        EXPECT_EQ(ReadConfiguration(c.commandLine), c.result) << c.name;
        // A case with a text expects exactly that one box; a case without one expects that no box
        // was shown.
        if (!c.box.empty()) {
            ASSERT_EQ(Boxes().shown.size(), 1u) << c.name;
            EXPECT_EQ(Boxes().shown[0].text, c.box) << c.name;
        } else {
            EXPECT_TRUE(Boxes().shown.empty()) << c.name;
        }
    }
    // The refused size is stored all the same: the last case leaves 800 x 480 in the globals,
    // although the start was turned down.
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_ScreenHeight, 480);
}

TEST_F(ShellTest, TickPeriodFollowsTheGameRate)
{
    // The period is 1000 divided by the rate, rounded down: 1000 / 24 gives 41 and 1000 / 7 gives
    // 142. A rate of 0 cannot be divided by and gives 2000.
    struct Case {
        int rate;
        int period;
    } cases[] = {{24, 41}, {7, 142}, {0, 2000}, {1000, 1}};
    WriteTextFile("config.kel", "");
    for (const Case& c : cases) {
        WriteTextFile("config.lcl", "width 640\nheight 480\ngame rate " + std::to_string(c.rate) + " fps\n");
        delete g_Config;
        g_Config = nullptr;
        ASSERT_EQ(ReadConfiguration(""), 1);
        EXPECT_EQ(g_TickPeriod, c.period) << c.rate;
    }
}

TEST_F(ShellTest, MissingRenderConfigurationStopsTheStart)
{
    RenderSession session;
    WriteTextFile("config.lcl", "width 800\nheight 600\n");
    WriteTextFile("config.kel", "");
    ASSERT_EQ(ReadConfiguration(""), 1);
    // Reading the configuration wrote a default one; without it the graphics
    // cannot start.
    ASSERT_EQ(std::remove("vorsked.cfg"), 0);
    // The failure must be reported both ways, by the result 0 and by a message box. The last box
    // is examined, so earlier ones would not matter.
    EXPECT_EQ(InitVorsked(1), 0);
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "Configuration file not found. Please run configuration tool first. Exiting.");
    EXPECT_EQ(Boxes().shown.back().caption, "Keltaron");
}


namespace {

// The file is a single 32-bit number. A file of another length gives -99, which no case expects,
// so it fails the comparison.
int32_t ReadImplementation()
{
    const std::vector<unsigned char> bytes = ReadBinaryFile("vorsked.cfg");
    return bytes.size() == 4 ? Int32At(bytes, 0) : -99;
}

} // namespace

TEST_F(ShellTest, MissingRenderConfigurationGetsTheDefaultLibrary)
{
    struct Case {
        const char* name;
        const char* display;        // DISPLAY, null: unset
        const char* wayland;        // WAYLAND_DISPLAY
        int32_t existing;           // -1: no file before
        int32_t expected;
    } cases[] = {
        {"no display: headless", nullptr, nullptr, -1, kHeadlessLibrary},
        {"X11 display: window", ":7", nullptr, -1, kWindowLibrary},
        {"Wayland display: window", nullptr, "wayland-0", -1, kWindowLibrary},
        {"empty DISPLAY is none", "", nullptr, -1, kHeadlessLibrary},
        {"an existing file is kept", ":7", nullptr, 3, 3},
    };
    WriteTextFile("config.lcl", "width 800\nheight 600\n");
    WriteTextFile("config.kel", "");
    for (const Case& c : cases) {
        // Both variables are set or unset for the case, so the display of the machine running the
        // test has no say. They hold until the end of the loop's pass.
        ScopedEnvironment display("DISPLAY", c.display);
        ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
        // An existing file is kept, as the last case shows with its 3 despite a display, so the
        // file of the case before has to go.
        std::remove("vorsked.cfg");
        if (c.existing >= 0)
            WriteImplementation(c.existing);
        delete g_Config;
        g_Config = nullptr;
        ASSERT_EQ(ReadConfiguration(""), 1) << c.name;
        EXPECT_EQ(ReadImplementation(), c.expected) << c.name;
    }
}

TEST_F(ShellTest, FirstRunMarkerIsMadeOnce)
{
    // The question has a side effect: the first call answers false and leaves an empty init.cfg,
    // which makes the later calls answer true.
    EXPECT_FALSE(FirstRunMarkerExisted());
    EXPECT_EQ(ReadWholeFile("init.cfg"), "");
    EXPECT_TRUE(FirstRunMarkerExisted());
    EXPECT_TRUE(FirstRunMarkerExisted());
}

TEST_F(ShellTest, StartThroughChoosesTheFirstScreen)
{
    // Of the values tried, -1 leads to the main menu, whether or not it is open already, while 0
    // and 3 leave it closed.
    struct Case {
        const char* line;
        bool menuOpenBefore;
        bool menuActive;
    } cases[] = {
        {"startthrough -1", false, true},
        {"startthrough -1", true, true},
        {"startthrough 3", false, false},
        {"startthrough 0", false, false},
    };
    for (const Case& c : cases) {
        delete g_Config;
        g_Config = new CConfig;
        g_Config->ParseLine(c.line);
        delete g_MainMenu;
        g_MainMenu = new CMainMenu;
        if (c.menuOpenBefore)
            g_MainMenu->Open();
        OpenFirstScreen();
        EXPECT_EQ(g_MainMenu->IsActive(), c.menuActive) << c.line;
    }
    // Without a main menu nothing opens and nothing breaks.
    delete g_MainMenu;
    g_MainMenu = nullptr;
    // The last case left the value 0, which opens no menu. Setting -1 again makes OpenFirstScreen
    // want the menu that is now missing.
    g_Config->ParseLine("startthrough -1");
    OpenFirstScreen();
}

// The start's last step raises the start event and rebuilds the hostility
// matrix over the entries made since the agent list was read.
TEST_F(ShellTest, TheStartRebuildsTheHostilityMatrix)
{
    WriteTextFile("alignment.dat", "new alignment Good\nnew entity Villagers\nnew alignment Evil\ndefault 10\n"
                                   "new entity Ghouls\nrelation Good,Evil,20\n");
    CAlignmentManager alignments;
    alignments.ReadFile("alignment.dat");
    CAlignmentManager* previous = g_AlignmentManager;
    g_AlignmentManager = &alignments;
    // Puts the global back at the end of the scope, also when a failed assertion returns early. It
    // is declared after the local manager and so destroyed before it, which keeps the global from
    // pointing at a dead object.
    struct Back {
        CAlignmentManager* previous;
        ~Back() { g_AlignmentManager = previous; }
    } back{previous};
    alignments.BuildHostilityMatrix();
    const CAlignment* villager = alignments.AddInstanceEntity("Villagers7", alignments.FindAlignment("Villagers"));
    ASSERT_NE(villager, nullptr);
    // Makes sure the matrix is out of date: the entry was added after it was built, so it is
    // smaller than the number of entries. Otherwise the check after FinishStart would prove
    // nothing.
    ASSERT_LT(alignments.Matrix()->Size(), alignments.EntryCount());

    delete g_Config;
    g_Config = new CConfig;
    // Emptied beforehand, so that an event found afterwards comes from FinishStart.
    g_ZandreEvents.Clear();
    FinishStart();
    EXPECT_FALSE(g_ZandreEvents.IsEmpty()) << "the game-started event";
    g_ZandreEvents.Clear();
    ASSERT_NE(alignments.Matrix(), nullptr);
    EXPECT_EQ(alignments.Matrix()->Size(), alignments.EntryCount());
    // The new entry was made from Villagers, on the Good side, and Ghouls stand under Evil, so the
    // rebuilt matrix must carry the relation between the two sides over to it.
    EXPECT_TRUE(alignments.IsHostile(villager, alignments.FindAlignment("Ghouls")));
}

namespace {

// The middle pixel of the shown screen.
uint16_t MiddlePixel()
{
    // Row times width plus column: on 800 x 600 that is 300 * 800 + 400 = 240400.
    const std::vector<uint16_t> screen = ReadScreen();
    return screen[size_t(g_VorskedSurface->Height() / 2) * size_t(g_VorskedSurface->Width()) +
                  size_t(g_VorskedSurface->Width() / 2)];
}

} // namespace

TEST_F(ShellTest, StartupVideosFollowTheLogoSettingAndTheFirstRun)
{
    ASSERT_TRUE(std::filesystem::create_directories("static"));
    // Each video one colour, so the last frame shown names the last video played.
    ASSERT_TRUE(MakeVideoWithFfmpeg("static/vak.bik", "color=c=red:size=320x240", 3, 50));
    ASSERT_TRUE(MakeVideoWithFfmpeg("static/tovrin.bik", "color=c=lime:size=320x240", 3, 50));
    ASSERT_TRUE(MakeVideoWithFfmpeg("static/qo.bik", "color=c=blue:size=320x240", 3, 50));
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("config.kel", "");

    // A first run ends on the blue video and a later one on the green. With the logo setting at 0
    // the screen stays black even on a first run, so none of the coloured videos was left showing.
    struct Case {
        const char* logo;
        bool firstRun;
        uint16_t middle; // 5-6-5
    } cases[] = {
        {"startup logo 1", true, 0x001F},
        {"startup logo 1", false, 0x07E0},
        {"startup logo 0", true, 0x0000},
    };
    for (const Case& c : cases) {
        RenderSession session;
        // Without the switch to 640 x 480 the screen keeps the last frame shown.
        WriteTextFile("config.lcl", std::string("width 800\nheight 600\nresolution switch 0\n") + c.logo + "\n");
        delete g_Config;
        g_Config = nullptr;
        ASSERT_EQ(ReadConfiguration(""), 1);
        ASSERT_TRUE(StartRenderLibraryOfConfiguration());
        ResetVideoDisplaySize();
        PlayStartupVideos(c.firstRun);
        EXPECT_EQ(MiddlePixel(), c.middle) << c.logo << (c.firstRun ? ", first run" : "");
        EXPECT_EQ(g_VorskedSurface->Width(), 800) << c.logo;
    }
}

namespace {

// Kept in a function because the debug hook is a plain function that gets just the text. The list
// lives on between tests, so a user clears it first.
std::vector<std::string>& DebugLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void KeepDebugLine(const char* text)
{
    DebugLines().push_back(text);
}

// Red and green move down one bit and blue stays. The mask drops the lowest green bit, which has
// no room in five: pure red 0xF800 becomes 0x7C00 and full green 0x07E0 becomes 0x03E0.
uint16_t To555(uint16_t pixel)
{
    return uint16_t(((pixel >> 1) & 0x7FE0) | (pixel & 0x001F));
}

} // namespace

// "rgb 555" reaches the render library through its configuration block: the
// library runs in 5-5-5 and says so, and the pixels it draws itself agree
// with the pictures converted for it.
TEST_F(ShellTest, ThePixelLayoutReachesTheRenderLibrary)
{
    struct Case {
        const char* line;
        int32_t display565;
        uint16_t red; // a box of pure red drawn by the library
        uint16_t (*layout)(uint16_t);
    };
    const Case cases[] = {
        {"rgb 555", 0, 0x7C00, To555},
        {"rgb 565", 1, 0xF800, [](uint16_t pixel) { return pixel; }},
    };
    constexpr int32_t kTileList = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RenderSession session;
        ASSERT_TRUE(PlaceSampleTree("."));
        const std::string settings = std::string("width 800\nheight 600\n") + c.line + "\n";
        // Written after the sample tree is placed, and the same into both files, so that settings
        // from the tree or from the case before cannot decide the layout.
        WriteTextFile("config.lcl", settings);
        WriteTextFile("config.kel", settings);
        WriteImplementation(kHeadlessLibrary);
        delete g_Config;
        g_Config = nullptr;
        ASSERT_EQ(ReadConfiguration(""), 1);
        ASSERT_EQ(InitGraphics(0, GetModuleHandleA(nullptr)), 1);
        EXPECT_EQ(g_VorskedDisplay565, c.display565);
        // The library's flag is the opposite of the game's: display565 of 0 means pixels555 of 1.
        EXPECT_EQ(CurrentVorskedConfiguration().pixels555, 1 - c.display565);

        // Raw floor tiles are converted for the display as they load.
        for (int kind : {0, 2, 3}) {
            const int32_t slot = g_ImageManager->RequestImage(kind, kTileList);
            const TImageRecord* tile = g_ImageManager->GetImage(slot, kTileList);
            ASSERT_NE(tile, nullptr);
            // The sample tile is drawn in 5-6-5, so the expected pixel goes through the case's
            // layout function before the comparison. One pixel is enough to tell the two layouts
            // apart as long as its bits differ between them.
            EXPECT_EQ(static_cast<const uint16_t*>(tile->data)[0], c.layout(DrawSampleTile(kind).At(0, 0)))
                << "tile " << kind;
            g_ImageManager->ReleaseImage(slot, kTileList);
        }

        // The box is queued between the start of the frame and EndScene, then rendered to the
        // surface, and the surface is shown before the screen is read.
        DllVorskedStartFrame(0);
        g_VorskedRenderer->SetViewPosition(0, 0);
        g_VorskedRenderer->FillBox(10, 100, 0, 4, 4, 255, 0, 0);
        g_VorskedRenderer->EndScene();
        g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
        g_VorskedRenderer->ShowSurface(g_VorskedSurface);
        DllVorskedEndFrame();
        // Pixel (11, 101), element 101 * 800 + 11 = 80811, lies one pixel inside the box's corner
        // at (10, 100).
        EXPECT_EQ(ReadScreen()[size_t(101 * 800 + 11)], c.red);

        // The images were converted for this case's layout, so the manager goes before the next
        // case starts the graphics in the other one.
        delete g_ImageManager;
        g_ImageManager = nullptr;
    }
}

TEST_F(ShellTest, StartUpNamesTheRenderLibraryBuild)
{
    RenderSession session;
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    ASSERT_EQ(ReadConfiguration(""), 1);
    DebugLines().clear();
    DebugPrintHook previous = SetDebugPrintHook(KeepDebugLine);
    const int started = InitVorsked(0);
    // The old hook returns before the assertion, which would leave the test on failure with the
    // recording hook still installed.
    SetDebugPrintHook(previous);
    ASSERT_EQ(started, 1);
    const std::string build = std::string("\nVorsked build : ") + DllVorskedGetIdentification();
    const std::string version = std::string(" version 1.0 (") + DllVorskedGetDate() + ")";
    const auto found = std::find(DebugLines().begin(), DebugLines().end(), build);
    ASSERT_NE(found, DebugLines().end());
    // The version has to be the very next line after the build, so there must be one before it is
    // read.
    ASSERT_NE(found + 1, DebugLines().end());
    EXPECT_EQ(*(found + 1), version);
}

#include "core/Config.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenFonts.h"
#include "gui/BMGui.h"
#include "platform/render/Vorsked.h"
#include "shell/FontLists.h"
#include "shell/MainLoop.h"
#include "shell/PictureListsFrame.h"
#include "shell/ShellState.h"
#include "shell/Startup.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each test starts without a configuration and leaves none behind.
class ShellTest : public testing::Test {
protected:
    void TearDown() override
    {
        delete g_Config;
        g_Config = nullptr;
        g_QuitFlag = 0;
        g_InactiveFlag = 0;
    }
    TempDir dir;
};

void WriteImplementation(int32_t number)
{
    FILE* file = std::fopen("vorsked.cfg", "wb");
    std::fwrite(&number, sizeof number, 1, file);
    std::fclose(file);
}

} // namespace

TEST_F(ShellTest, ConfigurationFilesAndResolutions)
{
    struct Case {
        const char* name;
        const char* commandLine;
        const char* lcl;  // null: no config.lcl
        const char* kel;  // null: no config.kel
        int result;
        const char* box;  // the box shown, "" for none
    } cases[] = {
        {"defaults", "", "width 800\nheight 600\n", "", 1, ""},
        {"patch overrides", "", "width 800\nheight 600\n", "width 1024\nheight 768\n", 1, ""},
        // The record exists by then, so the warning is silent outside debug mode.
        {"missing config.lcl", "", nullptr, "", 0, ""},
        {"missing command-line file", "other.cfg", "width 800\nheight 600\n", "", 0,
         "Unable to read configuration file- Exiting."},
        {"config.kel required", "", "width 800\nheight 600\n", nullptr, 0,
         "Unable to read configuration file- Exiting."},
        {"800 x 480 refused, in debug mode with its box", "", "width 800\nheight 480\ndebug on\n", "", 0,
         "Invalid resolution\nProceed ?"},
        {"800 x 480 refused", "", "width 800\nheight 480\n", "", 0, ""},
    };
    for (const Case& c : cases) {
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
        if (*c.box) {
            ASSERT_EQ(Boxes().shown.size(), 1u) << c.name;
            EXPECT_EQ(Boxes().shown[0].text, c.box) << c.name;
        } else {
            EXPECT_TRUE(Boxes().shown.empty()) << c.name;
        }
    }
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_ScreenHeight, 480);
}

TEST_F(ShellTest, TickPeriodFollowsTheGameRate)
{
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
    WriteTextFile("config.lcl", "width 800\nheight 600\ndebug on\n");
    WriteTextFile("config.kel", "");
    ASSERT_EQ(ReadConfiguration(""), 1);
    EXPECT_EQ(InitVorsked(1), 0);
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text,
              "Configuration file not found. Please run configuration tool first. Exiting.\nProceed ?");
}

TEST_F(ShellTest, SampleDataRunsHeadlessUntilTheWindowCloses)
{
    RenderSession session;
    ASSERT_TRUE(WriteSampleDataTree("."));
    WriteImplementation(1); // the headless library
    ASSERT_EQ(ReadConfiguration(""), 1);
    ASSERT_EQ(InitGraphics(0, GetModuleHandleA(nullptr)), 1);
    g_AnimationManager = MakeGameAnimationManager(g_ImageManager);
    ASSERT_NE(g_MainWindow, nullptr);

    // White pixels along the bottom line, where the frame writes its text.
    auto whiteInTextLine = [] {
        std::vector<uint16_t> pixels(800 * 600);
        g_VorskedSurface->CopyPixels(pixels.data(), -1, -1, -1, -1);
        size_t white = 0;
        for (int y = 600 - 32; y < 600 - 8; ++y)
            for (int x = 0; x < 400; ++x)
                white += pixels[size_t(y * 800 + x)] == 0xFFFF;
        return white;
    };
    ASSERT_TRUE(RunMainLoopPass());
    const size_t withoutFonts = whiteInTextLine();

    // The program's fonts, built from system faces.
    LoadWindowsFonts();
    g_BMGui->Update();
    EXPECT_EQ(ScreenFontCount(), kSystemFontCount);
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_TRUE(RunMainLoopPass());
    // The frame shows the floor: no pixel of the 800 x 600 surface is left black.
    std::vector<uint16_t> pixels(800 * 600);
    g_VorskedSurface->CopyPixels(pixels.data(), -1, -1, -1, -1);
    size_t black = 0;
    for (uint16_t pixel : pixels)
        black += pixel == 0;
    EXPECT_EQ(black, 0u);
    // And its line of text.
    EXPECT_GT(whiteInTextLine(), withoutFonts + 50);

    // An inactive window draws nothing and the loop goes on.
    g_InactiveFlag = 1;
    EXPECT_TRUE(RunMainLoopPass());
    g_InactiveFlag = 0;

    PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(RunMainLoopPass());
    EXPECT_EQ(g_QuitFlag, 1);

    ReleasePictureListsFrame();
    delete g_BMGui;
    delete g_AnimationManager;
    g_AnimationManager = nullptr;
    delete g_ImageManager;
    g_ImageManager = nullptr;
}

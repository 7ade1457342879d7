#include "shell/GameWiring.h"
// The start-up's fonts: system faces or the sample tree's bitmap fonts, the
// loading screen's text in them, the GUI manager's update in the pulse and
// the font logs at shutdown.
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Targa.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "shell/FontLists.h"
#include "shell/GamePulse.h"
#include "shell/ShellTestSupport.h"
#include "tools/datawriters/SampleFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

class StartupFontsTest : public ShellTest {
protected:
    void StartWith(const char* configuration)
    {
        WriteImplementation(kHeadlessLibrary);
        WriteTextFile("config.lcl", configuration);
        WriteTextFile("config.kel", "");
        ASSERT_EQ(ReadConfiguration(""), 1);
        ASSERT_TRUE(StartRenderLibraryOfConfiguration());
    }
    void TearDown() override
    {
        SetLoadingScreenPrinter(nullptr);
        delete g_BMGui;
    }

    RenderSession m_session;
};

const TPulseStep* NamedPulseStep(const char* name)
{
    for (const TPulseStep& step : PulseTickSteps())
        if (std::strcmp(step.name, name) == 0)
            return &step;
    return nullptr;
}

} // namespace

TEST_F(StartupFontsTest, SystemFontsAreBuiltAndTheLoadingScreenPrintsInThem)
{
    StartWith("width 800\nheight 600\ndebug on\n");
    // A black loading picture: the text shows white on it.
    std::filesystem::create_directories("static");
    const std::vector<uint8_t> black(64 * 48 * 3, 0);
    ASSERT_EQ(WriteTarga(black.data(), 64, 48, "static/back.tga"), 1);

    LoadStartupFonts();
    ASSERT_NE(g_BMGui, nullptr);
    EXPECT_EQ(g_BMGui->BuiltFontCount(), kSystemFontCount);
    EXPECT_EQ(ScreenFontCount(), kSystemFontCount);
    EXPECT_TRUE(ScreenFontsReady());
    ASSERT_NE(g_BMGui->Surface(), nullptr);
    EXPECT_EQ(g_BMGui->Surface()->width, 800);

    OpenLoadingScreen(nullptr, 70, "static\\back.tga");
    LoadingStep("Loading camera");
    std::vector<uint16_t> screen(800 * 600);
    g_VorskedSurface->CopyPixels(screen.data(), 0, 0, -1, -1);
    // The version tag on the first line, the step's caption on the second.
    int tag = 0;
    int caption = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            if (screen[size_t(y) * 800 + size_t(x)] == 0xFFFF)
                ++(y < 20 ? tag : caption);
    EXPECT_GT(tag, 20);
    EXPECT_GT(caption, 20);
    CloseLoadingScreen();

    // The pulse keeps the manager up to date: a new layout rebuilds the fonts.
    const TPulseStep* update = NamedPulseStep("GUI surface");
    ASSERT_NE(update, nullptr);
    ASSERT_NE(update->run, nullptr);
    // A mark on the old font tells it from the rebuilt one.
    g_BMGui->GetFont(0)->MarkMissing(1);
    update->run();
    EXPECT_TRUE(g_BMGui->GetFont(0)->IsMissing(0)) << "the same layout keeps the fonts";
    g_VorskedDisplay565 = 0;
    update->run();
    EXPECT_EQ(g_BMGui->Surface()->is565, 0);
    EXPECT_FALSE(g_BMGui->GetFont(0)->IsMissing(0));
    ASSERT_NE(NamedPulseStep("Floating texts"), nullptr);
    EXPECT_NE(NamedPulseStep("Floating texts")->run, nullptr);

    // Shutdown writes the font logs.
    g_BMGui->GetFont(3)->MarkMissing(1);
    WriteStartupFontLogs();
    EXPECT_TRUE(std::filesystem::exists("logs/font03.log"));
    EXPECT_FALSE(std::filesystem::exists("logs/font04.log"));

    // The window procedure sets and reads the manager's hotkey capture.
    InstallGameWiring();
    ASSERT_NE(g_WindowProcLinks.setHotkeyCapture, nullptr);
    g_WindowProcLinks.setHotkeyCapture(true);
    EXPECT_EQ(g_BMGui->m_hotkeyCapture, 1);
    EXPECT_TRUE(g_WindowProcLinks.hotkeyCapture());
}

TEST_F(StartupFontsTest, BitmapFontsComeFromTheTree)
{
    ASSERT_TRUE(WriteSampleFonts("."));
    StartWith("width 800\nheight 600\nuse8bitfont 1\n");
    LoadStartupFonts();
    ASSERT_EQ(g_BMGui->BuiltFontCount(), kBitmapFontCount);
    EXPECT_STREQ(g_BMGui->GetFont(kDefaultScreenFont)->Name(), "fonts\\fontgo2.fnt");
    int advance = 0;
    g_BMGui->GetFont(0)->GetCharInfo(' ', nullptr, nullptr, &advance, nullptr);
    EXPECT_EQ(advance, 6);
}

/*
 * Checks RenderStartScreenFrame on an 800 x 600 headless screen by the pixels, flags and files it
 * leaves behind. SetUp reads a written configuration, starts the render library from it and then
 * swaps three entries of the global game frame table for functions that log their names. The main
 * test builds up its state, from no start screen and no mouse to both of them and then a close
 * request, so its parts depend on their order.
 */
#include "shell/ShellTestSupport.h"
#include "shell/StartScreenFrame.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Global because a step's run is a plain function pointer, so the recording lambdas cannot capture
// the fixture.
std::vector<std::string> g_steps;

class StartScreenFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        WriteImplementation(kHeadlessLibrary);
        WriteTextFile("config.lcl", "width 800\nheight 600\n");
        WriteTextFile("config.kel", "");
        ASSERT_EQ(ReadConfiguration(""), 1);
        ASSERT_TRUE(StartRenderLibraryOfConfiguration());
        g_steps.clear();
        for (int i = 0; i < 3; ++i)
            m_saved[i] = FindGameFrameStep(kRecorded[i])->run;
        // The empty steps of the game frame the start screen's frame runs.
        FindGameFrameStep("Pending load")->run = [] { g_steps.push_back("Pending load"); };
        FindGameFrameStep("Mouse device")->run = [] { g_steps.push_back("Mouse device"); };
        FindGameFrameStep("Voices")->run = [] { g_steps.push_back("Voices"); };
    }
    // The step table outlives the fixture, so the saved functions must go back or later tests
    // would run the recorders.
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            FindGameFrameStep(kRecorded[i])->run = m_saved[i];
    }

    static constexpr const char* kRecorded[3] = {"Pending load", "Mouse device", "Voices"};
    void (*m_saved[3])() = {};

    // Copies the value out while the surface is locked, so the address is not used after Unlock.
    static uint16_t Pixel(int x, int y)
    {
        g_VorskedSurface->Lock();
        const uint16_t pixel = *g_VorskedSurface->PixelAddress(x, y);
        g_VorskedSurface->Unlock();
        return pixel;
    }

    RenderSession m_session;
};

TEST_F(StartScreenFrameTest, ClearsTheScreenDrawsTheStartScreenAndServesAScreenshot)
{
    ASSERT_EQ(g_VorskedSurface->Width(), 800);
    // Without a start screen or mouse the frame only clears the screen.
    g_VorskedSurface->Lock();
    *g_VorskedSurface->PixelAddress(0, 0) = 0x7777;
    *g_VorskedSurface->PixelAddress(799, 599) = 0x7777;
    g_VorskedSurface->Unlock();
    RenderStartScreenFrame();
    EXPECT_EQ(Pixel(0, 0), 0);
    EXPECT_EQ(Pixel(799, 599), 0);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"Pending load", "Mouse device", "Voices"}));

    WriteStartLayoutWithoutButtons();
    g_StartScreen = new CStartScreen(nullptr);
    g_StartScreen->Open();
    // Marks the menu's first pixel. The 640 x 480 menu on 800 x 600 starts at (800 - 640) / 2 = 80
    // and (600 - 480) / 2 = 60, and column 79 just beside it must stay cleared.
    const_cast<uint16_t*>(g_StartScreen->Buffer())[0] = 0x1234;
    g_Mouse = new CMouse(g_MainWindow);
    g_Mouse->m_leftClick = 1;
    g_Mouse->m_rightClick = 1;
    g_ScreenshotRequest = 1;
    RenderStartScreenFrame();
    EXPECT_EQ(Pixel(80, 60), 0x1234) << "the menu is copied centred";
    EXPECT_EQ(Pixel(79, 60), 0);
    EXPECT_EQ(g_Mouse->m_leftClick, 0);
    EXPECT_EQ(g_Mouse->m_rightClick, 0);
    EXPECT_EQ(g_ScreenshotRequest, 0);
    EXPECT_TRUE(std::filesystem::exists("capture/Keltaron_1.jpg"));
    EXPECT_TRUE(g_StartScreen->IsActive());

    // A button's close request is served by the frame's update.
    g_StartScreen->m_closeRequest = 1;
    g_Mouse->m_leftDown = 1;
    RenderStartScreenFrame();
    EXPECT_FALSE(g_StartScreen->IsActive());
    g_Mouse->m_leftDown = 0;
    RenderStartScreenFrame();
}

TEST_F(ShellTest, StartScreenFrameWithoutARenderLibraryDoesNothing)
{
    WriteStartLayoutWithoutButtons();
    g_StartScreen = new CStartScreen(nullptr);
    g_StartScreen->Open();
    g_StartScreen->m_closeRequest = 1;
    // The close request would be served by the start screen's update, so a screen that is still
    // active shows that the frame stopped before it.
    RenderStartScreenFrame();
    EXPECT_TRUE(g_StartScreen->IsActive());
}

} // namespace

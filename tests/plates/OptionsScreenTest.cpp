// The options screen over the headless render library: the controls read
// from the library's configuration, the block built from them, the apply
// that falls back to the block before it and then to the one from opening,
// restore, and the choosers that wait for the system and device.
#include "plates/OptionsScreen.h"

#include "core/Config.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// Stands between the screen and the render library: it keeps a copy of every block the screen
// tries to apply, in order, and decides how many of the first tries fail.
struct TOptionsApplyLog {
    std::vector<VorskedConfiguration> blocks;
    // Calls that fail before one succeeds.
    int failures = 0;
};
TOptionsApplyLog g_optionsApplies;

// The block is stored before the outcome is decided, so failed tries are logged too. With failures
// = 2 the sizes 1 and 2 return false and the third call reaches the library. A failed try never
// touches the library's configuration.
bool RecordOptionsApply(VorskedConfiguration* configuration)
{
    g_optionsApplies.blocks.push_back(*configuration);
    if (int(g_optionsApplies.blocks.size()) <= g_optionsApplies.failures)
        return false;
    return ApplyVorsked(*configuration) != 0;
}

// Compares every byte, so a difference in a field that no test names is noticed as well.
bool SameOptionsBlock(const VorskedConfiguration& a, const VorskedConfiguration& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs the screen against a started render library, with the apply hook and the global
// configuration redirected to objects the tests can inspect.
class OptionsScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartRenderLibrary(1), 1);
        // The log is global, so it is emptied for each test; old blocks would otherwise count
        // against the number of failures.
        g_optionsApplies = TOptionsApplyLog{};
        g_OptionsScreenHooks.applyRender = RecordOptionsApply;
        m_config.contrast = 1.25f;
        m_oldConfig = g_Config;
        g_Config = &m_config;
    }
    // The global must stop pointing at m_config before the fixture and its members are destroyed.
    void TearDown() override { g_Config = m_oldConfig; }
    // Changes the library's block the way the render library keeps it.
    static void SetLibraryBlock(void (*change)(VorskedConfiguration&))
    {
        VorskedConfiguration block = CurrentVorskedConfiguration();
        change(block);
        ASSERT_EQ(ApplyVorsked(block), 1);
    }

    RenderSession m_session;
    TempDir m_dir;
    CConfig m_config;
    CConfig* m_oldConfig = nullptr;
};

TEST_F(OptionsScreenTest, TheControlsShowTheLibrarysConfiguration)
{
    SetLibraryBlock([](VorskedConfiguration& block) {
        block.step = 8;
        block.setting28 = 1;
        block.setting36 = 1;
        block.pixels555 = 0;
        // The field is an integer that holds the bits of a float, so it has to be written with
        // bit_cast; a plain conversion would store 1.
        block.setting24 = std::bit_cast<int32_t>(1.35f);
    });
    COptionsScreen screen;
    EXPECT_STREQ(screen.Chooser(COptionsScreen::kQuality).Text(), "Medium");
    EXPECT_STREQ(screen.Chooser(COptionsScreen::kDarkness).Text(), "50 Percent");
    EXPECT_STREQ(screen.Chooser(COptionsScreen::kShadows).Text(), "Enabled");
    EXPECT_STREQ(screen.Chooser(COptionsScreen::kMask).Text(), "Colorkey (most colors)");
    // System and mode depend on where the tests run, so they are compared with what the library
    // reports and not with fixed texts.
    const VorskedConfiguration block = CurrentVorskedConfiguration();
    EXPECT_STREQ(screen.Chooser(COptionsScreen::kSystem).Text(),
                 screen.Chooser(COptionsScreen::kSystem).values[size_t(block.implementation)].c_str());
    const std::string mode = std::to_string(block.width) + " x " + std::to_string(block.height);
    EXPECT_EQ(screen.Chooser(COptionsScreen::kMode).Text(), mode);
    EXPECT_NEAR(screen.Gamma(), 1.35f, 0.001f);
    EXPECT_NEAR(screen.Contrast(), 1.25f, 0.001f);
}

TEST_F(OptionsScreenTest, TheQualityStepsMapBothWays)
{
    // The chooser's index runs against the step: index 0 is the largest step, 24, and index 4 the
    // smallest, 1.
    const struct {
        int32_t step;
        const char* text;
        int32_t index;
    } cases[] = {{24, "Best", 0}, {16, "Good", 1}, {8, "Medium", 2}, {4, "Fast", 3}, {1, "Fastest", 4}};
    for (const auto& c : cases) {
        // The step goes through a static because the lambda cannot capture c. It is assigned
        // separately, since the initialisation of a static would run only once.
        static int32_t s_step;
        s_step = c.step;
        SetLibraryBlock([](VorskedConfiguration& block) { block.step = s_step; });
        COptionsScreen screen;
        EXPECT_STREQ(screen.Chooser(COptionsScreen::kQuality).Text(), c.text) << c.step;
        EXPECT_EQ(screen.Chooser(COptionsScreen::kQuality).current, c.index);
    }
    SetLibraryBlock([](VorskedConfiguration& block) { block.step = 8; });
    COptionsScreen screen;
    screen.Chooser(COptionsScreen::kQuality).current = 0;
    // The index chosen in the control overrides the step of 8 in the block passed in. The step is
    // read from the returned block, so no Apply is needed here.
    EXPECT_EQ(screen.BuildConfiguration(CurrentVorskedConfiguration()).step, 24) << "Best";
    screen.Chooser(COptionsScreen::kDarkness).current = 1;
    EXPECT_EQ(screen.BuildConfiguration(CurrentVorskedConfiguration()).setting28, 1) << "50 Percent";
}

TEST_F(OptionsScreenTest, AnApplyThatFailsTwiceEndsWithTheBlockFromOpening)
{
    const VorskedConfiguration opening = CurrentVorskedConfiguration();
    COptionsScreen screen;
    // The configuration changes after the screen opened.
    SetLibraryBlock([](VorskedConfiguration& block) { block.setting36 = !block.setting36; });
    const VorskedConfiguration beforeApply = CurrentVorskedConfiguration();
    screen.Chooser(COptionsScreen::kQuality).current = 0;
    g_optionsApplies.failures = 2;
    screen.Apply();
    ASSERT_EQ(g_optionsApplies.blocks.size(), 3u);
    EXPECT_EQ(g_optionsApplies.blocks[0].step, 24) << "the new block first";
    EXPECT_TRUE(SameOptionsBlock(g_optionsApplies.blocks[1], beforeApply)) << "then the block before the apply";
    EXPECT_TRUE(SameOptionsBlock(g_optionsApplies.blocks[2], opening)) << "then the block from opening";
    EXPECT_TRUE(SameOptionsBlock(screen.OpeningConfiguration(), opening));
    EXPECT_EQ(CurrentVorskedConfiguration().setting36, opening.setting36);
    // After falling back, the controls have to show the block that is really in force, not the one
    // the player asked for.
    EXPECT_EQ(screen.Chooser(COptionsScreen::kShadows).current, opening.setting36 ? 1 : 0) << "refreshed";
}

TEST_F(OptionsScreenTest, AnApplyThatFailsOnceKeepsTheBlockBeforeIt)
{
    COptionsScreen screen;
    // Set after the screen opened, so finding it in the library later shows that the fallback used
    // the block from just before the apply.
    SetLibraryBlock([](VorskedConfiguration& block) { block.setting40 = 1; });
    screen.Chooser(COptionsScreen::kQuality).current = 0;
    // Position 1 is the right end of the slider and maps to a contrast of 2. The value is stored
    // even though the new block itself was refused.
    screen.Slider(COptionsScreen::kContrast).position = 1.0f;
    g_optionsApplies.failures = 1;
    screen.Apply();
    ASSERT_EQ(g_optionsApplies.blocks.size(), 2u);
    EXPECT_EQ(CurrentVorskedConfiguration().setting40, 1);
    EXPECT_FLOAT_EQ(m_config.contrast, 2.0f) << "the contrast goes into the configuration record";

    // A fresh log also sets failures back to 0, so the next apply succeeds at its first try and
    // exactly one block is expected.
    g_optionsApplies = TOptionsApplyLog{};
    screen.Chooser(COptionsScreen::kQuality).current = 3;
    screen.Apply();
    ASSERT_EQ(g_optionsApplies.blocks.size(), 1u);
    EXPECT_EQ(CurrentVorskedConfiguration().step, 4);
    EXPECT_STREQ(screen.Chooser(COptionsScreen::kQuality).Text(), "Fast");

    g_optionsApplies = TOptionsApplyLog{};
    // Restore goes through the same hook as Apply and sends the block from opening, even after a
    // later apply has succeeded.
    screen.Restore();
    ASSERT_EQ(g_optionsApplies.blocks.size(), 1u);
    EXPECT_TRUE(SameOptionsBlock(g_optionsApplies.blocks[0], screen.OpeningConfiguration()));
}

TEST_F(OptionsScreenTest, AnotherSystemDisablesDeviceAndModeUntilItIsSetBack)
{
    COptionsScreen screen;
    for (int n : {COptionsScreen::kDevice, COptionsScreen::kMode, COptionsScreen::kFullscreen})
        EXPECT_TRUE(screen.Chooser(n).enabled) << n;
    TOptionsChooser& system = screen.Chooser(COptionsScreen::kSystem);
    const int32_t current = system.current;
    // Steps down unless the current system is the first, so the step stays inside the list. The
    // library itself keeps its old system, which is what makes the device and mode lists wait.
    ASSERT_TRUE(system.Step(current > 0 ? -1 : 1));
    // Changing a chooser does not touch the others; ResetControls works out again which of them
    // are enabled.
    screen.ResetControls();
    for (int n : {COptionsScreen::kDevice, COptionsScreen::kSubDevice, COptionsScreen::kMode,
                  COptionsScreen::kFullscreen})
        EXPECT_FALSE(screen.Chooser(n).enabled) << n;
    const int32_t mode = screen.Chooser(COptionsScreen::kMode).current;
    // A disabled chooser refuses the step by returning false and leaves its index alone, so a
    // click on it cannot change the mode.
    EXPECT_FALSE(screen.Chooser(COptionsScreen::kMode).Step(1));
    EXPECT_EQ(screen.Chooser(COptionsScreen::kMode).current, mode);
    system.current = current;
    screen.ResetControls();
    EXPECT_TRUE(screen.Chooser(COptionsScreen::kMode).enabled);
}

TEST_F(OptionsScreenTest, ThePageTakesClicksAtItsOriginAndCloses)
{
    COptionsScreen screen;
    // The page is drawn before its origin is read, and the clicks below are placed relative to
    // that origin.
    screen.Draw(g_VorskedSurface);
    const int x = screen.OriginX();
    const int y = screen.OriginY();
    const int32_t quality = screen.Chooser(COptionsScreen::kQuality).current;
    screen.MouseDown(0, x + COptionsScreen::kNextX + 2, y + 160 + 2);
    screen.MouseUp(0, x + COptionsScreen::kNextX + 2, y + 160 + 2);
    // The last quality is index 4, and a step past the end stays there, so the expected value is
    // capped.
    EXPECT_EQ(screen.Chooser(COptionsScreen::kQuality).current, std::min(quality + 1, 4));
    // The gamma slider dragged to its left end.
    screen.MouseDown(0, x + COptionsScreen::kValueX + 1, y + 100 + 4);
    screen.MouseUp(0, x + COptionsScreen::kValueX, y + 100 + 4);
    // The left end of the gamma slider stands for 0.7, the lowest value.
    EXPECT_NEAR(screen.Gamma(), 0.7f, 0.001f);
    EXPECT_FALSE(screen.IsClosed());
    // The Close button acts on the release alone; no press is sent before it.
    screen.MouseUp(0, x + COptionsScreen::kCloseX + 5, y + COptionsScreen::kButtonY + 5);
    EXPECT_TRUE(screen.IsClosed());
}

// Nothing of the screen behind shows through the page: over a white and
// over a red screen the page's own box is drawn alike.
TEST_F(OptionsScreenTest, ThePageHidesTheScreenBehindIt)
{
    // The size is fixed so that the corner pixel lies outside the page and a pixel can be indexed
    // as y * 800 + x.
    ASSERT_EQ(ApplyScreen(800, 600, false), 1);
    std::vector<uint16_t> pages[2];
    uint16_t corners[2] = {};
    const int colours[2][3] = {{255, 255, 255}, {255, 0, 0}};
    int left = 0, top = 0;
    for (int n = 0; n < 2; ++n) {
        DrawTestFrame(800, 600, [&] {
            g_VorskedRenderer->FillBox(0, 0, -1000, 800, 600, colours[n][0], colours[n][1], colours[n][2]);
        });
        // A new screen for each colour, so nothing kept from drawing over white can affect the
        // page over red.
        COptionsScreen screen;
        screen.Draw(g_VorskedSurface);
        left = screen.OriginX();
        top = screen.OriginY();
        const std::vector<uint16_t> pixels = ReadScreen();
        // The first pixel is the top left corner of the whole screen, kept to show that the
        // background really differed between the two runs.
        corners[n] = pixels[0];
        for (int y = top; y < top + COptionsScreen::kPageHeight; ++y)
            for (int x = left; x < left + COptionsScreen::kPageWidth; ++x)
                pages[n].push_back(pixels[size_t(y) * 800 + size_t(x)]);
    }
    // Outside the page the screen behind stays as it was.
    EXPECT_EQ(corners[0], 0xFFFF);
    // Pure red in 565 format has only the five top bits set, which is 0xF800.
    EXPECT_EQ(corners[1], 0xF800);
    EXPECT_EQ(left, (800 - COptionsScreen::kPageWidth) / 2);
    EXPECT_EQ(top, (600 - COptionsScreen::kPageHeight) / 2);
    // Differing pixels are counted and checked once, so a failure gives one message with the
    // number of pixels and not one for each.
    size_t differ = 0;
    for (size_t i = 0; i < pages[0].size(); ++i)
        differ += pages[0][i] != pages[1][i];
    EXPECT_EQ(differ, 0u) << "pixels of the page that show the screen behind it";
}

} // namespace

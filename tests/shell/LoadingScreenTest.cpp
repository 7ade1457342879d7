/*
 * Checks the loading screen pixel by pixel against frames computed here from the same synthetic
 * pictures. The fixture writes those pictures as Targa files, reads a configuration of 800 x 600
 * and starts the headless render library; each test then opens the screen, takes steps and reads
 * the 16-bit screen back. ExpectedFrame repeats the drawing rules independently, so a change to
 * the bar's place, the crop or the handling of black must be made there too.
 */
#include "graphics/Targa.h"
#include "shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Keeps the top 5, 6 and 5 bits of the channels: (255, 0, 0) gives 0xF800, white 0xFFFF, and (8,
// 8, 8) gives 0x0841. A red or blue below 8 and a green below 4 become 0.
uint16_t To565(int red, int green, int blue)
{
    return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Rows are packed without padding, three bytes a pixel in blue, green, red order. The buffer
// starts all zero, so a pixel never set is black. Coordinates are not checked; callers stay within
// width and height.
struct Picture {
    int width, height;
    std::vector<uint8_t> bgr;

    Picture(int w, int h) : width(w), height(h), bgr(size_t(w) * size_t(h) * 3, 0) {}
    void Set(int x, int y, int red, int green, int blue)
    {
        uint8_t* p = &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3];
        p[0] = uint8_t(blue);
        p[1] = uint8_t(green);
        p[2] = uint8_t(red);
    }
    uint16_t At565(int x, int y) const
    {
        const uint8_t* p = &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return To565(p[2], p[1], p[0]);
    }
    // ASSERT_EQ needs a function returning void, and on failure it leaves only Write, not its
    // caller.
    void Write(const char* path) const { ASSERT_EQ(WriteTarga(bgr.data(), width, height, path), 1); }
};

// A 1280 x 1024 background that tells every pixel apart, with one black pixel.
Picture Background()
{
    Picture picture(1280, 1024);
    // The 8 added to each channel keeps it from falling to 0 in 5-6-5, so no pixel but the one
    // blackened below reads as 0.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1280; ++x)
            picture.Set(x, y, 8 + x % 240, 8 + y % 240, 40 * (x / 256) + 8);
    picture.Set(300, 300, 0, 0, 0);
    return picture;
}

// The bar frame: a white border round a black (see-through) inside; the fill
// red all over.
constexpr int kBarWidth = 400;
constexpr int kBarHeight = 10;

Picture BarFrame()
{
    Picture picture(kBarWidth, kBarHeight);
    for (int y = 0; y < kBarHeight; ++y)
        for (int x = 0; x < kBarWidth; ++x)
            if (x < 2 || y < 2 || x >= kBarWidth - 2 || y >= kBarHeight - 2)
                picture.Set(x, y, 255, 255, 255);
    return picture;
}

Picture BarFill()
{
    Picture picture(kBarWidth, kBarHeight);
    for (int y = 0; y < kBarHeight; ++y)
        for (int x = 0; x < kBarWidth; ++x)
            picture.Set(x, y, 255, 0, 0);
    return picture;
}

class LoadingScreenTest : public ShellTest {
protected:
    void SetUp() override
    {
        // Pictures and both configuration files must be on disk before ReadConfiguration and the
        // opening of a screen look for them.
        std::filesystem::create_directories("static");
        Background().Write("static/back.tga");
        BarFrame().Write("static/load_screen_a.tga");
        BarFill().Write("static/load_screen_b.tga");
        WriteImplementation(kHeadlessLibrary);
        WriteTextFile("config.lcl", "width 800\nheight 600\n");
        WriteTextFile("config.kel", "");
        ASSERT_EQ(ReadConfiguration(""), 1);
        ASSERT_TRUE(StartRenderLibraryOfConfiguration());
    }
    void TearDown() override
    {
    }

    // The whole frame the screen must show with `columns` columns of fill.
    static std::vector<uint16_t> ExpectedFrame(int columns)
    {
        const Picture background = Background();
        std::vector<uint16_t> frame(800 * 600);
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                // The middle 800 x 600 of the picture; black drawn as 1.
                uint16_t pixel = background.At565(x + 240, y + 212);
                if (pixel == 0)
                    pixel = 1;
                // The bar is centred on the bottom edge: its left is 400 - 200 = 200 and its top
                // 600 - 10 = 590. barY needs no upper check, since y ends at 599 and barY at 9.
                const int barX = x - (400 - kBarWidth / 2), barY = y - (600 - kBarHeight);
                if (barX >= 0 && barX < kBarWidth && barY >= 0) {
                    // Fill is tested before the border because it covers the border too, over the
                    // bar's full height. Inside pixels right of the fill keep the background.
                    if (barX < columns)
                        pixel = 0xF800;
                    else if (barX < 2 || barY < 2 || barX >= kBarWidth - 2 || barY >= kBarHeight - 2)
                        pixel = 0xFFFF;
                }
                frame[size_t(y) * 800 + size_t(x)] = pixel;
            }
        }
        return frame;
    }

    // Destroyed after TearDown but before the ShellTest base, as a member of the derived class.
    RenderSession m_session;
};

} // namespace

TEST_F(LoadingScreenTest, FrameShowsTheMiddleOfTheBackgroundAndTheBar)
{
    // The columns are 400 * taken / steps rounded down, with taken capped at steps: 1 of 70 is
    // 5.7, so 5; 20 of 35 is 228.5, so 228.
    struct Case {
        int steps;
        int taken;
        int columns;
    } cases[] = {
        {70, 0, 0},
        {70, 1, 5},
        {70, 35, 200},
        {70, 70, 400},
        {70, 90, 400},   // steps beyond the count keep the bar full
        {35, 20, 228},
        {5, 3, 240},
    };
    for (const Case& c : cases) {
        OpenLoadingScreen(nullptr, c.steps, "static\\back.tga");
        EXPECT_TRUE(IsLoadingScreenOpen());
        EXPECT_STREQ(LoadingScreenCaption(), "KELTARON game activated");
        DrawLoadingScreen();
        for (int i = 0; i < c.taken; ++i)
            LoadingStep("Loading variables");
        EXPECT_EQ(LoadingScreenCurrentStep(), std::min(c.taken, c.steps));
        const std::vector<uint16_t> shown = ReadScreen();
        const std::vector<uint16_t> expected = ExpectedFrame(c.columns);
        // Counting the differences gives one failure a case instead of up to 480,000.
        size_t wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            wrong += shown[i] != expected[i];
        EXPECT_EQ(wrong, 0u) << c.taken << " of " << c.steps;
        // Picture pixel (300, 300) lands at x = 300 - 240 = 60, y = 300 - 212 = 88, well above the
        // bar.
        EXPECT_EQ(shown[88 * 800 + 60], 1) << "the background's black pixel is drawn";
        CloseLoadingScreen();
        EXPECT_FALSE(IsLoadingScreenOpen());
    }
}

TEST_F(LoadingScreenTest, InactiveWindowCountsStepsWithoutDrawing)
{
    OpenLoadingScreen(nullptr, 70, "static\\back.tga");
    LoadingStep("Loading tile manager");
    const std::vector<uint16_t> before = ReadScreen();
    g_InactiveFlag = 1;
    for (int i = 0; i < 34; ++i)
        LoadingStep("Loading map");
    EXPECT_EQ(LoadingScreenCurrentStep(), 35);
    EXPECT_STREQ(LoadingScreenCaption(), "Loading map");
    EXPECT_TRUE(ReadScreen() == before);
    g_InactiveFlag = 0;
    // The first step after reactivation draws the whole progress at once: it is step 36, and 400 *
    // 36 / 70 gives 205 columns.
    LoadingStep("Loading shroud");
    EXPECT_TRUE(ReadScreen() == ExpectedFrame(205));
}

TEST_F(LoadingScreenTest, MissingPicturesLeaveTheirPartOut)
{
    // The order of the rows matters: removed files stay removed, so the last case has neither fill
    // nor frame.
    struct Case {
        const char* name;
        const char* removed;
        const char* background;
        bool drawn;
        bool bar;
    } cases[] = {
        {"no background", nullptr, "static\\none.tga", false, false},
        {"no bar fill", "static/load_screen_b.tga", "static\\back.tga", true, true},
        {"no bar frame", "static/load_screen_a.tga", "static\\back.tga", true, false},
    };
    for (const Case& c : cases) {
        if (c.removed)
            std::filesystem::remove(c.removed);
        ApplyScreen(800, 600, false); // a clean black screen
        OpenLoadingScreen(nullptr, 2, c.background);
        // One step of two would fill 200 columns, so column 100 would be red if the fill were
        // drawn, while the border pixel at column 390, row 8 lies beyond the fill.
        LoadingStep("Loading variables");
        const std::vector<uint16_t> shown = ReadScreen();
        const uint16_t barPixel = shown[595 * 800 + 300]; // bar inside, fill column 100
        const uint16_t borderPixel = shown[598 * 800 + 590];
        if (!c.drawn) {
            EXPECT_EQ(shown[300 * 800 + 400], 0) << c.name;
            continue;
        }
        EXPECT_NE(shown[300 * 800 + 400], 0) << c.name;
        EXPECT_NE(barPixel, 0xF800) << c.name << ": without fill or frame no column is drawn";
        EXPECT_EQ(borderPixel == 0xFFFF, c.bar) << c.name;
        CloseLoadingScreen();
    }
}

TEST_F(LoadingScreenTest, DebugModePrintsTheTagAndTheCaption)
{
    // Static storage lets the lambda use the vector without a capture; it also outlives a single
    // run of the test, hence the clear.
    static std::vector<std::string> printed;
    printed.clear();
    SetLoadingScreenPrinter([](int x, int y, const char* text) {
        printed.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    });
    OpenLoadingScreen(nullptr, 70, "static\\back.tga");
    LoadingStep("Loading dialogs");
    EXPECT_TRUE(printed.empty()) << "only with debug on";
    g_Config->ParseLine("debug on");
    LoadingStep("Loading camera");
    // Reset before the ASSERT, which returns from the test on failure and would leave the printer
    // installed.
    SetLoadingScreenPrinter(nullptr);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].substr(0, 5), "0,0 V");
    EXPECT_EQ(printed[1], "0,20 Loading camera");
}

TEST_F(LoadingScreenTest, ShortVariantShowsFiveSteps)
{
    std::filesystem::remove("static/load_screen_b.tga");
    BarFill().Write("static/load_screen_b.tga");
    // Nothing calls DrawLoadingScreen here: the empty bar must already show when ShowLoadingScreen
    // returns. One step of five then fills 400 / 5 = 80 columns.
    ShowLoadingScreen();
    EXPECT_TRUE(ReadScreen() == ExpectedFrame(0));
    LoadingStep("Saving");
    EXPECT_TRUE(ReadScreen() == ExpectedFrame(80));
}

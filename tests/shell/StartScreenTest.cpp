/*
 * Drives the start screen and the story's picture directly through their globals, without starting
 * a render library. The start screen is opened, closed by request or by CloseStartScreen, and
 * copied to a surface held in memory whose pixels can be read back. The picture reads its messages
 * from a text file, and its position is followed tick by tick through one whole showing.
 */
#include "shell/ShellTestSupport.h"

#include <cstring>

namespace {

// Without a picture or a start screen, the story's calls do nothing.
TEST_F(ShellTest, StoryCallsWithoutPictureOrStartScreenDoNothing)
{
    ASSERT_EQ(g_DeusEx, nullptr);
    ASSERT_EQ(g_StartScreen, nullptr);
    ShowDeusEx(0);
    CloseStartScreen();
    // The key screens skip the start screen that is not there.
    EXPECT_FALSE(KeyScreens()[0].isOpen());
}

TEST_F(ShellTest, StartScreenOpensAndClosesOnItsButtons)
{
    WriteStartLayoutWithoutButtons();
    g_StartScreen = new CStartScreen(nullptr);
    EXPECT_FALSE(g_StartScreen->IsActive());
    g_StartScreen->Open();
    ASSERT_TRUE(g_StartScreen->IsActive());
    ASSERT_NE(g_StartScreen->Buffer(), nullptr);
    EXPECT_TRUE(KeyScreens()[0].isOpen());
    EXPECT_FALSE(KeyScreens()[0].keyDown('A', 0)) << "no layout: nothing takes the key";
    EXPECT_FALSE(g_StartScreen->MouseDown(0, 10, 10));
    // A button's request closes it at the next update.
    g_StartScreen->m_closeRequest = 1;
    // Serving the request closes the screen, gives up the buffer and resets the request, so the
    // Open that follows does not meet an old one.
    g_StartScreen->Update();
    EXPECT_FALSE(g_StartScreen->IsActive());
    EXPECT_EQ(g_StartScreen->Buffer(), nullptr);
    EXPECT_EQ(g_StartScreen->m_closeRequest, 0);
    g_StartScreen->Open();
    CloseStartScreen();
    EXPECT_FALSE(g_StartScreen->IsActive());
}

// A surface of its own size whose pixels the test reads.
class PixelSurface final : public VorskedSurface {
public:
    // The vector starts with zeros, so a pixel that no copy has touched reads as 0.
    PixelSurface(int32_t width, int32_t height) : m_width(width), m_height(height), m_pixels(size_t(width * height))
    {
    }
    int32_t Lock() override { return 1; }
    void Unlock() override {}
    uint16_t* PixelAddress(int32_t x, int32_t y) override
    {
        // Rows lie one after the other without padding: on an 800 wide surface, pixel (80, 60) is
        // element 60 * 800 + 80 = 48080. Coordinates outside the surface give null.
        return x < 0 || y < 0 || x >= m_width || y >= m_height ? nullptr : &m_pixels[size_t(y * m_width + x)];
    }
    uint16_t* Pixels() override { return m_pixels.data(); }
    int32_t Width() override { return m_width; }
    int32_t Height() override { return m_height; }
    // Counted in bytes, two for a pixel: 1600 for a width of 800.
    int32_t Pitch() override { return m_width * 2; }
    int32_t CopyPixels(uint16_t*, int32_t, int32_t, int32_t, int32_t) override { return 0; }

    int32_t m_width, m_height;
    std::vector<uint16_t> m_pixels;
};

TEST_F(ShellTest, StartScreenIsCopiedCentred)
{
    WriteStartLayoutWithoutButtons();
    g_StartScreen = new CStartScreen(nullptr);
    g_StartScreen->Open();
    uint16_t* buffer = const_cast<uint16_t*>(g_StartScreen->Buffer());
    buffer[0] = 0x1234;
    buffer[640 * 480 - 1] = 0x4321;
    // The marks are the menu's two opposite corners. On 800 x 600 they land at (80, 60) and (719,
    // 539), on 640 x 480 at (0, 0) and (639, 479).
    for (auto [width, height] : {std::pair{800, 600}, std::pair{640, 480}}) {
        PixelSurface surface(width, height);
        g_StartScreen->Draw(&surface);
        EXPECT_EQ(*surface.PixelAddress(width / 2 - 320, height / 2 - 240), 0x1234) << width;
        EXPECT_EQ(*surface.PixelAddress(width / 2 + 319, height / 2 + 239), 0x4321) << width;
    }
    // A screen smaller than the menu gets its middle.
    PixelSurface small(320, 200);
    g_StartScreen->Draw(&small);
    // The middle of the menu starts at column (640 - 320) / 2 = 160 and row (480 - 200) / 2 = 140,
    // so the marked corner must not appear here.
    EXPECT_EQ(small.m_pixels.front(), 0);
    g_StartScreen->Draw(nullptr);
}

TEST_F(ShellTest, DeusExReadsItsMessagesAndSlidesInAndOut)
{
    WriteTextFile("deusex.txt", "new message\ntext \"First words\"\nnew message\ntext second\n");
    g_DeusEx = new CDeusEx("deusex.txt");
    ASSERT_EQ(g_DeusEx->MessageCount(), 2);
    EXPECT_EQ(g_DeusEx->Message(0), "First words");
    EXPECT_EQ(g_DeusEx->Message(1), "second");
    ShowDeusEx(2);
    EXPECT_FALSE(g_DeusEx->IsShown()) << "a number beyond the messages is ignored";
    ShowDeusEx(1);
    ASSERT_TRUE(g_DeusEx->IsShown());
    EXPECT_EQ(g_DeusEx->m_current, 1);
    // The slide takes twelve steps of a twelfth of the screen height, rounded down. At a height of
    // 480 a step is 40, and the top goes from 504 to 24.
    const int32_t step = g_ScreenHeight / 12;
    EXPECT_EQ(g_DeusEx->PictureTop(), 12 * step + 24);
    std::vector<int32_t> tops;
    // A showing lasts 152 ticks: 12 to slide in, 128 at rest and 12 to slide out. The top is read
    // after the tick, so tops[0] is already one step up.
    for (int frame = 0; frame < 152; ++frame) {
        g_DeusEx->Tick();
        g_DeusEx->Draw();
        tops.push_back(g_DeusEx->PictureTop());
    }
    EXPECT_EQ(tops[0], 11 * step + 24);
    EXPECT_EQ(tops[11], 24);
    EXPECT_EQ(tops[100], 24);
    // After tick 146 there are 6 ticks remaining, so the picture is 12 - 6 = 6 steps down again.
    EXPECT_EQ(tops[145], 6 * step + 24) << "sliding out: 12 - remaining";
    EXPECT_FALSE(g_DeusEx->IsShown());
    g_DeusEx->Tick();
    EXPECT_FALSE(g_DeusEx->IsShown()) << "a hidden picture stays hidden";
    // A missing message file gives no messages.
    CDeusEx empty("missing.txt");
    EXPECT_EQ(empty.MessageCount(), 0);
}

} // namespace

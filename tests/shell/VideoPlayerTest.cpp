/*
 * Exercises video playback on short clips made with ffmpeg, from the stream functions at the
 * bottom, through the object that draws frames, up to whole videos and the splash. The upper tests
 * judge playback mostly by elapsed time, since a skipped or interrupted clip returns much sooner
 * than its frames take. They also share global state, such as the configuration, the sound manager
 * and the display size for videos, so the table tests set up what they depend on again for each
 * row before playing.
 */
#include "graphics/Sprite.h"
#include "graphics/Targa.h"
#include "platform/video/Video.h"
#include "shell/ShellTestSupport.h"
#include "tools/datawriters/SampleScreens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

// Lets a unique_ptr own a stream, so that a failed ASSERT, which returns from the test early,
// still closes it. A null stream never gets here, because unique_ptr skips its deleter for null.
struct VideoCloser {
    void operator()(VideoStream* video) const { VideoClose(video); }
};
using VideoPointer = std::unique_ptr<VideoStream, VideoCloser>;

// Milliseconds `action` took.
template <typename Action>
long long Timed(Action action)
{
    // The steady clock cannot jump when the system time is set. The cast below drops fractions, so
    // 999.9 ms counts as 999.
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(ShellTest, VideoLayerDecodesIntoSixteenBitPixels)
{
    ASSERT_TRUE(MakeVideoWithFfmpeg("red.bik", "color=c=red:size=64x48", 4, 25));
    struct Case {
        int layout;
        // Full red sets the top five colour bits: 0x1F shifted left by 11 gives 0xF800, by 10
        // gives 0x7C00.
        uint16_t red;
    } cases[] = {{kVideoPixels565, 0xF800}, {kVideoPixels555, 0x7C00}};
    for (const Case& c : cases) {
        VideoPointer video(VideoOpen("red.bik"));
        ASSERT_TRUE(video);
        EXPECT_EQ(VideoWidth(video.get()), 64u);
        EXPECT_EQ(VideoHeight(video.get()), 48u);
        EXPECT_EQ(VideoFrameCount(video.get()), 4u);
        EXPECT_EQ(VideoCurrentFrame(video.get()), 1u);
        // Taken before decoding, so the check below counts the decoding time too: under 30 ms
        // since here leaves about 10 of the 40 ms still to wait.
        const DWORD decoded = timeGetTime();
        ASSERT_EQ(VideoDoFrame(video.get()), 1);
        // A buffer of 70 x 50 pixels, the picture at (10, 5): clipped on the right and the bottom.
        std::vector<uint16_t> buffer(70 * 50, 0x1234);
        // The pitch is in bytes, two for each pixel. From (10, 5) only 60 of the 64 columns and 45
        // of the 48 rows fit.
        ASSERT_EQ(VideoCopyToBuffer(video.get(), buffer.data(), 70 * 2, 50, 10, 5, c.layout), 1);
        EXPECT_EQ(buffer[5 * 70 + 10], c.red) << c.layout;
        EXPECT_EQ(buffer[49 * 70 + 69], c.red);
        EXPECT_EQ(buffer[4 * 70 + 10], 0x1234) << "above the picture";
        EXPECT_EQ(buffer[5 * 70 + 9], 0x1234) << "left of the picture";
        // The next frame is due one frame time (40 ms) after the first.
        VideoNextFrame(video.get());
        EXPECT_EQ(VideoCurrentFrame(video.get()), 2u);
        const uint32_t wait = VideoWait(video.get());
        EXPECT_LE(wait, 40u);
        // On a busy machine the frame time may be over before we ask.
        if (timeGetTime() - decoded < 30) {
            EXPECT_GT(wait, 0u);
        }
    }
}

TEST_F(ShellTest, VideoLayerRefusesWhatIsNoVideo)
{
    WriteTextFile("text.bik", "not a video at all\n");
    // One name for each way to fail: no such file, a file whose content is no video, and no name
    // at all.
    const char* names[] = {"missing.bik", "text.bik", nullptr};
    for (const char* name : names)
        EXPECT_EQ(VideoOpen(name), nullptr) << (name ? name : "null");
    EXPECT_EQ(VideoDoFrame(nullptr), 0);
    EXPECT_EQ(VideoWait(nullptr), 0u);
}

TEST_F(ShellTest, VideoObjectDrawsEveryFrameThenReportsTheEnd)
{
    ASSERT_TRUE(MakeVideoWithFfmpeg("blue.bik", "color=c=blue:size=32x16", 3, 25));
    g_Config = new CConfig;
    CBinkVideo video;
    // The same object opens a real clip next, so a failed open must leave it usable.
    EXPECT_EQ(video.Open("missing.bik"), 0);
    ASSERT_EQ(video.Open("BLUE.BIK"), 1) << "video names go through the path mapping";
    EXPECT_EQ(video.Width(), 32);
    std::vector<int> results;
    for (int i = 0; i < 3; ++i)
        results.push_back(video.DrawFrame(800, 600));
    // The 0 comes together with the third and last frame, not from a fourth call.
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
    // Full blue is the low five bits in both the 565 and the 555 layout, so this holds for either.
    EXPECT_EQ(video.FrameBuffer()[0], 0x001F);
}

TEST_F(ShellTest, PlayVideoSwitchesAndRestoresTheDisplay)
{
    ASSERT_TRUE(MakeVideoWithFfmpeg("narrow.bik", "color=c=red:size=320x240", 2, 50));
    ASSERT_TRUE(MakeVideoWithFfmpeg("wide.bik", "color=c=red:size=640x480", 2, 50));
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("config.kel", "");
    // The last four rows each lack one condition for the switch: the caller does not ask, the
    // configuration forbids it, the video already fills the screen's width, or there is no video.
    // Both sizes then stay at the configured width.
    struct Case {
        const char* name;
        int width, height;
        const char* file;
        int switchTo640, restore;
        int resolutionSwitch;
        bool switched;     // and then waits a second
        int widthAfter;    // the screen surface after the video
        int displayAfter;  // the display size the videos use from then on
    } cases[] = {
        {"switch, no restore", 800, 600, "narrow.bik", 1, 0, 1, true, 640, 640},
        {"switch and restore", 800, 600, "narrow.bik", 1, 1, 1, true, 800, 640},
        {"no switch asked", 800, 600, "narrow.bik", 0, 1, 1, false, 800, 800},
        {"switches off", 1024, 768, "narrow.bik", 1, 1, 0, false, 1024, 1024},
        {"as wide as the screen", 640, 480, "wide.bik", 1, 1, 1, false, 640, 640},
        {"missing video", 800, 600, "missing.bik", 1, 1, 1, false, 800, 800},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each row's session is destroyed before the next row sets up
        // another screen size.
        RenderSession session;
        WriteTextFile("config.lcl", "width " + std::to_string(c.width) + "\nheight " + std::to_string(c.height) +
                                        "\nresolution switch " + std::to_string(c.resolutionSwitch) + "\n");
        delete g_Config;
        g_Config = nullptr;
        ASSERT_EQ(ReadConfiguration(""), 1);
        ASSERT_TRUE(StartRenderLibraryOfConfiguration());
        delete g_SoundManager;
        g_SoundManager = new KelSoundManager;
        // The size outlives a video: without this, the 640 left by the second row would carry over
        // into the third, which expects 800.
        ResetVideoDisplaySize();
        const long long took = Timed([&] { PlayVideo(c.file, c.switchTo640, c.restore, 0); });
        EXPECT_EQ(g_VorskedSurface->Width(), c.widthAfter) << c.name;
        int width = 0, height = 0;
        VideoDisplaySize(&width, &height);
        EXPECT_EQ(width, c.displayAfter) << c.name;
        EXPECT_FALSE(g_SoundManager->IsMuted()) << c.name;
        // Only the lower bound: a loaded machine can make any video slow.
        if (c.switched) {
            // The clip itself lasts only 2 frames at 50 a second, 40 ms, so a full second can only
            // come from the wait after the switch.
            EXPECT_GE(took, 1000) << c.name;
        }
    }
}

TEST_F(ShellTest, VideoEndsOnInputAsItsCallerSays)
{
    // 25 frames at 25 a second: a whole second when nothing ends it.
    ASSERT_TRUE(MakeVideoWithFfmpeg("long.bik", "color=c=red:size=64x48", 25, 25));
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("config.lcl", "width 800\nheight 600\n");
    WriteTextFile("config.kel", "");
    struct Case {
        const char* name;
        UINT message;
        int escapeOnly;
        bool holdEscape;
        bool endsAtOnce;
    } cases[] = {
        {"key release", WM_KEYUP, 0, false, true},
        {"left button", WM_LBUTTONDOWN, 0, false, true},
        {"right button", WM_RBUTTONDOWN, 0, false, true},
        {"middle button", WM_MBUTTONDOWN, 0, false, true},
        {"mouse move", WM_MOUSEMOVE, 0, false, false},
        {"cut-scene: a click", WM_LBUTTONDOWN, 1, false, false},
        {"cut-scene: Escape held", WM_KEYDOWN, 1, true, true},
    };
    for (const Case& c : cases) {
        RenderSession session;
        delete g_Config;
        g_Config = nullptr;
        ASSERT_EQ(ReadConfiguration(""), 1);
        ASSERT_TRUE(StartRenderLibraryOfConfiguration());
        // Posted before playback starts, so the message is already queued when the video first
        // looks for input and no second thread is needed.
        PostMessageA(g_MainWindow, c.message, c.message == WM_KEYDOWN ? VK_ESCAPE : 0, 0);
        HoldKey(VK_ESCAPE, c.holdEscape);
        const long long took = Timed([&] { PlayVideo("long.bik", 0, 0, c.escapeOnly); });
        // Released before the checks, so the held key cannot leak into a later row or test.
        HoldKey(VK_ESCAPE, false);
        // The limits stand well apart: 25 frames have 24 gaps of 40 ms, 960 ms in all, so 900
        // still passes if the last frame is not waited out.
        if (c.endsAtOnce)
            EXPECT_LT(took, 500) << c.name;
        else
            EXPECT_GE(took, 900) << c.name;
        // The pump took the message without dispatching it.
        MSG left;
        EXPECT_FALSE(PeekMessageA(&left, g_MainWindow, c.message, c.message, PM_NOREMOVE)) << c.name;
    }
}

TEST_F(ShellTest, SplashNeedsAllThreePictures)
{
    std::vector<uint8_t> black(4 * 2 * 3, 0), white(4 * 2 * 3, 255);
    ASSERT_EQ(WriteTarga(white.data(), 4, 2, "one.tga"), 1);
    ASSERT_EQ(WriteTarga(black.data(), 4, 2, "two.tga"), 1);
    g_Config = new CConfig;
    TSprite* picture = LoadSplashPicture("ONE.TGA");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 4);
    FreeSprite(&picture);
    EXPECT_EQ(LoadSplashPicture("missing.tga"), nullptr);
    // The third is missing: neither the video nor a picture shows.
    ASSERT_TRUE(MakeVideoWithFfmpeg("exit.bik", "color=c=red:size=64x48", 25, 25));
    // The clip would run for a second, so returning within 500 ms shows that it was skipped. The
    // first two pictures are valid, which leaves the third as the only cause.
    const long long took = Timed([] { ShowSplash("exit.bik", "one.tga", "two.tga", "three.tga"); });
    EXPECT_LT(took, 500);
}

/*
 * Drives a world capture from start to finished PNG and compares the result with a picture
 * computed directly from the same made-up world. A capture is started with an area, a path and a
 * scale, then fed one screen-sized frame after another, each drawn where the capture says it
 * stands, until it reports its end. The screen size lives in globals that the capture reads at its
 * start, so the tests set them first and have them restored on leaving the scope. Further cases
 * cover the picture, strip and band sizes, both 16-bit pixel layouts, a capture dropped half way
 * and starts that must fail.
 */
#include "editor/WorldCapture.h"
#include "graphics/VorskedBinding.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The screen size the capture reads at its start, set for one test.
class CaptureScreenSize {
public:
    // The initializer list saves the old globals before the body overwrites them. Build this
    // object before calling Start, or the capture works with the previous screen size.
    CaptureScreenSize(int width, int height) : m_width(g_ScreenWidth), m_height(g_ScreenHeight)
    {
        g_ScreenWidth = width;
        g_ScreenHeight = height;
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT, so a
    // changed size cannot leak into the next test or loop round.
    ~CaptureScreenSize()
    {
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
    }

private:
    int m_width;
    int m_height;
};

struct CapturePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // Rows are packed without padding, three bytes a pixel: with a width of 8, pixel (2, 1) starts
    // at byte (1 * 8 + 2) * 3 = 30. Nothing checks the range, so callers stay inside width and
    // height.
    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

// Uses libpng's simplified read interface: the first call reads the header, the second the pixels.
// Returns false if either fails; the sizes in the picture are then not to be relied on.
bool ReadCapturePng(const std::string& path, CapturePicture* picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format must be set before PNG_IMAGE_SIZE is used, since the buffer size follows from the
    // channels it asks for.
    image.format = PNG_FORMAT_RGB;
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 tells libpng that rows are tightly packed, which is the layout At() counts
    // on.
    const bool read = png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

// A made-up world of `worldWidth` × `worldHeight` units: every pixel its
// own 5-6-5 value.
uint16_t WorldPixel(int32_t x, int32_t y)
{
    // The value depends on the world position alone, so ExpectedBlock can compute it again without
    // a frame, and a strip taken from a shifted place shows up as wrong pixels. The unsigned
    // factors make the large products wrap; the cast keeps the low 16 bits.
    return uint16_t((x * 2654435761u) ^ (y * 40503u) ^ (x * y));
}

struct CaptureWorld {
    int32_t width;
    int32_t height;
    int32_t screenWidth;
    int32_t screenHeight;

    // The view as the map view places it: clamped to the world.
    void Place(int32_t x, int32_t y, int32_t* viewX, int32_t* viewY) const
    {
        *viewX = std::clamp(x, 0, width - screenWidth);
        *viewY = std::clamp(y, 0, height - screenHeight);
    }

    // Draws the screen for a view whose upper left corner is at (viewX, viewY), row by row with no
    // padding.
    std::vector<uint16_t> Frame(int32_t viewX, int32_t viewY) const
    {
        std::vector<uint16_t> screen(size_t(screenWidth) * size_t(screenHeight));
        for (int32_t y = 0; y < screenHeight; ++y)
            for (int32_t x = 0; x < screenWidth; ++x)
                screen[size_t(y) * size_t(screenWidth) + size_t(x)] = WorldPixel(viewX + x, viewY + y);
        return screen;
    }
};

// Runs a started capture to its end the way the shell does: place the view,
// draw, take. The number of frames taken.
int RunCapture(CWorldCapture& capture, const CaptureWorld& world)
{
    int frames = 0;
    // The limit keeps a capture that never ends from hanging the test; the caller's frame count
    // and IsDone checks then fail instead.
    while (!capture.IsDone() && frames < 10000) {
        int32_t viewX = 0;
        int32_t viewY = 0;
        world.Place(capture.CurrentX(), capture.CurrentY(), &viewX, &viewY);
        const std::vector<uint16_t> screen = world.Frame(viewX, viewY);
        // The view really used is passed along with the frame, because Place may have clamped it.
        // With a 512 wide world and a 120 wide screen, a strip at x 420 is drawn with the view at
        // 392, so its pixels begin 28 columns into the frame.
        capture.TakeFrame(screen.data(), world.screenWidth, world.screenHeight, viewX, viewY);
        ++frames;
    }
    return frames;
}

// The box filter's expected pixel: the mean of the scale × scale block.
void ExpectedBlock(int32_t x, int32_t y, int32_t scale, uint8_t rgb[3])
{
    // Each channel is widened to 8 bits by a shift before it is summed. Even a 32 × 32 block of
    // full green gives just 1024 * 252 = 258048, far inside 32 bits.
    uint32_t sums[3] = {};
    for (int32_t dy = 0; dy < scale; ++dy)
        for (int32_t dx = 0; dx < scale; ++dx) {
            const uint16_t p = WorldPixel(x + dx, y + dy);
            sums[0] += ((p >> 11) & 31) << 3;
            sums[1] += ((p >> 5) & 63) << 2;
            sums[2] += (p & 31) << 3;
        }
    // The division drops the remainder: reds of 248, 248, 248 and 240 in a 2 × 2 block sum to 984
    // and give 246.
    for (int i = 0; i < 3; ++i)
        rgb[i] = uint8_t(sums[i] / uint32_t(scale * scale));
}

bool FileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

TEST(WorldCaptureTest, PictureSizeIsTheRectangleRaisedToWholeBlocks)
{
    const CaptureScreenSize screen(800, 600);
    struct Case {
        int32_t width, height, scale;
        int32_t pictureWidth, pictureHeight, stripWidth, bandHeight;
    };
    // Picture sizes round up and strips and bands round down to whole blocks. For 1000 units at
    // scale 48 the picture has 21 pixels, the strip is 16 * 48 = 768 of the 800 columns, and the
    // band is 10 * 48 = 480, the whole blocks in 512 rows.
    const Case cases[] = {
        {0x8000, 0x8000, 32, 1024, 1024, 800, 512},
        {0x8000, 0x10000, 8, 4096, 8192, 800, 512},
        {100, 100, 32, 4, 4, 800, 512},
        {3072, 3072, 1, 3072, 3072, 800, 512},
        // Screen width not a multiple of the scale: strips of whole blocks.
        {0x8000, 0x10000, 16, 2048, 4096, 800, 512},
        {1000, 1000, 48, 21, 21, 768, 480},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CWorldCapture capture;
        ASSERT_TRUE(capture.Start(nullptr, 0, 0, c.width, c.height, "shot.png", c.scale)) << c.scale;
        EXPECT_EQ(capture.PictureWidth(), c.pictureWidth);
        EXPECT_EQ(capture.PictureHeight(), c.pictureHeight);
        EXPECT_EQ(capture.StripWidth(), c.stripWidth);
        EXPECT_EQ(capture.BandHeight(), c.bandHeight);
        EXPECT_FALSE(capture.IsDone());
    }
}

TEST(WorldCaptureTest, BandsAreLowerOnASmallScreen)
{
    const CaptureScreenSize screen(100, 70);
    TempDir dir;
    CWorldCapture capture;
    ASSERT_TRUE(capture.Start(nullptr, 0, 0, 500, 500, "shot.png", 8));
    // 70 - 8 + 1 = 63 rows, cut to whole blocks.
    EXPECT_EQ(capture.BandHeight(), 56);
    EXPECT_EQ(capture.StripWidth(), 96);
}

TEST(WorldCaptureTest, CapturedPictureIsTheBoxFilteredWorld)
{
    struct Case {
        int32_t x, y, width, height, scale;
        int32_t screenWidth, screenHeight;
        int pictureWidth, pictureHeight;
    };
    // A world of 512 × 384 units; the last case runs into the right and
    // bottom edges, where the view cannot follow the strips.
    const Case cases[] = {
        {10, 20, 250, 130, 8, 100, 70, 32, 17},
        {3, 5, 150, 90, 1, 64, 40, 150, 90},
        {300, 200, 212, 184, 4, 120, 90, 53, 46},
        {0, 0, 512, 384, 32, 200, 100, 16, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.x << "," << c.y);
        const CaptureScreenSize screen(c.screenWidth, c.screenHeight);
        const CaptureWorld world{512, 384, c.screenWidth, c.screenHeight};
        TempDir dir;
        CWorldCapture capture;
        ASSERT_TRUE(capture.Start(nullptr, c.x, c.y, c.width, c.height, "shot.png", c.scale));
        const int frames = RunCapture(capture, world);
        // Both counts round up, as the last strip or band may be partly used. In the first case 32
        // * 8 = 256 columns in strips of 96 need 3, and 17 * 8 = 136 rows in bands of 56 need 3,
        // so 9 frames are due.
        const int strips = (c.pictureWidth * c.scale + capture.StripWidth() - 1) / capture.StripWidth();
        const int bands = (c.pictureHeight * c.scale + capture.BandHeight() - 1) / capture.BandHeight();
        EXPECT_EQ(frames, strips * bands);
        EXPECT_TRUE(capture.IsDone());
        EXPECT_EQ(capture.RowsWritten(), c.pictureHeight);
        EXPECT_FALSE(FileExists("shot.png.tmp"));

        CapturePicture picture;
        ASSERT_TRUE(ReadCapturePng("shot.png", &picture));
        ASSERT_EQ(picture.width, c.pictureWidth);
        ASSERT_EQ(picture.height, c.pictureHeight);
        int wrong = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint8_t expected[3];
                ExpectedBlock(c.x + x * c.scale, c.y + y * c.scale, c.scale, expected);
                const uint8_t* got = picture.At(x, y);
                // The counter rises for each wrong pixel, but just the first three are printed, so
                // a wholly wrong picture does not flood the log.
                if (!std::equal(expected, expected + 3, got) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got[0]) << " " << int(got[1]) << " "
                                  << int(got[2]) << " instead of " << int(expected[0]) << " " << int(expected[1])
                                  << " " << int(expected[2]);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(WorldCaptureTest, SolidWhiteGivesTheTopOfEachChannel)
{
    struct Case {
        bool is565;
        uint16_t white;
        uint8_t red, green, blue;
    };
    // Widening by shifts leaves the low bits zero: 31 << 3 is 248 and 63 << 2 is 252. In the 5-5-5
    // layout green has five bits too and therefore ends at 248.
    const Case cases[] = {{true, 0xFFFF, 248, 252, 248}, {false, 0x7FFF, 248, 248, 248}, {true, 0xF800, 248, 0, 0}};
    for (const Case& c : cases) {
        const CaptureScreenSize screen(64, 48);
        TempDir dir;
        CWorldCapture capture;
        ASSERT_TRUE(capture.Start(nullptr, 0, 0, 64, 32, "white.png", 8));
        const std::vector<uint16_t> frame(64 * 48, c.white);
        // The 64 × 32 area fits into one strip and one band, so this first frame completes the
        // picture and TakeFrame returns true.
        EXPECT_TRUE(capture.TakeFrame(frame.data(), 64, 48, 0, 0, c.is565));
        CapturePicture picture;
        ASSERT_TRUE(ReadCapturePng("white.png", &picture));
        ASSERT_EQ(picture.width, 8);
        ASSERT_EQ(picture.height, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(picture.At(x, y)[0], c.red);
                EXPECT_EQ(picture.At(x, y)[1], c.green);
                EXPECT_EQ(picture.At(x, y)[2], c.blue);
            }
    }
}

TEST(WorldCaptureTest, DeletedBeforeItsEndLeavesNoPicture)
{
    const CaptureScreenSize screen(100, 70);
    const CaptureWorld world{512, 384, 100, 70};
    TempDir dir;
    std::filesystem::create_directory("capture");
    // An older picture under the name stays as it was.
    WriteTextFile("capture/old.png", "older");
    for (const char* name : {"capture\\new.png", "capture\\old.png"}) {
        // Held by pointer so that the test can destroy the capture at a chosen moment, before it
        // looks at the folder.
        auto capture = std::make_unique<CWorldCapture>();
        // At scale 1 the area takes 4 strips of 100 by 5 bands of 70, which is 20 frames. Stopping
        // after at most 15 leaves the capture unfinished with some rows already written.
        ASSERT_TRUE(capture->Start(nullptr, 0, 0, 400, 300, name, 1));
        // Two whole bands written, the third under way.
        for (int frame = 0; frame < 15 && !capture->IsDone(); ++frame) {
            const std::vector<uint16_t> screen = world.Frame(capture->CurrentX(), capture->CurrentY());
            capture->TakeFrame(screen.data(), 100, 70, capture->CurrentX(), capture->CurrentY());
        }
        ASSERT_FALSE(capture->IsDone());
        ASSERT_GT(capture->RowsWritten(), 0);
        capture.reset();
    }
    EXPECT_FALSE(FileExists("capture/new.png"));
    EXPECT_EQ(ReadWholeFile("capture/old.png"), "older");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("capture"))
        left.push_back(entry.path().filename().string());
    // Listing the whole folder also catches a leftover temporary file, whatever its name.
    EXPECT_EQ(left, std::vector<std::string>{"old.png"});
}

TEST(WorldCaptureTest, StartMakesTheMissingCaptureFolder)
{
    const CaptureScreenSize screen(64, 48);
    TempDir dir;
    CWorldCapture capture;
    ASSERT_TRUE(capture.Start(nullptr, 0, 0, 64, 32, "capture\\big_shot.png", 8));
    const std::vector<uint16_t> frame(64 * 48, 0);
    EXPECT_TRUE(capture.TakeFrame(frame.data(), 64, 48, 0, 0));
    EXPECT_TRUE(FileExists("capture/big_shot.png"));
}

TEST(WorldCaptureTest, StartRefusesWhatItCannotWrite)
{
    const CaptureScreenSize screen(64, 48);
    TempDir dir;
    WriteTextFile("blocked", "a file where a folder should be");
    struct Case {
        const char* path;
        int32_t width, height, scale;
    };
    // Among these are a folder name taken by a file, sizes of zero and below, and a scale of 64,
    // for which no whole block fits into the 48 rows of the screen.
    const Case cases[] = {
        {"blocked\\shot.png", 64, 64, 1}, {"shot.png", 0, 64, 1},  {"shot.png", 64, -1, 1},
        {"shot.png", 64, 64, 0},          {"shot.png", 64, 64, 64}, {"", 64, 64, 1},
    };
    for (const Case& c : cases) {
        CWorldCapture capture;
        EXPECT_FALSE(capture.Start(nullptr, 0, 0, c.width, c.height, c.path, c.scale)) << c.path << " " << c.scale;
        // A refused capture counts as done and Step returns true, so a loop that steps until the
        // end stops at once.
        EXPECT_TRUE(capture.IsDone());
        EXPECT_TRUE(capture.Step());
    }
    EXPECT_FALSE(FileExists("shot.png"));
    EXPECT_FALSE(FileExists("shot.png.tmp"));
}

} // namespace

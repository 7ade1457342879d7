/*
 * Checks how a 16-bit screen becomes a Targa file and a small box-filtered picture, and how the
 * next free capture number is found. The Targa is read back and compared by byte position, which
 * fixes its header, row order and colour order. The filter runs on pictures whose cell averages
 * are known beforehand.
 */
#include "core/FileUtils.h"
#include "platform/win32/Win32Files.h"
#include "shell/SaveGamePicture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SaveGamePicture, TargaIsTopDownBlueGreenRed)
{
    TempDir dir;
    const int32_t w = 1024;
    const int32_t h = 768;
    std::vector<uint16_t> screen(size_t(w) * h, 0);
    screen[0] = 0xF800;                      // red, top-left
    screen[size_t(w) * (h - 1)] = 0x001F;    // blue, bottom-left
    ASSERT_TRUE(WriteTargaPicture("shot.xxx", screen.data(), w, h, true));
    const Bytes tga = ReadBinaryFile("shot.xxx");
    ASSERT_EQ(tga.size(), 18u + size_t(w) * h * 3);
    const Bytes header(tga.begin(), tga.begin() + 18);
    // Sizes are stored low byte first: 1024 is 0x0400, so 00 04, and 768 is 0x0300, so 00 03. The
    // closing 32 sets the bit for a top-left origin.
    EXPECT_EQ(header, (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0x03, 24, 32}));
    EXPECT_EQ(tga[18], 0);
    EXPECT_EQ(tga[20], 0xF8);
    const size_t last = 18 + size_t(w) * (h - 1) * 3;
    EXPECT_EQ(tga[last], 0xF8);
    EXPECT_EQ(tga[last + 2], 0);

    // 5-5-5: green has five bits.
    const uint16_t green555 = 0x03E0;
    ASSERT_TRUE(WriteTargaPicture("g.tga", &green555, 1, 1, false));
    // Byte 19 is green. Five set bits give 31 * 8 = 0xF8; read as six-bit green the same pixel
    // would give 0x7C.
    EXPECT_EQ(ReadBinaryFile("g.tga")[19], 0xF8);
    EXPECT_FALSE(WriteTargaPicture("no/such/folder/x.tga", &green555, 1, 1, true));
}

TEST(SaveGamePicture, ThumbnailIsBoxFilteredWithoutZero)
{
    const int32_t w = 1024;
    const int32_t h = 768;
    std::vector<uint16_t> screen(size_t(w) * h, 0);
    std::vector<uint16_t> picture(158 * 118, 0xBEEF);
    BoxFilterPicture(screen.data(), w, h, 158, 118, picture.data());
    // Black comes out as 1, and the 0xBEEF filling shows that every pixel was written.
    for (uint16_t p : picture)
        ASSERT_EQ(p, 1);

    // White stays white; a width that divides the screen gives whole cells.
    std::fill(screen.begin(), screen.end(), 0xFFFF);
    BoxFilterPicture(screen.data(), w, h, 158, 118, picture.data());
    for (uint16_t p : picture)
        ASSERT_EQ(p, 0xFFFF);
    std::vector<uint16_t> halves(8 * 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            halves[size_t(y) * 8 + x] = x < 4 ? 0xF800 : 0x001F;
    std::vector<uint16_t> two(2 * 2);
    BoxFilterPicture(halves.data(), 8, 4, 2, 2, two.data());
    EXPECT_EQ(two, (std::vector<uint16_t>{0xF800, 0x001F, 0xF800, 0x001F}));
}

TEST(SaveGamePicture, NextScreenshotNumber)
{
    TempDir dir;
    CreateDirectoryA("capture", nullptr);
    EXPECT_EQ(NextFreeFileNumber("capture\\Keltaron_*.jpg", "Keltaron_%d.jpg"), 1);
    WriteTextFile("capture/Keltaron_1.jpg", "x");
    WriteTextFile("capture/Keltaron_7.jpg", "x");
    // The number is one above the highest found, so the gap from 2 to 6 stays open.
    EXPECT_EQ(NextFreeFileNumber("capture\\Keltaron_*.jpg", "Keltaron_%d.jpg"), 8);
}

} // namespace

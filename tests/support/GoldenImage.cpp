/*
 * Compares a drawn 5-6-5 picture with a PNG kept under the tests folder, or writes that PNG when
 * the environment asks for it. MatchesGolden builds the full path, then either hands the pixels to
 * WritePng565 and succeeds, or loads the stored picture through ReadPng565 and counts the pixels
 * that stray. Both sides of the comparison are 16-bit pixels, expanded to 8 bits a channel by the
 * same three helpers that the writer uses. The pixel vector is indexed by row times width, so it
 * must hold at least width times height entries.
 */
#include "support/GoldenImage.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::string TestsFolder()
{
    return std::string(KEL_SOURCE_DIR) + "/tests/";
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The top bits are repeated in the freed low bits so that the full range is reached: red 31
// becomes 248 | 7 = 255, and red 16 becomes 128 | 4 = 132.
int Red(uint16_t p) { return ((p >> 11) << 3) | (p >> 13); }
int Green(uint16_t p) { return (((p >> 5) & 63) << 2) | ((p >> 9) & 3); }
int Blue(uint16_t p) { return ((p & 31) << 3) | ((p >> 2) & 7); }

} // namespace

bool WritePng565(const std::string& path, const std::vector<uint16_t>& pixels, int width, int height)
{
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both failures, as info stays null when png could not be made.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so a jump back from libpng finds the vector alive and the return frees
    // it.
    std::vector<png_byte> row(size_t(width) * 3);
    // libpng reports errors by jumping back here, so every write call below needs this point set
    // first.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            row[size_t(x) * 3] = png_byte(Red(p));
            row[size_t(x) * 3 + 1] = png_byte(Green(p));
            row[size_t(x) * 3 + 2] = png_byte(Blue(p));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPng565(const std::string& path, std::vector<uint16_t>& pixels, int* width, int* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format must be chosen before the buffer is made, because PNG_IMAGE_SIZE depends on it:
    // three bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = int(image.width);
    *height = int(image.height);
    pixels.resize(size_t(*width) * size_t(*height));
    // Cutting the low bits undoes the expansion of the writer: red 16 was stored as 132, and 132
    // >> 3 is 16 again.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint16_t((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | (rgb[3 * i + 2] >> 3));
    return true;
}

testing::AssertionResult MatchesGolden(const std::string& path, const std::vector<uint16_t>& pixels, int width,
                                       int height, GoldenTolerance tolerance)
{
    const std::string full = TestsFolder() + path;
    const char* update = std::getenv("KEL_UPDATE_GOLDEN");
    // Unset, empty or starting with 0 means compare; other values overwrite the golden file and
    // pass without comparing.
    if (update && *update && *update != '0') {
        if (!WritePng565(full, pixels, width, height))
            return testing::AssertionFailure() << "cannot write " << full;
        std::printf("golden picture written: %s\n", full.c_str());
        return testing::AssertionSuccess();
    }
    std::vector<uint16_t> golden;
    int goldenWidth = 0;
    int goldenHeight = 0;
    if (!ReadPng565(full, golden, &goldenWidth, &goldenHeight))
        return testing::AssertionFailure() << "cannot read " << full << " (KEL_UPDATE_GOLDEN=1 writes it)";
    // The loop below indexes both pictures with the same width, so the sizes must agree first.
    if (goldenWidth != width || goldenHeight != height)
        return testing::AssertionFailure() << path << " is " << goldenWidth << " x " << goldenHeight
                                           << ", the picture " << width << " x " << height;
    size_t differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t a = pixels[size_t(y) * size_t(width) + size_t(x)];
            const uint16_t b = golden[size_t(y) * size_t(width) + size_t(x)];
            // The tolerance applies to the expanded values, where one step of red or blue is 8 or
            // 9 and one step of green 4 or 5.
            const bool differs = std::abs(Red(a) - Red(b)) > tolerance.channel ||
                                 std::abs(Green(a) - Green(b)) > tolerance.channel ||
                                 std::abs(Blue(a) - Blue(b)) > tolerance.channel;
            if (differs && firstX < 0) {
                firstX = x;
                firstY = y;
            }
            differing += differs;
        }
    // The limit itself still passes: with a fraction of 0.25, a 4 x 4 picture may have 4 differing
    // pixels but not 5.
    if (double(differing) > tolerance.fraction * double(pixels.size()))
        return testing::AssertionFailure() << path << ": " << differing << " pixels differ, the first at (" << firstX
                                           << ", " << firstY << ")";
    return testing::AssertionSuccess();
}

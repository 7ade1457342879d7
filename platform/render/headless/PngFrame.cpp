#include "platform/render/headless/PngFrame.h"
#include "platform/win32/GamePath.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// Each channel's bits repeated into the low ones.
void RowToRgb(const uint16_t* pixels, int32_t width, bool is565, uint8_t* rgb)
{
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t red = is565 ? p >> 11 & 31 : p >> 10 & 31;
        const uint32_t green = is565 ? (p >> 5 & 63) : (p >> 5 & 31) << 1 | (p >> 9 & 1);
        const uint32_t blue = p & 31;
        rgb[3 * i] = uint8_t(red << 3 | red >> 2);
        rgb[3 * i + 1] = uint8_t(green << 2 | green >> 4);
        rgb[3 * i + 2] = uint8_t(blue << 3 | blue >> 2);
    }
}

// The frame goes row by row through one row's buffers (`pixels`, `rgb`):
// a whole frame's buffers cost the sanitizer build a large allocation each,
// every frame. libpng reports errors by a long jump to the setjmp here, so
// nothing with a destructor lives in this function. The frames are written
// for tests that hash them, a few dozen a run: fast deflate and no row
// filters, which cost more time than their smaller files save.
bool WriteRows(FILE* file, VorskedSurface& surface, int32_t width, int32_t height, bool is565, uint16_t* pixels,
               uint8_t* rgb)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        surface.CopyPixels(pixels, 0, y, width, 1);
        RowToRgb(pixels, width, is565, rgb);
        png_write_row(png, rgb);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WriteSurfacePng(VorskedSurface& surface, bool is565, const char* path)
{
    const int32_t width = surface.Width();
    const int32_t height = surface.Height();
    if (width <= 0 || height <= 0)
        return false;
    std::vector<uint16_t> pixels(static_cast<size_t>(width));
    std::vector<uint8_t> rgb(size_t(width) * 3);
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    const bool written = WriteRows(file, surface, width, height, is565, pixels.data(), rgb.data());
    return std::fclose(file) == 0 && written;
}

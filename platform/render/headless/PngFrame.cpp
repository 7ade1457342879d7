#include "platform/render/headless/PngFrame.h"

#include <png.h>

#include <cstring>
#include <vector>

bool WriteSurfacePng(VorskedSurface& surface, bool is565, const char* path)
{
    const int32_t width = surface.Width();
    const int32_t height = surface.Height();
    if (width <= 0 || height <= 0)
        return false;
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    surface.CopyPixels(pixels.data(), 0, 0, width, height);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        const uint32_t red = is565 ? p >> 11 & 31 : p >> 10 & 31;
        const uint32_t green = is565 ? (p >> 5 & 63) : (p >> 5 & 31) << 1 | (p >> 9 & 1);
        const uint32_t blue = p & 31;
        rgb[3 * i] = uint8_t(red << 3 | red >> 2);
        rgb[3 * i + 1] = uint8_t(green << 2 | green >> 4);
        rgb[3 * i + 2] = uint8_t(blue << 3 | blue >> 2);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

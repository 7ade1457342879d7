#include "shell/Screenshot.h"

#include "core/FileUtils.h"
#include "graphics/ImageFiles.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/Win32Files.h"

#include <cstdio>
#include <vector>

std::unique_ptr<uint8_t[]> CaptureScreen24(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    VorskedSurface* surface = g_VorskedSurface;
    if (!surface || surface->Width() <= 0 || surface->Height() <= 0)
        return nullptr;
    const int32_t w = surface->Width();
    const int32_t h = surface->Height();
    const size_t count = size_t(w) * size_t(h);
    std::vector<uint16_t> pixels(count);
    if (!surface->CopyPixels(pixels.data(), 0, 0, -1, -1))
        return nullptr;
    auto picture = std::make_unique<uint8_t[]>(count * 3);
    const bool is565 = g_VorskedDisplay565 != 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t p = pixels[i];
        uint8_t* rgb = picture.get() + 3 * i;
        rgb[0] = uint8_t(((p >> (is565 ? 11 : 10)) & 0x1F) << 3);
        rgb[1] = is565 ? uint8_t(((p >> 5) & 0x3F) << 2) : uint8_t(((p >> 5) & 0x1F) << 3);
        rgb[2] = uint8_t((p & 0x1F) << 3);
    }
    *width = w;
    *height = h;
    return picture;
}

int32_t WriteJpegScreenshot()
{
    int32_t width = 0;
    int32_t height = 0;
    const std::unique_ptr<uint8_t[]> picture = CaptureScreen24(&width, &height);
    if (!picture)
        return 0;
    // A fresh tree has no capture folder yet.
    CreateDirectoryA("capture", nullptr);
    const int32_t number = NextFreeFileNumber("capture\\Keltaron_*.jpg", "Keltaron_%d.jpg");
    char path[64];
    std::snprintf(path, sizeof path, "capture\\Keltaron_%d.jpg", int(number));
    return WriteJpegFile(path, picture.get(), width, height) ? number : 0;
}

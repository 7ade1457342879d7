#include "graphics/ImageFiles.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Memory.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "platform/win32/GamePath.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpInfoHeaderSize = 40;
// Larger pictures are not raw bitmaps of the game.
constexpr int64_t kMaxBmpPixels = int64_t(1) << 28;

// libjpeg's errors end the compression instead of the program.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf resume;
};

[[noreturn]] void StopCompression(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->resume, 1);
}

// The red, green and blue bytes of the pixels, in the layout the image
// manager loaded them in.
std::vector<uint8_t> ToRgb(const std::vector<uint16_t>& pixels)
{
    const bool is555 = g_Config && !g_Config->rgb565;
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint16_t p = pixels[i];
        rgb[3 * i] = uint8_t(((p >> (is555 ? 10 : 11)) & 31) << 3);
        rgb[3 * i + 1] = is555 ? uint8_t(((p >> 5) & 31) << 3) : uint8_t(((p >> 5) & 63) << 2);
        rgb[3 * i + 2] = uint8_t((p & 31) << 3);
    }
    return rgb;
}

// The picture's pixels at its own size; empty for a kind that has none.
std::vector<uint16_t> PicturePixels(const TImageRecord* record)
{
    std::vector<uint16_t> pixels;
    if (!record || (record->flags & (kImagePendingChain | kImageIsSprite32)) || record->width <= 0 ||
        record->height <= 0)
        return pixels;
    pixels.assign(size_t(record->width) * size_t(record->height), 0);
    if (record->flags & kImageIsSprite)
        BlitSprite16(pixels.data(), record->Sprite(), record->width, record->height, 0, 0, 0);
    else if (record->width == kRawTileSide && record->height == kRawTileSide)
        std::memcpy(pixels.data(), record->data, pixels.size() * 2);
    else
        pixels.clear();
    return pixels;
}

bool WriteJpeg(FILE* stream, const uint8_t* rgb, int width, int height)
{
    jpeg_compress_struct compressor;
    JpegErrors errors;
    compressor.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = StopCompression;
    if (setjmp(errors.resume)) {
        jpeg_destroy_compress(&compressor);
        return false;
    }
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, stream);
    compressor.image_width = JDIMENSION(width);
    compressor.image_height = JDIMENSION(height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        auto row = const_cast<JSAMPROW>(rgb + size_t(compressor.next_scanline) * size_t(width) * 3);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return true;
}

} // namespace

uint8_t* OpenBmpFile(const char* file, int* width, int* height)
{
    FILE* stream = GameFopen(file, "rb");
    if (!stream)
        return nullptr;
    uint8_t headers[kBmpFileHeaderSize + kBmpInfoHeaderSize];
    uint8_t* pixels = nullptr;
    if (std::fread(headers, 1, sizeof headers, stream) == sizeof headers) {
        const uint32_t offset = uint32_t(GetLE32(headers + 10));
        const int32_t w = GetLE32(headers + kBmpFileHeaderSize + 4);
        const int32_t h = GetLE32(headers + kBmpFileHeaderSize + 8);
        const int64_t count = int64_t(w) * int64_t(h);
        *width = w;
        *height = h;
        if (w > 0 && h > 0 && count <= kMaxBmpPixels && std::fseek(stream, long(offset), SEEK_SET) == 0) {
            pixels = static_cast<uint8_t*>(MEM_ALLOC(size_t(count)));
            if (std::fread(pixels, 1, size_t(count), stream) != size_t(count)) {
                MemFree(pixels);
                pixels = nullptr;
            }
        }
    }
    std::fclose(stream);
    return pixels;
}

bool SaveImageAsJpeg(int32_t image, int32_t list, const char* file)
{
    const int32_t slot = g_ImageManager->RequestImage(image, list);
    const TImageRecord* record = g_ImageManager->GetImage(slot, list);
    const std::vector<uint16_t> pixels = PicturePixels(record);
    const int width = record ? record->width : 0;
    const int height = record ? record->height : 0;
    g_ImageManager->ReleaseImage(slot, list, 1);
    if (pixels.empty())
        return false;
    const std::vector<uint8_t> rgb = ToRgb(pixels);
    FILE* stream = GameFopen(file, "wb");
    if (!stream)
        return false;
    const bool written = WriteJpeg(stream, rgb.data(), width, height);
    return std::fclose(stream) == 0 && written;
}

bool WriteJpegFile(const char* path, const uint8_t* picture, int32_t width, int32_t height)
{
    if (!picture || width <= 0 || height <= 0)
        return false;
    FILE* stream = GameFopen(path, "wb");
    if (!stream)
        return false;
    const bool written = WriteJpeg(stream, picture, width, height);
    if (std::fclose(stream) == 0 && written)
        return true;
    std::remove(MapGamePath(path).c_str());
    return false;
}

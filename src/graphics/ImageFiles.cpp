/*
 * Moves pictures between memory and files. SaveImageAsJpeg takes an image from the image manager,
 * copies its 16-bit pixels through PicturePixels, widens them with ToRgb and hands them to
 * WriteJpeg. CaptureScreen24 makes the same kind of 24-bit buffer from the screen, in the form
 * that WriteJpegFile, WritePngFile and WriteTgaFile take; these three remove the file again when
 * writing fails. libjpeg and libpng report errors by a long jump, so WriteJpeg and WritePng each
 * free their library state at the landing point.
 */
#include "graphics/ImageFiles.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Memory.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpInfoHeaderSize = 40;
// Larger pictures are not raw bitmaps of the game.
constexpr int64_t kMaxBmpPixels = int64_t(1) << 28;

// libjpeg's errors end the compression instead of the program.
struct JpegErrors {
    // Must stay the first member: info->err points at it, and StopCompression casts that pointer
    // back to the whole struct.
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
    // Without a configuration the pixels count as 5-6-5.
    const bool is555 = g_Config && !g_Config->rgb565;
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint16_t p = pixels[i];
        // Shifting up leaves the low bits 0, so 0xFFFF in 5-6-5 becomes 248, 252, 248. The mask
        // with 31 also drops bit 15 of a 5-5-5 pixel.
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
    // Zeroed first, so that pixels the blit does not write come out black.
    pixels.assign(size_t(record->width) * size_t(record->height), 0);
    if (record->flags & kImageIsSprite)
        BlitSprite16(pixels.data(), record->Sprite(), record->width, record->height, 0, 0, 0);
    else if (record->width == kRawTileSide && record->height == kRawTileSide)
        std::memcpy(pixels.data(), record->data, pixels.size() * 2);
    else
        pixels.clear();
    // Empty at this point for a picture that is neither a sprite nor of raw tile size;
    // SaveImageAsJpeg takes that as failure.
    return pixels;
}

bool WriteJpeg(FILE* stream, const uint8_t* rgb, int width, int height)
{
    jpeg_compress_struct compressor;
    JpegErrors errors;
    compressor.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = StopCompression;
    // StopCompression lands here with 1, so the compressor is destroyed on this path too. The
    // stream stays open, as it belongs to the caller.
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
        // libjpeg wants a non-const row but only reads it. next_scanline advances with each row
        // written, which moves the source on and ends the loop.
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
        // The pixel offset stands at byte 10 of the file header; the info header starts at byte
        // 14, which puts the width at byte 18 and the height at byte 22.
        const uint32_t offset = uint32_t(GetLE32(headers + 10));
        const int32_t w = GetLE32(headers + kBmpFileHeaderSize + 4);
        const int32_t h = GetLE32(headers + kBmpFileHeaderSize + 8);
        // Multiplied in 64 bits, so that two large 32-bit sizes cannot wrap round and pass the
        // limit below. A negative height, the .bmp mark for top-down rows, is refused, though both
        // sizes have been handed out by then.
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
    // The pixels and the size are copied out before ReleaseImage, and the record is not read after
    // it.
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
    // fclose comes first in the test so that the stream is closed even when the compression
    // failed; an error in the final flush counts as failure as well.
    if (std::fclose(stream) == 0 && written)
        return true;
    std::remove(MapGamePath(path).c_str());
    return false;
}

namespace {

bool WritePng(FILE* stream, const uint8_t* rgb, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng's default error handler jumps here, so this has to be set before the first writing
    // call. Destroying the write struct frees the info struct with it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row)
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(row) * size_t(width) * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteTga(FILE* stream, const uint8_t* rgb, int width, int height)
{
    uint8_t header[18] = {};
    // Type 2 is uncompressed true colour, byte 16 the bits per pixel, and 32 in byte 17 the flag
    // for rows that start at the top. Fields left at 0 mean no colour map and no image ID.
    header[2] = 2;
    PutLE16(header + 12, uint16_t(width));
    PutLE16(header + 14, uint16_t(height));
    header[16] = 24;
    header[17] = 32;
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header)
        return false;
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = rgb + size_t(y) * row.size();
        for (size_t i = 0; i < row.size(); i += 3) {
            row[i] = source[i + 2];
            row[i + 1] = source[i + 1];
            row[i + 2] = source[i];
        }
        if (std::fwrite(row.data(), 1, row.size(), stream) != row.size())
            return false;
    }
    return true;
}

using TPictureWriter = bool (*)(FILE*, const uint8_t*, int, int);

// Shared frame of the PNG and Targa writers. The upper limit of 0xFFFF comes from the Targa
// header's 16-bit width and height, and applies to PNG too.
bool WritePictureFile(const char* path, const uint8_t* picture, int32_t width, int32_t height, TPictureWriter write)
{
    if (!picture || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    FILE* stream = GameFopen(path, "wb");
    if (!stream)
        return false;
    const bool written = write(stream, picture, width, height);
    if (std::fclose(stream) == 0 && written)
        return true;
    std::remove(MapGamePath(path).c_str());
    return false;
}

} // namespace

bool WritePngFile(const char* path, const uint8_t* picture, int32_t width, int32_t height)
{
    return WritePictureFile(path, picture, width, height, WritePng);
}

bool WriteTgaFile(const char* path, const uint8_t* picture, int32_t width, int32_t height)
{
    return WritePictureFile(path, picture, width, height, WriteTga);
}

// The sizes are set to 0 first and filled in last, so they are non-zero only together with a
// returned picture.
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
    // The layout comes from the display here, not from the configuration as in ToRgb. The pixel
    // 0x07E0 gives 0, 252, 0 in 5-6-5 but 8, 248, 0 in 5-5-5.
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


/*
 * Reads and writes uncompressed 24-bit Targa images, held in memory as unpadded rows with the top
 * row first. Loading checks the header and the file's length before allocating, and fills the
 * outputs only once all rows are read. Writing stores the rows in memory order and marks them top
 * first, so loading such a file reorders nothing.
 */
#include "graphics/Targa.h"

#include "core/Memory.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kHeaderSize = 18;

// Closes the file and releases the buffer, so callers must return at once; `buffer` is null until
// the rows are allocated.
bool Fail(FILE* file, uint8_t* buffer, uint8_t** pixels, int* width, int* height)
{
    MessageBoxA(nullptr, "File reading error", "LoadTarga", MB_OK);
    std::fclose(file);
    MemFree(buffer);
    *pixels = nullptr;
    *width = -1;
    *height = -1;
    return false;
}

} // namespace

bool LoadTarga(uint8_t** pixels, int* width, int* height, const char* name)
{
    *pixels = nullptr;
    *width = -1;
    *height = -1;
    FILE* file = name ? GameFopen(name, "rb") : nullptr;
    // A file that can't be opened fails without the message box.
    if (!file)
        return false;
    uint8_t header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize)
        return Fail(file, nullptr, pixels, width, height);
    if (header[2] != 2 || header[16] != 24)
        return Fail(file, nullptr, pixels, width, height);
    // Low byte first: 0x40, 0x01 gives 0x140, or 320.
    const int w = header[12] | header[13] << 8;
    const int h = header[14] | header[15] << 8;
    const bool topFirst = (header[17] & 0x30) != 0;
    const size_t rowBytes = size_t(w) * 3;
    // The rows must all be there before anything is allocated for them.
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return Fail(file, nullptr, pixels, width, height);
    const long end = std::ftell(file);
    // Bytes after the rows are accepted; the last test also moves back to the first row.
    if (end < start || size_t(end - start) < rowBytes * size_t(h) || std::fseek(file, start, SEEK_SET) != 0)
        return Fail(file, nullptr, pixels, width, height);
    // The extra byte keeps the request above zero when either dimension is 0.
    auto* buffer = static_cast<uint8_t*>(MEM_ALLOC(rowBytes * size_t(h) + 1));
    for (int i = 0; i < h; ++i) {
        // With h = 3 and bottom-up order, file rows 0, 1, 2 land in rows 2, 1, 0.
        uint8_t* row = buffer + rowBytes * size_t(topFirst ? i : h - 1 - i);
        if (std::fread(row, 1, rowBytes, file) != rowBytes)
            return Fail(file, buffer, pixels, width, height);
    }
    std::fclose(file);
    *pixels = buffer;
    *width = w;
    *height = h;
    return true;
}

int WriteTarga(const uint8_t* pixels, int width, int height, const char* name)
{
    FILE* file = name ? GameFopen(name, "wb") : nullptr;
    if (!file)
        return 0;
    uint8_t header[kHeaderSize] = {};
    header[2] = 2;
    header[12] = uint8_t(width);
    header[13] = uint8_t(width >> 8);
    header[14] = uint8_t(height);
    header[15] = uint8_t(height >> 8);
    header[16] = 24;
    header[17] = 0x20;
    bool ok = std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize;
    const size_t bytes = size_t(width) * size_t(height) * 3;
    // An empty image leaves just the header, and `pixels` isn't read.
    if (ok && bytes)
        ok = std::fwrite(pixels, 1, bytes, file) == bytes;
    std::fclose(file);
    return ok ? 1 : 0;
}

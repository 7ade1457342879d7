/*
 * Turns the screen's 16-bit pixels into a 24-bit Targa file or a small averaged picture.
 * SaveScreenshot and CaptureScreenThumbnail both take a copy of the surface through ReadScreen and
 * pass it to a function that works on plain memory. When the copy comes back empty they stop,
 * leaving the file or the caller's buffer untouched.
 */
#include "shell/SaveGamePicture.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Colour sums of one output cell, or of one row's run of columns. The sums are 16 bits wide: a
// full green pixel adds 252, so a cell can take 260 such pixels (65520) before the sum wraps.
struct TCell {
    uint16_t red = 0, green = 0, blue = 0;
    // Source columns summed into the cell in one row.
    uint16_t columns = 0;
};

// The whole screen as 16-bit pixels, or empty without a surface.
std::vector<uint16_t> ReadScreen(int32_t* width, int32_t* height)
{
    *width = *height = 0;
    VorskedSurface* surface = g_VorskedSurface;
    if (!surface || surface->Width() <= 0 || surface->Height() <= 0)
        return {};
    std::vector<uint16_t> pixels(size_t(surface->Width()) * size_t(surface->Height()));
    if (!surface->CopyPixels(pixels.data(), 0, 0, -1, -1))
        return {};
    *width = surface->Width();
    *height = surface->Height();
    return pixels;
}

} // namespace

bool WriteTargaPicture(const char* path, const uint16_t* pixels, int32_t width, int32_t height, bool is565)
{
    // The Targa header stores width and height in two bytes each, hence the upper limit.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    // Kept from the first use: the screen size does not change after start-up.
    static std::vector<uint8_t> picture;
    const size_t count = size_t(width) * size_t(height);
    picture.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t p = pixels[i];
        uint8_t* bgr = &picture[3 * i];
        // Targa pixels are stored blue, green, red. Shifting fills the high bits only, so a full
        // 5-bit 31 becomes 248, not 255.
        bgr[0] = uint8_t((p & 0x1F) << 3);
        if (is565) {
            bgr[1] = uint8_t(((p >> 5) & 0x3F) << 2);
            bgr[2] = uint8_t(((p >> 11) & 0x1F) << 3);
        } else {
            bgr[1] = uint8_t(((p >> 5) & 0x1F) << 3);
            bgr[2] = uint8_t(((p >> 10) & 0x1F) << 3);
        }
    }
    uint8_t header[kTargaHeaderBytes] = {};
    // Type 2 is uncompressed true colour. The 32 in byte 17 marks the first row as the top one,
    // which matches the order of the pixels; the bytes not set here stay 0.
    header[2] = 2;
    PutLE16(header + 12, width);
    PutLE16(header + 14, height);
    header[16] = 24;
    header[17] = 32;
    FILE* file = GameFopen(path, "wb");
    if (!file) {
        DebugPrint("Cannot write to %s", path);
        return false;
    }
    bool ok = std::fwrite(header, sizeof header, 1, file) == 1;
    ok = std::fwrite(picture.data(), picture.size(), 1, file) == 1 && ok;
    // The call stands before "&& ok", so the file is closed even after a failed write, and a
    // failure on closing also counts.
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        DebugPrint("%s written successfully", path);
    return ok;
}

void BoxFilterPicture(const uint16_t* pixels, int32_t screenWidth, int32_t screenHeight, int32_t width,
                      int32_t height, uint16_t* out)
{
    const int32_t W = screenWidth;
    const int32_t H = screenHeight;
    const int32_t a = width;
    const int32_t b = height;
    if (W <= 0 || H <= 0 || a <= 0 || b <= 0)
        return;
    std::vector<TCell> cells(static_cast<size_t>(a));
    int32_t rowsCounted = 0;
    int32_t outRow = 0;
    // Every source column and row falls into exactly one cell, so a size
    // that divides the screen gives cells of W / a columns and H / b rows.
    int32_t rowError = 0;
    for (int32_t y = 0; y < H && outRow < b; ++y) {
        const uint16_t* row = pixels + size_t(y) * size_t(W);
        TCell run;
        int32_t cell = 0;
        int32_t error = 0;
        for (int32_t x = 0; x < W; ++x) {
            const uint16_t p = row[x];
            run.red = uint16_t(run.red + ((p >> 8) & 0xF8));
            run.green = uint16_t(run.green + ((p >> 3) & 0xFC));
            run.blue = uint16_t(run.blue + (p & 0x1F) * 8);
            ++run.columns;
            // Spreads W columns over a cells without fractions. With W = 5 and a = 2 the error
            // runs 2, 4, 6: the third column closes cell 0 and leaves 1. It then runs 3, 5, so
            // cell 1 closes with two columns.
            error += a;
            if (error < W)
                continue;
            if (cell < a) {
                TCell& c = cells[size_t(cell)];
                c.red = uint16_t(c.red + run.red);
                c.green = uint16_t(c.green + run.green);
                c.blue = uint16_t(c.blue + run.blue);
                // Set rather than added: each row splits its columns in the same way, and the row
                // count is multiplied in later.
                c.columns = run.columns;
            }
            ++cell;
            run = TCell{};
            error -= W;
        }
        ++rowsCounted;
        // The rows are shared out by the same error count as the columns; until it reaches H,
        // further rows add to the same cells.
        rowError += b;
        if (rowError < H)
            continue;
        rowError -= H;
        uint16_t* target = out + size_t(outRow) * size_t(a);
        for (int32_t i = 0; i < a; ++i) {
            const TCell& c = cells[size_t(i)];
            // Each cell is divided by its own pixel count: cells one column
            // wider or narrower than the average keep their brightness.
            const int32_t u = std::max(1, int32_t(c.columns) * rowsCounted);
            const int32_t red = std::min(c.red / u, 0xFF);
            const int32_t green = std::min(c.green / u, 0xFF);
            const int32_t blue = std::min(c.blue / u, 0xFF);
            // Red ends up shifted by 8 and green by 3 in all. White, averaged to 248, 252 and 248,
            // gives 63488 + 2016 + 31 = 65535.
            const int32_t packed = (((red & 0xFFF8) << 5 | (green & 0xFC)) << 3) | ((blue >> 3) & 0x1F);
            target[i] = packed & 0xFFFF ? uint16_t(packed) : uint16_t(1);
        }
        ++outRow;
        // The sums start again from zero for the next output row.
        cells.assign(size_t(a), TCell{});
        rowsCounted = 0;
    }
}

void SaveScreenshot(const char* fileName)
{
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint16_t> screen = ReadScreen(&width, &height);
    if (screen.empty())
        return;
    WriteTargaPicture(fileName, screen.data(), width, height, g_VorskedDisplay565 != 0);
}

void CaptureScreenThumbnail(int32_t width, int32_t height, uint16_t* buffer)
{
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    const std::vector<uint16_t> screen = ReadScreen(&screenWidth, &screenHeight);
    if (screen.empty())
        return;
    BoxFilterPicture(screen.data(), screenWidth, screenHeight, width, height, buffer);
}

/*
 * Draws a 512 x 512 picture through moving water. Open turns an image file into that picture in
 * the screen's pixel format, and each Draw paints black borders, lets the ripple bend the picture,
 * then perhaps adds a splash and advances the waves. The ripple keeps two height grids: the slopes
 * of the current one shift where Apply reads the picture, and Step derives the next heights from
 * both. Drawing comes before stepping, so a new splash is first seen one wave step later.
 */
#include "menus/Scrying.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/Targa.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

CScrying* g_Scrying = nullptr;

// ---- CLiqWarp

CLiqWarp::CLiqWarp() : m_current(size_t(kColumns * kRows), 0), m_previous(size_t(kColumns * kRows), 0) {}

void CLiqWarp::Step()
{
    // After the swap the newest heights are in m_previous, and m_current holds the older ones,
    // which are overwritten in place. A lone 20 on a still grid gives its four neighbours 20 / 2 -
    // 0 = 10. The outermost rows and columns are not written.
    m_current.swap(m_previous);
    const uint8_t* cur = m_previous.data();
    uint8_t* next = m_current.data();
    for (int i = 1; i <= kRows - 2; ++i) {
        for (int j = 1; j <= kColumns - 2; ++j) {
            const int at = i * kColumns + j;
            const int sum = cur[at - kColumns] + cur[at + kColumns] + cur[at - 1] + cur[at + 1];
            // Heights are bytes: a wave piling up stays at the top.
            next[at] = uint8_t(std::clamp(sum / 2 - int(next[at]), 0, 255));
        }
    }
}

void CLiqWarp::Disturb()
{
    // Separate statements fix the order of the three values; as arguments of one call their order
    // would be unspecified.
    const int a = std::rand();
    const int b = std::rand();
    const int c = std::rand();
    DisturbWith(a, b, c);
}

void CLiqWarp::DisturbWith(int a, int b, int c)
{
    // The limits keep the 3 x 3 splash off the grid's edge: rows reach 190 and columns 254 at
    // most. With a = 300, b = 200 and c = 40 it covers rows 9 to 11 and columns 45 to 47 at height
    // 23.
    const int row = std::min((b % kRows) + 1, 188);
    const int column = std::min((a & 255) + 1, 252);
    const uint8_t height = uint8_t((c & 31) + 15);
    for (int i = row; i <= row + 2; ++i)
        for (int j = column; j <= column + 2; ++j)
            Current(i, j) = height;
}

void CLiqWarp::Apply(uint16_t* destination, int rowLength, int x, int y, const uint16_t* source, int width,
                     int height) const
{
    // Works as a wrap because the pixel count is a power of two; a negative index also lands
    // inside the picture.
    constexpr int kMask = kSourceSide * kSourceSide - 1;
    const uint8_t* h = m_current.data();
    for (int i = 1; i <= kRows - 2; ++i) {
        const int dy = y + 2 * i - 1;
        for (int j = 1; j <= kColumns - 1; ++j) {
            const int at = i * kColumns + j;
            // On flat water column 10 reads source column 19 and draws at x + 19, so the picture
            // is unmoved. With 8 on the right and 2 on the left it reads column 25 instead.
            const int sx = 2 * j - 1 + h[at + 1] - h[at - 1];
            const int sy = 2 * i - 1 + h[at + kColumns] - h[at - kColumns];
            const int s = (sx + sy * kSourceSide) & kMask;
            // The neighbours wrap too: the last pixel's right and lower ones
            // lie past the picture's end otherwise.
            const uint16_t block[4] = {source[s], source[(s + 1) & kMask], source[(s + kSourceSide) & kMask],
                                       source[(s + kSourceSide + 1) & kMask]};
            const int dx = x + 2 * j - 1;
            for (int k = 0; k < 4; ++k) {
                const int px = dx + (k & 1);
                const int py = dy + (k >> 1);
                if (px >= 0 && px < width && py >= 0 && py < height)
                    destination[size_t(py) * size_t(rowLength) + size_t(px)] = block[k];
            }
        }
    }
}

// ---- CScrying

std::vector<uint16_t> MakeScryingPicture(const uint8_t* pixels, int width, int height, int screenWidth,
                                         int screenHeight, bool is565)
{
    std::vector<uint16_t> image(size_t(screenWidth) * size_t(screenHeight), 0);
    // The image is not stretched to the screen: a larger one is cropped, and a smaller one leaves
    // black at the right and bottom.
    const int rows = std::min(height, screenHeight);
    const int columns = std::min(width, screenWidth);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const uint8_t* p = pixels + (size_t(r) * size_t(width) + size_t(c)) * 3;
            const int blue = p[0], green = p[1], red = p[2];
            image[size_t(r) * size_t(screenWidth) + size_t(c)] =
                is565 ? uint16_t((red / 8) << 11 | (green / 4) << 5 | blue / 8)
                      : uint16_t((red / 8) << 10 | (green / 8) << 5 | blue / 8);
        }
    }
    constexpr int kSide = CScrying::kSide;
    std::vector<uint16_t> picture(size_t(kSide * kSide));
    // The value 1 in each of the three channels, for either pixel format.
    const uint16_t darkest = is565 ? 0x0821 : 0x0421;
    for (int j = 0; j < kSide; ++j) {
        for (int k = 0; k < kSide; ++k) {
            const uint16_t p = image[size_t(j * screenHeight / kSide) * size_t(screenWidth) +
                                     size_t(k * screenWidth / kSide)];
            const double distance = std::sqrt(double((j - 256) * (j - 256) + (k - 256) * (k - 256)));
            // Full brightness at the centre, half at distance 128, none from 256 on; the corners
            // lie farther out and would go negative without the limit.
            const double m = std::max(0.0, (256.0 - distance) / 256.0);
            int red, green, blue;
            // Channels are dimmed apart, since scaling the packed value would spill bits from one
            // into the next.
            if (is565) {
                red = int((p >> 11 & 31) * m);
                green = int((p >> 5 & 63) * m);
                blue = int((p & 31) * m);
            } else {
                red = int((p >> 10 & 31) * m);
                green = int((p >> 5 & 31) * m);
                blue = int((p & 31) * m);
            }
            uint16_t out = is565 ? uint16_t(red << 11 | green << 5 | blue) : uint16_t(red << 10 | green << 5 | blue);
            picture[size_t(j * kSide + k)] = out ? out : darkest;
        }
    }
    return picture;
}

CScrying::CScrying() = default;

int CScrying::Open(const char* file)
{
    if (file && m_open && strcasecmp(m_name.c_str(), file) == 0)
        return 0;
    // The old picture goes before the new one is read, so a failed load leaves nothing open.
    Close();
    if (!file)
        return 0;
    uint8_t* pixels = nullptr;
    int width = -1;
    int height = -1;
    if (!LoadTarga(&pixels, &width, &height, file) || !pixels || width <= 0 || height <= 0 ||
        g_ScreenWidth <= 0 || g_ScreenHeight <= 0) {
        if (pixels)
            MemFree(pixels);
        return 0;
    }
    m_picture = MakeScryingPicture(pixels, width, height, g_ScreenWidth, g_ScreenHeight, g_EffectIs565 != 0);
    MemFree(pixels);
    m_name = file;
    m_open = true;
    return 1;
}

// The ripple is left alone, so its waves carry over to the next picture.
int CScrying::Close()
{
    if (m_open) {
        m_name.clear();
        m_picture.clear();
        m_open = false;
    }
    return 0;
}

void CScrying::Draw()
{
    if (!m_open || m_picture.empty() || !g_VorskedSurface)
        return;
    VorskedSurface* surface = g_VorskedSurface;
    surface->Lock();
    uint16_t* pixels = surface->Pixels();
    if (!pixels) {
        Warning("Cannot obtain lock");
        surface->Unlock();
        return;
    }
    const int width = surface->Width();
    const int height = surface->Height();
    // The pitch counts bytes and may exceed the visible width; pixels take two bytes.
    const int rowLength = surface->Pitch() / 2;
    // At width 640 each strip is 65 pixels, and the picture's first drawn column is 320 - 256 + 1
    // = 65, right beside it. A surface narrower than 510 gets no strips.
    const int side = std::clamp((width - CLiqWarp::kDrawnWidth) / 2, 0, width);
    for (int row = 0; row < height; ++row) {
        uint16_t* line = pixels + size_t(row) * size_t(rowLength);
        if (row == 0 || row >= 384) {
            std::fill(line, line + width, uint16_t(0));
        } else {
            std::fill(line, line + side, uint16_t(0));
            std::fill(line + width - side, line + width, uint16_t(0));
        }
    }
    m_ripple.Apply(pixels, rowLength, width / 2 - 256, 0, m_picture.data(), width, height);
    surface->Unlock();
    // About every second frame gets a splash. It must precede Step, which spreads it from the grid
    // just drawn.
    if (std::rand() % 100 < 50)
        m_ripple.Disturb();
    m_ripple.Step();
}

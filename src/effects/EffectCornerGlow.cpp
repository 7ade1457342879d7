/*
 * Makes a tinted copy of a sprite once and hands that copy out afterwards. Init copies the whole
 * picture, header and rows included, and Compute then blends the copy's 16-bit pixels in place.
 * Apply ignores its arguments and returns the copy, while Update only handles the lifetime.
 */
#include "effects/EffectCornerGlow.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kFiveBitScale = 1.0f / 31.0f;

// Distance of (x, y) from the corner by the corner's own measure.
int32_t CornerDistance(int corner, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Distances are counted along x plus y, so equal values form diagonals. In a picture 100 wide,
    // the top right pixel (99, 0) has distance 1, while the top left one has 0.
    switch (corner) {
    case 0:
        return x + y;
    case 1:
        return width + y - x;
    case 2:
        return height + width - x - y;
    default:
        return height + x - y;
    }
}

int32_t BlendCornerChannel(int32_t channel, float scale, int32_t maximum, float weight, float colour)
{
    // Mixes on a scale of 0 to 1 and truncates. Channel 10 of 31 with weight 0.5 and colour 0.7
    // gives about 15.85, stored as 15. Weight 0 leaves the old value as the base.
    return int32_t(((1.0f - weight) * float(channel) * scale + weight * colour) * float(maximum));
}

} // namespace

void CEffectCornerGlow::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                             const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    // Without a block the parameters from before stay in force.
    if (parameters)
        std::memcpy(&m_parameters, parameters, sizeof m_parameters);
    FreeNewImage();
    m_applied = 0;
    m_finished = 0;
    // Containers and empty pictures get no result.
    if (!image || image->size < kSpriteHeadSize || image->pixelOffset > image->size)
        return;
    m_newImage = static_cast<TSprite*>(MemAlloc(size_t(image->size), __FILE__, __LINE__));
    if (!m_newImage)
        FatalError("CEffect:NewImage = new char [%d] fails (19)", int(image->size));
    std::memcpy(m_newImage, image, size_t(image->size));
    Compute();
    m_lastSource = image;
    m_applied = 1;
}

void CEffectCornerGlow::Compute()
{
    const bool is565 = g_EffectIs565 != 0;
    const int32_t redShift = is565 ? 11 : 10;
    const int32_t greenMax = g_EffectGreenMax;
    const int32_t width = m_newImage->width, height = m_newImage->height;
    const int32_t length = m_parameters.length;
    // Also keeps the weight below from dividing by zero.
    if (length <= 0)
        return;
    uint8_t* base = reinterpret_cast<uint8_t*>(m_newImage) + m_newImage->pixelOffset;
    const uint8_t* end = reinterpret_cast<const uint8_t*>(m_newImage) + m_newImage->size;
    // Corners are handled one after the other on the same pixels, so where two areas overlap the
    // second blends over the result of the first.
    for (int corner = 0; corner < 4; ++corner) {
        if (!(m_parameters.corners & (1 << corner)))
            continue;
        const uint8_t* row = SpriteFirstRow(m_newImage);
        for (int32_t y = 0; y < height; ++y, row = NextSpriteRow(row)) {
            // Only pixels inside spans are stored. The pointer runs on from span to span, while
            // the x position starts anew from each span's start.
            uint8_t* pixels = base + RowPixelField(row);
            for (int span = 0; span < RowSpanCount(row); ++span) {
                const int32_t start = RowSpanStart(row, span);
                for (int32_t i = 0; i < RowSpanLength(row, span); ++i, pixels += 2) {
                    if (pixels + 2 > end)
                        return;
                    const int32_t d = CornerDistance(corner, start + i, y, width, height);
                    if (d >= length)
                        continue;
                    // Falls evenly from the full strength at distance 0: with length 30 and
                    // strength 0.75, distance 15 gives 0.375.
                    const float weight = float(length - d) * m_parameters.strength / float(length);
                    uint16_t p;
                    std::memcpy(&p, pixels, 2);
                    const int32_t red = BlendCornerChannel(p >> redShift & 31, kFiveBitScale, 31, weight,
                                                           m_parameters.red);
                    const int32_t green = BlendCornerChannel(p >> 5 & greenMax, g_EffectGreenScale, greenMax,
                                                             weight, m_parameters.green);
                    const int32_t blue = BlendCornerChannel(p & 31, kFiveBitScale, 31, weight, m_parameters.blue);
                    // Channels are clamped before packing, since a value out of range would spill
                    // into the bits of its neighbour.
                    p = uint16_t(std::clamp(red, 0, 31) << redShift | std::clamp(green, 0, greenMax) << 5 |
                                 std::clamp(blue, 0, 31));
                    std::memcpy(pixels, &p, 2);
                }
            }
        }
    }
}

TSprite* CEffectCornerGlow::Apply(TSprite*, int32_t*)
{
    return m_newImage;
}

int CEffectCornerGlow::Update(int32_t pixelFormat)
{
    if (!m_newImage) {
        m_finished = 1;
        return 1;
    }
    m_applied = 0;
    m_pixelFormat = pixelFormat;
    return StepLifetime();
}

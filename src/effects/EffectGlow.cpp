/*
 * Brightens a copy of the source sprite by an amount that follows a sine of the tick counter. Init
 * reserves a zeroed buffer, Update advances the counter and marks the result as stale, and Apply
 * rebuilds it from the source it is given. The source itself is not written to, and once the
 * effect has finished Apply returns it as it is.
 */
#include "effects/EffectGlow.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kReserveFactor = 6;

uint16_t Brighten(uint16_t pixel, int32_t addRed, int32_t addGreen, int32_t addBlue)
{
    const bool is565 = g_EffectIs565 != 0;
    const int32_t greenShift = 5, redShift = is565 ? 11 : 10;
    const int32_t greenMask = is565 ? 63 : 31;
    const int32_t red = ((pixel >> redShift) & 31) + addRed;
    const int32_t green = ((pixel >> greenShift) & greenMask) + addGreen;
    const int32_t blue = (pixel & 31) + addBlue;
    // Each channel stops at its maximum: red 28 plus 7 gives 31, not 35, which would run out of
    // its five bits.
    return uint16_t((std::clamp(red, 0, 31) << redShift) | (std::clamp(green, 0, greenMask) << greenShift) |
                    std::clamp(blue, 0, 31));
}

} // namespace

// Only the sprite header's inline row walk is used: the effects link no
// graphics code.
void CEffectGlow::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                       const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    if (parameters)
        std::memcpy(&m_parameters, parameters, sizeof m_parameters);
    FreeNewImage();
    // The extra room lets later sources be larger than this one. Without an image the reserve is
    // 0, but a zeroed head is still allocated, so Apply has a buffer to return.
    m_reserve = image ? kReserveFactor * std::max(image->size, 0) : 0;
    const size_t bytes = size_t(std::max(m_reserve, kSpriteHeadSize));
    m_newImage = static_cast<TSprite*>(MemAlloc(bytes, __FILE__, __LINE__));
    if (!m_newImage)
        FatalError("CEffect:NewImage = new char [%d] fails (11)", int(bytes));
    std::memset(m_newImage, 0, bytes);
    m_counter = 0;
    m_applied = 0;
    m_finished = 0;
}

int CEffectGlow::Update(int32_t pixelFormat)
{
    m_applied = 0;
    m_pixelFormat = pixelFormat;
    ++m_counter;
    return StepLifetime();
}

TSprite* CEffectGlow::Apply(TSprite* image, int32_t* changed)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (12)");
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    // The flag is read without a null test, so callers must pass one.
    if (m_applied && image == m_lastSource && !*changed)
        return m_newImage;
    // Containers and sources beyond the reserve are not computed.
    if (!image || image->size <= 0 || image->size > m_reserve) {
        // The buffer keeps what it held: the last computed result, or zeros if there was none.
        m_applied = 1;
        return m_newImage;
    }
    std::memcpy(m_newImage, image, size_t(image->size));
    // Runs between 0 and 0.5 and repeats about every 12.6 ticks. At counter 0 it is 0.25, so a red
    // weight of 1 adds int(7.75 + 0.35) = 8; at the peak it adds 15.
    const double pulse = (std::sin(m_counter * 0.5) + 1.0) * 0.25;
    const int32_t addRed = int32_t(31 * pulse * m_parameters.red + 0.35);
    const int32_t addGreen = int32_t(g_EffectGreenMax * m_parameters.green * pulse + 0.35);
    const int32_t addBlue = int32_t(31 * m_parameters.blue * pulse + 0.35);
    // A shape without pixels of its own (total size = pixel offset) keeps them.
    if (m_newImage->pixelOffset < image->size) {
        uint8_t* base = reinterpret_cast<uint8_t*>(m_newImage) + m_newImage->pixelOffset;
        uint8_t* end = reinterpret_cast<uint8_t*>(m_newImage) + m_newImage->size;
        const uint8_t* row = SpriteFirstRow(m_newImage);
        for (int y = 0; y < m_newImage->height; ++y, row = NextSpriteRow(row)) {
            uint8_t* pixels = base + RowPixelField(row);
            int count = 0;
            // The pixels of a row's spans lie one after another, so their total is enough and the
            // gaps need no care.
            for (int span = 0; span < RowSpanCount(row); ++span)
                count += RowSpanLength(row, span);
            // The second test stops at the end of the sprite if a row claims more pixels than
            // remain.
            for (int i = 0; i < count && pixels + 2 * i + 2 <= end; ++i) {
                uint16_t pixel;
                std::memcpy(&pixel, pixels + 2 * i, 2);
                pixel = Brighten(pixel, addRed, addGreen, addBlue);
                std::memcpy(pixels + 2 * i, &pixel, 2);
            }
        }
    }
    m_lastSource = image;
    m_applied = 1;
    return m_newImage;
}

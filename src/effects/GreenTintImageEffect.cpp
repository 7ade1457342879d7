/*
 * Makes a copy of a 16-bit sprite with red and blue halved and hands it out in place of the source
 * until the effect's lifetime ends. Init allocates one buffer sized to the given image. Update
 * clears the applied flag, so the first Apply after it computes the copy again and later ones for
 * the same source reuse it. When Apply cannot compute, it returns the source itself, so a caller
 * must draw the returned pointer.
 */
#include "effects/GreenTintImageEffect.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cstring>

namespace {

// With 565 pixels, 0xFFFF splits into 31, 63, 31, becomes 15, 63, 15 and packs to 0x7FEF.
uint16_t GreenTint(uint16_t pixel)
{
    const int32_t redShift = g_EffectIs565 ? 11 : 10;
    const int32_t greenMask = g_EffectIs565 ? 63 : 31;
    const int32_t red = ((pixel >> redShift) & 31) / 2;
    const int32_t green = (pixel >> 5) & greenMask;
    const int32_t blue = (pixel & 31) / 2;
    return uint16_t((red << redShift) | (green << 5) | blue);
}

} // namespace

void CGreenTintImageEffect::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                                 const void*)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    FreeNewImage();
    m_reserve = image ? std::max(image->size, 0) : 0;
    // A null or empty image still gets a buffer of head size, but the reserve stays 0 and Apply
    // then turns away every source.
    const size_t bytes = size_t(std::max(m_reserve, kSpriteHeadSize));
    m_newImage = static_cast<TSprite*>(MemAlloc(bytes, __FILE__, __LINE__));
    if (!m_newImage)
        FatalError("CEffect:NewImage = new char [%d] fails (11)", int(bytes));
    std::memset(m_newImage, 0, bytes);
    m_applied = 0;
    m_finished = 0;
}

int CGreenTintImageEffect::Update(int32_t pixelFormat)
{
    m_applied = 0;
    m_pixelFormat = pixelFormat;
    return StepLifetime();
}

TSprite* CGreenTintImageEffect::Apply(TSprite* image, int32_t* changed)
{
    if (m_finished || !m_newImage) {
        m_applied = 0;
        return image;
    }
    // Only the address of the source is compared, so new pixels under the same pointer must be
    // announced through changed.
    if (m_applied && image == m_lastSource && !*changed)
        return m_newImage;
    // A source larger than the reserve (another frame) is not computed.
    if (!image || image->size <= 0 || image->size > m_reserve) {
        m_applied = 0;
        return image;
    }
    std::memcpy(m_newImage, image, size_t(image->size));
    if (m_newImage->pixelOffset < image->size) {
        uint8_t* base = reinterpret_cast<uint8_t*>(m_newImage) + m_newImage->pixelOffset;
        uint8_t* end = reinterpret_cast<uint8_t*>(m_newImage) + m_newImage->size;
        const uint8_t* row = SpriteFirstRow(m_newImage);
        for (int y = 0; y < m_newImage->height; ++y, row = NextSpriteRow(row)) {
            uint8_t* pixels = base + RowPixelField(row);
            int count = 0;
            for (int span = 0; span < RowSpanCount(row); ++span)
                count += RowSpanLength(row, span);
            // The end test keeps both bytes of a pixel inside the copy even if the row's spans
            // claim more.
            for (int i = 0; i < count && pixels + 2 * i + 2 <= end; ++i) {
                uint16_t pixel;
                std::memcpy(&pixel, pixels + 2 * i, 2);
                pixel = GreenTint(pixel);
                std::memcpy(pixels + 2 * i, &pixel, 2);
            }
        }
    }
    m_lastSource = image;
    m_applied = 1;
    return m_newImage;
}

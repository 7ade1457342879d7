/*
 * Keeps a reserved result buffer for effects that rewrite a copy of their source. Reserve must run
 * before Apply, which ends in a fatal error without a buffer.
 */
#include "effects/EffectPixels.h"

#include "core/Error.h"
#include "core/Memory.h"

void CReserveEffect::Reserve(const TSprite* image, int32_t factor, int32_t number)
{
    FreeNewImage();
    m_reserve = image ? factor * std::max(image->size, 0) : 0;
    const size_t bytes = size_t(std::max(m_reserve, kSpriteHeadSize));
    m_newImage = static_cast<TSprite*>(MemAlloc(bytes, __FILE__, __LINE__));
    if (!m_newImage)
        FatalError("CEffect:NewImage = new char [%d] fails (%d)", int(bytes), int(number));
    std::memset(m_newImage, 0, bytes);
    m_applied = 0;
    m_finished = 0;
}

TSprite* CReserveEffect::Apply(TSprite* image, int32_t* changed)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (%d)", int(m_nullNumber));
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    // The old result serves again only for the same source, with no change reported and m_dirty
    // clear.
    if (m_applied && image == m_lastSource && !*changed && !m_dirty)
        return m_newImage;
    // A source that does not fit is never copied; the buffer is returned as it was.
    if (!image || image->size <= 0 || image->size > m_reserve) {
        if (m_warning && image && image->size > m_reserve)
            Warning("%s", m_warning);
        m_applied = 1;
        return m_newImage;
    }
    if (m_setsChanged)
        *changed = 1;
    std::memcpy(m_newImage, image, size_t(image->size));
    // Starts with an exact copy in place, so pixels that Compute leaves alone stay as in the
    // source.
    Compute(image, m_newImage);
    m_dirty = 0;
    m_lastSource = image;
    m_applied = 1;
    return m_newImage;
}

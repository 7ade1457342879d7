#include "effects/EffectEnergyBar.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cstring>

CEffectEnergyBar::~CEffectEnergyBar()
{
    End();
}

void CEffectEnergyBar::Init(const TSprite* source, int32_t, int32_t, int32_t lifetime, int32_t,
                            const intptr_t params[6])
{
    End();
    m_lifetime = lifetime;
    m_value = reinterpret_cast<const int32_t*>(params[0]);
    if (!source || source->size <= 0)
        return;
    m_bytes = source->size;
    m_original = static_cast<uint8_t*>(MEM_ALLOC(size_t(m_bytes)));
    if (!m_original)
        FatalError("CEffect-EnergyBar:OriginalSprite = new char [%d] fails (27)", m_bytes);
    m_warped = static_cast<uint8_t*>(MEM_ALLOC(size_t(m_bytes)));
    if (!m_warped)
        FatalError("CEffect-EnergyBar:WarpedSprite = new char [%d] fails (28)", m_bytes);
    std::memcpy(m_original, source, size_t(m_bytes));
    std::memcpy(m_warped, source, size_t(m_bytes));
    Rebuild();
}

TSprite* CEffectEnergyBar::Produce(const TSprite*, int32_t* rebuild)
{
    if (!m_warped)
        return nullptr;
    if (rebuild && *rebuild)
        Rebuild();
    if (rebuild)
        *rebuild = 1;
    return reinterpret_cast<TSprite*>(m_warped);
}

// The 16-bit picture cut to the value's share of its width: spans are
// shortened or dropped and the kept pixels packed after the row records.
void CEffectEnergyBar::Rebuild()
{
    const int value = m_value ? std::clamp(*m_value, 0, 100) : 100;
    auto* original = reinterpret_cast<const TSprite*>(m_original);
    const int shown = original->width * value / 100;
    const uint8_t* base = m_original + original->pixelOffset;

    // Row records first, to learn where the pixels start.
    int32_t rowBytes = 0;
    const uint8_t* row = SpriteFirstRow(original);
    for (int y = 0; y < original->height; ++y, row = NextSpriteRow(row)) {
        int kept = 0;
        for (int i = 0; i < RowSpanCount(row); ++i)
            kept += RowSpanStart(row, i) < shown ? 1 : 0;
        rowBytes += RowRecordSize(kept);
    }
    auto* warped = reinterpret_cast<TSprite*>(m_warped);
    std::memcpy(m_warped, m_original, kSpriteHeadSize);
    warped->pixelOffset = kSpriteHeadSize + rowBytes;
    uint8_t* to = SpriteFirstRow(warped);
    uint8_t* pixels = m_warped + warped->pixelOffset;
    int32_t pixelField = 0;
    row = SpriteFirstRow(original);
    for (int y = 0; y < original->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* from = RowPixels(base, row);
        int kept = 0;
        SpriteWrite32(to + 2, pixelField);
        for (int i = 0; i < RowSpanCount(row); ++i) {
            const int start = RowSpanStart(row, i);
            const int length = RowSpanLength(row, i);
            if (start < shown) {
                const int cut = std::min(length, shown - start);
                SpriteWrite16(to + 6 + 4 * kept, start);
                SpriteWrite16(to + 8 + 4 * kept, cut);
                std::memcpy(pixels + pixelField, from, size_t(cut) * 2);
                pixelField += cut * 2;
                ++kept;
            }
            from += size_t(length) * 2;
        }
        SpriteWrite16(to, kept);
        SpriteWrite16(to + RowRecordSize(kept) - 2, kept);
        to += RowRecordSize(kept);
    }
    warped->size = warped->pixelOffset + pixelField;
}

void CEffectEnergyBar::Advance(int32_t frames)
{
    m_frame += frames;
}

void CEffectEnergyBar::End()
{
    MemFree(m_original);
    MemFree(m_warped);
    m_original = nullptr;
    m_warped = nullptr;
    m_bytes = 0;
}

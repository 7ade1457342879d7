// Shared by the image effects that rewrite a copy of their source: pixel
// channels in either 16-bit layout, the span walk over a sprite's pixels,
// and the standard caching with a reserve for sources of other sizes.
#pragma once

#include "effects/EffectProcessor.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace effect_pixels {

struct TRgb {
    int32_t r, g, b;
};

inline TRgb Split(uint16_t p, bool is565)
{
    if (is565)
        return {p >> 11, (p >> 5) & 63, p & 31};
    return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
}

// Clamped to 0..31 (green 0..63 or 0..31).
inline uint16_t Join(int32_t r, int32_t g, int32_t b, bool is565)
{
    r = std::clamp(r, 0, 31);
    b = std::clamp(b, 0, 31);
    if (is565)
        return uint16_t(r << 11 | std::clamp(g, 0, 63) << 5 | b);
    return uint16_t(r << 10 | std::clamp(g, 0, 31) << 5 | b);
}

inline uint16_t LoadPixel(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void StorePixel(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// op(row, first column, pixels, count) for every span of a 16-bit sprite;
// nothing for a container or a shape without pixels of its own.
template <class Op>
void ForEachSpan(TSprite* sprite, Op&& op)
{
    if (!sprite || IsSpriteContainer(sprite) || sprite->pixelOffset >= sprite->size)
        return;
    uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        uint8_t* pixels = base + RowPixelField(row);
        for (int span = 0; span < RowSpanCount(row); ++span) {
            const int count = RowSpanLength(row, span);
            op(y, RowSpanStart(row, span), pixels, count);
            pixels += 2 * count;
        }
    }
}

} // namespace effect_pixels

// The kinds that keep a reserve of a multiple of the first source's size
// and rewrite a copy of each source in it.
class CReserveEffect : public CEffect {
public:
    // The standard caching: a null result is fatal with the kind's number,
    // a finished effect passes the source, a cached result is reused, and a
    // source beyond the reserve is passed over (with the warning, if any).
    TSprite* Apply(TSprite* image, int32_t* changed) override;

protected:
    // `number` names the allocation failure message.
    void Reserve(const TSprite* image, int32_t factor, int32_t number);
    // Rewrites NewImage, which holds a copy of the source.
    virtual void Compute(const TSprite* source, TSprite* out) = 0;

    int32_t m_reserve = 0;
    int32_t m_nullNumber = 0;
    const char* m_warning = nullptr;
    bool m_setsChanged = true;
    // Compute runs also when this is set (and clears it).
    int32_t m_dirty = 0;
};

// Helpers of the graphics tests: owning sprite pointers, sprites decoded back
// to pictures, and a per-pixel reference of where a placed sprite lands.
#pragma once

#include "graphics/Sprite.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

struct SpriteDeleter {
    void operator()(TSprite* sprite) const { FreeSprite(&sprite); }
};
using SpritePtr = std::unique_ptr<TSprite, SpriteDeleter>;

inline std::vector<uint8_t> BlockBytes(const TSprite* sprite, size_t size)
{
    const auto* data = reinterpret_cast<const uint8_t*>(sprite);
    return std::vector<uint8_t>(data, data + size);
}

inline std::vector<uint8_t> BlockBytes(const TSprite* sprite)
{
    return BlockBytes(sprite, SpriteBlockSize(sprite));
}

// The picture of a sprite with Pixel-sized pixels, width × height, 0 where
// nothing is visible.
template <class Pixel>
std::vector<Pixel> Decode(const TSprite* sprite)
{
    std::vector<Pixel> picture(size_t(sprite->width) * size_t(sprite->height), 0);
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* src = RowPixels(base, row);
        for (int i = 0; i < RowSpanCount(row); ++i) {
            for (int k = 0; k < RowSpanLength(row, i); ++k, src += sizeof(Pixel)) {
                Pixel p;
                std::memcpy(&p, src, sizeof p);
                picture[size_t(y) * size_t(sprite->width) + size_t(RowSpanStart(row, i) + k)] = p;
            }
        }
    }
    return picture;
}

// Spans of one row as (start, length) pairs.
inline std::vector<std::pair<int, int>> RowSpans(const TSprite* sprite, int y)
{
    std::vector<std::pair<int, int>> spans;
    const uint8_t* row = SpriteRowAt(sprite, y);
    for (int i = 0; i < RowSpanCount(row); ++i)
        spans.emplace_back(RowSpanStart(row, i), RowSpanLength(row, i));
    return spans;
}

// Where a sprite pixel (column c, row r) lands, and whether it is drawn,
// for a placement, orientation and clip rectangle.
struct Placement {
    int x, y;
    bool mirrored, flipped;
    int clipLeft, clipTop, clipRight, clipBottom;
};

template <class Pixel, class F>
void ReferenceBlit(Pixel* dst, int stride, const TSprite* sprite, const Placement& at, F op)
{
    const std::vector<Pixel> picture = Decode<Pixel>(sprite);
    for (int r = 0; r < sprite->height; ++r) {
        for (int c = 0; c < sprite->width; ++c) {
            const Pixel p = picture[size_t(r) * size_t(sprite->width) + size_t(c)];
            if (!p)
                continue;
            const int column = at.mirrored ? at.x + sprite->width - 1 - c : at.x + c;
            const int row = at.flipped ? at.y + sprite->height - 1 - r : at.y + r;
            if (column < at.clipLeft || column >= at.clipRight || row < at.clipTop || row >= at.clipBottom)
                continue;
            op(dst[ptrdiff_t(row) * stride + column], p, c, r);
        }
    }
}

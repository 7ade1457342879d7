// The span walk shared by the blitters: which runs of which rows land where
// once a sprite is placed, oriented and clipped. Internal to the graphics
// library.
#pragma once

#include "graphics/Sprite.h"

#include <algorithm>

namespace sprite_walk {

struct Clip {
    int left, top, right, bottom; // right and bottom exclusive
};

// Calls op(destRow, destColumn, source, count, spriteColumn) for every drawn
// run: `count` pixels of the sprite starting at `source` (SrcBytes each, in
// the sprite's order, first one at `spriteColumn`) land on row destRow from
// column destColumn rightwards, or, when Mirrored, from destColumn + count − 1
// leftwards.
template <int SrcBytes, bool Mirrored, bool Flipped, class Op>
inline void Walk(const TSprite* sprite, int x, int y, Clip clip, Op&& op)
{
    if (!sprite || IsSpriteContainer(sprite))
        return;
    const int width = sprite->width;
    const int height = sprite->height;
    if (clip.left >= clip.right || clip.top >= clip.bottom || x >= clip.right || x + width <= clip.left
        || y >= clip.bottom || y + height <= clip.top)
        return;
    int first, last; // sprite rows, in the order of the records
    if (!Flipped) {
        first = std::max(0, clip.top - y);
        last = std::min(height, clip.bottom - y) - 1;
    } else {
        first = std::max(0, y + height - clip.bottom);
        last = std::min(height - 1, y + height - 1 - clip.top);
    }
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteRowAt(sprite, first);
    const bool inside = x >= clip.left && x + width <= clip.right;
    for (int r = first; r <= last; ++r, row = NextSpriteRow(row)) {
        const int destRow = Flipped ? y + height - 1 - r : y + r;
        const int n = RowSpanCount(row);
        const uint8_t* src = RowPixels(base, row);
        for (int i = 0; i < n; ++i) {
            const int start = RowSpanStart(row, i);
            const int length = RowSpanLength(row, i);
            if (inside) {
                op(destRow, Mirrored ? x + width - start - length : x + start, src, length, start);
            } else if (!Mirrored) {
                const int a = x + start;
                if (a >= clip.right)
                    break;
                const int b = a + length;
                if (b > clip.left) {
                    const int skip = a < clip.left ? clip.left - a : 0;
                    const int count = std::min(b, clip.right) - (a + skip);
                    op(destRow, a + skip, src + skip * SrcBytes, count, start + skip);
                }
            } else {
                const int high = x + width - start;
                if (high <= clip.left)
                    break;
                const int low = high - length;
                if (low < clip.right) {
                    const int visibleHigh = std::min(high, clip.right);
                    const int visibleLow = std::max(low, clip.left);
                    const int skip = high - visibleHigh;
                    op(destRow, visibleLow, src + skip * SrcBytes, visibleHigh - visibleLow, start + skip);
                }
            }
            src += length * SrcBytes;
        }
    }
}

enum Orientation { kNormal, kMirrored, kFlipped, kFlippedMirrored };

template <int SrcBytes, class Op>
inline void WalkOriented(Orientation orientation, const TSprite* sprite, int x, int y, Clip clip, Op&& op)
{
    switch (orientation) {
    case kNormal:
        Walk<SrcBytes, false, false>(sprite, x, y, clip, op);
        break;
    case kMirrored:
        Walk<SrcBytes, true, false>(sprite, x, y, clip, op);
        break;
    case kFlipped:
        Walk<SrcBytes, false, true>(sprite, x, y, clip, op);
        break;
    case kFlippedMirrored:
        Walk<SrcBytes, true, true>(sprite, x, y, clip, op);
        break;
    }
}

} // namespace sprite_walk

// The 16-bit blitters: copies in four orientations, the top-bit copy, the
// 50 % blend, and the shape operations.
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteBlitAvx2.h"
#include "graphics/SpriteWalk.h"

#include "core/Processor.h"

#include <algorithm>
#include <cstring>

using namespace sprite_walk;

namespace {

// The bytes are read in the processor's own order, so the value is the stored pixel only on a
// little-endian machine, the order in which sprite blocks are laid out.
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The row is widened before the multiplication, so on a 64-bit build a large row × stride does not
// overflow int. Nothing is checked here: callers pass rows and columns that are already clipped.
// Destination pixels are accessed directly as uint16_t, so dst must be 2-byte aligned, unlike
// sprite pixels.
inline uint16_t* DestAt(uint16_t* dst, int stride, int row, int column)
{
    return dst + ptrdiff_t(row) * stride + column;
}

// Applies f(destination pixel, sprite pixel) to every drawn pixel.
template <bool Mirrored, class F>
inline void Pixels16(uint16_t* d, const uint8_t* src, int count, F f)
{
    // In both orientations d is the leftmost destination pixel of the run and the source is read
    // forwards; only the writing order changes. With count 3, a mirrored run puts source pixel 0
    // in d[2], 1 in d[1] and 2 in d[0].
    if (!Mirrored) {
        for (int k = 0; k < count; ++k)
            f(d[k], Load16(src + 2 * k));
    } else {
        for (int k = 0; k < count; ++k)
            f(d[count - 1 - k], Load16(src + 2 * k));
    }
}

bool HasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // may run before the run time's own start-up code
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Read by Copy16 on each plain copy. It is set during dynamic initialisation, so a blit made from
// another file's static constructor may still see false and take the plain path.
bool g_vectorCopy = HasAvx2();

// An opaque rectangle: every row one span over the whole width whose pixels
// follow the previous row's. The reader only proves that each row's pixels
// lie inside the block, so the shape is proven here, row by row, before the
// copy skips the walk of the records.
bool IsOpaqueRectangle(const TSprite* sprite)
{
    const int width = sprite->width;
    const int height = sprite->height;
    // These totals must hold before the loop may step by a fixed record size. For 4 × 2 pixels the
    // records end at 12 + 2 × 12 = 36 and the block at 36 + 16 = 52. A rectangle shape with
    // external pixels fails here, because its size equals its pixel offset and leaves no room for
    // pixel data.
    if (width <= 0 || sprite->pixelOffset != kSpriteHeadSize + RowRecordSize(1) * height
        || int64_t(sprite->size) - sprite->pixelOffset != int64_t(width) * height * 2)
        return false;
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int r = 0; r < height; ++r, row += RowRecordSize(1)) {
        // The span count is tested first, so the other fields are read only from a record known to
        // hold one span. The pixel field must equal the running offset, for width 4 that is 0, 8,
        // 16, which proves that the rows follow each other without gaps or sharing.
        if (RowSpanCount(row) != 1 || RowSpanStart(row, 0) != 0 || RowSpanLength(row, 0) != width
            || SpriteRead16(row + RowRecordSize(1) - 2) != 1 || RowPixelField(row) != int64_t(r) * width * 2)
            return false;
    }
    return true;
}

// The copies with 32-byte moves: the same cut as Walk.
template <bool Mirrored, bool Flipped>
void CopyVector(uint16_t* dst, const TSprite* sprite, int stride, int x, int y, Clip clip)
{
    // A container has no rows of its own: its pixelOffset is a member count and would be misread
    // as an offset below.
    if (!sprite || IsSpriteContainer(sprite))
        return;
    const int width = sprite->width;
    const int height = sprite->height;
    // Leaves early when the clip is empty or the sprite lies wholly outside it. For a sprite with
    // rows, this is what guarantees first ≤ last below.
    if (clip.left >= clip.right || clip.top >= clip.bottom || x >= clip.right || x + width <= clip.left
        || y >= clip.bottom || y + height <= clip.top)
        return;
    // first and last are rows as stored in the sprite, both inclusive. Take height 10, y = −3 and
    // a clip from 0 to 5. Upright, rows 3 to 7 are drawn, starting at destination row 0. Flipped,
    // rows 2 to 6 are drawn, starting at destination row 4 and moving up to 0.
    const int first = Flipped ? std::max(0, y + height - clip.bottom) : std::max(0, clip.top - y);
    const int last = Flipped ? std::min(height - 1, y + height - 1 - clip.top) : std::min(height, clip.bottom - y) - 1;
    const int firstDestRow = Flipped ? y + height - 1 - first : y + first;
    CopyRowsJob job;
    // Row records vary in size, so the first visible one has to be looked up by number. The
    // records are then taken in stored order even when flipped; the negative destRowStep is what
    // turns the picture over.
    job.firstRow = SpriteRowAt(sprite, first);
    job.pixelBase = SpritePixelBase(sprite);
    job.rows = last - first + 1;
    job.destFirstRow = dst + ptrdiff_t(firstDestRow) * stride;
    job.destRowStep = Flipped ? -ptrdiff_t(stride) : ptrdiff_t(stride);
    job.x = x;
    job.mirrored = Mirrored;
    // True when the whole sprite width fits between the clip's left and right edges, so no span
    // needs its ends cut.
    job.inside = x >= clip.left && x + width <= clip.right;
    job.clipLeft = clip.left;
    job.clipRight = clip.right;
    job.width = width;
    // Tested anew on each call, so a sprite rewritten between draws cannot leave a stale answer.
    // The scan stops at the first row that breaks the pattern.
    job.rectangle = IsOpaqueRectangle(sprite);
    CopySpriteRowsAvx2(job);
}

// All eight plain and clipped copies come through here. The vector and plain branches must stay
// identical in clipping and in pixels, since SetBlitVectorCopy can switch between them at run
// time.
template <bool Mirrored, bool Flipped>
void Copy16(uint16_t* dst, const TSprite* sprite, int stride, int x, int y, Clip clip)
{
    if (g_vectorCopy) {
        CopyVector<Mirrored, Flipped>(dst, sprite, stride, x, y, clip);
        return;
    }
    // The callback writes count pixels without any check of its own, so it relies on Walk to pass
    // runs already cut to the clip.
    Walk<2, Mirrored, Flipped>(sprite, x, y, clip, [=](int row, int column, const uint8_t* src, int count, int) {
        uint16_t* d = DestAt(dst, stride, row, column);
        if (!Mirrored)
            std::memcpy(d, src, size_t(count) * 2);
        else
            Pixels16<true>(d, src, count, [](uint16_t& out, uint16_t s) { out = s; });
    });
}

// Right and bottom are exclusive, so the clip covers exactly the visible pixels and leaves out the
// `extra` pixels at the end of each row.
Clip Buffer(int width, int height)
{
    return Clip{0, 0, width, height};
}

// The rectangle is taken as given and is not cut to the buffer, so callers must pass one that lies
// inside the destination.
Clip Rect(int left, int top, int right, int bottom)
{
    return Clip{left, top, right, bottom};
}

template <bool Mirrored, bool Flipped>
void Half16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y, int extra)
{
    // Shifting a whole pixel right by one pushes the lowest bit of each channel into the top of
    // the channel below. The mask clears those places: bits 15, 10 and 4 in 5-6-5, and bits 15,
    // 14, 9 and 4 in 5-5-5.
    const uint16_t mask = is565 ? 0x7BEF : 0x3DEF;
    const int stride = width + extra;
    Walk<2, Mirrored, Flipped>(sprite, x, y, Buffer(width, height),
                               [=](int row, int column, const uint8_t* src, int count, int) {
                                   uint16_t* d = DestAt(dst, stride, row, column);
                                   // k counts source pixels; this maps it to the destination, from
                                   // the right end when mirrored. Pairs are therefore formed from
                                   // the right end of a mirrored run.
                                   auto at = [&](int k) -> uint16_t& { return Mirrored ? d[count - 1 - k] : d[k]; };
                                   // Each half has a clear top bit in every channel, so the sum
                                   // cannot carry into the next channel. In 5-6-5, 0xFFFF over 0
                                   // gives 0x7BEF. The lowest bits are lost before adding, so
                                   // 0xFFFF over 0xFFFF gives 0xF7DE, not 0xFFFF.
                                   auto blend = [mask](uint16_t s, uint16_t o) {
                                       return uint16_t(((s >> 1) & mask) + ((o >> 1) & mask));
                                   };
                                   int k = 0;
                                   for (; k + 1 < count; k += 2) {
                                       const uint16_t s0 = Load16(src + 2 * k);
                                       const uint16_t s1 = Load16(src + 2 * k + 2);
                                       uint16_t& d0 = at(k);
                                       uint16_t& d1 = at(k + 1);
                                       // Because blending a colour with itself can darken it,
                                       // skipping here changes the result and is not just a
                                       // saving. Both pixels must match: if only one does, both
                                       // are blended.
                                       if (s0 == d0 && s1 == d1)
                                           continue;
                                       d0 = blend(s0, d0);
                                       d1 = blend(s1, d1);
                                   }
                                   // The odd last pixel has no equality test, so it is blended
                                   // even when it matches the destination.
                                   if (k < count)
                                       at(k) = blend(Load16(src + 2 * k), at(k));
                               });
}

// Rewrites each destination pixel under the sprite's spans from its own old value. The source
// pointer is ignored, so the sprite's colours have no effect.
template <class F>
void Shape16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra, F f)
{
    const int stride = width + extra;
    Walk<2, false, false>(sprite, x, y, Buffer(width, height),
                          [=](int row, int column, const uint8_t*, int count, int) {
                              uint16_t* d = DestAt(dst, stride, row, column);
                              for (int k = 0; k < count; ++k)
                                  d[k] = f(d[k]);
                          });
}

// Adds with a cap, comparing before the addition. With step 3 and maximum 31, 28 becomes 31 and 30
// also becomes 31.
inline int StepUp(int value, int step, int maximum)
{
    return value > maximum - step ? maximum : value + step;
}

// Channels are separated first so that a capped one cannot spill into its neighbour. Green has
// twice the range of the others and gets a larger step. Black becomes 3 << 11 | 7 << 5 | 3 =
// 0x18E3.
inline uint16_t Brighten565(uint16_t p)
{
    return uint16_t(StepUp(p >> 11, 3, 31) << 11 | StepUp((p >> 5) & 63, 7, 63) << 5 | StepUp(p & 31, 3, 31));
}

// Red is masked to five bits, so bit 15 of the old pixel is dropped: 0xFFFF becomes 0x7FFF. Black
// becomes 0x0C63.
inline uint16_t Brighten555(uint16_t p)
{
    return uint16_t(StepUp((p >> 10) & 31, 3, 31) << 10 | StepUp((p >> 5) & 31, 3, 31) << 5 | StepUp(p & 31, 3, 31));
}

// Walks the row records itself instead of using Walk, because squashing moves and skips rows and
// each pixel must also be tested against the picture. The sprite supplies only the shape.
template <bool Mirrored, bool Flipped>
void Shadow16(uint16_t* dst, const TSprite* sprite, int width, int height, const uint16_t* picture,
              int pictureHeight, int pictureX, int pictureY, int is565, int squash, int mode, int x, int y, int extra,
              int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    if (!sprite || IsSpriteContainer(sprite) || !picture)
        return;
    const int stride = width + extra;
    // The clip never reaches past the buffer.
    const Clip clip{std::max(clipLeft, 0), std::max(clipTop, 0),
                    clipRight == -1 ? width : std::min(clipRight, width),
                    clipBottom == -1 ? height : std::min(clipBottom, height)};
    // As in the 50 % blend, the masks clear the bits that a shift carries into the channel below,
    // here two per channel for a quarter. White at a quarter in 5-6-5 is 0x39E7.
    const uint16_t quarter = is565 ? 0x39E7 : 0x1CE7;
    const uint16_t half = is565 ? 0x7BEF : 0x3DEF;
    const int w = sprite->width;
    const int h = sprite->height;
    const uint8_t* row = SpriteFirstRow(sprite);
    // The record advances in the loop header, so the `continue` statements below still move on to
    // the next row.
    for (int r = 0; r < h; ++r, row = NextSpriteRow(row)) {
        // The row's position counted from the top of the sprite as it appears on the destination.
        // Squashing tests and places this value, not the stored row number, so a flipped shadow
        // leans the same way as an upright one.
        const int placed = Flipped ? h - 1 - r : r;
        int destRow = y + placed;
        int shift = 0;
        if (squash) {
            if (placed & 1)
                continue;
            // With height 16, position 0 lands on y + 8 shifted by 4, position 6 on y + 11 shifted
            // by 3, and position 14 on y + 15 shifted by 1. The shadow fills the lower half of the
            // sprite's area and leans right towards its top.
            const int j = placed / 2;
            destRow = y + h / 2 + j;
            shift = h / 4 - j / 2;
        }
        // The subtraction is done in 64 bits so that far-apart coordinates cannot wrap round into
        // the picture's range.
        const int64_t pictureRow = int64_t(destRow) - pictureY;
        if (destRow < clip.top || destRow >= clip.bottom || pictureRow < 0 || pictureRow >= pictureHeight)
            continue;
        for (int i = 0; i < RowSpanCount(row); ++i) {
            const int start = RowSpanStart(row, i);
            for (int k = 0; k < RowSpanLength(row, i); ++k) {
                const int c = start + k;
                // The shift is added after mirroring, so a mirrored shadow still leans to the
                // right.
                const int column = x + shift + (Mirrored ? w - 1 - c : c);
                const int64_t pictureColumn = int64_t(column) - pictureX;
                // Pixels off the picture are left alone.
                if (column < clip.left || column >= clip.right || pictureColumn < 0
                    || pictureColumn >= kShadowPictureWidth)
                    continue;
                // Both indices were range-checked above. Picture row 2, column 5 is element 2 × 64
                // + 5 = 133.
                const uint16_t p = picture[pictureRow * kShadowPictureWidth + pictureColumn];
                uint16_t& out = *DestAt(dst, stride, destRow, column);
                // The old destination pixel plays no part: it is replaced by the darkened picture
                // pixel. Any mode other than 0 or 1 writes 0.
                out = mode == 0 ? uint16_t((p >> 2) & quarter) : mode == 1 ? uint16_t((p >> 1) & half) : 0;
            }
        }
    }
}

} // namespace

bool SetBlitVectorCopy(bool enabled)
{
    const bool previous = g_vectorCopy;
    // Asking for the vector form on a processor without AVX2 leaves it off, so the AVX2 code is
    // not reached there. Passing the returned value back later restores the earlier choice.
    g_vectorCopy = enabled && HasAvx2();
    return previous;
}

void BlitSprite16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    Copy16<false, false>(dst, sprite, width + extra, x, y, Buffer(width, height));
}

void BlitSpriteMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    Copy16<true, false>(dst, sprite, width + extra, x, y, Buffer(width, height));
}

void BlitSpriteFlipped16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    Copy16<false, true>(dst, sprite, width + extra, x, y, Buffer(width, height));
}

// Both reversals together turn the picture by 180 degrees.
void BlitSpriteFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                                 int extra)
{
    Copy16<true, true>(dst, sprite, width + extra, x, y, Buffer(width, height));
}

// The buffer width serves only to work out the stride here; the given rectangle alone limits what
// is written.
void BlitSpriteClipped16(uint16_t* dst, const TSprite* sprite, int width, int, int x, int y, int extra,
                         int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    Copy16<false, false>(dst, sprite, width + extra, x, y, Rect(clipLeft, clipTop, clipRight, clipBottom));
}

void BlitSpriteClippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int, int x, int y, int extra,
                                 int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    Copy16<true, false>(dst, sprite, width + extra, x, y, Rect(clipLeft, clipTop, clipRight, clipBottom));
}

void BlitSpriteClippedFlipped16(uint16_t* dst, const TSprite* sprite, int width, int, int x, int y, int extra,
                                int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    Copy16<false, true>(dst, sprite, width + extra, x, y, Rect(clipLeft, clipTop, clipRight, clipBottom));
}

void BlitSpriteClippedFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int, int x, int y,
                                        int extra, int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    Copy16<true, true>(dst, sprite, width + extra, x, y, Rect(clipLeft, clipTop, clipRight, clipBottom));
}

// Has no vector form, so SetBlitVectorCopy does not affect it. A sprite pixel 0x1234 is stored as
// 0x9234. In 5-5-5 the added bit lies above the three channels, while in 5-6-5 it is the top bit
// of red.
void BlitSpriteTopBit16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    const int stride = width + extra;
    Walk<2, false, false>(sprite, x, y, Buffer(width, height),
                          [=](int row, int column, const uint8_t* src, int count, int) {
                              Pixels16<false>(DestAt(dst, stride, row, column), src, count,
                                              [](uint16_t& out, uint16_t s) { out = uint16_t(s | 0x8000); });
                          });
}

void BlitSpriteHalf16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                      int extra)
{
    Half16<false, false>(dst, sprite, width, height, is565, x, y, extra);
}

void BlitSpriteHalfMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                              int extra)
{
    Half16<true, false>(dst, sprite, width, height, is565, x, y, extra);
}

void BlitSpriteHalfFlipped16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                             int extra)
{
    Half16<false, true>(dst, sprite, width, height, is565, x, y, extra);
}

void BlitSpriteHalfFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x,
                                     int y, int extra)
{
    Half16<true, true>(dst, sprite, width, height, is565, x, y, extra);
}

void EraseSpriteShape16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    // Either branch zeroes the same pixels, so the processor test affects only how the work is
    // done.
    if (HasMMX()) {
        EraseSpriteShape16MMX(dst, sprite, width, height, x, y, extra);
        return;
    }
    Shape16(dst, sprite, width, height, x, y, extra, [](uint16_t) { return uint16_t(0); });
}

void EraseSpriteShape16MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    const int stride = width + extra;
    Walk<2, false, false>(sprite, x, y, Buffer(width, height), [=](int row, int column, const uint8_t*, int count, int) {
        // A byte fill is enough because a zero pixel is two zero bytes; another fill colour could
        // not be written this way.
        std::memset(DestAt(dst, stride, row, column), 0, size_t(count) * 2);
    });
}

// The caller must choose the form that matches the buffer's layout, as no flag is passed to tell
// 5-6-5 from 5-5-5.
void BrightenSpriteShape565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    Shape16(dst, sprite, width, height, x, y, extra, Brighten565);
}

void BrightenSpriteShape555(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra)
{
    Shape16(dst, sprite, width, height, x, y, extra, Brighten555);
}

void CopyTiledRow16(uint16_t* dst, const uint16_t* textureRow, int textureWidth, int start, int count)
{
    if (count <= 0 || textureWidth <= 0)
        return;
    // start may exceed the texture width but must not be negative, since the remainder would stay
    // negative and point before the row.
    start %= textureWidth;
    // Copies the rest of the texture row first, then whole rows, then a tail. With width 64, start
    // 60 and count 140, the pieces are 4, 64, 64 and 8 pixels. If the head covers the whole count,
    // the later copies have nothing left to do.
    const int head = std::min(count, textureWidth - start);
    std::memcpy(dst, textureRow + start, size_t(head) * 2);
    dst += head;
    count -= head;
    for (; count >= textureWidth; count -= textureWidth, dst += textureWidth)
        std::memcpy(dst, textureRow, size_t(textureWidth) * 2);
    std::memcpy(dst, textureRow, size_t(count) * 2);
}

void FillSpriteShapeTiled16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                            const uint16_t* texture, int textureWidth, int textureHeight)
{
    const int stride = width + extra;
    Walk<2, false, false>(sprite, x, y, Buffer(width, height),
                          [=](int row, int column, const uint8_t*, int count, int spriteColumn) {
                              // The mask acts as a remainder only for power-of-two sizes.
                              // Subtracting y keeps the pattern fixed to the sprite when its top
                              // is cut off: with y = −10 and height 64, destination row 0 uses
                              // texture row 10.
                              const int textureRow = (row - y) & (textureHeight - 1);
                              CopyTiledRow16(DestAt(dst, stride, row, column),
                                             texture + ptrdiff_t(textureRow) * textureWidth, textureWidth,
                                             spriteColumn & (textureWidth - 1), count);
                          });
}

void DrawSpriteShadow16(uint16_t* dst, const TSprite* sprite, int width, int height, const uint16_t* picture,
                        int pictureHeight, int pictureX, int pictureY, int is565, int squash, int mode, int x, int y,
                        int extra, int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    Shadow16<false, false>(dst, sprite, width, height, picture, pictureHeight, pictureX, pictureY, is565, squash, mode,
                           x, y, extra, clipLeft, clipTop, clipRight, clipBottom);
}

// Only the shape is mirrored. The picture is still looked up by destination position, so its
// pixels are not reversed.
void DrawSpriteShadowMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height,
                                const uint16_t* picture, int pictureHeight, int pictureX, int pictureY, int is565,
                                int squash, int mode, int x, int y, int extra, int clipLeft, int clipTop,
                                int clipRight, int clipBottom)
{
    Shadow16<true, false>(dst, sprite, width, height, picture, pictureHeight, pictureX, pictureY, is565, squash, mode,
                          x, y, extra, clipLeft, clipTop, clipRight, clipBottom);
}

void DrawSpriteShadowFlipped16(uint16_t* dst, const TSprite* sprite, int width, int height, const uint16_t* picture,
                               int pictureHeight, int pictureX, int pictureY, int is565, int squash, int mode, int x,
                               int y, int extra, int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    Shadow16<false, true>(dst, sprite, width, height, picture, pictureHeight, pictureX, pictureY, is565, squash, mode,
                          x, y, extra, clipLeft, clipTop, clipRight, clipBottom);
}

void DrawSpriteShadowFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height,
                                       const uint16_t* picture, int pictureHeight, int pictureX, int pictureY,
                                       int is565, int squash, int mode, int x, int y, int extra, int clipLeft,
                                       int clipTop, int clipRight, int clipBottom)
{
    Shadow16<true, true>(dst, sprite, width, height, picture, pictureHeight, pictureX, pictureY, is565, squash, mode,
                         x, y, extra, clipLeft, clipTop, clipRight, clipBottom);
}

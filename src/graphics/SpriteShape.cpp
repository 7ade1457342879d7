/*
 * Tests, measures, builds and reshapes sprites stored as row records, each holding a span count, a
 * byte offset into the pixel data, start and length pairs, and the count again. The tests and
 * counts walk these records row by row and leave the pixels alone. The builders write records and
 * pixels into one block: rectangles and frames directly, clipped sprites by collecting both in
 * vectors that Assemble joins. Cropping and mask making go through a flat buffer that becomes a
 * sprite again. Containers are recursed into by some functions, given a fixed answer by others and
 * not checked for in the rest.
 */
#include "graphics/SpriteShape.h"
#include "graphics/SpriteBlit.h"

#include "core/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Extent {
    int start, end; // end exclusive
};

// First span start and last span end of a row with spans.
Extent RowExtent(const uint8_t* row)
{
    // At least one span is needed: with n = 0 this would read a span before the first, so callers
    // test the count beforehand.
    const int n = RowSpanCount(row);
    return Extent{RowSpanStart(row, 0), RowSpanStart(row, n - 1) + RowSpanLength(row, n - 1)};
}

int Overlap(int ax, int ay, const TSprite* a, int bx, int by, const TSprite* b, bool mirrored)
{
    if (!a || !b || IsSpriteContainer(a) || IsSpriteContainer(b))
        return 1;
    const int top = std::max(ay, by);
    const int bottom = std::min(ay + a->height - 1, by + b->height - 1);
    if (bottom < top)
        return 0;
    const uint8_t* rowA = SpriteRowAt(a, top - ay + 1);
    const uint8_t* rowB = SpriteRowAt(b, top - by);
    // There is one pair fewer than common rows, since A runs one row ahead: with five common rows
    // the last pair is A's fifth and B's fourth.
    for (int pair = 0; pair < bottom - top; ++pair, rowA = NextSpriteRow(rowA), rowB = NextSpriteRow(rowB)) {
        if (RowSpanCount(rowA) == 0 || RowSpanCount(rowB) == 0)
            continue;
        const Extent ea = RowExtent(rowA);
        const Extent eb = RowExtent(rowB);
        const int a0 = ax + ea.start;
        const int a1 = ax + ea.end;
        // Mirroring turns the extent round within B's width: [3, 8) in a width of 20 becomes [12,
        // 17).
        const int b0 = mirrored ? bx + b->width - eb.end : bx + eb.start;
        const int b1 = mirrored ? bx + b->width - eb.start : bx + eb.end;
        // Only A's ends are tested, so the argument order matters: A over [0, 100) encloses B over
        // [40, 60) without touching it, while the reverse gives 1. An A ending at 5 touches a B
        // starting at 5.
        if ((a0 >= b0 && a0 <= b1) || (a1 >= b0 && a1 <= b1))
            return 1;
    }
    return 0;
}

TSprite* WriteRectHeader(void* block, int width, int height, int32_t size, int32_t pixelOffset)
{
    auto* sprite = static_cast<TSprite*>(block);
    sprite->size = size;
    sprite->pixelOffset = pixelOffset;
    sprite->width = int16_t(width);
    sprite->height = int16_t(height);
    uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < height; ++y, row += 12) {
        SpriteWrite16(row, 1);
        SpriteWrite32(row + 2, int32_t(y) * width * 2);
        SpriteWrite16(row + 6, 0);
        SpriteWrite16(row + 8, width);
        SpriteWrite16(row + 10, 1);
    }
    return sprite;
}

int RectHeaderSize(int height)
{
    return kSpriteHeadSize + 12 * std::max(height, 0);
}

void SetExternalPixels(TSprite* sprite, const uint16_t* buffer)
{
    // Copied as bytes because pixelOffset, 12 + 12 × height, need not suit a pointer's alignment.
    std::memcpy(reinterpret_cast<uint8_t*>(sprite) + sprite->pixelOffset, &buffer, sizeof buffer);
}

// Appends a row record to `rows`.
void AppendRow(std::vector<uint8_t>& rows, const std::vector<int16_t>& spans, int32_t field)
{
    // `spans` holds starts and lengths in turn. A row without spans still becomes a record of 8
    // bytes, with a count of 0 at both ends, so that the rows can be walked without gaps.
    const int n = int(spans.size() / 2);
    const size_t at = rows.size();
    rows.resize(at + size_t(RowRecordSize(n)));
    uint8_t* row = rows.data() + at;
    SpriteWrite16(row, n);
    SpriteWrite32(row + 2, field);
    for (int i = 0; i < 2 * n; ++i)
        SpriteWrite16(row + 6 + 2 * i, spans[size_t(i)]);
    SpriteWrite16(row + 6 + 4 * n, n);
}

// A sprite block of row records and pixel bytes, into `block` when it is
// given and large enough, else newly allocated.
TSprite* Assemble(int width, int height, const std::vector<uint8_t>& rows, const std::vector<uint8_t>& pixels,
                  void* block)
{
    const size_t header = size_t(kSpriteHeadSize) + rows.size();
    const size_t total = header + pixels.size();
    // Only null is tested here: a given block must already have room for total bytes, which
    // ClipSpriteByShape sees to beforehand.
    auto* data = static_cast<uint8_t*>(block ? block : MEM_ALLOC(total));
    auto* sprite = reinterpret_cast<TSprite*>(data);
    sprite->size = int32_t(total);
    sprite->pixelOffset = int32_t(header);
    sprite->width = int16_t(width);
    sprite->height = int16_t(height);
    if (!rows.empty())
        std::memcpy(data + kSpriteHeadSize, rows.data(), rows.size());
    if (!pixels.empty())
        std::memcpy(data + header, pixels.data(), pixels.size());
    return sprite;
}

} // namespace

int SpriteHitTest(const TSprite* sprite, int x, int y)
{
    if (IsSpriteContainer(sprite)) {
        for (int i = 0; i < SpriteContainerCount(sprite); ++i)
            if (SpriteHitTest(SpriteContainerMember(sprite, i), x, y))
                return 1;
        return 0;
    }
    if (x < 0 || x >= sprite->width || y < 0 || y >= sprite->height)
        return 0;
    const uint8_t* row = SpriteRowAt(sprite, y);
    for (int i = 0; i < RowSpanCount(row); ++i) {
        const int start = RowSpanStart(row, i);
        // Spans run from left to right, so once x is short of one it lies in a gap, and no later
        // span can hold it.
        if (x < start)
            return 0;
        if (x < start + RowSpanLength(row, i))
            return 1;
    }
    return 0;
}

// Gaps between spans count as hits here, unlike in SpriteHitTest, and x needs no range test as the
// extent bounds it.
int SpriteRowExtentHitTest(const TSprite* sprite, int x, int y)
{
    if (IsSpriteContainer(sprite)) {
        for (int i = 0; i < SpriteContainerCount(sprite); ++i)
            if (SpriteRowExtentHitTest(SpriteContainerMember(sprite, i), x, y))
                return 1;
        return 0;
    }
    if (y < 0 || y >= sprite->height)
        return 0;
    const uint8_t* row = SpriteRowAt(sprite, y);
    if (RowSpanCount(row) == 0)
        return 0;
    const Extent extent = RowExtent(row);
    return x >= extent.start && x < extent.end ? 1 : 0;
}

int SpriteRectHitTest(const TSprite* sprite, int x1, int y1, int x2, int y2)
{
    if (IsSpriteContainer(sprite) || x1 >= x2 || y1 >= y2 || x2 <= 0 || y2 <= 0 || x1 >= sprite->width
        || y1 >= sprite->height)
        return 0;
    // Clamped only after the tests above, which guarantee that y1 is then a row of the sprite.
    y1 = std::max(y1, 0);
    const int right = std::min<int>(sprite->width, x2);
    const int left = std::max(x1, 0);
    const uint8_t* row = SpriteRowAt(sprite, y1);
    for (int y = y1; y < std::min<int>(sprite->height, y2); ++y, row = NextSpriteRow(row)) {
        if (RowSpanCount(row) == 0)
            continue;
        const Extent extent = RowExtent(row);
        if (extent.start < right && left < extent.end)
            return 1;
    }
    return 0;
}

int CountSpritePixelsInRect(const TSprite* sprite, int x1, int y1, int x2, int y2)
{
    if (IsSpriteContainer(sprite)) {
        int total = 0;
        // Members are counted apart, so a place covered by two of them counts twice.
        for (int i = 0; i < SpriteContainerCount(sprite); ++i)
            total += CountSpritePixelsInRect(SpriteContainerMember(sprite, i), x1, y1, x2, y2);
        return total;
    }
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min<int>(x2, sprite->width);
    y2 = std::min<int>(y2, sprite->height);
    if (x1 >= x2 || y1 >= y2)
        return 0;
    int total = 0;
    const uint8_t* row = SpriteRowAt(sprite, y1);
    for (int y = y1; y < y2; ++y, row = NextSpriteRow(row)) {
        for (int i = 0; i < RowSpanCount(row); ++i) {
            const int start = RowSpanStart(row, i);
            const int end = start + RowSpanLength(row, i);
            // Adds the width of the common part. A span wholly outside gives a negative
            // difference, which counts as 0: span [2, 6) and columns [8, 12) give 6 - 8.
            total += std::max(0, std::min(end, x2) - std::max(start, x1));
        }
    }
    return total;
}

int SpritesOverlap(int ax, int ay, const TSprite* a, int bx, int by, const TSprite* b)
{
    return Overlap(ax, ay, a, bx, by, b, false);
}

int SpritesOverlapMirrored(int ax, int ay, const TSprite* a, int bx, int by, const TSprite* b)
{
    return Overlap(ax, ay, a, bx, by, b, true);
}

TSprite* MakeRectSprite(const uint16_t* pixels, int width, int height, int extra)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int header = RectHeaderSize(height);
    if (!pixels) {
        // The slot behind the header holds a null pixel pointer and is not counted in size, which
        // equals pixelOffset.
        void* block = MEM_ALLOC(size_t(header) + kSpriteExternalSlotSize);
        TSprite* sprite = WriteRectHeader(block, width, height, header, header);
        SetExternalPixels(sprite, nullptr);
        return sprite;
    }
    const size_t total = size_t(header) + size_t(width) * size_t(height) * 2;
    void* block = MEM_ALLOC(total);
    TSprite* sprite = WriteRectHeader(block, width, height, int32_t(total), header);
    uint8_t* out = static_cast<uint8_t*>(block) + header;
    // The source steps by width + extra pixels and the copy by width: with 10 and 6, row 2 is read
    // from pixel 32 and written at pixel 20.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + size_t(y) * size_t(width) * 2, pixels + ptrdiff_t(y) * (width + extra), size_t(width) * 2);
    return sprite;
}

int RectShapeSpriteSize(int height)
{
    return RectHeaderSize(height) + kSpriteExternalSlotSize;
}

TSprite* MakeRectShapeSpriteInto(uint16_t* buffer, int width, int height, void* destination, int extra)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int header = RectHeaderSize(height);
    TSprite* sprite = WriteRectHeader(destination, width, height, header, header);
    // Rows address the buffer at its own stride.
    uint8_t* row = SpriteFirstRow(sprite);
    // Replaces the packed offsets that WriteRectHeader left: with width 10 and extra 6, row 2
    // starts at byte 64 and not 40.
    for (int y = 0; y < height; ++y, row += 12)
        SpriteWrite32(row + 2, int32_t(y) * (width + extra) * 2);
    SetExternalPixels(sprite, buffer);
    return sprite;
}

TSprite* MakeRectShapeSprite(uint16_t* buffer, int width, int height, int extra)
{
    return MakeRectShapeSpriteInto(buffer, width, height, MEM_ALLOC(size_t(RectShapeSpriteSize(height))), extra);
}

TSprite* MakeFrameSprite(TSprite** block, int* capacity, int width, int height, uint16_t colour)
{
    // Counts 12 head bytes, two edge records of 12 and height - 2 records of 16, together 16 ×
    // height + 4, then 2 × width + 2 × (height - 2) pixels of 2 bytes. A 10 × 5 frame has 84 bytes
    // before its pixels and 136 in all.
    const int size = 4 * width + 20 * height - 4;
    const int pixelOffset = 16 * height + 4;
    if (!*block || *capacity < size) {
        // The mask clears at most 8091, so grown is always above size: 1000 keeps 96 and gives
        // 8188.
        const int grown = (size & ~8091) + 8092;
        *block = static_cast<TSprite*>(MEM_REALLOC(*block, size_t(grown)));
        *capacity = grown;
    }
    TSprite* sprite = *block;
    sprite->size = size;
    sprite->pixelOffset = pixelOffset;
    sprite->width = int16_t(width);
    sprite->height = int16_t(height);
    uint8_t* row = SpriteFirstRow(sprite);
    int32_t offset = 0;
    for (int y = 0; y < height; ++y) {
        const bool edge = y == 0 || y == height - 1;
        const int n = edge ? 1 : 2;
        SpriteWrite16(row, n);
        SpriteWrite32(row + 2, offset);
        if (edge) {
            SpriteWrite16(row + 6, 0);
            SpriteWrite16(row + 8, width);
            offset += 2 * width;
        } else {
            SpriteWrite16(row + 6, 0);
            SpriteWrite16(row + 8, 1);
            SpriteWrite16(row + 10, width - 1);
            SpriteWrite16(row + 12, 1);
            offset += 4;
        }
        SpriteWrite16(row + 6 + 4 * n, n);
        row += RowRecordSize(n);
    }
    auto* pixels = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(sprite) + pixelOffset);
    std::fill(pixels, pixels + (size - pixelOffset) / 2, colour);
    return sprite;
}

TSprite* CropSprite(const TSprite* sprite, int x1, int y1, int x2, int y2)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, sprite->width - 1);
    y2 = std::min(y2, sprite->height - 1);
    if (x2 < x1 || y2 < y1)
        return nullptr;
    const int width = x2 - x1 + 1;
    const int height = y2 - y1 + 1;
    std::vector<uint16_t> buffer(size_t(width) * size_t(height), 0);
    BlitSpriteClipped16(buffer.data(), sprite, width, height, -x1, -y1, 0, 0, 0, width, height);
    return CreateSprite16(buffer.data(), width, height);
}

TSprite* ClipSpriteByShape(const TSprite* image, const TSprite* shape, TSprite** result, int* capacity, int x, int y,
                           int flags, int bytesPerPixel)
{
    // n image spans cut by m shape spans, both in order, leave at most n + m - 1 pieces, so the
    // new records fit in those of the image and the shape together, and no image pixel is used
    // twice. This counts on image->size covering the image's pixels.
    const int needed = image->size + shape->pixelOffset;
    if (!*result || *capacity < needed) {
        *result = static_cast<TSprite*>(MEM_REALLOC(*result, size_t(needed)));
        *capacity = needed;
    }
    const bool mirrored = (flags & kClipShapeMirrored) != 0;
    const bool flipped = (flags & kClipShapeFlipped) != 0;
    // A miss still goes through the loop below, so the result keeps the image's height, with empty
    // rows.
    const bool misses = x >= image->width || y >= image->height || x < -shape->width || y < -shape->height;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> pixels;
    std::vector<int16_t> spans;
    std::vector<Extent> shapeSpans;
    const uint8_t* base = SpritePixelBase(image);
    const uint8_t* row = SpriteFirstRow(image);
    for (int r = 0; r < image->height; ++r, row = NextSpriteRow(row)) {
        spans.clear();
        const int32_t field = int32_t(pixels.size());
        // Flipped, the shape is read from its last row upwards: with height 10 and r - y = 2 this
        // is row 7.
        const int shapeRow = flipped ? shape->height - 1 - (r - y) : r - y;
        if (!misses && r - y >= 0 && r - y < shape->height) {
            const uint8_t* srow = SpriteRowAt(shape, shapeRow);
            const int sn = RowSpanCount(srow);
            shapeSpans.clear();
            for (int j = 0; j < sn; ++j) {
                // Taking the shape's spans backwards keeps the mirrored ones in ascending order,
                // as the merge below needs: (2, 3) and (10, 4) in a width of 20 become [6, 10) and
                // [15, 18) before x is added.
                const int k = mirrored ? sn - 1 - j : j;
                const int s = RowSpanStart(srow, k);
                const int l = RowSpanLength(srow, k);
                const int start = mirrored ? shape->width - s - l : s;
                shapeSpans.push_back(Extent{x + start, x + start + l});
            }
            const uint8_t* src = RowPixels(base, row);
            const int n = RowSpanCount(row);
            int i = 0;
            size_t j = 0;
            int consumed = 0; // pixels of the image row before span i
            // Moves two cursors through both ordered lists, leaving behind whichever span ends
            // first. Image [0, 10) against shape [2, 4) and [6, 20) gives the pieces (2, 2) and
            // (6, 4).
            while (i < n && j < shapeSpans.size()) {
                const int a = RowSpanStart(row, i);
                const int b = a + RowSpanLength(row, i);
                const int lo = std::max(a, shapeSpans[j].start);
                const int hi = std::min(b, shapeSpans[j].end);
                if (lo < hi) {
                    spans.push_back(int16_t(lo));
                    spans.push_back(int16_t(hi - lo));
                    const uint8_t* from = src + size_t(consumed + lo - a) * size_t(bytesPerPixel);
                    pixels.insert(pixels.end(), from, from + size_t(hi - lo) * size_t(bytesPerPixel));
                }
                if (b <= shapeSpans[j].end) {
                    // Grows by the full span, whether or not any of it was kept, so that it stays
                    // the number of pixels in front of span i.
                    consumed += b - a;
                    ++i;
                } else {
                    ++j;
                }
            }
        }
        AppendRow(rows, spans, field);
    }
    return Assemble(image->width, image->height, rows, pixels, *result);
}

TSprite* SpriteToMask(const TSprite* sprite, TSprite** mask)
{
    const int width = sprite->width;
    const int height = sprite->height;
    std::vector<uint8_t> buffer(size_t(width) * size_t(height), 0);
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* src = RowPixels(base, row);
        for (int i = 0; i < RowSpanCount(row); ++i) {
            const int start = RowSpanStart(row, i);
            for (int k = 0; k < RowSpanLength(row, i); ++k, src += 2) {
                uint16_t p;
                std::memcpy(&p, src, 2);
                // Takes the low five bits, so 0..31 becomes 0..248.
                buffer[size_t(y) * size_t(width) + size_t(start + k)] = uint8_t((p & 31) * 8);
            }
        }
    }
    *mask = CreateSprite8(buffer.data(), width, height);
    return *mask;
}

void FlipSpriteRows(TSprite* sprite)
{
    if (IsSpriteContainer(sprite)) {
        for (int i = 0; i < SpriteContainerCount(sprite); ++i)
            FlipSpriteRows(SpriteContainerMember(sprite, i));
        return;
    }
    uint8_t* first = SpriteFirstRow(sprite);
    const uint8_t* end = SpriteRowsEnd(sprite);
    std::vector<uint8_t> flipped(size_t(end - first));
    size_t at = 0;
    // Whole records are copied from last to first through a buffer, as their sizes differ and they
    // cannot simply be swapped in place. Each keeps its pixel offset, so the pixel data stays
    // where it is.
    for (const uint8_t* row = end; row > first;) {
        const uint8_t* previous = PreviousSpriteRow(row);
        std::memcpy(flipped.data() + at, previous, size_t(row - previous));
        at += size_t(row - previous);
        row = previous;
    }
    if (!flipped.empty())
        std::memcpy(first, flipped.data(), flipped.size());
}

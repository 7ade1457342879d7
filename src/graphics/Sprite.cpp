/*
 * Builds, converts and inspects run-length sprites, which store only visible pixels. A block holds
 * a head, one variable-length record per row listing its (start, length) spans, then the pixels of
 * those spans. The Create and Convert functions differ in pixel size and visibility test and all
 * go through BuildSprite, which scans the picture twice, first to size the block and then to fill
 * it. Containers pack several sprites into one block behind a table of offsets, and the size and
 * span counters recurse into them. Texture release runs through two replaceable callbacks.
 */
#include "graphics/Sprite.h"

#include "core/Error.h"
#include "core/Memory.h"

#include <algorithm>
#include <vector>

namespace {

SpriteTextureRelease g_textureRelease = nullptr;
SpriteReleaseListener g_releaseListener = nullptr;

bool HasExternalPixels(const TSprite* sprite)
{
    // A size equal to pixelOffset means the block has no pixels of its own. Spans in the first row
    // then tell pixels kept elsewhere from an empty picture. The height is tested before that row
    // is read.
    return sprite->size == sprite->pixelOffset && sprite->height > 0 && RowSpanCount(SpriteFirstRow(sprite)) > 0;
}

// One pass over a raw picture: the spans of each row, by a visibility test on
// pixel index. `emit` receives (row, spans as (start, length) pairs).
template <class Visible, class Emit>
void ScanRows(int width, int height, Visible visible, Emit emit)
{
    // A row of 0 5 7 0 9 gives the pairs (1, 2) and (4, 1). Starts and lengths are cut to 16 bits,
    // so a width must not exceed 32767.
    std::vector<int16_t> spans;
    spans.reserve(64);
    for (int y = 0; y < height; ++y) {
        spans.clear();
        const size_t rowStart = size_t(y) * size_t(width);
        int x = 0;
        while (x < width) {
            if (!visible(rowStart + x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && visible(rowStart + x))
                ++x;
            spans.push_back(int16_t(start));
            spans.push_back(int16_t(x - start));
        }
        emit(y, spans);
    }
}

// Builds a sprite with P-sized pixels: row records first, then the pixels of
// every span, rows contiguous. Writes into `into` when given (the caller
// sized it), else allocates exactly.
template <class P, class Visible, class Pixel>
TSprite* BuildSprite(int width, int height, Visible visible, Pixel pixel, void* into)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    size_t header = kSpriteHeadSize;
    size_t pixels = 0;
    // The first pass only measures. The visibility test must answer the same in both passes, or
    // the second would write past the space counted here.
    ScanRows(width, height, visible, [&](int, const std::vector<int16_t>& spans) {
        header += size_t(RowRecordSize(int(spans.size() / 2)));
        for (size_t i = 1; i < spans.size(); i += 2)
            pixels += size_t(spans[i]);
    });
    const size_t total = header + pixels * sizeof(P);
    auto* block = static_cast<uint8_t*>(into ? into : MEM_ALLOC(total));
    auto* sprite = reinterpret_cast<TSprite*>(block);
    sprite->size = int32_t(total);
    sprite->pixelOffset = int32_t(header);
    sprite->width = int16_t(width);
    sprite->height = int16_t(height);
    uint8_t* row = block + kSpriteHeadSize;
    uint8_t* out = block + header;
    // Byte offset of the row's first pixel from the start of the pixel data. After a row with
    // spans of 2 and 1 pixels of 16 bits, the next row starts at 6.
    int32_t offset = 0;
    ScanRows(width, height, visible, [&](int y, const std::vector<int16_t>& spans) {
        const int n = int(spans.size() / 2);
        SpriteWrite16(row, n);
        SpriteWrite32(row + 2, offset);
        const size_t rowStart = size_t(y) * size_t(width);
        for (int i = 0; i < n; ++i) {
            SpriteWrite16(row + 6 + 4 * i, spans[2 * i]);
            SpriteWrite16(row + 8 + 4 * i, spans[2 * i + 1]);
            for (int k = 0; k < spans[2 * i + 1]; ++k) {
                const P value = pixel(rowStart + size_t(spans[2 * i] + k));
                std::memcpy(out, &value, sizeof(P));
                out += sizeof(P);
            }
            offset += int32_t(spans[2 * i + 1] * int(sizeof(P)));
        }
        // The span count is repeated after the last pair, which brings the written record to 8 +
        // 4n bytes.
        SpriteWrite16(row + 6 + 4 * n, n);
        row += RowRecordSize(n);
    });
    return sprite;
}

template <class P>
TSprite* BuildOf(const P* pixels, int width, int height, void* into)
{
    // A pixel of value 0 is transparent and is not stored.
    return BuildSprite<P>(
        width, height, [pixels](size_t i) { return pixels[i] != 0; }, [pixels](size_t i) { return pixels[i]; }, into);
}

} // namespace

const uint8_t* SpriteRowAt(const TSprite* sprite, int y)
{
    // Records vary in length, so the row is reached by stepping over the ones before it. The cost
    // grows with y, which is not checked against the height.
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int r = 0; r < y; ++r)
        row = NextSpriteRow(row);
    return row;
}

int RowPixelCount(const uint8_t* row)
{
    int total = 0;
    const int n = RowSpanCount(row);
    for (int i = 0; i < n; ++i)
        total += RowSpanLength(row, i);
    return total;
}

const uint8_t* SpritePixelBase(const TSprite* sprite)
{
    const uint8_t* block = reinterpret_cast<const uint8_t*>(sprite);
    if (!HasExternalPixels(sprite))
        return block + sprite->pixelOffset;
    const uint8_t* base;
    // For outside pixels the block holds a pointer at pixelOffset, just past its counted size. It
    // is copied out bytewise, so its alignment does not matter.
    std::memcpy(&base, block + sprite->pixelOffset, sizeof base);
    return base;
}

const TSprite* SpriteContainerMember(const TSprite* container, int index)
{
    const uint8_t* block = reinterpret_cast<const uint8_t*>(container);
    // Table offsets count from the start of the container, so they stay valid when the whole block
    // is copied elsewhere. The index is not checked.
    return reinterpret_cast<const TSprite*>(block + SpriteRead32(block + 8 + 4 * index));
}

TSprite* SpriteContainerMember(TSprite* container, int index)
{
    return const_cast<TSprite*>(SpriteContainerMember(static_cast<const TSprite*>(container), index));
}

size_t SpriteBlockSize(const TSprite* sprite)
{
    // The size field leaves out the pointer slot of a sprite with outside pixels, so the slot is
    // added here.
    if (!IsSpriteContainer(sprite))
        return size_t(sprite->size) + (HasExternalPixels(sprite) ? kSpriteExternalSlotSize : 0);
    const int count = SpriteContainerCount(sprite);
    size_t end = 8 + 4 * size_t(count);
    const uint8_t* block = reinterpret_cast<const uint8_t*>(sprite);
    // The furthest end of any member is taken, so members need not lie in table order.
    for (int i = 0; i < count; ++i)
        end = std::max(end, size_t(SpriteRead32(block + 8 + 4 * i)) + SpriteBlockSize(SpriteContainerMember(sprite, i)));
    return end;
}

TSprite* FlattenSpriteContainer(const TSprite* const* members, int count)
{
    count = std::max(count, 0);
    size_t total = 8 + 4 * size_t(count);
    for (int i = 0; i < count; ++i)
        total += SpriteBlockSize(members[i]);
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(total));
    SpriteWrite32(block, 0);
    SpriteWrite32(block + 4, count);
    // Members follow the table. Two of 100 and 60 bytes get offsets 16 and 116 in a block of 176.
    // They are copied, so the originals still belong to the caller.
    size_t at = 8 + 4 * size_t(count);
    for (int i = 0; i < count; ++i) {
        const size_t size = SpriteBlockSize(members[i]);
        SpriteWrite32(block + 8 + 4 * i, int32_t(at));
        std::memcpy(block + at, members[i], size);
        at += size;
    }
    return reinterpret_cast<TSprite*>(block);
}

TSprite* CreateSprite16(const uint16_t* pixels, int width, int height)
{
    return BuildOf(pixels, width, height, nullptr);
}

TSprite* ConvertBitmapToSprite16(const uint16_t* pixels, int width, int height)
{
    return BuildOf(pixels, width, height, nullptr);
}

TSprite* CreateSprite16Into(const uint16_t* pixels, int width, int height, void* destination)
{
    // The destination must hold the whole sprite, since nothing checks its size.
    // MaxSpriteHeaderSize bounds the part before the pixels.
    return BuildOf(pixels, width, height, destination);
}

TSprite* CreateSprite8(const uint8_t* pixels, int width, int height)
{
    return BuildOf(pixels, width, height, nullptr);
}

TSprite* ConvertBitmapToSprite32(const uint32_t* pixels, int width, int height)
{
    // Visibility depends on the top byte alone, so opaque black, 0xFF000000, is kept.
    return BuildSprite<uint32_t>(
        width, height, [pixels](size_t i) { return (pixels[i] >> 24) != 0; }, [pixels](size_t i) { return pixels[i]; },
        nullptr);
}

TSprite* CreateSpriteInValueRange(const uint16_t* values, const uint16_t* pixels, int width, int height,
                                  uint16_t lowest, uint16_t highest)
{
    // The values decide what is visible and the pixels only supply colour, so a pixel of 0 is
    // stored when its value is in range. Both bounds are included.
    return BuildSprite<uint16_t>(
        width, height, [=](size_t i) { return values[i] >= lowest && values[i] <= highest; },
        [pixels](size_t i) { return pixels[i]; }, nullptr);
}

TSprite* CreateBandedSprite(const uint16_t* values, const uint16_t* pixels, int width, int height)
{
    // Inclusive ranges, highest first. A value between two of them, such as 50000, appears in no
    // member.
    static const uint16_t kBands[4][2] = {{50712, 65535}, {33808, 48631}, {16904, 31727}, {2081, 14823}};
    TSprite* members[4];
    for (int i = 0; i < 4; ++i)
        members[i] = CreateSpriteInValueRange(values, pixels, width, height, kBands[i][0], kBands[i][1]);
    TSprite* container = FlattenSpriteContainer(members, 4);
    // The container holds copies, so the separate members can go.
    for (TSprite*& member : members)
        FreeSprite(&member);
    return container;
}

TSprite* SpritePromote16to32(const TSprite* sprite, int is565, int mirror, int extraWidth, int extraHeight)
{
    // Half of the extra size goes before the picture, rounded toward zero: 5 extra columns put 2
    // on the left and 3 on the right. Negative values crop.
    const int width = sprite->width + extraWidth;
    const int height = sprite->height + extraHeight;
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // An empty canvas still asks for 4 bytes, so a null result means failure and not zero size.
    auto* raw = static_cast<uint32_t*>(MEM_ALLOC(count ? count * 4 : 4));
    if (!raw)
        FatalError("SpritePromote16to32:RawBlock = new char [%d] fails (39)", int(count * 4));
    // Pixels left at zero have no alpha, so the conversion below treats them as transparent.
    std::memset(raw, 0, count * 4);
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* src = RowPixels(base, row);
        const int n = RowSpanCount(row);
        for (int i = 0; i < n; ++i) {
            const int start = RowSpanStart(row, i);
            const int length = RowSpanLength(row, i);
            for (int k = 0; k < length; ++k, src += 2) {
                uint16_t p;
                std::memcpy(&p, src, 2);
                // With width 10 and 4 extra columns, source column 0 lands on 2, or on 11 when
                // mirrored.
                const int x = mirror ? extraWidth / 2 + sprite->width - 1 - (start + k) : extraWidth / 2 + start + k;
                const int ty = extraHeight / 2 + y;
                // Skipping a clipped pixel still advances src, because the loop header does it.
                if (x < 0 || x >= width || ty < 0 || ty >= height)
                    continue;
                const uint32_t red = (is565 ? uint32_t(p >> 11) : uint32_t((p >> 10) & 31)) * 8;
                const uint32_t green = is565 ? uint32_t((p >> 5) & 63) * 4 : uint32_t((p >> 5) & 31) * 8;
                const uint32_t blue = uint32_t(p & 31) * 8;
                // Red goes into the lowest byte and alpha is full, so black source pixels stay
                // visible. In 565, 0xF800 becomes 0xFF0000F8.
                raw[size_t(ty) * size_t(width) + size_t(x)] = red | green << 8 | blue << 16 | 0xFF000000u;
            }
        }
    }
    TSprite* result = ConvertBitmapToSprite32(raw, width, height);
    MemFree(raw);
    return result;
}

int MaxSpriteHeaderSize(int width, int height)
{
    // At worst every other pixel starts a span, giving (width + 1) / 2 spans at 4 bytes each plus
    // 8 bytes per row. A 5 by 2 picture needs at most 52 bytes, pixels not included.
    return height * ((width + 1) / 2 + 2) * 4 + 12;
}

// These four do nothing: rows and pixels are reached by offsets from the block, so there are no
// addresses to convert.
void SpriteToAbsolute(TSprite*) {}
void SpriteToRelative(TSprite*) {}
void Sprite32ToAbsolute(TSprite*) {}
void Sprite32ToRelative(TSprite*) {}

void FreeSprite(TSprite** sprite)
{
    if (!sprite)
        return;
    // Only the block is freed. Pixels kept outside it and any texture are left to their owners.
    MemFree(*sprite);
    *sprite = nullptr;
}

void CopySprite(void* destination, const TSprite* sprite)
{
    // For a sprite with outside pixels this copies the pointer, so both sprites share the same
    // pixels.
    std::memcpy(destination, sprite, SpriteBlockSize(sprite));
}

void PixelsTo555(uint16_t* pixels, int count)
{
    int i = 0;
    for (; i + 1 < count; i += 2) {
        uint32_t pair;
        std::memcpy(&pair, pixels + i, 4);
        // Two pixels are converted at once: red and green move down a bit, green loses its lowest
        // bit and blue stays. The mask also stops the upper pixel's lowest bit from sliding into
        // the lower one. 0x07E0 becomes 0x03E0. A second run would shift the colours again, so
        // convert only once.
        pair = ((pair >> 1) & 0x7FE07FE0u) | (pair & 0x001F001Fu);
        std::memcpy(pixels + i, &pair, 4);
    }
    // An odd count leaves one last pixel for the same conversion alone.
    if (i < count) {
        uint16_t p;
        std::memcpy(&p, pixels + i, 2);
        p = uint16_t(((p >> 1) & 0x7FE0) | (p & 0x001F));
        std::memcpy(pixels + i, &p, 2);
    }
}

void SpriteTo555(TSprite* sprite)
{
    // Containers are skipped, as are sprites without pixels in their own block, which includes
    // those with outside pixels. The rest must hold 16-bit pixels.
    if (IsSpriteContainer(sprite) || sprite->size <= sprite->pixelOffset)
        return;
    PixelsTo555(reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(sprite) + sprite->pixelOffset),
                (sprite->size - sprite->pixelOffset) / 2);
}

void TileTo555(uint16_t* tile)
{
    PixelsTo555(tile, 64 * 64);
}

int CountSpriteSpans(const TSprite* sprite)
{
    if (IsSpriteContainer(sprite)) {
        int total = 0;
        for (int i = 0; i < SpriteContainerCount(sprite); ++i)
            total += CountSpriteSpans(SpriteContainerMember(sprite, i));
        return total;
    }
    int total = 0;
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row))
        total += RowSpanCount(row);
    return total;
}

SpriteTextureRelease SetSpriteTextureRelease(SpriteTextureRelease release)
{
    SpriteTextureRelease previous = g_textureRelease;
    g_textureRelease = release;
    // The old callback is returned so that a caller can put it back later.
    return previous;
}

void ReleaseSpriteTexture(const void* picture, int flag)
{
    // The listener runs before the texture release and does not depend on one being set. A null
    // picture reaches neither.
    if (g_releaseListener && picture)
        g_releaseListener(picture);
    if (g_textureRelease && picture)
        g_textureRelease(picture, flag);
}

void SetSpriteReleaseListener(SpriteReleaseListener listener)
{
    // There is a single slot: a new listener replaces the last one, and null turns notification
    // off.
    g_releaseListener = listener;
}

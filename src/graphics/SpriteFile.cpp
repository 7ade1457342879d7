// The file form of sprites and containers.
#include "graphics/Sprite.h"

#include "core/Memory.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Containers in the game's files nest a level or two; the limit keeps a
// damaged file from recursing without end.
constexpr int kMaxContainerDepth = 16;

// A sprite is written as its own bytes, which begin with its size. A container has 0 in that
// place, then the member count and the members by the same rule; ReadBlock tells the two apart by
// that 0.
bool WriteBlock(FILE* file, const TSprite* sprite)
{
    if (!IsSpriteContainer(sprite))
        return std::fwrite(sprite, 1, size_t(sprite->size), file) == size_t(sprite->size);
    const int32_t head[2] = {0, SpriteContainerCount(sprite)};
    if (std::fwrite(head, 4, 2, file) != 2)
        return false;
    for (int i = 0; i < head[1]; ++i) {
        if (!WriteBlock(file, SpriteContainerMember(sprite, i)))
            return false;
    }
    return true;
}

// Bytes left in a seekable stream; unbounded when it cannot tell.
size_t RemainingBytes(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return std::numeric_limits<size_t>::max();
    const long end = std::ftell(file);
    // The caller goes on reading from here, so the position is put back.
    std::fseek(file, here, SEEK_SET);
    return end >= here ? size_t(end - here) : 0;
}

TSprite* ReadBlock(FILE* file, int pixelBytes, int depth)
{
    int32_t size;
    if (std::fread(&size, 4, 1, file) != 1)
        return nullptr;
    if (size != 0) {
        // Refuses a damaged size before allocating for it. If the stream can't tell its length,
        // the short read below catches the error instead.
        if (size < kSpriteHeadSize || size_t(size) - 4 > RemainingBytes(file))
            return nullptr;
        auto* block = static_cast<uint8_t*>(MEM_ALLOC(size_t(size)));
        if (!block)
            return nullptr;
        // The size has already been taken from the stream, but it is part of the sprite.
        SpriteWrite32(block, size);
        if (std::fread(block + 4, 1, size_t(size) - 4, file) != size_t(size) - 4
            || !CheckSpriteBlock(block, size_t(size), pixelBytes)) {
            MemFree(block);
            return nullptr;
        }
        return reinterpret_cast<TSprite*>(block);
    }
    int32_t count;
    // The outermost block has depth 0, so containers may sit at depths 0 to 15.
    if (depth >= kMaxContainerDepth || std::fread(&count, 4, 1, file) != 1 || count < 0)
        return nullptr;
    std::vector<TSprite*> members;
    TSprite* container = nullptr;
    bool complete = true;
    for (int32_t i = 0; i < count && complete; ++i) {
        TSprite* member = ReadBlock(file, pixelBytes, depth + 1);
        if (member)
            members.push_back(member);
        else
            complete = false;
    }
    if (complete)
        container = FlattenSpriteContainer(members.data(), int(members.size()));
    // The members are freed on success and failure alike; the caller owns just the returned block.
    for (TSprite*& member : members)
        FreeSprite(&member);
    return container;
}

} // namespace

// Walks the row records from the head to the pixel data and accepts the block only if each one
// fits.
bool CheckSpriteBlock(const void* block, size_t bytes, int pixelBytes)
{
    if (bytes < size_t(kSpriteHeadSize) || pixelBytes <= 0)
        return false;
    const auto* data = static_cast<const uint8_t*>(block);
    TSprite head;
    std::memcpy(&head, data, sizeof head);
    if (head.size <= 0 || size_t(head.size) != bytes || head.width < 0 || head.height < 0
        || head.pixelOffset < kSpriteHeadSize || head.pixelOffset > head.size)
        return false;
    const uint8_t* rowsEnd = data + head.pixelOffset;
    const int64_t pixelBytesAvailable = int64_t(head.size) - head.pixelOffset;
    const uint8_t* row = data + kSpriteHeadSize;
    for (int y = 0; y < head.height; ++y) {
        // The span count has to be readable before the record's full size is known.
        if (rowsEnd - row < 8)
            return false;
        const int n = RowSpanCount(row);
        // The count is repeated at the record's end, at byte 14 for two spans.
        if (n < 0 || rowsEnd - row < RowRecordSize(n) || SpriteRead16(row + 6 + 4 * n) != n)
            return false;
        int previousEnd = 0;
        int64_t pixels = 0;
        for (int i = 0; i < n; ++i) {
            const int start = RowSpanStart(row, i);
            const int length = RowSpanLength(row, i);
            // Spans run left to right without overlap, though they may touch: after one ending at
            // 10, the next may start at 10.
            if (start < previousEnd || length < 1 || start + length > head.width)
                return false;
            previousEnd = start + length;
            pixels += length;
        }
        const int64_t field = RowPixelField(row);
        // A row's pixels are contiguous: 12 pixels of 2 bytes at 100 need 124 bytes of pixel data.
        if (n > 0 && (field < 0 || field % pixelBytes != 0 || field + pixels * pixelBytes > pixelBytesAvailable))
            return false;
        row += RowRecordSize(n);
    }
    // The rows must end exactly where the pixels begin.
    return row == rowsEnd;
}

bool WriteSprite(FILE* file, const TSprite* sprite)
{
    return file && sprite && WriteBlock(file, sprite);
}

// Sizes are in bytes, so writing is the same at both depths.
bool WriteSprite32(FILE* file, const TSprite* sprite)
{
    return WriteSprite(file, sprite);
}

TSprite* ReadSprite(FILE* file)
{
    return file ? ReadBlock(file, 2, 0) : nullptr;
}

// The pixel depth comes from the function chosen, not from the file.
TSprite* ReadSprite32(FILE* file)
{
    return file ? ReadBlock(file, 4, 0) : nullptr;
}

/*
 * Converts image index records and combiner recipes to and from fixed little-endian bytes, packs
 * image data for compressed lists, and tests whether data fit their flags. A write encodes the
 * record, packs the data if the list is compressed, and hands both to the record file. For
 * reading, a decoded record gives the length limit for unpacking, and its flags then choose the
 * test for the unpacked bytes. The functions share no state; each encoder and its decoder must
 * keep the same offsets.
 */
#include "graphics/ImageListFormat.h"

#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "graphics/Lzo.h"
#include "graphics/Sprite.h"

#include <cstdio>
#include <cstring>

namespace {

// Containers in the lists nest a level or two; the limit stops a damaged
// item from recursing without end.
constexpr int kMaxContainerDepth = 16;

// A block with a nonzero first int32 is a single sprite of that size. Zero marks a container: a
// count, then one offset per member, counted from this container's own start. Members are checked
// by the same function, one level deeper.
bool CheckSpriteData(const uint8_t* block, int64_t length, int pixelBytes, int depth)
{
    if (length < 8 || depth > kMaxContainerDepth)
        return false;
    const int32_t size = GetLE32(block);
    if (size != 0)
        return size <= length && CheckSpriteBlock(block, size_t(size), pixelBytes);
    const int32_t count = GetLE32(block + 4);
    // Worked out in 64 bits because four times a large count would overflow 32. For 3 members the
    // table ends at byte 20.
    const int64_t slotsEnd = 8 + 4 * int64_t(count);
    if (count < 0 || slotsEnd > length)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = GetLE32(block + 8 + 4 * i);
        // A member may not begin inside the offset table or past the block. The table holds no
        // lengths, so each member may use everything up to the end of the block. The range tests
        // must come first, since the recursive call reads at that offset.
        if (at < slotsEnd || at >= length || !CheckSpriteData(block + at, length - at, pixelBytes, depth + 1))
            return false;
    }
    return true;
}

} // namespace

void EncodeImageIndexRecord(const TImageIndexRecord& record, uint8_t* bytes)
{
    PutLE32(bytes + 0, record.dataOffset);
    PutLE32(bytes + 4, record.width);
    PutLE32(bytes + 8, record.height);
    PutLE32(bytes + 12, record.flags);
    for (int i = 0; i < 4; ++i)
        PutLE32(bytes + 16 + 4 * i, record.box[i]);
    // The points are 16-bit values, unlike the fields before them: twelve of them fill bytes 32 to
    // 55 and complete the 56.
    for (int i = 0; i < 2 * kImagePointCount; ++i)
        PutLE16(bytes + 32 + 2 * i, record.points[i]);
}

TImageIndexRecord DecodeImageIndexRecord(const uint8_t* bytes)
{
    TImageIndexRecord record;
    record.dataOffset = GetLE32(bytes + 0);
    record.width = GetLE32(bytes + 4);
    record.height = GetLE32(bytes + 8);
    record.flags = GetLE32(bytes + 12);
    for (int i = 0; i < 4; ++i)
        record.box[i] = GetLE32(bytes + 16 + 4 * i);
    for (int i = 0; i < 2 * kImagePointCount; ++i)
        record.points[i] = GetLE16(bytes + 32 + 2 * i);
    return record;
}

void EncodeCombinerRecipe(const TCombinerRecipe& recipe, uint8_t* bytes)
{
    PutLE32(bytes + 0, recipe.layerCount);
    PutLE32(bytes + 4, recipe.owner);
    PutLE32(bytes + 8, recipe.actionRow);
    // The three arrays are stored one after the other, not layer by layer: sprite offsets from
    // byte 12, x from 32, y from 52. All five slots are written whatever layerCount says, so the
    // size stays 72 bytes.
    for (int i = 0; i < kChainLayers; ++i) {
        PutLE32(bytes + 12 + 4 * i, recipe.spriteOffsets[i]);
        PutLE32(bytes + 32 + 4 * i, recipe.x[i]);
        PutLE32(bytes + 52 + 4 * i, recipe.y[i]);
    }
}

TCombinerRecipe DecodeCombinerRecipe(const uint8_t* bytes)
{
    TCombinerRecipe recipe;
    recipe.layerCount = GetLE32(bytes + 0);
    recipe.owner = GetLE32(bytes + 4);
    recipe.actionRow = GetLE32(bytes + 8);
    for (int i = 0; i < kChainLayers; ++i) {
        recipe.spriteOffsets[i] = GetLE32(bytes + 12 + 4 * i);
        recipe.x[i] = GetLE32(bytes + 32 + 4 * i);
        recipe.y[i] = GetLE32(bytes + 52 + 4 * i);
    }
    return recipe;
}

TImageIndexRecord MakeImageIndexRecord(int32_t width, int32_t height, int32_t flags, const int16_t* points)
{
    // Clearing the record sets the box's left and top to 0. Without given points all six pairs
    // stay (0, 0), which differs from the (-1, -1) of an unset point.
    TImageIndexRecord record{};
    record.width = width;
    record.height = height;
    record.flags = flags;
    record.box[2] = width;
    record.box[3] = height;
    if (points)
        std::memcpy(record.points, points, sizeof record.points);
    return record;
}

void FormatImageListNames(const char* dataBase, const char* indexBase, int32_t list, bool compressed, char* dataName,
                          char* indexName, int size)
{
    // List 3 with base "Packedb" becomes "Packedb.3", or "Packedb.3c" when compressed. Both
    // buffers must hold size bytes; longer names are cut off.
    const char* format = compressed ? "%s.%dc" : "%s.%d";
    std::snprintf(dataName, size_t(size), format, dataBase, list);
    std::snprintf(indexName, size_t(size), format, indexBase, list);
}

int32_t WriteImageListEntry(TIndexFile& file, int32_t index, const TImageIndexRecord& record, const void* data,
                            int32_t length, bool compressed)
{
    uint8_t bytes[kImageIndexRecordSize];
    EncodeImageIndexRecord(record, bytes);
    if (!compressed)
        return file.Write(index, bytes, data, length);
    // The length given to the record file is that of the packed item; the original length survives
    // only in the item's first four bytes.
    const std::vector<uint8_t> packed = PackCompressedImageData(data, length);
    return file.Write(index, bytes, packed.data(), int32_t(packed.size()));
}

std::vector<uint8_t> PackCompressedImageData(const void* data, int32_t length)
{
    const std::vector<uint8_t> compressed = LzoCompress(data, length);
    std::vector<uint8_t> item(4 + compressed.size());
    PutLE32(item.data(), length);
    std::memcpy(item.data() + 4, compressed.data(), compressed.size());
    return item;
}

int32_t UnpackCompressedImageData(const uint8_t* item, int32_t itemLength, int64_t maxLength, void** data)
{
    *data = nullptr;
    if (!item || itemLength < 4)
        return -1;
    const int32_t length = GetLE32(item);
    if (length < 0 || length > maxLength)
        return -1;
    // A stored length of 0 needs no block, but the decompressor must still report 0 for the item
    // to pass.
    void* block = length > 0 ? MEM_ALLOC(size_t(length)) : nullptr;
    if (length > 0 && !block)
        return -1;
    // Any result other than the stored length counts as damage. The block is freed here because
    // the caller gets only null and -1.
    if (LzoDecompress(item + 4, itemLength - 4, block, length) != length) {
        MemFree(block);
        return -1;
    }
    *data = block;
    return length;
}

int64_t MaxImageDataLength(const TImageIndexRecord& record)
{
    // The chain flag is tested first and wins over the sprite flag; CheckImageData keeps the same
    // order, so limit and test agree on the kind.
    if (record.flags & kImagePendingChain)
        return kChainDescriptionBytes;
    if (!(record.flags & kImageIsSprite))
        return kRawTileBytes;
    const int64_t width = record.width;
    const int64_t height = record.height;
    // With a limit of 0, UnpackCompressedImageData refuses every item that has a positive length.
    if (width < 0 || width > INT16_MAX || height < 0 || height > INT16_MAX)
        return 0;
    // Row records of at most (width + 1) / 2 spans, and every pixel visible.
    const int64_t pixelBytes = record.flags & kImageIsSprite32 ? 4 : 2;
    // Spans need a gap between them, so a row 5 wide has at most 3, at pixels 0, 2 and 4. The sum
    // is 64-bit, as the largest sides with 4-byte pixels pass the 32-bit range.
    return kSpriteHeadSize + height * RowRecordSize(int((width + 1) / 2)) + pixelBytes * width * height;
}

bool CheckImageData(int32_t flags, const void* data, int32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || length <= 0)
        return false;
    if (flags & kImagePendingChain)
        return length == kChainDescriptionBytes;
    if (!(flags & kImageIsSprite))
        return length == kRawTileBytes;
    // The 4-byte flag counts only together with the sprite flag; alone it leaves the data a raw
    // tile. The chosen pixel size applies to every member of a container.
    return CheckSpriteData(bytes, length, flags & kImageIsSprite32 ? 4 : 2, 0);
}

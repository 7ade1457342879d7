/*
 * Translates between the values of a layered character and their stored form: index records as
 * little-endian bytes, blocks with a length in front, and the description as text lines.
 * EncodeLayerIndexRecord and DecodeLayerIndexRecord mirror each other, so a change to one offset
 * must be made in both.
 */
#include "graphics/SpriteCombinerFormat.h"

#include "core/ByteOrder.h"
#include "graphics/Lzo.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstring>

void EncodeLayerIndexRecord(const TLayerIndexRecord& record, uint8_t* bytes)
{
    PutLE32(bytes + 0, record.blockOffset);
    PutLE32(bytes + 4, record.spriteSize);
    PutLE16(bytes + 8, record.x);
    PutLE16(bytes + 10, record.y);
    PutLE16(bytes + 12, record.width);
    PutLE16(bytes + 14, record.height);
    // The twelve values fill bytes 16 to 39, the end of the record.
    for (int i = 0; i < kLayerKeyPointValues; ++i)
        PutLE16(bytes + 16 + 2 * i, record.keyPoints[i]);
}

TLayerIndexRecord DecodeLayerIndexRecord(const uint8_t* bytes)
{
    TLayerIndexRecord record;
    record.blockOffset = GetLE32(bytes + 0);
    record.spriteSize = GetLE32(bytes + 4);
    record.x = GetLE16(bytes + 8);
    record.y = GetLE16(bytes + 10);
    // Sizes are unsigned while positions and key points are signed: stored bytes FF FF mean 65535
    // here but -1 in a key point.
    record.width = uint16_t(GetLE16(bytes + 12));
    record.height = uint16_t(GetLE16(bytes + 14));
    for (int i = 0; i < kLayerKeyPointValues; ++i)
        record.keyPoints[i] = GetLE16(bytes + 16 + 2 * i);
    return record;
}

void FormatLayerNames(const char* base, char letter, char* indexName, char* dataName, int size)
{
    std::snprintf(indexName, size_t(size), "%s%c.idc", base, letter);
    std::snprintf(dataName, size_t(size), "%s%c.bic", base, letter);
}

void FormatDescriptionName(const char* base, char* name, int size)
{
    std::snprintf(name, size_t(size), "%s.key", base);
}

std::vector<uint8_t> PackLayerBlock(const void* sprites, int32_t length)
{
    const std::vector<uint8_t> compressed = LzoCompress(sprites, length);
    std::vector<uint8_t> block(4 + compressed.size());
    // The length leaves out its own four bytes: 100 compressed bytes make a block of 104.
    PutLE32(block.data(), int32_t(compressed.size()));
    std::memcpy(block.data() + 4, compressed.data(), compressed.size());
    return block;
}

bool WriteCombinerDescription(const char* path, const std::vector<TCombinerKeyLine>& keys, int32_t maxSizeX,
                              int32_t maxSizeY, int32_t centreX, int32_t centreY)
{
    FILE* file = GameFopen(path, "wt");
    if (!file)
        return false;
    bool ok = std::fprintf(file, "Max size %d,%d\nCenter %d,%d\n", maxSizeX, maxSizeY, centreX, centreY) > 0;
    for (const TCombinerKeyLine& key : keys)
        ok = ok && std::fprintf(file, "%s,%d,%d\n", key.name.c_str(), key.first, key.end) > 0;
    // Closing comes first in the test, so the file is closed even after a failed write, and an
    // error while flushing the last lines still counts.
    return std::fclose(file) == 0 && ok;
}

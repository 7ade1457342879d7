/*
 * Converts animation records and frame tables between memory and their little-endian bytes, and
 * writes an animation through a record file. Fields are placed at fixed offsets one by one, so the
 * stored form does not depend on the machine's byte order. Each encoder and its decoder must list
 * the same offsets and change together.
 */
#include "graphics/AnimationListFormat.h"

#include "core/ByteOrder.h"
#include "core/RecordFile.h"

#include <cstdio>

void EncodeAnimationIndexRecord(const TAnimationIndexRecord& record, uint8_t* bytes)
{
    PutLE32(bytes + 0, record.imageList);
    PutLE32(bytes + 4, record.frameCount);
    // Must stay at byte 8, the position given to the record files as `kAnimationOffsetPosition`.
    PutLE32(bytes + 8, record.tableOffset);
    PutLE32(bytes + 12, record.frameNumber);
}

TAnimationIndexRecord DecodeAnimationIndexRecord(const uint8_t* bytes)
{
    return {GetLE32(bytes + 0), GetLE32(bytes + 4), GetLE32(bytes + 8), GetLE32(bytes + 12)};
}

void EncodeAnimationFrames(const TAnimationFrame* frames, int32_t count, uint8_t* bytes)
{
    // A count of 0 or less touches neither pointer. The two 16-bit fields share bytes 24 to 27,
    // which puts the last field at 28 and fills the 32-byte step.
    for (int32_t i = 0; i < count; ++i, bytes += kAnimationFrameSize) {
        const TAnimationFrame& frame = frames[i];
        PutLE32(bytes + 0, frame.image);
        PutLE32(bytes + 4, frame.width);
        PutLE32(bytes + 8, frame.height);
        PutLE32(bytes + 12, frame.offset1);
        PutLE32(bytes + 16, frame.offset2);
        PutLE32(bytes + 20, frame.slot);
        PutLE16(bytes + 24, frame.short1);
        PutLE16(bytes + 26, frame.short2);
        PutLE32(bytes + 28, frame.unused);
    }
}

void DecodeAnimationFrames(const uint8_t* bytes, int32_t count, TAnimationFrame* frames)
{
    for (int32_t i = 0; i < count; ++i, bytes += kAnimationFrameSize) {
        TAnimationFrame& frame = frames[i];
        frame.image = GetLE32(bytes + 0);
        frame.width = GetLE32(bytes + 4);
        frame.height = GetLE32(bytes + 8);
        frame.offset1 = GetLE32(bytes + 12);
        frame.offset2 = GetLE32(bytes + 16);
        frame.slot = GetLE32(bytes + 20);
        frame.short1 = GetLE16(bytes + 24);
        frame.short2 = GetLE16(bytes + 26);
        frame.unused = GetLE32(bytes + 28);
    }
}

void FormatAnimationListNames(const char* dataBase, const char* indexBase, int32_t list, char* dataName,
                              char* indexName, int size)
{
    // List 3 appends ".3" to both bases; a name longer than the buffer is cut off.
    std::snprintf(dataName, size_t(size), "%s.%d", dataBase, list);
    std::snprintf(indexName, size_t(size), "%s.%d", indexBase, list);
}

int32_t WriteAnimationListEntry(TIndexFile& file, int32_t index, const TAnimationIndexRecord& record,
                                const TAnimationFrame* frames, int32_t count)
{
    uint8_t bytes[kAnimationIndexRecordSize];
    EncodeAnimationIndexRecord(record, bytes);
    // A negative count becomes an empty table, matching the encoder, whose loop then does not run.
    std::vector<uint8_t> table(size_t(count > 0 ? count : 0) * kAnimationFrameSize);
    EncodeAnimationFrames(frames, count, table.data());
    return file.Write(index, bytes, table.data(), int32_t(table.size()));
}

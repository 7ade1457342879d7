/*
 * Converts object records between their little-endian bytes and the struct. The semantics come
 * first, followed by four 16-bit fields at offsets 20 to 26, so the reader and writer must keep
 * the same offsets.
 */
#include "world/ExternalObjectInfo.h"

#include "core/ByteOrder.h"

#include <cstring>

ExternalObjectInfo ReadExternalRecordBytes(const uint8_t* bytes)
{
    ExternalObjectInfo record;
    record.semantics = ReadSemanticsRecord(bytes);
    record.x = uint16_t(GetLE16(bytes + 20));
    record.y = uint16_t(GetLE16(bytes + 22));
    record.height = GetLE16(bytes + 24);
    record.parent = uint16_t(GetLE16(bytes + 26));
    return record;
}

void WriteExternalRecordBytes(const ExternalObjectInfo& record, uint8_t* bytes)
{
    WriteSemanticsRecord(record.semantics, bytes);
    PutLE16(bytes + 20, record.x);
    PutLE16(bytes + 22, record.y);
    PutLE16(bytes + 24, record.height);
    PutLE16(bytes + 26, record.parent);
}

ExternalObjectInfo FreeExternalRecord()
{
    uint8_t bytes[kExternalRecordSize];
    // Filling with 0xFF makes parent read back as 0xFFFF, the value IsFreeRecord tests.
    std::memset(bytes, 0xFF, sizeof bytes);
    return ReadExternalRecordBytes(bytes);
}

// The 28-byte per-object record of the external-info file
// ("dynamic\objects.000"): the object's semantics and where it stands.
// A free record is all bytes 0xFF.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>

struct ExternalObjectInfo {
    ObjectSemantics semantics;
    uint16_t x;
    // World y with the height included.
    uint16_t y;
    int16_t height;
    // 0xFFFF marks a free record.
    uint16_t parent;
};

constexpr int kExternalRecordSize = 28;
constexpr uint16_t kFreeParent = 0xFFFF;

ExternalObjectInfo ReadExternalRecordBytes(const uint8_t* bytes);
void WriteExternalRecordBytes(const ExternalObjectInfo& record, uint8_t* bytes);
ExternalObjectInfo FreeExternalRecord();
inline bool IsFreeRecord(const ExternalObjectInfo& record)
{
    return record.parent == kFreeParent;
}

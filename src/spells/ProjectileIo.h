// Field-by-field little-endian reads and writes of the projectile records;
// a read that comes up short is a damaged save.
#pragma once

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ProjectileIo {

inline void PutInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

inline int32_t GetInt(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a projectile cut short");
    return GetLE32(bytes);
}

inline void PutFloat(TSaveStream& stream, float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt(stream, bits);
}

// A stored value that is no number reads as 0.
inline float GetFloat(TSaveStream& stream)
{
    const int32_t bits = GetInt(stream);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

inline void PutByte(TSaveStream& stream, uint8_t value) { stream.Write(&value, 1); }

inline uint8_t GetByte(TSaveStream& stream)
{
    uint8_t value = 0;
    if (stream.Read(&value, 1) != 1)
        FatalError("Damaged save file: a projectile cut short");
    return value;
}

// An int32 that sizes or indexes something: within [low, high] or a damaged save.
inline int32_t GetBounded(TSaveStream& stream, int32_t low, int32_t high, const char* what)
{
    const int32_t value = GetInt(stream);
    if (value < low || value > high)
        FatalError("Damaged save file: %s of %d", what, int(value));
    return value;
}

} // namespace ProjectileIo

// Little-endian field access for fixed-size file records: every record is
// read and written field by field through these, whatever the host order.
#pragma once

#include <cstdint>
#include <cstdio>

inline int32_t GetLE32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

inline int16_t GetLE16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

inline void PutLE32(uint8_t* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline void PutLE16(uint8_t* p, int value)
{
    const uint16_t v = uint16_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// One little-endian int32 read from or written to a stdio stream; false when
// the stream ends or fails.
inline bool ReadLE32(FILE* file, int32_t& value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, sizeof bytes, 1, file) != 1)
        return false;
    value = GetLE32(bytes);
    return true;
}

inline bool WriteLE32(FILE* file, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    return std::fwrite(bytes, sizeof bytes, 1, file) == 1;
}

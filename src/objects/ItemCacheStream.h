// The byte streams of the item-statistics cache: little-endian int32,
// single bytes and counted strings (int32 length without terminator, then
// the characters). The reader checks every length against what is left and
// stays failed after the first field that does not fit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TItemCacheWriter {
public:
    void Int32(int32_t value);
    void Byte(uint8_t value);
    void String(const std::string& text);
    // Writes what was gathered; false when the file takes less.
    bool WriteTo(FILE* file) const;
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class TItemCacheReader {
public:
    TItemCacheReader(const uint8_t* data, size_t size) : m_at(data), m_end(data + size) {}
    // Reads the rest of the file; false when it cannot be read.
    static bool ReadRest(FILE* file, std::vector<uint8_t>& out);

    int32_t Int32();
    uint8_t Byte();
    std::string String();
    // A count of elements that each take at least `elementSize` bytes;
    // 0 and failed when it is negative or more than the rest can hold.
    int32_t Count(size_t elementSize);

    bool Failed() const { return m_failed; }
    size_t Left() const { return size_t(m_end - m_at); }

private:
    bool Take(size_t size);

    const uint8_t* m_at;
    const uint8_t* m_end;
    bool m_failed = false;
};

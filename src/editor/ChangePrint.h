#pragma once

#include <cstddef>
#include <cstdint>

// A 64-bit FNV-1a print of what the editor holds, to tell whether it
// changed since it was last saved.
class TChangePrint {
public:
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t n = 0; n < size; ++n)
            m_value = (m_value ^ bytes[n]) * 0x100000001B3ull;
    }
    // The value's eight bytes, low first, whatever the machine.
    void AddNumber(int64_t value)
    {
        for (int n = 0; n < 8; ++n) {
            const uint8_t byte = uint8_t(uint64_t(value) >> (8 * n));
            Add(&byte, 1);
        }
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 0xCBF29CE484222325ull;
};

/*
 * Wraps liblzo's LZO1X calls behind signed lengths and negative error codes. Decompressing and
 * compressing both pass through one shared library initialisation first. LzoDecompressedLength
 * finds an unknown output size by trial runs of LzoDecompress, so it can cost several
 * decompressions.
 */
#include "graphics/Lzo.h"

#include <lzo/lzo1x.h>

#include <algorithm>

namespace {

bool LzoReady()
{
    // The static runs lzo_init once, even when threads arrive together, and a failure is
    // remembered for the whole run.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

} // namespace

int32_t LzoDecompress(const void* source, int32_t sourceLength, void* destination, int32_t capacity)
{
    if (!LzoReady() || !source || sourceLength < 0 || capacity < 0 || (capacity > 0 && !destination))
        return kLzoDamaged;
    // liblzo writes nothing through a null pointer of zero capacity, but it
    // wants a valid address all the same.
    unsigned char none = 0;
    lzo_uint produced = lzo_uint(capacity);
    const int result = lzo1x_decompress_safe(static_cast<const unsigned char*>(source), lzo_uint(sourceLength),
                                             destination ? static_cast<unsigned char*>(destination) : &none,
                                             &produced, nullptr);
    if (result == LZO_E_OK)
        return int32_t(produced);
    return result == LZO_E_OUTPUT_OVERRUN ? kLzoOverrun : kLzoDamaged;
}

int32_t LzoDecompressedLength(const void* source, int32_t sourceLength, int32_t limit)
{
    // 1000 bytes of input start at 4096, then try 8192 and 16384 while the result is kLzoOverrun,
    // each capped at limit.
    int64_t capacity = std::max<int64_t>(int64_t(sourceLength) * 4, 4096);
    for (;;) {
        capacity = std::min<int64_t>(capacity, limit);
        std::vector<uint8_t> scratch(static_cast<size_t>(capacity));
        const int32_t result = LzoDecompress(source, sourceLength, scratch.data(), int32_t(capacity));
        if (result != kLzoOverrun || capacity >= limit)
            return result;
        capacity *= 2;
    }
}

std::vector<uint8_t> LzoCompress(const void* source, int32_t length)
{
    if (!LzoReady() || length < 0)
        return {};
    // The dictionary needs no clearing; one per thread is reused.
    thread_local std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    // Worst-case growth of data that does not compress: 1600 bytes need 1600 + 100 + 67 = 1767.
    // lzo1x_1_compress checks no output bound, so a smaller buffer could be overrun.
    std::vector<uint8_t> out(size_t(length) + size_t(length) / 16 + 64 + 3);
    lzo_uint produced = 0;
    unsigned char none = 0;
    lzo1x_1_compress(length > 0 ? static_cast<const unsigned char*>(source) : &none, lzo_uint(length), out.data(),
                     &produced, work.data());
    out.resize(produced);
    return out;
}

// LZO1X, the compression of compressed image lists and of layered character
// sprites. Decompression is bounded: damaged input never writes or reads
// outside the given buffers.
#pragma once

#include <cstdint>
#include <vector>

// Results of LzoDecompress besides a length.
constexpr int32_t kLzoDamaged = -1;
// The output would not fit in the capacity.
constexpr int32_t kLzoOverrun = -2;

// Decompresses `sourceLength` bytes into at most `capacity` bytes: the
// length produced, kLzoOverrun, or kLzoDamaged (also for input left over).
int32_t LzoDecompress(const void* source, int32_t sourceLength, void* destination, int32_t capacity);

// The length `sourceLength` bytes decompress to, found by decompressing into
// scratch memory of up to `limit` bytes; kLzoOverrun beyond it, kLzoDamaged
// for damaged input. For messages about data that did not fit.
int32_t LzoDecompressedLength(const void* source, int32_t sourceLength, int32_t limit);

std::vector<uint8_t> LzoCompress(const void* source, int32_t length);

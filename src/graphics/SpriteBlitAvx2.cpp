// The plain 16-bit copies with 32-byte moves, for processors with AVX2. This
// file is compiled for AVX2 and is entered only after the processor says it
// has it. It deliberately uses no inline function or template of a shared
// header: a copy of one emitted here could be picked by the linker for the
// rest of the program.
#include "graphics/SpriteBlitAvx2.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Everything from here on is compiled for AVX2.
#pragma GCC target("avx2")

namespace {

inline int Read16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline int32_t Read32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline __m256i Load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void Store32(uint8_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Copies n bytes (even, at least 2). Blocks are loaded before they are
// stored and the last blocks overlap the ones before them, which a copy
// between distinct buffers allows.
inline void CopyBytes(uint8_t* d, const uint8_t* s, size_t n)
{
    if (n > 128) {
        const uint8_t* end = s + n;
        uint8_t* out = d + n;
        while (n > 128) {
            const __m256i a = Load32(s), b = Load32(s + 32), c = Load32(s + 64), e = Load32(s + 96);
            Store32(d, a);
            Store32(d + 32, b);
            Store32(d + 64, c);
            Store32(d + 96, e);
            s += 128;
            d += 128;
            n -= 128;
        }
        const __m256i a = Load32(end - 128), b = Load32(end - 96), c = Load32(end - 64), e = Load32(end - 32);
        Store32(out - 128, a);
        Store32(out - 96, b);
        Store32(out - 64, c);
        Store32(out - 32, e);
    } else if (n > 64) {
        const __m256i a = Load32(s), b = Load32(s + 32), c = Load32(s + n - 64), e = Load32(s + n - 32);
        Store32(d, a);
        Store32(d + 32, b);
        Store32(d + n - 64, c);
        Store32(d + n - 32, e);
    } else if (n >= 32) {
        const __m256i a = Load32(s), b = Load32(s + n - 32);
        Store32(d, a);
        Store32(d + n - 32, b);
    } else if (n >= 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), tail);
    } else if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, s, 8);
        std::memcpy(&tail, s + n - 8, 8);
        std::memcpy(d, &head, 8);
        std::memcpy(d + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, s, 4);
        std::memcpy(&tail, s + n - 4, 4);
        std::memcpy(d, &head, 4);
        std::memcpy(d + n - 4, &tail, 4);
    } else {
        std::memcpy(d, s, 2);
    }
}

// Copies n pixels reversed: d[n − 1 − k] = s[k].
inline void CopyReversed(uint16_t* d, const uint8_t* s, int n)
{
    if (n >= 16) {
        const __m256i order = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13,
                                               10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        auto reverse = [&](__m256i v) { return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E); };
        const __m256i last = reverse(Load32(s + 2 * (n - 16)));
        for (int k = 0; k + 16 <= n; k += 16)
            Store32(reinterpret_cast<uint8_t*>(d + n - 16 - k), reverse(Load32(s + 2 * k)));
        Store32(reinterpret_cast<uint8_t*>(d), last);
    } else if (n >= 8) {
        const __m128i order = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        const __m128i head = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order);
        const __m128i tail = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * (n - 8))), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 8), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), tail);
    } else {
        for (int k = 0; k < n; ++k)
            std::memcpy(d + n - 1 - k, s + 2 * k, 2);
    }
}

// Draws `length` sprite pixels from `src` whose leftmost destination column
// is `column` (the rightmost when mirrored, reading backwards).
template <bool Mirrored>
inline void Put(uint16_t* destRow, int column, const uint8_t* src, int length)
{
    if (Mirrored)
        CopyReversed(destRow + column, src, length);
    else
        CopyBytes(reinterpret_cast<uint8_t*>(destRow + column), src, size_t(length) * 2);
}

template <bool Inside, bool Mirrored>
void CopyRows(const CopyRowsJob& job)
{
    const uint8_t* row = job.firstRow;
    const uint8_t* const pixelBase = job.pixelBase;
    const ptrdiff_t step = job.destRowStep;
    const int rows = job.rows;
    const int x = job.x;
    const int width = job.width;
    const int left = job.clipLeft;
    const int right = job.clipRight;
    uint16_t* destRow = job.destFirstRow;
    for (int r = 0; r < rows; ++r, destRow += step) {
        // The next record is found through this one's count: that chain of
        // loads is kept short (unsigned count, one add).
        uint16_t count;
        std::memcpy(&count, row, 2);
        const uint8_t* src = pixelBase + Read32(row + 2);
        const uint8_t* span = row + 6;
        row += 8 + 4 * size_t(count);
        for (unsigned i = 0; i < count; ++i, span += 4) {
            const int start = Read16(span);
            const int length = Read16(span + 2);
            if (Inside) {
                Put<Mirrored>(destRow, Mirrored ? x + width - start - length : x + start, src, length);
            } else if (!Mirrored) {
                const int a = x + start;
                if (a >= right)
                    break;
                const int b = a + length;
                if (b > left) {
                    const int skip = a < left ? left - a : 0;
                    const int stop = b < right ? b : right;
                    Put<false>(destRow, a + skip, src + skip * 2, stop - a - skip);
                }
            } else {
                // Later spans land further left.
                const int high = x + width - start;
                if (high <= left)
                    break;
                const int low = high - length;
                if (low < right) {
                    const int visibleHigh = high < right ? high : right;
                    const int visibleLow = low > left ? low : left;
                    Put<true>(destRow, visibleLow, src + (high - visibleHigh) * 2, visibleHigh - visibleLow);
                }
            }
            src += length * 2;
        }
    }
}

// An opaque rectangle: the records need not be walked one through another.
void CopyRectangleRows(const CopyRowsJob& job)
{
    const int first = job.clipLeft > job.x ? job.clipLeft - job.x : 0;
    const int stop = job.clipRight - job.x < job.width ? job.clipRight - job.x : job.width;
    if (stop <= first)
        return;
    const size_t bytes = size_t(stop - first) * 2;
    const uint8_t* record = job.firstRow + 2;
    const uint8_t* const pixels = job.pixelBase + first * 2;
    uint16_t* dest = job.destFirstRow + job.x + first;
    for (int r = 0; r < job.rows; ++r, record += 12, dest += job.destRowStep)
        CopyBytes(reinterpret_cast<uint8_t*>(dest), pixels + Read32(record), bytes);
}

} // namespace

void CopySpriteRowsAvx2(const CopyRowsJob& job)
{
    if (job.mirrored) {
        if (job.inside)
            CopyRows<true, true>(job);
        else
            CopyRows<false, true>(job);
    } else if (job.rectangle) {
        CopyRectangleRows(job);
    } else if (job.inside) {
        CopyRows<true, false>(job);
    } else {
        CopyRows<false, false>(job);
    }
}

#else

void CopySpriteRowsAvx2(const CopyRowsJob&) {}

#endif

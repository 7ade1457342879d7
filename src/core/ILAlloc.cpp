/*
 * Both allocators go through one routine that stores the requested size in the four bytes before
 * the pointer it returns, so that the release can find the start of the block and take the same
 * size off the shared counters.
 */
#include "core/ILAlloc.h"
#include "core/Memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The prefix holds the size as 32 bits, so size + 4 must fit them.
constexpr size_t kLargestRequest = 4294967291u;
constexpr size_t kPrefix = 4;

ILAllocCounts g_counts;

void* Allocate(const char* function, size_t size, bool overflowed)
{
    ++g_counts.calls;
    void* block = nullptr;
    // An overflowed product or too large a size skips the allocator and ends in the same abort as
    // a failed request; 4294967291 + 4 gives 4294967295, which still fits.
    if (!overflowed && size <= kLargestRequest)
        block = MemAlloc(size + kPrefix, __FILE__, __LINE__);
    if (!block) {
        std::fprintf(stderr, "Program aborted: %s(%ld) failed on call #%ld.  (%ld bytes previously allocated in %ld chunks)\n",
                     function, long(size), g_counts.calls, g_counts.bytes, g_counts.chunks);
        std::exit(1);
    }
    uint32_t stored = uint32_t(size);
    std::memcpy(block, &stored, kPrefix);
    g_counts.bytes += long(size);
    ++g_counts.chunks;
    return static_cast<uint8_t*>(block) + kPrefix;
}

} // namespace

void* IL_malloc(size_t size)
{
    return Allocate("IL_malloc", size, false);
}

// Zeroed through the same allocator as IL_malloc, so that IL_free frees both.
void* IL_calloc(size_t count, size_t size)
{
    size_t total = 0;
    bool overflowed = __builtin_mul_overflow(count, size, &total);
    void* block = Allocate("IL_calloc", overflowed ? SIZE_MAX : total, overflowed);
    // After an overflow total holds a wrapped product, but Allocate has then already ended the
    // program.
    std::memset(block, 0, total);
    return block;
}

void IL_free(void* block)
{
    if (!block)
        return;
    uint8_t* start = static_cast<uint8_t*>(block) - kPrefix;
    uint32_t size = 0;
    std::memcpy(&size, start, kPrefix);
    g_counts.bytes -= long(size);
    --g_counts.chunks;
    MemFree(start);
}

ILAllocCounts IL_Counts()
{
    return g_counts;
}
